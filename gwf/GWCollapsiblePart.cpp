/*
 * Shows a header row with a title and a disclosure icon over a content part, with an optional
 * alternate part shown in its place while collapsed. Setters change the stored state, place the
 * two children from the header rectangle, recompute the content rectangle and then resize the
 * part, so header geometry has to be current before children are placed. Clicks go through the
 * same state change as code does. A selectable variant adds highlighting and dragging, and talks
 * to the list that owns it through a back pointer, which the list sets when an entry is added and
 * clears when it lets its entries go.
 */
#include "GWCollapsiblePart.h"

#include "GWDragDrop.h"
#include "GWMessages.h"
#include "GWScrollPart.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRImageRef.h"
#include "QRPlatformEvent.h"
#include "QRPort.h"
#include "QRToken.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWCollapsiblePart";
constexpr TQRFourCC kTagTitle = 'Hnam';
constexpr TQRFourCC kTagUseFirstChild = 'useC';
constexpr TQRFourCC kTagFillParentWidth = 'FilH';
constexpr TQRFourCC kTagCollapsible = 'colp';

constexpr int32 kHeaderFont = 2;
constexpr int32 kTitleGap = 2;
constexpr TQRPoint kTitleInset = {2, 3};
constexpr int32 kTitleExtra = 12;
constexpr int32 kAlternateOffset = 5;
// The rules and the column's reach to the right.
constexpr int32 kRuleEnd = 1000;
constexpr int32 kIconInset = 2;
constexpr int32 kSchemeSeparator = 3;
constexpr TQRRGB48 kSeparatorLight = {0xDDDD, 0xDDDD, 0xDDDD};
constexpr float kSeparatorTransparency = 0.3f;
// The filled header's opacity rises over this many pixels to its full value.
constexpr int32 kRampWidth = 256;
constexpr float kFullOpacity = 0.9f;
constexpr TQRRGB48 kBlack = {0, 0, 0};
constexpr TQRRGB48 kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr TQRRGB48 kSelectedRule = {0xFFFF, 0, 0};

// Builds the font used both for measuring and for drawing the title, so that the title rectangle
// fits the text drawn in it.
TQRFontSpec HeaderFont()
{
    TQRFontSpec font;
    font.SetStandardIndex(kHeaderFont);
    return font;
}

// The size of a UI image, the zero point when it cannot be had.
TQRPoint ImageSize(int16 id)
{
    TQRCountedPtr<TQRUIImage> image;
    QRGetUIImage(id, image);
    if (!image)
        return {0, 0};
    return {image->GetBounds().Width(), image->GetBounds().Height()};
}

// Allocates without throwing and turns a null result into kQRErrNoMemory, so callers of the New
// methods see the framework's own error rather than std::bad_alloc for the part's memory.
template <class T>
void NewPart(TQRCountedPtr<T>& out)
{
    T* part = new (std::nothrow) T;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

} // namespace

// ---- TGWCollapsiblePart --------------------------------------------------------------------------

TGWCollapsiblePart::TGWCollapsiblePart() : fHeaderFont(HeaderFont())
{
    // The rectangles are measured here already, with the title still as constructed, because
    // placing children and sizing the part both start from fHeaderRect.
    MeasureHeader();
}

TGWCollapsiblePart::~TGWCollapsiblePart() = default;

void TGWCollapsiblePart::New(TQRCountedPtr<TGWCollapsiblePart>& out)
{
    NewPart(out);
}

int32 TGWCollapsiblePart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    // The cast in this branch picks the IGWCollapsible base of the object; the caller reads the
    // result through that interface, so a plain this could point at the wrong base. The reference
    // added belongs to the caller.
    if (id != kGWCollapsibleInterfaceID)
        return TGWNodePart::QueryInterface(id, out);
    *out = static_cast<IGWCollapsible*>(this);
    AddRef();
    return kQRNoError;
}

const char* TGWCollapsiblePart::GetClassName() const
{
    return kGWCollapsiblePartClassName;
}

// The state is set before the content so that SetContentPart finds it in fState and shows or hides
// the new content accordingly. The title is set without a redraw, since the later steps lay the
// part out anyway.
void TGWCollapsiblePart::Setup(const TQRString& title, IGWPart* content, int32 state)
{
    SetTitle(title, false);
    SetState(state, true);
    SetContentPart(content);
}

void TGWCollapsiblePart::SetTitle(const TQRString& title, bool redraw)
{
    fTitle.Assign(title);
    MeasureHeader();
    if (redraw)
        Relayout();
}

// Changes only whether the user can toggle the part and which icon is drawn. fState stays as it
// is, so a collapsed part remains collapsed, and SetState and Toggle still work from code.
void TGWCollapsiblePart::SetCollapsible(bool collapsible)
{
    if (fCollapsible == collapsible)
        return;
    fCollapsible = collapsible;
    InvalidateRect(fIconRect);
}

// Without content the state is only stored, and SetContentPart applies it later. A state that is
// neither expanded nor collapsed leaves the children's visibility alone and gives an empty content
// rectangle. The rectangle is computed after the children are switched, and before Relayout, which
// takes the part's size from it.
void TGWCollapsiblePart::SetState(int32 state, bool redraw)
{
    fState = state;
    if (fContent) {
        if (state == kGWExpanded)
            ShowContent();
        else if (state == kGWCollapsed)
            ShowAlternate();
    }
    ComputeContentRect();
    if (redraw)
        Relayout();
}

// Any state other than collapsed counts as open here, so the first toggle from such a state
// collapses the part.
void TGWCollapsiblePart::Toggle(bool redraw)
{
    SetState(fState != kGWCollapsed ? kGWCollapsed : kGWExpanded, redraw);
}

void TGWCollapsiblePart::ShowContent()
{
    fContent->SetShown(true, true);
    if (fAlternate)
        fAlternate->SetShown(false, true);
}

// Hides the content even when there is no alternate, which leaves just the header. The alternate
// is placed again before it is shown, because the column it lines up with may have moved while it
// was hidden.
void TGWCollapsiblePart::ShowAlternate()
{
    fContent->SetShown(false, true);
    if (fAlternate) {
        PlaceAlternate();
        fAlternate->SetShown(true, true);
    }
}

// Puts a part into one of the two child slots, removing the previous occupant from this part
// first. Passing the part already held removes nothing, and passing null empties the slot.
void TGWCollapsiblePart::ReplaceChild(TQRCountedPtr<TGWLeafPart>& slot, IGWPart* part)
{
    TGWLeafPart* incoming = part ? part->GetLeafPart() : nullptr;
    if (slot && slot.Get() != incoming) {
        // The local reference keeps the old part alive through removal and Detach, when the slot
        // no longer holds it. It is invalidated while still a child, so the area it covered gets
        // repainted.
        TQRCountedPtr<TGWLeafPart> old = std::move(slot);
        old->Invalidate();
        RemoveChild(old.Get());
        old->Detach();
    }
    slot = incoming;
}

void TGWCollapsiblePart::SetContentPart(IGWPart* part)
{
    ReplaceChild(fContent, part);
    if (fContent) {
        // Position and visibility are settled before the part becomes a child, so it does not
        // appear at a stale place or in the wrong state.
        PlaceContent();
        fContent->SetShown(fState != kGWCollapsed, true);
        // The part may already be a child, as when AfterRead passes the first child read from the
        // stream; adding it again would list it twice.
        if (fContent->GetParent() != this)
            AddChild(fContent.Get());
        // Applies the state to both children, so that an alternate set earlier is hidden or shown
        // to match the new content.
        SetState(fState, false);
    }
    ComputeContentRect();
    Relayout();
}

void TGWCollapsiblePart::CopyContentPart(TQRCountedPtr<IGWPart>& out)
{
    out = fContent.Get();
}

void TGWCollapsiblePart::SetAlternatePart(IGWPart* part)
{
    ReplaceChild(fAlternate, part);
    if (fAlternate) {
        // Marked as pending until PlaceAlternate finds a position; it clears the flag itself when
        // it succeeds.
        fAlternatePending = true;
        PlaceAlternate();
        fAlternate->SetShown(fState == kGWCollapsed, true);
        if (fAlternate->GetParent() != this)
            AddChild(fAlternate.Get());
    }
    ComputeContentRect();
    Relayout();
}

void TGWCollapsiblePart::CopyAlternatePart(TQRCountedPtr<IGWPart>& out)
{
    out = fAlternate.Get();
}

// Resets both colours to the style's defaults, even when the style is unchanged, so SetLineColor
// and SetTextColor have to be called after this method to last. A real change of style also moves
// both children, as each style places them differently.
void TGWCollapsiblePart::SetHeaderStyle(int32 style)
{
    fTextColor = {style == kGWHeaderFilled ? kWhite : kBlack, 0};
    fLineColor = {kBlack, 0};
    if (style == fHeaderStyle)
        return;
    fHeaderStyle = style;
    MeasureHeader();
    PlaceContent();
    fAlternatePending = true;
    PlaceAlternate();
    ComputeContentRect();
    Relayout();
}

void TGWCollapsiblePart::SetLineColor(const TQRIndexedColor& color)
{
    fLineColor = color;
    Invalidate();
}

void TGWCollapsiblePart::SetTextColor(const TQRIndexedColor& color)
{
    fTextColor = color;
    Invalidate();
}

// Filling only widens: ResizeToContent takes the larger of the parent's width and the width needed
// by header and content.
void TGWCollapsiblePart::SetFillParentWidth(bool fill)
{
    fFillParentWidth = fill;
    ResizeToContent();
}

// ---- Layout --------------------------------------------------------------------------------------

int32 TGWCollapsiblePart::HeaderHeight()
{
    TQRFontInfo info;
    QRGetTextMetrics(fHeaderFont, info);
    // This is the height the icon and text need by themselves; the laid-out header rectangle uses
    // the fixed kHeaderHeight instead.
    return std::max<int32>(ImageSize(kGWDisclosureNeutral).y, info.ascent + info.descent);
}

void TGWCollapsiblePart::GetHeaderRects(TQRRect& header, TQRRect& title)
{
    header = fHeaderRect;
    title = fTitleRect;
}

// Lays out icon and title from the origin at their natural size, for a header that has not been
// given a rectangle by LayoutHeader. It overwrites what LayoutHeader computed, so a new title or
// style returns the header to this natural layout.
void TGWCollapsiblePart::MeasureHeader()
{
    TQRFontInfo info;
    QRGetTextMetrics(fHeaderFont, info);
    const int32 fh = info.ascent + info.descent;
    const int32 tw = QRMeasureText(fTitle, fHeaderFont);
    const TQRPoint icon = ImageSize(kGWDisclosureNeutral);
    const int32 h = std::max(icon.y, fh);
    // Icon and title are centred on the taller of the two, each with its own integer halving. With
    // a 16 by 16 icon and a text height of 13, h is 16, the icon spans 0 to 16, and the title
    // starts at x 18 and spans 2 to 15. Without an image the icon rectangle is empty and the title
    // starts at x 2.
    fIconRect = {0, h / 2 - icon.y / 2, icon.x, h / 2 - icon.y / 2 + icon.y};
    fTitleRect = {icon.x + kTitleGap, h / 2 - fh / 2, icon.x + kTitleGap + tw, h / 2 - fh / 2 + fh};
    fHeaderRect = fIconRect;
    fHeaderRect.Union(fTitleRect);
    // The union gives the horizontal extent and the top; the height is then forced to the fixed
    // header height.
    fHeaderRect.bottom = fHeaderRect.top + kHeaderHeight;
}

// Fits the header into a given rectangle, of which only the left, top and right are used; the
// height is kHeaderHeight whatever the bottom says.
void TGWCollapsiblePart::LayoutHeader(const TQRRect& rect)
{
    fHeaderRect = {rect.left, rect.top, rect.right, rect.top + kHeaderHeight};
    TQRRect inner = fHeaderRect;
    inner.Inset(kTitleInset.x, kTitleInset.y);
    // A square of this side is kept free at the right end, and the icon column is the same square
    // widened by the inset on both sides. If kHeaderHeight were 20 and the rectangle ran from 0 to
    // 200, side would be 14, the icon column 2 to 20 and firstLeft 184, leaving 164 for the title
    // text.
    const int32 side = inner.Height();
    const int32 firstLeft = inner.right - side;
    fIconRect = {inner.left, fHeaderRect.top, inner.left + side + 2 * kTitleInset.x, fHeaderRect.bottom};
    TQRFontInfo info;
    QRGetTextMetrics(fHeaderFont, info);
    const int32 textHeight = info.ascent + info.descent + 2;
    // The inner maximum keeps the width from going negative in a narrow rectangle. kTitleExtra is
    // added after this limit, so in the 200 wide example a long title ends at 20 + 164 + 12 = 196.
    const int32 width = std::min(QRMeasureText(fTitle, fHeaderFont), std::max(0, firstLeft - fIconRect.right));
    const int32 top = fHeaderRect.top + (kHeaderHeight - textHeight) / 2;
    fTitleRect = {fIconRect.right, top, fIconRect.right + width + kTitleExtra, top + textHeight};
    ResizeToContent();
}

// Asks along the message chain for the column's x in screen coordinates and converts it to local
// ones. If nobody fills in x it keeps the value kGWNoColumn, which callers must test for before
// using the result as a position.
int32 TGWCollapsiblePart::ColumnPosition()
{
    int32 x = kGWNoColumn;
    SendToNext(kGWMsgColumnPosition, this, &x);
    if (x == kGWNoColumn)
        return kGWNoColumn;
    TQRPoint point = {x, 0};
    ScreenToLocalPoint(point);
    return point.x;
}

void TGWCollapsiblePart::PlaceContent()
{
    if (!fContent)
        return;
    // Content normally starts directly below the header at its left edge. In the ruled column
    // style it shares the header's row and starts at the column, or at 0 when no column is known.
    TQRPoint at = {fHeaderRect.left, fHeaderRect.bottom};
    if (fHeaderStyle == kGWHeaderRuledColumn) {
        const int32 column = ColumnPosition();
        at = {column == kGWNoColumn ? 0 : column, fHeaderRect.top};
    }
    fContent->SetPosition(at, true, false);
}

void TGWCollapsiblePart::PlaceAlternate()
{
    if (!fAlternate)
        return;
    int32 x = fHeaderRect.right;
    // Beside a filled header the alternate follows the header's right edge. The other styles need
    // the column, and while none is known the alternate stays where it is and remains pending.
    if (fHeaderStyle != kGWHeaderFilled) {
        x = ColumnPosition();
        if (x == kGWNoColumn) {
            fAlternatePending = true;
            return;
        }
    }
    fAlternate->SetPosition({x + kAlternateOffset, fHeaderRect.top}, true, false);
    fAlternatePending = false;
}

// Caches the bounds of whichever child the state shows, in this part's coordinates, or an empty
// rectangle if there is none. It must run after a child is placed, shown or resized and before
// ResizeToContent.
void TGWCollapsiblePart::ComputeContentRect()
{
    fContentRect = kQRZeroRect;
    TGWLeafPart* shown = fState == kGWExpanded ? fContent.Get() : fState == kGWCollapsed ? fAlternate.Get() : nullptr;
    if (shown)
        shown->GetBoundsToParent(fContentRect);
    // Unless the header is filled, the area is stretched to the right as far as the header rule
    // can reach: content ending at 240 counts as ending at 1000. An empty rectangle is left empty,
    // so a bare header is not widened.
    if (fHeaderStyle != kGWHeaderFilled && !fContentRect.IsEmpty())
        fContentRect.right = std::max(fContentRect.right, kRuleEnd);
}

void TGWCollapsiblePart::ResizeToContent()
{
    TQRRect all = fHeaderRect;
    all.UnionNonEmpty(fContentRect);
    // The size runs from the local origin, not from the left edge of the union, so any offset of
    // header or content is part of it. A union spanning 10 to 110 needs a width of 110, not 100.
    TQRPoint size = {std::max(0, all.right), std::max(0, all.bottom)};
    if (fFillParentWidth) {
        if (TGWNodePart* parent = GetParent()) {
            TQRPoint parentSize;
            parent->GetSize(parentSize);
            size.x = std::max(size.x, parentSize.x);
        }
    }
    TQRPoint now;
    GetSize(now);
    // Stopping when the size is already right ends the chain of notifications between parent and
    // child that a resize can start.
    if (now == size)
        return;
    // The parent's answer may resize this part again: one pass at a time.
    if (fResizing)
        return;
    fResizing = true;
    SetSize(size, false, true);
    fResizing = false;
}

void TGWCollapsiblePart::Relayout()
{
    ResizeToContent();
    Invalidate();
}

// The neutral image stands for a part the user cannot toggle, either because it has no content or
// because toggling is switched off. Those are the conditions under which TakeClick refuses the
// click as well.
int16 TGWCollapsiblePart::DisclosureImage() const noexcept
{
    if (!fContent || !fCollapsible)
        return kGWDisclosureNeutral;
    return fState == kGWExpanded ? kGWDisclosureExpanded : kGWDisclosureCollapsed;
}

// ---- Drawing -------------------------------------------------------------------------------------

void TGWCollapsiblePart::HeaderColors(TQRRGB48& line, TQRRGB48& text, bool& inverse)
{
    line = fLineColor.Resolve();
    text = fTextColor.Resolve();
    inverse = false;
}

void TGWCollapsiblePart::DrawTitle(TQRPort& port, const TQRRGB48& color)
{
    port.SetFont(fHeaderFont);
    port.SetTextColor(color);
    port.DrawText(fTitleRect, fTitle, kQRAlignLeft | kQRTruncateEnd, kQRTextSingleLine);
}

void TGWCollapsiblePart::DrawHeader(TQRPort& port, const TQRRect& area)
{
    TQRTextState textState(port);
    TQRRGB48 line;
    TQRRGB48 text;
    bool inverse = false;
    HeaderColors(line, text, inverse);
    if (fHeaderStyle != kGWHeaderFilled) {
        // The column is asked for at each drawing, so the separator follows it when it moves. A
        // two-tone vertical line is drawn, one pixel on either side of the column's edge, over the
        // height of the area being redrawn.
        const int32 column = ColumnPosition();
        if (column != kGWNoColumn) {
            TQRPenState pen(port);
            port.SetTransparency(kSeparatorTransparency);
            port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, QRGlobalColorScheme.GetColor(kSchemeSeparator));
            port.DrawLine(column - 1, area.top, column - 1, area.bottom);
            port.SetPenColor(kSeparatorLight);
            port.DrawLine(column, area.top, column, area.bottom);
            // Back to opaque, or the rule and the title below would be drawn with the separator's
            // transparency.
            port.SetTransparency(0);
        }
        if (fHeaderStyle != kGWHeaderPlain) {
            // The rule is two pixels high, begins at the title rather than at the icon, and runs
            // to kRuleEnd, the same limit that ComputeContentRect uses.
            port.FillRect({fTitleRect.left, fHeaderRect.top, kRuleEnd, fHeaderRect.top + 2}, line);
        }
    } else {
        TQRPoint size;
        GetSize(size);
        const int32 left = std::max(area.left, 0);
        const int32 right = std::min(area.right, size.x);
        // Only the top and bottom of this rectangle are used; left and right come from the part of
        // the header that needs redrawing.
        const TQRRect row = {0, fHeaderRect.top, 0, fHeaderRect.bottom};
        if (inverse) {
            port.FillRect({left, row.top, right, row.bottom}, kWhite);
        } else {
            // Each pixel column gets its transparency from its own x, so a partial redraw matches
            // what is already on screen. At x 0 the colour is fully transparent, at 128 the
            // transparency is 1 - 0.9 * 128 / 256 = 0.55, and from 256 on it stays at 0.1 and one
            // rectangle is enough.
            for (int32 x = left; x < std::min(right, kRampWidth); ++x)
                port.FillRectTransparent({x, row.top, x + 1, row.bottom}, line, 1.0f - kFullOpacity * x / kRampWidth);
            if (right > kRampWidth)
                port.FillRectTransparent({std::max(left, kRampWidth), row.top, right, row.bottom}, line,
                                         1.0f - kFullOpacity);
        }
    }
    DrawTitle(port, text);
}

// Centres the image in the inset icon box without scaling it, so an image larger than the box
// extends evenly past it. When the image cannot be had, nothing is drawn.
void TGWCollapsiblePart::DrawDisclosure(TQRPort& port, const TQRRect& area)
{
    TQRRect box = fIconRect;
    box.Inset(kIconInset, kIconInset);
    TQRCountedPtr<TQRUIImage> image;
    QRGetUIImage(DisclosureImage(), image);
    if (!image)
        return;
    const TQRRect& bounds = image->GetBounds();
    const int32 left = box.left + (box.Width() - bounds.Width()) / 2;
    const int32 top = box.top + (box.Height() - bounds.Height()) / 2;
    const TQRRect place = {left, top, left + bounds.Width(), top + bounds.Height()};
    // The intersection is made on a copy, because the image has to be drawn at its whole rectangle
    // even when only part of it needs redrawing.
    TQRRect visible = place;
    if (visible.Intersect(area))
        image->DrawToPort(port, place, bounds, 0, 0.0f, nullptr, nullptr);
}

void TGWCollapsiblePart::Draw(TQRPort& port, const TQRRect& area)
{
    TGWNodePart::Draw(port, area);
    DrawHeader(port, area);
    DrawDisclosure(port, area);
}

// ---- Clicks, children and the stream ---------------------------------------------------------

int32 TGWCollapsiblePart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    // A single click counts only on the icon, while a double click toggles from anywhere in the
    // part. Refused clicks are reported as not taken.
    if (!fContent || !fCollapsible || (GWClickCount(modifiers) < 2 && !fIconRect.Contains(point)))
        return kGWClickNotTaken;
    Toggle(true);
    // After expanding, asks for the part to be scrolled into view. The bounds are read after
    // Toggle so they include the content, and are converted to root coordinates. The request
    // points at a local rectangle, so it is valid only during the call.
    if (fState == kGWExpanded) {
        TQRRect rect;
        GetBounds(rect);
        LocalToRootRect(rect);
        TGWRevealRequest request;
        request.rect = &rect;
        SendToNext(kGWMsgRevealRect, this, &request);
    }
    return kGWClickTaken;
}

// A child that changed its size changes the cached rectangle as well, which therefore has to be
// refreshed before this part's own size is worked out.
void TGWCollapsiblePart::ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate)
{
    TGWNodePart::ChildResized(oldBounds, newBounds, invalidate);
    ComputeContentRect();
    ResizeToContent();
}

bool TGWCollapsiblePart::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    const bool answer = TGWNodePart::ParentResized(oldParent, newParent, invalidate);
    // Needed for a part that fills its parent's width, which has to follow the new parent size.
    ResizeToContent();
    return answer;
}

// The header is drawn by this part and is no child, so its rectangle has to be added to the
// children's bounds by hand.
void TGWCollapsiblePart::GetChildrenBounds(TQRRect& out)
{
    TGWNodePart::GetChildrenBounds(out);
    out.UnionNonEmpty(fHeaderRect);
    out.UnionNonEmpty(fContentRect);
}

// Runs once the children have been read, since the stream stores only the flag that the first
// child is the content, not which part it is.
void TGWCollapsiblePart::AfterRead(TQRStream& stream)
{
    TGWNodePart::AfterRead(stream);
    if (fUseFirstChild && GetChildCount() > 0)
        SetContentPart(GetChildAt(0));
}

// Lets go of both slots before the base class detaches, so no reference to a child outlives its
// connection to this part.
void TGWCollapsiblePart::Detach()
{
    fContent = nullptr;
    fAlternate = nullptr;
    TGWNodePart::Detach();
}

void TGWCollapsiblePart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagTitle:
        // The title changes the header's geometry, so it is measured again at once. The flags
        // below leave the switch by break to share the check of the value that follows it.
        TokenReadString(stream, fTitle);
        MeasureHeader();
        return;
    case kTagUseFirstChild: fUseFirstChild = TokenReadBoolean(stream); break;
    case kTagFillParentWidth: fFillParentWidth = TokenReadBoolean(stream); break;
    case kTagCollapsible: fCollapsible = TokenReadBoolean(stream); break;
    default: TGWNodePart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWCollapsiblePart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWriteString(stream, kTagTitle, fTitle);
    TokenWriteBoolean(stream, kTagUseFirstChild, fUseFirstChild);
    TokenWriteBoolean(stream, kTagFillParentWidth, fFillParentWidth);
    // Written only when false; when the tag is absent, reading leaves the flag at its constructed
    // value.
    if (!fCollapsible)
        TokenWriteBoolean(stream, kTagCollapsible, false);
}

// ---- TGWSelectableCollapsiblePart ----------------------------------------------------------------

void TGWSelectableCollapsiblePart::New(TQRCountedPtr<TGWSelectableCollapsiblePart>& out)
{
    NewPart(out);
}

const char* TGWSelectableCollapsiblePart::GetClassName() const
{
    return kGWSelectableCollapsiblePartClassName;
}

void TGWSelectableCollapsiblePart::SetSelected(bool selected)
{
    if (fSelected == selected)
        return;
    fSelected = selected;
    Invalidate();
}

// A click on the icon, or on a part that is not selectable, behaves as in the base class.
// Elsewhere the click changes the selection, and a double click there does not expand or collapse
// the part.
int32 TGWSelectableCollapsiblePart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    if (!fSelectable || GetIconRect().Contains(point))
        return TGWCollapsiblePart::TakeClick(point, modifiers);
    TQRCountedPtr<TGWCollapsibleListPart> list(fOwningList);
    // Remembered before the list clears the selection, which may include this part. A plain click
    // on a selected entry thus ends with it unselected, and one on an unselected entry leaves it
    // as the only one selected; with shift held the other entries keep their state.
    const bool wasSelected = fSelected;
    if (list && !(modifiers & (1u << kQRModifierShift)))
        list->ClearSelection();
    SetSelected(!wasSelected);
    BecomeTarget();
    // Draws the new selection at once, before a drag tracker is posted.
    DrawNow(false, nullptr);
    TQRCountedPtr<TGWLeafPart> item;
    if (list && list->CopyDragData(item) && item) {
        TQRPoint start = point;
        LocalToScreenPoint(start);
        TQRRect bounds;
        GetBounds(bounds);
        LocalToScreenRect(bounds);
        // A square of five units centred on the click, in screen coordinates: a click at x 100
        // gives 98 to 103. The tracker receives it along with the part's bounds as the picture to
        // drag from.
        const TQRRect zone = {start.x - 2, start.y - 2, start.x + 3, start.y + 3};
        PostCommand(std::make_unique<TGWDragTracker>(item.Get(), start, bounds, zone, false));
    }
    return kGWClickTaken;
}

void TGWSelectableCollapsiblePart::HeaderColors(TQRRGB48& line, TQRRGB48& text, bool& inverse)
{
    if (!fSelected) {
        TGWCollapsiblePart::HeaderColors(line, text, inverse);
        return;
    }
    // A selected filled header turns into black text on white; the other styles have no ground to
    // invert and show the rule and title in red.
    inverse = GetHeaderStyle() == kGWHeaderFilled;
    line = inverse ? kWhite : kSelectedRule;
    text = inverse ? kBlack : kSelectedRule;
}

// ---- The lists -----------------------------------------------------------------------------------

TGWCollapsibleListPart::TGWCollapsibleListPart()
{
    fEntries.SetGrowth(4);
    SetPErB(false);
}

TGWCollapsibleListPart::~TGWCollapsibleListPart()
{
    // Entries can outlive the list, so their back pointers to it are cleared here.
    ReleaseEntries();
}

void TGWCollapsibleListPart::New(TQRCountedPtr<TGWCollapsibleListPart>& out)
{
    NewPart(out);
}

const char* TGWCollapsibleListPart::GetClassName() const
{
    return kGWCollapsibleListPartClassName;
}

// Finds the entry whose content is this very object, by comparing pointers. Entries without
// content are skipped, so null finds nothing.
TGWCollapsiblePart* TGWCollapsibleListPart::FindEntry(IGWPart* content)
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i) {
        TQRCountedPtr<IGWPart> held;
        fEntries[i]->CopyContentPart(held);
        if (held && held.Get() == content)
            return fEntries[i].Get();
    }
    return nullptr;
}

void TGWCollapsibleListPart::SetEntryState(uint32 index, int32 state)
{
    if (index < fEntries.GetCount())
        fEntries[index]->SetState(state, true);
}

void TGWCollapsibleListPart::ToggleEntry(uint32 index)
{
    if (index < fEntries.GetCount())
        fEntries[index]->Toggle(true);
}

// Records the entry for the list's own operations and, if it is selectable, gives it the back
// pointer its clicks need. The pointer is set only after the append has succeeded, so a failure
// leaves the entry without a link to a list that does not hold it.
void TGWCollapsibleListPart::AddEntry(TGWCollapsiblePart* entry)
{
    if (!entry)
        return;
    if (!fEntries.Append(TQRCountedPtr<TGWCollapsiblePart>(entry)))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    if (auto* selectable = dynamic_cast<TGWSelectableCollapsiblePart*>(entry))
        selectable->SetOwningList(this);
}

void TGWCollapsibleListPart::ClearSelection()
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        if (auto* selectable = dynamic_cast<TGWSelectableCollapsiblePart*>(fEntries[i].Get()))
            selectable->SetSelected(false);
    Invalidate();
}

// Offers nothing to drag, so a click on an entry of such a list ends after the selection without
// posting a tracker.
bool TGWCollapsibleListPart::CopyDragData(TQRCountedPtr<TGWLeafPart>& out)
{
    out = nullptr;
    return false;
}

// Clears the back pointers while the array still holds the entries, then drops them. Both Detach
// and the destructor call it; a second call finds an empty array and does nothing.
void TGWCollapsibleListPart::ReleaseEntries() noexcept
{
    for (uint32 i = 0; i < fEntries.GetCount(); ++i)
        if (auto* selectable = dynamic_cast<TGWSelectableCollapsiblePart*>(fEntries[i].Get()))
            selectable->SetOwningList(nullptr);
    fEntries.Clear();
}

void TGWCollapsibleListPart::Detach()
{
    ReleaseEntries();
    TGWStackingPart::Detach();
}

void TGWEditableCollapsibleListPart::New(TQRCountedPtr<TGWEditableCollapsibleListPart>& out)
{
    NewPart(out);
}

const char* TGWEditableCollapsibleListPart::GetClassName() const
{
    return kGWEditableCollapsibleListPartClassName;
}
