/*
 * Keeps menus as plain data: a handle leads to a list of items, and a pop-up item holds the handle
 * of another menu. Most calls on an item go through Find, which resolves a position or a command
 * and tells which list holds the item. Menus own their pop-ups, so destroying a menu destroys the
 * tree below it. Two more tables tie windows to system menus and menu bars; entries of dead
 * windows are dropped when GetSystemMenu, SetMenu or GetMenu is next called.
 */
#include "QRShimMenu.h"

#include "QRShimState.h"
#include "QRShimWindow.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QRShim {

namespace {

struct TMenuItem {
    // Kind and state together: MF_POPUP and MF_SEPARATOR beside the checked and grayed bits that
    // ChangeState rewrites.
    UINT flags = 0;
    // Stays 0 for pop-ups and separators, so test the flags before trusting it as a command.
    UINT id = 0;
    HMENU popup = nullptr;
    std::string text;
};

struct TMenuTables {
    std::map<HMENU, std::vector<TMenuItem>> menus;
    // Built by GetSystemMenu and owned here: the menu is destroyed when its window is gone or a
    // revert is asked.
    std::map<HWND, HMENU> systemMenus;
    // Not owned: dropping an entry leaves the menu itself alive.
    std::map<HWND, HMENU> bars;
};

TMenuTables& Tables()
{
    static TMenuTables tables;
    return tables;
}

// Null for an unknown or destroyed handle. The pointer survives the creation of other menus, as
// map nodes do not move, but not the destruction of this one.
std::vector<TMenuItem>* Items(HMENU menu)
{
    auto it = Tables().menus.find(menu);
    return it == Tables().menus.end() ? nullptr : &it->second;
}

HMENU NewMenu()
{
    HMENU menu = reinterpret_cast<HMENU>(QRShimNewHandleValue());
    // The lookup alone creates the empty list, and that entry is what makes the handle valid.
    Tables().menus[menu];
    return menu;
}

// The item by position, or by command through the pop-ups; with the list that holds it.
TMenuItem* Find(HMENU menu, UINT item, UINT flags, std::vector<TMenuItem>** holder, size_t* index)
{
    std::vector<TMenuItem>* items = Items(menu);
    if (!items)
        return nullptr;
    for (size_t i = 0; i < items->size(); ++i) {
        TMenuItem& entry = (*items)[i];
        // By position, any item of this list counts. By command, pop-ups and separators are passed
        // over, since their id of 0 would otherwise match a search for command 0.
        bool found = (flags & MF_BYPOSITION) ? i == item : !(entry.flags & (MF_POPUP | MF_SEPARATOR)) && entry.id == item;
        if (found) {
            *holder = items;
            *index = i;
            return &entry;
        }
        // Depth first, in item order: a command inside the first pop-up wins over an equal one
        // further down the outer list. The holder is then the pop-up's list, so inserting or
        // erasing happens there.
        if (!(flags & MF_BYPOSITION) && (entry.flags & MF_POPUP))
            if (TMenuItem* inner = Find(entry.popup, item, flags, holder, index))
                return inner;
    }
    return nullptr;
}

// An item as AppendMenu, InsertMenu and ModifyMenu make it; false for a pop-up that is not a
// menu.
bool MakeItem(UINT flags, uintptr_t idOrPopup, const char* text, TMenuItem& out)
{
    if ((flags & MF_POPUP) && !Items(reinterpret_cast<HMENU>(idOrPopup)))
        return false;
    // MF_BYPOSITION says how the call names its target, not what the item is, so it is not stored.
    out.flags = flags & ~MF_BYPOSITION;
    out.id = 0;
    out.popup = nullptr;
    if (flags & MF_POPUP)
        out.popup = reinterpret_cast<HMENU>(idOrPopup);
    else if (!(flags & MF_SEPARATOR))
        out.id = UINT(idOrPopup);
    out.text = text && !(flags & MF_SEPARATOR) ? text : "";
    return true;
}

// Takes the item out; answers its pop-up through popup (null for none).
bool TakeItem(HMENU menu, UINT item, UINT flags, HMENU& popup)
{
    std::vector<TMenuItem>* holder = nullptr;
    size_t index = 0;
    TMenuItem* entry = Find(menu, item, flags, &holder, &index);
    if (!entry)
        return false;
    // Read before the erase, which ends the entry's life.
    popup = (entry->flags & MF_POPUP) ? entry->popup : nullptr;
    holder->erase(holder->begin() + ptrdiff_t(index));
    return true;
}

// The item's bits become those of the flags; answers what they were.
UINT ChangeState(HMENU menu, UINT item, UINT flags, UINT bits)
{
    std::vector<TMenuItem>* holder = nullptr;
    size_t index = 0;
    TMenuItem* entry = Find(menu, item, flags, &holder, &index);
    if (!entry)
        return kQRNoMenuItem;
    UINT before = entry->flags & bits;
    // Bits outside the mask are untouched. On a grayed item, flags with just MF_DISABLED clear
    // MF_GRAYED, set MF_DISABLED and answer MF_GRAYED.
    entry->flags = (entry->flags & ~bits) | (flags & bits);
    return before;
}

// Stale windows leave their tables.
void ForgetDestroyedWindows()
{
    TMenuTables& tables = Tables();
    for (auto it = tables.systemMenus.begin(); it != tables.systemMenus.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        // Changes only the menus table, so the iterator over systemMenus stays valid.
        DestroyMenu(it->second);
        it = tables.systemMenus.erase(it);
    }
    std::erase_if(tables.bars, [](const auto& bar) { return !IsWindow(bar.first); });
}

} // namespace

HMENU CreateMenu()
{
    return NewMenu();
}

HMENU CreatePopupMenu()
{
    return NewMenu();
}

bool DestroyMenu(HMENU menu)
{
    std::vector<TMenuItem>* items = Items(menu);
    if (!items)
        return false;
    // The list is moved out and the handle forgotten before the pop-ups go, so a pop-up that leads
    // back to this menu finds nothing and the recursion ends.
    std::vector<TMenuItem> gone = std::move(*items);
    Tables().menus.erase(menu);
    for (const TMenuItem& item : gone)
        if (item.flags & MF_POPUP)
            DestroyMenu(item.popup);
    return true;
}

bool AppendMenu(HMENU menu, UINT flags, uintptr_t idOrPopup, const char* text)
{
    // Relies on kQRNoMenuItem being a position no list reaches: Find fails and InsertMenu adds the
    // item at the end.
    return InsertMenu(menu, kQRNoMenuItem, flags | MF_BYPOSITION, idOrPopup, text);
}

bool InsertMenu(HMENU menu, UINT item, UINT flags, uintptr_t idOrPopup, const char* text)
{
    TMenuItem made;
    if (!Items(menu) || !MakeItem(flags, idOrPopup, text, made))
        return false;
    std::vector<TMenuItem>* holder = nullptr;
    size_t index = 0;
    // The new item goes in front of the one found. With three items, position 1 makes it the
    // second and position 7 puts it last, while an unknown command fails.
    if (Find(menu, item, flags, &holder, &index))
        holder->insert(holder->begin() + ptrdiff_t(index), std::move(made));
    else if (flags & MF_BYPOSITION)
        Items(menu)->push_back(std::move(made));
    else
        return false;
    return true;
}

bool ModifyMenu(HMENU menu, UINT item, UINT flags, uintptr_t idOrPopup, const char* text)
{
    std::vector<TMenuItem>* holder = nullptr;
    size_t index = 0;
    TMenuItem made;
    TMenuItem* entry = Find(menu, item, flags, &holder, &index);
    if (!entry || !MakeItem(flags, idOrPopup, text, made))
        return false;
    // Noted before the item is overwritten. The old pop-up is destroyed unless the new item keeps
    // the same one, as when just its text changes.
    HMENU old = (entry->flags & MF_POPUP) ? entry->popup : nullptr;
    *entry = std::move(made);
    if (old && old != entry->popup)
        DestroyMenu(old);
    return true;
}

bool DeleteMenu(HMENU menu, UINT item, UINT flags)
{
    HMENU popup = nullptr;
    if (!TakeItem(menu, item, flags, popup))
        return false;
    if (popup)
        DestroyMenu(popup);
    return true;
}

// Unlike DeleteMenu, leaves a pop-up alive: its handle stays valid, and the caller must destroy it
// or attach it again.
bool RemoveMenu(HMENU menu, UINT item, UINT flags)
{
    HMENU popup = nullptr;
    return TakeItem(menu, item, flags, popup);
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    return ChangeState(menu, item, flags, MF_GRAYED | MF_DISABLED);
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    return ChangeState(menu, item, flags, MF_CHECKED);
}

int32 GetMenuString(HMENU menu, UINT item, char* buffer, int32 size, UINT flags)
{
    std::vector<TMenuItem>* holder = nullptr;
    size_t index = 0;
    TMenuItem* entry = Find(menu, item, flags, &holder, &index);
    if (!entry || !buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator: "Open" with size 3 gives "Op" and answers 2.
    int32 n = std::min(int32(entry->text.size()), size - 1);
    std::copy_n(entry->text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

HMENU GetSubMenu(HMENU menu, int32 position)
{
    std::vector<TMenuItem>* items = Items(menu);
    if (!items || position < 0 || size_t(position) >= items->size())
        return nullptr;
    const TMenuItem& item = (*items)[size_t(position)];
    return (item.flags & MF_POPUP) ? item.popup : nullptr;
}

int32 GetMenuItemCount(HMENU menu)
{
    std::vector<TMenuItem>* items = Items(menu);
    // -1 tells an unknown menu from an empty one, which answers 0.
    return items ? int32(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int32 position)
{
    std::vector<TMenuItem>* items = Items(menu);
    if (!items || position < 0 || size_t(position) >= items->size() || ((*items)[size_t(position)].flags & MF_POPUP))
        return kQRNoMenuItem;
    // A separator gets this far and answers 0.
    return (*items)[size_t(position)].id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    std::vector<TMenuItem>* holder = nullptr;
    size_t index = 0;
    TMenuItem* entry = Find(menu, item, flags, &holder, &index);
    return entry ? entry->flags : kQRNoMenuItem;
}

HMENU GetSystemMenu(HWND hwnd, bool revert)
{
    ForgetDestroyedWindows();
    TMenuTables& tables = Tables();
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return nullptr;
    auto it = tables.systemMenus.find(hwnd);
    if (it != tables.systemMenus.end()) {
        if (!revert)
            return it->second;
        // A revert throws the window's copy away and answers null; the next call without revert
        // builds a fresh one.
        DestroyMenu(it->second);
        tables.systemMenus.erase(it);
    }
    if (revert)
        return nullptr;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenu(menu, MF_STRING, SC_MOVE, "&Move");
    AppendMenu(menu, MF_STRING, SC_SIZE, "&Size");
    AppendMenu(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenu(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, SC_CLOSE, "&Close");
    if (w->IsChild()) {
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, SC_NEXTWINDOW, "Nex&t");
    }
    tables.systemMenus[hwnd] = menu;
    return menu;
}

// A null menu takes the bar away. A bar that is replaced is not destroyed, so it remains the
// caller's.
bool SetMenu(HWND hwnd, HMENU menu)
{
    ForgetDestroyedWindows();
    if (!IsWindow(hwnd) || (menu && !Items(menu)))
        return false;
    if (menu)
        Tables().bars[hwnd] = menu;
    else
        Tables().bars.erase(hwnd);
    return true;
}

HMENU GetMenu(HWND hwnd)
{
    ForgetDestroyedWindows();
    auto it = Tables().bars.find(hwnd);
    // The bar's menu may have been destroyed since SetMenu; such a window answers null, as if it
    // had no bar.
    return it == Tables().bars.end() || !Items(it->second) ? nullptr : it->second;
}

bool DrawMenuBar(HWND hwnd)
{
    return IsWindow(hwnd);
}

} // namespace QRShim
