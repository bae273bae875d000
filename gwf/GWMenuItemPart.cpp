/*
 * Measures, draws and operates one entry of a menu, which is either a title in the bar or a row in
 * an open menu, as fTitle tells. Mouse handling asks the windoid to change the hilite, and
 * SetHilite opens or closes the submenu to match. A title moves into the menu host's part when its
 * submenu opens and returns to the bar when its hilite goes. Measure and Draw share insets, fonts
 * and arrow room, so a change to one has to be made in the other.
 */
#include "GWMenuItemPart.h"

#include "GWNodePart.h"
#include "QRFontSpec.h"
#include "QRGradient.h"
#include "QRPort.h"
#include "QRThemeColors.h"
#include "QRUIImage.h"

namespace {

constexpr int16 kKeyEnter = 3;
constexpr int16 kKeyReturn = 13;
constexpr int16 kKeyLeft = 28;
constexpr int16 kKeyRight = 29;
constexpr int32 kTextInset = 10;
constexpr int32 kCheckInset = 3;
constexpr int32 kUntitledSkinHeight = 20;
constexpr int32 kClickTaken = 3;
constexpr float kSeparatorTransparency = 0.7f;
constexpr float kInactiveTitleTransparency = 0.3f;
constexpr float kHiliteShade = 0.9f;

std::unique_ptr<TQRImageRef> gCheckMark;

TQRFontSpec StandardFont(int32 index, int16 size = 0)
{
    TQRFontSpec font;
    font.SetStandardIndex(index);
    if (size)
        font.SetSize(size);
    return font;
}
const TQRFontSpec& TitleFont()
{
    // Built on the first call and then shared, since measuring and drawing ask for it often. The
    // two fonts below work the same way.
    static const TQRFontSpec font = StandardFont(3);
    return font;
}
const TQRFontSpec& RowFont()
{
    static const TQRFontSpec font = StandardFont(2, 10);
    return font;
}
const TQRFontSpec& CaptionFont()
{
    static const TQRFontSpec font = StandardFont(7);
    return font;
}

int32 LineHeight(const TQRFontSpec& font)
{
    TQRFontInfo info;
    QRGetTextMetrics(font, info);
    return info.ascent + info.descent;
}

// The products are cut to 16 bits without a clamp, so the factor has to stay between 0 and 1. With
// 0.9, 0x9999 (39321) becomes 35388.
TQRRGB48 Shade(const TQRRGB48& c, float factor)
{
    return {uint16(c.red * factor), uint16(c.green * factor), uint16(c.blue * factor)};
}

// Scheme colour 3, grey until a scheme sets it.
TQRRGB48 SeparatorColor()
{
    TQRRGB48 color = {0x8888, 0x8888, 0x8888};
    QRGetThemeColor(3, color);
    return color;
}

// What a part draws with before a windoid gives it styles.
const TGWMenuColorStyle& DefaultStyle(int32 style)
{
    // The table is filled on first use, so its separator colours are those of that moment, whereas
    // SeparatorColor asks the theme each time.
    static const TGWMenuColorStyle styles[3] = {
        {SeparatorColor(), SeparatorColor(), kSeparatorTransparency},
        {kQRWhite, {0x3333, 0x5555, 0x9999}, 0.3f},
        {kQRBlack, SeparatorColor(), 0.3f},
    };
    // Styles count from 1. Numbers out of range take the nearest entry: 0 gives the first, 7 the
    // third.
    return styles[std::clamp(style, 1, 3) - 1];
}

// The separator's caption: its text less the leading '-'.
void Caption(const TQRString& text, TQRHeapString& out)
{
    // Only one dash goes: "-" leaves an empty caption and so a plain line, "-Recent" leaves
    // "Recent", and "--" leaves "-".
    out.Assign(text);
    if (out.CharAt(0) == '-')
        out.Delete(0, 1);
}

TQRImageRef& CheckMark()
{
    if (!gCheckMark) {
        gCheckMark = std::make_unique<TQRImageRef>();
        gCheckMark->SetImage(kGWCheckMarkImage);
    }
    return *gCheckMark;
}

int32 SkinHeight(TGWBody& skin)
{
    TQRRect bounds;
    skin.GetImage(0).GetBounds(bounds);
    return bounds.Height();
}

} // namespace

void GWFreeMenuItemGlobals() noexcept
{
    // CheckMark makes the image again if something is drawn after this.
    gCheckMark.reset();
}

TGWMenuItemPart::TGWMenuItemPart()
{
    SetTargetable(false);
}

TGWMenuItemPart::~TGWMenuItemPart() = default;

const TGWMenuColorStyle& TGWMenuItemPart::Style(int32 style) const
{
    return fWindoid ? fWindoid->GetColorStyle(style) : DefaultStyle(style);
}

TQRImageRef* TGWMenuItemPart::Icon()
{
    if (!fItem)
        return nullptr;
    // An image set on the item wins and is taken over on each call, so a change shows at the next
    // measuring or drawing. An icon number is looked up only while there is no fIcon; if that
    // fails, the next call tries again.
    if (fItem->GetIcon().GetImage()) {
        if (!fIcon)
            fIcon = std::make_unique<TQRImageRef>();
        fIcon->Assign(fItem->GetIcon());
    } else if (fItem->GetIconNumber() != -1 && !fIcon) {
        TQRCountedPtr<TQRUIImage> image;
        QRGetUIImageFromFile(fItem->GetIconNumber(), fItem->GetSourceFile(), image);
        if (image) {
            fIcon = std::make_unique<TQRImageRef>();
            fIcon->SetImageObject(image.Get());
        }
    }
    return fIcon.get();
}

void TGWMenuItemPart::Measure(int32& width, int32& height)
{
    width = height = 0;
    if (!fItem)
        return;
    if (fItem->IsSeparator()) {
        TQRHeapString caption;
        Caption(fItem->GetTextRef(), caption);
        // Both sides get room, because a separator is a vertical line among titles and a
        // horizontal one among rows.
        width = height = 8;
        if (!caption.IsEmpty()) {
            width = QRMeasureText(caption, CaptionFont()) + 3;
            height = LineHeight(CaptionFont()) + 4;
        }
        return;
    }
    const TQRFontSpec& font = fTitle ? TitleFont() : RowFont();
    if (!fItem->GetTextRef().IsEmpty()) {
        // A row with text 40 wide, a shortcut 20 wide and an arrow room of 8 comes to 10 + 40 + 5
        // + 20 + 5 + 8 + 3 = 91. The same text as a title needs only 10 + 40 + 3 = 53.
        width = kTextInset + QRMeasureText(fItem->GetTextRef(), font);
        if (!fTitle) {
            if (!fItem->GetShortcutLabel().IsEmpty())
                width += 5 + QRMeasureText(fItem->GetShortcutLabel(), RowFont());
            width += 5 + fArrowRoom;
        }
    }
    width += 3;
    if (fTitle)
        height = fTitleSkin ? SkinHeight(*fTitleSkin.Get()) + 5 : kUntitledSkinHeight;
    else
        height = LineHeight(font) + 4;
    // The icon stands beside the text, so it adds to the width but only raises the height if it is
    // the taller.
    if (TQRImageRef* icon = Icon()) {
        TQRRect bounds;
        icon->GetBounds(bounds);
        width += bounds.Width();
        height = std::max(height, bounds.Height());
    }
}

void TGWMenuItemPart::DrawSeparator(TQRPort& port, const TQRRect& bounds)
{
    TQRPenState pen(port);
    port.SetPenColor(fWindoid ? Style(kGWMenuStyleDisabled).colorA : SeparatorColor());
    if (fTitle) {
        int32 x = (bounds.left + bounds.right) / 2;
        port.DrawLine(x, bounds.top, x, bounds.bottom);
        return;
    }
    TQRHeapString caption;
    Caption(fItem->GetTextRef(), caption);
    int32 y = (bounds.top + bounds.bottom) / 2;
    if (!caption.IsEmpty()) {
        TQRTextState text(port);
        port.SetFont(CaptionFont());
        port.SetTextColor(Style(kGWMenuStyleDisabled).colorA);
        TQRRect inner = bounds;
        inner.Inset(2, 2);
        port.DrawText(inner, caption, kQRAlignLeft, kQRTextCenteredLine);
        // With a caption the line moves from the middle to the top edge, so that it does not cross
        // the text.
        y = bounds.top;
    }
    port.SetTransparency(kSeparatorTransparency);
    port.SetPenColor(kQRBlack);
    // A dark line directly above a light one makes the separator look engraved.
    port.DrawLine(bounds.left, y, bounds.right, y);
    port.SetPenColor(kQRWhite);
    port.DrawLine(bounds.left, y + 1, bounds.right, y + 1);
}

void TGWMenuItemPart::Draw(TQRPort& port, const TQRRect& area)
{
    if (!fItem)
        return;
    TQRRect bounds;
    GetBounds(bounds);
    if (fItem->IsSeparator()) {
        DrawSeparator(port, bounds);
        return;
    }
    const TQRString& label = fItem->GetTextRef();
    const TQRFontSpec& font = fTitle ? TitleFont() : RowFont();
    // Hover ends with the hilite, or the title would still be drawn as hovered once the hilite is
    // gone.
    if (fTitle && fHilited)
        fHover = false;
    bool enabled = fItem->IsEnabled();
    if (fHilited) {
        // A title with a skin draws that as its background. Rows, and titles with text, get the
        // gradient, while a title showing only an icon has no background without a skin.
        if (fTitle && fTitleSkin) {
            fTitleSkin->Layout(bounds);
            fTitleSkin->Draw(port, area);
        } else if (!fTitle || !label.IsEmpty()) {
            const TGWMenuColorStyle& bar = Style(enabled ? kGWMenuStyleHilited : kGWMenuStyleDisabled);
            QRPaintGradient(port, bounds, bounds, bar.colorB, Shade(bar.colorB, kHiliteShade), bar.transparency,
                            bar.transparency, true);
        }
    }
    // The icon starts where the text ends, or at the left edge if a row has no text.
    int32 textEnd = bounds.left;
    if (!label.IsEmpty()) {
        TQRRect textRect = {bounds.left + kTextInset, bounds.top + 2, bounds.right, bounds.bottom - 2};
        TQRTextState text(port);
        TQRPenState pen(port);
        port.SetFont(font);
        if (fTitle && !fHilited && !fHover)
            port.SetTransparency(kInactiveTitleTransparency);
        // The shadow, one pixel right and down, has to be drawn first so that the label covers it.
        if (fTitle && !fHilited) {
            TQRRect shadow = textRect;
            shadow.Offset(1, 1);
            port.SetTextColor(kQRBlack);
            port.DrawText(shadow, label, kQRAlignLeft, kQRTextCenteredLine);
        }
        // Disabled outranks hilited: a disabled entry under the pointer keeps the disabled text
        // colour.
        int32 style = !enabled ? kGWMenuStyleDisabled : fHilited ? kGWMenuStyleHilited : kGWMenuStyleNormal;
        port.SetTextColor(Style(style).colorA);
        port.DrawText(textRect, label, kQRAlignLeft, kQRTextCenteredLine);
        textEnd = textRect.left + QRMeasureText(label, font);
    }
    if (!fTitle) {
        if (fItem->IsChecked()) {
            TQRImageRef& mark = CheckMark();
            TQRRect markRect;
            mark.GetBounds(markRect);
            // The mark fits into the inset left of the text. It is centred in height: in a row
            // from 40 to 60, a mark 10 high starts at (40 + 60 - 10) / 2 = 45.
            markRect.Offset(bounds.left + kCheckInset, (bounds.top + bounds.bottom - markRect.Height()) / 2);
            mark.Draw(port, markRect, &area);
        }
        if (!fItem->GetShortcutLabel().IsEmpty()) {
            TQRTextState text(port);
            port.SetFont(RowFont());
            port.SetTextColor(Style(enabled ? (fHilited ? kGWMenuStyleHilited : kGWMenuStyleNormal)
                                            : kGWMenuStyleDisabled)
                                  .colorA);
            TQRRect labelRect = bounds;
            // Keeps the room that Measure added for the arrow, so shortcuts line up whether or not
            // a row has a submenu.
            labelRect.right -= fArrowRoom + 3;
            port.DrawText(labelRect, fItem->GetShortcutLabel(), kQRAlignRight, kQRTextCenteredLine);
        }
    }
    if (TQRImageRef* icon = Icon()) {
        TQRRect iconRect;
        icon->GetBounds(iconRect);
        if (fTitle && label.IsEmpty())
            iconRect.Offset((bounds.left + bounds.right - iconRect.Width()) / 2,
                            (bounds.top + bounds.bottom - iconRect.Height()) / 2);
        else
            iconRect.Offset(textEnd, (bounds.top + bounds.bottom - iconRect.Height()) / 2);
        // Intersect cuts down the rect it is called on, so the test uses a copy and the icon is
        // still drawn with its full rect.
        TQRRect visible = iconRect;
        if (visible.Intersect(area))
            icon->Draw(port, iconRect, &area);
    }
    if (!fTitle && fItem->CountItems() > 0)
        DrawSubmenuArrow(port, bounds);
}

void TGWMenuItemPart::DrawSubmenuArrow(TQRPort& port, const TQRRect& rect)
{
    TQRTextState text(port);
    port.SetFont(RowFont());
    port.SetTextColor(kQRBlack);
    TQRRect arrow = rect;
    arrow.right -= 3;
    port.DrawText(arrow, TQRString15(">"), kQRAlignRight, kQRTextCenteredLine);
}

// ---- Hilite and the submenu -----------------------------------------------------------------

void TGWMenuItemPart::MoveInto(TGWNodePart& parent)
{
    // The corner is taken in screen coordinates while the old parent is still there, then turned
    // into the new parent's, so the part stays put on screen.
    TQRPoint corner = {0, 0};
    LocalToScreenPoint(corner);
    // Removing the part may drop the last other reference to it; this one carries it over to the
    // new parent.
    TQRCountedPtr<TGWLeafPart> keep(this);
    if (TGWNodePart* old = GetParent())
        old->RemoveChild(this);
    parent.AddChild(this);
    parent.ScreenToLocalPoint(corner);
    SetPosition(corner, true, false);
}

void TGWMenuItemPart::PopUpSubmenu()
{
    // Callers make sure of fItem and fWindoid. The place is worked out before the title changes
    // its parent.
    TQRRect bounds;
    GetBounds(bounds);
    LocalToScreenRect(bounds);
    // A title's menu hangs below it and overlaps it by 2, so a title ending at 24 opens its menu
    // at 22. A row's menu opens at its right edge, level with its top.
    TQRPoint at = fTitle ? TQRPoint{bounds.left, bounds.bottom - 2} : TQRPoint{bounds.right, bounds.top};
    TGWMenuHost* host = GWGetMenuHost();
    // fInHost keeps a title from being moved twice and tells SetHilite that it has to be brought
    // back.
    if (fTitle && host && host->GetHostPart() && !fInHost) {
        MoveInto(*host->GetHostPart());
        fInHost = true;
    }
    fItem->PopUp(fWindoid->GetAnchor(), at, kGWMenuDefaultMinimumWidth, nullptr, kGWMenuKeepStates,
                 fWindoid->GetNotify(), true);
}

void TGWMenuItemPart::SetHilite(bool on, bool open)
{
    if (on == fHilited)
        return;
    // Set before the submenu opens or closes, so a repeated call with the same state from in there
    // returns at once.
    fHilited = on;
    Invalidate();
    if (!fItem)
        return;
    if (on) {
        // With open false the entry is only hilited, and its submenu stays shut.
        if (open && fWindoid && fItem->CountItems() > 0)
            PopUpSubmenu();
        return;
    }
    // The title goes back to the bar before its submenu closes. Without a title parent it stays
    // where it is and fInHost stays set.
    if (fInHost && fWindoid && fWindoid->GetTitleParent()) {
        MoveInto(*fWindoid->GetTitleParent());
        fInHost = false;
    }
    fItem->ClosePopup();
}

bool TGWMenuItemPart::IsSubmenuShown() const
{
    return fItem && fItem->GetPopup() && fItem->GetPopup()->IsShown();
}

// ---- Mouse ----------------------------------------------------------------------------------

void TGWMenuItemPart::MouseOver(const TQRPoint&)
{
    if (!fWindoid)
        return;
    // Rows follow the pointer at once. Titles do so only while some title is hilited, so that
    // passing over a closed bar opens nothing and merely shows the hover.
    if (!fTitle || fWindoid->GetHilitedItem()) {
        fWindoid->Hilite(this, true);
    } else if (!fHover) {
        fHover = true;
        Invalidate();
    }
}

void TGWMenuItemPart::MouseLeft()
{
    if (fTitle && fHover) {
        fHover = false;
        Invalidate();
    }
}

void TGWMenuItemPart::AdjustCursor(const TQRPoint& point, uint32)
{
    MouseOver(point);
}

void TGWMenuItemPart::CursorWithin(const TQRPoint& point, uint32)
{
    MouseOver(point);
}

void TGWMenuItemPart::CursorLeave(uint32)
{
    MouseLeft();
}

int32 TGWMenuItemPart::TakeClick(const TQRPoint& point, uint32)
{
    TGWMenuHost* host = GWGetMenuHost();
    if (fItem && fItem->IsEnabled() && fWindoid) {
        if (fWindoid->GetHilitedItem() != fItem.Get()) {
            // Other menus close before the hilite, which may open this entry's submenu; the other
            // way round that submenu could be closed again.
            if (host)
                host->CloseAllBut(*fWindoid);
            fWindoid->Hilite(this, true);
        } else if (fTitle) {
            fWindoid->Hilite(nullptr, true);
            fHover = false;
        }
    }
    // Also for a disabled entry, so the click is taken in any case. The tracker gets screen
    // coordinates because the button may be released over another part.
    if (host) {
        TQRPoint screen = point;
        LocalToScreenPoint(screen);
        host->PostTracker(screen);
        host->MarkClickTaken();
    }
    return kClickTaken;
}

bool TGWMenuItemPart::TrackRelease(const TQRPoint& screenPoint)
{
    if (!fItem || !fItem->IsEnabled())
        return false;
    TQRPoint local = screenPoint;
    ScreenToLocalPoint(local);
    TQRRect bounds;
    GetBounds(bounds);
    if (!bounds.Contains(local))
        return false;
    // An entry with command -1 chooses nothing, yet the result is true, as the release did fall on
    // an enabled entry.
    if (fItem->GetCommand() != -1)
        fItem->ChooseItem(fWindoid ? fWindoid->GetPost() : true);
    return true;
}

// ---- Keys -----------------------------------------------------------------------------------

bool TGWMenuItemPart::HandleKeyDown(TQREvent& event)
{
    if (!fHilited || !fItem)
        return false;
    // The innermost shown menu gets the key first, and each level sees only what the one below it
    // left.
    if (IsSubmenuShown() && fItem->GetPopup()->HandleKeyDown(event))
        return true;
    if (fTitle)
        return false;
    switch (event.charCode) {
    case kKeyEnter:
    case kKeyReturn:
        if (fItem->IsEnabled()) {
            // Holds the item through ChooseItem, as TellChoice still needs it afterwards.
            TGWMenuPtr item = fItem;
            if (item->GetCommand() != -1)
                item->ChooseItem(fWindoid ? fWindoid->GetPost() : true);
            // As for a release on the row: the anchor learns the choice before the menu closes.
            if (fWindoid)
                fWindoid->TellChoice(*item.Get());
            if (TGWMenu* menu = fWindoid ? fWindoid->GetMenu() : nullptr)
                menu->CloseChain();
        }
        // The key is taken even if the row is disabled; it then does nothing.
        return true;
    case kKeyLeft:
        // A row without a shown submenu passes the key up, and the row that opened this menu
        // closes it. Each press thus goes back one level.
        if (!IsSubmenuShown())
            return false;
        fItem->ClosePopup();
        return true;
    case kKeyRight:
        if (fItem->CountItems() == 0)
            return false;
        // A popup that exists but is hidden is shown again with its first row, and one already
        // shown is left as it is. Only without a popup is the submenu opened afresh.
        if (fItem->GetPopup()) {
            if (!fItem->GetPopup()->IsShown())
                fItem->GetPopup()->ShowWithFirstRow();
        } else if (fWindoid) {
            PopUpSubmenu();
        }
        return true;
    default:
        return false;
    }
}
