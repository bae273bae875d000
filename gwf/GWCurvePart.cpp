/*
 * Shows a curve as a thumbnail on a button and runs the dialog that edits it. EditValue loads the
 * dialog and passes this part to the editor's AttachCurvePart, which hands the curve and the
 * chosen tool to the display. The dialog's parts change the curve itself, and the editor's
 * HandleMessage passes their activations on, so the button follows along while the dialog is open.
 * EditValue keeps a copy from before and puts it back when the dialog is not accepted.
 */
#include "GWCurvePart.h"

#include "GWBaseWindow.h"
#include "GWCurveDisplayPart.h"
#include "GWCurveToolChooser.h"
#include "GWDesktopWindow.h"
#include "GWDialogoidPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRFixed.h"
#include "QROffscreen.h"
#include "QRSoftPort.h"
#include "QRPlatformEvent.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWCurvePart";

// Colour scheme entries of the thumbnail.
constexpr int32 kBackgroundColor = 12;
constexpr int32 kFrameColor = 15;
constexpr int32 kAreaColor = 14;
constexpr float kAreaTransparency = 0.3f;
constexpr int16 kCharBackspace = 8;
constexpr int16 kCharDelete = 127;

// The curve dialog for one run: whatever way the run ends, the layer window dims again as it
// did and the dialog is closed.
class TCurveDialogRun {
public:
    explicit TCurveDialogRun(TGWLeafPart& dialog) : fDialog(&dialog) {}
    TCurveDialogRun(const TCurveDialogRun&) = delete;
    TCurveDialogRun& operator=(const TCurveDialogRun&) = delete;
    ~TCurveDialogRun()
    {
        // No layer was set if EditValue gave up early, and then there is nothing to restore.
        if (fLayer)
            fLayer->SetDimsWhenModal(fDimmed);
        if (auto* modal = dynamic_cast<IGWModalDialog*>(fDialog.Get()))
            modal->CloseDialog();
        else if (auto* window = dynamic_cast<TGWBaseWindow*>(fDialog.Get()))
            window->Close();
        else
            fDialog->Detach();
    }

    // This dialog does not dim the desktop.
    void KeepDesktopUndimmed(TGWDesktopWindow& layer)
    {
        fLayer = &layer;
        fDimmed = layer.DimsWhenModal();
        layer.SetDimsWhenModal(false);
    }

private:
    TQRCountedPtr<TGWLeafPart> fDialog;
    TQRCountedPtr<TGWDesktopWindow> fLayer;
    bool fDimmed = false;
};

// Null when no part has this ID or when its leaf part is of a different class; the caller has to
// check.
template <class T>
T* ChildOf(TGWLeafPart& root, TQRFourCC id)
{
    IGWPart* part = root.FindPartByID(id);
    return part ? dynamic_cast<T*>(part->GetLeafPart()) : nullptr;
}

} // namespace

// ---- The curve part -----------------------------------------------------------------------------

TGWCurvePart::TGWCurvePart() = default;

TGWCurvePart::~TGWCurvePart() = default;

void TGWCurvePart::New(TQRCountedPtr<TGWCurvePart>& out)
{
    TGWCurvePart* part = new (std::nothrow) TGWCurvePart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

// The caller gets the address as void* and reads it as an IGWCurveHolder, so it is cast to that
// base first: the base's address can differ from that of the whole object.
int32 TGWCurvePart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWCurveHolderInterfaceID)
        return TGWEditButtonPart::QueryInterface(id, out);
    *out = static_cast<IGWCurveHolder*>(this);
    AddRef();
    return kQRNoError;
}

const char* TGWCurvePart::GetClassName() const
{
    return kGWCurvePartClassName;
}

void TGWCurvePart::EditValue()
{
    // Checked before anything is loaded or changed: without a curve there is nothing to edit.
    if (!fCurve)
        return;
    // Keeps this part alive while the dialog runs, even if its other holders let go.
    TQRCountedPtr<TGWCurvePart> self(this);
    TQRCountedPtr<TGWLeafPart> dialog;
    TGWPartRegistry::LoadPart(kGWTypeDialog, kGWCurveDialogID, &dialog, false);
    if (!dialog)
        return;
    // From here on every return closes the dialog. Declared after dialog, run is destroyed before
    // it, while the reference is still held.
    TCurveDialogRun run(*dialog.Get());
    auto* editor = ChildOf<TGWCurveEditorPart>(*dialog.Get(), kGWCurveEditorID);
    if (!editor)
        return;
    editor->AttachCurvePart(this);
    auto* modal = dynamic_cast<IGWModalDialog*>(dialog.Get());
    TQRCountedPtr<TGWDesktopWindow> layer;
    GWCopyLayerWindow(layer);
    if (!layer || !modal)
        return;
    run.KeepDesktopUndimmed(*layer.Get());
    // Copied before the dialog runs, since edits go straight into fCurve and this copy is the way
    // back.
    TQRCurve backup;
    backup.Assign(*fCurve);
    const bool accepted = modal->RunModalDiscard();
    if (!accepted) {
        // Asked again, because a Detach during the dialog clears fCurve.
        if (!fCurve)
            QRThrow(kQRErrInternal, kSource, __LINE__);
        // Assigned into the same object instead of replacing it, so whoever else holds the curve
        // gets the old keys back too.
        fCurve->Assign(backup);
        NotifyActivated();
    }
    // Accepted edits are shown too.
    Invalidate();
}

void TGWCurvePart::DrawContent(TQRPort& port, const TQRRect& area)
{
    TQROffscreen* offscreen = GetOffscreen();
    if (!offscreen)
        return;
    // The button's own port on the offscreen draws through a device context, which knows no
    // transparency; the software port on the same pixels gives the area its 30 %.
    TQRPortPtr content;
    QRNewSoftPort(*offscreen, content);
    if (!content)
        return;
    const int32 w = offscreen->GetWidth(), h = offscreen->GetHeight();
    const TQRColorScheme& scheme = QRGlobalColorScheme;
    content->SetTransparency(0);
    content->FillRect({0, 0, w, h}, scheme.GetColor(kBackgroundColor));
    content->SetPen(kQRPenModeCopy, kQRPenSolid, 1, scheme.GetColor(kFrameColor));
    content->FrameRect({2, 2, w - 2, h - 2});
    content->SetPen(kQRPenModeCopy, kQRPenSolid, 1, scheme.GetColor(kAreaColor));
    content->SetTransparency(kAreaTransparency);
    // One column a pixel, from the bottom up to the curve.
    if (fCurve && w - 2 > 2) {
        // For w 64 and h 44, columns 2 to 61 stand for x from 0 to 59 / 60, and y of 1, 0.5 and 0
        // end at rows 2, 22 and 42, the last being where each column begins. The check above keeps
        // the divisor w - 4 at 1 or more.
        for (int32 i = 2; i <= w - 3; ++i) {
            const float y = fCurve->Evaluate(float(i - 2) / float(w - 4));
            content->MoveTo(i, h - 2);
            content->LineTo(i, QRTruncToInt32((1 - y) * float(h - 4)) + 2);
        }
    }
    content->SetTransparency(0);
    TQRRect bounds;
    GetBounds(bounds);
    port.DrawOffscreen(*offscreen, {0, 0, w, h}, bounds, area, nullptr, false, false);
}

void TGWCurvePart::Detach()
{
    fCurve = nullptr;
    TGWEditButtonPart::Detach();
}

// ---- The editor ---------------------------------------------------------------------------------

TGWCurveEditorPart::TGWCurveEditorPart() = default;

TGWCurveEditorPart::~TGWCurveEditorPart() = default;

void TGWCurveEditorPart::New(TQRCountedPtr<TGWCurveEditorPart>& out)
{
    TGWCurveEditorPart* part = new (std::nothrow) TGWCurveEditorPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWCurveEditorPart::GetClassName() const
{
    return kGWCurveEditorPartClassName;
}

void TGWCurveEditorPart::AttachCurvePart(TGWCurvePart* curvePart)
{
    if (!curvePart)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    fCurvePart = curvePart;
    TQRCountedPtr<IGWPart> found;
    CopyPartByID(kGWCurveDisplayID, found);
    void* display = nullptr;
    if (found && found->GetLeafPart()->QueryInterface(kGWCurveDisplayInterfaceID, &display) == kQRNoError &&
        display) {
        fDisplay.Adopt(static_cast<TGWCurveDisplayPart*>(display));
        // The curve is taken only if the display was found; with no curve here, the smooth switch
        // is not set below and HandleMessage leaves linear alone.
        fCurve = curvePart->GetCurve();
        fDisplay->SetCurve(fCurve);
        fDisplay->Invalidate();
        fDisplay->DrawNow(false, nullptr);
        NotifyActivated();
    }
    TQRCountedPtr<IGWPart> chooser;
    CopyPartByID(kGWCurveToolID, chooser);
    if (chooser) {
        void* tool = nullptr;
        // The chooser is optional, and a display without a tool treats clicks as moves. A chooser
        // that lacks the tool interface is an error, though.
        if (chooser->GetLeafPart()->QueryInterface(kGWCurveToolInterfaceID, &tool) != kQRNoError || !tool)
            QRThrow(kQRErrInternal, kSource, __LINE__);
        TQRCountedPtr<IGWCurveTool> held;
        held.Adopt(static_cast<IGWCurveTool*>(tool));
        if (fDisplay)
            fDisplay->SetTool(held.Get());
    }
    if (!fDisplay || !fCurve)
        return;
    TQRCountedPtr<IGWPart> smooth;
    CopyPartByID(kGWCurveSmoothID, smooth);
    if (smooth) {
        // The switch shows smooth, the opposite of linear; HandleMessage turns it round in the
        // same way.
        const uint8 on = fCurve->linear ? 0 : 1;
        smooth->SetValue(&on, kGWTypeBoolean, true, true);
    }
}

void TGWCurveEditorPart::CurveChanged()
{
    fCurvePart->Invalidate();
    fCurvePart->NotifyActivated();
}

bool TGWCurveEditorPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    auto* part = dynamic_cast<TGWLeafPart*>(sender);
    if (type == kGWMsgActivated && part && fCurvePart) {
        // Only activations from the smooth switch and the display count as changes to the curve.
        // Whatever the message, the base class gets it too.
        const TQRFourCC id = part->GetID();
        if (id == kGWCurveSmoothID && fCurve) {
            uint8 on = 0;
            part->GetValue(&on, kGWTypeBoolean);
            fCurve->linear = on == 0;
            if (fDisplay)
                fDisplay->Invalidate();
            CurveChanged();
        } else if (id == kGWCurveDisplayID) {
            CurveChanged();
        }
    }
    return TGWNodePart::HandleMessage(type, sender, data);
}

bool TGWCurveEditorPart::HandleKeyDown(TQREvent& event)
{
    if ((event.charCode == kCharBackspace || event.charCode == kCharDelete) && fDisplay && fDisplay->GetCurve()) {
        // The press counts as handled even when the selected key is the first or last, which
        // DeleteSelectedKey leaves in place. The curve is checked beforehand because that method
        // throws without one.
        fDisplay->DeleteSelectedKey();
        return true;
    }
    return TGWNodePart::HandleKeyDown(event);
}

void TGWCurveEditorPart::Detach()
{
    // With fCurvePart cleared, a late activation changes nothing here and just goes on to the base
    // class.
    fCurvePart = nullptr;
    fDisplay = nullptr;
    fCurve = nullptr;
    TGWNodePart::Detach();
}

void GWRegisterCurveParts()
{
    GWRegisterPart<TGWCurvePart>(kGWCurvePartClassName);
    GWRegisterPart<TGWCurveEditorPart>(kGWCurveEditorPartClassName);
    GWRegisterPart<TGWCurveDisplayPart>(kGWCurveDisplayPartClassName);
    GWRegisterPart<TGWCurveToolChooser>(kGWCurveToolChooserClassName);
}
