// The 'MENU' and 'CMNU' codec of the menu editor. A 14-byte header {id, width, height,
// procedure id, filler, enable flags}, the title as a counted string, then per item a counted
// text, its icon, key, mark and style bytes and, for 'CMNU' only, a pad byte when the offset is
// odd and a 32-bit command; a zero length byte ends the items.
#pragma once

#include "QRArray.h"
#include "QRStream.h"
#include "QRString.h"
#include "QRStringArray.h"
#include "QRTypes.h"
#include "VLEditor.h"

constexpr TQRFourCC kVLTypeMenu = 'MENU';
constexpr TQRFourCC kVLTypeCommandMenu = 'CMNU';
// The key byte of an item that opens a submenu; its mark byte is the submenu's id.
constexpr uint8 kVLSubmenuKey = 0x1B;
// Items from this number (1-based) on have no enable bit: they are always enabled.
constexpr int32 kVLMenuEnableBits = 31;

struct TVLMenuItemRecord {
    TQRHeapString text;
    uint8 icon = 0;
    uint8 key = 0;
    uint8 mark = 0;
    uint8 style = 0;
    int32 command = 0;
    bool enabled = true;

    friend bool operator==(const TVLMenuItemRecord& a, const TVLMenuItemRecord& b)
    {
        return a.text.Equals(b.text) && a.icon == b.icon && a.key == b.key && a.mark == b.mark &&
               a.style == b.style && a.command == b.command && a.enabled == b.enabled;
    }
};

struct TVLMenuRecord {
    TVLMenuRecord() { items.SetGrowByPercent(); }

    int16 menuID = 0;
    int16 procedureID = 0;
    bool enabled = true;
    TQRHeapString title;
    TQRArray<TVLMenuItemRecord> items;
};

// Whether the kind uses the 'CMNU' layout (pad and command); every other kind is 'MENU'.
inline bool VLIsCommandMenuKind(TQRFourCC kind) noexcept
{
    return kind == kVLTypeCommandMenu;
}

// The bytes of a new resource of either kind: 17 zero bytes with the enable flags FFFFFFFF.
void VLNewMenuData(TQRBinaryStream& stream);
// Replaces the record by the resource's menu in the kind's layout, texts converted to native.
// Width, height and filler are not kept. Every read is bounded by the block: an item that does
// not fit ends the list with the items before it. Answers 0, or 0x80010024 when the block is
// shorter than its header and title (the record is then emptied).
int32 VLDecodeMenu(const uint8* data, int32 size, TQRFourCC kind, TVLMenuRecord& record);
// The canonical form: width, height and filler 0, enable flags recomputed (items from the 32nd
// on have no bit), texts converted to the file character set and cut to 255 bytes, empty ones
// written as " ", and the zero bytes after the terminator that the length rule leaves.
void VLEncodeMenu(const TVLMenuRecord& record, TQRFourCC kind, TQRBinaryStream& stream);
// The title and then every item text, appended to the list; nothing for a block shorter than
// its header and title.
void VLGetMenuStrings(const uint8* data, int32 size, TQRFourCC kind, TQRStringArray& list);

// ---- The menu editor ------------------------------------------------------------------------------

class TGWCheckboxPart;
class TGWEditTextPart;
class TGWListPart;
class TGWRadioCluster;
struct TGWListNotification;

constexpr const char* kVLMenuWindowClassName = "TVLMenuWindow";
constexpr int16 kVLMenuWindowID = 12011;
constexpr TQRFourCC kVLKindMenuItem = 'item';
// The marks drawn as pictures, and their icons; the submenu arrow's icon.
constexpr uint8 kVLMarkCheck = 0x12;
constexpr uint8 kVLMarkDiamond = 0x13;
constexpr int16 kVLCheckMarkIcon = 11030;
constexpr int16 kVLDiamondMarkIcon = 11031;
constexpr int16 kVLSubmenuIcon = 11032;
// Items 1-4: the key prefixes for no modifier, Shift, Alt, Shift and Alt.
constexpr int16 kVLKeyPrefixStrings = 10000;
// The changes the window counts.
constexpr int32 kVLCmdMenuEnabledChanged = 23206;
constexpr int32 kVLCmdMenuItemDeleted = 23207;
constexpr int32 kVLCmdMenuItemMoved = 23208;
constexpr int32 kVLCmdMenuItemAdded = 23209;
constexpr int32 kVLCmdMenuItemChanged = 23210;

// The window's parts.
constexpr TQRFourCC kVLPartMenuItems = 'MLst';
constexpr TQRFourCC kVLPartMenuTitle = 'MTtl';
constexpr TQRFourCC kVLPartMenuID = 'MnID';
constexpr TQRFourCC kVLPartMenuProcedure = 'PrID';
constexpr TQRFourCC kVLPartMenuEnabled = 'MnuE';
constexpr TQRFourCC kVLPartItemText = 'ITtl';
constexpr TQRFourCC kVLPartItemCommand = 'ItmC';
constexpr TQRFourCC kVLPartItemCommandLabel = 'ITMC';
constexpr TQRFourCC kVLPartItemMark = 'ItmM';
constexpr TQRFourCC kVLPartItemIcon = 'ItmI';
constexpr TQRFourCC kVLPartItemSubmenu = 'ItmS';
constexpr TQRFourCC kVLPartItemKey = 'ItmK';
constexpr TQRFourCC kVLPartItemKind = 'IMCl';
constexpr TQRFourCC kVLPartItemHasKey = 'KeyE';
constexpr TQRFourCC kVLPartItemOpensSubmenu = 'SubM';
constexpr TQRFourCC kVLPartItemShift = 'ShfA';
constexpr TQRFourCC kVLPartItemAlt = 'AltA';
constexpr TQRFourCC kVLPartItemEnabled = 'ItmE';
constexpr TQRFourCC kVLPartItemDivider = 'DivI';
constexpr TQRFourCC kVLPartItemNew = 'ItmN';
constexpr TQRFourCC kVLPartItemCheck = 'ChkM';
constexpr TQRFourCC kVLPartItemDiamond = 'Dmnd';
constexpr TQRFourCC kVLPartItemDelete = 'ItmD';

// Packs a key: the character plus 64 for Shift and 128 for Alt. False for a key the byte cannot
// give back: characters outside 0x40-0x7E, and '@' and '[' with both modifiers (0, and the
// submenu's byte).
bool VLPackMenuKey(char key, bool shift, bool alt, uint8& out) noexcept;
// The key a row shows: the key byte, or with none the character after the text's last "/"
// (a backslash makes the next character plain); 0 for none.
uint8 VLMenuRowKey(const TVLMenuItemRecord& item) noexcept;

// One item of the menu; its name is the item's text.
class TVLMenuItemNode final : public TVLDBNode {
public:
    explicit TVLMenuItemNode(const TVLMenuItemRecord& item);
    const TVLMenuItemRecord& GetItem() const noexcept { return fItem; }
    void SetItem(const TVLMenuItemRecord& item);

private:
    TVLMenuItemRecord fItem;
};

class TVLMenuWindow : public TVLEditorWindow {
public:
    TVLMenuWindow();
    ~TVLMenuWindow() override;
    static void Create(TQRCountedPtr<TVLMenuWindow>& out);

    const char* GetClassName() const override;
    // The windoid's set-up, then every part of the window (0x80010005 without one).
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // The layout the bytes are read and written in: 'CMNU', or any other kind for 'MENU'.
    void SetKind(TQRFourCC kind) noexcept { fMenu.SetKind(kind); }
    TQRFourCC GetKind() const noexcept { return fMenu.GetKind(); }

    // 0x80010024 for a block shorter than its header and title.
    void SetResourceData(const uint8* data, int32 size) override;
    uint8* GetResourceData(int32& size) override;

    // 1106 deletes the selected item.
    void SetupMenus() override;
    bool DoCommand(int32 command) override;
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    TVLDBNode& GetMenu() noexcept { return fMenu; }
    const TVLMenuItemRecord& ItemAt(int32 index) const;
    TGWListPart* GetList() const noexcept { return fList.Get(); }
    // -1 for none.
    int32 GetShownItem() const noexcept { return fShown; }

    // The user's actions.
    void NewItem();
    void DeleteSelectedItem();
    void MoveItem(int32 from, int32 to);

private:
    // The selected item into the fields (with fields of a former item replaced), or the
    // fields emptied and disabled without a selection.
    void ShowSelectedItem();
    // The fields into the selected item; a key or submenu id the item cannot hold resets
    // its field.
    void CommitItem();
    void ShowKey(const TVLMenuItemRecord& item);
    void ToggleDivider();
    // The header fields that are numbers: a value outside 16 bits resets the field.
    void TakeHeaderField(TGWEditTextPart& field, int16& kept);
    void EnableItemFields(bool on, const TVLMenuItemRecord* item);
    void Select(int32 row);
    void DrawRow(const TGWListNotification& row);
    bool HandleActivated(TQRFourCC id);

    TVLDBNode fMenu;
    int32 fShown = -1;
    bool fMenuEnabled = true;
    bool fUpdating = false;
    int16 fMenuID = 0;
    int16 fProcedureID = 0;

    TQRCountedPtr<TGWListPart> fList;
    TQRCountedPtr<TGWEditTextPart> fTitle;
    TQRCountedPtr<TGWEditTextPart> fID;
    TQRCountedPtr<TGWEditTextPart> fProcedure;
    TQRCountedPtr<TGWCheckboxPart> fEnabled;
    TQRCountedPtr<TGWEditTextPart> fText;
    TQRCountedPtr<TGWEditTextPart> fCommand;
    TQRCountedPtr<TGWLeafPart> fCommandLabel;
    TQRCountedPtr<TGWEditTextPart> fMark;
    TQRCountedPtr<TGWEditTextPart> fIcon;
    TQRCountedPtr<TGWEditTextPart> fSubmenu;
    TQRCountedPtr<TGWEditTextPart> fKey;
    TQRCountedPtr<TGWRadioCluster> fKind;
    TQRCountedPtr<TGWCheckboxPart> fShift;
    TQRCountedPtr<TGWCheckboxPart> fAlt;
    TQRCountedPtr<TGWCheckboxPart> fItemEnabled;
    TQRCountedPtr<TGWCheckboxPart> fDivider;
    TQRCountedPtr<TGWLeafPart> fNew;
    TQRCountedPtr<TGWLeafPart> fCheck;
    TQRCountedPtr<TGWLeafPart> fDiamond;
};

// The editor document of either kind: its window reads and writes that kind's layout.
class TVLMenuEditor : public TVLEditor {
public:
    TVLMenuEditor(TVLDBResource& entry, const TQRString& title);
    TVLMenuWindow* GetMenuWindow() const noexcept { return static_cast<TVLMenuWindow*>(GetWindow()); }

protected:
    TVLMenuEditor(TVLDBResource& entry, const TQRString& title, TQRFourCC kind);
    // 'Wind' 12011 with the window's own class switched on, titled, in the kind's layout.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
    TQRFourCC fKind;
};

class TVLCMNUEditor final : public TVLMenuEditor {
public:
    TVLCMNUEditor(TVLDBResource& entry, const TQRString& title);
};

// The descriptor of one kind, 'MENU' or 'CMNU'.
class TVLMenuEditorDescriptor : public TVLEditorDescriptor {
public:
    TVLMenuEditorDescriptor();
    // 17 bytes: no id, no title, no items, every enable bit set.
    uint8* NewResourceData(int32& size) override;
    // 0x80010002 without memory.
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
    // The title and the item texts, converted to native.
    void GetStrings(const uint8* data, int32 size, TQRStringArray& list) override;

protected:
    explicit TVLMenuEditorDescriptor(TQRFourCC kind);
};

class TVLCMNUEditorDescriptor final : public TVLMenuEditorDescriptor {
public:
    TVLCMNUEditorDescriptor();
};

// The window's class, creatable only while its editor loads the window, and the plain windoid
// under its name for every other load.
void VLRegisterMenuEditorParts();
