/*
 * Keeps one resource's bytes in a single heap block that a hex part and a character part both show
 * and edit. SetResourceData fills the block and points both parts at it. A part's message then
 * reaches HandleMessage, which counts edits and undos and has Synchronize carry the sender's
 * selection to the other part and into the selection text. GetResourceData hands out a copy and
 * leaves the shared history alone. AfterRead has to find the parts and join them to that history
 * first; Detach takes block and history from them again before the window drops them.
 */
#include "VLHexEditor.h"

#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "VLPartLookup.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

} // namespace

void VLSyncBinaryTwin(TVLBinaryDisplayPart& sender, TVLBinaryDisplayPart& twin)
{
    uint32 start = 0;
    uint32 end = 0;
    sender.GetSelection(start, end);
    twin.Select(start, end, true, false);
}

void VLFormatSelectionText(uint32 start, uint32 end, TQRString& out)
{
    // Two uint32 values of at most 10 digits and the two separator characters make 22 bytes, so
    // neither conversion can run out of room.
    char text[32];
    char* at = std::to_chars(text, text + 10, start).ptr;
    *at++ = ',';
    *at++ = ' ';
    at = std::to_chars(at, text + sizeof text, end).ptr;
    // to_chars writes no zero byte, so the length is the distance covered: for 3 and 17 it is 5,
    // the bytes of "3, 17".
    out.AssignBytes(text, int32(at - text));
}

// ---- The window ----------------------------------------------------------------------------------

TVLHexWindow::TVLHexWindow()
{
    fHistory.Adopt(new TGWCommandHandler);
}

// The block is the window's own and is freed here, not in Detach, which only takes it from the
// parts.
TVLHexWindow::~TVLHexWindow()
{
    QRMemMgr::Free(fBuffer.bytes);
}

void TVLHexWindow::Create(TQRCountedPtr<TVLHexWindow>& out)
{
    auto* window = new (std::nothrow) TVLHexWindow;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLHexWindow::GetClassName() const
{
    return kVLHexWindowClassName;
}

void TVLHexWindow::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    fHex = VLRequiredPart<TVLBinaryDisplayPart>(*this, kVLPartHexDisplay, kSource, __LINE__);
    fText = VLRequiredPart<TVLBinaryDisplayPart>(*this, kVLPartTextDisplay, kSource, __LINE__);
    fSelection = VLRequiredPart<TGWStaticTextPart>(*this, kVLPartSelectionText, kSource, __LINE__);
    fHex->SetMode(kVLBinaryHex);
    fText->SetMode(kVLBinaryText);
    // Undo posts through the window, up to the application's queue.
    fHistory->SetNextHandler(this);
    fHex->SetEditHistory(fHistory.Get());
    fText->SetEditHistory(fHistory.Get());
}

void TVLHexWindow::Detach()
{
    // The parts may outlive the window in commands still queued: none keeps the buffer.
    for (TVLBinaryDisplayPart* part : {fHex.Get(), fText.Get()}) {
        if (part) {
            part->SetEditHistory(nullptr);
            part->SetData(nullptr);
        }
    }
    fHex = nullptr;
    fText = nullptr;
    fSelection = nullptr;
    // Its steps hold the parts.
    fHistory->Detach();
    TVLEditorWindow::Detach();
}

void TVLHexWindow::SetResourceData(const uint8* data, int32 size)
{
    // Null data or a size below 1 counts as no bytes, so a negative size never turns into a huge
    // unsigned length.
    const uint32 length = data && size > 0 ? uint32(size) : 0;
    // The old block goes first, so that the new one can take its memory; the parts see an
    // empty buffer should the copy fail.
    QRMemMgr::Free(fBuffer.bytes);
    fBuffer = {};
    auto* bytes = static_cast<uint8*>(QRMemMgr::Allocate(length));
    QRStreamMemory(bytes, data, length);
    fBuffer = {bytes, length, length};
    // The address of fBuffer stays the same, but its block and length are new, so the parts have
    // to be given it again.
    if (fHex)
        fHex->SetData(&fBuffer);
    if (fText)
        fText->SetData(&fBuffer);
}

// The block is a separate copy, so later edits in the parts do not reach it. For an empty buffer
// size is 0 although one byte was allocated.
uint8* TVLHexWindow::GetResourceData(int32& size)
{
    // A block even for no bytes: null would say the bytes cannot be given.
    auto* block = static_cast<uint8*>(QRMemMgr::Allocate(std::max<uint32>(fBuffer.length, 1)));
    if (fBuffer.length > 0)
        std::memcpy(block, fBuffer.bytes, fBuffer.length);
    size = int32(fBuffer.length);
    ClearHistory();
    return block;
}

void TVLHexWindow::ClearHistories()
{
    fHistory->ClearHistory();
    TVLEditorWindow::ClearHistories();
}

const TGWCommandHandler& TVLHexWindow::GetEditHistory()
{
    return *fHistory.Get();
}

// After Detach both parts are null, so this finds none and the messages go to the base class.
TVLBinaryDisplayPart* TVLHexWindow::DisplayOf(IGWHandler* sender) const noexcept
{
    for (TVLBinaryDisplayPart* part : {fHex.Get(), fText.Get()}) {
        if (part && sender == static_cast<IGWHandler*>(part))
            return part;
    }
    return nullptr;
}

bool TVLHexWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    TVLBinaryDisplayPart* from = DisplayOf(sender);
    if (!from || (type != kVLMsgBinaryEdited && type != kVLMsgBinaryUndone && type != kVLMsgBinarySelected))
        return TVLEditorWindow::HandleMessage(type, sender, data);
    // Edits and undos are answered here; a selection message is passed on as well, and the base
    // class decides its answer.
    bool handled = true;
    if (type == kVLMsgBinaryEdited)
        CountChange(kVLCmdHexEdited);
    else if (type == kVLMsgBinaryUndone)
        CountChange(kGWCmdUndo);
    else
        handled = TVLEditorWindow::HandleMessage(type, sender, data);
    // After an undo too: the twin's selection may lie past the new length.
    Synchronize(*from);
    return handled;
}

void TVLHexWindow::Synchronize(TVLBinaryDisplayPart& sender)
{
    // Any sender but the hex part is taken for the text part, which holds because DisplayOf lets
    // only these two through.
    TVLBinaryDisplayPart* twin = &sender == fHex.Get() ? fText.Get() : fHex.Get();
    if (twin) {
        VLSyncBinaryTwin(sender, *twin);
        // The twin shows the same bytes, so an edit changes its picture even where its selection
        // stays put.
        twin->Invalidate();
    }
    uint32 start = 0;
    uint32 end = 0;
    sender.GetSelection(start, end);
    TQRString255 text;
    VLFormatSelectionText(start, end, text);
    if (fSelection)
        fSelection->SetText(text);
}

// ---- The editor and its descriptor ---------------------------------------------------------------

TVLHexEditor::TVLHexEditor(TVLDBResource& entry, const TQRString& title) : TVLEditor(&entry), fTitle(title) {}

void TVLHexEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    TQRCountedPtr<TVLHexWindow> window;
    VLLoadOwnPart(kVLHexWindowClassName, 'Wind', kVLHexWindowID, window, kSource, __LINE__);
    window->SetTitleText(fTitle);
    out = window.Get();
}

TVLHexEditorDescriptor::TVLHexEditorDescriptor() : TVLEditorDescriptor(kVLTypeAny) {}

uint8* TVLHexEditorDescriptor::NewResourceData(int32& size)
{
    return VLNewEmptyResourceData(size);
}

void TVLHexEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                        TQRCountedPtr<TVLEditor>& out)
{
    // The editor is constructed with owner as the current owner. The previous one is held by a
    // counted pointer meanwhile and put back before a failed allocation throws.
    TQRCountedPtr<TGWOwner> previous(GetCurrentOwner());
    SetCurrentOwner(owner);
    auto* editor = new (std::nothrow) TVLHexEditor(entry, title);
    SetCurrentOwner(previous.Get());
    if (!editor)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(editor);
}

bool TVLHexEditorDescriptor::CanCreate()
{
    return false;
}

void VLRegisterHexEditorParts()
{
    // Both registrations use the class name that MakeWindow loads by, so the three have to stay
    // alike.
    GWRegisterPart<TVLHexWindow>(kVLHexWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLHexWindowClassName, true);
}
