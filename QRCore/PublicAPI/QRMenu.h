// The platform's own menus: menus of the shim's menu handles, filled from 'CMNU' resources,
// with keyboard accelerators for their command keys. Nothing draws them; the program uses
// them only where no framework-drawn menus can be shown.
#pragma once

#include "QRMenuBase.h"
#include "QRPlatformEvent.h"
#include "QRShimTypes.h"

#include <string>
#include <utility>
#include <vector>

// The bar's own 'CMNU', and the 'STR#' of the command keys' prefixes: 1 Control, 2 Control
// and Shift, 3 Control and Alt, 4 Control, Alt and Shift.
constexpr int16 kQRNativeMenuBarID = 6000;
constexpr int16 kQRMenuKeyStrings = 10000;
// The command key byte of an item that opens the sub-menu its mark byte names.
constexpr uint8 kQRSubmenuKey = 0x1B;

// A key that gives a command: the virtual key (or, with the character modifier, the command
// key byte typed with Control held), a virtual key to hold (0 for none), the command and
// whether it is a menu command (WM_COMMAND) or a system command (WM_SYSCOMMAND).
constexpr uint16 kQRAcceleratorCharacter = 0xFFFF;
struct TQRAccelerator {
    uint16 modifier;
    uint16 key;
    int32 command;
    QRShim::UINT message;
};

class TQRMenu final : public TQRMenuBase {
public:
    explicit TQRMenu(bool menuBar);
    // A view of the owner's sub-menu (GetSubMenu makes them).
    TQRMenu(TQRMenu& owner, int16 menuID);
    ~TQRMenu() override;

    void InsertItemAt(const TQRMenuItemDescriptor& item, int32 position) override;
    void CheckItemAt(int32 item, bool checked) override;
    void EnableItemAt(int32 item, bool enabled) override;
    void SetItemAt(int32 item, const TQRMenuItemDescriptor& descriptor) override;
    // A bar takes over the handle of the bar on the frame window, keeping its image items.
    void Reset() override;
    void InstallMenuBar() override;
    void DisableAll() override;
    void EnableAll() override;
    void LoadMenu(TQRStream& stream, int32 position, bool parse) override;
    // Without parse every '&' is doubled first: the platform shows '&' as a mnemonic mark.
    bool ParseItemText(TQRString& text, char& key, bool parse) override;
    void EnableCommand(int32 command, bool enable) override;
    void EnableCheckCommand(int32 command, bool enable, bool check) override;
    void SetCommandText(int32 command, const TQRString& text) override;
    // An encoded command gives its item's title and answers false; otherwise the first item's
    // title without its key text and '&' marks.
    bool GetCommandText(int32 command, TQRString& out) override;
    bool IsCommandEnabled(int32 command, bool& found) override;
    bool FindCommand(int32 command, int16& menuID, int32& item) override;
    bool GetItemCommand(int16 menuID, int32 item, int32& command) override;
    void InsertItem(int16 menuID, const TQRString& text, int32 position, int32 command, bool parse) override;
    void InsertSeparator(int16 menuID, int32 position) override;
    int16 InsertSubmenu(int16 parentID, const TQRString& title, int16 submenuID, int32 position) override;
    void DeleteItem(int16 menuID, int32 item) override;
    int16 CountItems(int16 menuID) override;
    // A view of the sub-menu, for the item operations ending in At.
    void GetSubMenu(int16 menuID, TQRCountedPtr<TQRMenuBase>& out) override;

    // Always-enabled sub-menus keep their items enabled through menu updates.
    void SetAlwaysEnabled(int16 menuID, bool on);
    bool IsAlwaysEnabled(int16 menuID) const;

    QRShim::HMENU GetHandle() const { return fHandle; }
    // The popup of a sub-menu, null for an id the menu does not hold.
    QRShim::HMENU GetPopup(int16 menuID) const;
    const std::vector<TQRAccelerator>& GetAccelerators() const { return fAccelerators; }
    void AddAccelerator(const TQRAccelerator& accelerator) { fAccelerators.push_back(accelerator); }

private:
    struct TEntry {
        QRShim::HMENU popup = nullptr;
        int16 menuID = 0;
        bool alwaysEnabled = false;
        // Where the bar shows it; -1 until it is inserted.
        int32 barPosition = -1;
    };

    TQRMenu& Owner() { return fOwner ? *fOwner.Get() : *this; }
    int32 IndexOf(int16 menuID) const;
    // The menu's own sub-menu, or the one a view shows; null for neither.
    TEntry* Shown();
    // Reads the items into the entry; the header is read already.
    void LoadItems(TQRStream& stream, size_t entry, bool parse);
    // Loads the sub-menu's 'CMNU' into the entry, unless that id is being loaded already or
    // the sub-menus are nested too deep: such a sub-menu stays empty.
    void LoadSubmenu(size_t entry);
    // A new sub-menu of the id, loaded from its 'CMNU', into the parent entry at the position;
    // while loading, the one this load made of the id already. Past the load's limit nothing
    // is added and the answer is -1.
    int16 AddSubmenu(size_t parent, const TQRString& title, int16 submenuID, int32 position);
    // Deletes the item of the popup, and the sub-menu it opens with everything below it
    // unless another item opens that sub-menu too.
    void DeleteFrom(QRShim::HMENU parent, int32 item);
    // The items of the bar and the sub-menus that open the popup.
    int32 References(QRShim::HMENU popup) const;
    // The work runs with the id among those being loaded.
    template <class TWork>
    void WhileLoading(int16 menuID, TWork work);
    // The label of the first accelerator for the command, this menu's or a registered one's.
    std::string AcceleratorLabel(int32 command) const;
    void InsertDescribed(size_t entry, const TQRMenuItemDescriptor& item, int32 position);
    // Calls the work with (popup, 0-based position) for the items that have the command: an
    // encoded command names its item; with first only the first is given. Answers whether
    // there was one.
    template <class TWork>
    bool ForCommand(int32 command, bool first, TWork work);
    void ReleaseEntries();

    QRShim::HMENU fHandle = nullptr;
    std::vector<TEntry> fEntries;
    bool fMenuBar = false;
    std::vector<TQRAccelerator> fAccelerators;
    std::vector<int16> fLoading;
    // What the outermost load running now has made.
    struct TLoad {
        std::vector<std::pair<int16, QRShim::HMENU>> loaded;
        size_t made = 0;
    } fLoad;
    TQRCountedPtr<TQRMenu> fOwner;
    int16 fViewID = -1;
};

// A platform menu with the two system accelerators, Control+F4 (close) and Control+F6 (next
// window). The first one made switches keyboard menu access on for the run. Throws 0x80010002
// without memory.
void QRNewMenu(TQRCountedPtr<TQRMenuBase>& out, bool menuBar);
// Platform menus are in use, Control is down and Alt is not.
bool QRIsMenuKeyDown();
// A key-down that a registered platform menu's accelerator matches, while its command is
// enabled (system commands always): the command and its window, which for the MDI client is
// its active document.
bool QRTranslateMenuKey(const TQRPlatformEvent& keyDown, TQRMenuKeyCommand& out);
