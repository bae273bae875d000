// A part's context menu: the menu service that builds and pops up menus (the framework's menus
// implement it), and the two commands that show the menu and deliver its choice.
//
// The popped-up menu's target is a small handler that keeps the menu, the part, the point and
// the chosen command; it lives as long as something refers to it (the menu while it is up, the
// done command until it ran), and it takes the menu out of the menu list when it goes.
#pragma once

#include "GWCommandHandler.h"
#include "QRMenuBase.h"
#include "QRRect.h"

class TGWLeafPart;

constexpr int32 kGWContextMenuCommand = 3211;

// The data of kGWMsgMenuItemChosen, and of kGWMsgMenuClosed with -1 and -1.
struct TGWMenuChoice {
    // The row in its popup.
    int32 item;
    int32 command; // -1 when the item has none
    TQRCountedPtr<TQRMenuBase> menu;
};

class TGWContextMenuService {
public:
    virtual ~TGWContextMenuService();
    // The menu of the id, first as a ghost menu when asked, through the resource chain as it
    // stands; out stays empty when no menu can be built.
    virtual void BuildMenu(int16 menuID, bool ghost, TQRCountedPtr<TQRMenuBase>& out) = 0;
    // Pops the menu up at a screen point. The target receives kGWMsgMenuItemChosen with the
    // choice, then kGWMsgMenuClosed; the service holds a reference to it in between.
    virtual void PopUp(TQRMenuBase& menu, const TQRPoint& screenPoint, TGWHandler& target) = 0;
};

// Not owned; none: no context menus.
void GWSetContextMenuService(TGWContextMenuService* service) noexcept;
TGWContextMenuService* GWGetContextMenuService() noexcept;
// The service's menu, or nothing without a service.
void GWBuildContextMenu(int16 menuID, bool ghost, TQRCountedPtr<TQRMenuBase>& out);

class TGWContextMenuTarget;

// Posted by a part to show its menu; the part's handler performs it.
class TGWContextMenuCommand : public TGWCommand {
public:
    TGWContextMenuCommand(TQRMenuBase& menu, TGWLeafPart& part, const TQRPoint& screenPoint);
    ~TGWContextMenuCommand() override;

    // Enters the menu in the menu list and pops it up.
    void Do() override;

private:
    TQRCountedPtr<TGWContextMenuTarget> fTarget;
};

// Posted when the menu closed: performs the chosen command through the part's handler.
class TGWContextMenuDoneCommand : public TGWCommand {
public:
    TGWContextMenuDoneCommand(TGWLeafPart& part, int32 chosen, TGWContextMenuTarget& target);
    ~TGWContextMenuDoneCommand() override;

    void Do() override;

private:
    TQRCountedPtr<TGWLeafPart> fPart;
    int32 fChosen;
    TQRCountedPtr<TGWContextMenuTarget> fTarget;
};
