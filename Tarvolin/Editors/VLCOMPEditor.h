// The component record editor and its 'COMP' codec: the core's fixed 432-byte record, and
// whatever follows it, which the editor does not show but writes back as it was.
#pragma once

#include "QRArray.h"
#include "QRComponentRecord.h"
#include "QRStream.h"
#include "QRTypes.h"
#include "VLEditor.h"

struct TVLComponentData {
    TQRComponentRecord record;
    // The bytes after the record.
    TQRArray<uint8> tail;
};

// Answers 0, or 0x80010024 for fewer than 432 bytes (the record is not made up from less; the
// data is left as it was). Texts are read converted to native and cut to their fields; a length
// byte beyond its field is clamped to it.
int32 VLDecodeComponent(const uint8* data, int32 size, TVLComponentData& component);
// The record, then the kept tail. A new resource is the encoding of an empty record: 432 zero
// bytes.
void VLEncodeComponent(const TVLComponentData& component, TQRBinaryStream& stream);

// ---- The component record editor ---------------------------------------------------------------

class TGWEditTextPart;

constexpr const char* kVLCOMPWindowClassName = "TVLCOMPWindow";
constexpr int16 kVLCOMPWindowID = 12015;
// The eight fields, in the record's order.
constexpr int32 kVLCOMPFieldCount = 8;
constexpr TQRFourCC kVLPartCOMPFields[kVLCOMPFieldCount] = {'fmly', 'clss', 'name', 'subF',
                                                            'vers', 'strV', 'blah', 'apiV'};

// A form of the record's eight fields. Each committed value counts one change; nothing is
// undone.
class TVLCOMPWindow final : public TVLEditorWindow {
public:
    TVLCOMPWindow();
    ~TVLCOMPWindow() override;
    static void Create(TQRCountedPtr<TVLCOMPWindow>& out);

    const char* GetClassName() const override;
    // The windoid's set-up, then the eight fields: 0x80010005 without one, so that a form
    // that could not show the record never writes an empty one over it.
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // Fewer than 432 bytes: 0x80010024, the form left as it was.
    void SetResourceData(const uint8* data, int32 size) override;
    // The fields, cut to their lengths, and the bytes the record was followed by; null when
    // the record cannot be written.
    uint8* GetResourceData(int32& size) override;
    // A field being typed in reports its value before the window closes.
    bool CanClose() override;
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    TGWEditTextPart* GetField(int32 index) const noexcept { return fFields[index].Get(); }

private:
    TQRCountedPtr<TGWEditTextPart> fFields[kVLCOMPFieldCount];
    TVLComponentData fData;
};

class TVLCOMPEditor final : public TVLEditor {
public:
    TVLCOMPEditor(TVLDBResource& entry, const TQRString& title);
    TVLCOMPWindow* GetCOMPWindow() const noexcept { return static_cast<TVLCOMPWindow*>(GetWindow()); }

protected:
    // 'Wind' 12015 with the window's own class switched on, titled.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
};

class TVLCOMPEditorDescriptor final : public TVLEditorDescriptor {
public:
    TVLCOMPEditorDescriptor();
    // An empty record: 432 zero bytes.
    uint8* NewResourceData(int32& size) override;
    // 0x80010002 without memory.
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
};

void VLRegisterCOMPEditorParts();
