// The application's commands and menus: what it does with the commands every chain passes up,
// which items it enables, the menu bar's installation and filling, the links, help and
// recent-files items, and the undo and redo texts.
#include "GWApplication.h"

#include "GWAlertService.h"
#include "GWApplicationSupport.h"
#include "GWFrameworkCommands.h"
#include "GWFrameworkServices.h"
#include "GWWindowMenuBehavior.h"
#include "QRException.h"
#include "QRMenu.h"
#include "QRMenuBase.h"
#include "QRResourceChain.h"
#include "QRSystemServices.h"

namespace {

// The most characters a recent file's path may take in the menu, with the three dots counted in.
constexpr int32 kRecentPathLength = 30;
// These four are positions in the kGWUndoStrings list: two templates with room for a command's
// name, and two fixed texts for when there is nothing to undo or redo.
constexpr int32 kUndoTemplate = 5;
constexpr int32 kRedoTemplate = 6;
constexpr int32 kNoUndoText = 11;
constexpr int32 kNoRedoText = 14;
constexpr int32 kMenuBarBase = 10000;
constexpr char kPathSeparator = '/';

// The texts of every item of a string list.
void ReadStringList(int16 listID, int32 limit, TQRArray<TQRHeapString>& out)
{
    out.SetGrowByPercent();
    int32 count = 0;
    // A list that can't be counted adds nothing, so the menu built from it simply gets no items.
    if (QRCountIndStrings(&count, listID) != kQRNoError)
        return;
    count = std::min(count, limit);
    // String lists count from 1.
    for (int32 i = 1; i <= count; ++i) {
        TQRString255 entry;
        QRGetIndString(entry, listID, i);
        out.Append(TQRHeapString(entry));
    }
}

// The file of the help target, in the application's folder; false for a name that would
// leave the folder.
bool HelpFile(const TQRString& name, TQRCountedPtr<TQRFileBase>& file)
{
    // On this path file is left unset, so callers must test the result before they use it.
    if (name.IsEmpty() || name.Find(kPathSeparator, 0) >= 0 || name.FindString(TQRString15(".."), 0) >= 0)
        return false;
    TQRHeapString path;
    QRGetApplicationFolder(path);
    path.Append(name);
    QRNewFile(file);
    return file->SetFullPath(path, false) == kQRNoError;
}

bool IsHTMLFile(TQRFileBase& file)
{
    TQRString255 extension;
    file.GetExtension(extension);
    // Lowered first, so that HTML and html both match. Other spellings such as htm do not.
    extension.ToLower();
    return extension.Equals(TQRString15("html"));
}

} // namespace

bool TGWApplication::DoCommand(int32 command)
{
    // Asked first because recent-file items have no fixed command range: their numbers come from
    // their place in the menu.
    if (DoRecentFileCommand(command))
        return true;
    // BuildWindowsMenu sets the end equal to the first number, so after it has run this range is
    // empty.
    if (command >= kGWCmdWindowItems && command < fWindowItemsEnd)
        return true;
    if (command >= kGWCmdLinkItems && command < fLinkItemsEnd) {
        OpenLink(command);
        return true;
    }
    if (command >= kGWCmdHelpItems && command < fHelpItemsEnd) {
        HelpMenuCommand(command);
        return true;
    }
    if (command == kGWCmdAbout) {
        PostCommand(std::make_unique<TGWAboutCommand>());
        return true;
    }
    // New, open, quit and about are posted as command objects, so the work is done later and not
    // inside this call.
    if ((command >= kGWCmdNewFirst && command <= kGWCmdNewLast) || command == kGWCmdNewOther) {
        PostCommand(std::make_unique<TGWNewDocumentCommand>(command));
        return true;
    }
    if (command >= kGWCmdOpenFirst && command <= kGWCmdOpenLast) {
        TQRCountedPtr<TQRFileBase> file;
        // ShowOpenDialog gives this its real value; it is used only when a file comes back.
        TQRFourCC type = 0;
        ShowOpenDialog(command, file, type, QREmptyString);
        if (file)
            PostCommand(std::make_unique<TGWOpenFileCommand>(command, file.Get(), type, true, false));
        return true;
    }
    switch (command) {
    // Counts as handled with nothing done, which keeps it from going on to TGWOwner.
    case kGWCmdClose:
        return true;
    case kGWCmdQuit:
        PostCommand(std::make_unique<TGWQuitCommand>());
        return true;
    case kGWCmdPreferences:
        ShowPreferences();
        return true;
    case kGWCmdResetPreferences:
        ResetPreferencesDialog();
        return true;
    case kGWCmdMenuBar:
        PostMenuBarCommand();
        return true;
    default:
        return TGWOwner::DoCommand(command);
    }
}

void TGWApplication::SetupMenus()
{
    TGWOwner::SetupMenus();
    // With a modal windoid up, none of the application's own items are enabled, Quit included.
    if (GWFrameworkServices().HasModalWindoid())
        return;
    // When memory is low these stay disabled, while Quit below does not depend on it.
    if (!IsMemoryLow())
        for (int32 command : {kGWCmdAbout, kGWCmdPreferences, kGWCmdResetPreferences, kGWCmdNewFirst, kGWCmdOpenFirst})
            QREnableMenuCommand(command, true);
    // Quit is held back while commands are nested two deep or more.
    QREnableMenuCommand(kGWCmdQuit, fCommandDepth < 2);
    UpdateRecentFileItems();
    for (int32 command = kGWCmdWindowItems; command < fWindowItemsEnd; ++command)
        QREnableMenuCommand(command, true);
    for (int32 command = kGWCmdLinkItems; command < fLinkItemsEnd; ++command)
        QREnableMenuCommand(command, true);
    for (int32 command = kGWCmdHelpItems; command < fHelpItemsEnd; ++command)
        QREnableMenuCommand(command, true);
}

void TGWApplication::UpdateMenusIfNeeded()
{
    // The dirty flag stays set while the application is inactive, so the update is made up for
    // once it is active again.
    if (!fMenusDirty || !fActive)
        return;
    TGWFrameworkServices& services = GWFrameworkServices();
    services.BeginToolbarUpdate();
    // Everything starts disabled, and the handlers from the target up then enable what they can
    // do. The undo and redo texts are reset before that, so a handler that sets its own has the
    // last word.
    QRDisableAllMenus();
    services.BeginMenuUpdate();
    SetUndoRedoText(-1, -1, nullptr, nullptr);
    TQRCountedPtr<TGWHandler> target(GetCurrentTarget());
    if (!target)
        target = this;
    target->UpdateMenus();
    QREnableAllMenus();
    services.EndMenuUpdate();
    services.EndToolbarUpdate();
    fMenusDirty = false;
}

// For each number, 0 leaves the item as it is, -1 puts in the text for nothing to undo or redo and
// disables it, and another value names the command that goes into the template. That last case
// does not enable the item; the caller has to.
void TGWApplication::SetUndoRedoText(int32 undoNumber, int32 redoNumber, TGWCommand* undo, TGWCommand* redo)
{
    struct TItem {
        int32 item;
        int32 number;
        TGWCommand* command;
        int32 withCommand;
        int32 without;
    };
    const TItem items[] = {{kGWCmdUndo, undoNumber, undo, kUndoTemplate, kNoUndoText},
                           {kGWCmdRedo, redoNumber, redo, kRedoTemplate, kNoRedoText}};
    for (const TItem& item : items) {
        if (item.number == 0)
            continue;
        TQRString255 text;
        QRGetIndString(text, kGWUndoStrings, item.number == -1 ? item.without : item.withCommand);
        int32 start = -1, rest = 0;
        if (item.number != -1 && GWFindTitlePlaceholder(text, start, rest)) {
            TQRString255 name;
            if (item.command)
                item.command->GetName(name);
            // A command without a name of its own takes the text of its menu item. That text may
            // carry mnemonics, which is why they are stripped after the name is put in.
            if (name.IsEmpty())
                QRGetMenuCommandText(item.number, name);
            GWReplaceTitlePlaceholder(text, name, start, rest);
        }
        StripMnemonics(text);
        QRSetMenuCommandText(item.item, text);
        if (item.number == -1)
            QREnableMenuCommand(item.item, false);
    }
}

void TGWApplication::LoadMenuBar(TQRCountedPtr<TQRMenuBase>& out)
{
    NewMenu(true, out);
}

void TGWApplication::NewMenu(bool menuBar, TQRCountedPtr<TQRMenuBase>& out)
{
    out = nullptr;
    // The framework's own menu is tried first unless native menus are asked for; if it makes none,
    // the platform's is used.
    if (!fNativeMenus)
        GWFrameworkServices().CreateMenuBar(menuBar, out);
    if (!out)
        QRNewMenu(out, menuBar);
}

void TGWApplication::InstallMenuBar()
{
    TQRCountedPtr<TQRMenuBase> bar(QRCurrentMenuBar());
    if (!bar) {
        LoadMenuBar(bar);
        // Must come before the filling: the methods that build the window, link and help items
        // work on the current menu bar, not on one passed to them.
        QRSetMenuBar(bar.Get());
    }
    FillMenuBar(*bar.Get());
    // Never shown: it holds the platform's own menu bar resource.
    NewMenu(false, fPlatformMenu);
    QRRegisterMenu(fPlatformMenu.Get(), true);
    fPlatformMenu->DisableAll();
    fPlatformMenu->LoadMenuBar(kGWPlatformMenuBarID, 0);
    fPlatformMenu->EnableAll();
}

void TGWApplication::LoadMenus(TQRMenuBase& menuBar)
{
    TQRCountedPtr<TGWLeafPart> front;
    GetFrontWindow(front, false);
    auto* window = dynamic_cast<TGWBaseWindow*>(front.Get());
    // The front window may supply its own menus. The application's menu bar is loaded only if
    // there is no such window or it declines.
    if (!window || !window->InstallMenus(menuBar))
        menuBar.LoadMenuBar(fMenuBarID, kMenuBarBase);
    if (fExtraMenuID != -1 &&
        QRReadMenuResource(fExtraMenuID, [&](TQRStream& stream) { menuBar.LoadMenu(stream, kMenuBarBase, false); }) !=
            kQRNoError)
        fExtraMenuID = -1;
}

void TGWApplication::FillMenuBar(TQRMenuBase& menuBar)
{
    // Loading menus can call into windows and handlers, which could ask for the bar to be filled
    // again; a nested call does nothing.
    if (fFillingMenuBar)
        return;
    TGWFlagScope filling(fFillingMenuBar);
    TGWLowMemoryHold hold;
    TQRCountedPtr<TGWHandler> target(GetCurrentTarget());
    // A bar filled again starts empty; the recent files are inserted anew.
    menuBar.Reset();
    // These two belong together. The reset removed the old items, so UpdateRecentFileItems must
    // find a new place for them and not delete by the old one, and the dirty mark makes it insert
    // them. Until then DoRecentFileCommand accepts no command.
    fRecentFilesFirstItem = -1;
    fPreferences.recentFiles.SetDirty(true);
    LoadMenus(menuBar);
    if (auto* windowMenu = static_cast<TGWWindowMenuBehavior*>(FindBehavior(kGWWindowMenuBehaviorID)))
        windowMenu->MenuReloaded();
    BuildWindowsMenu();
    BuildLinksMenu();
    BuildHelpMenu();
    // The target is noted before the menus load and put back if loading moved it.
    if (GetCurrentTarget() != target.Get())
        SetCurrentTarget(target.Get());
    TQRString255 about;
    // The name replaces the mark in the loaded text, so each filling starts from a fresh copy that
    // still has it.
    if (menuBar.GetCommandText(kGWCmdAbout, about) && about.FindString(TQRString15("^0"), 0) >= 0) {
        TQRString255 name;
        GetAppString(1, name);
        QRSubstituteParam(about, name, 0);
        menuBar.SetCommandText(kGWCmdAbout, about);
    }
}

void TGWApplication::MakeMenuBarWindoid()
{
    TGWFrameworkServices& services = GWFrameworkServices();
    if (fHasMinimizeButton) {
        // The old button goes before the bar is filled again; a new one is added at the end only
        // if the windoid is in use.
        services.RemoveMinimizeButton(false);
        fHasMinimizeButton = false;
    }
    TQRCountedPtr<TQRMenuBase> bar(QRCurrentMenuBar());
    if (!bar) {
        LoadMenuBar(bar);
        QRSetMenuBar(bar.Get());
    }
    FillMenuBar(*bar.Get());
    // The framework's bar is drawn in its windoid on the layer window: shown here, once filled.
    if (!fNativeMenus)
        bar->InstallMenuBar();
    InvalidateMenus();
    if (!fUseMenuBarWindoid)
        return;
    try {
        // A failure here costs only the button: the flag is still false and the filled bar stays.
        fHasMinimizeButton = services.AddMinimizeButton();
    } catch (const TQRException&) {
    }
}

void TGWApplication::RemoveMenuBar()
{
    TGWFrameworkServices& services = GWFrameworkServices();
    if (fUseMenuBarWindoid) {
        services.RemoveMinimizeButton(true);
        fHasMinimizeButton = false;
    }
    // Popups belong to the current bar, so they are closed before it is let go.
    services.CloseMenuPopups(QRCurrentMenuBar());
    QRSetMenuBar(nullptr);
    if (fPlatformMenu) {
        // Unregistered while the pointer still holds it.
        QRRegisterMenu(fPlatformMenu.Get(), false);
        fPlatformMenu = nullptr;
    }
}

void TGWApplication::PostMenuBarCommand()
{
    PostCommand(std::make_unique<TGWMenuBarCommand>());
}

void TGWApplication::InvalidateWindowMenu()
{
    if (auto* windowMenu = static_cast<TGWWindowMenuBehavior*>(FindBehavior(kGWWindowMenuBehaviorID)))
        windowMenu->Invalidate();
}

void TGWApplication::BuildWindowsMenu()
{
    fWindowItemsEnd = kGWCmdWindowItems;
    TQRMenuBase* bar = QRCurrentMenuBar();
    if (fNativeMenus || !bar)
        return;
    // Deleting from the last item up keeps the numbers of the items not yet visited. Only items in
    // the dynamic command range go; the menu's fixed items stay.
    for (int32 item = bar->CountItems(kGWFrameworkMenuID); item >= 1; --item) {
        int32 command = 0;
        if (bar->GetItemCommand(kGWFrameworkMenuID, item, command) && command >= kGWFrameworkMenuDynamicCommand)
            bar->DeleteItem(kGWFrameworkMenuID, item);
    }
}

int32 TGWApplication::BuildEntryMenu(int16 menuID, int32 first, const TQRArray<TQRHeapString>& entries)
{
    TQRMenuBase* bar = QRCurrentMenuBar();
    for (uint32 i = 0; bar && i < entries.GetCount(); ++i) {
        TQRString255 text, target;
        GWSplitMenuEntry(entries[i], text, target);
        // Commands run on from the first in the order of the entries, which is how OpenLink and
        // HelpMenuCommand find an entry again.
        bar->InsertItem(menuID, text, -1, first + int32(i), true);
    }
    // One past the last command: three entries give first to first + 2 and an end of first + 3. It
    // is the same without a menu bar, when nothing is inserted.
    return first + int32(entries.GetCount());
}

void TGWApplication::BuildLinksMenu()
{
    TQRArray<TQRHeapString> links;
    GetLinks(links);
    fLinkItemsEnd = BuildEntryMenu(kGWLinksMenuID, kGWCmdLinkItems, links);
}

void TGWApplication::BuildHelpMenu()
{
    TQRArray<TQRHeapString> entries;
    GetHelpEntries(entries);
    fHelpItemsEnd = BuildEntryMenu(kGWHelpMenuID, kGWCmdHelpItems, entries);
}

void TGWApplication::GetLinks(TQRArray<TQRHeapString>& out)
{
    // More would run into the help items' numbers.
    ReadStringList(kGWLinkStrings, kGWMaxLinks, out);
}

void TGWApplication::GetHelpEntries(TQRArray<TQRHeapString>& out)
{
    ReadStringList(kGWHelpStrings, 0x7FFF, out);
}

void TGWApplication::OpenLink(int32 command)
{
    TQRArray<TQRHeapString> links;
    GetLinks(links);
    // The list is read again and indexed by the command's distance from the first. As an unsigned
    // value, a command below the range becomes a huge index and fails the same test as one above
    // it.
    uint32 index = uint32(command - kGWCmdLinkItems);
    if (index >= links.GetCount())
        return;
    TQRString255 text, target;
    GWSplitMenuEntry(links[index], text, target);
    if (QROpenDocument(target) != kQRNoError)
        GWListAlert(kGWAlertStrings, kGWAlertHelpFailed, target);
}

void TGWApplication::HelpMenuCommand(int32 command)
{
    TQRArray<TQRHeapString> entries;
    GetHelpEntries(entries);
    uint32 index = uint32(command - kGWCmdHelpItems);
    if (index >= entries.GetCount())
        return;
    TQRString255 text, name;
    GWSplitMenuEntry(entries[index], text, name);
    TQRCountedPtr<TQRFileBase> file;
    // The order matters: file is set only when HelpFile returns true.
    if (!HelpFile(name, file) || !file->Exists()) {
        GWListAlert(kGWAlertStrings, kGWAlertHelpMissing, name);
        return;
    }
    int32 code = IsHTMLFile(*file.Get()) ? QROpenDocument(file->GetPathText()) : QROpenFileDocument(*file.Get());
    if (code != kQRNoError)
        GWListAlert(kGWAlertStrings, kGWAlertHelpFailed, name);
}

void TGWApplication::UpdateRecentFileItems()
{
    TQRMenuBase* bar = QRCurrentMenuBar();
    int16 fileMenu = 0;
    int32 quitItem = 0;
    // Quit is the anchor: the recent files stand just above it. It is looked up each time because
    // its item number moves as files come and go.
    if (!bar || !bar->FindCommand(kGWCmdQuit, fileMenu, quitItem))
        return;
    const TGWRecentFiles& recent = fPreferences.recentFiles;
    if (recent.IsDirty()) {
        if (fRecentFilesFirstItem == -1) {
            // The number of the item the list follows. With Quit at 10 this is 9; two files become
            // items 10 and 11, the separator 12, and Quit moves to 13.
            fRecentFilesFirstItem = quitItem - 1;
        } else {
            // Removes what lies between the anchor and Quit, the separator too, from the bottom up
            // so the numbers stay right.
            for (int32 item = quitItem - 1; item > fRecentFilesFirstItem; --item)
                bar->DeleteItem(fileMenu, item);
        }
        int32 position = fRecentFilesFirstItem;
        for (uint32 i = 0; i < recent.GetCount(); ++i) {
            TQRHeapString path(recent.GetAt(i).file->GetPathText());
            GWShortenPath(path, kRecentPathLength, true);
            // Parsed like every item, so that a path never becomes a separator or a key.
            TQRHeapString item;
            QREscapeMenuItemText(path, item);
            bar->InsertItem(fileMenu, item, position++, 0, true);
        }
        if (recent.GetCount() > 0)
            bar->InsertSeparator(fileMenu, position);
        fPreferences.recentFiles.SetDirty(false);
    }
    // Runs on each call, even with an unchanged list, since UpdateMenusIfNeeded has disabled all
    // items before.
    for (uint32 i = 0; i < recent.GetCount(); ++i)
        bar->EnableCommand(QRGetMenuItemCommand(fileMenu, fRecentFilesFirstItem + int32(i) + 1), true);
}

bool TGWApplication::DoRecentFileCommand(int32 command)
{
    TQRMenuBase* bar = QRCurrentMenuBar();
    int16 fileMenu = 0;
    int32 quitItem = 0;
    if (fRecentFilesFirstItem < 0 || !bar || !bar->FindCommand(kGWCmdQuit, fileMenu, quitItem))
        return false;
    const TGWRecentFiles& recent = fPreferences.recentFiles;
    for (uint32 i = 0; i < recent.GetCount(); ++i) {
        // Must match the numbering in UpdateRecentFileItems: the first file is the item right
        // after fRecentFilesFirstItem.
        if (QRGetMenuItemCommand(fileMenu, fRecentFilesFirstItem + int32(i) + 1) != command)
            continue;
        TQRCountedPtr<TQRFileBase> file;
        QRNewFile(file);
        // The command gets a copy, so it doesn't depend on the list's entry, which may be gone or
        // moved by the time it runs.
        file->SetFrom(*recent.GetAt(i).file.Get());
        PostCommand(std::make_unique<TGWOpenFileCommand>(kGWCmdOpenRecent, file.Get(), recent.GetAt(i).type, true,
                                                         false));
        return true;
    }
    return false;
}

// Removes the marks and reports where the marked part starts and how many characters lie outside
// it. "Undo <<<x>>>" becomes "Undo x" with start 5 and restLength 5. GWReplaceTitlePlaceholder
// needs both values and the text as left here.
bool GWFindTitlePlaceholder(TQRString& text, int32& start, int32& restLength)
{
    if (text.IsEmpty()) {
        start = 0;
        restLength = 0;
        return true;
    }
    start = text.FindString(TQRString15("<<<"), 0);
    if (start < 0) {
        restLength = 0;
        return false;
    }
    text.Delete(start, 3);
    int32 end = text.FindString(TQRString15(">>>"), start);
    // Without a closing mark, the marked part runs to the end, so only what stands before it is
    // kept.
    if (end < 0) {
        restLength = start;
        return true;
    }
    text.Delete(end, 3);
    restLength = text.GetCharCount() - (end - start);
    return true;
}

bool GWReplaceTitlePlaceholder(TQRString& text, const TQRString& replacement, int32 start, int32 restLength)
{
    if (start < 0)
        return false;
    // Nothing lies outside the marked part, so the replacement becomes the whole text.
    if (restLength == 0) {
        text.Assign(replacement);
        return true;
    }
    // The marked part's length is the total less the rest: for "Undo x", 6 - 5 = 1 character goes
    // at 5, and the name is inserted there.
    text.Delete(start, text.GetCharCount() - restLength);
    text.Insert(replacement, start);
    return true;
}

void StripMnemonics(TQRString& text)
{
    // The search goes on from the same place, because the next character has moved into it; a
    // doubled mark loses both.
    for (int32 at = text.Find('&', 0); at >= 0; at = text.Find('&', at))
        text.Delete(at, 1);
}

// Cuts a path to n characters by dropping leading components for three dots. With n 30 and
// keepFirst, "/home/projects/reports/2020/summary.txt" keeps "/", loses "home" and "/projects",
// and ends as "/.../reports/2020/summary.txt", 29 characters.
void GWShortenPath(TQRString& text, int32 n, bool keepFirst)
{
    if (text.GetCharCount() <= n)
        return;
    TQRHeapString head;
    TQRHeapString rest(text);
    if (keepFirst) {
        int32 separator = text.Find(kPathSeparator, 0);
        int32 headLength = separator < 0 ? 0 : separator + 1;
        // If the first component would leave fewer than 4 characters after the dots, only half of
        // it is kept.
        if (n - headLength - 3 < 4)
            headLength /= 2;
        head.AssignBytes(text.Buffer(), headLength);
        rest.Delete(0, headLength);
    }
    head.AppendBytes("...", 3);
    const int32 room = n - head.GetCharCount();
    while (rest.GetCharCount() > room && !rest.IsEmpty()) {
        // Whole leading components go first; the separator before the next one stays.
        int32 next = rest.Find(kPathSeparator, rest.CharAt(0) == uint16(kPathSeparator) ? 1 : 0);
        if (next > 0)
            rest.Delete(0, next);
        else
            rest.Delete(0, std::min(rest.GetCharCount(), rest.GetCharCount() - std::max(room, 0)));
    }
    head.Append(rest);
    text.Assign(head);
}

// An entry is the menu text, a part in braces and the target: "Manual{x}manual.html" gives
// "Manual" and "manual.html". An entry without braces serves whole as both, and an empty one gives
// two empty strings.
void GWSplitMenuEntry(const TQRString& entry, TQRString& menuText, TQRString& target)
{
    int32 last = entry.GetCharCount() - 1;
    int32 open = last < 0 ? -1 : entry.ReverseFind('{', last);
    int32 close = last < 0 ? -1 : entry.ReverseFind('}', last);
    if (open < 0)
        menuText.Assign(entry);
    else
        menuText.AssignBytes(entry.Buffer(), open);
    if (close < 0)
        target.Assign(entry);
    else
        target.AssignBytes(entry.Buffer() + close + 1, entry.GetByteLength() - close - 1);
}
