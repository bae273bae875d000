/*
 * Makes the bytes of a new resource by building a live part, writing it with VLWritePartData and
 * taking the part down again, and also opens the visual editor on an entry and reads or replaces
 * the texts in a tree's bytes. The dialog and node descriptors derive from the window one, so its
 * constructor and destructor run for them too. The destructor destroys the plug-ins first and then
 * runs the quit steps, which other code installs in one shared record.
 */
#include "VLWindowPartEditorDescriptor.h"

#include "GWAlertService.h"
#include "GWDialogoidPart.h"
#include "GWOwner.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRResourceChain.h"
#include "QRStream.h"
#include "VLPartEditorPlugin.h"
#include "VLPartReader.h"
#include "VLWindowPartEditor.h"
#include "VLPartStrings.h"

namespace {

constexpr TQRRect kNewWindowBounds = {50, 50, 250, 250};
constexpr int32 kNewWindowGrowStyle = 12;
constexpr TQRPoint kNewNodeSize = {200, 200};

// A new window's bytes; the window, never shown, is closed on every exit.
uint8* WriteAndClose(TGWWindoidPart& window, int32& size)
{
    // Set before the write, so that the bytes carry the flag; a window without a content part is
    // written as it is.
    if (TGWNodePart* content = window.GetContentPart())
        content->SetPErB(true);
    uint8* data = nullptr;
    try {
        data = VLWritePartData(window, size);
    } catch (...) {
        window.Close();
        throw;
    }
    window.Close();
    return data;
}

// Nothing can be thrown on from a destructor: a failure is shown, the way every failure is.
void ReportQuitFailure(const TQRException& exception) noexcept
{
    // Success and a user's cancel are no failures to report, so they pass without an alert.
    const int32 code = exception.GetCode();
    if (code == kQRNoError || code == kQRErrUserCancelled)
        return;
    try {
        TQRHeapString text;
        GWErrorReportText(exception, text);
        TQRString15 high, low;
        // The code is shown as two decimal numbers, with the sign bit masked off the upper one:
        // 0x80010005 gives 1 and 5.
        high.AssignNumber(int32((uint32(code) >> 16) & 0x7FFF));
        low.AssignNumber(int32(uint32(code) & 0xFFFF));
        GWErrorAlert(kGWAlertStrings, kGWAlertErrorReport, text, high, low);
    } catch (...) {
        // No alert can be shown: the program is ending anyway.
    }
}

void RunQuitStep(const std::function<void()>& step) noexcept
{
    // Calling an empty std::function throws, and the handlers below would report that as a
    // failure.
    if (!step)
        return;
    try {
        step();
    } catch (const TQRException& e) {
        ReportQuitFailure(e);
    } catch (...) {
        ReportQuitFailure(TQRException(kQRErrFailed));
    }
}

} // namespace

TVLPartEditorQuitSteps& VLPartEditorQuitSteps() noexcept
{
    // Built on the first call, so code that installs its steps during static initialization still
    // finds a constructed record.
    static TVLPartEditorQuitSteps steps;
    return steps;
}

void VLNewWindowRecord(const TQRRect& bounds, TQRWindowInfo& out)
{
    // Resets the fields not set below to their defaults. It happens before the bounds are read, so
    // the bounds passed in must not refer to the record's own.
    out = TQRWindowInfo();
    out.windowType = 1;
    out.hasCloseBox = 1;
    out.resizable = 1;
    out.title.SetLength(0);
    out.baseTitle.SetLength(0);
    out.bounds = bounds;
    out.limitRect = {-32768, -32768, 32767, 32767};
    out.sizeLimits = {20, 20, 32767, 32767};
    out.sizeState = 1;
}

// ---- 'Wind' ---------------------------------------------------------------------------------

TVLWindowPartEditorDescriptor::TVLWindowPartEditorDescriptor(TQRFourCC code) : TVLEditorDescriptor(code)
{
    VLBuildPluginDescriptors();
}

TVLWindowPartEditorDescriptor::~TVLWindowPartEditorDescriptor()
{
    // This body runs for each descriptor destroyed, so the steps can run several times and must
    // cope with a windoid that is already gone.
    VLDestroyPluginDescriptors();
    TVLPartEditorQuitSteps& steps = VLPartEditorQuitSteps();
    // The palette is written before the step that closes it. Question and write share one step, so
    // a failure in either is reported once and the closing steps still run.
    RunQuitStep([&] {
        if (steps.paletteChanged && steps.paletteChanged() && steps.writePalette)
            steps.writePalette();
    });
    RunQuitStep(steps.closePartPalette);
    RunQuitStep(steps.closeFontPalette);
    RunQuitStep(steps.closePartEditorWindow);
}

uint8* TVLWindowPartEditorDescriptor::NewResourceData(int32& size)
{
    TQRWindowInfo info;
    VLNewWindowRecord(kNewWindowBounds, info);
    info.growStyle = kNewWindowGrowStyle;
    TQRCountedPtr<TGWWindoidPart> window;
    TGWWindoidPart::CreateFromRecord(info, kGWLayerDocument, window);
    return WriteAndClose(*window.Get(), size);
}

void TVLWindowPartEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                               TQRCountedPtr<TVLEditor>& out)
{
    out = nullptr;
    // The resource document is the editor's parent owner: revert finds the file through it.
    TQRCountedPtr<TGWOwner> previous(GetCurrentOwner());
    if (owner)
        SetCurrentOwner(owner);
    // With nothrow a failed allocation gives null instead of an exception, so the previous owner
    // is put back before the error is thrown.
    auto* editor = new (std::nothrow) TVLWindowPartEditor(entry, title);
    SetCurrentOwner(previous.Get());
    if (!editor)
        QRThrow(kQRErrNoMemory, "QRCountedPtrHelper", 99);
    out.Adopt(editor);
}

void TVLWindowPartEditorDescriptor::GetStrings(const uint8* data, int32 size, TQRStringArray& list)
{
    VLCollectPartStrings collector(list);
    collector.Walk(data, size);
}

void TVLWindowPartEditorDescriptor::PutStrings(uint8*& data, int32& size, TQRStringArray& list)
{
    VLReplacePartStrings replacer(list);
    replacer.Replace(data, size);
    // The new block and its length are complete before the old block is freed, so a throw up to
    // here leaves the caller's data and size as they were.
    int32 newSize = 0;
    uint8* text = replacer.GetResult(newSize);
    QRMemMgr::Free(data);
    data = text;
    size = newSize;
}

bool TVLWindowPartEditorDescriptor::NeedsDocumentResources()
{
    return true;
}

bool TVLWindowPartEditorDescriptor::CanCreate()
{
    return true;
}

// ---- 'Dlog' ----------------------------------------------------------------------------------

TVLDialogEditorDescriptor::TVLDialogEditorDescriptor() : TVLWindowPartEditorDescriptor('Dlog')
{
    // Position plus size gives the bounds {100, 100, 400, 400}.
    VLNewWindowRecord({kVLNewDialogPosition.x, kVLNewDialogPosition.y, kVLNewDialogPosition.x + kVLNewDialogSize.x,
                       kVLNewDialogPosition.y + kVLNewDialogSize.y},
                      fInfo);
}

TVLDialogEditorDescriptor::~TVLDialogEditorDescriptor()
{
    fInfo.title.SetLength(0);
    fInfo.baseTitle.SetLength(0);
}

uint8* TVLDialogEditorDescriptor::NewResourceData(int32& size)
{
    TQRCountedPtr<TGWDialogoidPart> dialog;
    TGWDialogoidPart::CreateFromRecord(fInfo, dialog);
    dialog->SetSize(kVLNewDialogSize, false, false);
    // The dialogoid passes as a windoid here, so its content part gets the same flag and it is
    // closed even when the write throws.
    return WriteAndClose(*dialog.Get(), size);
}

// ---- 'Node' ----------------------------------------------------------------------------------

uint8* TVLPartReaderDescriptor::NewResourceData(int32& size)
{
    TQRCountedPtr<TGWNodePart> node;
    TGWNodePart::Create(node);
    node->SetSize(kNewNodeSize, false, false);
    // Written while the node is still whole. It is no windoid, so it is detached here instead of
    // going through WriteAndClose.
    uint8* data = VLWritePartData(*node.Get(), size);
    node->Detach();
    return data;
}
