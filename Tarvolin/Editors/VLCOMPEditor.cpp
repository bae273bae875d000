/*
 * Decodes and encodes a component record and edits it as a form of eight fields. A resource's
 * bytes go through VLDecodeComponent into the window's data and from there into the fields;
 * GetResourceData takes the fields back into that data and encodes it. The data stays in the
 * window in between because it also holds the bytes after the record, which have no field. Both
 * directions use the fields found by AfterRead, so they must run after it and before Detach.
 */
#include "VLCOMPEditor.h"

#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "VLEditorSupport.h"
#include "VLPartLookup.h"

#include <cstring>
#include <new>

// The record is read into a local and stored last, once the read and the tail's allocation have
// succeeded, so an early return never puts a new record beside an old tail. With 440 bytes the
// tail gets 8; with exactly 432 it is emptied.
int32 VLDecodeComponent(const uint8* data, int32 size, TVLComponentData& component)
{
    if (!data || size < TQRComponentRecord::kSize)
        return kQRErrIO;
    TQRResourceStream stream(static_cast<const void*>(data), TQRComponentRecord::kSize);
    TQRComponentRecord record;
    QRReadComponentRecord(stream, record);
    if (!stream.IsGood())
        return kQRErrIO;
    const uint32 tail = uint32(size - TQRComponentRecord::kSize);
    if (!component.tail.SetCount(tail))
        return kQRErrNoMemory;
    if (tail > 0)
        std::memcpy(&component.tail[0], data + TQRComponentRecord::kSize, tail);
    component.record = record;
    return kQRNoError;
}

void VLEncodeComponent(const TVLComponentData& component, TQRBinaryStream& stream)
{
    QRWriteComponentRecord(stream, component.record);
    if (component.tail.GetCount() > 0)
        stream.WriteBytes(&component.tail[0], int32(component.tail.GetCount()));
}

// ---- The component record editor ---------------------------------------------------------------

namespace {

constexpr const char* kSource = "Editors/VLCOMPEditor";
// Indexes into fFields, in the order of kVLPartCOMPFields: kSubFamily is 3, and entry 3 there is
// 'subF'. A change to one order needs the same change to the other.
enum : int32 { kFamily, kClass, kName, kSubFamily, kVersion, kVersionText, kDescription, kInterfaceVersion };

} // namespace

TVLCOMPWindow::TVLCOMPWindow() = default;

TVLCOMPWindow::~TVLCOMPWindow() = default;

void TVLCOMPWindow::Create(TQRCountedPtr<TVLCOMPWindow>& out)
{
    auto* window = new (std::nothrow) TVLCOMPWindow;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLCOMPWindow::GetClassName() const
{
    return kVLCOMPWindowClassName;
}

void TVLCOMPWindow::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    for (int32 i = 0; i < kVLCOMPFieldCount; ++i)
        fFields[i] = VLRequiredPart<TGWEditTextPart>(*this, kVLPartCOMPFields[i], kSource, __LINE__);
}

void TVLCOMPWindow::Detach()
{
    for (auto& field : fFields)
        field = nullptr;
    TVLEditorWindow::Detach();
}

void TVLCOMPWindow::SetResourceData(const uint8* data, int32 size)
{
    // Decoding comes before the first field is set, so a refused block throws with the form
    // untouched.
    const int32 code = VLDecodeComponent(data, size, fData);
    if (code != kQRNoError)
        QRThrow(code, kSource, __LINE__);
    const TQRComponentRecord& r = fData.record;
    fFields[kFamily]->SetIntValue(r.family);
    fFields[kClass]->SetIntValue(r.componentClass);
    fFields[kName]->SetStringValue(r.name);
    fFields[kSubFamily]->SetStringValue(r.subFamilyName);
    fFields[kVersion]->SetIntValue(r.version);
    fFields[kVersionText]->SetStringValue(r.versionText);
    fFields[kDescription]->SetStringValue(r.description);
    fFields[kInterfaceVersion]->SetIntValue(r.interfaceVersion);
}

// Only the record is taken from the fields; the tail is still what SetResourceData stored. The
// size is zeroed first, so a null answer comes with a length of 0.
uint8* TVLCOMPWindow::GetResourceData(int32& size)
{
    size = 0;
    TQRComponentRecord& r = fData.record;
    r.family = fFields[kFamily]->GetIntValue();
    r.componentClass = fFields[kClass]->GetIntValue();
    r.name.Assign(fFields[kName]->GetText());
    r.subFamilyName.Assign(fFields[kSubFamily]->GetText());
    r.version = fFields[kVersion]->GetIntValue();
    r.versionText.Assign(fFields[kVersionText]->GetText());
    r.description.Assign(fFields[kDescription]->GetText());
    r.interfaceVersion = fFields[kInterfaceVersion]->GetIntValue();
    ClearHistory();
    try {
        TQRResourceStream stream;
        VLEncodeComponent(fData, stream);
        return VLWrittenBlock(stream, size);
    } catch (const TQRException&) {
        return nullptr;
    }
}

bool TVLCOMPWindow::CanClose()
{
    // This comes before the base class is asked, so that a value still being typed has been
    // reported by then.
    VLTakeBackTarget(*this);
    return TVLEditorWindow::CanClose();
}

bool TVLCOMPWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // An activation counts whichever part sent it, and the message still goes on to the base
    // class.
    if (type == kGWMsgActivated)
        CountChange(0);
    return TVLEditorWindow::HandleMessage(type, sender, data);
}

TVLCOMPEditor::TVLCOMPEditor(TVLDBResource& entry, const TQRString& title) : TVLEditor(&entry)
{
    fTitle.Assign(title);
}

void TVLCOMPEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    VLLoadEditorWindow<TVLCOMPWindow>(kVLCOMPWindowClassName, kVLCOMPWindowID, fTitle, out, kSource, __LINE__);
}

TVLCOMPEditorDescriptor::TVLCOMPEditorDescriptor() : TVLEditorDescriptor(kQRTypeComponent) {}

uint8* TVLCOMPEditorDescriptor::NewResourceData(int32& size)
{
    size = 0;
    try {
        TQRResourceStream stream;
        VLEncodeComponent(TVLComponentData(), stream);
        return VLWrittenBlock(stream, size);
    } catch (const TQRException&) {
        return nullptr;
    }
}

void TVLCOMPEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                         TQRCountedPtr<TVLEditor>& out)
{
    VLMakeEditor<TVLCOMPEditor>(owner, out, kSource, entry, title);
}

void VLRegisterCOMPEditorParts()
{
    // The form's class is registered with false and the windoid under the same name with true;
    // MakeWindow loads through VLLoadEditorWindow, which has the window's own class switched on.
    GWRegisterPart<TVLCOMPWindow>(kVLCOMPWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLCOMPWindowClassName, true);
}
