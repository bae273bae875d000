/*
 * Builds, lays out, places and runs popup menus and the menu bar as windoids of the desktop's menu
 * layer. AddItem and AddItemPart fill fRows, FinishBuilding lays the rows out, and Position or
 * ShowMenuBar then sets the frame. A popup keeps its rows in fScroller; the bar has no scroller
 * and keeps its titles in the content part, so much of the code branches on fMenuBar or a null
 * fScroller. While the button is held, TGWMenuTracker feeds the mouse to the part under it and
 * ends with the layer's MouseUp. Choices and closings go to fAnchor as messages.
 */
#include "GWPopupMenuWindoid.h"

#include "GWApplicationInterface.h"
#include "GWCommandHandler.h"
#include "GWDesktopWindow.h"
#include "GWFrameworkServices.h"
#include "GWGhostMenu.h"
#include "GWMenuBar.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWScrollPart.h"
#include "QRColorScheme.h"
#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRRunLoop.h"

#include <algorithm>
#include <climits>

namespace {

// Character codes, compared with an event's charCode in HandleKeyDown.
constexpr int16 kKeyEscape = 27;
constexpr int16 kKeyAltOrFunction = 16;
constexpr int16 kKeyLeft = 28;
constexpr int16 kKeyRight = 29;
constexpr int16 kKeyUp = 30;
constexpr int16 kKeyDown = 31;
constexpr int32 kClickTaken = 3;
// Room around the rows inside the frame: the skin's border.
constexpr int32 kContentLeft = 5;
constexpr int32 kContentTop = 4;
// Twice kContentLeft and twice kContentTop, one inset for each side, so these must change together
// with the insets.
constexpr int32 kExtraWidth = 10;
constexpr int32 kExtraHeight = 8;
// Between the monitor's top and bottom and a popup; also how far an upward popup reaches
// below its point.
constexpr int32 kMonitorInset = 5;
// Titles of the bar.
constexpr int32 kTitleStart = 15;
constexpr int32 kTitlePadding = 10;
// Between two rows while the mouse rests on a scroll arrow, so that the scrolling shows.
constexpr uint32 kHoverScrollTicks = 4;

TGWPopupMenuHost gHost;
TGWPopupContextMenus gContextMenus;

TQRRect BoundsInParentOf(TGWLeafPart& part)
{
    TQRRect bounds;
    part.GetBoundsToParent(bounds);
    return bounds;
}

// Gives null when there is no layer window, so callers test the result before using it.
TGWMenuLayer* MenuLayer()
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    return layer ? layer->GetMenuHost() : nullptr;
}

// Holds a reference to the anchor while it handles the message, because the handler may let go of
// the menu and of its own last owner. A null anchor gets no message.
void SendToAnchor(TGWHandler* anchor, int32 message, IGWHandler* sender, TGWMenuChoice* choice)
{
    TQRCountedPtr<TGWHandler> keep(anchor);
    if (keep)
        keep->HandleMessage(message, sender, choice);
}

} // namespace

// ---- Scroll arrows ------------------------------------------------------------------------------

TGWMenuScrollArrowPart::TGWMenuScrollArrowPart(bool up, TGWPopupMenuWindoid& windoid) : fUp(up), fWindoid(&windoid)
{
    SetTargetable(false);
    SetImageID(up ? kGWMenuArrowUpImage : kGWMenuArrowDownImage);
}

TGWMenuScrollArrowPart::~TGWMenuScrollArrowPart() = default;

// Centres the image in the part's bounds. Subtracting the image's own left and top allows for an
// image whose bounds do not start at zero: an image 20 wide in a part 100 wide ends up 40 from the
// left edge.
void TGWMenuScrollArrowPart::GetImageBounds(TQRRect& out)
{
    TQRRect image = {0, 0, 0, 0};
    const_cast<TQRImageRef&>(GetImageRef()).GetBounds(image);
    TQRRect bounds;
    GetBounds(bounds);
    out = image;
    out.Offset(bounds.left + (bounds.Width() - image.Width()) / 2 - image.left,
               bounds.top + (bounds.Height() - image.Height()) / 2 - image.top);
}

// Scrolls one row per turn and does not return until the mouse leaves the arrow, the arrow is
// hidden or no rows are left that way. Both the arrow and the windoid are held by counted
// references, since closing the menu in the meantime could otherwise free them under the loop.
void TGWMenuScrollArrowPart::ScrollWhileOver()
{
    if (!fWindoid || !IsShownFlag())
        return;
    TQRCountedPtr<TGWPopupMenuWindoid> windoid(fWindoid);
    TQRCountedPtr<TGWLeafPart> keep(this);
    windoid->Hilite(nullptr, true);
    for (;;) {
        TQRPoint mouse;
        QRGetMousePosition(mouse);
        ScreenToLocalPoint(mouse);
        TQRRect bounds;
        GetBounds(bounds);
        // fWindoid is tested again on each turn because Detach clears it through ForgetWindoid.
        // ScrollRows comes last in the condition since it moves the rows, which may happen only
        // while the other tests hold.
        if (!fWindoid || !IsShownFlag() || !bounds.Contains(mouse) || !windoid->ScrollRows(fUp))
            return;
        TQRRect now;
        now.SetInverted();
        windoid->InvalidateRectUpward(now);
        QRDelayTicks(kHoverScrollTicks);
    }
}

void TGWMenuScrollArrowPart::AdjustCursor(const TQRPoint&, uint32)
{
    ScrollWhileOver();
}

void TGWMenuScrollArrowPart::CursorWithin(const TQRPoint&, uint32)
{
    ScrollWhileOver();
}

// A click on an arrow chooses nothing. It drops the hilite and counts as taken, even when the
// windoid has already been forgotten.
int32 TGWMenuScrollArrowPart::TakeClick(const TQRPoint&, uint32)
{
    if (fWindoid)
        fWindoid->Hilite(nullptr, true);
    return kClickTaken;
}

// ---- Construction -------------------------------------------------------------------------------

TGWPopupMenuWindoid::TGWPopupMenuWindoid(bool menuBar, TGWMenu& menu, TGWHandler* anchor, bool notify, bool post)
    : TGWWindoidPart(kGWLayerMenu), fMenuBar(menuBar), fStyle(menu.GetPopupStyle()), fMenu(&menu), fAnchor(anchor),
      fNotify(notify), fPost(post)
{
    SetMInv(menuBar);
    SetPErB(false);
    const TQRColorScheme& scheme = QRGlobalColorScheme;
    if (menuBar) {
        // The order of the three styles matters: GetColorStyle finds them by style number minus
        // one.
        fStyles[0] = {scheme.GetColor(3), scheme.GetColor(5), 1.0f};
        fStyles[1] = {kQRBlack, scheme.GetColor(5), 0.2f};
        fStyles[2] = {kQRWhite, scheme.GetColor(5), 1.0f};
    } else {
        fStyles[0] = {scheme.GetColor(3), scheme.GetColor(3), 0.7f};
        fStyles[1] = {kQRWhite, scheme.GetColor(4), 0.3f};
        fStyles[2] = {kQRBlack, scheme.GetColor(3), 0.3f};
        TGWBody::Create(fFrameSkin);
        fFrameSkin->Load(kGWPopupFrameBody);
        TGWScrollPart::Create(fScroller);
        fScroller->SetEdgeBinding({true, true, true, true});
        fScroller->SetEraseUnused(false);
        TGWWindoidPart::AddChild(fScroller.Get());
    }
    SetTargetable(false);
    if (IGWApplication* application = GWGetCurrentApplication()) {
        SetOwner(application->GetApplicationOwner());
        SetNextHandler(application->GetApplicationHandler());
    }
    SetSizeLimits({0, 0, INT_MAX, INT_MAX});
    // Popups place themselves; the first show must not move them.
    SetPlaced(true);
    SetZoomState(menuBar ? kGWZoomMaximized : kGWZoomNormal);
    // The bar sits where it is shown, at the desktop's top edge.
    if (menuBar)
        SetForceOnScreen(false);
    if (!menuBar)
        SetRegionMode(1);
}

TGWPopupMenuWindoid::~TGWPopupMenuWindoid() = default;

const char* TGWPopupMenuWindoid::GetClassName() const
{
    return kGWWindoidPartClassName;
}

// ---- Building -----------------------------------------------------------------------------------

void TGWPopupMenuWindoid::AddItem(TGWMenu& item)
{
    TQRCountedPtr<TGWMenuItemPart> part;
    if (!item.GetPartClassName().IsEmpty()) {
        // A menu item may name its own part class. The registry can make parts of other kinds, so
        // the result is cast and a part that is not a menu item part ends in an exception instead
        // of a row.
        TQRCountedPtr<TGWLeafPart> made;
        TGWPartRegistry::Create(item.GetPartClassName(), 0, made, true);
        part = dynamic_cast<TGWMenuItemPart*>(made.Get());
        if (!part)
            QR_THROW(kQRErrInternal);
    } else {
        QRNewCounted<TGWMenuItemPart>(part);
    }
    part->SetMenuItem(TGWMenuPtr(&item));
    AddItemPart(part.Get());
}

// Adds the part as a child first, which for a popup places it in the scroller, then ties it to
// this windoid. The position in fRows is the row index that hiliting, scrolling and key handling
// use, so parts must be added in display order.
void TGWPopupMenuWindoid::AddItemPart(TGWMenuItemPart* part)
{
    AddChild(part);
    part->SetWindoid(this);
    part->SetTitle(fMenuBar);
    if (fMenuBar) {
        TQRCountedPtr<TGWBody> skin;
        TGWBody::Create(skin);
        skin->Load(kGWTitleHiliteBody);
        part->SetTitleSkin(skin);
    }
    fRows.emplace_back(part);
}

void TGWPopupMenuWindoid::FinishBuilding(int32 minimumWidth)
{
    // Kept in the field because Position lays the rows out again each time and needs the same
    // minimum.
    fMinimumWidth = minimumWidth;
    LayoutItems();
}

uint32 TGWPopupMenuWindoid::LayoutItems()
{
    if (fMenuBar)
        LayoutBar();
    else
        LayoutPopup();
    return uint32(fRows.size());
}

// Reads the style afresh from the menu before swapping, so that an earlier flip is undone and not
// swapped a second time. A flipped popup, one that opens upward, has its top and bottom margins
// exchanged.
void TGWPopupMenuWindoid::ReadPopupStyle(bool flipped)
{
    fFlipped = flipped;
    if (fMenu)
        fStyle = fMenu->GetPopupStyle();
    if (flipped)
        std::swap(fStyle.top, fStyle.bottom);
}

void TGWPopupMenuWindoid::LayoutPopup()
{
    // Measures all rows before placing any, because each row gets the width of the widest one.
    // With a minimum of 80 and rows measuring 60 and 120, both rows become 120 wide.
    int32 width = fMinimumWidth;
    int32 height = 0;
    std::vector<TQRPoint> sizes;
    for (const TQRCountedPtr<TGWMenuItemPart>& row : fRows) {
        TQRPoint size;
        row->Measure(size.x, size.y);
        sizes.push_back(size);
        width = std::max(width, size.x);
        height += size.y;
    }
    int32 y = 0;
    for (size_t i = 0; i < fRows.size(); ++i) {
        fRows[i]->SetBounds({0, y, width, y + sizes[i].y}, false, false);
        y += sizes[i].y + fStyle.spacing;
    }
    TQRRect frame;
    GetFrameRect(frame);
    // The frame grows from its present top left corner, so laying out changes the size but leaves
    // the place to Position.
    frame.right = frame.left + fStyle.left + width + fStyle.right + kExtraWidth;
    frame.bottom = frame.top + fStyle.top + height + fStyle.bottom + kExtraHeight;
    SetFrameRect(frame, true, true);
    const int32 left = fStyle.left + kContentLeft;
    const int32 top = fStyle.top + kContentTop;
    fScroller->SetBounds({left, top, left + width, top + height}, true, false);
    fScroller->UpdateContentBounds(false);
}

void TGWPopupMenuWindoid::LayoutBar()
{
    TQRRect bar = BoundsInParentOf(*GetContentPart());
    // Without extras, or with extras as wide as the bar, the space stays unlimited and the titles
    // form a single row. Otherwise the titles must end before the width the extras take.
    int32 space = INT_MAX;
    TQRRect extras;
    GWGetMenuBarExtrasRect(extras);
    if (!extras.IsEmpty() && extras.Width() < bar.Width())
        space = bar.Width() - extras.Width();
    int32 rowHeight = fMinimumBarHeight;
    std::vector<TQRPoint> sizes;
    for (const TQRCountedPtr<TGWMenuItemPart>& title : fRows) {
        TQRPoint size;
        title->Measure(size.x, size.y);
        size.x += kTitlePadding;
        sizes.push_back(size);
        rowHeight = std::max(rowHeight, size.y);
    }
    int32 x = kTitleStart;
    int32 y = 0;
    int32 bottom = 0;
    for (size_t i = 0; i < fRows.size(); ++i) {
        // Wraps to a new row when the title would pass the space. With a space of 200 and three
        // titles 70 wide, the first two start at 15 and 85; the third would end at 225, so it goes
        // to 15 in the next row. The second test keeps a title that is wider than the space from
        // wrapping again when it already starts a row.
        if (x + sizes[i].x > space && x > kTitleStart) {
            x = kTitleStart;
            y += rowHeight;
        }
        fRows[i]->SetBounds({x, y, x + sizes[i].x, y + sizes[i].y}, true, false);
        x += sizes[i].x;
        bottom = std::max(bottom, y + sizes[i].y);
    }
    TQRRect frame;
    GetFrameRect(frame);
    frame.bottom = frame.top + bottom;
    SetFrameRect(frame, true, true);
}

// ---- Placing ------------------------------------------------------------------------------------

void TGWPopupMenuWindoid::Position(const TQRPoint& point, int32 mode)
{
    // Undoes what an earlier showing left behind. The arrows are hidden first, while fStyle still
    // holds the margins of that showing; then the unflipped style is read and the full size laid
    // out again.
    ShowScrollArrows(false, false);
    ReadPopupStyle(false);
    LayoutItems();
    fScrolling = false;
    TQRRect frame;
    GetFrameRect(frame);
    frame.Offset(point.x - frame.left, point.y - frame.top);
    SetFrameRect(frame, false, true);
    // The bar is only moved to the point; fitting to the monitor, flipping and scrolling apply to
    // popups, which have a scroller.
    if (fMenuBar)
        return;
    TGWDesktopWindow* layer = GWGetLayerWindow();
    TQRRect monitor;
    // Stays inverted when there is no layer window, and the test before the fitting then skips it.
    monitor.SetInverted();
    if (layer) {
        layer->GetMonitorRect(monitor, point);
        TQRRect desktop;
        layer->GetDesktopRect(desktop);
        layer->LocalToScreenRect(desktop);
        // Only the monitor that is the desktop itself has the bar to avoid. kGWPositionOverBar,
        // which PopUpAt passes, lets a popup cover it.
        if (monitor == desktop && mode != kGWPositionOverBar) {
            TQRRect below;
            layer->GetRectBelowMenuBar(below);
            layer->LocalToScreenRect(below);
            monitor.top = std::max(monitor.top, below.top);
        }
    }
    if (monitor.left < monitor.right && monitor.top < monitor.bottom) {
        monitor.top += kMonitorInset;
        monitor.bottom -= kMonitorInset;
        // The left edge is corrected after the right one, so a popup wider than the monitor keeps
        // its left side in view.
        if (frame.right > monitor.right)
            frame.Offset(monitor.right - frame.right, 0);
        if (frame.left < monitor.left)
            frame.Offset(monitor.left - frame.left, 0);
        const int32 height = frame.Height();
        if (frame.bottom > monitor.bottom) {
            // Opens upward only if the whole height fits above the point. On a monitor from 0 to
            // 768, inset to 5 and 763, a popup 200 high at 700 would end at 900; since 700 - 200
            // is above 5 it moves up by 195 and spans 505 to 705.
            if (frame.top - height > monitor.top) {
                frame.Offset(0, -(height - kMonitorInset));
                ReadPopupStyle(true);
                // The exchanged margins leave the frame's height as it was, so only the scroller's
                // top has to move.
                TQRRect content = BoundsInParentOf(*fScroller.Get());
                content.Offset(0, fStyle.top + kContentTop - content.top);
                fScroller->SetBounds(content, true, false);
            }
        } else if (frame.top < monitor.top) {
            frame.Offset(0, height);
        }
        if (frame.bottom > monitor.bottom) {
            // The popup fits neither way and is cut at the monitor's bottom. fFirstVisible is the
            // first row shown and fLastVisible is one past the last: rows of 20 in a frame 110
            // high give 0 and 5. Only whole rows are counted.
            fScrolling = true;
            frame.bottom = monitor.bottom;
            fFirstVisible = 0;
            int32 fitted = 0;
            size_t count = 0;
            for (; count < fRows.size(); ++count) {
                const int32 rowHeight = BoundsInParentOf(*fRows[count].Get()).Height();
                if (fitted + rowHeight > frame.Height())
                    break;
                fitted += rowHeight;
            }
            fLastVisible = int32(count);
            frame.bottom = frame.top + fitted + 2;
        }
    }
    // The final frame must be set before the arrows are shown, because the lower arrow is placed
    // from the content part's bottom.
    SetFrameRect(frame, true, true);
    if (fScrolling)
        ShowScrollArrows(false, true);
    BringToFront();
    // Returns to the first row, since the scroller may still stand where an earlier showing left
    // it.
    const TQRPoint back = {0, -fScroller->GetScrollPosition().y};
    fScroller->ScrollBy(back, false);
}

void TGWPopupMenuWindoid::PopUpAt(const TQRPoint& screenPoint)
{
    Position(screenPoint, kGWPositionOverBar);
    Show(true, false);
    BringToFront();
    Invalidate();
}

void TGWPopupMenuWindoid::ShowMenuBar(int32 offset)
{
    // Only the height is taken from the present frame; place and width come from the desktop.
    TQRRect frame;
    GetFrameRect(frame);
    if (TGWDesktopWindow* layer = GWGetLayerWindow()) {
        TQRRect desktop;
        layer->GetDesktopRect(desktop);
        layer->LocalToScreenRect(desktop);
        frame = {desktop.left, desktop.top + offset, desktop.right, desktop.top + offset + frame.Height()};
    }
    SetFrameRect(frame, true, true);
    // Must follow the new frame: LayoutBar wraps the titles by the bar's width and then sets the
    // height to match.
    LayoutItems();
    Show(true, false);
    Invalidate();
}

void TGWPopupMenuWindoid::SetDecorated(bool decorated)
{
    fDecorated = decorated;
    SetHasShadow(decorated);
    if (!decorated)
        SetRegionMode(0);
}

// ---- Hilite -------------------------------------------------------------------------------------

bool TGWPopupMenuWindoid::Hilite(TGWMenuItemPart* part, bool open)
{
    // Nothing is redrawn and false is returned when the part already has the hilite, so callers
    // can tell whether anything changed.
    if (part == fHilited.Get())
        return false;
    // fHilited is emptied before the old row is told, so code called from SetHilite does not find
    // the old row still recorded as hilited.
    TQRCountedPtr<TGWMenuItemPart> old = std::move(fHilited);
    if (old)
        old->SetHilite(false, true);
    fHilited = part;
    if (part)
        part->SetHilite(true, open);
    Invalidate();
    return true;
}

bool TGWPopupMenuWindoid::HiliteAt(int32 index, bool open)
{
    // An index outside the rows, such as the -1 of a failed search, clears the hilite.
    return Hilite(index >= 0 && index < int32(fRows.size()) ? fRows[size_t(index)].Get() : nullptr, open);
}

TGWMenu* TGWPopupMenuWindoid::GetHilitedItem()
{
    return fHilited ? fHilited->GetMenuItem() : nullptr;
}

// Starting from -1 makes row 0 the first candidate, and leading separators are passed over. If no
// row can be selected, nothing is hilited.
void TGWPopupMenuWindoid::ShowWithFirstRow()
{
    Show(true, false);
    BringToFront();
    HiliteAt(NextSelectable(-1, 1), false);
}

TGWNodePart* TGWPopupMenuWindoid::GetTitleParent()
{
    return fScroller ? static_cast<TGWNodePart*>(fScroller.Get()) : GetContentPart();
}

int32 TGWPopupMenuWindoid::IndexOfHilited() const
{
    for (size_t i = 0; i < fRows.size(); ++i)
        if (fRows[i].Get() == fHilited.Get())
            return int32(i);
    return -1;
}

// Looks from the given row in steps of 1 or -1, wrapping at both ends, for a row that has an item
// and is no separator. A row passed as the start is tried last, so it comes back itself if it is
// the only candidate; -1 means there is none.
int32 TGWPopupMenuWindoid::NextSelectable(int32 from, int32 step) const
{
    const int32 count = int32(fRows.size());
    if (count == 0)
        return -1;
    int32 index = from;
    for (int32 i = 0; i < count; ++i) {
        // Adding count before the second remainder keeps the index from going negative. With 5
        // rows, a step of -1 from row 0 gives -1, then 4.
        index = ((index + step) % count + count) % count;
        TGWMenu* item = fRows[size_t(index)]->GetMenuItem();
        if (item && !item->IsSeparator())
            return index;
    }
    return -1;
}

// ---- Closing ------------------------------------------------------------------------------------

void TGWPopupMenuWindoid::CloseMenu()
{
    if (IsShownFlag()) {
        // The anchor is told while the windoid is still shown. Hiding a popup clears the shown
        // flag, so closing it a second time sends no second message. The bar stays on screen and
        // only loses its hilite.
        if (fAnchor && fNotify) {
            TGWMenuChoice closed = {-1, -1, TQRCountedPtr<TQRMenuBase>(fMenu)};
            SendToAnchor(fAnchor.Get(), kGWMsgMenuClosed, this, &closed);
        }
        if (!fMenuBar)
            Show(false, false);
    }
    Hilite(nullptr, true);
}

// Closes the whole chain of menus through the menu object. After Discard or Detach has cleared
// fMenu, only this windoid can be closed.
void TGWPopupMenuWindoid::CloseCascade()
{
    if (fMenu)
        fMenu->CloseChain();
    else
        CloseMenu();
}

void TGWPopupMenuWindoid::Close()
{
    // Closing may drop the last outside reference, so the windoid holds itself until the base
    // class has finished.
    TQRCountedPtr<TGWPopupMenuWindoid> keep(this);
    CloseMenu();
    TGWWindoidPart::Close();
}

void TGWPopupMenuWindoid::Discard()
{
    TQRCountedPtr<TGWPopupMenuWindoid> keep(this);
    // With the menu cleared first, the message that CloseMenu may send carries no menu. The
    // layer's list of open menus is updated only after the closing.
    fMenu = nullptr;
    Close();
    if (TGWMenuLayer* host = MenuLayer())
        host->RemoveOpenMenu(this);
}

void TGWPopupMenuWindoid::Detach()
{
    // Rows and arrows can outlive the windoid through other references, so their pointers back to
    // it are cleared before they are released. An arrow that is still in ScrollWhileOver stops on
    // seeing this.
    for (const TQRCountedPtr<TGWMenuItemPart>& row : fRows)
        row->SetWindoid(nullptr);
    fRows.clear();
    fHilited = nullptr;
    for (TQRCountedPtr<TGWMenuScrollArrowPart>* arrow : {&fUpArrow, &fDownArrow}) {
        if (*arrow)
            (*arrow)->ForgetWindoid();
        *arrow = nullptr;
    }
    fScroller = nullptr;
    fAnchor = nullptr;
    fFrameSkin = nullptr;
    fMenu = nullptr;
    TGWWindoidPart::Detach();
}

void TGWPopupMenuWindoid::Maximize()
{
    if (!fMenuBar) {
        TGWWindoidPart::Maximize();
        return;
    }
    // The bar is maximized in width only and keeps its top and bottom, since its height follows
    // from its rows of titles.
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return;
    TQRRect desktop;
    layer->GetDesktopRect(desktop);
    layer->LocalToScreenRect(desktop);
    TQRRect frame;
    GetFrameRect(frame);
    frame.left = desktop.left;
    frame.right = desktop.right;
    SetFrameRect(frame, true, true);
}

// ---- Scrolling ----------------------------------------------------------------------------------

TGWMenuScrollArrowPart* TGWPopupMenuWindoid::Arrow(bool up)
{
    TQRCountedPtr<TGWMenuScrollArrowPart>& arrow = up ? fUpArrow : fDownArrow;
    // An arrow is made the first time it is needed and takes the size of the first row, so without
    // rows the result is null. It starts hidden, which makes ShowScrollArrows see a change and
    // place it.
    if (!arrow && !fRows.empty()) {
        arrow.Adopt(new TGWMenuScrollArrowPart(up, *this));
        const TQRRect row = BoundsInParentOf(*fRows.front().Get());
        arrow->SetBounds({0, 0, row.Width(), row.Height()}, false, false);
        arrow->SetShown(false, false);
        // Not added through AddChild, which would put the arrow into the scroller, where it would
        // move with the rows.
        AddFramePart(arrow.Get(), false);
    }
    return arrow.Get();
}

// Puts the scroller's top or bottom edge at the given distance from the content block's edge, to
// make room for an arrow or to give the room back.
void TGWPopupMenuWindoid::SetContentEdge(bool top, int32 room)
{
    TQRRect content = BoundsInParentOf(*fScroller.Get());
    const TQRRect frame = LocalBoundsOfContent();
    if (top) {
        // Scrolls by the distance the edge moved so that the rows stay where they are on screen.
        // If the edge goes from 4 to 20 for an arrow 20 high, the rows are scrolled by 16.
        const int32 moved = frame.top + room - content.top;
        content.top += moved;
        fScroller->SetBounds(content, true, false);
        fScroller->ScrollBy({0, moved}, false);
    } else {
        content.bottom = frame.bottom - room;
        fScroller->SetBounds(content, true, false);
    }
}

TQRRect TGWPopupMenuWindoid::LocalBoundsOfContent()
{
    const TQRRect content = BoundsInParentOf(*GetContentPart());
    return {0, 0, content.Width(), content.Height()};
}

void TGWPopupMenuWindoid::ShowScrollArrows(bool up, bool down)
{
    if (!fScroller)
        return;
    const TQRRect contentNode = BoundsInParentOf(*GetContentPart());
    for (bool isUp : {true, false}) {
        const bool show = isUp ? up : down;
        TGWMenuScrollArrowPart* arrow = show ? Arrow(isUp) : (isUp ? fUpArrow.Get() : fDownArrow.Get());
        // Arrows already in the wanted state are skipped, so callers may ask for the same state
        // repeatedly.
        if (!arrow || arrow->IsShownFlag() == show)
            continue;
        const int32 height = BoundsInParentOf(*arrow).Height();
        if (show) {
            TQRRect bounds = BoundsInParentOf(*arrow);
            const int32 y = isUp ? contentNode.top : contentNode.bottom - height;
            bounds.Offset(contentNode.left - bounds.left, y - bounds.top);
            arrow->SetBounds(bounds, true, false);
        }
        arrow->SetShown(show, false);
        // A hidden arrow gives its room back to the normal margin, taken from the current style;
        // the style must therefore not change before the arrows are hidden.
        const int32 margin = isUp ? fStyle.top + kContentTop : fStyle.bottom + kContentTop;
        SetContentEdge(isUp, show ? height : margin);
    }
}

bool TGWPopupMenuWindoid::ScrollRows(bool up)
{
    const int32 count = int32(fRows.size());
    // At either end nothing moves. The arrow for the end that was reached is hidden here, and the
    // false result ends the loop in ScrollWhileOver.
    if ((up && fFirstVisible <= 0) || (!up && fLastVisible >= count)) {
        ShowScrollArrows(fFirstVisible > 0, fLastVisible < count);
        Invalidate();
        return false;
    }
    // The distance is the height of the row about to appear. With rows 0 to 4 showing,
    // fLastVisible is 5, so scrolling down measures row 5 and the range becomes 1 to 6, the 6 not
    // included.
    const int32 boundary = up ? fFirstVisible - 1 : fLastVisible;
    const int32 height = BoundsInParentOf(*fRows[size_t(boundary)].Get()).Height() + fStyle.spacing;
    fScroller->ScrollBy({0, up ? -height : height}, false);
    fFirstVisible += up ? -1 : 1;
    fLastVisible += up ? -1 : 1;
    ShowScrollArrows(true, true);
    Invalidate();
    return true;
}

// ---- Keys and the mouse -------------------------------------------------------------------------

bool TGWPopupMenuWindoid::HandleKeyDown(TQREvent& event)
{
    // Built popups stay registered with the host while they are closed; a bar without an open
    // title leaves the keys to the popups opened elsewhere.
    if (!IsShownFlag() || (fMenuBar && !fHilited))
        return false;
    // The hilited row gets the key first, so it can use keys that would otherwise move the hilite
    // or close the cascade here.
    if (fHilited && fHilited->HandleKeyDown(event))
        return true;
    const int16 key = event.charCode;
    if (key == kKeyEscape || key == kKeyAltOrFunction) {
        CloseCascade();
        return true;
    }
    const int32 previous = fMenuBar ? kKeyLeft : kKeyUp;
    const int32 next = fMenuBar ? kKeyRight : kKeyDown;
    if (key != previous && key != next)
        return false;
    const int32 step = key == next ? 1 : -1;
    const int32 current = IndexOfHilited();
    if (current < 0) {
        if (fMenuBar)
            return false;
        // With nothing hilited, down starts before the first row and up starts at row 0, which
        // wraps to the last row.
        const int32 found = NextSelectable(step > 0 ? -1 : 0, step);
        return found >= 0 && HiliteAt(found, false);
    }
    const int32 found = NextSelectable(current, step);
    // Coming back to the same row means there is no other to go to, and the key is reported as not
    // handled.
    if (found < 0 || found == current)
        return false;
    // Moving along the bar asks for the next title to be opened, while moving within a popup only
    // hilites the row.
    return HiliteAt(found, fMenuBar);
}

bool TGWPopupMenuWindoid::MouseUp(TQREvent& event)
{
    if (fMenuBar)
        return false;
    TQRPoint local = event.screenPoint;
    ScreenToLocalPoint(local);
    TQRRect bounds;
    GetBounds(bounds);
    if (!bounds.Contains(local))
        return false;
    bool taken = false;
    // The first visible row that takes the release ends the search, so one release acts on one row
    // at most.
    for (const TQRCountedPtr<TGWMenuItemPart>& row : fRows)
        if (row->IsVisible() && row->TrackRelease(event.screenPoint)) {
            taken = true;
            break;
        }
    if (!taken)
        return false;
    // The hilite is read after the row has handled the release. If that cleared it, no choice is
    // sent, but the release still counts as handled.
    if (TGWMenu* item = GetHilitedItem())
        TellChoice(*item);
    return true;
}

void TGWPopupMenuWindoid::TellChoice(TGWMenu& item)
{
    // An item with items of its own leads to a submenu and is no choice.
    if (!fAnchor || !fMenu || item.CountItems() != 0)
        return;
    TGWMenuChoice choice = {fMenu->IndexOf(&item), item.GetCommand(), TQRCountedPtr<TQRMenuBase>(fMenu)};
    SendToAnchor(fAnchor.Get(), kGWMsgMenuItemChosen, this, &choice);
}

// ---- Drawing and the part -----------------------------------------------------------------------

const TGWMenuColorStyle& TGWPopupMenuWindoid::GetColorStyle(int32 style)
{
    // Style numbers beyond either end take the nearest style, and subtracting one turns the number
    // into an index of fStyles.
    return fStyles[std::clamp(style, kGWMenuStyleDisabled, kGWMenuStyleNormal) - 1];
}

void TGWPopupMenuWindoid::Draw(TQRPort& port, const TQRRect& area)
{
    TGWWindoidPart::Draw(port, area);
    // The shadow's picture needs the outline only, which the content block gives.
    if (!fDecorated || fMenuBar || !fFrameSkin || IsRenderingOffscreen())
        return;
    fFrameSkin->Layout(BoundsInParentOf(*GetContentPart()));
    fFrameSkin->Draw(port, area);
}

bool TGWPopupMenuWindoid::DrawsContentBlockOnlyOffscreen()
{
    // Offscreen a popup leaves its skin out and erases nothing; the bar draws its titles.
    return !fMenuBar && !GetPErB() && !HasDocumentLook();
}

bool TGWPopupMenuWindoid::AddsNothingToBlock(TGWLeafPart& part, const TQRRect& block)
{
    // An arrow lying wholly inside the block does not change the popup's outline.
    if (&part == fUpArrow.Get() || &part == fDownArrow.Get())
        return block.ContainsRect(BoundsInParentOf(part));
    return TGWWindoidPart::AddsNothingToBlock(part, block);
}

void TGWPopupMenuWindoid::DrawClipped(TQRPort& port, const TQRRect& area)
{
    // While a windoid renders itself into an offscreen the bar draws as a window does.
    if (fMenuBar && !TGWLayerDrawingState::IsHeld())
        TGWNodePart::DrawClipped(port, area);
    else
        TGWWindoidPart::DrawClipped(port, area);
}

void TGWPopupMenuWindoid::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    // A title clicked shows the states of now.
    if (fMenuBar)
        GWUpdateApplicationMenus();
    TGWNodePart::HitTest(result, point, modifiers);
}

void TGWPopupMenuWindoid::Invalidate()
{
    if (!fMenuBar) {
        TGWWindoidPart::Invalidate();
        return;
    }
    // Only the titles are marked for drawing, not the bar's whole area.
    for (const TQRCountedPtr<TGWMenuItemPart>& title : fRows)
        title->Invalidate();
}

void TGWPopupMenuWindoid::AddChild(TGWLeafPart* child)
{
    // Children go to the scroller, which is how the rows come to scroll. The scroller itself must
    // go to the base class, as it would otherwise be added to itself.
    if (fScroller && child != fScroller.Get())
        fScroller->AddChild(child);
    else
        TGWWindoidPart::AddChild(child);
}

void TGWPopupMenuWindoid::InsertChild(TGWLeafPart* child, TGWLeafPart* sibling)
{
    if (fScroller && child != fScroller.Get())
        fScroller->InsertChild(child, sibling);
    else
        TGWWindoidPart::InsertChild(child, sibling);
}

// ---- The tracker --------------------------------------------------------------------------------

namespace {

TGWCommandHandler* ApplicationHandler()
{
    IGWApplication* application = GWGetCurrentApplication();
    return application ? application->GetApplicationHandler() : nullptr;
}

} // namespace

TGWMenuTracker::TGWMenuTracker(const TQRPoint& screenPoint)
    : TGWTracker(kGWMenuTrackerNumber, ApplicationHandler(), false, false, nullptr, nullptr, nullptr, screenPoint,
                 false),
      fHost(MenuLayer())
{
    SetTrackBeforeThreshold(true);
}

TGWMenuTracker::~TGWMenuTracker()
{
    // Tracking that ends without a release leaves no menu open. After a release, the handling of
    // that release decides what closes.
    if (!fReleased && fHost)
        fHost->CloseOpenMenusExcept(nullptr);
    fHost = nullptr;
}

TGWCommand* TGWMenuTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool)
{
    if (fHost) {
        TQRPoint local = current;
        fHost->ScreenToLocalPoint(local);
        // AdjustCursor is called directly on the part under the mouse while the button is held.
        // This is also how a scroll arrow comes to scroll during a drag, and as that can close
        // menus the part is held meanwhile.
        if (TGWLeafPart* part = GWTopmostPartAt(*fHost.Get(), local)) {
            TQRCountedPtr<TGWLeafPart> keep(part);
            TQRPoint inPart = current;
            part->ScreenToLocalPoint(inPart);
            part->AdjustCursor(inPart, 0);
        }
    }
    Feedback(phase, current);
    return this;
}

void TGWMenuTracker::Feedback(int32 phase, const TQRPoint& screenPoint)
{
    if (!fHost)
        return;
    fHost->Invalidate();
    // Nothing paints while the button is held: the popups opened and hilited are drawn now.
    fHost->InvalidateRectUpward(kQRInvertedRect);
    if (phase != kGWTrackEnd)
        return;
    fReleased = true;
    TQREvent release;
    release.screenPoint = screenPoint;
    fHost->MouseUp(release);
}

// ---- The menu host ------------------------------------------------------------------------------

void TGWPopupMenuHost::CreatePopup(bool menuBar, TGWMenu& menu, TGWHandler* anchor, bool notify, bool post,
                                   TQRCountedPtr<IGWMenuWindoid>& out)
{
    GWNewMenuWindoid<TGWPopupMenuWindoid>(out, menuBar, menu, anchor, notify, post);
}

void GWEnterMenuLayer(TGWDesktopWindow& layer, TGWPopupMenuWindoid& windoid, TQRCountedPtr<IGWMenuWindoid>& out)
{
    // The layer must have a menu host here, since the result is used without a test.
    layer.AddToLayer(kGWLayerMenu, &windoid);
    layer.GetMenuHost()->AddOpenMenu(&windoid);
    out = &windoid;
}

void TGWPopupMenuHost::PostTracker(const TQRPoint& screenPoint)
{
    // Without an application handler no tracker is posted.
    if (TGWCommandHandler* handler = ApplicationHandler())
        handler->PostCommand(std::make_unique<TGWMenuTracker>(screenPoint));
}

TGWNodePart* TGWPopupMenuHost::GetHostPart()
{
    return MenuLayer();
}

void TGWPopupMenuHost::CloseAllBut(IGWMenuWindoid& windoid)
{
    TGWMenuLayer* host = MenuLayer();
    if (!host)
        return;
    // The windoid's own cascade stays: its menu and every parent menu.
    std::vector<IGWMenuWindoid*> cascade;
    for (TGWMenu* menu = windoid.GetMenu(); menu; menu = menu->GetParent())
        if (menu->GetPopup())
            cascade.push_back(menu->GetPopup());
    // Added separately, because the windoid may have no menu or may not be its menu's recorded
    // popup.
    cascade.push_back(&windoid);
    // Counting down keeps the indexes still to come valid if closing a menu takes its entry off
    // the list.
    for (uint32 i = host->CountOpenMenus(); i-- > 0;) {
        auto* open = dynamic_cast<IGWMenuWindoid*>(host->GetOpenMenuAt(i));
        if (open && std::find(cascade.begin(), cascade.end(), open) == cascade.end())
            open->CloseMenu();
    }
}

void TGWPopupMenuHost::MarkClickTaken()
{
    GWSetMenuTookClick(true);
}

void GWInstallPopupMenuHost(bool install) noexcept
{
    if (install) {
        GWSetMenuHost(&gHost);
        GWSetContextMenuService(&gContextMenus);
        return;
    }
    // Each service is removed only if it is still the one installed here, so a replacement set by
    // other code stays.
    if (GWGetMenuHost() == &gHost)
        GWSetMenuHost(nullptr);
    if (GWGetContextMenuService() == &gContextMenus)
        GWSetContextMenuService(nullptr);
}

// ---- Context menus ------------------------------------------------------------------------------

void TGWPopupContextMenus::BuildMenu(int16 menuID, bool ghost, TQRCountedPtr<TQRMenuBase>& out)
{
    // Cleared first, so an early return for an empty resource menu leaves the caller with null.
    out = nullptr;
    TGWMenuPtr menu;
    if (ghost) {
        try {
            TGWGhostMenu::New(menuID, menu);
        } catch (const TQRException&) {
            // A ghost menu that cannot be made is no error: the null menu leads on to the
            // resource.
            menu = nullptr;
        }
    }
    if (!menu) {
        TGWMenu::CreateFromResource(menuID, menu);
        if (menu->CountItems() == 0)
            return;
    }
    out = menu.Get();
}

void TGWPopupContextMenus::PopUp(TQRMenuBase& base, const TQRPoint& screenPoint, TGWHandler& target)
{
    // Only menus of this framework's own class can be shown; for another implementation of the
    // interface nothing happens.
    TGWMenu* menu = TGWMenu::FromInterface(&base);
    if (!menu)
        return;
    menu->PopUp(&target, screenPoint, -1, nullptr, kGWMenuUpdate, true, false);
}
