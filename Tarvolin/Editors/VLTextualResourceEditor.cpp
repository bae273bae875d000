/*
 * Edits a resource's raw bytes as one text and works out when that text counts as changed. Bytes
 * come in through SetResourceData, which hands the decoded text to both the change counter and the
 * field, and leave through GetResourceData, which encodes the field's text again. The counter's
 * loaded text is the shared reference: edits, revert and closing are measured against it, and a
 * successful write moves it. AfterRead has to find the parts before data is set, because the
 * setter uses the field without a check.
 */
#include "VLTextualResourceEditor.h"

#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "QRException.h"
#include "VLEditorSupport.h"
#include "VLPartLookup.h"

#include <cstring>
#include <new>

void VLDecodeText(const uint8* data, int32 size, TQRHeapString& text)
{
    // Null or empty data clears the text, so nothing of an earlier value stays behind.
    if (!data || size <= 0) {
        text.AssignBytes(nullptr, 0);
        return;
    }
    // The bytes 41 42 00 43 give a length of 2 and the text AB; with no zero byte the whole size
    // is taken.
    const void* zero = std::memchr(data, 0, size_t(size));
    text.AssignBytes(data, zero ? int32(static_cast<const uint8*>(zero) - data) : size);
}

void VLEncodeText(const TQRString& text, TQRBinaryStream& stream)
{
    // An empty text adds no bytes of its own and so becomes a single zero byte; AB becomes three
    // bytes.
    if (text.GetByteLength() > 0)
        stream.WriteBytes(text.Buffer(), text.GetByteLength());
    stream.Write(uint8(0));
}

// ---- The textual editor ------------------------------------------------------------------------

namespace {

constexpr const char* kSource = "Editors/VLTextualResourceEditor";

} // namespace

TVLTextualResourceEditorInterface::TVLTextualResourceEditorInterface() = default;

TVLTextualResourceEditorInterface::~TVLTextualResourceEditorInterface() = default;

void TVLTextualResourceEditorInterface::Create(TQRCountedPtr<TVLTextualResourceEditorInterface>& out)
{
    auto* window = new (std::nothrow) TVLTextualResourceEditorInterface;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLTextualResourceEditorInterface::GetClassName() const
{
    return kVLTextualWindowClassName;
}

void TVLTextualResourceEditorInterface::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    fText = VLRequiredPart<TGWEditTextPart>(*this, kVLPartText, kSource, __LINE__);
    fFind = VLRequiredPart<TGWEditTextPart>(*this, kVLPartFindText, kSource, __LINE__);
    fRevert = VLRequiredPart<TGWLeafPart>(*this, kVLPartRevertText, kSource, __LINE__);
}

void TVLTextualResourceEditorInterface::Detach()
{
    fText = nullptr;
    fFind = nullptr;
    fRevert = nullptr;
    TVLEditorWindow::Detach();
}

void TVLTextualResourceEditorInterface::SetResourceData(const uint8* data, int32 size)
{
    TQRHeapString text;
    VLDecodeText(data, size, text);
    // The counter learns the new text before the field shows it, so the field is never measured
    // against the former resource's text.
    fCount.SetLoaded(text);
    fText->SetStringValue(text);
}

uint8* TVLTextualResourceEditorInterface::GetResourceData(int32& size)
{
    size = 0;
    const TQRHeapString text(fText->GetText());
    TQRResourceStream stream;
    VLEncodeText(text, stream);
    uint8* block = VLWrittenBlock(stream, size);
    // The reference moves only when a block was obtained. After a failed write the old one stays,
    // so the unsaved text still differs from it.
    if (block)
        fCount.SetLoaded(text);
    return block;
}

bool TVLTextualResourceEditorInterface::CanClose()
{
    fCount.CountUncounted(fText->GetText(), kVLCmdTextChanged, *this);
    return TVLEditorWindow::CanClose();
}

bool TVLTextualResourceEditorInterface::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // Detach clears the field, and a message arriving later then goes straight to the base class.
    // Messages handled here are passed on to it as well.
    if (type == kGWMsgActivated && sender && fText) {
        if (sender == static_cast<IGWHandler*>(fText.Get())) {
            fCount.Edited(fText->GetText(), kVLCmdTextChanged, *this);
        } else if (sender == static_cast<IGWHandler*>(fRevert.Get())) {
            // The field tells nothing of a value set: the count follows at once.
            fText->SetStringValue(fCount.GetLoaded());
            fCount.Edited(fText->GetText(), kVLCmdTextChanged, *this);
        } else if (sender->GetHandlerID() == kVLPartFindButton) {
            VLFindInField(*fText.Get(), fFind->GetText());
        }
    }
    return TVLEditorWindow::HandleMessage(type, sender, data);
}

void TVLTextualResourceEditorInterface::CountChange(int32 command)
{
    TGWWindoidPart::CountChange(command);
}

TVLTextualResourceEditor::TVLTextualResourceEditor(TVLDBResource& entry, const TQRString& title) : TVLEditor(&entry)
{
    fTitle.Assign(title);
}

void TVLTextualResourceEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    VLLoadEditorWindow<TVLTextualResourceEditorInterface>(kVLTextualWindowClassName, kVLTextualWindowID, fTitle, out,
                                                          kSource, __LINE__);
}

TVLTextualEditorDescriptor::TVLTextualEditorDescriptor() : TVLEditorDescriptor(kVLTypeTextualEditor) {}

uint8* TVLTextualEditorDescriptor::NewResourceData(int32& size)
{
    return VLNewEmptyResourceData(size);
}

void TVLTextualEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                            TQRCountedPtr<TVLEditor>& out)
{
    VLMakeEditor<TVLTextualResourceEditor>(owner, out, kSource, entry, title);
}

bool TVLTextualEditorDescriptor::CanCreate()
{
    return false;
}

void VLRegisterTextualEditorParts()
{
    // Both registrations use one name: the editor's own class, and the plain windoid that can
    // stand in for it.
    GWRegisterPart<TVLTextualResourceEditorInterface>(kVLTextualWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLTextualWindowClassName, true);
}
