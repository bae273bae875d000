// The menu interface that framework-drawn menus and the platform's own menus share, and the
// small core around it: the list of registered menus through which every command query and
// update goes, the current menu bar, the encoding of commands that have no number of their
// own, the table of menu ids and the syntax of item texts with command keys.
#pragma once

#include "QRCountedPtr.h"
#include "QRRefCounted.h"
#include "QRString.h"
#include "QRTypes.h"

#include <functional>

class TQRStream;

constexpr TQRFourCC kQRTypeMenuBar = 'MBAR';
constexpr TQRFourCC kQRTypeMenu = 'CMNU';

// Menu ids of the id table.
constexpr int16 kQRFirstMenuID = 1;
constexpr int16 kQRLastMenuID = 127;

// A command without a number of its own: bit 15, the menu id in bits 8-14 and the 1-based
// item in bits 0-7.
constexpr int32 QREncodeMenuCommand(int32 menuID, int32 item) noexcept
{
    return 0x8000 | (menuID & 0x7F) << 8 | (item & 0xFF);
}
constexpr bool QRIsEncodedMenuCommand(int32 command) noexcept
{
    return (uint32(command) & 0xFFFF8000u) == 0x8000u;
}

// What an item is made from.
struct TQRMenuItemDescriptor {
    // May hold a tab, '/' key escapes and '&' mnemonics.
    TQRString255 text;
    // -1: none.
    int32 command = -1;
    bool separator = false;
    // The sub-menu the item opens; -1: none.
    int16 menuID = -1;
    // Key equivalent character; 0: none.
    int16 key = 0;
    // The text's '/' escapes are parsed.
    bool parseKeys = true;
    // What the framework's menus carry along.
    TQRHeapString partClassName;
    int32 extraValue = 0;
};

// Items are 1-based and positions 0-based (-1 appends) throughout. Operations a menu does not
// implement throw 0x80010003.
class TQRMenuBase : public TQRSharedObject {
public:
    TQRMenuBase() = default;
    // Leaves the menu list.
    ~TQRMenuBase() override;

    // On the sub-menu a view shows (GetSubMenu).
    virtual void InsertItemAt(const TQRMenuItemDescriptor& item, int32 position);
    virtual void CheckItemAt(int32 item, bool checked);
    virtual void EnableItemAt(int32 item, bool enabled);
    virtual void SetItemAt(int32 item, const TQRMenuItemDescriptor& descriptor);

    virtual void Reset();
    virtual void InstallMenuBar();
    // A menu update: DisableAll, the handlers enable what they accept, EnableAll.
    virtual void DisableAll();
    virtual void EnableAll();
    // Reads one 'CMNU' from the stream; position -1 keeps it out of a bar.
    virtual void LoadMenu(TQRStream& stream, int32 position, bool parse);

    // With parse: '/' and a character other than '/' make that character the command key and
    // both leave the text; "//" stands for '/'; '\' makes the next character literal; a '/' or
    // '\' at the very end is dropped; a NUL ends the text. Answers whether a key was found
    // (key 0 otherwise). Without parse the text stays as it is.
    virtual bool ParseItemText(TQRString& text, char& key, bool parse);

    virtual void EnableCommand(int32 command, bool enable);
    virtual void EnableCheckCommand(int32 command, bool enable, bool check);
    virtual void SetCommandText(int32 command, const TQRString& text);
    virtual bool GetCommandText(int32 command, TQRString& out);
    virtual bool IsCommandEnabled(int32 command, bool& found);
    virtual bool FindCommand(int32 command, int16& menuID, int32& item);
    virtual bool GetItemCommand(int16 menuID, int32 item, int32& command);
    virtual void InsertItem(int16 menuID, const TQRString& text, int32 position, int32 command, bool parse);
    virtual void InsertSeparator(int16 menuID, int32 position);
    // A sub-menu id of -1 takes the lowest free one; answers the new sub-menu's id, -1 when
    // the menu has no sub-menu of the parent id.
    virtual int16 InsertSubmenu(int16 parentID, const TQRString& title, int16 submenuID, int32 position);
    virtual void DeleteItem(int16 menuID, int32 item);
    virtual int16 CountItems(int16 menuID);
    // The base only empties out.
    virtual void GetSubMenu(int16 menuID, TQRCountedPtr<TQRMenuBase>& out);

    // Loads, through the resource chain, every 'CMNU' that the 'MBAR' lists (missing ones are
    // skipped), the entry at index i at position first + i. Answers the code of the 'MBAR'
    // lookup.
    int32 LoadMenuBar(int16 menuBarID, int32 firstPosition);
};

// The registered menus, the current bar first; each holds one reference of the list.
uint32 QRCountMenus() noexcept;
TQRMenuBase* QRGetMenuAt(uint32 index) noexcept;
// Takes the menu out wherever it stands; with add it is put back, first when it is the
// current bar, else at the end.
void QRRegisterMenu(TQRMenuBase* menu, bool add);
// Unregisters the old bar and makes the menu (or none) the current bar, registered first.
void QRSetMenuBar(TQRMenuBase* menu);
TQRMenuBase* QRCurrentMenuBar() noexcept;
// Releases the bar and every registered menu (shut-down).
void QRFreeMenus() noexcept;

// Broadcasts to every registered menu in list order.
void QRDisableAllMenus();
void QREnableAllMenus();
void QREnableMenuCommand(int32 command, bool enable);
void QREnableCheckMenuCommand(int32 command, bool enable, bool check);
void QRSetMenuCommandText(int32 command, const TQRString& text);
void QRInsertMenuItem(int16 menuID, const TQRString& text, int32 position, int32 command, bool parse);
void QRInsertMenuSeparator(int16 menuID, int32 position);
void QRDeleteMenuItem(int16 menuID, int32 item);

// The first answer wins, in list order.
bool QRGetMenuCommandText(int32 command, TQRString& out);
// False when no menu has the command.
bool QRIsMenuCommandEnabled(int32 command);
int16 QRCountMenuItems(int16 menuID);
// The first menu that finds the command; else an encoded command decoded; else 0 and 0.
void QRFindMenuCommand(int32 command, int16& menuID, int32& item);
// The bar's command for the item, else the encoded command.
int32 QRGetMenuItemCommand(int16 menuID, int32 item);

// Ids outside 1-127 are ignored.
void QRReserveMenuId(int16 id) noexcept;
void QRReleaseMenuId(int16 id) noexcept;
// The lowest free id from 1; -1 when all are in use.
int16 QRFindFreeMenuId() noexcept;

bool QRIsMenuSeparator(const TQRString& text) noexcept;
// A text from user data as an item that ParseItemText gives back unchanged: '/' becomes "//",
// '\' becomes "\\" and a leading '-', which would make a separator, "\-".
void QREscapeMenuItemText(const TQRString& text, TQRString& out);

// Hands the 'CMNU' of the id, found through the resource chain, to the work as a big-endian
// stream over its bytes, and releases it again (also when the work throws). Answers the code
// of the lookup.
int32 QRReadMenuResource(int16 menuID, const std::function<void(TQRStream&)>& work);
