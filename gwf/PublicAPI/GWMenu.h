// The framework-drawn menu. One object is both an item and a menu: a text, a command, a key
// equivalent, a mnemonic, an icon, enabled and checked states, and the ordered items below it.
// A menu bar is a menu whose items are its titles. Menus implement the core's menu interface,
// so the core's menu list, its command updates and its bar loader work on them as on the
// platform's menus.
//
// Indexes: the menu's own item operations take 0-based indexes; the core interface keeps its
// 1-based items and 0-based positions (-1 appends).
#pragma once

#include "GWMenuWindoid.h"
#include "QRImageRef.h"
#include "QRMenuBase.h"
#include "QRPlatformEvent.h"

#include <vector>

class TGWHandler;
class TGWMenu;

using TGWMenuItemDescriptor = TQRMenuItemDescriptor;
using TGWMenuPtr = TQRCountedPtr<TGWMenu>;

// The shortcut-label prefixes: 1 plain, 2 with Shift, 3 with Alt, 4 with both.
constexpr int16 kGWShortcutPrefixStrings = 10000;

// A key byte of a menu resource: the character c stored as c + 64 with Shift, + 128 with Alt
// (modulo 256). The byte 0 stands for no key and 0x1B for a submenu; callers test those first.
void GWDecodeMenuKeyByte(uint8 byte, char& key, bool& shift, bool& alt) noexcept;

// Automatic menu ids; the core's id table keeps 1-127 for the platform's menus.
constexpr int16 kGWFirstAutomaticMenuID = 128;
constexpr int16 kGWLastAutomaticMenuID = 255;
// The lowest free automatic id, -1 when all are taken.
int16 TGWAllocateMenuID() noexcept;
// Ids outside the automatic ones are ignored.
void TGWFreeMenuID(int16 id) noexcept;

// The popup style: margins and the spacing between rows.
struct TGWMenuPopupStyle {
    int32 top = 0;
    int32 left = 0;
    int32 right = 0;
    int32 bottom = 0;
    int32 spacing = 0;
};

// Popping up: enable modes.
constexpr int32 kGWMenuEnableAll = 0;
constexpr int32 kGWMenuUpdate = 1;
constexpr int32 kGWMenuKeepStates = 2;
constexpr int32 kGWMenuDefaultMinimumWidth = 8;

class TGWMenu : public TQRMenuBase {
public:
    // An empty menu (a menu bar with the flag), or an item made from a descriptor.
    explicit TGWMenu(bool menuBar = false);
    explicit TGWMenu(const TGWMenuItemDescriptor& descriptor);
    // Releases the items, discards its popups and gives an automatic id back.
    ~TGWMenu() override;

    // 0x80010002 without memory.
    static void CreateItem(const TGWMenuItemDescriptor& descriptor, TGWMenuPtr& out);
    // A menu read from 'CMNU' id, or 'MENU' id.
    static void CreateFromResource(int16 id, TGWMenuPtr& out);
    // The framework menu behind the interface; null for none and for platform menus.
    static TGWMenu* FromInterface(TQRMenuBase* menu) noexcept;

    // ---- Items --------------------------------------------------------------------------------
    void RemoveAllItems();
    void AppendItem(const TGWMenuPtr& item) { InsertItem(item, -1); }
    // -1, and any position outside 0..count, appends.
    void InsertItem(const TGWMenuPtr& item, int32 position);
    void RemoveItem(TGWMenu* item);
    // An index outside the items does nothing.
    void RemoveItemAt(int32 index);
    void DeleteItemAt(int32 index) { RemoveItemAt(index); }
    int16 CountItems() const noexcept { return int16(fItems.size()); }
    // Null outside the items; not counted.
    TGWMenu* GetItem(int32 index) const noexcept;
    void GetItem(int32 index, TGWMenuPtr& out) const { out = GetItem(index); }
    int32 IndexOf(const TGWMenu* item) const noexcept;
    void AppendSeparator() { InsertSeparator(-1); }
    void InsertSeparator(int32 position);
    // Enters the core's menu list, or only leaves it.
    void Register(bool add);

    // ---- States -------------------------------------------------------------------------------
    bool IsEnabled() const noexcept { return fEnabled; }
    void SetEnabled(bool enabled) noexcept { fEnabled = enabled; }
    bool IsChecked() const noexcept { return fChecked; }
    void SetChecked(bool checked) noexcept { fChecked = checked; }
    bool IsSeparator() const noexcept { return fSeparator; }
    void SetSeparator(bool separator) noexcept { fSeparator = separator; }
    bool IsDecorated() const noexcept { return fDecorated; }
    void SetDecorated(bool decorated) noexcept { fDecorated = decorated; }
    bool IsMenuBar() const noexcept { return fMenuBar; }
    int16 GetMenuID() const noexcept { return fMenuID; }
    // An automatic id that is replaced goes back.
    void SetMenuID(int16 id) noexcept;
    TGWMenu* GetParent() const noexcept { return fParent; }
    // This menu and everything below: enabled unless a separator.
    void SetAllEnabled(bool enabled);

    // The own command; else -1 for a separator; else, in a parent whose id is 0-255, the
    // parent's id shifted left 8 or the index; else -1.
    int32 GetCommand() const;
    void SetCommand(int32 command) noexcept { fCommand = command; }
    int32 GetOwnCommand() const noexcept { return fCommand; }
    int16 IndexOfCommand(int32 command) const;
    int32 CommandAt(int32 index) const;
    // Depth first, each item before its items.
    bool FindItemByCommand(int32 command, TGWMenuPtr& out);

    // ---- Texts and keys -----------------------------------------------------------------------
    void GetText(TQRString& out) const { out.Assign(fText); }
    const TQRString& GetTextRef() const noexcept { return fText; }
    // The tab split, the '/' parsing (with parse) and the mnemonic; the key stays.
    void SetText(const TQRString& text, bool parse);
    const TQRString& GetShortcutLabel() const noexcept { return fShortcutLabel; }
    const TQRString& GetPartClassName() const noexcept { return fPartClassName; }
    int32 GetExtraValue() const noexcept { return fExtraValue; }
    int32 GetMnemonicIndex() const noexcept { return fMnemonicIndex; }
    // Letters match in either case: Alt with a letter carries the capital.
    bool IsMnemonic(char c) const noexcept;
    int16 GetMnemonic() const noexcept { return fMnemonic; }
    // Lower-case letters are stored as capitals; the label is built from 'STR#' 10000.
    void SetKey(char key, bool shift, bool alt);
    bool MatchesKey(char c, bool shift, bool alt) const noexcept;
    char GetKey() const noexcept { return fKey; }
    bool GetShift() const noexcept { return fShift; }
    bool GetAlt() const noexcept { return fAlt; }

    // ---- Icons, style, source -----------------------------------------------------------------
    int16 GetIconNumber() const noexcept { return fIconNumber; }
    void SetIconNumber(int16 id) noexcept { fIconNumber = id; }
    void SetIcon(const TQRImageRef& icon) { fIcon.Assign(icon); }
    const TQRImageRef& GetIcon() const noexcept { return fIcon; }
    void SetPopupStyle(const TGWMenuPopupStyle& style) noexcept { fPopupStyle = style; }
    const TGWMenuPopupStyle& GetPopupStyle() const noexcept { return fPopupStyle; }
    int32 GetSourceFile() const noexcept { return fSourceFile; }
    void SetSourceFile(int32 index) noexcept { fSourceFile = index; }
    void SetBarOffset(int32 offset) noexcept { fBarOffset = offset; }
    int32 GetBarOffset() const noexcept { return fBarOffset; }

    // ---- Choosing and popping up --------------------------------------------------------------
    // The command, -1 for none; with post it goes to the current target through the
    // application's queue, unless the target does not want it.
    virtual int32 ChooseItem(bool post);
    void PreparePopup(TGWHandler* anchor, int32 minimumWidth, bool notify, bool post);
    // A minimum width below 0 takes the default. With a tracking point the menu tracker is
    // posted, also when the menu has no items.
    void PopUp(TGWHandler* anchor, const TQRPoint& screenPoint, int32 minimumWidth, const TQRPoint* trackFrom,
               int32 mode, bool notify, bool post);
    void ClosePopup();
    void ClosePopups(bool recursive);
    // Closes (does not discard) this menu's popup and those of its parents.
    void CloseChain();
    IGWMenuWindoid* GetPopup() const noexcept { return fPopup.Get(); }
    virtual void CreatePopupWindoid(bool menuBar, TGWHandler* anchor, bool notify, bool post,
                                    TQRCountedPtr<IGWMenuWindoid>& out);

    // ---- The menu bar (GWMenuBar.cpp) ---------------------------------------------------------
    // Bars only: the windoid built (no anchor, notify and post on, every title enabled), moved
    // down by the bar offset and shown. A bar without titles gets none.
    static void ShowMenuBar(TQRMenuBase* menu);
    // Depth first, each item before its items: the first enabled item with the key is chosen
    // and its command posted.
    bool MatchKeyInTree(char c, bool shift, bool alt);
    // 0 closes an open title (handled); else the first enabled title with the mnemonic opens.
    bool OpenByMnemonic(char c);
    // The title is hilited in the bar windoid with its menu open; null closes the open one.
    void HiliteTitle(TGWMenu* item);
    bool HasOpenTitle() const;

    // ---- Reading ------------------------------------------------------------------------------
    // From 'CMNU' id, else 'MENU' id; neither: unchanged. A truncated resource throws
    // 0x80010027; the items read so far stay.
    void ReadResource(int16 id);
    // One 'CMNU' of an 'MBAR', added to this bar.
    void ReadStream(TQRStream& stream);

    // ---- Lookup by id -------------------------------------------------------------------------
    // This menu when the id is its own, else the first in the items, depth first; not counted.
    TGWMenu* FindMenu(int16 menuID);
    void FindMenu(int16 menuID, TGWMenuPtr& out) { out = FindMenu(menuID); }

    // ---- The core's menu interface ------------------------------------------------------------
    void InsertItemAt(const TGWMenuItemDescriptor& item, int32 position) override;
    void CheckItemAt(int32 item, bool checked) override;
    void EnableItemAt(int32 item, bool enabled) override;
    void SetItemAt(int32 item, const TGWMenuItemDescriptor& descriptor) override;
    // Releases every item; the popups stay.
    void Reset() override;
    // Menu bars only: the bar windoid is built, moved down by the bar offset and shown.
    void InstallMenuBar() override;
    // Titles of a bar stay enabled; everything below is disabled.
    void DisableAll() override;
    // A bar redraws its windoid.
    void EnableAll() override;
    void LoadMenu(TQRStream& stream, int32 position, bool parse) override;
    // Only the first subtree holding the command changes; its ancestors are enabled with it.
    void EnableCommand(int32 command, bool enable) override;
    // Every match changes.
    void EnableCheckCommand(int32 command, bool enable, bool check) override;
    void SetCommandText(int32 command, const TQRString& text) override;
    bool GetCommandText(int32 command, TQRString& out) override;
    bool IsCommandEnabled(int32 command, bool& found) override;
    bool FindCommand(int32 command, int16& menuID, int32& item) override;
    bool GetItemCommand(int16 menuID, int32 item, int32& command) override;
    // A command of 0 is none, as in the menu resources.
    void InsertItem(int16 menuID, const TQRString& text, int32 position, int32 command, bool parse) override;
    void InsertSeparator(int16 menuID, int32 position) override;
    int16 InsertSubmenu(int16 parentID, const TQRString& title, int16 submenuID, int32 position) override;
    void DeleteItem(int16 menuID, int32 item) override;
    int16 CountItems(int16 menuID) override;
    void GetSubMenu(int16 menuID, TQRCountedPtr<TQRMenuBase>& out) override;

private:
    void InitFromDescriptor(const TGWMenuItemDescriptor& descriptor);
    // The first item of the tree, depth first, whose command matches; not counted.
    TGWMenu* FindByCommand(int32 command);
    // Each subtree first; answers whether it held the command.
    bool EnableFirst(int32 command, bool enable);
    bool EnableEvery(int32 command, bool enable, bool check);
    void StoreKey(char key, bool shift, bool alt);
    // The 1-based item of the menu of the id; null when either is missing.
    TGWMenu* ItemOf(int16 menuID, int32 item);

    std::vector<TGWMenuPtr> fItems;
    TQRCountedPtr<IGWMenuWindoid> fPopup;
    TQRHeapString fText;
    TQRString31 fShortcutLabel;
    int32 fCommand = -1;
    TQRImageRef fIcon;
    int16 fIconNumber = -1;
    TGWMenuPopupStyle fPopupStyle;
    int32 fMnemonicIndex = -1;
    int16 fMnemonic = 0;
    int16 fMenuID = -1;
    bool fAutomaticID = false;
    char fKey = 0;
    bool fEnabled = false;
    bool fChecked = false;
    bool fSeparator = false;
    bool fDecorated = true;
    bool fShift = false;
    bool fAlt = false;
    bool fMenuBar = false;
    TGWMenu* fParent = nullptr;
    TQRHeapString fPartClassName;
    int32 fExtraValue = 0;
    int32 fSourceFile = -1;
    int32 fBarOffset = 0;
};

// Posted by a choice: performs the command on the target that was current when it was chosen.
class TGWMenuCommandMessage : public TQRMessage {
public:
    TGWMenuCommandMessage(int32 command, TGWHandler* target);
    ~TGWMenuCommandMessage() override;
    bool DeleteWhenDone() override { return true; }
    bool IsPostable() override { return true; }
    // A handled command marks the application's menus for update.
    void Process() override;
    TGWHandler* GetTarget() const noexcept { return fTarget.Get(); }

private:
    TQRCountedPtr<TGWHandler> fTarget;
};
