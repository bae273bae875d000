/*
 * Keeps one process-wide list of menu objects and routes menu calls to them. Changes are sent to
 * the listed menus in turn, while lookups made through FirstAnswer stop at the first menu that
 * answers, so list order decides which one wins. The base class mostly throws kQRErrAbstractCall
 * and leaves the work to derived classes; LoadMenuBar drives such a class by reading a bar
 * resource and handing it one menu stream after another. The list and the current bar hold
 * separate references, which registering, setting a bar and freeing must keep balanced.
 */
#include "QRMenuBase.h"

#include "QRArray.h"
#include "QRException.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRStream.h"

namespace {

// Raw pointers, each holding one reference; made on first use.
TQRArray<TQRMenuBase*>* gMenuList = nullptr;
// A bar set through QRSetMenuBar is also in the list, so it carries two references, one for each
// place.
TQRMenuBase* gCurrentBar = nullptr;

constexpr uint8 kMenuIDFree = 0;
constexpr uint8 kMenuIDUsed = 2;
// Indexed by the menu ID itself, so kQRLastMenuID must stay below 128. Zero filling makes every ID
// free at the start.
uint8 gMenuIDs[128] = {};

TQRArray<TQRMenuBase*>& MenuList()
{
    if (!gMenuList) {
        gMenuList = new TQRArray<TQRMenuBase*>;
        gMenuList->SetGrowByPercent();
    }
    return *gMenuList;
}

// Compares pointers only and never touches the menu, so the destructor can use it too. A list not
// yet made gives -1, just like a menu that is not in it.
int32 IndexOf(TQRMenuBase* menu) noexcept
{
    if (gMenuList)
        for (uint32 i = 0; i < gMenuList->GetCount(); ++i)
            if ((*gMenuList)[i] == menu)
                return int32(i);
    return -1;
}

// Kept apart from Unlist so that moving the only menu within the list does not delete the array
// and make it again.
void FreeListIfEmpty() noexcept
{
    if (gMenuList && gMenuList->GetCount() == 0) {
        delete gMenuList;
        gMenuList = nullptr;
    }
}

// Takes the menu out of the list and answers whether it was there; the caller owns the
// list's reference from then on.
bool Unlist(TQRMenuBase* menu) noexcept
{
    int32 index = IndexOf(menu);
    if (index < 0)
        return false;
    gMenuList->RemoveRange(uint32(index), 1);
    return true;
}

// Broadcasts walk by index and test the count at every step, so that a menu may register or
// unregister menus while it handles one.
template <class TWork>
void ForEachMenu(TWork work)
{
    for (uint32 i = 0; gMenuList && i < gMenuList->GetCount(); ++i)
        work(*(*gMenuList)[i]);
}

// Menus after the first one that answers true are not asked. Results reach the caller through
// variables the callback captures, so those hold whatever the last menu asked has put there.
template <class TWork>
bool FirstAnswer(TWork work)
{
    for (uint32 i = 0; gMenuList && i < gMenuList->GetCount(); ++i)
        if (work(*(*gMenuList)[i]))
            return true;
    return false;
}

bool IsValidMenuID(int16 id) noexcept
{
    return id >= kQRFirstMenuID && id <= kQRLastMenuID;
}

} // namespace

TQRMenuBase::~TQRMenuBase()
{
    // Only reached with a reference lost somewhere; the list must not release a dead menu.
    if (gCurrentBar == this)
        gCurrentBar = nullptr;
    // Unlist drops the pointer without calling Release, which must not run on an object already
    // being destroyed.
    Unlist(this);
    FreeListIfEmpty();
}

void TQRMenuBase::InsertItemAt(const TQRMenuItemDescriptor&, int32)
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::CheckItemAt(int32, bool)
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::EnableItemAt(int32, bool)
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::SetItemAt(int32, const TQRMenuItemDescriptor&)
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::Reset()
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::InstallMenuBar()
{
    QR_THROW(kQRErrAbstractCall);
}

// QRDisableAllMenus calls this on the listed menus, and nothing there catches: a listed menu
// without an override ends the broadcast, and the menus behind it are not reached.
void TQRMenuBase::DisableAll()
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::EnableAll()
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::LoadMenu(TQRStream&, int32, bool)
{
    QR_THROW(kQRErrAbstractCall);
}

// Splits the shortcut key from an item's text: "Save/S" becomes "Save" with key 'S' and answers
// true, while "A//B" becomes "A/B" with no key. If several keys are given, the last one stands.
// With parse false the text stays as it is and only key is cleared.
bool TQRMenuBase::ParseItemText(TQRString& text, char& key, bool parse)
{
    key = 0;
    if (!parse)
        return false;
    TQRHeapString out;
    bool found = false;
    const char* p = text.Buffer();
    const char* end = p + text.GetByteLength();
    while (p < end && *p) {
        char c = *p++;
        bool more = p < end && *p;
        if (c == '/') {
            // A slash with nothing after it is dropped: "Open/" gives "Open" and no key.
            if (!more)
                break;
            char next = *p++;
            if (next == '/') {
                out.AppendChar('/');
            } else {
                key = next;
                found = true;
            }
        } else if (c == '\\') {
            if (!more)
                break;
            // The character after a backslash is copied unread, so an escaped slash stays in the
            // text and starts no key.
            out.AppendChar(uint8(*p++));
        } else {
            out.AppendChar(uint8(c));
        }
    }
    text.Assign(out);
    return found;
}

void TQRMenuBase::EnableCommand(int32, bool)
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::EnableCheckCommand(int32, bool, bool)
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::SetCommandText(int32, const TQRString&)
{
    QR_THROW(kQRErrAbstractCall);
}

bool TQRMenuBase::GetCommandText(int32, TQRString&)
{
    QR_THROW(kQRErrAbstractCall);
}

bool TQRMenuBase::IsCommandEnabled(int32, bool&)
{
    QR_THROW(kQRErrAbstractCall);
}

bool TQRMenuBase::FindCommand(int32, int16&, int32&)
{
    QR_THROW(kQRErrAbstractCall);
}

bool TQRMenuBase::GetItemCommand(int16, int32, int32&)
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::InsertItem(int16, const TQRString&, int32, int32, bool)
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::InsertSeparator(int16, int32)
{
    QR_THROW(kQRErrAbstractCall);
}

int16 TQRMenuBase::InsertSubmenu(int16, const TQRString&, int16, int32)
{
    QR_THROW(kQRErrAbstractCall);
}

void TQRMenuBase::DeleteItem(int16, int32)
{
    QR_THROW(kQRErrAbstractCall);
}

int16 TQRMenuBase::CountItems(int16)
{
    QR_THROW(kQRErrAbstractCall);
}

// Unlike its neighbours this default does not throw; an empty pointer tells the caller there is no
// submenu.
void TQRMenuBase::GetSubMenu(int16, TQRCountedPtr<TQRMenuBase>& out)
{
    out.ReleaseAndClear();
}

// Only a failure to get the bar itself is returned. A menu that cannot be read is passed over and
// its position stays unused: with firstPosition 1 and three IDs, the third menu is loaded at 3
// even if the second fails.
int32 TQRMenuBase::LoadMenuBar(int16 menuBarID, int32 firstPosition)
{
    TQRResource* bar = nullptr;
    int32 code = QRGetResource(kQRTypeMenuBar, menuBarID, &bar, true);
    if (code != kQRNoError)
        return code;
    // The list is read whole first: loading a menu may walk the chain again.
    TQRArray<int16> ids;
    ids.SetGrowth(8);
    {
        // The inner block ends the stream before the resource it reads from is released.
        TQRResourceStream stream(bar, kQRStreamRead);
        int16 count = 0;
        stream.Read(count);
        for (int16 i = 0; i < count; ++i) {
            int16 id = 0;
            stream.Read(id);
            // Stops when the resource holds fewer IDs than its count says, so the zero left in id
            // by a failed read is not appended.
            if (!stream.IsGood())
                break;
            ids.Append(id);
        }
    }
    bar->Release();
    for (uint32 i = 0; i < ids.GetCount(); ++i)
        QRReadMenuResource(ids[i], [&](TQRStream& stream) { LoadMenu(stream, firstPosition + int32(i), false); });
    return kQRNoError;
}

uint32 QRCountMenus() noexcept
{
    return gMenuList ? gMenuList->GetCount() : 0;
}

// The pointer is lent: no reference is added for the caller.
TQRMenuBase* QRGetMenuAt(uint32 index) noexcept
{
    return index < QRCountMenus() ? (*gMenuList)[index] : nullptr;
}

// Adding a menu that is already listed moves it, to the front if it is the current bar and
// otherwise to the end, with its reference count unchanged. Removing one that is not listed
// releases nothing.
void QRRegisterMenu(TQRMenuBase* menu, bool add)
{
    if (!menu)
        return;
    bool listed = Unlist(menu);
    if (add) {
        // The list's reference moves along, or a new one is taken.
        if (!listed)
            menu->AddRef();
        TQRArray<TQRMenuBase*>& list = MenuList();
        try {
            list.InsertAt(menu == gCurrentBar ? 0 : list.GetCount(), menu);
        } catch (...) {
            // The menu is out of the list at this point, so the list's reference, new or carried
            // over, has to be given back.
            menu->Release();
            throw;
        }
    } else {
        FreeListIfEmpty();
        if (listed)
            menu->Release();
    }
}

// Passing null removes the bar. The old bar loses both its references, the list's through
// QRRegisterMenu and then the one held here.
void QRSetMenuBar(TQRMenuBase* menu)
{
    if (menu == gCurrentBar)
        return;
    TQRMenuBase* old = gCurrentBar;
    if (menu)
        menu->AddRef();
    // Must come before the registering below, which compares the menu with gCurrentBar to choose
    // position 0.
    gCurrentBar = menu;
    if (old) {
        QRRegisterMenu(old, false);
        old->Release();
    }
    QRRegisterMenu(menu, true);
}

TQRMenuBase* QRCurrentMenuBar() noexcept
{
    return gCurrentBar;
}

void QRFreeMenus() noexcept
{
    TQRMenuBase* bar = gCurrentBar;
    gCurrentBar = nullptr;
    // Released from a detached list, so that destructors find nothing to take out.
    TQRArray<TQRMenuBase*>* list = gMenuList;
    gMenuList = nullptr;
    // A bar that is also listed gets a second Release in the loop below, one for each reference.
    // The table of menu IDs is left as it is.
    if (bar)
        bar->Release();
    if (list) {
        for (uint32 i = 0; i < list->GetCount(); ++i)
            (*list)[i]->Release();
        delete list;
    }
}

void QRDisableAllMenus()
{
    ForEachMenu([](TQRMenuBase& menu) { menu.DisableAll(); });
}

void QREnableAllMenus()
{
    ForEachMenu([](TQRMenuBase& menu) { menu.EnableAll(); });
}

void QREnableMenuCommand(int32 command, bool enable)
{
    ForEachMenu([&](TQRMenuBase& menu) { menu.EnableCommand(command, enable); });
}

void QREnableCheckMenuCommand(int32 command, bool enable, bool check)
{
    ForEachMenu([&](TQRMenuBase& menu) { menu.EnableCheckCommand(command, enable, check); });
}

void QRSetMenuCommandText(int32 command, const TQRString& text)
{
    ForEachMenu([&](TQRMenuBase& menu) { menu.SetCommandText(command, text); });
}

void QRInsertMenuItem(int16 menuID, const TQRString& text, int32 position, int32 command, bool parse)
{
    ForEachMenu([&](TQRMenuBase& menu) { menu.InsertItem(menuID, text, position, command, parse); });
}

void QRInsertMenuSeparator(int16 menuID, int32 position)
{
    ForEachMenu([&](TQRMenuBase& menu) { menu.InsertSeparator(menuID, position); });
}

void QRDeleteMenuItem(int16 menuID, int32 item)
{
    ForEachMenu([&](TQRMenuBase& menu) { menu.DeleteItem(menuID, item); });
}

bool QRGetMenuCommandText(int32 command, TQRString& out)
{
    return FirstAnswer([&](TQRMenuBase& menu) { return menu.GetCommandText(command, out); });
}

bool QRIsMenuCommandEnabled(int32 command)
{
    bool enabled = false;
    FirstAnswer([&](TQRMenuBase& menu) {
        bool found = false;
        enabled = menu.IsCommandEnabled(command, found);
        return found;
    });
    return enabled;
}

// A count of zero is taken as no answer, so the search goes on past menus that have no items under
// this ID.
int16 QRCountMenuItems(int16 menuID)
{
    int16 count = 0;
    FirstAnswer([&](TQRMenuBase& menu) {
        count = menu.CountItems(menuID);
        return count != 0;
    });
    return count;
}

void QRFindMenuCommand(int32 command, int16& menuID, int32& item)
{
    menuID = 0;
    item = 0;
    if (FirstAnswer([&](TQRMenuBase& menu) { return menu.FindCommand(command, menuID, item); }))
        return;
    // No menu knows the command, so its number is taken apart: low bits 0x0503 give menu 5, item
    // 3. Otherwise both results are cleared again, as a menu may have written to them while
    // searching.
    if (QRIsEncodedMenuCommand(command)) {
        menuID = int16((command >> 8) & 0x7F);
        item = command & 0xFF;
    } else {
        menuID = 0;
        item = 0;
    }
}

// Asks only the menu at index 0, where registration puts the current bar. Without an answer the
// menu ID and item are packed into a command number.
int32 QRGetMenuItemCommand(int16 menuID, int32 item)
{
    int32 command = 0;
    TQRMenuBase* first = QRGetMenuAt(0);
    if (first && first->GetItemCommand(menuID, item, command))
        return command;
    return QREncodeMenuCommand(menuID, item);
}

void QRReserveMenuId(int16 id) noexcept
{
    if (IsValidMenuID(id))
        gMenuIDs[id] = kMenuIDUsed;
}

void QRReleaseMenuId(int16 id) noexcept
{
    if (IsValidMenuID(id))
        gMenuIDs[id] = kMenuIDFree;
}

// Gives the lowest free ID, or -1 when all are used. It reserves nothing: the same ID comes back
// until QRReserveMenuId marks it.
int16 QRFindFreeMenuId() noexcept
{
    for (int16 id = kQRFirstMenuID; id <= kQRLastMenuID; ++id)
        if (gMenuIDs[id] == kMenuIDFree)
            return id;
    return -1;
}

bool QRIsMenuSeparator(const TQRString& text) noexcept
{
    return text.CharAt(0) == '-';
}

// Prepares plain text so that ParseItemText gives it back unchanged: "a/b" becomes "a//b". A
// leading '-' gets a backslash in front, so that QRIsMenuSeparator does not take the item for a
// separator.
void QREscapeMenuItemText(const TQRString& text, TQRString& out)
{
    TQRHeapString escaped;
    const char* p = text.Buffer();
    for (int32 i = 0; i < text.GetByteLength(); ++i) {
        char c = p[i];
        if (c == '/' || c == '\\' || (c == '-' && i == 0))
            escaped.AppendChar(c == '/' ? '/' : '\\');
        escaped.AppendChar(uint8(c));
    }
    out.Assign(escaped);
}

int32 QRReadMenuResource(int16 menuID, const std::function<void(TQRStream&)>& work)
{
    TQRResource* menu = nullptr;
    int32 code = QRGetResource(kQRTypeMenu, menuID, &menu, true);
    if (code != kQRNoError)
        return code;
    // Releases the resource even if work throws. Declared before the stream, it is destroyed after
    // it.
    struct TRelease {
        TQRResource* handle;
        ~TRelease() { handle->Release(); }
    } release{menu};
    TQRResourceStream stream(menu, kQRStreamRead);
    work(stream);
    return kQRNoError;
}
