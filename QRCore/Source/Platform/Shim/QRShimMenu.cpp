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
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = nullptr;
    std::string text;
};

struct TMenuTables {
    std::map<HMENU, std::vector<TMenuItem>> menus;
    std::map<HWND, HMENU> systemMenus;
};

TMenuTables& Tables()
{
    static TMenuTables tables;
    return tables;
}

std::vector<TMenuItem>* Items(HMENU menu)
{
    auto it = Tables().menus.find(menu);
    return it == Tables().menus.end() ? nullptr : &it->second;
}

HMENU NewMenu()
{
    HMENU menu = reinterpret_cast<HMENU>(QRShimNewHandleValue());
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
        bool found = (flags & MF_BYPOSITION) ? i == item : !(entry.flags & (MF_POPUP | MF_SEPARATOR)) && entry.id == item;
        if (found) {
            *holder = items;
            *index = i;
            return &entry;
        }
        if (!(flags & MF_BYPOSITION) && (entry.flags & MF_POPUP))
            if (TMenuItem* inner = Find(entry.popup, item, flags, holder, index))
                return inner;
    }
    return nullptr;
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
    std::vector<TMenuItem> gone = std::move(*items);
    Tables().menus.erase(menu);
    for (const TMenuItem& item : gone)
        if (item.flags & MF_POPUP)
            DestroyMenu(item.popup);
    return true;
}

bool AppendMenu(HMENU menu, UINT flags, uintptr_t idOrPopup, const char* text)
{
    std::vector<TMenuItem>* items = Items(menu);
    if (!items || ((flags & MF_POPUP) && !Items(reinterpret_cast<HMENU>(idOrPopup))))
        return false;
    TMenuItem item;
    item.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
    else if (!(flags & MF_SEPARATOR))
        item.id = UINT(idOrPopup);
    item.text = text && !(flags & MF_SEPARATOR) ? text : "";
    items->push_back(std::move(item));
    return true;
}

bool DeleteMenu(HMENU menu, UINT item, UINT flags)
{
    std::vector<TMenuItem>* holder = nullptr;
    size_t index = 0;
    TMenuItem* entry = Find(menu, item, flags, &holder, &index);
    if (!entry)
        return false;
    HMENU popup = (entry->flags & MF_POPUP) ? entry->popup : nullptr;
    holder->erase(holder->begin() + ptrdiff_t(index));
    if (popup)
        DestroyMenu(popup);
    return true;
}

int32 GetMenuItemCount(HMENU menu)
{
    std::vector<TMenuItem>* items = Items(menu);
    return items ? int32(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int32 position)
{
    std::vector<TMenuItem>* items = Items(menu);
    if (!items || position < 0 || size_t(position) >= items->size() || ((*items)[size_t(position)].flags & MF_POPUP))
        return kQRNoMenuItem;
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
    TMenuTables& tables = Tables();
    for (auto it = tables.systemMenus.begin(); it != tables.systemMenus.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        DestroyMenu(it->second);
        it = tables.systemMenus.erase(it);
    }
    const TQRShimWindow* w = QRShimFindWindow(hwnd);
    if (!w)
        return nullptr;
    auto it = tables.systemMenus.find(hwnd);
    if (it != tables.systemMenus.end()) {
        if (!revert)
            return it->second;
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

} // namespace QRShim
