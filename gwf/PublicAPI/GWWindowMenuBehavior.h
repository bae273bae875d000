// The keeper of the Window menu, one of the application's behaviours: below the menu's own
// commands it lists the windows the framework shows there and the open documents, rebuilt when
// marked, and enables the menu at every update. Choosing a window's item brings it forward;
// 1069 turns the maximized-documents mode over.
#pragma once

#include "GWBehavior.h"

class TGWApplication;

constexpr TQRFourCC kGWWindowMenuBehaviorID = 'WMnu';
// The window menu's commands: tile, cascade and the like, and the maximized-documents mode.
constexpr int32 kGWWindowMenuCommands[] = {1062, 1065, 1061, 1066, 1067};
constexpr int32 kGWCmdMaximizeDocuments = 1069;

class TGWWindowMenuBehavior final : public TGWBehavior {
public:
    TGWWindowMenuBehavior(TGWApplication& application, int16 menuID);

    // The items are made again at the next menu update.
    void Invalidate() noexcept { fBuilt = false; }
    // The menu was loaded anew: its own items are counted again before the next build.
    void MenuReloaded() noexcept
    {
        fFirstItem = -1;
        fBuilt = false;
    }
    // The first item the behaviour made (1-based), or -1 before the first build.
    int32 GetFirstItem() const noexcept { return fFirstItem; }

    void UpdateMenus() override;
    bool DoCommand(int32 command) override;

private:
    void Build();
    // The command of the item at the window's 0-based index.
    int32 ItemCommand(int16 index) const;

    TGWApplication& fApplication;
    int16 fMenuID;
    int32 fFirstItem = -1;
    bool fBuilt = false;
};
