/*
 * Keeps the changing tail of a menu, one item per listed window and then the open documents, in
 * step with the framework's windows. Building the tail stores in each listed window the zero-based
 * index of its item. Updating the menus builds the tail first if needed, then enables and ticks
 * items through those indices. A command is matched to a window by the same indices, so they must
 * be renewed whenever the tail is.
 */
#include "GWWindowMenuBehavior.h"

#include "GWApplication.h"
#include "GWFrameworkServices.h"
#include "QRMenuBase.h"

namespace {

// The Window-menu item of the window: a document's first window holds its document's.
int16 DocumentItemIndex(TGWBaseWindow& window)
{
    if (auto* document = dynamic_cast<TGWDocument*>(window.GetOwner()); document && document->GetWindowCount() > 0)
        return document->GetWindowAt(0)->GetWindowMenuIndex();
    return window.GetWindowMenuIndex();
}

} // namespace

TGWWindowMenuBehavior::TGWWindowMenuBehavior(TGWApplication& application, int16 menuID)
    : fApplication(application), fMenuID(menuID)
{
    SetID(kGWWindowMenuBehaviorID);
}

// Window indices count from 0 and menu items from 1, so index 6 asks for the command of item 7.
int32 TGWWindowMenuBehavior::ItemCommand(int16 index) const
{
    return QRGetMenuItemCommand(fMenuID, index + 1);
}

void TGWWindowMenuBehavior::Build()
{
    // Taken once, before anything is appended: with 5 fixed items it becomes 6, and later builds
    // delete from item 6 on, leaving the fixed ones alone.
    if (fFirstItem < 0)
        fFirstItem = QRCountMenuItems(fMenuID) + 1;
    // Runs from the last item back, so a deletion does not renumber the items still to go.
    for (int32 item = QRCountMenuItems(fMenuID); item >= fFirstItem; --item)
        QRDeleteMenuItem(fMenuID, item);
    // Clears the indices of unlisted windows too; a stale one would point at another window's
    // item.
    for (uint32 i = 0; i < GWCountBaseWindows(); ++i)
        GWGetBaseWindowAt(i)->SetWindowMenuIndex(-1);
    std::vector<TGWWindowMenuEntry> listed;
    GWFrameworkServices().GetWindowMenuWindows(listed);
    if (!listed.empty())
        QRInsertMenuSeparator(fMenuID, -1);
    for (const TGWWindowMenuEntry& entry : listed) {
        TQRString255 title;
        entry.window->CopyTitle(title);
        // A title is user data: escaped, it never becomes a separator or a key.
        TQRHeapString item;
        QREscapeMenuItemText(title, item);
        if (entry.shortcut) {
            // Added after the escaping, so this '/' still marks a key: shortcut L gives the title
            // followed by "/L".
            item.AppendChar('/');
            item.AppendChar(entry.shortcut);
        }
        QRInsertMenuItem(fMenuID, item, -1, -1, true);
        // Right because the item was just appended: with 7 items now in the menu, the index is 6.
        entry.window->SetWindowMenuIndex(int16(QRCountMenuItems(fMenuID) - 1));
    }
    if (GWCountOpenDocuments() > 0) {
        QRInsertMenuSeparator(fMenuID, -1);
        for (uint32 i = 0; i < GWCountOpenDocuments(); ++i)
            GWGetOpenDocumentAt(i)->AddToWindowMenu(fMenuID);
    }
    fBuilt = true;
}

void TGWWindowMenuBehavior::UpdateMenus()
{
    if (!fBuilt)
        Build();
    const bool enable = fApplication.GetLowMemoryInterval() <= 0;
    TGWFrameworkServices& services = GWFrameworkServices();
    std::vector<TGWWindowMenuEntry> listed;
    services.GetWindowMenuWindows(listed);
    for (const TGWWindowMenuEntry& entry : listed) {
        if (entry.window->GetWindowMenuIndex() >= 0)
            QREnableCheckMenuCommand(ItemCommand(entry.window->GetWindowMenuIndex()), enable, entry.checked);
    }
    TQRCountedPtr<TGWLeafPart> front;
    fApplication.GetFrontWindow(front, true);
    if (auto* window = dynamic_cast<TGWBaseWindow*>(front.Get())) {
        // Done after the loop, so the front window's tick overrides an unticked entry for the same
        // item.
        int16 index = DocumentItemIndex(*window);
        if (index >= 0)
            QREnableCheckMenuCommand(ItemCommand(index), enable, true);
    }
    for (int32 command : kGWWindowMenuCommands)
        QREnableMenuCommand(command, enable);
    QREnableCheckMenuCommand(kGWCmdMaximizeDocuments, enable, services.AreDocumentsMaximized());
    TGWBehavior::UpdateMenus();
}

bool TGWWindowMenuBehavior::DoCommand(int32 command)
{
    TGWFrameworkServices& services = GWFrameworkServices();
    if (command == kGWCmdMaximizeDocuments) {
        services.SetDocumentsMaximized(!services.AreDocumentsMaximized());
        return true;
    }
    if (fFirstItem >= 0) {
        for (uint32 i = 0; i < GWCountBaseWindows(); ++i) {
            TGWBaseWindow* window = GWGetBaseWindowAt(i);
            int16 index = window->GetWindowMenuIndex();
            // An index of -1 gives 0, which is below the first item, so a window without an item
            // is passed over before its command is looked up.
            if (index + 1 >= fFirstItem && ItemCommand(index) == command) {
                // Holds a reference to the window for the length of the call below.
                TQRCountedPtr<TGWBaseWindow> chosen(window);
                services.SyncWindowVisibility(*chosen.Get());
                return true;
            }
        }
    }
    return TGWBehavior::DoCommand(command);
}
