/*
 * Shows a context menu through a replaceable service and carries out the item chosen from it.
 * TGWContextMenuCommand opens the menu with a TGWContextMenuTarget as its handler; that target
 * records the chosen item and waits for the message that the menu has closed. It then posts a
 * TGWContextMenuDoneCommand, which releases the menu and dispatches the choice to the part.
 */
#include "GWContextMenu.h"

#include "GWLeafPart.h"
#include "GWMessages.h"

namespace {

TGWContextMenuService* gService = nullptr;

} // namespace

// The handler a popped-up menu talks to.
class TGWContextMenuTarget final : public TGWHandler {
public:
    TGWContextMenuTarget(TQRMenuBase& menu, TGWLeafPart& part, const TQRPoint& point)
        : fMenu(&menu), fPart(&part), fPoint(point)
    {
    }

    ~TGWContextMenuTarget() override { ReleaseMenu(); }

    void Open()
    {
        // Registered before the service shows it. fListed makes Unlist undo this just once,
        // whether the menu closes first or the target goes first.
        QRRegisterMenu(fMenu.Get(), true);
        fListed = true;
        if (TGWContextMenuService* service = GWGetContextMenuService())
            service->PopUp(*fMenu.Get(), fPoint, *this);
    }

    bool HandleMessage(int32 type, IGWHandler*, void* data) override
    {
        switch (type) {
        case kGWMsgMenuItemChosen: fChosen = static_cast<const TGWMenuChoice*>(data)->command; return true;
        case kGWMsgMenuClosed:
            Unlist();
            // A menu can close without a choice: fChosen is then still -1 and the command
            // dispatches nothing.
            fPart->PostCommand(std::make_unique<TGWContextMenuDoneCommand>(*fPart.Get(), fChosen, *this));
            return true;
        default: return false;
        }
    }

    // The items follow the part's chain.
    void UpdateMenus() override { fPart->UpdateMenus(); }

    void ReleaseMenu() noexcept
    {
        Unlist();
        fMenu = nullptr;
    }

private:
    void Unlist() noexcept
    {
        if (fListed && fMenu)
            QRRegisterMenu(fMenu.Get(), false);
        fListed = false;
    }

    TQRCountedPtr<TQRMenuBase> fMenu;
    TQRCountedPtr<TGWLeafPart> fPart;
    TQRPoint fPoint;
    int32 fChosen = -1;
    bool fListed = false;
};

TGWContextMenuService::~TGWContextMenuService() = default;

void GWSetContextMenuService(TGWContextMenuService* service) noexcept
{
    // Kept as a plain pointer and not deleted here; with null, no menu is built or shown.
    gService = service;
}

TGWContextMenuService* GWGetContextMenuService() noexcept
{
    return gService;
}

void GWBuildContextMenu(int16 menuID, bool ghost, TQRCountedPtr<TQRMenuBase>& out)
{
    out = nullptr;
    if (gService)
        gService->BuildMenu(menuID, ghost, out);
}

TGWContextMenuCommand::TGWContextMenuCommand(TQRMenuBase& menu, TGWLeafPart& part, const TQRPoint& screenPoint)
    : TGWCommand(kGWContextMenuCommand, &part, false, false, nullptr)
{
    fTarget.Adopt(new TGWContextMenuTarget(menu, part, screenPoint));
}

TGWContextMenuCommand::~TGWContextMenuCommand() = default;

void TGWContextMenuCommand::Do()
{
    fTarget->Open();
}

TGWContextMenuDoneCommand::TGWContextMenuDoneCommand(TGWLeafPart& part, int32 chosen, TGWContextMenuTarget& target)
    : TGWCommand(kGWContextMenuCommand, &part, false, false, nullptr), fPart(&part), fChosen(chosen), fTarget(&target)
{
}

TGWContextMenuDoneCommand::~TGWContextMenuDoneCommand() = default;

void TGWContextMenuDoneCommand::Do()
{
    // The menu is let go before the chosen command is dispatched, so that command runs without it.
    fTarget->ReleaseMenu();
    fTarget = nullptr;
    if (fChosen != -1)
        fPart->DispatchCommand(fChosen);
}
