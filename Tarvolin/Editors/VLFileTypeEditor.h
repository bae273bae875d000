// The 'FTYP' codec of the file-type editor. Per file type: a four-character key, a name ended
// by a zero byte (stored unconverted, at most 31 characters), a counted list of type codes and
// a counted list of extensions (three characters in the high bytes, the low byte 0).
#pragma once

#include "QRArray.h"
#include "QROwnedPtr.h"
#include "QRStream.h"
#include "QRString.h"
#include "QRTypes.h"
#include "VLEditor.h"

constexpr TQRFourCC kVLTypeFileTypes = 'FTYP';
// The core's reader keeps a name of up to 31 characters and reads on as counts after that.
constexpr int32 kVLMaxFileTypeName = 31;

struct TVLFileTypeRecord {
    TVLFileTypeRecord();

    TQRFourCC key = 0;
    TQRHeapString name;
    TQRArray<int32> typeCodes;
    TQRArray<int32> extensions;
};

using TVLFileTypeList = TQRArray<TQROwnedPtr<TVLFileTypeRecord>>;

// The contents of a new resource: key '****', "Empty file type", type code '****', extension
// txt.
void VLNewFileTypes(TVLFileTypeList& types);
// Replaces the list by the resource's types. A count below 1 is none. Answers 0, or 0x80010024
// when a name has no zero byte within the data or a count needs more bytes than remain; the
// list is then empty.
int32 VLDecodeFileTypes(const uint8* data, int32 size, TVLFileTypeList& types);
// Names cut to 31 characters, extensions with their low byte cleared; counts at most 32767.
void VLEncodeFileTypes(const TVLFileTypeList& types, TQRBinaryStream& stream);

// ---- The file-type editor -------------------------------------------------------------------------

class TGWEditTextPart;
class TGWStringListPart;

constexpr const char* kVLFileTypeWindowClassName = "TVLFileTypeEditorWindow";
constexpr int16 kVLFileTypeWindowID = 12014;
// The change the window counts once per take of its bytes.
constexpr int32 kVLCmdFileTypesChanged = 23266;

// The parts of the window: the types' names, the shown type's key (the core's type code), its
// own type codes (which the core skips) and its extensions, with their buttons.
constexpr TQRFourCC kVLPartFileTypeNames = 'NLst';
constexpr TQRFourCC kVLPartFileTypeAdd = 'AFty';
constexpr TQRFourCC kVLPartFileTypeDelete = 'DFty';
constexpr TQRFourCC kVLPartFileTypeKey = 'FTID';
constexpr TQRFourCC kVLPartFileTypeCodes = 'MLst';
constexpr TQRFourCC kVLPartFileTypeAddCode = 'AMTy';
constexpr TQRFourCC kVLPartFileTypeDeleteCode = 'DMTy';
constexpr TQRFourCC kVLPartFileTypeExtensions = 'ELst';
constexpr TQRFourCC kVLPartFileTypeAddExtension = 'AExt';
constexpr TQRFourCC kVLPartFileTypeDeleteExtension = 'DExt';

// A code as the side lists show it: its four characters, high byte first, without the zero
// bytes at its end; and back, from the first four characters (missing ones are zero bytes).
void VLFileTypeCodeText(int32 code, TQRString& out);
int32 VLFileTypeTextCode(const TQRString& text) noexcept;

class TVLFileTypeEditorWindow : public TVLEditorWindow {
public:
    TVLFileTypeEditorWindow();
    ~TVLFileTypeEditorWindow() override;
    static void Create(TQRCountedPtr<TVLFileTypeEditorWindow>& out);

    const char* GetClassName() const override;
    // The windoid's set-up, then every part of the window (0x80010005 without one).
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // 0x80010024 for bytes that do not hold whole types; the window is then left empty.
    void SetResourceData(const uint8* data, int32 size) override;
    // The shown type's lists and key are stored first; the next edit counts again.
    uint8* GetResourceData(int32& size) override;

    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    const TVLFileTypeList& GetTypes() const noexcept { return fTypes; }
    // -1 for none.
    int32 GetShownType() const noexcept { return fShown; }

private:
    // The type of the index (-1: none) into the key field and the side lists, after the shown
    // one's edits are stored.
    void ShowType(int32 index);
    void StoreShownType();
    void AddType();
    void DeleteSelectedType();
    // A new row after the selected one, or at the end.
    void AddRow(TGWStringListPart& list, const char* text);
    // False without a selected row.
    bool DeleteSelectedRow(TGWStringListPart& list);
    // The names from the list's rows, cut to what the format holds.
    void TakeNames();
    void CountOnce();

    TVLFileTypeList fTypes;
    int32 fShown = -1;
    bool fChanged = false;
    TQRCountedPtr<TGWStringListPart> fNames;
    TQRCountedPtr<TGWStringListPart> fCodes;
    TQRCountedPtr<TGWStringListPart> fExtensions;
    TQRCountedPtr<TGWEditTextPart> fKey;
};

class TVLFileTypeEditor final : public TVLEditor {
public:
    TVLFileTypeEditor(TVLDBResource& entry, const TQRString& title);
    TVLFileTypeEditorWindow* GetFileTypeWindow() const noexcept
    {
        return static_cast<TVLFileTypeEditorWindow*>(GetWindow());
    }

protected:
    // 'Wind' 12014 with the window's own class switched on, titled.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
};

class TVLFileTypeEditorDescriptor final : public TVLEditorDescriptor {
public:
    TVLFileTypeEditorDescriptor();
    // One type: key '****', "Empty file type", type code '****', extension txt.
    uint8* NewResourceData(int32& size) override;
    // 0x80010002 without memory.
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
};

// The window's class, creatable only while its editor loads the window, and the plain windoid
// under its name for every other load.
void VLRegisterFileTypeEditorParts();
