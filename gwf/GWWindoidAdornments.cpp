/*
 * Draws and runs the parts that surround a windoid's content, and turns the clicks they accept
 * into requests. When the parent is resized, an adornment fetches the content rect, lets Place
 * derive its bounds from it and then draws in its own coordinates; the drawer and the button bar
 * compute theirs in layout methods of their own. Clicks that move, resize or close are not carried
 * out here but sent along as kGWMsgAdornmentAction with a screen point. The shadow depends on its
 * siblings: their bounds decide its size, and its mask comes from what they report through
 * DescribeDrawing or, failing that, from their rendered alpha. Finished shadow masks and resizer
 * coverage sit in small caches shared by all windows and guarded by mutexes, so whatever changes a
 * drawing has to be part of the cache key.
 */
#include "GWWindoidAdornments.h"

#include "GWApplication.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWTextButtonPart.h"
#include "GWWindoidPart.h"
#include "GWWindoidTrackers.h"
#include "GWWindow.h"

#include "QRColorScheme.h"
#include "QRComposite.h"
#include "QRCountedPtrHelper.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRImageFilters.h"
#include "QRMemMgr.h"
#include "QROffscreen.h"
#include "QRPort.h"
#include "QRScanConverter.h"
#include "QRSoftPort.h"
#include "QRToken.h"
#include "QRUIImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <typeinfo>

namespace {

constexpr const char* kSource = "gwf\\GWWindoidAdornments";

// Scheme colours of the adornments.
constexpr int32 kInactiveFill = 2;
constexpr int32 kActiveFill = 3;
constexpr int32 kFramePen = 4;
constexpr int32 kResizerFill = 11;
constexpr int32 kCloseGlyph = 13;
// Shares its index with the unpressed close glyph, so a change of that scheme entry recolours
// both.
constexpr int32 kDrawerFill = 13;
constexpr int32 kCloseGlyphPressed = 16;

// Standard fonts of the titles.
constexpr int32 kDocumentTitleFont = 4;
constexpr int32 kFloatingTitleFont = 3;
constexpr int32 kClassicTitleFont = 2;

// Fixed, while HeightForLayer reads the other heights from fields of the bar.
constexpr int32 kDialogBarHeight = 20;
// The room the classic look leaves at the bar's left for its grip.
constexpr int32 kClassicGripRoom = 14;
// Of the shadow: how far outside the content its resize band reaches.
constexpr int32 kShadowBand = 7;

// Used for the frame's bottom and right lines.
constexpr TQRRGB48 kFrameDark = {0x3333, 0x3333, 0x3333};
// Used for the frame's left and top lines.
constexpr TQRRGB48 kFrameLight = {0xeeee, 0xeeee, 0xeeee};
// The width of the frame's bevel.
constexpr int32 kFrameBorder = 3;
constexpr TQRRGB48 kInactiveClassicTitle = {0xdddd, 0xdddd, 0xdddd};

// Looked up again at each use and not cached here, so a drawing that is kept must carry its
// colours in its key, as the resizer's blends and description do.
const TQRRGB48& Scheme(int32 index) noexcept
{
    return QRGlobalColorScheme.GetColor(index);
}

// Callers pass __LINE__, so the error points to the place that ran short and not to this helper.
[[noreturn]] void ThrowNoMemory(int32 line)
{
    QRThrow(kQRErrNoMemory, kSource, line);
}

// The rect in the part's own coordinates, the ones that Draw, ContainsPoint and TakeClick work in.
TQRRect LocalBoundsOf(TGWLeafPart& part)
{
    TQRRect bounds;
    part.GetBounds(bounds);
    return bounds;
}

// The same rect in the parent's coordinates, the ones that Place and SetBounds work in. Mixing the
// two up shifts a part by its position.
TQRRect BoundsInParent(TGWLeafPart& part)
{
    TQRRect bounds;
    part.GetBoundsToParent(bounds);
    return bounds;
}

// A part outside a windoid counts as not resizable.
bool IsResizable(const TGWWindoidPart* windoid) noexcept
{
    return windoid && windoid->GetWindowInfo().resizable != 0;
}

// Takes an offscreen that a creation function handed out.
TQRCountedPtr<TQROffscreen> Adopted(TQROffscreen* offscreen)
{
    TQRCountedPtr<TQROffscreen> held;
    held.Adopt(offscreen);
    // The object may exist although creating its pixels failed. Dropping it here turns both
    // failures into null, the one case the callers have to test.
    if (held && !held->IsCreated())
        held = nullptr;
    return held;
}

// The glow behind a title: each alpha above 5 strengthened toward 250.
uint32 StrengthenGlow(uint32 alpha)
{
    // Without this test a fully clear pixel, alpha 0, would come out at about 175 and the glow
    // would turn into a solid block around the title.
    if (alpha <= 5)
        return alpha;
    // Examples: 6 becomes 6 + 244 * 0.7 = 176, and 100 becomes 205. The pull is toward 250 from
    // both sides, so 255 drops a little, to 251.
    return std::min<uint32>(255, uint32(float(alpha) + (250.0f - float(alpha)) * 0.7f));
}

// Appends a value's bytes to a part's description of its drawing.
template <class T>
void Describe(std::vector<uint8>& out, const T& value)
{
    // Padding bytes have no fixed value, so two equal objects could give different descriptions
    // and miss the shadow cache. The check also rejects floats, whose equal values may differ in
    // their bytes; state that decides a transparency is described by its flags instead.
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>);
    const auto* bytes = reinterpret_cast<const uint8*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

void DescribeBytes(std::vector<uint8>& out, const char* bytes, int32 length)
{
    // The length goes first so that neighbouring texts cannot run together: "ab" followed by "c"
    // must not read like "a" followed by "bc".
    Describe(out, length);
    out.insert(out.end(), bytes, bytes + length);
}

void DescribeText(std::vector<uint8>& out, const TQRString& text)
{
    DescribeBytes(out, text.Buffer(), text.GetByteLength());
}

// The image's pixels; false for a mask, which draws in a colour of the port's.
bool DescribeImage(std::vector<uint8>& out, TQRUIImage* image)
{
    // The flag keeps a missing image apart from whatever is appended next, since a missing image
    // adds nothing else.
    Describe(out, image != nullptr);
    if (!image)
        return true;
    TQRPixelMap* map = image->GetPixelMap();
    if (!map || !map->valid)
        return false;
    Describe(out, image->GetBounds());
    Describe(out, image->HasAlpha());
    Describe(out, image->IsSmooth());
    Describe(out, map->width);
    Describe(out, map->height);
    Describe(out, map->depth);
    Describe(out, map->format);
    // Only the pixels of a row are copied. Bytes between the end of one row and the start of the
    // next are left out, as they could differ between equal images.
    const size_t row = size_t(map->width) * size_t(map->bytesPerPixel);
    for (int32 y = 0; y < map->height; ++y)
        out.insert(out.end(), map->Row(y), map->Row(y) + row);
    return true;
}

// Puts an entry first among the last few kept, the oldest making room.
template <class T>
void KeepFirst(std::vector<T>& entries, T entry, size_t limit)
{
    // Removes one entry at most, so a list must be used with the same limit each time, and that
    // limit must be above 0 because pop_back needs an element. The caches rotate each entry they
    // find to the front, so the last one is the least recently used.
    if (entries.size() == limit)
        entries.pop_back();
    entries.insert(entries.begin(), std::move(entry));
}

} // namespace

// ---- Shared ----------------------------------------------------------------------------------

bool GWWindoidShadowsEnabled()
{
    TGWApplication* application = GetApplication();
    // While there is no application object to ask, shadows count as enabled.
    return !application || application->GetPreferences().uiFlags.windoidShadows;
}

// Null both for a part without a parent and for one whose parent is of another type.
TGWWindoidPart* GWAdornmentWindoid(const TGWLeafPart& part) noexcept
{
    return dynamic_cast<TGWWindoidPart*>(part.GetParent());
}

// Leaves out untouched and returns false when the part is not in a windoid.
bool GWAdornmentContentRect(const TGWLeafPart& part, TQRRect& out)
{
    TGWWindoidPart* windoid = GWAdornmentWindoid(part);
    if (!windoid)
        return false;
    // The frame rect where it lies in the windoid, not taken to the screen and back.
    windoid->ContentRectInLocal(out);
    return true;
}

// The point travels in screen coordinates, so the receiver does not depend on the part's own
// position, which a move or a resize changes.
void GWSendAdornmentRequest(TGWLeafPart& part, int32 kind, int32 edges, const TQRPoint& localPoint, uint32 modifiers)
{
    TQRPoint screen = localPoint;
    part.LocalToScreenPoint(screen);
    // Lives on this stack frame, so a receiver has to copy what it needs before the send returns.
    TGWAdornmentRequest request = {kind, edges, screen.x, screen.y, int32(modifiers)};
    part.SendToNext(kGWMsgAdornmentAction, &part, &request);
}

TGWWindoidAdornment::TGWWindoidAdornment()
{
    SetPersistent(false);
}

TGWWindoidPart* TGWWindoidAdornment::GetWindoid() const noexcept
{
    return GWAdornmentWindoid(*this);
}

bool TGWWindoidAdornment::GetContentRect(TQRRect& out) const
{
    return GWAdornmentContentRect(*this, out);
}

// False makes the shadow render the part and use its alpha instead. An override that returns true
// must append everything that changes its pixels: whatever is left out lets the shadow cache hand
// back the mask of a different look. Bytes appended before returning false are thrown away by the
// caller.
bool TGWWindoidAdornment::DescribeDrawing(std::vector<uint8>&)
{
    return false;
}

bool TGWWindoidAdornment::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    TQRRect content;
    TQRRect placed;
    // Place is called only once the content rect has been found, which means there is a windoid.
    // Overrides rely on that and use GetWindoid without a test. When Place returns false the
    // bounds stay as they are, and the base class still gets its call below.
    if (GetContentRect(content) && Place(content, placed))
        SetBounds(placed, invalidate, LaysOutChildren());
    return TGWNodePart::ParentResized(oldParent, newParent, invalidate);
}

// ---- Title bar -------------------------------------------------------------------------------

TGWTitleLook GWTitleLookForLayer(int32 layer) noexcept
{
    // A layer without a case of its own gets the classic look; its height then comes from the
    // default in HeightForLayer, the document height.
    switch (layer) {
    case kGWLayerDocument:
    case kGWLayerFloating: return TGWTitleLook::image;
    case kGWLayerDialog: return TGWTitleLook::dialog;
    default: return TGWTitleLook::classic;
    }
}

TGWTitleBarAdornment::TGWTitleBarAdornment()
{
    SetRegionMode(kGWRegionExposure);
    SetMInv(true);
    // Marks the box as not yet laid out. LayoutBoxLook puts in its default rect only while this
    // one is empty.
    fCloseRect.SetInverted();
    TGWBody::Create(fSkin);
    fCloseImage.reset(new (std::nothrow) TQRImageRef);
    fPressedCloseImage.reset(new (std::nothrow) TQRImageRef);
    // The allocations above do not throw, so one test covers all three and any failure ends the
    // construction before the images are used.
    if (!fSkin || !fCloseImage || !fPressedCloseImage)
        ThrowNoMemory(__LINE__);
    fCloseImage->SetImage(kGWCloseBoxImage);
    fCloseImage->SetTransparency(0.3f);
    fPressedCloseImage->SetImage(kGWCloseBoxPressedImage);
}

TGWTitleBarAdornment::~TGWTitleBarAdornment() = default;

void TGWTitleBarAdornment::Create(TQRCountedPtr<TGWTitleBarAdornment>& out)
{
    QRNewCounted<TGWTitleBarAdornment>(out);
}

const char* TGWTitleBarAdornment::GetClassName() const
{
    return kGWTitleBarAdornmentClassName;
}

void TGWTitleBarAdornment::TitleChanged()
{
    // A new title also turns the title on if it was hidden. Nothing is laid out here: Layout reads
    // the title itself the next time the bar is drawn, clicked or asked for its regions.
    fShowTitle = true;
    Invalidate();
}

int32 TGWTitleBarAdornment::HeightForLayer(int32 layer) const noexcept
{
    switch (layer) {
    case kGWLayerFloating: return fFloatingHeight;
    case kGWLayerDialog: return kDialogBarHeight;
    default: return fDocumentHeight;
    }
}

TGWTitleLook TGWTitleBarAdornment::GetLook() const noexcept
{
    // Outside a windoid the bar behaves like that of a document.
    const TGWWindoidPart* windoid = GetWindoid();
    return GWTitleLookForLayer(windoid ? windoid->GetLayer() : kGWLayerDocument);
}

bool TGWTitleBarAdornment::Place(const TQRRect& content, TQRRect& out)
{
    const int32 layer = GetWindoid()->GetLayer();
    const int32 grip = GWTitleLookForLayer(layer) == TGWTitleLook::classic && fShowTitle ? kClassicGripRoom : 0;
    // The bar stands on the content's top edge and overlaps its sides by a pixel. In the dialog
    // layer, content {100, 50, 300, 200} gives {99, 30, 301, 50}. A classic bar that shows its
    // title starts another 14 pixels to the left, here at 85.
    out = {content.left - 1 - grip, content.top - HeightForLayer(layer), content.right + 1, content.top};
    return true;
}

// Without a windoid out keeps what it held.
void TGWTitleBarAdornment::CopyTitle(TQRString& out) const
{
    if (const TGWWindoidPart* windoid = GetWindoid())
        windoid->CopyTitle(out);
}

bool TGWTitleBarAdornment::IsFloatingBar() const noexcept
{
    const TGWWindoidPart* windoid = GetWindoid();
    return windoid && windoid->GetLayer() == kGWLayerFloating;
}

// Measuring, description and glowing title all take their font from here, so the rect that was
// measured fits the text that is drawn.
const TQRFontSpec& TGWTitleBarAdornment::ImageLookFont() const
{
    return QRGetStandardFont(IsFloatingBar() ? kFloatingTitleFont : kDocumentTitleFont);
}

bool TGWTitleBarAdornment::IsWindoidActive() const
{
    TGWWindoidPart* windoid = GetWindoid();
    return windoid && windoid->IsActive();
}

void TGWTitleBarAdornment::Layout()
{
    const TGWTitleLook look = GetLook();
    if (look == TGWTitleLook::image)
        LayoutImageLook();
    else
        LayoutBoxLook(look);
}

void TGWTitleBarAdornment::LayoutImageLook()
{
    const bool document = !IsFloatingBar();
    TQRRect bar = LocalBoundsOf(*this);
    // Moves everything that follows to the right of a derived bar's icon; the rects below are all
    // counted from this left edge.
    bar.left += ImageLookInset();
    const TQRFontSpec& font = ImageLookFont();
    TQRRect image;
    fCloseImage->GetBounds(image);
    TQRHeapString title;
    CopyTitle(title);
    // The bar lays out for the regions, for the shadow's key and for its drawing: the title is
    // measured again only when something the layout reads has changed.
    TQRString63 name;
    font.GetName(name);
    TImageLayout& laid = fImageLayout;
    if (laid.valid && laid.bar == bar && laid.document == document && laid.image == image &&
        laid.size == font.GetSize() && laid.style == font.GetStyle() && laid.font.Equals(name) &&
        laid.title.Equals(title))
        return;
    // Cleared before the rects are overwritten, so that an exception halfway does not leave a mix
    // of old and new that passes as valid.
    laid.valid = false;
    // Short of memory the title may measure short (a glyph, or the measuring port, missing):
    // such a layout is not kept.
    const uint32 failures = QRMemMgr::GetFailureCount();
    const bool measurable = QRMeasuringPort() != nullptr;
    TQRFontInfo info;
    QRGetTextMetrics(font, info);
    const int32 textHeight = info.ascent + info.descent;

    // Worked example: a document bar of 200 by 23 with a 16 by 16 image and no inset gives a close
    // rect of {2, 2, 18, 18}. The text then starts at 24 and ends at y 20, and has 200 - 10 - 24 =
    // 166 pixels of room.
    fCloseRect.bottom = bar.bottom - (document ? 5 : 4);
    fCloseRect.top = fCloseRect.bottom - image.Height();
    fCloseRect.left = bar.left + 2;
    fCloseRect.right = fCloseRect.left + image.Width();

    fTextRect.left = bar.left + image.Width() + (document ? 8 : 6);
    fTextRect.bottom = bar.bottom - (document ? 3 : 4);
    fTextRect.top = fTextRect.bottom - textHeight;
    // Keeps the full title, taken before any shortening. Were the shortened one stored, the
    // comparison above would fail at every call for a long title and it would be measured each
    // time.
    laid.title = title;
    int32 width = QRMeasureText(title, font);
    const int32 room = bar.right - 10 - fTextRect.left;
    if (width > room) {
        // A bar too narrow for its close box has negative room, which is raised to 0. Without a
        // measuring port the title stays whole, and the layout is not marked valid, so the next
        // call tries again.
        if (TQRPort* measuring = QRMeasuringPort())
            measuring->TruncateTextWithFont(title, int16(std::max(room, 0)), kQRTruncateEnd, font);
        width = QRMeasureText(title, font);
    }
    fTextRect.right = fTextRect.left + width;
    // The text to draw, perhaps shortened; the glowing title and the shadow's description both use
    // this one.
    fShownTitle = title;
    laid.bar = bar;
    laid.document = document;
    laid.image = image;
    laid.font = name;
    laid.size = font.GetSize();
    laid.style = font.GetStyle();
    laid.valid = measurable && QRMemMgr::GetFailureCount() == failures;
}

void TGWTitleBarAdornment::LayoutBoxLook(TGWTitleLook look)
{
    // This look writes the same close and text rects. If the kept layout stayed valid, a return to
    // the image look with nothing else changed would reuse rects that no longer belong to it.
    fImageLayout.valid = false;
    const TQRRect bar = LocalBoundsOf(*this);
    // Made about twice as high as the bar, so that the lower rounded corners fall below its bottom
    // edge and only the upper ones show in it. A bar of {0, 0, 200, 20} gives {0, 0, 199, 41}.
    fShapeRect = {bar.left, bar.top, bar.right - 1, 2 * bar.bottom - bar.top + 1};
    if (fCloseRect.IsEmpty())
        fCloseRect = {17, 6, 25, 14};
    // The same inset is taken from both sides, which keeps a centred title in the middle of the
    // bar. With the default close rect it is 25 + 5 = 30; a dialog bar without a close box needs
    // only 15.
    const int32 inset = look == TGWTitleLook::dialog && !fHasCloseBox ? 15 : fCloseRect.right + 5;
    fTextRect = {bar.left + inset, bar.top, bar.right - inset, bar.bottom};
    if (look == TGWTitleLook::classic) {
        // With a title, the grip is a thin strip across the bottom edge: a bar 20 high has it from
        // y 16 to 25. Without one, it is the bar's own rect moved down by half the height, here
        // from 10 to 30.
        const int32 half = bar.Height() / 2;
        fGripRect = fShowTitle ? TQRRect{bar.left + 10, bar.bottom - 4, bar.right, bar.bottom + 5}
                               : TQRRect{bar.left, bar.top + half, bar.right, bar.bottom + half};
    }
    // The whole title is taken over. The dialog look has it shortened during drawing, through
    // kQRTruncateEnd.
    CopyTitle(fShownTitle);
}

// Reaches from the close box to 10 pixels beyond the title, so the empty rest of a wide bar does
// not drag. It is read from the last layout, which is why TakeClick calls Layout first.
void TGWTitleBarAdornment::GetDragArea(TQRRect& out) const noexcept
{
    out = {fCloseRect.right, fTextRect.top - 10, fTextRect.right + 10, fTextRect.bottom};
}

void TGWTitleBarAdornment::Draw(TQRPort& port, const TQRRect& area)
{
    Layout();
    TQRPenState pen(port);
    TQRTextState text(port);
    switch (GetLook()) {
    case TGWTitleLook::image: DrawImageLook(port, area); break;
    case TGWTitleLook::dialog: DrawDialogLook(port, area); break;
    case TGWTitleLook::classic: DrawClassicLook(port, area); break;
    }
}

bool TGWTitleBarAdornment::DescribeDrawing(std::vector<uint8>& out)
{
    // Only the image look can be described. Children draw their own content, which this
    // description would not cover, so a bar that has any is refused too.
    if (GetLook() != TGWTitleLook::image || HasChildren())
        return false;
    // The rects and the shortened title described below must be those that the next Draw will use.
    Layout();
    Describe(out, LocalBoundsOf(*this));
    Describe(out, fHasCloseBox);
    if (fHasCloseBox) {
        Describe(out, fCloseRect);
        Describe(out, fClosePressed != 0);
        // Stands for the transparency that DrawImageLook derives from it, 0 or 0.3.
        Describe(out, fOverClose);
        // Only the image that would be drawn now is described; pressing the box switches images
        // and so gives another key.
        if (!DescribeImage(out, (fClosePressed ? fPressedCloseImage : fCloseImage)->GetImage()))
            return false;
    }
    // The same condition as in DrawImageLook. An absent title is recorded as a flag alone, so its
    // text and font do not keep two equal looking bars apart.
    const bool title = fShowTitle && !fTextRect.IsEmpty();
    Describe(out, title);
    if (title) {
        const TQRFontSpec& font = ImageLookFont();
        TQRString63 name;
        font.GetName(name);
        DescribeText(out, name);
        Describe(out, font.GetSize());
        Describe(out, font.GetStyle());
        DescribeText(out, fShownTitle);
        Describe(out, fTextRect);
        // Activity and hovering choose the title's transparency in DrawGlowingTitle, so they
        // change the pixels as much as the text does.
        Describe(out, IsWindoidActive());
        Describe(out, fOverTitle);
    }
    return true;
}

void TGWTitleBarAdornment::DrawImageLook(TQRPort& port, const TQRRect& area)
{
    if (fHasCloseBox) {
        if (fClosePressed) {
            fPressedCloseImage->Draw(port, fCloseRect, &area);
        } else {
            // The image object carries its transparency from one draw to the next, so it is set
            // before each one: opaque under the cursor, otherwise faded.
            fCloseImage->SetTransparency(fOverClose ? 0.0f : 0.3f);
            fCloseImage->Draw(port, fCloseRect, &area);
        }
    }
    if (fShowTitle && !fTextRect.IsEmpty())
        DrawGlowingTitle(port, area);
}

// Keeps the white text and its dark glow as two pictures. Position, activity and hovering are not
// compared, because DrawGlowingTitle applies them when it lays the pictures down; moving the
// window or changing its state therefore costs no new text or blur.
void TGWTitleBarAdornment::MakeGlowingTitle()
{
    const int32 width = fTextRect.Width(), height = fTextRect.Height();
    const TQRFontSpec& font = ImageLookFont();
    TQRString63 name;
    font.GetName(name);
    TGlowingTitle& made = fGlowing;
    if (made.face && made.width == width && made.height == height && made.size == font.GetSize() &&
        made.style == font.GetStyle() && made.font.Equals(name) && made.title.Equals(fShownTitle))
        return;
    // Dropped before the attempt, so that a failure below does not leave an older title to be
    // shown. DrawGlowingTitle takes a null face as the sign to draw nothing.
    made.face = nullptr;
    made.glow = nullptr;
    // A failing offscreen leaves the title undrawn this time. Only its pixels are drawn, never
    // through a device context: it needs no bitmap of the system's.
    TQRCountedPtr<TQROffscreen> face = Adopted(QRNewOffscreen(width, height, 32, 0, 0, true, false));
    if (!face || !face->GetPixelMap())
        return;
    {
        // The port lives only in this block and has let go of the face before its pixels are read
        // for the glow.
        TQRPortPtr soft;
        QRNewSoftPort(*face.Get(), soft);
        if (!soft)
            return;
        // White with an alpha of 0. The soft edges of the white letters then mix white with white,
        // and no dark fringe appears around them.
        TQRBlitter().FillRect(*face->GetPixelMap(), nullptr, 0x00FFFFFF);
        soft->SetFont(font);
        soft->SetTextColor(kQRWhite);
        soft->DrawText({0, 0, width, height}, fShownTitle, kQRAlignLeft, kQRTextSingleLine);
    }
    // Computed at the first title and shared by all bars; the language lets only one thread
    // initialise a local static.
    static const std::array<uint8, 256> strengthened = [] {
        std::array<uint8, 256> alphas{};
        // The counter has to be wider than a byte: a uint8 never reaches 256, and the loop would
        // not end.
        for (uint32 a = 0; a < 256; ++a)
            alphas[a] = uint8(StrengthenGlow(a));
        return alphas;
    }();
    TQRCountedPtr<TQROffscreen> glow =
        Adopted(QRCreateShadowImage(*face.Get(), nullptr, 1, kQRBlack, strengthened.data()));
    // The glow may be missing: the face alone is still kept and drawn.
    if (!glow || !glow->GetPixelMap())
        glow = nullptr;
    // The key is written only after the face has succeeded, together with the pictures it stands
    // for.
    made.title = fShownTitle;
    made.font = name;
    made.size = font.GetSize();
    made.style = font.GetStyle();
    made.width = width;
    made.height = height;
    made.face = face;
    made.glow = glow;
}

void TGWTitleBarAdornment::DrawGlowingTitle(TQRPort& port, const TQRRect& area)
{
    MakeGlowingTitle();
    if (!fGlowing.face)
        return;
    const int32 width = fTextRect.Width(), height = fTextRect.Height();
    const bool active = IsWindoidActive();
    TQRBlitter blitter;
    // Hovering makes the title stronger and inactivity makes it weaker: 0 and 0.3 under the
    // cursor, 0.2 and 0.5 elsewhere, the active value first. Glow and face share the value, so
    // they fade together.
    blitter.transparency = fOverTitle ? (active ? 0.0f : 0.3f) : (active ? 0.2f : 0.5f);
    if (TQROffscreen* glow = fGlowing.glow.Get()) {
        const int32 gw = glow->GetWidth(), gh = glow->GetHeight();
        // The glow may differ in size from the text and is centred on it. If a text of 100 by 16
        // had a glow of 104 by 20, it would start (100 - 104) / 2 = -2 pixels from the text on
        // both axes.
        const TQRRect target = {fTextRect.left + (width - gw) / 2, fTextRect.top + (height - gh) / 2,
                                fTextRect.left + (width - gw) / 2 + gw, fTextRect.top + (height - gh) / 2 + gh};
        port.DrawOffscreen(*glow, {0, 0, gw, gh}, target, area, &blitter, false, true);
    }
    // Drawn after the glow, so that the letters lie on top of it.
    port.DrawOffscreen(*fGlowing.face.Get(), {0, 0, width, height}, fTextRect, area, &blitter, false, true);
}

// The outline is drawn with the pen that the calling look has already set, so SetPen must come
// before this call.
void TGWTitleBarAdornment::DrawCloseGlyph(TQRPort& port, const TQRRGB48& fill)
{
    if (!fHasCloseBox)
        return;
    TQRRect around = fCloseRect;
    // The patch is wider than the oval, by one pixel on the left and two on the right, and clears
    // the bar's lines or skin around the glyph.
    around.left -= 1;
    around.right += 2;
    port.FillRect(around, fill);
    port.FillOval(fCloseRect, Scheme(fClosePressed ? kCloseGlyphPressed : kCloseGlyph));
    port.FrameOval(fCloseRect);
}

void TGWTitleBarAdornment::DrawDialogLook(TQRPort& port, const TQRRect& area)
{
    const TQRRect bar = LocalBoundsOf(*this);
    const TQRRGB48& fill = Scheme(IsWindoidActive() ? kActiveFill : kInactiveFill);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, Scheme(kFramePen));
    port.FillRoundRect(fShapeRect, fill, 12);
    port.FrameRoundRect(fShapeRect, 12);
    DrawCloseGlyph(port, fill);
    if (fShowTitle && fTextRect.Overlaps(area)) {
        // The two insets together make the patch 2 pixels wider at each side and 1 pixel smaller
        // at top and bottom: {30, 0, 170, 20} becomes {28, 1, 172, 19}.
        TQRRect back = fTextRect;
        back.Inset(1, 1);
        back.Inset(-3, 0);
        port.FillRect(back, fill);
        port.SetFont(QRGetStandardFont(kFloatingTitleFont));
        port.SetTextColor(kQRWhite);
        port.DrawText(fTextRect, fShownTitle, kQRAlignCenter | kQRTruncateEnd, kQRTextSingleLine | kQRTextCenteredLine);
    }
    // Comes last because the fill of the shape, which reaches below the bar, would otherwise cover
    // it.
    port.DrawLine(bar.left, bar.bottom - 1, bar.right, bar.bottom - 1);
}

void TGWTitleBarAdornment::DrawClassicLook(TQRPort& port, const TQRRect& area)
{
    const TQRRect bar = LocalBoundsOf(*this);
    const bool active = IsWindoidActive();
    const TQRRGB48& fill = Scheme(active ? kActiveFill : kInactiveFill);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, Scheme(kFramePen));
    port.FillRoundRect(fGripRect, fill, fShowTitle ? 4 : 7);
    port.FrameRoundRect(fGripRect, fShowTitle ? 4 : 7);
    if (fDocumentHeight != 14) {
        const TQRRect strip = {fShapeRect.left, fShapeRect.top + 14, fDocumentHeight + 40, fShapeRect.bottom - 20};
        port.FillRect(strip, fill);
        port.DrawLine(strip.left, strip.top, strip.left, strip.bottom);
        port.DrawLine(strip.right, strip.top, strip.right, strip.bottom);
    }
    if (fShowTitle) {
        // Loaded when a title is first drawn in this look and then reused. The image for the
        // active or inactive state is chosen at each draw, after the loading.
        if (fSkin->GetLoadedID() != kGWClassicTitleBody)
            fSkin->Load(kGWClassicTitleBody);
        fSkin->SetCurrentImage(active ? 1 : 0);
        if (!fShapeRect.IsEmpty()) {
            fSkin->Layout(fShapeRect);
            fSkin->Draw(port, area);
        }
        TQRRect back = fTextRect;
        back.Inset(1, 1);
        back.Inset(-3, 0);
        port.FillRect(back, fill);
        port.SetFont(QRGetStandardFont(kClassicTitleFont));
        port.SetTextColor(active ? kQRWhite : kInactiveClassicTitle);
        port.DrawText(fTextRect, fShownTitle, kQRAlignLeft, kQRTextCenteredLine);
    }
    DrawCloseGlyph(port, fill);
    // While the title shows, Place has moved the bar's left edge out by the grip's room. Adding it
    // back starts the line a pixel left of the content, where it also starts without a title.
    port.DrawLine(bar.left + (fShowTitle ? kClassicGripRoom : 0), bar.bottom - 1, bar.right, bar.bottom - 1);
}

void TGWTitleBarAdornment::AddToRegions(TQRRegion& opaque, TQRRegion& exposure)
{
    if (GetLook() != TGWTitleLook::image) {
        TGWWindoidAdornment::AddToRegions(opaque, exposure);
        return;
    }
    // Regions can be asked for before the first drawing, so the rects have to be brought up to
    // date here.
    Layout();
    TQRRect visible;
    GetVisibleRect(visible);
    // The zero rect stands in for an absent close box and is skipped as empty. The loop works on
    // copies, because the conversion and the intersection change the rect. Only these two areas
    // are reported, and nothing is called opaque, since what lies behind shows through.
    for (TQRRect rect : {fTextRect, fHasCloseBox ? fCloseRect : kQRZeroRect}) {
        if (rect.IsEmpty())
            continue;
        LocalToRootRect(rect);
        if (rect.Intersect(visible))
            exposure.UnionRect(rect);
    }
}

bool TGWTitleBarAdornment::HasCursorAt(const TQRPoint& point, uint32)
{
    // Works from the rects of the last layout and does not start a new one.
    return fCloseRect.Contains(point) || fTextRect.Contains(point);
}

// Invalidates only on a change of state, and then only the rect concerned, so that a cursor moving
// about inside the title causes no redrawing.
void TGWTitleBarAdornment::FollowCursor(bool overClose, bool overTitle)
{
    if (overClose != fOverClose) {
        fOverClose = overClose;
        InvalidateRect(fCloseRect);
    }
    if (overTitle != fOverTitle) {
        fOverTitle = overTitle;
        InvalidateRect(fTextRect);
    }
}

void TGWTitleBarAdornment::CursorEnter(const TQRPoint& point, uint32 modifiers)
{
    CursorWithin(point, modifiers);
}

void TGWTitleBarAdornment::CursorWithin(const TQRPoint& point, uint32)
{
    FollowCursor(fCloseRect.Contains(point), fTextRect.Contains(point));
    QRSetCursor(kQRCursorArrow);
}

void TGWTitleBarAdornment::CursorLeave(uint32)
{
    FollowCursor(false, false);
}

// The tracker passes true for redrawNow while the mouse is held, so that the box follows the
// cursor at once. At the end of tracking it passes false and leaves the repainting to the next
// ordinary update.
void TGWTitleBarAdornment::SetClosePressed(bool pressed, bool redrawNow)
{
    fClosePressed = pressed ? 1 : 0;
    InvalidateRect(fCloseRect);
    if (!redrawNow)
        return;
    if (TGWWindow* window = GetWindow()) {
        TQRRect root = fCloseRect;
        LocalToRootRect(root);
        window->Update(true, root);
    }
}

int32 TGWTitleBarAdornment::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    Layout();
    if (fHasCloseBox && fCloseRect.Contains(point)) {
        // When there is no memory for the tracker the click does nothing, but it still counts as
        // taken, so it is not offered elsewhere as a click on something else.
        std::unique_ptr<TGWCloseBoxTracker> tracker(new (std::nothrow) TGWCloseBoxTracker(*this, point));
        if (tracker)
            PostCommand(std::move(tracker));
        return kGWClickTaken;
    }
    TQRRect drag;
    // The close box was tested first; the drag area begins at its right edge.
    GetDragArea(drag);
    if (!drag.Contains(point))
        return kGWClickNotTaken;
    GWSendAdornmentRequest(*this, kGWAdornMove, 0, point, modifiers);
    return kGWClickTaken;
}

// ---- Icon title bar --------------------------------------------------------------------------

void TGWTitleBarIconAdornment::Create(TQRCountedPtr<TGWTitleBarIconAdornment>& out)
{
    QRNewCounted<TGWTitleBarIconAdornment>(out);
}

const char* TGWTitleBarIconAdornment::GetClassName() const
{
    return kGWTitleBarIconAdornmentClassName;
}

// This method, AddRef and Release all forward to the title bar. They have to stay with the same
// base, since a single count must decide how long the object lives.
int32 TGWTitleBarIconAdornment::QueryInterface(const TQRInterfaceID& id, void** out)
{
    return TGWTitleBarAdornment::QueryInterface(id, out);
}

int32 TGWTitleBarIconAdornment::AddRef()
{
    return TGWTitleBarAdornment::AddRef();
}

int32 TGWTitleBarIconAdornment::Release()
{
    return TGWTitleBarAdornment::Release();
}

TQRUIImage* TGWTitleBarIconAdornment::GetIcon() const noexcept
{
    return fIcon.GetImage();
}

// Drawing, invalidating and hit testing share this rect, so the shift of 3 pixels down applies to
// all of them alike.
void TGWTitleBarIconAdornment::GetIconRect(TQRRect& out) const noexcept
{
    fIcon.GetBounds(out);
    out.Offset(0, 3);
}

// Only the width matters here: it moves the close box and the title to the right of the icon.
int32 TGWTitleBarIconAdornment::ImageLookInset() const noexcept
{
    TQRRect icon;
    fIcon.GetBounds(icon);
    return icon.Width();
}

// The old rect has to be invalidated before the image is replaced, because GetIconRect computes it
// from the current image. The new one is invalidated at the end, when the bar has its final
// bounds.
void TGWTitleBarIconAdornment::SetIcon(TQRUIImage* icon)
{
    TQRRect old;
    GetIconRect(old);
    InvalidateRect(old);
    fIcon.SetImageObject(icon);
    TQRRect bounds;
    fIcon.GetBounds(bounds);
    // The bar grows with its icon: one of 32 by 32 gives 36 for both values. Without an icon they
    // go back to 26 and 23.
    SetHeights(icon ? bounds.Width() + 4 : 26, icon ? bounds.Height() + 4 : 23);
    SetMInv(true);
    // Old and new are the same rect, so this stands for no change in the parent's size. The call
    // is made for the placing it includes, which reads the new heights.
    const TQRRect own = BoundsInParent(*this);
    ParentResized(own, own, true);
    // Only now, as the windoid has to fit the bar's new bounds rather than the old ones.
    if (TGWWindoidPart* windoid = GetWindoid())
        windoid->FitToFrameParts(false);
    TQRRect now;
    GetIconRect(now);
    InvalidateRect(now);
}

void TGWTitleBarIconAdornment::Draw(TQRPort& port, const TQRRect& area)
{
    TQRRect icon;
    GetIconRect(icon);
    // The icon is drawn before the bar, so that title and close box end up above it where they
    // meet.
    if (GetIcon() && icon.Overlaps(area))
        fIcon.Draw(port, icon, &area);
    TGWTitleBarAdornment::Draw(port, area);
}

// The base class describes nothing of the icon, so a bar that has one is rendered for the shadow
// instead.
bool TGWTitleBarIconAdornment::DescribeDrawing(std::vector<uint8>& out)
{
    return !GetIcon() && TGWTitleBarAdornment::DescribeDrawing(out);
}

int32 TGWTitleBarIconAdornment::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    TQRRect icon;
    GetIconRect(icon);
    // HitTest expects a point relative to the image. With the icon's top left at (0, 3), a click
    // at (10, 13) is tested as (10, 10). A miss goes on to the ordinary title bar test.
    if (GetIcon() && icon.Contains(point) && fIcon.HitTest({point.x - icon.left, point.y - icon.top})) {
        GWSendAdornmentRequest(*this, kGWAdornMove, 0, point, modifiers);
        return kGWClickTaken;
    }
    return TGWTitleBarAdornment::TakeClick(point, modifiers);
}

// ---- Close box tracker -----------------------------------------------------------------------

TGWCloseBoxTracker::TGWCloseBoxTracker(TGWTitleBarAdornment& bar, const TQRPoint& start)
    : TGWTracker(kGWCloseBoxTrackerCommand, &bar, false, false, nullptr, &bar, nullptr, start, false), fBar(&bar),
      fCloseRect(bar.GetCloseRect())
{
}

// Shows the box pressed only while the cursor is inside it, and asks for the close only if the
// button is released there; leaving the box before the release cancels. Returning this keeps the
// tracking going, null ends it. The box is compared as it lay when the click began.
TGWCommand* TGWCloseBoxTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool)
{
    const bool inside = fCloseRect.Contains(current);
    // The immediate redraw happens only when the cursor crosses the box's edge, not at every mouse
    // move.
    if (inside != fPressed) {
        fPressed = inside;
        fBar->SetClosePressed(inside, true);
    }
    if (phase != kGWTrackEnd)
        return this;
    if (fPressed) {
        // The close request may lead to the bar being released. This reference keeps it alive for
        // the call to SetClosePressed that follows.
        TQRCountedPtr<TGWTitleBarAdornment> bar(fBar);
        GWSendAdornmentRequest(*bar.Get(), kGWAdornClose, 0, current, 0);
        fPressed = false;
        bar->SetClosePressed(false, false);
    }
    return nullptr;
}

// ---- Side bar ----------------------------------------------------------------------------------

TGWSideBarAdornment::TGWSideBarAdornment()
{
    SetRegionMode(kGWRegionExposure);
    SetMInv(true);
}

void TGWSideBarAdornment::Create(TQRCountedPtr<TGWSideBarAdornment>& out)
{
    QRNewCounted<TGWSideBarAdornment>(out);
}

const char* TGWSideBarAdornment::GetClassName() const
{
    return kGWSideBarAdornmentClassName;
}

bool TGWSideBarAdornment::Place(const TQRRect& content, TQRRect& out)
{
    // Takes the 15 pixels to the left of the content, over its full height.
    out = {content.left - 15, content.top, content.left, content.bottom};
    return true;
}

// The rect is taller and wider than what shows: it begins 15 pixels above the part and is twice
// its width. Only the rounded corner at the lower left therefore falls inside. A part of 15 by 200
// without a set length gives {0, -15, 30, 100}.
void TGWSideBarAdornment::GetTabRect(TQRRect& out) const
{
    TQRPoint size;
    const_cast<TGWSideBarAdornment*>(this)->GetSize(size);
    // A length of 0 means that none has been set, and half the height is used. A longer child
    // cannot push the tab past the part's lower end.
    const int32 length = std::min(fTabLength == 0 ? size.y / 2 : fTabLength, size.y);
    out = {0, -15, 2 * size.x, length};
}

void TGWSideBarAdornment::Draw(TQRPort& port, const TQRRect&)
{
    TQRPenState pen(port);
    TQRPoint size;
    GetSize(size);
    TQRRect tab;
    GetTabRect(tab);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, Scheme(kFramePen));
    TGWWindoidPart* windoid = GetWindoid();
    port.FillRoundRect(tab, Scheme(windoid && windoid->IsActive() ? kActiveFill : kInactiveFill), 14);
    port.FrameRoundRect(tab, 14);
    // Runs down the whole height next to the content, also below the end of the tab.
    port.DrawLine(size.x - 1, 0, size.x - 1, size.y);
}

void TGWSideBarAdornment::AddToRegions(TQRRegion&, TQRRegion& exposure)
{
    // Only the tab is reported, cut to the visible area, so that the strip below it does not count
    // as drawn.
    TQRRect tab;
    GetTabRect(tab);
    LocalToRootRect(tab);
    TQRRect visible;
    GetVisibleRect(visible);
    if (tab.Intersect(visible))
        exposure.UnionRect(tab);
}

void TGWSideBarAdornment::ChildResized(const TQRRect&, const TQRRect& newBounds, bool)
{
    // The tab follows the height of the child that was resized last; from then on the default of
    // half the height applies only if that height is 0.
    fTabLength = newBounds.Height();
    Invalidate();
}

int32 TGWSideBarAdornment::TakeClick(const TQRPoint&, uint32)
{
    // Clicks on the bar end here without any action.
    return kGWClickTaken;
}

// ---- Resizer -----------------------------------------------------------------------------------

TGWResizerAdornment::TGWResizerAdornment()
{
    SetRegionMode(kGWRegionExposure);
    SetCursorID(kGWCursorResizeDiagonal);
}

void TGWResizerAdornment::Create(TQRCountedPtr<TGWResizerAdornment>& out)
{
    QRNewCounted<TGWResizerAdornment>(out);
}

const char* TGWResizerAdornment::GetClassName() const
{
    return kGWResizerAdornmentClassName;
}

bool TGWResizerAdornment::Place(const TQRRect& content, TQRRect& out)
{
    // A square of 20 by 20 over the lower right corner, 11 pixels inside the content and 9
    // outside. With the corner at (300, 200) it is {289, 189, 309, 209}.
    out = {content.right - 11, content.bottom - 11, content.right + 9, content.bottom + 9};
    return true;
}

namespace {

// The resizer's ovals in drawing order: the frame, its fill and the light's fill; each one's
// colour, its transparency (below 0: the one the drawing is given) and whether the alpha-only
// pen draws it rather than the port's. Drawn by DrawResizerShape, blended again from their
// kept coverage by BlendKeptResizer.
struct TResizerOval {
    int32 color;
    float transparency;
    bool alphaOnly;
};
constexpr TResizerOval kResizerOvals[3] = {
    {kFramePen, 0.5f, false}, {kResizerFill, 0.8f, false}, {kResizerFill, -1.0f, true}};

float ResizerOvalTransparency(int32 k, float transparency)
{
    return kResizerOvals[k].transparency < 0 ? transparency : kResizerOvals[k].transparency;
}

// The resizer's ovals in the bounds, with the port's pen; the last at the transparency given.
// step(k) is called before oval k is drawn.
template <class Step>
void DrawResizerShape(TQRPort& port, TQRRect r, float transparency, Step step)
{
    r.right -= 1;
    r.bottom -= 1;
    // Sets the colour alone. Mode, kind and width stay those of the port, which is why the kept
    // coverage is looked up by pen width and the blends are made from the pen's kind.
    port.SetPenColor(Scheme(kResizerOvals[0].color));
    port.SetTransparency(ResizerOvalTransparency(0, transparency));
    step(0);
    port.FrameOval(r);
    port.SetTransparency(ResizerOvalTransparency(1, transparency));
    step(1);
    port.FillOval(r, Scheme(kResizerOvals[1].color));
    port.SetTransparency(ResizerOvalTransparency(2, transparency));
    // In a part of 20 by 20 the first two ovals use {0, 0, 19, 19} and this one {-5, -5, 14, 14}.
    // Some of it lies outside the bounds and has to be cut off by the clip or by the edge of the
    // copy.
    r.Offset(-5, -5);
    port.SetPen(kQRPenModeCopy, kQRPenAlphaOnly, 1, Scheme(kFramePen));
    step(2);
    port.FillOval(r, Scheme(kResizerOvals[2].color));
}

void DrawResizerShape(TQRPort& port, const TQRRect& r, float transparency)
{
    DrawResizerShape(port, r, transparency, [](int32) {});
}

// The coverage the scan converter gave one of the resizer's ovals, row piece by row piece, in
// the pixels of the copy it was drawn on.
struct TKeptOval {
    struct TSpan {
        int32 y, x, count;
        // An index into cells, not a pointer: the vector moves its contents as it grows.
        size_t cell;
    };
    std::vector<TSpan> spans;
    std::vector<int32> cells;
};

// The three ovals' coverage on a copy of the size, with the pen width; their colours,
// opacities and blending are applied at each draw. Every resizer has the same shape, so
// every window after the first is drawn from here.
struct TKeptResizer {
    int32 width = 0, height = 0, penWidth = 0;
    TKeptOval ovals[3];
};

// How one oval is blended: the soft port's blend kind, opacity and colour.
struct TOvalBlend {
    int32 kind;
    TQRFixed opacity;
    uint32 colour;
    bool operator==(const TOvalBlend&) const = default;
};
using TResizerBlends = std::array<TOvalBlend, 3>;

// The last pixels a kept resizer was blended over and what the blending made of them. Every
// window's resizer sits over the same backdrop, so a window after the first only copies them.
struct TBlendedResizer {
    // Compared by address. Holding a reference keeps that address from being reused for another
    // shape, which would then look like a match.
    std::shared_ptr<const TKeptResizer> shape;
    TResizerBlends blends{};
    std::vector<uint32> below, drawn;
};

// The map's rows one after the other into rows; false (rows left as they were) short of memory.
bool CopyRows(const TQRPixelMap& map, std::vector<uint32>& rows) noexcept
{
    const size_t width = size_t(map.width);
    try {
        rows.resize(width * size_t(map.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32 y = 0; y < map.height; ++y)
        std::memcpy(&rows[size_t(y) * width], map.Row32(y), width * sizeof(uint32));
    return true;
}

// Holds the coverage of a few resizer sizes and a single blended result, under one mutex. Shapes
// are handed out as shared pointers to const data, so one that is pushed out of the list stays
// usable for whoever is still drawing with it.
class TKeptResizers {
public:
    std::shared_ptr<const TKeptResizer> Find(int32 width, int32 height, int32 penWidth)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        const auto it = std::find_if(fKept.begin(), fKept.end(), [&](const std::shared_ptr<const TKeptResizer>& kept) {
            return kept->width == width && kept->height == height && kept->penWidth == penWidth;
        });
        if (it == fKept.end())
            return nullptr;
        // The one in use stays first, so that another size kept meanwhile pushes out the rest.
        std::rotate(fKept.begin(), it, it + 1);
        return fKept.front();
    }
    void Keep(std::shared_ptr<const TKeptResizer> kept)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        KeepFirst(fKept, std::move(kept), kEntries);
    }
    // The copy's pixels become the last blending's result when it was made over the same ones
    // by the same shape and blends; false leaves them as they are.
    bool FindBlended(const std::shared_ptr<const TKeptResizer>& shape, const TResizerBlends& blends,
                     TQRPixelMap& copy)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        const TBlendedResizer& last = fBlended;
        // The cheap comparisons come first; the pixels are compared only when shape and blends
        // already match.
        if (last.shape != shape || last.blends != blends || !SameRows(last.below, copy))
            return false;
        const size_t width = size_t(copy.width);
        for (int32 y = 0; y < copy.height; ++y)
            std::memcpy(copy.Row32(y), &last.drawn[size_t(y) * width], width * sizeof(uint32));
        return true;
    }
    // Short of memory nothing is kept, and the last blending is forgotten.
    void KeepBlended(std::shared_ptr<const TKeptResizer> shape, const TResizerBlends& blends,
                     std::vector<uint32> below, const TQRPixelMap& drawn)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // Cleared before the copying, so that an early return does not leave old pixels that look
        // valid. A null shape matches no lookup, because DrawKeptResizer passes only shapes that
        // were found.
        fBlended.shape = nullptr;
        if (!CopyRows(drawn, fBlended.drawn))
            return;
        fBlended.below.swap(below);
        fBlended.blends = blends;
        fBlended.shape = std::move(shape);
    }

private:
    static bool SameRows(const std::vector<uint32>& kept, const TQRPixelMap& map)
    {
        const size_t width = size_t(map.width);
        // Has to come before the row loop, which would otherwise read past the kept pixels when
        // the copy is larger.
        if (kept.size() != width * size_t(map.height))
            return false;
        for (int32 y = 0; y < map.height; ++y)
            if (std::memcmp(&kept[size_t(y) * width], map.Row32(y), width * sizeof(uint32)) != 0)
                return false;
        return true;
    }

    static constexpr size_t kEntries = 4;
    std::mutex fMutex;
    // Most recently used first; Find and Keep both maintain that order.
    std::vector<std::shared_ptr<const TKeptResizer>> fKept;
    TBlendedResizer fBlended;
};

TKeptResizers& KeptResizers()
{
    static TKeptResizers kept;
    return kept;
}

// Passes a port's shapes on to the scan converter and keeps the spans it hands out. The soft
// port's span callbacks take a TQRSpanContext, whose origin places the spans in the target.
class TOvalRecorder final : public TQREdgeSink {
public:
    // Sits between the soft port and the converter. The edge calls are passed through unchanged,
    // and only the spans that come back are intercepted, so the ovals look the same with or
    // without recording.
    explicit TOvalRecorder(TQRScanConverter& converter) : fConverter(converter) {}

    // Where the spans are stored, set by the caller before each oval. Null means that they are
    // only passed on.
    TKeptOval* oval = nullptr;
    // A span could not be kept, or the converter was short of memory and may have handed out
    // too little: the ovals are drawn, but not to be drawn again from here.
    bool lost = false;

    bool Begin(uint8 fillRule, int16 width, int16 height) override
    {
        if (fConverter.Begin(fillRule, width, height))
            return true;
        lost = true;
        return false;
    }
    bool AddEdgeFloat(float x0, float y0, float x1, float y1) override
    {
        return fConverter.AddEdgeFloat(x0, y0, x1, y1);
    }
    bool AddEdge(TQRFixed x0, TQRFixed y0, TQRFixed x1, TQRFixed y1) override
    {
        return fConverter.AddEdge(x0, y0, x1, y1);
    }
    bool Render(void* context, TQRSpanProc span) override
    {
        // The port's own context and callback are put aside, and the converter gets Record in
        // their place. Record then calls them for each span.
        fContext = context;
        fSpan = span;
        const bool rendered = fConverter.Render(this, Record);
        if (fConverter.AllocationFailed())
            lost = true;
        return rendered;
    }

private:
    static void Record(void* self, int row, int x, int count, int32* cells)
    {
        TOvalRecorder& recorder = *static_cast<TOvalRecorder*>(self);
        if (recorder.oval && count > 0 && !recorder.lost) {
            // Spans arrive relative to the shape. Adding the context's origin gives positions in
            // the copy, which is how BlendKeptResizer uses them.
            const TQRPoint origin = static_cast<const TQRSpanContext*>(recorder.fContext)->origin;
            TKeptOval& oval = *recorder.oval;
            try {
                // The span is stored first, while the size of cells is still the index of its
                // first cell. If the insertion after it fails, the span has no cells, but lost is
                // set and the shape is not kept.
                oval.spans.push_back({row + origin.y, x + origin.x, count, oval.cells.size()});
                oval.cells.insert(oval.cells.end(), cells, cells + count);
            } catch (const std::bad_alloc&) {
                // Not through the scan converter.
                recorder.lost = true;
            }
        }
        // Done even after a failure to record, so that the drawing itself stays complete.
        recorder.fSpan(recorder.fContext, row, x, count, cells);
    }

    TQRScanConverter& fConverter;
    void* fContext = nullptr;
    TQRSpanProc fSpan = nullptr;
};

// The ovals' blends as the soft port makes them: its blend kind for the pen kind and its
// opacity of each transparency.
TResizerBlends ResizerBlends(int32 penKind, float transparency)
{
    TResizerBlends blends;
    for (int32 k = 0; k < 3; ++k) {
        const TResizerOval& recipe = kResizerOvals[k];
        const float ovalTransparency = ResizerOvalTransparency(k, transparency);
        // Opacity is one minus transparency, held between 0 and 1. The frame's 0.5 gives 0.5, the
        // fill's 0.8 gives 0.2, and the light is fully opaque when the port's transparency is 0.
        blends[size_t(k)] = {QRSoftPortBlendOfPen(recipe.alphaOnly ? kQRPenAlphaOnly : penKind),
                             QRFloatToFixed(std::clamp(1.0f - ovalTransparency, 0.0f, 1.0f)),
                             QRPixelOfRGB48(Scheme(recipe.color), 0xFF)};
    }
    return blends;
}

// The kept ovals blended onto the copy.
void BlendKeptResizer(const TKeptResizer& kept, TQRPixelMap& copy, const TResizerBlends& blends)
{
    // The order matters, because each oval is blended over the result of the ones before it.
    for (int32 k = 0; k < 3; ++k) {
        const TOvalBlend& blend = blends[size_t(k)];
        const TKeptOval& oval = kept.ovals[k];
        for (const TKeptOval::TSpan& span : oval.spans)
            QRCompositeSpan(blend.kind, blend.opacity, copy.Row32(span.y) + span.x, blend.colour,
                            &oval.cells[span.cell], span.count);
    }
}

// The kept ovals over the copy, or the last result over the same pixels.
void DrawKeptResizer(const std::shared_ptr<const TKeptResizer>& kept, TQRPixelMap& copy, int32 penKind,
                     float transparency)
{
    const TResizerBlends blends = ResizerBlends(penKind, transparency);
    TKeptResizers& keeper = KeptResizers();
    // A hit has already written the finished pixels into the copy.
    if (keeper.FindBlended(kept, blends, copy))
        return;
    std::vector<uint32> below;
    // The background must be saved before the blending overwrites it, as it is what the next call
    // compares. If that fails the drawing is still right, and only the result is not kept.
    const bool copied = CopyRows(copy, below);
    BlendKeptResizer(*kept, copy, blends);
    if (copied)
        keeper.KeepBlended(kept, blends, std::move(below), copy);
}

// A software port strokes and fills each oval once for every piece of its clip. Here they are
// drawn once onto a copy of the pixels below, which goes back through the port's clip. False
// (nothing drawn) where the port has no pixels of its own under the whole bounds, or where its
// clip reaches past them (the pen may draw there).
bool DrawResizerOnCopy(TQRPort& port, const TQRRect& bounds, const TQRRect& area)
{
    TQRPixelMap* target = nullptr;
    port.GetPixelMap(target);
    TQROffscreenBase* offscreen = port.GetOffscreen();
    if (!dynamic_cast<TQRSoftPort*>(&port) || !target || !target->valid || target->depth != 32 || !offscreen)
        return false;
    TQRPoint origin;
    port.GetOrigin(origin);
    // Three coordinate systems meet here. With an origin of (40, 30) and an offscreen origin of
    // (10, 10), a part of {0, 0, 20, 20} is {40, 30, 60, 50} for the clip and {30, 20, 50, 40} in
    // the target's pixels.
    TQRRect clip, own = bounds;
    port.GetClipBounds(clip);
    own.Offset(origin.x, origin.y);
    if (!own.ContainsRect(clip))
        return false;
    const TQRPoint device = offscreen->GetOrigin();
    TQRRect below = bounds;
    below.Offset(origin.x - device.x, origin.y - device.y);
    if (!target->Bounds().ContainsRect(below))
        return false;
    int32 mode = 0, kind = 0, width = 0;
    TQRRGB48 color;
    // Only the width decides the coverage; the kind enters through the blends, and the colour is
    // replaced by those of the recipe.
    port.GetPen(mode, kind, width, color);
    const TQRRect whole = {0, 0, bounds.Width(), bounds.Height()};
    TQRBlitter blitter;
    if (std::shared_ptr<const TKeptResizer> kept = KeptResizers().Find(bounds.Width(), bounds.Height(), width)) {
        // Only blended and laid back: plain pixels do, without an offscreen. The area limits
        // them as it limits an offscreen's, nothing when it is empty.
        std::unique_ptr<uint32[]> bytes(new (std::nothrow) uint32[size_t(whole.right) * size_t(whole.bottom)]);
        // Nothing has been drawn yet, so the caller can still draw straight into the port.
        if (!bytes)
            return false;
        TQRPixelMap pixels;
        pixels.Set(bytes.get(), whole.right * 4, whole.right, whole.bottom, 32, 32, 4, true, kQRPixelFormatPlain);
        // The pixels now under the resizer are the base for the blending and the key to the kept
        // result.
        TQRBlitter().CopyPixels(pixels, nullptr, *target, &below, false, false);
        DrawKeptResizer(kept, pixels, kind, port.GetTransparency());
        port.DrawPixelMap(pixels, whole, bounds, area.IsEmpty() ? kQRInvertedRect : area, &blitter, false, false);
        return true;
    }
    // Its pixels go back through the blitter alone: no bitmap of the system's.
    TQRCountedPtr<TQROffscreen> copy = Adopted(QRNewOffscreen(bounds.Width(), bounds.Height(), 32, 0, 0, true, false));
    if (!copy || !copy->GetPixelMap())
        return false;
    TQRPixelMap& pixels = *copy->GetPixelMap();
    {
        TQRPortPtr soft;
        QRNewSoftPort(*copy.Get(), soft);
        TQRScanConverter* converter = QRScanConverterInstance();
        auto* softPort = dynamic_cast<TQRSoftPort*>(soft.Get());
        if (!softPort || !converter)
            return false;
        TQRBlitter().CopyPixels(pixels, nullptr, *target, &below, false, false);
        // Short of memory the ovals are drawn all the same, only not kept.
        std::shared_ptr<TKeptResizer> made;
        // When this fails made stays null, the recorder is given no oval to fill, and the drawing
        // goes on.
        try {
            made = std::make_shared<TKeptResizer>(TKeptResizer{bounds.Width(), bounds.Height(), width, {}});
        } catch (const std::bad_alloc&) {
        }
        TOvalRecorder recorder(*converter);
        softPort->SetShapeSink(&recorder);
        // Moves the top left of the bounds to (0, 0) of the copy, which is only as large as the
        // part.
        softPort->SetOrigin({-bounds.left, -bounds.top});
        softPort->SetPen(mode, kind, width, color);
        DrawResizerShape(*softPort, bounds, port.GetTransparency(),
                         [&](int32 k) { recorder.oval = made ? &made->ovals[k] : nullptr; });
        // The recorder is a local of this block, so the port has to let go of it before the block
        // ends.
        softPort->SetShapeSink(nullptr);
        // A shape with missing spans must not get into the list, where every later resizer of that
        // size would use it. Failing to store a complete one only means that it is recorded again
        // next time.
        try {
            if (made && !recorder.lost)
                KeptResizers().Keep(std::move(made));
        } catch (const std::bad_alloc&) {
        }
    }
    port.DrawOffscreen(*copy.Get(), whole, bounds, area, &blitter, false, false);
    return true;
}

} // namespace

void TGWResizerAdornment::Draw(TQRPort& port, const TQRRect& area)
{
    const TQRRect bounds = LocalBoundsOf(*this);
    // The copy takes care of blending, clip and cache. If it declines, nothing has been drawn and
    // the ovals go directly into the port.
    if (DrawResizerOnCopy(port, bounds, area))
        return;
    TQRPenState pen(port);
    DrawResizerShape(port, bounds, port.GetTransparency());
}

bool TGWResizerAdornment::DescribeDrawing(std::vector<uint8>& out)
{
    if (HasChildren())
        return false;
    // Size and colours are enough: shape and fixed transparencies are the same for every resizer,
    // and the class name that the shadow adds keeps other parts apart.
    Describe(out, LocalBoundsOf(*this));
    Describe(out, Scheme(kFramePen));
    Describe(out, Scheme(kResizerFill));
    return true;
}

int32 TGWResizerAdornment::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    GWSendAdornmentRequest(*this, kGWAdornResize, kGWEdgeBottom | kGWEdgeRight, point, modifiers);
    return kGWClickTaken;
}

// ---- Frame -------------------------------------------------------------------------------------

void TGWFrameAdornment::Create(TQRCountedPtr<TGWFrameAdornment>& out)
{
    QRNewCounted<TGWFrameAdornment>(out);
}

const char* TGWFrameAdornment::GetClassName() const
{
    return kGWFrameAdornmentClassName;
}

bool TGWFrameAdornment::Place(const TQRRect& content, TQRRect& out)
{
    // Covers the content exactly; ContainsPoint then limits it to the border.
    out = content;
    return true;
}

void TGWFrameAdornment::Draw(TQRPort& port, const TQRRect&)
{
    TQRPenState pen(port);
    const TQRRect r = LocalBoundsOf(*this);
    constexpr float kTransparencies[3] = {0.2f, 0.5f, 0.8f};
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, kFrameDark);
    // Three nested lines along the bottom and right, each fainter than the one outside it. For i =
    // 1 in a frame of 100 by 80 the line runs along y 78 to x 98 and then up to the top.
    for (int32 i = 0; i < 3; ++i) {
        port.SetTransparency(kTransparencies[i]);
        port.MoveTo(r.left, r.bottom - 1 - i);
        port.LineTo(r.right - 1 - i, r.bottom - 1 - i);
        port.LineTo(r.right - 1 - i, r.top);
    }
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, kFrameLight);
    // The light lines come second and are therefore blended over the dark ones where they meet, at
    // the lower left and upper right corners.
    for (int32 i = 0; i < 3; ++i) {
        port.SetTransparency(kTransparencies[i]);
        port.MoveTo(r.left + i, r.bottom - 1);
        port.LineTo(r.left + i, r.top + i);
        port.LineTo(r.right - 1, r.top + i);
    }
}

// Only the border, 3 pixels wide, belongs to the frame. In a frame of 100 by 80 the point (1, 40)
// is on it and (50, 40) is not, so the content below gets that one.
bool TGWFrameAdornment::ContainsPoint(const TQRPoint& point)
{
    TQRRect inside = LocalBoundsOf(*this);
    const bool inBounds = inside.Contains(point);
    inside.Inset(kFrameBorder, kFrameBorder);
    return inBounds && !inside.Contains(point);
}

// While the upper left corner stays, only the strips along the edges that moved need repainting;
// the rest of the bevel looks the same. If that corner moves, every line moves with it and the
// base class does the invalidating.
void TGWFrameAdornment::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    const TQRRect old = BoundsInParent(*this);
    if (!invalidate || old.left != bounds.left || old.top != bounds.top) {
        TGWWindoidAdornment::SetBounds(bounds, invalidate, notify);
        return;
    }
    // False here, because the strips invalidated below take the place of a repaint of the whole
    // rect.
    TGWWindoidAdornment::SetBounds(bounds, false, notify);
    if (old.right != bounds.right) {
        // The strip goes from the old border to the new one. Moving the right edge from 300 to 320
        // invalidates x 297 to 320, which removes the old bevel and shows the new one.
        const int32 low = std::min(old.right, bounds.right), high = std::max(old.right, bounds.right);
        // The larger of the two heights is used, so that the strip covers the corner of both the
        // old and the new frame.
        const int32 bottom = std::max(old.bottom, bounds.bottom);
        InvalidateInParent({low - kFrameBorder, bounds.top, high, bottom});
    }
    if (old.bottom != bounds.bottom) {
        const int32 low = std::min(old.bottom, bounds.bottom), high = std::max(old.bottom, bounds.bottom);
        const int32 right = std::max(old.right, bounds.right);
        InvalidateInParent({bounds.left, low - kFrameBorder, right, high});
    }
}

int32 TGWFrameAdornment::TakeClick(const TQRPoint&, uint32)
{
    // The frame contains points but leaves clicks on them to others.
    return kGWClickNotTaken;
}

// ---- Shadow ------------------------------------------------------------------------------------

void TGWShadowAdornment::Create(TQRCountedPtr<TGWShadowAdornment>& out)
{
    QRNewCounted<TGWShadowAdornment>(out);
}

const char* TGWShadowAdornment::GetClassName() const
{
    return kGWShadowAdornmentClassName;
}

// Takes its size from the windoid's other children and not from the content passed in. They need
// their new bounds before this runs, or the shadow will fit their old ones.
bool TGWShadowAdornment::Place(const TQRRect&, TQRRect& out)
{
    TGWWindoidPart* windoid = GetWindoid();
    TQRRect others;
    others.SetInverted();
    for (uint32 i = 0; i < windoid->GetChildCount(); ++i) {
        TGWLeafPart* child = windoid->GetChildAt(i);
        // Counting itself would make the shadow grow by its own margin each time it is placed.
        if (child != this)
            others.Union(BoundsInParent(*child));
    }
    // The rect is still inverted when there was no other child; the shadow then keeps its bounds.
    if (others.left > others.right || others.top > others.bottom)
        return false;
    // The margin is twice the blur radius on each side. With a radius of 4 and an offset of (0,
    // 2), siblings covering {100, 80, 300, 200} give {92, 74, 308, 210}.
    const int32 d = 2 * fBlurRadius;
    out = {others.left + fOffset.x - d, others.top + fOffset.y - d, others.right + fOffset.x + d,
           others.bottom + fOffset.y + d};
    return true;
}

bool TGWShadowAdornment::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    const bool changed = TGWWindoidAdornment::ParentResized(oldParent, newParent, invalidate);
    // The band is tested in the shadow's own coordinates: the content converted once here.
    TQRRect content;
    if (GetContentRect(content)) {
        // Read after the call to the base class, which has just moved the shadow; with the earlier
        // position the band would be off by that move.
        TQRPoint position;
        GetPosition(position);
        content.Offset(-position.x, -position.y);
        fContent = content;
    }
    return changed;
}

void TGWShadowAdornment::SetCutOutMode(bool cutOut)
{
    if (cutOut == fCutOut)
        return;
    // The mode decides how the mask is cut, so the pieces have to be made again at the next
    // drawing. Nothing is invalidated here.
    fCutOut = cutOut;
    fBuilt = false;
}

void TGWShadowAdornment::Build()
{
    // Set before the work, so that a failure is not repeated at every drawing. The shadow is then
    // left out until its size or mode changes.
    fBuilt = true;
    fPieces.clear();
    try {
        MakePieces();
    } catch (...) {
        fPieces.clear();
    }
}

namespace {

// A kept mask's bytes seen as an 8-bit coverage offscreen, for the shadows that draw it: no
// bitmap of the system's, and no copy. The bytes are only read, and live as long as any
// shadow or the keeper holds them.
class TKeptCoverage final : public TQROffscreenBase {
public:
    static TQRCountedPtr<TQROffscreenBase> Over(int32 width, int32 height,
                                                std::shared_ptr<const std::vector<uint8>> bytes)
    {
        TQRCountedPtr<TQROffscreenBase> held;
        held.Adopt(new (std::nothrow) TKeptCoverage(width, height, std::move(bytes)));
        if (!held)
            ThrowNoMemory(__LINE__);
        return held;
    }

private:
    TKeptCoverage(int32 width, int32 height, std::shared_ptr<const std::vector<uint8>> bytes)
        : fBytes(std::move(bytes))
    {
        fWidth = width;
        fHeight = height;
        fDepth = 8;
        fBytesPerPixel = 1;
        fRowBytes = width;
        fTopDown = true;
        fFormat = kQRPixelFormatCoverage;
        // Other shadows and the cache may share these bytes, so this offscreen serves as a source
        // only and must not be drawn into.
        fBits = const_cast<uint8*>(fBytes->data());
        fCreated = true;
        // Called after the fields are filled in, since they describe the pixels that the map has
        // to show.
        RefreshPixelMap();
    }

    std::shared_ptr<const std::vector<uint8>> fBytes;

public:
    // Lets the cache keep the same bytes when a piece is made of them already.
    const std::shared_ptr<const std::vector<uint8>>& Bytes() const noexcept { return fBytes; }
};

// An 8-bit coverage offscreen holding the rows given (the first width bytes of each row(y)).
template <class Rows>
TQRCountedPtr<TQROffscreenBase> NewCoverage(int32 width, int32 height, Rows row)
{
    // A failed allocation throws from here and ends in Build, which then clears the pieces.
    auto bytes = std::make_shared<std::vector<uint8>>(size_t(width) * size_t(height));
    for (int32 y = 0; y < height; ++y)
        std::memcpy(&(*bytes)[size_t(y) * size_t(width)], row(y), size_t(width));
    return TKeptCoverage::Over(width, height, std::move(bytes));
}

// The pieces of the last few shadows made from their windoid's shape, by everything that
// decides them: the picture's size and block, the rects its parts draw with each part's
// description or else its rendered alpha, the blur, the cut-out, and the shadow's bounds and
// content. Windows of one kind, size and title share a shadow, and its blur is the costly step
// of a new window's first drawing. The masks are kept as bytes, so that no offscreen of the
// system's outlives the drawing; the shadows found here draw those bytes themselves.
class TShadowPieceCache {
public:
    struct TKey {
        int32 width = 0, height = 0, radius = 0;
        bool cutOut = false;
        TQRRect block, bounds, content;
        struct TDrawn {
            TQRRect rect;
            bool told = false;  // bytes: the part's class and description, else the rect's alpha
            std::vector<uint8> bytes;
            bool operator==(const TDrawn&) const = default;
        };
        std::vector<TDrawn> drawn;
        // Compares each field and each byte rather than a hash, so a match cannot come from two
        // different shapes that happen to collide.
        bool operator==(const TKey&) const = default;
    };

    bool Find(const TKey& key, std::vector<TGWShadowAdornment::TPiece>& out)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        const auto it = std::find_if(fEntries.begin(), fEntries.end(), [&](const TEntry& e) { return e.key == key; });
        if (it == fEntries.end())
            return false;
        out.clear();
        for (const TStored& piece : it->pieces)
            out.push_back({piece.rect, TKeptCoverage::Over(piece.rect.Width(), piece.rect.Height(), piece.bytes)});
        // Has to come after the pieces are read, because the rotation leaves the iterator pointing
        // at another entry.
        std::rotate(fEntries.begin(), it, it + 1);
        return true;
    }

    void Keep(TKey key, const std::vector<TGWShadowAdornment::TPiece>& pieces)
    {
        // The entry is put together before the lock is taken, so that other threads do not wait
        // for the copying of masks.
        TEntry entry{std::move(key), {}};
        for (const TGWShadowAdornment::TPiece& piece : pieces) {
            std::shared_ptr<const std::vector<uint8>> bytes;
            // Pieces cut around the content already have their own bytes and share them. An uncut
            // mask is a real offscreen, so its rows are copied.
            if (const auto* kept = dynamic_cast<const TKeptCoverage*>(piece.mask.Get())) {
                bytes = kept->Bytes();
            } else {
                const TQRPixelMap& map = *piece.mask->GetPixelMap();
                auto copied = std::make_shared<std::vector<uint8>>(size_t(map.width) * size_t(map.height));
                for (int32 y = 0; y < map.height; ++y)
                    std::memcpy(&(*copied)[size_t(y) * size_t(map.width)], map.Row(y), size_t(map.width));
                bytes = std::move(copied);
            }
            entry.pieces.push_back({piece.rect, std::move(bytes)});
        }
        std::lock_guard<std::mutex> lock(fMutex);
        KeepFirst(fEntries, std::move(entry), kEntries);
    }

private:
    static constexpr size_t kEntries = 4;
    struct TStored {
        TQRRect rect;
        std::shared_ptr<const std::vector<uint8>> bytes;
    };
    struct TEntry {
        TKey key;
        std::vector<TStored> pieces;
    };
    std::mutex fMutex;
    std::vector<TEntry> fEntries;
};

TShadowPieceCache& ShadowPieceCache()
{
    static TShadowPieceCache cache;
    return cache;
}

// A description is a few dozen values and maybe a small image.
constexpr size_t kDescriptionBytes = 1024;

} // namespace

// Builds the mask in one of two ways: from a picture of the whole windoid if it cannot state its
// shape, or else from a plain block and the rects in which parts draw. Only the second way uses
// the cache. Errors are thrown and caught in Build.
void TGWShadowAdornment::MakePieces()
{
    TGWWindoidPart* windoid = GetWindoid();
    if (!windoid)
        return;
    TQRRect area, block;
    std::vector<TQRRect> drawn;
    std::vector<TGWLeafPart*> parts;
    if (!windoid->GetShadowShape(area, block, drawn, &parts)) {
        TQRCountedPtr<TQROffscreen> image;
        windoid->RenderToOffscreen(true, image);
        if (!image || !image->GetPixelMap())
            ThrowNoMemory(__LINE__);
        CutPieces(Adopted(QRCreateShadowMask(image->GetPixelMap(), nullptr, fBlurRadius)));
        return;
    }
    // Only where parts draw is the picture needed: the block gives the rest. A part that tells
    // what it draws is rendered only when the pieces are made anew.
    TShadowPieceCache::TKey key{area.Width(), area.Height(), fBlurRadius, fCutOut, block, LocalBoundsOf(*this),
                                fContent, {}};
    // Indices into drawn, parts and pictures, which all run in parallel.
    std::vector<size_t> told, untold;
    key.drawn.reserve(drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        TShadowPieceCache::TKey::TDrawn& entry = key.drawn.emplace_back();
        entry.rect = drawn[i];
        if (auto* adornment = dynamic_cast<TGWWindoidAdornment*>(parts[i])) {
            // One allocation for the description; other parts' alpha gets its own room below.
            entry.bytes.reserve(kDescriptionBytes);
            // The class name goes first, since two classes could describe themselves with the same
            // bytes and yet draw differently.
            const char* kind = typeid(*adornment).name();
            DescribeBytes(entry.bytes, kind, int32(std::strlen(kind)));
            entry.told = adornment->DescribeDrawing(entry.bytes);
        }
        // Removes the class name and anything written before the part gave up; the bytes will hold
        // its alpha instead.
        if (!entry.told)
            entry.bytes.clear();
        (entry.told ? told : untold).push_back(i);
    }
    std::vector<TQRCountedPtr<TQROffscreen>> pictures(drawn.size());
    // Renders the chosen rects in one call and puts each picture back at its own index. For the
    // indices 0 and 2 the second picture made goes to pictures[2].
    const auto render = [&](const std::vector<size_t>& which) {
        if (which.empty())
            return;
        std::vector<TQRRect> rects;
        for (size_t i : which)
            rects.push_back(drawn[i]);
        std::vector<TQRCountedPtr<TQROffscreen>> made;
        windoid->RenderPictureRects(rects, made);
        for (size_t k = 0; k < which.size(); ++k)
            pictures[which[k]] = made[k];
    };
    // These come before the lookup because their alpha is part of the key. The parts that
    // described themselves can wait.
    render(untold);
    for (size_t i : untold) {
        const TQRPixelMap& map = *pictures[i]->GetPixelMap();
        std::vector<uint8>& alpha = key.drawn[i].bytes;
        alpha.reserve(size_t(map.width) * size_t(map.height));
        for (int32 y = 0; y < map.height; ++y) {
            // The alpha is the top byte of the pixel. Colour is left out, so parts that differ
            // only in colour share a shadow.
            const uint32* row = map.Row32(y);
            for (int32 x = 0; x < map.width; ++x)
                alpha.push_back(uint8(row[x] >> 24));
        }
    }
    // A hit fills the pieces and saves both the rendering below and the blur.
    if (ShadowPieceCache().Find(key, fPieces))
        return;
    render(told);
    // The bands point to pixel maps owned by pictures, which therefore has to live until the mask
    // is made.
    std::vector<TQRPictureBand> bands;
    for (size_t i = 0; i < pictures.size(); ++i)
        bands.push_back({drawn[i], pictures[i]->GetPixelMap()});
    CutPieces(Adopted(QRCreateRectShadowMask(area.Width(), area.Height(), block, fBlurRadius, true, bands)));
    // The key is moved away here, so nothing after this may read it.
    ShadowPieceCache().Keep(std::move(key), fPieces);
}

void TGWShadowAdornment::CutPieces(const TQRCountedPtr<TQROffscreen>& mask)
{
    if (!mask || !mask->GetPixelMap())
        ThrowNoMemory(__LINE__);
    const TQRPixelMap& source = *mask->GetPixelMap();
    // Without a cut-out the mask itself is the only piece, and it stays alive through the
    // reference.
    if (!fCutOut) {
        fPieces.push_back({source.Bounds(), mask});
        return;
    }
    // What remains is the ring around the content. With bounds of {0, 0, 216, 136} and content of
    // {8, 8, 208, 128} it is 8 pixels wide on each side. The boxes of the region become separate
    // pieces, so no shadow is painted over the content itself.
    TQRRegion outside;
    outside.SetRect(LocalBoundsOf(*this));
    TQRRegion content;
    content.SetRect(fContent);
    outside.Subtract(content);
    for (int32 i = 0; i < outside.BoxCount(); ++i) {
        TQRRect rect = outside.Boxes()[i];
        // A box may reach past the mask; only the shared part is copied, and a box without one is
        // skipped.
        if (rect.Intersect(source.Bounds()))
            fPieces.push_back({rect, NewCoverage(rect.Width(), rect.Height(), [&](int32 y) {
                                   return source.PixelAddress(rect.left, rect.top + y);
                               })});
    }
}

void TGWShadowAdornment::Draw(TQRPort& port, const TQRRect& area)
{
    // Asked at each drawing, so a change of the preference shows the next time the shadow is
    // painted.
    if (!GWWindoidShadowsEnabled())
        return;
    try {
        // The pieces are made at the first drawing that needs them, so several changes of size in
        // a row cost one blur.
        if (!fBuilt) {
            Build();
            // The picture was rendered with the windoid at another place: the parts drawn
            // after the shadow need their regions for this one again.
            UpdateWindowRegions();
        }
        // The mask is painted in black.
        TQRBlitter blitter;
        blitter.transparency = fTransparency;
        for (const TPiece& piece : fPieces) {
            if (!piece.rect.Overlaps(area))
                continue;
            // Each piece has a mask of its own, so the source starts at (0, 0) and not at the
            // piece's place in the whole.
            const TQRRect source = {0, 0, piece.mask->GetWidth(), piece.mask->GetHeight()};
            port.DrawOffscreen(*piece.mask.Get(), source, piece.rect, area, &blitter, false, true);
        }
    } catch (...) {
        // A shadow that cannot be drawn is left out.
    }
}

void TGWShadowAdornment::InvalidatePieces()
{
    // There is nothing to repaint before the pieces have been made, or after making them has
    // failed.
    if (fPieces.empty())
        return;
    const size_t count = fCutOut ? fPieces.size() : 1;
    for (size_t i = 0; i < count; ++i)
        InvalidateRect(fPieces[i].rect);
}

void TGWShadowAdornment::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    const TQRRect old = BoundsInParent(*this);
    TGWWindoidAdornment::SetBounds(bounds, invalidate, notify);
    // The rects of the pieces are in local coordinates, so after the base class has moved the
    // shadow they stand for its new place.
    if (invalidate)
        InvalidatePieces();
    // Moving leaves the pieces as they are; only another size needs a new mask.
    if (!old.IsSameSize(bounds))
        fBuilt = false;
}

// Tells which edges a point in the band would drag, 0 for none. With content {8, 8, 208, 128} the
// point (212, 60) gives the right edge, (212, 132) right and bottom together, and (220, 60)
// nothing, as the band ends 7 pixels out.
int32 TGWShadowAdornment::EdgesAt(const TQRPoint& point) const
{
    if (!fCutOut || !IsResizable(GetWindoid()))
        return 0;
    const TQRRect& r = fContent;
    TQRRect band = r;
    band.Inset(-kShadowBand, -kShadowBand);
    if (r.Contains(point) || !band.Contains(point))
        return 0;
    return (point.x > r.right ? kGWEdgeRight : 0) | (point.y > r.bottom ? kGWEdgeBottom : 0) |
           (point.x < r.left ? kGWEdgeLeft : 0) | (point.y < r.top ? kGWEdgeTop : 0);
}

bool TGWShadowAdornment::ContainsPoint(const TQRPoint& point)
{
    // The shadow claims only the points from which it can resize. Everywhere else the click goes
    // to what lies beneath, although the shadow is drawn there.
    return LocalBoundsOf(*this).Contains(point) && EdgesAt(point) != 0;
}

int32 TGWShadowAdornment::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    const int32 edges = EdgesAt(point);
    if (edges == 0)
        return kGWClickNotTaken;
    GWSendAdornmentRequest(*this, kGWAdornResize, edges, point, modifiers);
    return kGWClickTaken;
}

bool TGWShadowAdornment::HasCursorAt(const TQRPoint& point, uint32)
{
    return GWResizeCursorID(EdgesAt(point)) != 0;
}

void TGWShadowAdornment::AdjustCursor(const TQRPoint& point, uint32)
{
    if (const int32 cursor = GWResizeCursorID(EdgesAt(point)))
        QRSetCursor(cursor);
}

void TGWShadowAdornment::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kGWTagShadowCutOut:
        fCutOut = TokenReadBoolean(stream);
        TokenCheckValue(stream);
        return;
    // A blur in the stream is passed over, and the radius keeps its value.
    case kGWTagShadowBlur: TokenSkipBlock(stream); return;
    default: TGWWindoidAdornment::ReadTag(tag, stream);
    }
}

// ---- Mini drawer -------------------------------------------------------------------------------

TGWMiniDrawerAdornment::TGWMiniDrawerAdornment()
{
    SetMInv(true);
    SetSide(kGWSideBottom);
}

void TGWMiniDrawerAdornment::Create(TQRCountedPtr<TGWMiniDrawerAdornment>& out)
{
    QRNewCounted<TGWMiniDrawerAdornment>(out);
}

const char* TGWMiniDrawerAdornment::GetClassName() const
{
    return kGWMiniDrawerAdornmentClassName;
}

void TGWMiniDrawerAdornment::SetSide(int32 side)
{
    // Side and image change together, because the layout takes the handle's size from the image.
    fSide = side;
    fHandle.SetImage(side == kGWSideLeft || side == kGWSideRight ? kGWDrawerHandleAcrossImage
                                                                 : kGWDrawerHandleAlongImage);
    fLayoutValid = false;
}

void TGWMiniDrawerAdornment::SetCollapsed(bool collapsed)
{
    fCollapsed = collapsed;
    fLayoutValid = false;
}

bool TGWMiniDrawerAdornment::Place(const TQRRect&, TQRRect&)
{
    // Declines, because side, offset and size decide the bounds and Layout sets them itself.
    return false;
}

bool TGWMiniDrawerAdornment::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    // Goes past the adornment base class to the one above it, since the placing done there has no
    // use here. The layout that follows reads the new content rect.
    const bool changed = TGWNodePart::ParentResized(oldParent, newParent, invalidate);
    fLayoutValid = false;
    Layout();
    return changed;
}

void TGWMiniDrawerAdornment::Layout()
{
    TQRRect r;
    if (fLayoutValid || !GetContentRect(r))
        return;
    // A collapsed drawer keeps its width but has no depth, so only the handle is left to see.
    const int32 depth = fCollapsed ? 0 : fDepth;
    const bool horizontal = fSide == kGWSideTop || fSide == kGWSideBottom;
    TQRRect d;
    // Along the side.
    const int32 start = horizontal ? r.left : r.top;
    const int32 end = horizontal ? r.right : r.bottom;
    // Along content from 100 to 300, an offset of 30 and a width of 150 start the drawer at 130.
    // Counted from the far end it starts at 300 - 30 - 150 = 120.
    const int32 low = fFromEnd ? end - fOffset - fWidth : start + fOffset;
    // Across it.
    switch (fSide) {
    case kGWSideTop: d = {low, r.top - depth, low + fWidth, r.top}; break;
    case kGWSideLeft: d = {r.left - depth, low, r.left, low + fWidth}; break;
    case kGWSideRight: d = {r.right, low, r.right + depth, low + fWidth}; break;
    default: d = {low, r.bottom, low + fWidth, r.bottom + depth}; break;
    }
    TQRRect image;
    fHandle.GetBounds(image);
    // Example for the bottom side: with the drawer at {130, 200, 280, 220} and a handle of 40 by
    // 10, the handle starts at x 185. It lies across the outer edge, from y 215 to 225; collapsed,
    // it starts at the content's edge, y 200.
    const int32 w = image.Width(), e = image.Height();
    TQRRect h;
    if (horizontal) {
        h.left = (d.left + d.right) / 2 - w / 2;
        h.top = fSide == kGWSideTop ? (fCollapsed ? d.top : d.top - e / 2)
                                    : (fCollapsed ? d.bottom : d.bottom - e / 2);
    } else {
        h.top = (d.top + d.bottom) / 2 - e / 2;
        h.left = fSide == kGWSideLeft ? (fCollapsed ? d.left : d.left - w / 2)
                                      : (fCollapsed ? r.right : d.right - w / 2);
    }
    h.right = h.left + w;
    h.bottom = h.top + e;
    // The part has to cover the handle as well, which sticks out past the open drawer.
    TQRRect bounds = d;
    bounds.Union(h);
    // Must come before the two rects are stored: SetBounds shifts the stored ones on a plain move
    // and clears the valid flag on a change of size. Both would spoil the new values if they were
    // already in place.
    SetBounds(bounds, true, false);
    fDrawerRect = d;
    fHandleRect = h;
    fLayoutValid = true;
}

void TGWMiniDrawerAdornment::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    const TQRRect old = BoundsInParent(*this);
    TGWWindoidAdornment::SetBounds(bounds, invalidate, notify);
    // With a new size the stored rects are useless and Layout has to compute them. A move only
    // shifts them, as they are kept in the parent's coordinates.
    if (!old.IsSameSize(bounds)) {
        fLayoutValid = false;
        return;
    }
    fDrawerRect.Offset(bounds.left - old.left, bounds.top - old.top);
    fHandleRect.Offset(bounds.left - old.left, bounds.top - old.top);
}

void TGWMiniDrawerAdornment::Draw(TQRPort& port, const TQRRect& area)
{
    Layout();
    TQRPoint position;
    GetPosition(position);
    // The rects are kept in the parent's coordinates, and the port draws in the part's own.
    TQRRect d = fDrawerRect;
    d.Offset(-position.x, -position.y);
    // Under the content by its own depth and a pixel, so that only the outer corners show.
    const int32 depth = fCollapsed ? 0 : fDepth;
    // This small corner stays only if fSide is none of the four sides. The range test below
    // requires that the top is the lowest of their constants and the right the highest.
    int16 corner = 2;
    switch (fSide) {
    case kGWSideTop: d.bottom += depth + 1; break;
    case kGWSideLeft: d.right += depth + 1; break;
    case kGWSideBottom: d.top -= depth + 1; break;
    case kGWSideRight: d.left -= depth + 1; break;
    default: break;
    }
    if (fSide >= kGWSideTop && fSide <= kGWSideRight)
        corner = int16(fDepth);
    port.FillRoundRect(d, Scheme(kDrawerFill), corner);
    TQRRect h = fHandleRect;
    h.Offset(-position.x, -position.y);
    if (h.Overlaps(area))
        fHandle.Draw(port, h, &area);
}

int32 TGWMiniDrawerAdornment::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    TQRRect h = fHandleRect;
    TQRPoint position;
    GetPosition(position);
    h.Offset(-position.x, -position.y);
    // Only a double click on the handle toggles the drawer; other clicks on the part are taken
    // without effect.
    if (GWClickCount(modifiers) == 2 && h.Contains(point)) {
        // The order matters: SetCollapsed marks the layout as outdated, Invalidate still covers
        // the old bounds, and Layout then sets the new ones and invalidates them.
        SetCollapsed(!fCollapsed);
        Invalidate();
        Layout();
    }
    return kGWClickTaken;
}

void TGWMiniDrawerAdornment::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kGWTagDrawerSide: SetSide(TokenReadShort(stream)); break;
    case kGWTagDrawerOffset: fOffset = TokenReadLong(stream); break;
    case kGWTagDrawerWidth: fWidth = TokenReadLong(stream); break;
    case kGWTagDrawerDepth: fDepth = TokenReadLong(stream); break;
    case kGWTagDrawerFromEnd: fFromEnd = TokenReadBoolean(stream); break;
    // Leaves before the check below, which belongs only to the values read here.
    default: TGWWindoidAdornment::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
    fLayoutValid = false;
}

void TGWMiniDrawerAdornment::WriteBody(TQRStream& stream)
{
    TGWWindoidAdornment::WriteBody(stream);
    TokenWriteShort(stream, kGWTagDrawerSide, int16(fSide));
    // Values equal to 30, 150 and 20 are not written, and a reader keeps its initial value for a
    // missing tag. These numbers must therefore match the initial values of the fields, or a saved
    // drawer comes back with another shape.
    if (fOffset != 30)
        TokenWriteLong(stream, kGWTagDrawerOffset, fOffset);
    if (fWidth != 150)
        TokenWriteLong(stream, kGWTagDrawerWidth, fWidth);
    if (fDepth != 20)
        TokenWriteLong(stream, kGWTagDrawerDepth, fDepth);
    TokenWriteBoolean(stream, kGWTagDrawerFromEnd, fFromEnd);
}

// ---- Button bar --------------------------------------------------------------------------------

TGWButtonBarAdornment::TGWButtonBarAdornment()
{
    // The bar descends from the scalable image part and not from the common adornment class, so it
    // repeats this setting and has its own ParentResized.
    SetPersistent(false);
    SetRegionMode(kGWRegionExposure);
    SetSize({7, 25}, false, false);
    SetImageID(kGWButtonBarBody);
}

void TGWButtonBarAdornment::Create(TQRCountedPtr<TGWButtonBarAdornment>& out)
{
    QRNewCounted<TGWButtonBarAdornment>(out);
}

const char* TGWButtonBarAdornment::GetClassName() const
{
    return kGWButtonBarAdornmentClassName;
}

bool TGWButtonBarAdornment::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    const bool changed = TGWScalableImagePart::ParentResized(oldParent, newParent, invalidate);
    // Runs after the base class, so that the position and width taken from the content are the
    // final ones.
    LayoutBar(invalidate);
    return changed;
}

bool TGWButtonBarAdornment::HasCursorAt(const TQRPoint& point, uint32)
{
    TGWBody* body = GetBody();
    return body && body->HitTest(point) != 0;
}

TGWNodePart* TGWButtonBarAdornment::GetContainer() const
{
    // The container is the first child. Null means that there is none yet or that the child is of
    // another type, and AddButton then makes one.
    return GetChildCount() > 0 ? dynamic_cast<TGWNodePart*>(GetChildAt(0)) : nullptr;
}

void TGWButtonBarAdornment::CentreContainer(TGWNodePart& container, bool layOut)
{
    TQRPoint size;
    GetSize(size);
    const TQRRect inner = BoundsInParent(container);
    const int32 left = (size.x - inner.Width()) / 2;
    // Two pixels below the true middle. In a bar of 302 by 25 a container of 92 by 25 gets left
    // 105 and top 2.
    const int32 top = (size.y - inner.Height()) / 2 + 2;
    container.SetBounds({left, top, left + inner.Width(), top + inner.Height()}, true, layOut);
}

void TGWButtonBarAdornment::LayoutBar(bool redraw)
{
    TQRRect r;
    if (GWAdornmentContentRect(*this, r)) {
        // Hangs under the content and reaches a pixel past each side. Content 300 wide gives a bar
        // of 302, while the height stays as it was.
        SetPosition({r.left - 1, r.bottom}, redraw, false);
        TQRPoint size;
        GetSize(size);
        SetSize({r.Width() + 2, size.y}, true, false);
    }
    if (GetChildCount() == 1)
        if (TGWNodePart* container = GetContainer())
            CentreContainer(*container, false);
}

int32 TGWButtonBarAdornment::ButtonWidth(const TQRString& title)
{
    const TQRFontSpec& style = GetPartInfo().textStyle;
    TQRPortPtr port;
    // With a window the text is measured in its drawing port. Before that, or if no port is handed
    // out, the general measuring is used.
    if (GetWindow())
        CopyDrawingPort(port);
    const int32 text = port ? port->TextWidthWithFont(title, style) : QRMeasureText(title, style);
    // Ten pixels of margin on each side of the text, but at least 60 in all: a text of 30 gives
    // 60, and one of 55 gives 75.
    return std::max(60, text + 20);
}

// Buttons are lined up from the right: index 0 is the rightmost one, and a new button goes to the
// left end if the index is negative or not below the number of buttons. The pointer returned
// carries no reference for the caller.
TGWTextButtonPart* TGWButtonBarAdornment::AddButton(const TQRString& title, TQRFourCC id, int32 index)
{
    TGWNodePart* container = GetContainer();
    if (!container) {
        TQRCountedPtr<TGWNodePart> made;
        // Starts 7 pixels wide, just one gap. Each button then adds its width and another gap, so
        // a first button of 60 makes it 74.
        TGWNodePart::CreateIn(*this, 0, {3, 12, 10, 37}, made);
        container = made.Get();
    }
    TQRCountedPtr<TGWTextButtonPart> button;
    TGWTextButtonPart::Create(button);
    TGWEdgeBinding binding = button->GetEdgeBinding();
    // Ties the button to the container's right edge, so that later growth moves it to the right
    // and opens room at the left end.
    binding.fRight = true;
    button->SetEdgeBinding(binding);
    button->SetID(id);
    button->SetTitle(title);
    button->SetTextStyle(GetPartInfo().textStyle);
    const int32 width = ButtonWidth(title);

    TQRRect grown = BoundsInParent(*container);
    // Widening shifts the buttons already there to the right through their binding. The new button
    // can then take the left end, at x 7, without moving any of them by hand.
    grown.left -= width + 7;
    container->SetBounds(grown, true, true);
    CentreContainer(*container, true);

    TQRPoint size;
    container->GetSize(size);
    const uint32 count = container->GetChildCount();
    TGWLeafPart* sibling = container;
    int32 left = 7;
    if (index >= 0 && uint32(index) < count) {
        // Between its neighbours: after the button before the index, the buttons from the
        // index on (to its left) moved left by the new one's width and the gap.
        const uint32 position = count - uint32(index);
        for (uint32 i = 0; i < position; ++i) {
            TGWLeafPart* moving = container->GetChildAt(i);
            TQRRect rect = BoundsInParent(*moving);
            // Takes back the shift that the widening gave these buttons, so that the room opens to
            // their right instead of at the left end.
            rect.Offset(-(width + 7), 0);
            moving->SetBounds(rect, true, false);
        }
        sibling = container->GetChildAt(position - 1);
        left = BoundsInParent(*sibling).right + 7;
    }
    container->InsertChild(button.Get(), sibling);
    // Set after the insertion, since the rect is in the container's coordinates. The button is 24
    // pixels high and ends 3 above the container's lower edge.
    button->SetBounds({left, size.y - 27, left + width, size.y - 3}, true, false);
    return button.Get();
}

// ---- Registration ------------------------------------------------------------------------------

void GWRegisterWindoidAdornments()
{
    // Each class is registered under the same constant that its GetClassName returns. The two have
    // to stay equal, and a new adornment class needs a line of its own here.
    GWRegisterPart<TGWSideBarAdornment>(kGWSideBarAdornmentClassName);
    GWRegisterPart<TGWResizerAdornment>(kGWResizerAdornmentClassName);
    GWRegisterPart<TGWFrameAdornment>(kGWFrameAdornmentClassName);
    GWRegisterPart<TGWShadowAdornment>(kGWShadowAdornmentClassName);
    GWRegisterPart<TGWTitleBarAdornment>(kGWTitleBarAdornmentClassName);
    GWRegisterPart<TGWTitleBarIconAdornment>(kGWTitleBarIconAdornmentClassName);
    GWRegisterPart<TGWMiniDrawerAdornment>(kGWMiniDrawerAdornmentClassName);
    GWRegisterPart<TGWButtonBarAdornment>(kGWButtonBarAdornmentClassName);
}
