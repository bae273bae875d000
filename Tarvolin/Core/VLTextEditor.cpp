/*
 * Runs a plain text document as one window with a text field and a find field. Reading turns the
 * bytes into native text and hands it to the window; writing takes the window's text, converts it
 * back and keeps a copy. A change counter compares the field with the last loaded or written text,
 * so the document is modified by content and not by the number of edits. The window must exist
 * before reading or writing, otherwise both throw.
 */
#include "VLTextEditor.h"

#include "GWAlertService.h"
#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "QRException.h"
#include "QRFileStream.h"
#include "QRResourceChain.h"
#include "VLApplication.h"
#include "VLPartLookup.h"

#include <vector>

namespace {

constexpr const char* kSource = "Core/VLTextEditor";
// Shown when a file's text stops at a zero byte: what follows it is not kept.
constexpr const char* kZeroByteAlert = "The text after a zero byte in this file will not be saved.";

} // namespace

// ---- Counting and finding ----------------------------------------------------------------------

void TVLTextChangeCount::SetLoaded(const TQRString& text)
{
    fLoaded.Assign(text);
    fCounted = false;
}

void TVLTextChangeCount::Edited(const TQRString& text, int32 change, TGWHandler& counter)
{
    // With "abc" loaded, "abcd" counts one change, "abcde" none, and "abc" again counts it back
    // through kGWCmdUndo.
    if (text.Equals(fLoaded)) {
        if (fCounted)
            counter.CountChange(kGWCmdUndo);
        fCounted = false;
    } else if (!fCounted) {
        counter.CountChange(change);
        fCounted = true;
    }
}

void TVLTextChangeCount::CountUncounted(const TQRString& text, int32 change, TGWHandler& counter)
{
    // fCounted keeps one difference from being counted twice, first by an edit and then at
    // closing.
    if (fCounted || text.Equals(fLoaded))
        return;
    counter.CountChange(change);
    fCounted = true;
}

void VLFindInField(TGWEditTextPart& field, const TQRString& needle)
{
    if (needle.IsEmpty())
        return;
    uint32 start = 0;
    uint32 caret = 0;
    uint32 end = 0;
    field.GetSelection(start, caret, end);
    // Searching from the selection's end lets repeated calls move on: in "abab" with 0 to 2
    // selected, "ab" is found at 2 and 2 to 4 is selected.
    const int32 found = field.GetText().FindString(needle, int32(end));
    if (found < 0)
        return;
    const uint32 last = uint32(found + needle.GetCharCount());
    field.SetSelection(uint32(found), last, last);
}

// ---- The window --------------------------------------------------------------------------------

TVLTextEditorWindow::TVLTextEditorWindow() = default;

TVLTextEditorWindow::~TVLTextEditorWindow() = default;

void TVLTextEditorWindow::Create(TQRCountedPtr<TVLTextEditorWindow>& out)
{
    out.Adopt(new TVLTextEditorWindow);
}

const char* TVLTextEditorWindow::GetClassName() const
{
    return kVLTextEditorWindowClassName;
}

void TVLTextEditorWindow::AfterRead(TQRStream& stream)
{
    TGWWindoidPart::AfterRead(stream);
    fText = VLRequiredPart<TGWEditTextPart>(*this, kVLPartText, kSource, __LINE__);
    fFind = VLRequiredPart<TGWEditTextPart>(*this, kVLPartFindText, kSource, __LINE__);
}

void TVLTextEditorWindow::Detach()
{
    // Both references go before the base detaches. The window's methods test them for null, so
    // they can still be called afterwards.
    fText = nullptr;
    fFind = nullptr;
    TGWWindoidPart::Detach();
}

bool TVLTextEditorWindow::CanClose()
{
    // Typed text that the field has not reported yet is counted first, so that the decision to
    // close takes it into account.
    if (fText)
        fCount.CountUncounted(fText->GetText(), kVLCmdTextUncounted, *this);
    return TGWWindoidPart::CanClose();
}

bool TVLTextEditorWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type == kGWMsgActivated && sender) {
        if (fText && sender == static_cast<IGWHandler*>(fText.Get()))
            fCount.Edited(fText->GetText(), kVLCmdTextChanged, *this);
        else if (sender->GetHandlerID() == kVLPartFindButton)
            Find();
    }
    return TGWWindoidPart::HandleMessage(type, sender, data);
}

void TVLTextEditorWindow::SetText(const TQRString& text)
{
    // Set before the field: if the field reports the new value, it equals the loaded text and no
    // change is counted.
    fCount.SetLoaded(text);
    if (fText)
        fText->SetStringValue(text);
}

void TVLTextEditorWindow::GetText(TQRString& out) const
{
    if (fText)
        out.Assign(fText->GetText());
    else
        out.AssignBytes(nullptr, 0);
}

void TVLTextEditorWindow::TextWritten(const TQRString& text)
{
    fCount.SetLoaded(text);
}

void TVLTextEditorWindow::Find()
{
    if (fText && fFind)
        VLFindInField(*fText.Get(), fFind->GetText());
}

void VLRegisterTextEditorParts()
{
    GWRegisterPart<TVLTextEditorWindow>(kVLTextEditorWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLTextEditorWindowClassName, true);
}

// ---- The document ------------------------------------------------------------------------------

TVLTextDocument::TVLTextDocument(TQRFileBase* file) : TGWFileDocument(file) {}

void TVLTextDocument::New(TQRFileBase* file, TQRCountedPtr<TVLTextDocument>& out)
{
    TQRCountedPtr<TVLTextDocument> document;
    document.Adopt(new TVLTextDocument(file));
    document->LoadWindow();
    out = document;
}

void TVLTextDocument::LoadWindow()
{
    TQRResourceFile* head = VLGetOpeningChainHead();
    // The guard has a name so that it lives until the method ends, past the window's load. With no
    // opening chain head the current head is used.
    RestoreResourceChainTop chain(head ? head : QRGetResourceChainHead());
    VLLoadOwnPart(kVLTextEditorWindowClassName, kGWTypeWindow, kVLTextEditorWindowID, fWindow, kSource, __LINE__);
    AddWindow(fWindow.Get());
}

void TVLTextDocument::ShowWindows()
{
    if (fWindow)
        fWindow->Show(true, true);
}

void TVLTextDocument::WindowClosed(TGWBaseWindow* window)
{
    // Dropped before the base handles the closing; from here on ShowWindows does nothing and
    // reading or writing throws.
    if (fWindow && window == fWindow.Get())
        fWindow = nullptr;
    TGWFileDocument::WindowClosed(window);
}

void TVLTextDocument::ReadFileItself(TQRFileBase& file, TQRFourCC)
{
    if (!fWindow)
        throw TQRException(kQRErrInternal, 0, kSource, __LINE__);
    TQRFileStream stream(file, kQRFileRead, kQRFileStreamBufferSize);
    if (stream.GetResult() != kQRNoError)
        throw TQRException(stream.GetResult());
    std::vector<char> bytes;
    char buffer[4096];
    for (;;) {
        // Zero or less ends the loop for both end of file and failure; the stream's result, tested
        // after it, tells them apart.
        const int32 n = stream.ReadBytes(buffer, int32(sizeof buffer));
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (stream.GetResult() != kQRNoError)
        throw TQRException(stream.GetResult());
    size_t length = 0;
    // For the bytes a, b, 0, c the length is 2: c is dropped, and 2 < 4 brings the alert.
    while (length < bytes.size() && bytes[length] != 0)
        ++length;
    TQRHeapString text;
    text.AssignBytes(bytes.data(), int32(length));
    if (fConvertCharset)
        text.ExternalToNative();
    fWindow->SetText(text);
    // The save writes the text alone: the user hears now what it will leave out.
    if (length < bytes.size())
        GWShowAlert(TQRHeapString(kZeroByteAlert));
}

void TVLTextDocument::WriteFileItself(TQRFileBase& file, TQRFourCC)
{
    if (!fWindow)
        throw TQRException(kQRErrInternal, 0, kSource, __LINE__);
    // Kept in native form, since FileSaved makes it the text that later edits are compared with,
    // and the field holds native text.
    fWindow->GetText(fWritten);
    TQRHeapString bytes;
    if (fConvertCharset)
        fWritten.NativeToExternal(bytes);
    else
        bytes.Assign(fWritten);
    TQRFileStream stream(file, kQRFileWrite, kQRFileStreamBufferSize);
    stream.WriteBytes(bytes.Buffer(), bytes.GetByteLength());
    // Close gives the outcome of the write; without this check a failed save would pass as done.
    const int32 result = stream.Close();
    if (result != kQRNoError)
        throw TQRException(result);
}

bool TVLTextDocument::HandlesFileItself(int32, TQRFourCC)
{
    return true;
}

bool TVLTextDocument::ConfirmsSaveName(int32, const TQRString&)
{
    return true;
}

void TVLTextDocument::FileSaved(const TQRString& name)
{
    // The text that was written, not the field's current one, becomes the loaded text, before the
    // base handles the save.
    if (fWindow)
        fWindow->TextWritten(fWritten);
    TGWFileDocument::FileSaved(name);
}

void VLNewTextDocument(TQRFileBase* file, TQRCountedPtr<TGWDocument>& out)
{
    TQRCountedPtr<TVLTextDocument> document;
    TVLTextDocument::New(file, document);
    out = document.Get();
}
