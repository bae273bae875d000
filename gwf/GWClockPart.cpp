/*
 * The current time is drawn as white text with a soft black shadow, composed in an offscreen and
 * then blended onto the port. A timer owned by the part only asks for a redraw once enough ticks
 * have passed since the last one; the drawing itself reads the clock and resets that count.
 */
#include "GWClockPart.h"

#include "QRCountedPtrHelper.h"
#include "QRFontSpec.h"
#include "QRImageFilters.h"
#include "QROffscreen.h"
#include "QRPort.h"
#include "QRSoftPort.h"
#include "QRString.h"
#include "QRSystemServices.h"
#include "QRTimeValue.h"
#include "QRTimer.h"

namespace {

constexpr int32 kClockFont = 4;
constexpr int32 kShadowRadius = 1;
constexpr uint32 kRedrawWithSeconds = 60;
constexpr uint32 kRedrawWithoutSeconds = 360;

// Releases an offscreen of the core's creation functions when it goes.
struct TOffscreenHolder {
    // Takes over the caller's reference, and null is allowed. Copying is ruled out because two
    // holders would release it twice.
    explicit TOffscreenHolder(TQROffscreen* offscreen) : fOffscreen(offscreen) {}
    TOffscreenHolder(const TOffscreenHolder&) = delete;
    TOffscreenHolder& operator=(const TOffscreenHolder&) = delete;
    ~TOffscreenHolder()
    {
        if (fOffscreen)
            fOffscreen->Release();
    }
    bool IsUsable() const { return fOffscreen && fOffscreen->IsCreated(); }
    TQROffscreen* fOffscreen;
};

// The rect of the size centred in the bounds.
TQRRect CenteredIn(const TQRRect& bounds, int32 width, int32 height)
{
    // A size larger than the bounds sticks out on both sides: width 103 in bounds from 0 to 100
    // gives left -1 and right 102, as the division drops the fraction.
    const int32 left = bounds.left + (bounds.Width() - width) / 2;
    const int32 top = bounds.top + (bounds.Height() - height) / 2;
    return {left, top, left + width, top + height};
}

} // namespace

TGWClockPart::TGWClockPart()
{
    TQRFontSpec font;
    font.SetStandardIndex(kClockFont);
    SetTextStyle(font);
    SetCursorID(-1);
    fLastDrawn = QRTickCount();
    // The timer gets a bare pointer to the part. As the part owns the timer, the timer goes when
    // the part does.
    fTimer = std::make_unique<TQRTimer>(kTimerInterval, &TimerFired, this);
}

TGWClockPart::~TGWClockPart() = default;

void TGWClockPart::Create(TQRCountedPtr<TGWClockPart>& out)
{
    QRNewCounted<TGWClockPart>(out);
}

const char* TGWClockPart::GetClassName() const
{
    return kGWClockPartClassName;
}

bool TGWClockPart::TimerFired(TQRTimer*, void* part)
{
    static_cast<TGWClockPart*>(part)->Tick();
    return true;
}

void TGWClockPart::Tick()
{
    // The comparison is strict, so with seconds shown the redraw is asked for from 61 ticks on.
    // Only Draw moves fLastDrawn, so each later tick asks again until the part has really been
    // drawn.
    if (QRTickCount() - fLastDrawn > (fShowSeconds ? kRedrawWithSeconds : kRedrawWithoutSeconds))
        Invalidate();
}

void TGWClockPart::Draw(TQRPort& port, const TQRRect& area)
{
    TQRRect bounds;
    GetBounds(bounds);
    TQRTimeValue now;
    now.SetNow();
    TQRString31 text;
    now.FormatTime(text, fShowSeconds);

    // The text in white on transparent white, in an offscreen of the part's size.
    TOffscreenHolder face(QRNewOffscreen(bounds.Width(), bounds.Height(), 32, 0, 0, true, true));
    if (!face.IsUsable())
        return;
    const TQRRect whole = {0, 0, bounds.Width(), bounds.Height()};
    {
        // The soft port lives only in this block and is gone before the offscreen is used as a
        // source below.
        TQRPortPtr soft;
        QRNewSoftPort(*face.fOffscreen, soft);
        TQRPixelMap* map = nullptr;
        soft->GetPixelMap(map);
        if (!map)
            return;
        TQRBlitter fill;
        // The background has the text's colour at zero alpha, so the pixels at the edges of the
        // letters don't pick up a dark tint.
        fill.FillRect(*map, nullptr, 0x00FFFFFF);
        soft->SetFont(GetPartInfo().textStyle);
        soft->SetTextColor(kQRWhite);
        soft->DrawText(whole, text, kQRAlignCenter, kQRTextSingleLine | kQRTextCenteredLine);
    }
    // Blended through their alpha: a blitter's copy, not a plain one.
    TQRBlitter blitter;
    // The shadow comes first so that the text lies over it. Without a usable shadow the time is
    // still drawn, just plain.
    TOffscreenHolder shadow(QRCreateShadowImage(*face.fOffscreen, nullptr, kShadowRadius, kQRBlack));
    if (shadow.IsUsable()) {
        const int32 width = shadow.fOffscreen->GetWidth(), height = shadow.fOffscreen->GetHeight();
        // The shadow is centred by its own size, which may differ from the face's, and then moved
        // one pixel right and down.
        TQRRect target = CenteredIn(bounds, width, height);
        target.Offset(1, 1);
        port.DrawOffscreen(*shadow.fOffscreen, {0, 0, width, height}, target, area, &blitter, false, true);
    }
    port.DrawOffscreen(*face.fOffscreen, whole, CenteredIn(bounds, whole.Width(), whole.Height()), area, &blitter, false,
                       true);
    // Set only after a finished drawing; the early returns above leave it alone, so Tick goes on
    // asking.
    fLastDrawn = QRTickCount();
}
