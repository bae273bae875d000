/*
 * Keeps a window around one outline of a part tree and stands between that outline and whoever
 * listens to the window. The outline is looked up after reading, or made by the first ShowTree
 * that finds none, and held in fHierarchy; the other calls that reach for it do nothing while none
 * is held. What the outline sends leaves as a broadcast under another number, so listeners deal
 * with the window alone. An opened window also holds a counted reference to itself, which Close
 * and Detach drop.
 */
#include "VLPartHierarchyWindow.h"

#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "QRException.h"
#include "VLPartEditorClasses.h"
#include "VLPartLookup.h"
#include "VLPartSelection.h"
#include "VLWindowPartEditor.h"

#include <new>

namespace {

constexpr const char* kSource = "Editors\\Support\\VLPartHierarchyWindow";

// The columns of an outline the window makes itself.
constexpr int32 kDefaultColumns[] = {25, 180, 240};

} // namespace

TVLPartHierarchyWindow::TVLPartHierarchyWindow() : TGWWindoidPart(kGWLayerDocument) {}

TVLPartHierarchyWindow::~TVLPartHierarchyWindow() = default;

void TVLPartHierarchyWindow::Create(TQRCountedPtr<TVLPartHierarchyWindow>& out)
{
    auto* window = new (std::nothrow) TVLPartHierarchyWindow;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLPartHierarchyWindow::GetClassName() const
{
    return kVLPartHierarchyWindowClassName;
}

void TVLPartHierarchyWindow::FindHierarchy()
{
    IGWPart* part = FindPartByID(kVLPartHierarchyID);
    // A part with the right id but another class counts as no outline, and ShowTree then makes
    // one.
    fHierarchy = part ? dynamic_cast<TVLPartHierarchyPart*>(part->GetLeafPart()) : nullptr;
}

void TVLPartHierarchyWindow::AfterRead(TQRStream& stream)
{
    TGWWindoidPart::AfterRead(stream);
    FindHierarchy();
}

void TVLPartHierarchyWindow::ShowTree(TGWLeafPart* root)
{
    if (!fHierarchy)
        FindHierarchy();
    if (!fHierarchy) {
        TQRCountedPtr<TVLPartHierarchyPart> made;
        TVLPartHierarchyPart::Create(made);
        made->SetSize(kVLDefaultHierarchySize, false, false);
        AddChild(made.Get());
        // Given columns keep the outline from setting its own three when SetRoot below counts the
        // rows.
        TQRArray<int32> columns;
        for (int32 position : kDefaultColumns)
            VLAppend(columns, position);
        made->SetColumns(columns);
        fHierarchy = made;
    }
    fHierarchy->SetRoot(root);
    Invalidate();
}

void TVLPartHierarchyWindow::GetCollapsed(TQRPtrArray<TGWLeafPart>& out)
{
    if (fHierarchy)
        fHierarchy->GetCollapsed(out);
}

void TVLPartHierarchyWindow::SetCollapsed(const TQRPtrArray<TGWLeafPart>& list)
{
    if (fHierarchy)
        fHierarchy->SetCollapsed(list);
}

void TVLPartHierarchyWindow::ClearSelection()
{
    if (fHierarchy)
        fHierarchy->ClearSelected();
}

void TVLPartHierarchyWindow::ToggleSelection(TGWLeafPart* part)
{
    if (fHierarchy)
        fHierarchy->ToggleSelected(part);
}

bool TVLPartHierarchyWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // False without an outline, so the cases that test it may use fHierarchy directly.
    const bool fromHierarchy = fHierarchy && sender == static_cast<IGWHandler*>(fHierarchy.Get());
    switch (type) {
    case kGWMsgActivated: {
        if (!fromHierarchy)
            break;
        // The list lives only for the broadcast; a listener that needs it later has to copy it.
        TQRPtrArray<TGWLeafPart> selected;
        fHierarchy->GetSelected(selected);
        Broadcast(kVLMsgSelectParts, this, &selected);
        return true;
    }
    case kVLMsgFindHierarchy:
        // The receiver must point to an IVLPartHierarchyView pointer. A closed window leaves it as
        // it was, so the asker sets it to null first.
        if (!fClosed && data)
            *static_cast<IVLPartHierarchyView**>(data) = this;
        return true;
    case kVLMsgHierarchyDrop:
        if (fromHierarchy && data) {
            const auto& drop = *static_cast<const TVLReorderRequest*>(data);
            // Listeners walk a list of the window's own, which stays whole when their reordering
            // changes the sender's. A drop without parts goes on as an empty list.
            TQRPtrArray<TGWLeafPart> parts;
            if (drop.parts && !parts.Assign(*drop.parts))
                QRThrow(kQRErrNoMemory, kSource, __LINE__);
            TVLReorderRequest copy = {&parts, drop.target, drop.flag};
            Broadcast(kVLMsgReorderParts, this, &copy);
        }
        return true;
    default: break;
    }
    return TGWWindoidPart::HandleMessage(type, sender, data);
}

void TVLPartHierarchyWindow::Close()
{
    // Clearing fSelf may drop the last reference, so this one carries the window to the end of the
    // method. The listeners are told first, while the outline can still be asked for its collapsed
    // nodes.
    TQRCountedPtr<TVLPartHierarchyWindow> keep(this);
    Broadcast(kVLMsgHierarchyClosed, this, nullptr);
    TGWWindoidPart::Close();
    fClosed = true;
    fSelf = nullptr;
}

void TVLPartHierarchyWindow::Detach()
{
    TQRCountedPtr<TVLPartHierarchyWindow> keep(this);
    fHierarchy = nullptr;
    fSelf = nullptr;
    TGWWindoidPart::Detach();
}

void VLOpenPartHierarchyWindow(TQRCountedPtr<TVLPartHierarchyWindow>& out)
{
    VLLoadOwnPart(kVLPartHierarchyWindowClassName, kGWTypeWindow, kVLPartHierarchyWindowID, out, kSource,
                  __LINE__);
    out->KeepUntilClosed();
}

namespace {

class THierarchyService final : public TVLHierarchyService {
public:
    IVLPartHierarchyView* Open() override
    {
        TQRCountedPtr<TVLPartHierarchyWindow> window;
        VLOpenPartHierarchyWindow(window);
        // The plain pointer outlives the local reference because the opened window holds itself
        // until it is closed.
        return window.Get();
    }
};

} // namespace

void VLRegisterPartHierarchyParts()
{
    VLRegisterPartHierarchyPart();
    GWRegisterPart<TVLPartHierarchyWindow>(kVLPartHierarchyWindowClassName, false);
}

void VLInstallPartHierarchyWindow()
{
    static THierarchyService service;
    VLInstallService<TVLHierarchyService>(&service);
}
