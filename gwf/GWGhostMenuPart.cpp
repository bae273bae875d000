#include "GWGhostMenuPart.h"

#include "GWGhostMenu.h"
#include "GWPartRegistry.h"
#include "QRCountedPtrHelper.h"
#include "QRFontSpec.h"
#include "QRPort.h"

#include <algorithm>

namespace {

// The title sits right of the icon, less its one-pixel margin, and below its upper part.
constexpr int32 kIconInsetX = 1;
constexpr int32 kIconInsetY = 10;
constexpr int32 kTextOffsetX = 4;
constexpr int32 kTextOffsetY = 2;
constexpr int32 kOuterMargin = 3;
// The skins start this far in; the shadow runs to the bounds, the tile stops the margin short.
constexpr int32 kSkinOffset = 5;
constexpr int32 kTextRightInset = 7;
constexpr int32 kTextBottomInset = 5;
constexpr TQRRGB48 kDisabledText = {19500, 14690, 11180};

const TQRFontSpec& TileFont()
{
    static const TQRFontSpec font = [] {
        TQRFontSpec spec;
        spec.SetStandardIndex(2);
        spec.SetSize(11);
        return spec;
    }();
    return font;
}

void LoadSkin(int16 id, TQRCountedPtr<TGWBody>& out)
{
    TGWBody::Create(out);
    out->Load(id);
}

bool Meets(const TQRRect& rect, const TQRRect& clip)
{
    TQRRect common = rect;
    return common.Intersect(clip);
}

// Where the title starts: right of and below the icon's body, never closer than the offsets.
TQRPoint TextOffset(TQRImageRef* icon)
{
    if (!icon)
        return {kTextOffsetX, kTextOffsetY};
    TQRRect bounds;
    icon->GetBounds(bounds);
    return {std::max(kTextOffsetX, bounds.Width() - kIconInsetX), std::max(kTextOffsetY, bounds.Height() - kIconInsetY)};
}

} // namespace

TGWGhostMenuItemPart::TGWGhostMenuItemPart()
{
    LoadSkin(kGWGhostTileBody, fTile);
    LoadSkin(kGWGhostTileShadowBody, fShadow);
}

TGWGhostMenuItemPart::~TGWGhostMenuItemPart() = default;

void TGWGhostMenuItemPart::Create(TQRCountedPtr<TGWGhostMenuItemPart>& out)
{
    QRNewCounted<TGWGhostMenuItemPart>(out);
}

const char* TGWGhostMenuItemPart::GetClassName() const
{
    return kGWGhostMenuItemPartClassName;
}

void TGWGhostMenuItemPart::Measure(int32& width, int32& height)
{
    width = height = 0;
    TGWMenu* item = GetMenuItem();
    if (!item)
        return;
    TQRImageRef* icon = Icon();
    if (item->GetTextRef().IsEmpty()) {
        if (icon) {
            TQRRect bounds;
            icon->GetBounds(bounds);
            width = bounds.Width();
            height = bounds.Height();
        }
        return;
    }
    TQRPoint start = TextOffset(icon);
    TQRFontInfo info;
    QRGetTextMetrics(TileFont(), info);
    width = start.x + QRMeasureText(item->GetTextRef(), TileFont()) + kTextOffsetX + kOuterMargin;
    height = start.y + info.ascent + info.descent + kTextOffsetY + kOuterMargin;
}

void TGWGhostMenuItemPart::Draw(TQRPort& port, const TQRRect& area)
{
    TGWMenu* item = GetMenuItem();
    if (!item)
        return;
    TQRRect bounds;
    GetBounds(bounds);
    TQRImageRef* icon = Icon();
    if (!item->GetTextRef().IsEmpty()) {
        TQRPenState pen(port);
        TQRTextState text(port);
        port.SetFont(TileFont());
        const TQRRect shadow = {bounds.left + kSkinOffset, bounds.top + kSkinOffset, bounds.right, bounds.bottom};
        if (Meets(shadow, area)) {
            fShadow->Layout(shadow);
            fShadow->Draw(port, area);
        }
        fTile->SetCurrentImage(IsHilited() && item->IsEnabled() ? 1 : 0);
        fTile->Layout({bounds.left + kSkinOffset, bounds.top + kSkinOffset, bounds.right - kOuterMargin,
                       bounds.bottom - kOuterMargin});
        fTile->Draw(port, area);

        const TQRPoint start = TextOffset(icon);
        const TQRRect textRect = {bounds.left + start.x, bounds.top + start.y, bounds.right - kTextRightInset,
                                  bounds.bottom - kTextBottomInset};
        port.SetTextColor(!item->IsEnabled() ? kDisabledText : IsHilited() ? kQRWhite : kQRBlack);
        port.DrawText(textRect, item->GetTextRef(), kQRAlignRight, kQRTextSingleLine | kQRTextCenteredLine);
    }
    if (icon) {
        TQRRect iconRect;
        icon->GetBounds(iconRect);
        iconRect.Offset(bounds.left - iconRect.left, bounds.top - iconRect.top);
        if (Meets(iconRect, area))
            icon->Draw(port, iconRect, &area);
    }
}

void GWRegisterGhostMenuParts()
{
    GWRegisterPart<TGWGhostMenuItemPart>(kGWGhostMenuItemPartClassName);
}
