// The string-list editor and its 'STR#' codec: a 16-bit count, then each string as a length
// byte and its bytes, in the file character set. The core's string look-up reads the same
// layout. The editor shows one row per string; every edit is an undoable command of its
// window.
#pragma once

#include "GWCommand.h"
#include "GWNodePart.h"
#include "QRStream.h"
#include "QRStringArray.h"
#include "QRTypes.h"
#include "VLEditor.h"

constexpr TQRFourCC kVLTypeStringList = 'STR#';
// The count is signed: more strings read back as none.
constexpr int32 kVLMaxStringListCount = 0x7FFF;

// Appends the strings, converted to native and each at most 255 characters, to the list. A
// count of 0 or 0x8000 and above gives none; a length byte or string that would run past the
// end ends the list, keeping the complete strings before it. Serves the editor and the strings
// export alike.
void VLDecodeStringList(const uint8* data, int32 size, TQRStringArray& list);
// The count and the strings, converted to the file character set and cut to 255 bytes; at
// most kVLMaxStringListCount of them.
void VLEncodeStringList(const TQRStringArray& list, TQRBinaryStream& stream);

// ---- The string-list editor ---------------------------------------------------------------------

class TGWEditTextPart;

constexpr const char* kVLStringWindowClassName = "TVLStringWindow";
constexpr const char* kVLStringEntryNodePartClassName = "TVLStringEntryNodePart";
constexpr int16 kVLStringWindowID = 12013;
constexpr int16 kVLStringEntryNodeID = 204;
// The holder of the rows, the buttons, and the two parts of a row.
constexpr TQRFourCC kVLPartStringRows = 'SLis';
constexpr TQRFourCC kVLPartNewString = 'NewS';
constexpr TQRFourCC kVLPartDeleteString = 'DelS';
constexpr TQRFourCC kVLPartStringEntry = 'SEnt';
constexpr TQRFourCC kVLPartStringIndex = 'SIdx';
// A row's part id is this plus its position.
constexpr int32 kVLFirstStringRowID = 2000;
// The window's undoable edits.
constexpr int32 kVLCmdEditString = 31006;
constexpr int32 kVLCmdNewString = 31007;
constexpr int32 kVLCmdDeleteString = 31008;

// One row: 'SEnt', the string's field, one container below the row, and 'SIdx', its number.
class TVLStringEntryNodePart final : public TGWNodePart {
public:
    static void Create(TQRCountedPtr<TVLStringEntryNodePart>& out);
    const char* GetClassName() const override;
};

class TVLStringWindow final : public TVLEditorWindow {
public:
    TVLStringWindow();
    ~TVLStringWindow() override;
    static void Create(TQRCountedPtr<TVLStringWindow>& out);

    const char* GetClassName() const override;
    // The windoid's set-up, then 'SLis' and 'DelS' (0x80010005 without either); 'DelS' off.
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // The rows become exactly the resource's strings.
    void SetResourceData(const uint8* data, int32 size) override;
    // The strings encoded; the window's history is then cleared. Null when no block can be
    // had, the history kept.
    uint8* GetResourceData(int32& size) override;
    // A row being typed in reports its text before the window closes; it is counted, with no
    // command.
    bool CanClose() override;
    // 'NewS', 'DelS' and the rows' fields.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    // A new row with the text after row i (first for -1, last past the end), its field the
    // target; answers its position.
    uint32 InsertString(int32 i, const TQRString& text);
    // The row at i goes, the field of the one now there (or of the last) the target; nothing
    // for a position that holds no row.
    void RemoveString(int32 i);
    // The text into row i and its string, the row as tall as its lines.
    void SetString(uint32 i, const TQRString& text);

    uint32 CountStrings() const noexcept { return fStrings.GetCount(); }
    const TQRHeapString& GetString(uint32 i) const noexcept { return fStrings[i]; }
    // The row at the position, or null.
    TGWLeafPart* RowAt(uint32 i) const noexcept;
    TGWEditTextPart* FieldOf(uint32 i) const;
    // The targeted row's position, or the last one's (-1 for none) when no row is targeted.
    int32 CurrentIndex();

private:
    TGWEditTextPart* FieldIn(TGWLeafPart& row) const;
    void FitRow(TGWLeafPart& row, const TQRString& text);
    void Renumber();
    void Retarget(TGWHandler* handler);
    void StringCommitted(TGWEditTextPart& field);

    TQRCountedPtr<TGWNodePart> fRows;
    TQRCountedPtr<TGWLeafPart> fDelete;
    TQRStringArray fStrings;
    int32 fNextRowID = kVLFirstStringRowID;
    // A row's height as 'Node' 204 makes it: one line.
    int32 fLineHeight = 0;
    bool fUpdating = false;
    bool fClosing = false;
};

// The three edits, owned by the window's command handler, which counts them.
class TVLStringEditCommand final : public TGWCommand {
public:
    TVLStringEditCommand(TVLStringWindow& window, uint32 index, const TQRString& before, const TQRString& after);
    void Redo() override;
    void Undo() override;

private:
    TVLStringWindow& Window() const;
    uint32 fIndex;
    TQRHeapString fBefore;
    TQRHeapString fAfter;
};

class TVLStringNewCommand final : public TGWCommand {
public:
    TVLStringNewCommand(TVLStringWindow& window, int32 index);
    void Do() override;
    void Undo() override;

private:
    int32 fIndex;
    // Where Do put the row.
    uint32 fInserted = 0;
};

class TVLStringDeleteCommand final : public TGWCommand {
public:
    TVLStringDeleteCommand(TVLStringWindow& window, int32 index, const TQRString& saved);
    void Do() override;
    void Undo() override;

private:
    int32 fIndex;
    TQRHeapString fSaved;
};

class TVLStringEditor final : public TVLEditor {
public:
    TVLStringEditor(TVLDBResource& entry, const TQRString& title);
    TVLStringWindow* GetStringWindow() const noexcept { return static_cast<TVLStringWindow*>(GetWindow()); }

protected:
    // 'Wind' 12013 with the window's own class switched on, titled.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
};

class TVLStringEditorDescriptor final : public TVLEditorDescriptor {
public:
    TVLStringEditorDescriptor();
    uint8* NewResourceData(int32& size) override;
    // 0x80010002 without memory.
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
    // The strings, decoded as the editor decodes them.
    void GetStrings(const uint8* data, int32 size, TQRStringArray& list) override;
};

// The window's and the row's classes, creatable only around the editor's own loads, and the
// plain windoid and node part under their names for every other load.
void VLRegisterStringEditorParts();
