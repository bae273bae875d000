/*
 * Shows a toolbar entry's alternate tools as rows of a popup menu. The menu makes its own kind of
 * popup windoid, whose anchor is the toolbar entry. Each row finds its entry through that anchor
 * and its tool through the menu item's icon number, then borrows the entry's size and drawing.
 * Pressing a row and moving the mouse makes the tool current in the toolbar and starts dragging it
 * from there.
 */
#include "GWToolsMenu.h"

#include "GWFrameworkServices.h"
#include "GWPartRegistry.h"
#include "GWToolEntry.h"
#include "GWToolbarPart.h"
#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRRunLoop.h"

namespace {

constexpr const char* kSource = "gwf\\GWToolsMenu";
constexpr int32 kClickTaken = 3;

} // namespace

// ---- TGWToolsMenu ------------------------------------------------------------------------------

TGWToolsMenu::TGWToolsMenu() : TGWMenu(TGWMenuItemDescriptor{})
{
    SetDecorated(false);
}

void TGWToolsMenu::New(TGWMenuPtr& out)
{
    TQRCountedPtr<TGWToolsMenu> menu;
    QRNewCounted<TGWToolsMenu>(menu);
    out = menu.Get();
}

void TGWToolsMenu::CreatePopupWindoid(bool menuBar, TGWHandler* anchor, bool notify, bool post,
                                      TQRCountedPtr<IGWMenuWindoid>& out)
{
    GWNewMenuWindoid<TGWToolsPopupWindoid>(out, menuBar, *this, anchor, notify, post);
    // Callers can rely on a windoid in out: a creation that yields none ends in an exception.
    if (!out)
        QRThrow(kQRErrInternal, kSource, __LINE__);
}

// ---- TGWToolsPopupWindoid ----------------------------------------------------------------------

TGWToolsPopupWindoid::TGWToolsPopupWindoid(bool menuBar, TGWMenu& menu, TGWHandler* anchor, bool notify, bool post)
    : TGWPopupMenuWindoid(menuBar, menu, anchor, notify, post)
{
}

bool TGWToolsPopupWindoid::ContainsPoint(const TQRPoint& point)
{
    // The test is made in screen coordinates against the frame rectangle, so a point on the
    // windoid's frame counts as inside as well.
    TQRPoint screen = point;
    LocalToScreenPoint(screen);
    TQRRect frame;
    GetFrameRect(frame);
    return frame.Contains(screen);
}

// ---- TGWToolbarMenuItemPart --------------------------------------------------------------------

void TGWToolbarMenuItemPart::New(TQRCountedPtr<TGWToolbarMenuItemPart>& out)
{
    QRNewCounted<TGWToolbarMenuItemPart>(out);
}

const char* TGWToolbarMenuItemPart::GetClassName() const
{
    return kGWToolbarMenuItemPartClassName;
}

TGWToolEntry* TGWToolbarMenuItemPart::GetEntry() const
{
    IGWMenuWindoid* windoid = GetWindoid();
    // Null when the row is in no windoid, or when the anchor is not a tool entry. The other
    // methods have to allow for both.
    return windoid ? dynamic_cast<TGWToolEntry*>(windoid->GetAnchor()) : nullptr;
}

TGWToolInfo* TGWToolbarMenuItemPart::GetTool() const
{
    TGWToolEntry* entry = GetEntry();
    TGWMenu* item = GetMenuItem();
    // The item's icon number serves as the index of the alternate, so the menu's items must be
    // numbered to match the entry's alternates.
    return entry && item ? entry->GetAlternate(item->GetIconNumber()) : nullptr;
}

void TGWToolbarMenuItemPart::Measure(int32& width, int32& height)
{
    // A row without an entry measures 0 by 0.
    width = height = 0;
    if (TGWToolEntry* entry = GetEntry()) {
        const TQRRect rect = entry->GetRect(true, false);
        width = rect.Width();
        height = rect.Height();
    }
}

void TGWToolbarMenuItemPart::Draw(TQRPort& port, const TQRRect& area)
{
    TGWToolEntry* entry = GetEntry();
    TGWToolInfo* tool = GetTool();
    if (!entry || !tool)
        return;
    TQRRect bounds;
    GetBounds(bounds);
    // The entry's rectangle, shadow included, starts at the row's corner.
    const TQRRect rect = entry->GetRect(true, false);
    TQRRect image = entry->GetImageRect();
    // Image and entry rectangle move by the same offset, which keeps the margin between them. With
    // the entry at 100, its image at 104 and the row at 0, the offset is -100 and the image lands
    // at 4.
    image.Offset(bounds.left - rect.left, bounds.top - rect.top);
    for (int32 pass = 0; pass < kGWToolPassCount; ++pass)
        entry->Draw(port, area, *tool, image, pass, IsHilited(), false, false, false);
}

bool TGWToolbarMenuItemPart::GetToolTipText(const TQRPoint&, TQRString& out, TQRPoint& tipPoint)
{
    const TGWToolInfo* tool = GetTool();
    if (!tool)
        return false;
    GWGetToolHelpText(*tool, out);
    TQRRect bounds;
    GetBounds(bounds);
    // The tip points at the middle of the row's bottom edge: a row from 10 to 34 gives 22. It is
    // handed back in screen coordinates.
    tipPoint = {(bounds.left + bounds.right) / 2, bounds.bottom};
    LocalToScreenPoint(tipPoint);
    return true;
}

int32 TGWToolbarMenuItemPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    // The row may lose its popup while the press waits.
    TQRCountedPtr<TGWLeafPart> self(this);
    // Taken and held before the wait, because GetEntry depends on the popup, which may be gone
    // afterwards.
    TQRCountedPtr<TGWToolEntry> entry(GetEntry());
    TQRPoint position = point;
    LocalToScreenPoint(position);
    const bool moved = QRWaitMouseMoved(&position, nullptr, 0, nullptr);
    // Looked up only after the wait, so a popup that closed meanwhile gives null here and no drag
    // starts.
    const TGWToolInfo* tool = GetTool();
    TGWMenu* item = GetMenuItem();
    if (moved && item && item->IsEnabled() && entry && tool && entry->GetToolbar()) {
        TQRCountedPtr<TGWToolbarPart> toolbar(entry->GetToolbar());
        // The tool becomes current before DragTool is called, since the drag is given the entry
        // and not the tool.
        entry->MakeCurrent(tool->command);
        toolbar->InvalidateRect(entry->GetBounds());
        TQRPoint local = position;
        toolbar->ScreenToLocalPoint(local);
        // DragTool may return null. Otherwise ownership of the command passes to the queue.
        if (TGWCommand* drag = toolbar->DragTool(*entry.Get(), local))
            toolbar->PostCommand(std::unique_ptr<TGWCommand>(drag));
    }
    // The inherited handling runs whether or not a drag was posted.
    TGWMenuItemPart::TakeClick(point, modifiers);
    return kClickTaken;
}

void TGWToolbarMenuItemPart::AdjustCursor(const TQRPoint& point, uint32)
{
    MouseOver(point);
    TQRPoint screen = point;
    LocalToScreenPoint(screen);
    GWFrameworkServices().UpdateToolTip(screen, true);
}
