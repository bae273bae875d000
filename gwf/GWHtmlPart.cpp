/*
 * Two leaf parts, one showing content through a platform render delegate, the other showing an
 * offscreen. The first has no delegate until SetContent runs; from then on it hands over its
 * bounds and update areas in screen coordinates, and Detach or the destructor gives the delegate
 * up. A file-wide counter follows these delegates, so it must change together with fDelegate. The
 * second part owns at most one offscreen, draws it into the part's bounds, and paints a
 * checkerboard while it has none.
 */
#include "GWHtmlPart.h"

#include "QRBlitter.h"
#include "QRException.h"
#include "QROffscreen.h"
#include "QRPixelMap.h"
#include "QRPlatformWindow.h"
#include "QRPort.h"
#include "QRRenderDelegate.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWHtmlPart";
constexpr int32 kDepth32 = 32;

// The html parts that hold a delegate.
constinit int32 gPartsWithDelegate = 0;

template <class T>
void NewPart(TQRCountedPtr<T>& out)
{
    T* part = new (std::nothrow) T;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

// The colour of the checkerboard at a point counted from its corner; only the low bits count,
// so the offsets may wrap.
uint32 CheckerAt(uint32 x, uint32 y) noexcept
{
    // The xor keeps the kCheckerSize bit when just one offset has it, which needs a size that is a
    // power of two. With a size of 8, (8, 0) leaves 8 and is dark, while (8, 8) leaves 0 and is
    // light.
    return ((x ^ y) & TGWOffscreenPart::kCheckerSize) == 0 ? TGWOffscreenPart::kCheckerLight
                                                            : TGWOffscreenPart::kCheckerDark;
}

// Multiplying by 0x101 repeats the byte, so 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF, which
// keeps full intensity full. The pixel's top byte is dropped.
TQRRGB48 RGB48Of(uint32 pixel) noexcept
{
    const auto channel = [pixel](int32 shift) { return uint16(((pixel >> shift) & 0xFF) * 0x101); };
    return {channel(16), channel(8), channel(0)};
}

} // namespace

// ---- TGWHtmlPart ---------------------------------------------------------------------------------

TGWHtmlPart::TGWHtmlPart()
{
    // The window leaves the part's area to the delegate.
    SetSubWindow(true);
}

TGWHtmlPart::~TGWHtmlPart()
{
    // Detach clears fDelegate when it lowers the counter, so a part detached earlier is not
    // counted down twice.
    if (fDelegate)
        --gPartsWithDelegate;
}

bool TGWHtmlPart::AnyHoldsDelegate() noexcept
{
    return gPartsWithDelegate > 0;
}

void TGWHtmlPart::New(TQRCountedPtr<TGWHtmlPart>& out)
{
    NewPart(out);
}

int32 TGWHtmlPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWHtmlContentInterfaceID)
        return TGWLeafPart::QueryInterface(id, out);
    *out = static_cast<IGWHtmlContent*>(this);
    // The reference added here belongs to the caller, who has to release it.
    AddRef();
    return kQRNoError;
}

const char* TGWHtmlPart::GetClassName() const
{
    return kGWHtmlPartClassName;
}

void TGWHtmlPart::SetContent(void*)
{
    // Later calls keep the existing delegate and only invalidate. The counter rises after the null
    // check, so a failed creation throws with the count unchanged.
    if (!fDelegate) {
        fDelegate.reset(QRNewRenderDelegate(GetPlatformWindow()));
        if (!fDelegate)
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
        ++gPartsWithDelegate;
        TQRRect screen;
        GetBounds(screen);
        LocalToScreenRect(screen);
        fDelegate->SetBounds(screen);
    }
    Invalidate();
}

void TGWHtmlPart::Draw(TQRPort&, const TQRRect& area)
{
    if (!fDelegate)
        return;
    TQRRect screen = area;
    LocalToScreenRect(screen);
    fDelegate->Update(screen);
    fDelegate->Render(nullptr);
}

bool TGWHtmlPart::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    if (fDelegate) {
        TQRRect screen;
        GetBounds(screen);
        LocalToScreenRect(screen);
        fDelegate->SetBounds(screen);
    }
    return TGWLeafPart::ParentResized(oldParent, newParent, invalidate);
}

void TGWHtmlPart::Detach()
{
    // The delegate is told to detach while it still exists; a second call finds the pointer null
    // and leaves the counter alone.
    if (fDelegate) {
        fDelegate->Detach();
        fDelegate.reset();
        --gPartsWithDelegate;
    }
    TGWLeafPart::Detach();
}

// ---- TGWOffscreenPart ----------------------------------------------------------------------------

TGWOffscreenPart::TGWOffscreenPart() = default;

TGWOffscreenPart::~TGWOffscreenPart()
{
    ReleaseOffscreen();
}

void TGWOffscreenPart::New(TQRCountedPtr<TGWOffscreenPart>& out)
{
    NewPart(out);
}

int32 TGWOffscreenPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWOffscreenInterfaceID)
        return TGWLeafPart::QueryInterface(id, out);
    *out = static_cast<IGWOffscreen*>(this);
    AddRef();
    return kQRNoError;
}

const char* TGWOffscreenPart::GetClassName() const
{
    return kGWOffscreenPartClassName;
}

void TGWOffscreenPart::SetOffscreen(int32 width, int32 height, int32 depth)
{
    // The replacement is made before the old offscreen goes, so a failed creation leaves the part
    // with what it had.
    TQROffscreen* made = QRNewOffscreen(width, height, depth, 0, 0, true, true);
    if (!made)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    ReleaseOffscreen();
    fOffscreen = made;
    Invalidate();
}

void TGWOffscreenPart::ReleaseOffscreen()
{
    // The field is emptied as the pointer is taken, so the destructor running after Detach
    // releases nothing more.
    if (TQROffscreen* old = std::exchange(fOffscreen, nullptr))
        old->Release();
}

void TGWOffscreenPart::FillChecker()
{
    // The fill writes whole uint32 pixels, so an offscreen of another depth is left untouched.
    if (!fOffscreen || fOffscreen->GetDepth() != kDepth32)
        return;
    TQRPixelMap* map = fOffscreen->GetPixelMap();
    if (!map || !map->data)
        return;
    for (int32 y = 0; y < map->height; ++y) {
        uint32* row = map->Row32(y);
        for (int32 x = 0; x < map->width; ++x)
            row[x] = CheckerAt(uint32(x), uint32(y));
    }
}

// Converts a window point in place. A point outside the part becomes {0, 0} with a false result;
// with no offscreen, a point inside also becomes {0, 0}, but the result is true.
bool TGWOffscreenPart::ToOffscreenPoint(TQRPoint& point)
{
    TQRRect bounds;
    GetBounds(bounds);
    LocalToWindowRect(bounds);
    if (point.x < bounds.left || point.x > bounds.right || point.y < bounds.top || point.y > bounds.bottom) {
        point = {0, 0};
        return false;
    }
    const TQRRect offscreen = GetOffscreenRect();
    // Multiplies in 64 bits before dividing, which avoids overflow and early rounding: v 60, from
    // 10, extent 200 and size 100 give 50 * 100 / 200 = 25. An extent below 1 yields 0 rather than
    // a division by zero.
    const auto scale = [](int32 v, int32 from, int32 extent, int32 size) {
        return extent < 1 ? 0 : int32(int64(v - from) * size / extent);
    };
    point = {scale(point.x, bounds.left, bounds.Width(), offscreen.Width()),
             scale(point.y, bounds.top, bounds.Height(), offscreen.Height())};
    return true;
}

TQRRect TGWOffscreenPart::GetOffscreenRect()
{
    if (!fOffscreen)
        return kQRZeroRect;
    return {0, 0, fOffscreen->GetWidth(), fOffscreen->GetHeight()};
}

void TGWOffscreenPart::Draw(TQRPort& port, const TQRRect& area)
{
    TQRRect bounds;
    GetBounds(bounds);
    if (fOffscreen) {
        if (area.Width() >= 2 && area.Height() >= 2) {
            TQRBlitter blitter;
            port.DrawOffscreen(*fOffscreen, GetOffscreenRect(), bounds, area, &blitter, true, false);
        }
        // Leaves even when the area was too thin to draw, so the checkerboard never covers a part
        // that has an offscreen.
        return;
    }
    TQRPixelMap* map = nullptr;
    port.GetPixelMap(map);
    if (!map || map->depth != kDepth32)
        return;
    // Whole squares from the part's corner, each cut to the update area; 64-bit steps, so
    // that squares near the coordinate range's end do not overflow.
    constexpr int64 size = kCheckerSize;
    // Integer division rounds toward zero, so negative distances need their own branch to round
    // down. With size 8, origin 10 and v 5, d is -5, (7 + 5) / 8 is 1, and the square starts at 2.
    const auto floorToSquare = [](int64 v, int64 origin) {
        const int64 d = v - origin;
        return origin + (d >= 0 ? d / size : -((size - 1 - d) / size)) * size;
    };
    for (int64 y = floorToSquare(area.top, bounds.top); y < area.bottom; y += size) {
        for (int64 x = floorToSquare(area.left, bounds.left); x < area.right; x += size) {
            TQRRect square = {int32(std::max<int64>(x, area.left)), int32(std::max<int64>(y, area.top)),
                              int32(std::min<int64>(x + size, area.right)), int32(std::min<int64>(y + size, area.bottom))};
            // Colours are counted from the part's corner rather than the area's, so separate
            // partial updates line up.
            if (!square.IsEmpty())
                port.FillRect(square, RGB48Of(CheckerAt(uint32(x) - uint32(bounds.left), uint32(y) - uint32(bounds.top))));
        }
    }
}

void TGWOffscreenPart::Detach()
{
    ReleaseOffscreen();
    TGWLeafPart::Detach();
}
