// Stands in for the framework's windows and menus: records every call the application makes
// of them, in one log, and answers as the test sets. Installed for its scope.
#pragma once

#include "GWFileServices.h"
#include "GWFrameworkServices.h"
#include "GWBaseWindow.h"
#include "GWLeafPart.h"
#include "QRPlatformEvent.h"

#include <string>
#include <vector>

// Constructing the fake installs it as the framework's services and destroying it clears them, so
// it must live as long as the code under test needs them. A call leaves its trace in the text log
// through Note, or in a typed list or counter, and the pure questions leave none. Answers come
// from the public fields, which a test sets before it runs the code. The order of calls can be
// read only within one list, since the log and the typed lists are not tied together.
class TGWFakeServices final : public TGWFrameworkServices {
public:
    TGWFakeServices() { GWSetFrameworkServices(this); }
    // Clears the services instead of restoring earlier ones, so after a nested fake ends, the
    // outer one is no longer installed.
    ~TGWFakeServices() override { GWSetFrameworkServices(nullptr); }

    void CreateLayerWindow(TQRPlatformWindow*, int32) override { Note("layer window"); }
    void DestroyLayerWindow() override { Note("destroy layer window"); }
    bool HasModalWindoid() override { return modalWindoid; }
    void UpdateAllWindows() override { ++windowUpdates; }
    bool HandleWindowEvent(TQREvent& event) override
    {
        windowEvents.push_back(event.number);
        // The same flag answers HasFrameworkWindow, so a test cannot set the two apart.
        return windowsHandle;
    }
    void FreeWindowLists() override { Note("free windows"); }
    bool MenuBarKeyDown(TQREvent&) override { return menuBarTakesKeys; }
    void BeginToolbarUpdate() override { Note("begin toolbars"); }
    void EndToolbarUpdate() override { Note("end toolbars"); }
    void CloseMenuPopups(TQRMenuBase*) override { Note("close popups"); }
    bool AddMinimizeButton() override
    {
        Note("add minimize");
        return true;
    }
    void RemoveMinimizeButton(bool release) override { Note(release ? "release minimize" : "remove minimize"); }
    void ShowSplash(TGWLeafPart&) override { Note("show splash"); }
    void CloseSplash(TGWLeafPart&) override { Note("close splash"); }
    int32 RunModalDialog(TGWLeafPart& dialog) override
    {
        Note("modal " + std::to_string(dialog.GetID()));
        // Returns at once without showing anything, which is a cancel unless the test sets
        // dialogAnswer.
        return dialogAnswer;
    }
    void ShowCornerWindow(int16 id, bool show) override
    {
        Note("corner " + std::to_string(id));
        // Grows in step with the "corner" lines of the log: the second such line belongs to
        // corner[1].
        corner.push_back(show);
    }
    int32 RunTypeChoiceDialog(int16 id, const TQRFileTypeList&) override
    {
        Note("choice " + std::to_string(id));
        return typeChoice;
    }
    bool HasLayerWindow() override { return layerWindow; }
    void GetWindowMenuWindows(std::vector<TGWWindowMenuEntry>& out) override { out = windowMenu; }
    void SyncWindowVisibility(TGWBaseWindow& window) override
    {
        TQRString255 title;
        window.CopyTitle(title);
        // The title is copied during the call, so the log keeps the one the window had then.
        Note(std::string("forward ") + title.Buffer());
    }
    bool AreDocumentsMaximized() override { return maximized; }
    // Writes the field that AreDocumentsMaximized reads, so the next question sees the change.
    void SetDocumentsMaximized(bool on) override { maximized = on; }
    void SetLayerBackgroundFlags(int32 flags) override { backgroundFlags.push_back(flags); }
    void InvalidateWindows(bool all) override { Note(all ? "invalidate all windows" : "invalidate windows"); }
    void ScreenResized(const TQRRect& oldRect, const TQRRect& newRect) override
    {
        screenChanges.push_back({oldRect, newRect});
    }
    void TrackHover(TQRPlatformWindow* window, const TQRPoint&, uint32) override
    {
        hovers.push_back(window);
    }
    void UpdateToolTip(const TQRPoint&, bool atOnce) override { toolTips.push_back(atOnce); }
    bool HasFrameworkWindow(TQRPlatformWindow* window) override { return window != nullptr && windowsHandle; }

    void Note(const std::string& what) { log.push_back(what); }

    std::vector<std::string> log;
    std::vector<int32> windowEvents;
    // Not owned: compare the addresses only, as a window may be gone by the time the test looks.
    std::vector<TQRPlatformWindow*> hovers;
    std::vector<bool> toolTips;
    std::vector<bool> corner;
    std::vector<TGWWindowMenuEntry> windowMenu;
    bool maximized = false;
    std::vector<int32> backgroundFlags;
    std::vector<std::pair<TQRRect, TQRRect>> screenChanges;
    int32 windowUpdates = 0;
    bool modalWindoid = false;
    bool windowsHandle = false;
    bool menuBarTakesKeys = false;
    bool layerWindow = false;
    int32 dialogAnswer = kGWDialogCancelled;
    int32 typeChoice = kGWChoiceUnavailable;
};
