#include "QRMenu.h"

#include "QRCountedPtrHelper.h"
#include "QRFrameWindow.h"
#include "QRResourceChain.h"
#include "QRShimInput.h"
#include "QRShimMenu.h"
#include "QRShimMessages.h"
#include "QRShimWindow.h"
#include "QRStream.h"
#include "QRSystemServices.h"

#include <algorithm>

using namespace QRShim;

namespace {

constexpr UINT kMenuCommand = WM_COMMAND;
constexpr UINT kSystemCommand = WM_SYSCOMMAND;
// Sub-menus nest no deeper than this, and one load (a 'CMNU' with all it opens) makes no more
// than so many: 'CMNU' resources can come from a user's file.
constexpr size_t kMaxSubmenuDepth = 8;
constexpr size_t kMaxMenusPerLoad = 64;
constexpr int32 kTitleLimit = 99;

bool gPlatformMenusInUse = false;
// Where the next menu goes in a bar; one position for all bars.
int32 gBarInsertPosition = 0;

std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// The label of a command key byte: Control is implied, Shift adds 64 and Alt 128 to the
// character, in one byte.
void KeyLabel(uint8 key, std::string& out)
{
    int32 entry = key >= 32 && key < 96 ? 1 : key >= 96 && key < 160 ? 2 : key >= 160 && key < 224 ? 3 : 4;
    TQRString255 prefix;
    QRGetIndString(prefix, kQRMenuKeyStrings, entry);
    out.assign(1, '\t').append(Text(prefix)).push_back(char(((key - 32) & 0x3F) + 32));
}

// The label of the menu's accelerator for the command, or none.
std::string LabelIn(const TQRMenu& menu, int32 command)
{
    for (const TQRAccelerator& a : menu.GetAccelerators())
        if (a.modifier == kQRAcceleratorCharacter && a.command == command && a.message == kMenuCommand) {
            std::string label;
            KeyLabel(uint8(a.key), label);
            return label;
        }
    return {};
}

// The menu's header: its id, four words that are not used, and its title.
bool ReadHeader(TQRStream& stream, int16& menuID, TQRString& title)
{
    uint32 longWord = 0;
    int16 word = 0;
    stream.Read(menuID).Read(longWord).Read(word).Read(word).Read(longWord).Read(title);
    return stream.IsGood();
}

std::string MenuString(HMENU menu, int32 position)
{
    char buffer[256];
    int32 n = GetMenuString(menu, UINT(position), buffer, sizeof buffer, MF_BYPOSITION);
    return std::string(buffer, size_t(std::max(n, 0)));
}

bool IsModifierKey(uint8 key)
{
    return (key >= VK_SHIFT && key <= VK_MENU) || (key >= VK_LSHIFT && key <= VK_RMENU);
}

bool Held(uint16 key)
{
    return key != kQRAcceleratorCharacter && GetKeyState(key) < 0;
}

// Keys aimed at the MDI client go to its active document.
HWND CommandTarget(HWND hwnd)
{
    if (hwnd && GetWindowLongPtr(hwnd, GWL_WNDPROC) == reinterpret_cast<intptr_t>(&QRMDIClientWindowProc))
        if (HWND active = reinterpret_cast<HWND>(SendMessage(hwnd, WM_MDIGETACTIVE, 0, 0)))
            return active;
    return hwnd;
}

} // namespace

std::string TQRMenu::AcceleratorLabel(int32 command) const
{
    std::string label = LabelIn(fOwner ? *fOwner.Get() : *this, command);
    for (uint32 i = 0; label.empty() && i < QRCountMenus(); ++i)
        if (auto* menu = dynamic_cast<TQRMenu*>(QRGetMenuAt(i)))
            label = LabelIn(*menu, command);
    return label;
}

TQRMenu::TQRMenu(bool menuBar) : fHandle(menuBar ? CreateMenu() : CreatePopupMenu()), fMenuBar(menuBar)
{
}

TQRMenu::TQRMenu(TQRMenu& owner, int16 menuID) : fOwner(&owner), fViewID(menuID)
{
}

TQRMenu::~TQRMenu()
{
    if (fOwner)
        return;
    ReleaseEntries();
    if (QRFrameWindow && GetMenu(QRFrameWindow) == fHandle)
        SetMenu(QRFrameWindow, nullptr);
    DestroyMenu(fHandle);
}

void TQRMenu::ReleaseEntries()
{
    for (const TEntry& e : fEntries) {
        QRReleaseMenuId(e.menuID);
        DestroyMenu(e.popup);
    }
    fEntries.clear();
}

int32 TQRMenu::IndexOf(int16 menuID) const
{
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (fEntries[i].menuID == menuID && fEntries[i].popup)
            return int32(i);
    return -1;
}

HMENU TQRMenu::GetPopup(int16 menuID) const
{
    const TQRMenu& owner = fOwner ? *fOwner.Get() : *this;
    int32 i = owner.IndexOf(menuID);
    return i < 0 ? nullptr : owner.fEntries[size_t(i)].popup;
}

TQRMenu::TEntry* TQRMenu::Shown()
{
    if (!fOwner)
        return nullptr;
    int32 i = fOwner->IndexOf(fViewID);
    return i < 0 ? nullptr : &fOwner->fEntries[size_t(i)];
}

bool TQRMenu::ParseItemText(TQRString& text, char& key, bool parse)
{
    if (!parse) {
        TQRHeapString doubled;
        for (int32 i = 0; i < text.GetByteLength(); ++i) {
            doubled.AppendChar(uint8(text.Buffer()[i]));
            if (text.Buffer()[i] == '&')
                doubled.AppendChar('&');
        }
        text.Assign(doubled);
    }
    return TQRMenuBase::ParseItemText(text, key, parse);
}

template <class TWork>
void TQRMenu::WhileLoading(int16 menuID, TWork work)
{
    if (fLoading.empty())
        fLoad = {};
    fLoading.push_back(menuID);
    try {
        work();
    } catch (...) {
        fLoading.pop_back();
        throw;
    }
    fLoading.pop_back();
}

void TQRMenu::InsertDescribed(size_t entry, const TQRMenuItemDescriptor& item, int32 position)
{
    HMENU popup = fEntries[entry].popup;
    UINT at = position < 0 ? UINT(-1) : UINT(position);
    if (item.separator || QRIsMenuSeparator(item.text)) {
        InsertMenu(popup, at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        return;
    }
    TQRHeapString text(item.text);
    char key = 0;
    ParseItemText(text, key, item.parseKeys);
    std::string title = Text(text) + AcceleratorLabel(item.command);
    InsertMenu(popup, at, MF_BYPOSITION | MF_STRING, uintptr_t(uint32(item.command)), title.c_str());
}

void TQRMenu::InsertItemAt(const TQRMenuItemDescriptor& item, int32 position)
{
    if (TEntry* shown = Shown())
        fOwner->InsertDescribed(size_t(shown - fOwner->fEntries.data()), item, position);
}

void TQRMenu::CheckItemAt(int32 item, bool checked)
{
    if (TEntry* shown = Shown())
        CheckMenuItem(shown->popup, UINT(item - 1), MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void TQRMenu::EnableItemAt(int32 item, bool enabled)
{
    if (TEntry* shown = Shown())
        EnableMenuItem(shown->popup, UINT(item - 1), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

void TQRMenu::SetItemAt(int32 item, const TQRMenuItemDescriptor& descriptor)
{
    TEntry* shown = Shown();
    if (!shown)
        return;
    UINT state = GetMenuState(shown->popup, UINT(item - 1), MF_BYPOSITION);
    if (state == kQRNoMenuItem || (state & MF_POPUP))
        return;
    TQRHeapString text(descriptor.text);
    char key = 0;
    ParseItemText(text, key, descriptor.parseKeys);
    std::string title = Text(text) + AcceleratorLabel(descriptor.command);
    ModifyMenu(shown->popup, UINT(item - 1), MF_BYPOSITION | (state & (MF_GRAYED | MF_CHECKED)),
               uintptr_t(uint32(descriptor.command)), title.c_str());
}

void TQRMenu::Reset()
{
    ReleaseEntries();
    HMENU current = QRFrameWindow ? GetMenu(QRFrameWindow) : nullptr;
    if (fMenuBar && current && current != fHandle) {
        // The bar on the frame goes on with its image items (a maximized document's icon).
        DestroyMenu(fHandle);
        fHandle = current;
        for (int32 i = GetMenuItemCount(fHandle) - 1; i >= 0; --i)
            if (!(GetMenuState(fHandle, UINT(i), MF_BYPOSITION) & MF_BITMAP))
                DeleteMenu(fHandle, UINT(i), MF_BYPOSITION);
        gBarInsertPosition = GetMenuItemCount(fHandle);
        return;
    }
    if (current && current == fHandle)
        SetMenu(QRFrameWindow, nullptr);
    DestroyMenu(fHandle);
    fHandle = fMenuBar ? CreateMenu() : CreatePopupMenu();
    if (fMenuBar)
        gBarInsertPosition = 0;
}

void TQRMenu::InstallMenuBar()
{
    if (!fMenuBar)
        return;
    QRReadMenuResource(kQRNativeMenuBarID, [this](TQRStream& stream) { LoadMenu(stream, 0, false); });
    if (QRFrameWindow)
        SetMenu(QRFrameWindow, fHandle);
    QRSetMenuBar(this);
    if (QRFrameWindow)
        DrawMenuBar(QRFrameWindow);
    for (const TEntry& e : fEntries)
        if (e.alwaysEnabled)
            for (int32 i = 0; i < GetMenuItemCount(e.popup); ++i)
                EnableMenuItem(e.popup, UINT(i), MF_BYPOSITION | MF_ENABLED);
}

void TQRMenu::DisableAll()
{
    for (const TEntry& e : fEntries) {
        if (e.alwaysEnabled)
            continue;
        for (int32 i = 0; i < GetMenuItemCount(e.popup); ++i) {
            EnableMenuItem(e.popup, UINT(i), MF_BYPOSITION | MF_GRAYED);
            CheckMenuItem(e.popup, UINT(i), MF_BYPOSITION | MF_UNCHECKED);
        }
    }
}

void TQRMenu::EnableAll()
{
    for (const TEntry& e : fEntries)
        for (int32 i = 0; i < GetMenuItemCount(e.popup); ++i)
            if (e.alwaysEnabled || (GetMenuState(e.popup, UINT(i), MF_BYPOSITION) & MF_POPUP))
                EnableMenuItem(e.popup, UINT(i), MF_BYPOSITION | MF_ENABLED);
    for (int32 i = 0; i < GetMenuItemCount(fHandle); ++i)
        EnableMenuItem(fHandle, UINT(i), MF_BYPOSITION | MF_ENABLED);
}

void TQRMenu::LoadMenu(TQRStream& stream, int32 position, bool parse)
{
    int16 menuID = 0;
    TQRString255 title;
    if (!ReadHeader(stream, menuID, title))
        return;
    int32 index = IndexOf(menuID);
    if (index < 0) {
        TEntry entry;
        entry.popup = CreatePopupMenu();
        entry.menuID = menuID;
        fEntries.push_back(entry);
        QRReserveMenuId(menuID);
        index = int32(fEntries.size() - 1);
    }
    WhileLoading(menuID, [&]() { LoadItems(stream, size_t(index), parse); });
    TEntry& entry = fEntries[size_t(index)];
    if (position != -1 && entry.barPosition < 0) {
        InsertMenu(fHandle, UINT(gBarInsertPosition), MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(entry.popup),
                   Text(title).c_str());
        entry.barPosition = gBarInsertPosition++;
    }
}

void TQRMenu::LoadItems(TQRStream& stream, size_t entry, bool parse)
{
    for (;;) {
        TQRString255 text;
        stream.Read(text);
        if (!stream.IsGood() || text.IsEmpty())
            return;
        uint8 icon = 0;
        uint8 key = 0;
        uint8 mark = 0;
        uint8 style = 0;
        stream.Read(icon);
        stream.Read(key);
        stream.Read(mark);
        stream.Read(style);
        // The command starts at an even offset of the resource's data.
        if (stream.GetPosition() & 1) {
            uint8 pad = 0;
            stream.Read(pad);
        }
        int32 command = 0;
        stream.Read(command);
        if (!stream.IsGood())
            return;
        HMENU popup = fEntries[entry].popup;
        if (QRIsMenuSeparator(text)) {
            AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
        } else if (key == kQRSubmenuKey) {
            AddSubmenu(entry, text, int16(mark), -1);
        } else {
            std::string title = Text(text);
            if (key) {
                std::string label;
                KeyLabel(key, label);
                title += label;
                if (!parse)
                    fAccelerators.push_back({kQRAcceleratorCharacter, key, command, kMenuCommand});
            }
            AppendMenu(popup, MF_STRING, uintptr_t(uint32(command)), title.c_str());
        }
    }
}

void TQRMenu::LoadSubmenu(size_t entry)
{
    int16 menuID = fEntries[entry].menuID;
    if (fLoading.size() >= kMaxSubmenuDepth || std::find(fLoading.begin(), fLoading.end(), menuID) != fLoading.end())
        return;
    WhileLoading(menuID, [this, menuID, entry]() {
        QRReadMenuResource(menuID, [this, entry](TQRStream& stream) {
            int16 id = 0;
            TQRString255 title;
            if (ReadHeader(stream, id, title))
                LoadItems(stream, entry, false);
        });
    });
    fLoad.loaded.push_back({menuID, fEntries[entry].popup});
}

template <class TWork>
bool TQRMenu::ForCommand(int32 command, bool first, TWork work)
{
    if (QRIsEncodedMenuCommand(command)) {
        int32 i = IndexOf(int16((command >> 8) & 0x7F));
        int32 item = (command & 0xFF) - 1;
        if (i < 0 || item < 0 || item >= GetMenuItemCount(fEntries[size_t(i)].popup))
            return false;
        work(fEntries[size_t(i)].popup, item);
        return true;
    }
    if (command <= 0)
        return false;
    bool found = false;
    for (const TEntry& e : fEntries)
        for (int32 i = 0; i < GetMenuItemCount(e.popup); ++i)
            if (GetMenuItemID(e.popup, i) == UINT(command)) {
                work(e.popup, i);
                found = true;
                if (first)
                    return true;
            }
    return found;
}

void TQRMenu::EnableCommand(int32 command, bool enable)
{
    ForCommand(command, false, [enable](HMENU popup, int32 i) {
        EnableMenuItem(popup, UINT(i), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
    });
}

void TQRMenu::EnableCheckCommand(int32 command, bool enable, bool check)
{
    ForCommand(command, false, [enable, check](HMENU popup, int32 i) {
        EnableMenuItem(popup, UINT(i), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(popup, UINT(i), MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    });
}

void TQRMenu::SetCommandText(int32 command, const TQRString& text)
{
    std::string title = Text(text) + AcceleratorLabel(command);
    ForCommand(command, false, [&](HMENU popup, int32 i) {
        UINT state = GetMenuState(popup, UINT(i), MF_BYPOSITION);
        ModifyMenu(popup, UINT(i), MF_BYPOSITION | (state & (MF_GRAYED | MF_CHECKED)), GetMenuItemID(popup, i),
                   title.c_str());
    });
}

bool TQRMenu::GetCommandText(int32 command, TQRString& out)
{
    std::string title;
    if (!ForCommand(command, true, [&](HMENU popup, int32 i) { title = MenuString(popup, i); }))
        return false;
    if (QRIsEncodedMenuCommand(command)) {
        out.AssignBytes(title.data(), std::min(int32(title.size()), kTitleLimit));
        return false;
    }
    title = title.substr(0, title.find('\t'));
    title.erase(std::remove(title.begin(), title.end(), '&'), title.end());
    out.AssignBytes(title.data(), int32(title.size()));
    return true;
}

bool TQRMenu::IsCommandEnabled(int32 command, bool& found)
{
    bool enabled = false;
    found = ForCommand(command, true, [&enabled](HMENU popup, int32 i) {
        enabled = !(GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_GRAYED);
    });
    return enabled;
}

bool TQRMenu::FindCommand(int32 command, int16& menuID, int32& item)
{
    if (command <= 0 || QRIsEncodedMenuCommand(command))
        return false;
    for (const TEntry& e : fEntries)
        for (int32 i = 0; i < GetMenuItemCount(e.popup); ++i)
            if (GetMenuItemID(e.popup, i) == UINT(command)) {
                menuID = e.menuID;
                item = i + 1;
                return true;
            }
    return false;
}

bool TQRMenu::GetItemCommand(int16 menuID, int32 item, int32& command)
{
    HMENU popup = GetPopup(menuID);
    UINT id = popup ? GetMenuItemID(popup, item - 1) : kQRNoMenuItem;
    if (id == kQRNoMenuItem || id == 0)
        return false;
    command = int32(id);
    return true;
}

void TQRMenu::InsertItem(int16 menuID, const TQRString& text, int32 position, int32 command, bool parse)
{
    int32 i = IndexOf(menuID);
    if (i < 0)
        return;
    TQRMenuItemDescriptor item;
    item.text.Assign(text);
    item.command = command;
    item.separator = QRIsMenuSeparator(text);
    item.parseKeys = parse;
    InsertDescribed(size_t(i), item, position);
}

void TQRMenu::InsertSeparator(int16 menuID, int32 position)
{
    int32 i = IndexOf(menuID);
    if (i >= 0)
        InsertMenu(fEntries[size_t(i)].popup, position < 0 ? UINT(-1) : UINT(position), MF_BYPOSITION | MF_SEPARATOR,
                   0, nullptr);
}

int16 TQRMenu::InsertSubmenu(int16 parentID, const TQRString& title, int16 submenuID, int32 position)
{
    int32 parent = IndexOf(parentID);
    if (parent < 0)
        return -1;
    if (submenuID == -1)
        submenuID = QRFindFreeMenuId();
    return submenuID == -1 ? int16(-1) : AddSubmenu(size_t(parent), title, submenuID, position);
}

int16 TQRMenu::AddSubmenu(size_t parent, const TQRString& title, int16 submenuID, int32 position)
{
    UINT at = position < 0 ? UINT(-1) : UINT(position);
    if (!fLoading.empty()) {
        // Within one load a sub-menu named again is the one loaded already: a fan of
        // references costs one menu an id, never a menu a path.
        for (const auto& [id, popup] : fLoad.loaded)
            if (id == submenuID) {
                InsertMenu(fEntries[parent].popup, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(popup),
                           Text(title).c_str());
                return submenuID;
            }
        if (++fLoad.made > kMaxMenusPerLoad)
            return -1;
    }
    // Entries are found by index: made by code, one id can stand for several sub-menus.
    TEntry entry;
    entry.popup = CreatePopupMenu();
    entry.menuID = submenuID;
    fEntries.push_back(entry);
    QRReserveMenuId(submenuID);
    size_t index = fEntries.size() - 1;
    LoadSubmenu(index);
    InsertMenu(fEntries[parent].popup, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<uintptr_t>(fEntries[index].popup),
               Text(title).c_str());
    return submenuID;
}

void TQRMenu::DeleteItem(int16 menuID, int32 item)
{
    int32 i = IndexOf(menuID);
    if (i >= 0)
        DeleteFrom(fEntries[size_t(i)].popup, item);
}

void TQRMenu::DeleteFrom(HMENU parent, int32 item)
{
    // By popup, not by id: one id can stand for several sub-menus, and entries move as they go.
    HMENU sub = QRShim::GetSubMenu(parent, item - 1);
    if (sub && References(sub) > 1) {
        // Another item opens it too: only this item goes.
        RemoveMenu(parent, UINT(item - 1), MF_BYPOSITION);
        return;
    }
    auto owns = [this](HMENU popup) {
        return std::find_if(fEntries.begin(), fEntries.end(), [popup](const TEntry& e) { return e.popup == popup; });
    };
    if (sub && owns(sub) != fEntries.end()) {
        for (int32 n = GetMenuItemCount(sub); n > 0; --n)
            DeleteFrom(sub, n);
        auto entry = owns(sub);
        QRReleaseMenuId(entry->menuID);
        fEntries.erase(entry);
    }
    DeleteMenu(parent, UINT(item - 1), MF_BYPOSITION);
}

int32 TQRMenu::References(HMENU popup) const
{
    int32 count = 0;
    auto countIn = [&](HMENU menu) {
        for (int32 i = 0; i < GetMenuItemCount(menu); ++i)
            count += QRShim::GetSubMenu(menu, i) == popup;
    };
    countIn(fHandle);
    for (const TEntry& e : fEntries)
        countIn(e.popup);
    return count;
}

int16 TQRMenu::CountItems(int16 menuID)
{
    HMENU popup = GetPopup(menuID);
    return popup ? int16(GetMenuItemCount(popup)) : 0;
}

void TQRMenu::GetSubMenu(int16 menuID, TQRCountedPtr<TQRMenuBase>& out)
{
    out.ReleaseAndClear();
    TQRMenu& owner = Owner();
    if (owner.IndexOf(menuID) >= 0)
        QRNewCounted<TQRMenu>(out, owner, menuID);
}

void TQRMenu::SetAlwaysEnabled(int16 menuID, bool on)
{
    int32 i = IndexOf(menuID);
    if (i >= 0)
        fEntries[size_t(i)].alwaysEnabled = on;
}

bool TQRMenu::IsAlwaysEnabled(int16 menuID) const
{
    int32 i = IndexOf(menuID);
    return i >= 0 && fEntries[size_t(i)].alwaysEnabled;
}

void QRNewMenu(TQRCountedPtr<TQRMenuBase>& out, bool menuBar)
{
    TQRCountedPtr<TQRMenu> menu;
    QRNewCounted<TQRMenu>(menu, menuBar);
    menu->AddAccelerator({VK_CONTROL, VK_F1 + 3, int32(SC_CLOSE), kSystemCommand});
    menu->AddAccelerator({VK_CONTROL, VK_F1 + 5, int32(SC_NEXTWINDOW), kSystemCommand});
    out = menu;
    if (!gPlatformMenusInUse) {
        gPlatformMenusInUse = true;
        QRSetMenuKeyTranslator(&QRTranslateMenuKey);
    }
}

bool QRIsMenuKeyDown()
{
    return gPlatformMenusInUse && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
}

bool QRTranslateMenuKey(const TQRPlatformEvent& keyDown, TQRMenuKeyCommand& out)
{
    uint8 key = uint8(keyDown.message.wParam);
    if (!gPlatformMenusInUse || IsModifierKey(key))
        return false;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    int32 c = int32(MapVirtualKey(key, MAPVK_VK_TO_CHAR));
    if (c == 0) {
        // Unshifted, with the keypad's digits: Shift is added to the character below.
        int16 charCode = 0;
        int16 keyNumber = 0;
        QRTranslateVirtualKey(key, false, charCode, keyNumber, true);
        c = charCode;
    }
    if (control && c >= 'a' && c <= 'z')
        c -= 'a' - 'A';
    if (alt)
        c += shift ? 192 : 128;
    else if (shift)
        c += 64;
    // As the key byte keeps it.
    c &= 0xFF;
    for (uint32 i = 0; i < QRCountMenus(); ++i) {
        auto* menu = dynamic_cast<TQRMenu*>(QRGetMenuAt(i));
        if (!menu)
            continue;
        for (const TQRAccelerator& a : menu->GetAccelerators()) {
            bool byKey = key == a.key && (a.modifier == 0 || Held(a.modifier));
            bool byCharacter = control && a.modifier == kQRAcceleratorCharacter && c == a.key;
            if (!byKey && !byCharacter)
                continue;
            if (a.message != kSystemCommand && !QRIsMenuCommandEnabled(a.command))
                continue;
            out = {a.message, a.command, CommandTarget(keyDown.message.hwnd)};
            return true;
        }
    }
    return false;
}
