// The 'MBAR' codec of the menubar editor: a 16-bit count, then that many 16-bit menu ids in
// bar order.
#pragma once

#include "QRArray.h"
#include "QRStream.h"
#include "QRTypes.h"
#include "GWCommand.h"
#include "GWNodePart.h"
#include "VLEditor.h"

constexpr TQRFourCC kVLTypeMenuBar = 'MBAR';
constexpr int32 kVLMaxMenuBarCount = 0x7FFF;

// Replaces the ids by the resource's. The count is signed (0 or below: none); ids are read
// while whole ones remain, so short data keeps the ids read.
void VLDecodeMenuBar(const uint8* data, int32 size, TQRArray<int16>& ids);
// The count and the ids, at most kVLMaxMenuBarCount of them.
void VLEncodeMenuBar(const TQRArray<int16>& ids, TQRBinaryStream& stream);

// ---- The menubar editor ---------------------------------------------------------------------------

class TGWEditTextPart;

constexpr const char* kVLMenubarWindowClassName = "TVLMenubarWindow";
constexpr const char* kVLMenuEntryRowClassName = "TVLMenuEntryNodePart";
constexpr int16 kVLMenubarWindowID = 12012;
constexpr int16 kVLMenuEntryRowID = 203;
// The window's parts: the rows' holder and the buttons; in each row its id and its position.
constexpr TQRFourCC kVLPartMenubarRows = 'MLis';
constexpr TQRFourCC kVLPartMenubarNew = 'NewM';
constexpr TQRFourCC kVLPartMenubarDelete = 'DelM';
constexpr TQRFourCC kVLPartMenuEntryID = 'MEnt';
constexpr TQRFourCC kVLPartMenuEntryIndex = 'MIdx';
// A row tells the window it became the target.
constexpr int32 kVLMsgMenuEntryTargeted = 23246;
// The window's commands.
constexpr int32 kVLCmdChangeMenuID = 31001;
constexpr int32 kVLCmdNewMenu = 31002;
constexpr int32 kVLCmdDeleteMenu = 31003;
// Part ids of rows start here and are never reused in a window.
constexpr int32 kVLFirstMenuEntryRowID = 2000;

// One menu of the bar.
class TVLMenuEntryNodePart : public TGWNodePart {
public:
    static void Create(TQRCountedPtr<TVLMenuEntryNodePart>& out);
    const char* GetClassName() const override;
    // Becoming the target (itself or a part inside) is told to the next handler first.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
};

class TVLMenubarWindow : public TVLEditorWindow {
public:
    TVLMenubarWindow();
    ~TVLMenubarWindow() override;
    static void Create(TQRCountedPtr<TVLMenubarWindow>& out);

    const char* GetClassName() const override;
    // The windoid's set-up, then 'MLis', 'NewM' and 'DelM' (0x80010005 without one); 'DelM'
    // starts disabled.
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // Rows of the ids read; short data keeps the rows read.
    void SetResourceData(const uint8* data, int32 size) override;
    // The count and the ids; the history is cleared, since what came before the take can no
    // longer be undone.
    uint8* GetResourceData(int32& size) override;

    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    // A row at the index (-1: first; past the end: last) with the id; answers where it went.
    int32 InsertRow(int32 index, int16 id);
    // Nothing for no row.
    void RemoveRow(int32 index);
    // Into the row's field, without telling anyone, and into the ids.
    void SetRowID(int32 index, int16 id);
    // -1 without rows; the last row while none was targeted; 0 when the targeted row is gone.
    int32 CurrentIndex() const noexcept;
    const TQRArray<int16>& GetIDs() const noexcept { return fIDs; }
    TGWNodePart* GetRows() const noexcept { return fRows.Get(); }
    TGWLeafPart* RowAt(int32 index) const noexcept;

private:
    // The row's field edited: the change as a command, or the field reset for an id that does
    // not fit in 16 bits.
    void IDEdited(TGWEditTextPart& field);
    void Renumber();

    TQRCountedPtr<TGWNodePart> fRows;
    TQRCountedPtr<TGWLeafPart> fDelete;
    TQRArray<int16> fIDs;
    TQRFourCC fCurrentRow = 0;
    TQRFourCC fNextRowID = kVLFirstMenuEntryRowID;
};

// The menubar's undoable steps; each knows the row index it acted on.
class TVLMenubarCommand : public TGWCommand {
public:
    TVLMenubarCommand(int32 number, TVLMenubarWindow& window, int32 index, int16 oldID, int16 newID);

protected:
    TQRCountedPtr<TVLMenubarWindow> fWindow;
    int32 fIndex;
    int16 fOldID;
    int16 fNewID;
};

// The field already shows the new id when the command comes.
class TVLChangeMenuIDCommand final : public TVLMenubarCommand {
public:
    TVLChangeMenuIDCommand(TVLMenubarWindow& window, int32 index, int16 oldID, int16 newID);
    void Redo() override;
    void Undo() override;
};

// Undo and redo act on the place the row really went to (the first for -1, the last past the
// end).
class TVLNewMenuCommand final : public TVLMenubarCommand {
public:
    TVLNewMenuCommand(TVLMenubarWindow& window, int32 index);
    void Do() override;
    void Redo() override;
    void Undo() override;
};

class TVLDeleteMenuCommand final : public TVLMenubarCommand {
public:
    TVLDeleteMenuCommand(TVLMenubarWindow& window, int32 index, int16 id);
    void Do() override;
    void Redo() override;
    void Undo() override;
};

class TVLMenubarEditor final : public TVLEditor {
public:
    TVLMenubarEditor(TVLDBResource& entry, const TQRString& title);
    TVLMenubarWindow* GetMenubarWindow() const noexcept { return static_cast<TVLMenubarWindow*>(GetWindow()); }

protected:
    // 'Wind' 12012 with the window's own class switched on, titled.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
};

class TVLMenubarEditorDescriptor final : public TVLEditorDescriptor {
public:
    TVLMenubarEditorDescriptor();
    // Two zero bytes: no menus.
    uint8* NewResourceData(int32& size) override;
    // 0x80010002 without memory.
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
};

// The window's and the row's classes, each creatable only while the editor loads it, and the
// plain windoid and node under their names for every other load.
void VLRegisterMenubarEditorParts();
