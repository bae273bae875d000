/*
 * Keeps the tools that share one toolbar button, draws the shown one and lets a popup menu switch
 * between them. AddTool turns a record into a TGWToolInfo and makes its shadows and glows through
 * a cache shared by every entry, which counts one use for each reference a tool holds. The shown
 * tool is a copy, separate from the list of alternates, so changes to one do not reach the other
 * by themselves. Draw works out a state, then passes one numbered layer to the drawing function of
 * the tool's kind, using rectangles that ComputeRects measures once and keeps.
 */
#include "GWToolEntry.h"

#include "GWMessages.h"
#include "GWToolbarPart.h"
#include "GWToolsMenu.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QROffscreen.h"
#include "QRPolygon.h"
#include "QRPort.h"
#include "QRResourceChain.h"
#include "QRUIImage.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWToolEntry";

constexpr TQRRGB48 kBlack = {0, 0, 0};
constexpr TQRRGB48 kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
// Scheme colours of the looks.
constexpr int32 kColorRoundFrameDown = 3;
constexpr int32 kColorRoundFrame = 4;
constexpr int32 kColorRoundFillDown = 12;
constexpr int32 kColorButtonFill = 13;
constexpr int32 kColorGlow = 16;

constexpr float kFadedTransparency = 0.7f;
// ASCII code of the space bar. Printed as a character it would leave empty-looking brackets in the
// help text, so its name comes from a string list.
constexpr int16 kSpaceKey = 32;
// The chop a fading tool's image is drawn with.
constexpr uint32 kFadingChop = 10;
// Images 2 and 5, the disabled looks, default to image 0 faded.
constexpr int32 kDisabledImage = 2;
constexpr int32 kDisabledDownImage = 5;
// The derived images: the shadow, the hover glow and the down glow.
constexpr int32 kShadow = 0;
constexpr int32 kHoverGlow = 1;
constexpr int32 kDownGlow = 2;
// How far the shadow of a disc stands off the disc, and its ring's.
constexpr int32 kDiscShadowOffset = 6;

const TQRRGB48& SchemeColor(int32 index)
{
    return QRGlobalColorScheme.GetColor(index);
}

// Looks an entry up by the identity of its derived image. Null finds nothing, because no entry is
// stored without a derived image. The pointer returned goes stale once an entry is added or
// erased, as the cache is a vector.
TGWToolImageCacheEntry* CacheEntryOf(const TQRUIImage* derived)
{
    for (TGWToolImageCacheEntry& entry : GWToolImageCache())
        if (entry.derived.Get() == derived)
            return &entry;
    return nullptr;
}

void AddCacheUse(const TQRImageRef& ref)
{
    if (TGWToolImageCacheEntry* entry = CacheEntryOf(ref.GetImage()))
        ++entry->uses;
}

// Counterpart of AddCacheUse. The last use erases the entry, which also lets go of the source
// image it held. An image that is not in the cache is ignored.
void GiveBackCacheUse(const TQRImageRef& ref)
{
    std::vector<TGWToolImageCacheEntry>& cache = GWToolImageCache();
    auto found = std::find_if(cache.begin(), cache.end(),
                              [&](const TGWToolImageCacheEntry& e) { return e.derived.Get() == ref.GetImage(); });
    if (found != cache.end() && --found->uses <= 0)
        cache.erase(found);
}

// Releases the offscreen on each way out of a scope, early returns and exceptions included. It
// must not be copied, since both copies would release the same offscreen.
struct TOffscreenRelease {
    TQROffscreen* offscreen;
    ~TOffscreenRelease()
    {
        if (offscreen)
            offscreen->Release();
    }
};

// The source's shadow of the size in the colour, shared through the cache with every request
// for the same source and colour (the first request's size serves them all).
void MakeDerivedImage(TQRImageRef& target, TQRImageRef& source, int32 size, const TQRRGB48& color,
                      float transparency)
{
    TQRUIImage* image = source.GetImage();
    if (!image)
        return;
    std::vector<TGWToolImageCacheEntry>& cache = GWToolImageCache();
    for (TGWToolImageCacheEntry& entry : cache) {
        // The size is not part of the match. A plain tool lacking images 1 and 3 asks for a hover
        // glow of size 3 and then a down glow of size 4 in the same colour, so the second request
        // gets the size 3 image with its own transparency.
        if (entry.source.Get() == image && entry.color == color) {
            target.SetImageObject(entry.derived.Get());
            // The use belongs to the tool that owns the target, and its destructor gives it back.
            // The target should be empty on entry, since a use it already held would not be given
            // back here.
            ++entry.uses;
            target.SetTransparency(transparency);
            return;
        }
    }
    // On failure the target stays as it was and nothing is cached. An empty derived image is
    // harmless later, because DrawImage skips it.
    TOffscreenRelease shadow{source.CreateShadow(size, color)};
    if (!shadow.offscreen)
        return;
    TQRCountedPtr<TQRUIImage> derived;
    QRNewUIImage(*shadow.offscreen, true, derived);
    if (!derived)
        return;
    // The entry holds on to its source, so the source's address cannot be reused by another image
    // while the entry lives. The pointer comparison above depends on that. The count starts at 1
    // for this target.
    cache.push_back({TQRCountedPtr<TQRUIImage>(image), derived, color, 1});
    target.SetImageObject(derived.Get());
    target.SetTransparency(transparency);
}

// A black disc filling the image's size, as an image of its own.
void MakeDisc(const TQRImageRef& image, TQRImageRef& out)
{
    TQRRect bounds;
    image.GetBounds(bounds);
    const int32 w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    // The 8-bit offscreen holds the shape and the 32-bit one the finished pixels. If either is
    // missing, the output stays empty and MakeDerivedImage then does nothing with it.
    TOffscreenRelease mask{QRNewOffscreen(w, h, 8, 0, 0, true, false)};
    TOffscreenRelease disc{QRNewOffscreen(w, h, 32, 0, 0, true, false)};
    TQRPixelMap* coverage = mask.offscreen ? mask.offscreen->GetPixelMap() : nullptr;
    TQRPixelMap* pixels = disc.offscreen ? disc.offscreen->GetPixelMap() : nullptr;
    if (!coverage || !pixels || !coverage->data || !pixels->data)
        return;
    // Coverage of the ellipse inscribed in the rectangle, sampled at pixel centres.
    const double rx = w / 2.0, ry = h / 2.0;
    for (int32 y = 0; y < h; ++y) {
        uint8* row = coverage->Row(y);
        for (int32 x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
            // In a 4 by 4 image both radii are 2. Pixel (0,0) gives 0.5625 + 0.5625 = 1.125 and
            // stays outside, while pixel (1,0) gives 0.0625 + 0.5625 = 0.625 and is covered. An
            // empty image never gets here, so the radii are not zero.
            row[x] = dx * dx + dy * dy <= 1.0 ? 0xFF : 0;
        }
    }
    coverage->format = kQRPixelFormatCoverage;
    TQRBlitter blitter;
    // Clearing comes first because PaintMask only adds the black inside the ellipse; the pixels
    // outside must already be zero for the shadow to take the shape of a disc.
    blitter.FillRect(*pixels, nullptr, 0);
    blitter.PaintMask(*pixels, nullptr, *coverage, nullptr, 0xFF000000u);
    TQRCountedPtr<TQRUIImage> made;
    QRNewUIImage(*disc.offscreen, true, made);
    out.SetImageObject(made.Get());
}

// The image of the reference in the rectangle moved to the origin, clipped; at its own
// transparency unless one is given.
void DrawImage(TQRPort& port, const TQRImageRef& ref, const TQRRect& rect, const TQRPoint& origin, const TQRRect& clip,
               const float* transparency = nullptr)
{
    if (!ref.GetImage())
        return;
    TQRRect destination = rect;
    destination.OffsetBy(origin);
    TQRRect clipped = destination;
    if (!clipped.Intersect(clip))
        return;
    // A copy takes the transparency meant for this one draw, so the tool's own reference keeps its
    // setting. The full destination is passed along with the clipped one, so clipping cuts the
    // image instead of moving or squeezing it.
    TQRImageRef drawn(ref);
    if (transparency)
        drawn.SetTransparency(*transparency);
    drawn.Draw(port, destination, &clipped);
}

// The value always overrides the reference's own transparency, even when it is 0; only DrawImage's
// null pointer means "keep the reference's own".
void DrawImageAt(TQRPort& port, const TQRImageRef& ref, const TQRRect& rect, const TQRPoint& origin,
                 const TQRRect& clip, float transparency)
{
    DrawImage(port, ref, rect, origin, clip, &transparency);
}

// A rectangle of the size centred on another (integer halves).
TQRRect CentredOn(const TQRRect& outer, const TQRRect& size)
{
    const int32 w = size.right - size.left, h = size.bottom - size.top;
    // For a 32 wide outer rectangle at 0 and a size of 40, the margin is 4 and the result runs
    // from -4 to 36. With a size of 37 the margin is 2, so the result runs from -2 to 35 and the
    // odd pixel falls on the right.
    const int32 mx = (w - (outer.right - outer.left)) / 2, my = (h - (outer.bottom - outer.top)) / 2;
    return {outer.left - mx, outer.top - my, outer.left - mx + w, outer.top - my + h};
}

// The size of the reference's image at an offset.
TQRRect BoundsAt(const TQRImageRef& ref, int32 x, int32 y)
{
    TQRRect bounds;
    ref.GetBounds(bounds);
    // A missing or empty image gives the zero rectangle, not an empty one shifted by the offset.
    if (bounds.IsEmpty())
        return kQRZeroRect;
    bounds.Offset(x, y);
    return bounds;
}

// Relies on the two disabled states being numbered after all the others.
bool IsDisabledState(int32 state) noexcept
{
    return state >= kGWToolDisabledDown;
}

// Draws the shadow in pass 0, the glow in pass 2 and the image in pass 3, so passes run in rising
// order put the image on top. Pass 1 draws nothing for this kind.
void DrawPlain(TQRPort& port, const TGWToolInfo& tool, const TQRRect& image, const TQRRect* derived,
               const TQRPoint& at, const TQRRect& clip, int32 pass, int32 state)
{
    switch (pass) {
    case 0:
        if (!IsDisabledState(state))
            DrawImage(port, tool.derived[kShadow], derived[kShadow], at, clip);
        break;
    case 2:
        // A glow stands in for a state image the tool lacks. The down glow is made only for tools
        // without image 3, so a tool with image 3 but no image 4 has an empty reference here and
        // nothing is drawn.
        if (state == kGWToolHoverDown && !tool.HasImage(4))
            DrawImage(port, tool.derived[kDownGlow], derived[kDownGlow], at, clip);
        else if (state == kGWToolHoverUp && !tool.HasImage(1))
            DrawImage(port, tool.derived[kHoverGlow], derived[kHoverGlow], at, clip);
        else if (state == kGWToolDown && !tool.HasImage(3))
            DrawImage(port, tool.derived[kDownGlow], derived[kDownGlow], at, clip);
        break;
    case 3: {
        // Each state's image, and the one it falls back on.
        static constexpr int32 kImage[kGWToolStateCount][2] = {{4, 1}, {1, 0}, {3, 1}, {0, 0}, {5, 5}, {2, 2}};
        // A hovered tool draws image 1, or image 0 if it has no image 1. The disabled rows name
        // the same image twice because AddTool has already filled images 2 and 5 from image 0
        // where the record left them out.
        const int32 index = tool.HasImage(kImage[state][0]) ? kImage[state][0] : kImage[state][1];
        DrawImage(port, tool.images[index], image, at, clip);
        break;
    }
    default: break;
    }
}

// Draws everything in pass 1: the filled oval, the image over it and the frame last, so the frame
// covers the image's edge. The idle tool's image is drawn at 0.6 transparency and becomes solid
// under the mouse or when down.
void DrawRound(TQRPort& port, const TGWToolInfo& tool, const TQRRect& image, const TQRPoint& at,
               const TQRRect& clip, int32 pass, int32 state)
{
    if (pass != 1)
        return;
    const bool downLook = state == kGWToolHoverDown || state == kGWToolDown || state == kGWToolDisabledDown;
    const float imageTransparency = state == kGWToolUp ? 0.6f : IsDisabledState(state) ? kFadedTransparency : 0.0f;
    const float portTransparency = IsDisabledState(state) ? kFadedTransparency : 0.0f;
    TQRRect r = image;
    r.OffsetBy(at);
    r.Inset(1, 1);
    port.SetTransparency(portTransparency);
    port.FillOval(r, SchemeColor(downLook ? kColorRoundFillDown : kColorButtonFill));
    DrawImageAt(port, tool.images[0], image, at, clip, imageTransparency);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 2, SchemeColor(downLook ? kColorRoundFrameDown : kColorRoundFrame));
    port.FrameOval(r);
    // The transparency is set on the port itself, so it has to go back to 0 or whatever is drawn
    // next would be faded too.
    port.SetTransparency(0);
}

void DrawDisc(TQRPort& port, const TGWToolInfo& tool, const TQRRect& image, const TQRRect* derived,
              const TQRPoint& at, const TQRRect& clip, int32 pass, int32 state)
{
    const bool disabled = IsDisabledState(state);
    // An enabled disc draws its black shadow at 0.5 and its white one at 0.3; a disabled one uses
    // 0.9 and 0.7. These replace the transparencies AddTool stored with the images.
    const float d = disabled ? kFadedTransparency : 0.3f;
    switch (pass) {
    case 0:
        DrawImageAt(port, tool.derived[0], derived[0], at, clip, d + 0.2f);
        DrawImageAt(port, tool.derived[1], derived[1], at, clip, d);
        break;
    case 1: {
        port.SetTransparency(disabled ? kFadedTransparency : 0.0f);
        TQRRect r = image;
        r.OffsetBy(at);
        r.right -= 1;
        r.bottom -= 1;
        port.FillOval(r, SchemeColor(kColorButtonFill));
        if (state == kGWToolHoverDown || state == kGWToolDown || state == kGWToolDisabledDown) {
            r.Inset(1, 1);
            port.SetPen(kQRPenModeCopy, kQRPenSolid, 2, SchemeColor(kColorGlow));
            port.FrameOval(r);
        }
        break;
    }
    case 3: {
        const float x = state == kGWToolUp ? 0.5f : disabled ? kFadedTransparency : 0.0f;
        DrawImageAt(port, tool.images[0], image, at, clip, x);
        break;
    }
    default: break;
    }
    // Runs after every pass, so the pen and transparency changed in pass 1 do not reach other
    // drawing.
    port.PenNormal();
    port.SetTransparency(0);
}

// Image 0 is the ground and image 1 the icon lying on it. The down glow is drawn in pass 2,
// between the two.
void DrawBadge(TQRPort& port, const TGWToolInfo& tool, const TQRRect& image, const TQRRect* derived,
               const TQRPoint& at, const TQRRect& clip, int32 pass, int32 state)
{
    const bool disabled = IsDisabledState(state);
    switch (pass) {
    case 0:
        if (!disabled)
            DrawImage(port, tool.derived[kShadow], derived[kShadow], at, clip);
        break;
    case 1: DrawImageAt(port, tool.images[0], image, at, clip, disabled ? kFadedTransparency : 0.0f); break;
    case 2:
        if (state == kGWToolHoverDown || state == kGWToolDown)
            DrawImage(port, tool.derived[kDownGlow], derived[kDownGlow], at, clip);
        break;
    case 3: {
        // The icon may differ in size from the ground, so it is centred by its own bounds.
        TQRRect icon;
        tool.images[1].GetBounds(icon);
        const float t = state == kGWToolUp ? 0.4f : disabled ? kFadedTransparency : 0.0f;
        DrawImageAt(port, tool.images[1], CentredOn(image, icon), at, clip, t);
        break;
    }
    default: break;
    }
}

void DrawGlowingOrFading(TQRPort& port, const TGWToolInfo& tool, const TQRRect& image, const TQRRect* derived,
                         const TQRPoint& at, const TQRRect& clip, int32 pass, int32 state)
{
    if (tool.kind == kGWToolGlowing && pass == 2 && (state == kGWToolHoverDown || state == kGWToolDown))
        DrawImage(port, tool.derived[kDownGlow], derived[kDownGlow], at, clip);
    if (pass != 3)
        return;
    // Transparency by state, glowing and fading tools.
    static constexpr float kTransparency[2][kGWToolStateCount] = {{0, 0, 0, 0.5f, 0.85f, 0.85f},
                                                                      {0, 0.3f, 0, 0.5f, 0.7f, 0.7f}};
    // The comparison picks the row: false is 0 for glowing tools, true is 1 for fading ones. The
    // columns follow the order of the state constants, so reordering those means reordering this
    // table.
    DrawImageAt(port, tool.images[0], image, at, clip, kTransparency[tool.kind == kGWToolFading][state]);
}

} // namespace

// ---- Tools and the cache ---------------------------------------------------------------------

void GWNewToolsMenu(TGWMenuPtr& out)
{
    TGWToolsMenu::New(out);
}

// A tool named Brush with the key B gives "Brush (B)". Key 0 means the tool has no key, and the
// name stands alone.
void GWGetToolHelpText(const TGWToolInfo& tool, TQRString& out)
{
    TQRHeapString text;
    text.Assign(tool.name);
    if (tool.key != 0) {
        text.AppendBytes(" (", 2);
        TQRString255 key;
        if (tool.key == kSpaceKey)
            QRGetIndString(key, kGWKeyNamesStringList, 1);
        else
            key.AppendChar(char(tool.key));
        text.Append(key);
        text.AppendBytes(")", 1);
    }
    out.Assign(text);
}

// ---- The cache -------------------------------------------------------------------------------

std::vector<TGWToolImageCacheEntry>& GWToolImageCache()
{
    // Built on the first call, so it is ready however early a tool is made.
    static std::vector<TGWToolImageCacheEntry> cache;
    return cache;
}

// Each copied derived image is one more use of its cache entry, matched by the destructor. A field
// added to the struct must be copied here and in the assignment, since neither is generated.
TGWToolInfo::TGWToolInfo(const TGWToolInfo& other)
    : command(other.command), key(other.key), name(other.name), menuCommand(other.menuCommand),
      independent(other.independent), enabled(other.enabled), kind(other.kind)
{
    for (int32 i = 0; i < kGWToolImageCount; ++i)
        images[i] = other.images[i];
    for (int32 i = 0; i < kGWToolDerivedCount; ++i) {
        derived[i] = other.derived[i];
        AddCacheUse(derived[i]);
    }
}

TGWToolInfo& TGWToolInfo::operator=(const TGWToolInfo& other)
{
    if (this == &other)
        return *this;
    // The new uses are counted before the old ones are given back, so an entry held by both tools
    // goes from 2 to 3 and back to 2.
    for (int32 i = 0; i < kGWToolDerivedCount; ++i)
        AddCacheUse(other.derived[i]);
    for (int32 i = 0; i < kGWToolDerivedCount; ++i) {
        // Must come before the overwrite, because the entry is found through the image the
        // reference still holds.
        GiveBackCacheUse(derived[i]);
        derived[i] = other.derived[i];
    }
    command = other.command;
    key = other.key;
    name = other.name;
    menuCommand = other.menuCommand;
    independent = other.independent;
    enabled = other.enabled;
    kind = other.kind;
    for (int32 i = 0; i < kGWToolImageCount; ++i)
        images[i] = other.images[i];
    return *this;
}

// The references are still intact while this body runs, so their cache entries can be found.
TGWToolInfo::~TGWToolInfo()
{
    for (const TQRImageRef& image : derived)
        GiveBackCacheUse(image);
}

// ---- TGWToolEntry ----------------------------------------------------------------------------

TGWToolEntry::TGWToolEntry() = default;

// The popup was opened with this entry as its handler, so it is closed before the entry goes away.
TGWToolEntry::~TGWToolEntry()
{
    ReleasePopup();
}

void TGWToolEntry::New(TQRCountedPtr<TGWToolEntry>& out)
{
    // The non-throwing form lets a failure be reported through QRThrow, like the other errors
    // raised here.
    TGWToolEntry* entry = new (std::nothrow) TGWToolEntry;
    if (!entry)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(entry);
}

void TGWToolEntry::AddTool(const TGWToolRecord& record)
{
    // An open popup numbers its items by position in the alternates, so it is closed before the
    // list changes.
    ReleasePopup();
    auto tool = std::make_unique<TGWToolInfo>();
    tool->command = record.command;
    tool->key = record.key;
    tool->name = record.name;
    tool->menuCommand = record.menuCommand;
    tool->independent = record.independent;
    tool->kind = record.kind;
    for (int32 i = 0; i < kGWToolImageCount; ++i)
        tool->images[i] = record.images[i];
    TQRImageRef& first = tool->images[0];
    // The copies are taken before the switch below, so for a fading tool they do not get the
    // transfer kind set on image 0.
    for (int32 faded : {kDisabledImage, kDisabledDownImage}) {
        if (!tool->HasImage(faded) && first.GetImage()) {
            tool->images[faded] = first;
            tool->images[faded].SetTransparency(kFadedTransparency);
        }
    }
    TQRImageRef* derived = tool->derived;
    const TQRRGB48& glow = SchemeColor(kColorGlow);
    switch (tool->kind) {
    case kGWToolPlain:
        if (record.shadow)
            MakeDerivedImage(derived[kShadow], first, 1, kBlack, 0.3f);
        if (!tool->HasImage(1))
            MakeDerivedImage(derived[kHoverGlow], first, 3, glow, 0.5f);
        if (!tool->HasImage(3))
            MakeDerivedImage(derived[kDownGlow], first, 4, glow, 0.0f);
        break;
    case kGWToolDisc:
        if (first.GetImage()) {
            // Each call makes a new disc image, so two disc tools never share cache entries, even
            // with equal pictures. The two requests below differ in colour and give two entries.
            TQRImageRef disc;
            MakeDisc(first, disc);
            MakeDerivedImage(derived[0], disc, 2, kBlack, 1.0f);
            MakeDerivedImage(derived[1], disc, 2, kWhite, 0.0f);
        }
        break;
    case kGWToolBadge:
        if (record.shadow)
            MakeDerivedImage(derived[kShadow], first, 1, kBlack, 0.3f);
        MakeDerivedImage(derived[kDownGlow], first, 4, glow, 0.4f);
        break;
    case kGWToolGlowing: MakeDerivedImage(derived[kDownGlow], first, 4, glow, 0.0f); break;
    case kGWToolFading: first.SetTransferKind(kFadingChop); break;
    default: break;
    }
    // The first tool is only shown, with no list of alternates. The rectangles are measured from
    // the shown tool, so they must be worked out anew.
    if (!fShown) {
        fShown = std::move(tool);
        fRectsComputed = false;
        return;
    }
    // With the second tool the list starts with a copy of the shown one. The list therefore holds
    // either no tools or at least two, and once it exists it includes the first tool.
    if (fAlternates.empty())
        fAlternates.push_back(std::make_unique<TGWToolInfo>(*fShown));
    fAlternates.push_back(std::move(tool));
}

int32 TGWToolEntry::CountTools() const noexcept
{
    if (!fAlternates.empty())
        return int32(fAlternates.size());
    return fShown ? 1 : 0;
}

// An entry with a single tool has no alternates, so even index 0 gives null there.
TGWToolInfo* TGWToolEntry::GetAlternate(int32 index) const noexcept
{
    return index >= 0 && index < int32(fAlternates.size()) ? fAlternates[size_t(index)].get() : nullptr;
}

// An independent tool counts as enabled whatever its own flag says. An entry without a tool is
// disabled.
bool TGWToolEntry::IsEnabled()
{
    return fShown && (fShown->enabled || fShown->independent);
}

// Changes only the shown copy. The next MakeCurrent that finds its command replaces the flag with
// the alternate's.
void TGWToolEntry::SetEnabled(bool enabled) noexcept
{
    if (fShown)
        fShown->enabled = enabled;
}

// The shown tool is a copy of an alternate, so both must be set for the change to show now and to
// survive a later switch.
void TGWToolEntry::SetToolEnabled(int32 command, bool enabled) noexcept
{
    for (auto& alternate : fAlternates)
        if (alternate->command == command)
            alternate->enabled = enabled;
    if (fShown && fShown->command == command)
        fShown->enabled = enabled;
}

// Unless anyKind is set, a tool that merely sends a menu command counts only if it is independent.
// The shown tool is tested only without alternates, because otherwise the list covers it.
bool TGWToolEntry::HasCommand(int32 command, bool anyKind) const noexcept
{
    auto holds = [&](const TGWToolInfo& tool) {
        return tool.command == command && (anyKind || tool.IsSelectable() || tool.independent);
    };
    if (fAlternates.empty())
        return fShown && holds(*fShown);
    return std::any_of(fAlternates.begin(), fAlternates.end(), [&](const auto& tool) { return holds(*tool); });
}

// Copies the alternate into the existing shown tool. A non-empty list implies a shown tool, so the
// pointer needs no test. An unknown command changes nothing.
void TGWToolEntry::MakeCurrent(int32 command)
{
    for (auto& alternate : fAlternates) {
        if (alternate->command == command) {
            *fShown = *alternate;
            return;
        }
    }
}

void TGWToolEntry::NextAlternate()
{
    if (fAlternates.empty() || !fShown)
        return;
    size_t next = 0;
    // The match is by command, since the shown tool is a copy and not an element of the list. With
    // commands 10, 20 and 30 and 30 shown, i is 2 and (2 + 1) % 3 = 0, which goes back to 10.
    for (size_t i = 0; i < fAlternates.size(); ++i)
        if (fAlternates[i]->command == fShown->command)
            next = (i + 1) % fAlternates.size();
    MakeCurrent(fAlternates[next]->command);
}

// Whether the entry is enabled is judged by the shown tool alone, even when the key belongs to
// another alternate. The first alternate with the key wins, and the outputs are untouched when
// false is returned.
bool TGWToolEntry::FindKey(int16 key, int32& command, int32& menuCommand)
{
    if (key == 0 || !IsEnabled())
        return false;
    const TGWToolInfo* found = nullptr;
    if (fAlternates.empty()) {
        found = fShown && fShown->key == key ? fShown.get() : nullptr;
    } else {
        auto match = std::find_if(fAlternates.begin(), fAlternates.end(),
                                  [&](const auto& tool) { return tool->key == key; });
        found = match != fAlternates.end() ? match->get() : nullptr;
    }
    if (!found)
        return false;
    command = found->command;
    menuCommand = found->menuCommand;
    return true;
}

// A badge is dragged by its icon, not its ground. The entry must have a tool, as the pointer is
// not tested.
TQRImageRef& TGWToolEntry::GetDragImage() const noexcept
{
    return fShown->images[fShown->kind == kGWToolBadge ? 1 : 0];
}

// Measures everything relative to the image's top left corner, and Draw adds the position. The
// work is done once, until AddTool sets a first tool.
void TGWToolEntry::ComputeRects()
{
    if (fRectsComputed || !fShown)
        return;
    fRectsComputed = true;
    TQRRect size;
    fShown->images[0].GetBounds(size);
    const int32 w = size.right - size.left, h = size.bottom - size.top;
    fImageRect = {0, 0, w, h};
    for (TQRRect& rect : fDerivedRects)
        rect = kQRZeroRect;
    const TQRImageRef* derived = fShown->derived;
    auto centred = [&](int32 index) {
        TQRRect own = BoundsAt(derived[index], 0, 0);
        fDerivedRects[index] = own.IsEmpty() ? kQRZeroRect : CentredOn(fImageRect, own);
    };
    switch (fShown->kind) {
    case kGWToolPlain:
    case kGWToolBadge:
        fDerivedRects[kShadow] = BoundsAt(derived[kShadow], 1, 1);
        centred(kHoverGlow);
        centred(kDownGlow);
        break;
    // Keeps the bounds as the image reports them, without moving them to the origin.
    case kGWToolRound: fImageRect = size; break;
    case kGWToolDisc: {
        fDerivedRects[0] = BoundsAt(derived[0], -kDiscShadowOffset, -kDiscShadowOffset);
        TQRRect ring = BoundsAt(derived[1], 0, 0);
        // The white shadow is pushed out at the bottom right as the black one is at the top left.
        // For a 32 wide image and a 36 wide shadow, the left edge is 32 + 6 - 36 = 2 and the right
        // edge 38.
        fDerivedRects[1] = ring.IsEmpty() ? kQRZeroRect
                                          : BoundsAt(derived[1], w + kDiscShadowOffset - ring.right,
                                                     h + kDiscShadowOffset - ring.bottom);
        break;
    }
    case kGWToolGlowing:
    case kGWToolFading: centred(kDownGlow); break;
    default: break;
    }
}

const TQRRect& TGWToolEntry::GetImageRect()
{
    ComputeRects();
    return fImageRect;
}

TQRRect TGWToolEntry::GetRect(bool withShadow, bool withGlows)
{
    ComputeRects();
    TQRRect rect = fImageRect;
    if (withShadow)
        rect.UnionNonEmpty(fDerivedRects[kShadow]);
    // For a disc, slot 1 holds the white shadow, so that one counts with the glows and the black
    // one with the shadow. A glow can make left and top negative: a 40 wide glow around a 32 wide
    // image gives -4 to 36.
    if (withGlows) {
        rect.UnionNonEmpty(fDerivedRects[kHoverGlow]);
        rect.UnionNonEmpty(fDerivedRects[kDownGlow]);
    }
    // A round tool has no derived images, so a fixed 2 pixels are added on each side instead; 32
    // wide becomes 36.
    if (fShown && fShown->kind == kGWToolRound && (withShadow || withGlows))
        rect.Inset(-2, -2);
    return rect;
}

int32 TGWToolEntry::GetWidth(bool withExtras)
{
    const TQRRect rect = GetRect(withExtras, withExtras);
    return rect.right - rect.left;
}

int32 TGWToolEntry::GetHeight(bool withExtras)
{
    const TQRRect rect = GetRect(withExtras, withExtras);
    return rect.bottom - rect.top;
}

// The entry's own down flag counts as much as the caller's. Being disabled or inactive is tested
// first, so a disabled tool shows no hover look.
int32 TGWToolEntry::StateOf(bool hover, bool down, bool inactive)
{
    down = down || fDown;
    if (!IsEnabled() || inactive)
        return down ? kGWToolDisabledDown : kGWToolDisabledUp;
    if (hover)
        return down ? kGWToolHoverDown : kGWToolHoverUp;
    return down ? kGWToolDown : kGWToolUp;
}

// Draws one pass, so a full picture takes several calls. The tool may be other than the shown one,
// but the rectangles still come from the shown tool; only the top left of bounds sets the
// position, while its bottom right places the corner mark.
void TGWToolEntry::Draw(TQRPort& port, const TQRRect& clip, const TGWToolInfo& tool, const TQRRect& bounds,
                        int32 pass, bool hover, bool down, bool cornerMark, bool inactive)
{
    if (!fShown)
        return;
    ComputeRects();
    const int32 state = StateOf(hover, down, inactive);
    const TQRPoint at = {bounds.left, bounds.top};
    switch (tool.kind) {
    case kGWToolPlain: DrawPlain(port, tool, fImageRect, fDerivedRects, at, clip, pass, state); break;
    case kGWToolRound: DrawRound(port, tool, fImageRect, at, clip, pass, state); break;
    case kGWToolDisc: DrawDisc(port, tool, fImageRect, fDerivedRects, at, clip, pass, state); break;
    case kGWToolBadge: DrawBadge(port, tool, fImageRect, fDerivedRects, at, clip, pass, state); break;
    case kGWToolGlowing:
    case kGWToolFading: DrawGlowingOrFading(port, tool, fImageRect, fDerivedRects, at, clip, pass, state); break;
    default: break;
    }
    if (!cornerMark || fAlternates.empty())
        return;
    // A small triangle pointing right, closed by repeating its first point. For bounds ending at
    // (32,32) its corners are (27,27), (27,31) and (31,29).
    TQRPolygon mark(4);
    mark.MoveTo(bounds.right - 5, bounds.bottom - 5);
    mark.LineTo(bounds.right - 5, bounds.bottom - 1);
    mark.LineTo(bounds.right - 1, bounds.bottom - 3);
    mark.LineTo(bounds.right - 5, bounds.bottom - 5);
    // A polygon that could not store all its points is reported as out of memory.
    if (mark.CountPoints() != 4)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, kWhite);
    port.FramePoly(mark);
}

// Returns false, opening nothing, when there is no choice to offer.
bool TGWToolEntry::ShowAlternates(TGWToolbarPart& toolbar, const TQRPoint& point)
{
    if (fAlternates.empty())
        return false;
    ReleasePopup();
    TGWMenuPtr menu;
    GWNewToolsMenu(menu);
    for (size_t i = 0; i < fAlternates.size(); ++i) {
        TGWMenuItemDescriptor descriptor;
        descriptor.text.Assign(fAlternates[i]->name);
        descriptor.parseKeys = false;
        descriptor.partClassName.AssignCString(kGWToolbarMenuItemPartClassName);
        TGWMenuPtr item;
        TGWMenu::CreateItem(descriptor, item);
        // The item's position, its icon number and the alternate's index are the same number.
        // HandleMessage looks the chosen item up by that index, so items must be added in list
        // order.
        item->SetIconNumber(int16(i));
        menu->AppendItem(item);
    }
    fPopup = menu;
    // The menu opens beside the button on a vertical toolbar and below it on a horizontal one.
    TQRPoint corner = toolbar.IsVertical() ? TQRPoint{fBounds.right, fBounds.top}
                                           : TQRPoint{fBounds.left, fBounds.bottom};
    toolbar.LocalToScreenPoint(corner);
    TQRPoint from = point;
    toolbar.LocalToScreenPoint(from);
    // Set after ReleasePopup, which clears it, and before the menu opens, so a choice finds its
    // toolbar.
    fToolbar = &toolbar;
    menu->PopUp(this, corner, kGWMenuDefaultMinimumWidth, &from, kGWMenuEnableAll, true, false);
    return true;
}

bool TGWToolEntry::HandleMessage(int32 type, IGWHandler*, void* data)
{
    // The entry may lose its last reference while the toolbar acts on the choice.
    TQRCountedPtr<TGWToolEntry> self(this);
    if (type == kGWMsgMenuItemChosen && data) {
        if (const TGWToolInfo* chosen = GetAlternate(static_cast<const TGWMenuChoice*>(data)->item)) {
            // Works on a copy, because acting on the choice may change the list that the pointer
            // leads into.
            const TGWToolInfo tool = *chosen;
            if (tool.IsSelectable() && fToolbar) {
                fToolbar->Invalidate();
                fToolbar->RequestTool(tool.command);
            } else if (!tool.IsSelectable()) {
                // A tool that cannot be selected stands for a menu command, which goes to the
                // current target and needs no toolbar.
                if (TGWHandler* target = GetCurrentTarget())
                    target->DispatchCommand(tool.menuCommand);
            }
        }
    }
    ShowToolTipNow(false);
    return true;
}

void TGWToolEntry::Detach()
{
    TGWHandler::Detach();
    ReleasePopup();
}

void TGWToolEntry::ReleasePopup()
{
    // Only the popup's choice uses the toolbar.
    fToolbar = nullptr;
    // The local reference keeps the menu alive until ClosePopups has returned.
    TGWMenuPtr popup = std::move(fPopup);
    if (popup)
        popup->ClosePopups(true);
}

// Takes the snapshot that ChangedSinceRemembered compares with.
void TGWToolEntry::Remember() noexcept
{
    fEnabledMemory = IsEnabled();
    fDownMemory = fDown;
}

bool TGWToolEntry::ChangedSinceRemembered() noexcept
{
    // Compares the down flag and the result of IsEnabled only, so switching to an alternate that
    // is equally enabled does not count as a change.
    return fDownMemory != fDown || fEnabledMemory != IsEnabled();
}
