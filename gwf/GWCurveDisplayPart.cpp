/*
 * Draws an editable curve on a grid and lets its keys and tangent handles be changed with the
 * mouse. UpdateMetrics derives the plot size from the part's size, and the conversions between
 * curve values and pixels rest on it, so drawing, clicks and tracking each refresh it first.
 * TakeClick finds what was hit and lets the chosen tool insert, delete or toggle a key, each
 * ending in EditDone, or posts a TGWCurvePointTracker that drags. Display and tracker work on the
 * same curve object, so an edit changes it at once.
 */
#include "GWCurveDisplayPart.h"

#include "QRColorScheme.h"
#include "QRException.h"
#include "QRFixed.h"
#include "QRPort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWCurvePart";
constexpr const char* kTrackerSource = "gwf\\GWCurveAction";

// Colour scheme entries.
constexpr int32 kGridColor = 2;
constexpr int32 kCurveColor = 3;
constexpr int32 kKeyColor = 4;
constexpr int32 kHandleLineColor = 5;
constexpr int32 kFrameColor = 8;
constexpr int32 kHandleEndColor = 14;

constexpr float kGridTransparency = 0.5f;
constexpr float kCurveTransparency = 0.5f;
constexpr int32 kGridLines = 10;
// A key or handle end is hit within this distance on both axes, and drawn this large.
constexpr int32 kHitDistance = 4;
constexpr int32 kDotRadius = 3;
// Keeps a vertical tangent from dividing by zero.
constexpr float kTangentBias = 0.1f;

const TQRRGB48& SchemeColor(int32 index)
{
    return QRGlobalColorScheme.GetColor(index);
}

void SetCopyPen(TQRPort& port, int32 width, int32 colorIndex)
{
    port.SetPen(kQRPenModeCopy, kQRPenSolid, width, SchemeColor(colorIndex));
}

// A dot centred on the pixel, one wider to the right and below as the ovals are drawn.
void FillDot(TQRPort& port, const TQRPoint& at, int32 colorIndex)
{
    port.FillOval({at.x - kDotRadius, at.y - kDotRadius, at.x + kDotRadius + 1, at.y + kDotRadius + 1},
                  SchemeColor(colorIndex));
}

bool Near(const TQRPoint& a, const TQRPoint& b) noexcept
{
    // Strictly less: 3 pixels off on both axes still hits, 4 on either axis misses.
    return std::abs(a.x - b.x) < kHitDistance && std::abs(a.y - b.y) < kHitDistance;
}

// The polyline of a curve held within the rows [top, bottom]: a point beyond a limit is drawn
// to where its segment crosses the limit, then along the limit, and counts as lying on it.
class TBandLine {
public:
    TBandLine(TQRPort& port, int32 top, int32 bottom) : fPort(port), fTop(top), fBottom(bottom) {}

    void Add(const TQRPoint& p)
    {
        if (!fStarted) {
            fStarted = true;
            fLast = {p.x, std::clamp(p.y, fTop, fBottom)};
            fPort.MoveTo(fLast.x, fLast.y);
            return;
        }
        const int32 limit = p.y < fTop ? fTop : p.y > fBottom ? fBottom : p.y;
        if (limit != p.y) {
            // The previous point lies within the band, so the segment crosses the limit.
            if (fLast.y != limit) {
                // From (10, 40) to (30, -20) with the top at 0, the crossing is 10 + 20 * -40 /
                // -60, truncated to 23: the line runs to (23, 0) and then along the limit to (30,
                // 0). The divisor is not zero, as one end lies within the band and the other
                // outside.
                const int32 crossing =
                    fLast.x + QRTruncToInt32(double(p.x - fLast.x) * (limit - fLast.y) / double(p.y - fLast.y));
                fPort.LineTo(crossing, limit);
            }
        }
        fLast = {p.x, limit};
        fPort.LineTo(fLast.x, fLast.y);
    }

private:
    TQRPort& fPort;
    int32 fTop;
    int32 fBottom;
    bool fStarted = false;
    TQRPoint fLast = kQRZeroPoint;
};

} // namespace

void GWCurveAutoTangents(TQRCurvePoint* key, TQRCurvePoint* previous, TQRCurvePoint* next)
{
    if (!key)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    if (previous) {
        const float d = 0.5f * (key->position.x - previous->position.x);
        previous->SetOutTangentLength(d / (std::fabs(previous->outDirection.x) + kTangentBias));
        key->SetInTangentLength(d / (std::fabs(key->inDirection.x) + kTangentBias));
    }
    if (next) {
        const float d = 0.5f * (next->position.x - key->position.x);
        next->SetInTangentLength(d / (std::fabs(next->inDirection.x) + kTangentBias));
        key->SetOutTangentLength(d / (std::fabs(key->outDirection.x) + kTangentBias));
    }
}

// ---- The display --------------------------------------------------------------------------------

TGWCurveDisplayPart::TGWCurveDisplayPart()
{
    UpdateMetrics();
}

TGWCurveDisplayPart::~TGWCurveDisplayPart() = default;

void TGWCurveDisplayPart::New(TQRCountedPtr<TGWCurveDisplayPart>& out)
{
    TGWCurveDisplayPart* part = new (std::nothrow) TGWCurveDisplayPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

int32 TGWCurveDisplayPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWCurveDisplayInterfaceID)
        return TGWNodePart::QueryInterface(id, out);
    *out = this;
    // The caller gets a reference of its own, which the tracker and the editor take over with
    // Adopt. The pointer has to be cast back to this class and no other.
    AddRef();
    return kQRNoError;
}

const char* TGWCurveDisplayPart::GetClassName() const
{
    return kGWCurveDisplayPartClassName;
}

void TGWCurveDisplayPart::SetCurve(TQRCurve* curve)
{
    fCurve = curve;
    ClampSelection();
}

void TGWCurveDisplayPart::ClampSelection() noexcept
{
    const int32 count = fCurve ? int32(fCurve->keys.GetCount()) : 0;
    // A selection of 4 with three keys becomes 2. Without keys it is 0, and KeyAt then gives null.
    fSelected = std::clamp(fSelected, 0, std::max(count - 1, 0));
}

void TGWCurveDisplayPart::UpdateMetrics()
{
    TQRPoint size;
    GetSize(size);
    fWidth = size.x;
    fHeight = size.y;
    // A display no larger than its margins still divides by something.
    fPlotWidth = std::max(fWidth - 2 * fLeftMargin, 1);
    fPlotHeight = std::max(fHeight - 2 * fTopMargin, 1);
    fHandleScaleX = 0.1f;
    // Makes a handle look about equally long in every direction. At 300 by 150 the scales are 0.1
    // and 0.2, so with equal ranges on both axes, and the margins left aside, a unit direction
    // spans about 30 pixels either way.
    fHandleScaleY = 0.1f * float(fWidth) / float(std::max(fHeight, 1));
}

int32 TGWCurveDisplayPart::ToPixelX(float x) const noexcept
{
    // Truncated before the division by the range, then moved right by the margin. With a range of
    // 0 to 1, a margin of 10 and a plot 200 wide, 0.5 lands on column 110.
    return QRTruncToInt32(std::trunc((x - fXMin) * float(fPlotWidth)) / (fXMax - fXMin) + float(fLeftMargin));
}

int32 TGWCurveDisplayPart::ToPixelY(float y) const noexcept
{
    return QRTruncToInt32(std::trunc((fYMax - y) * float(fPlotHeight)) / (fYMax - fYMin) + float(fTopMargin));
}

float TGWCurveDisplayPart::ToCurveX(int32 x) const noexcept
{
    return float(x - fLeftMargin) * (fXMax - fXMin) / float(fPlotWidth) + fXMin;
}

float TGWCurveDisplayPart::ToCurveY(int32 y) const noexcept
{
    // Rows grow downward, so the range is taken with its sign reversed. With a range of 0 to 1, a
    // margin of 10 and a plot 200 high, row 60 gives 50 * -1 / 200 + 1 = 0.75.
    return float(y - fTopMargin) * (fYMin - fYMax) / float(fPlotHeight) + fYMax;
}

TQRPoint TGWCurveDisplayPart::FromCorner(const TQRPoint& local)
{
    // The conversions count from the display's corner, while mouse points come in the coordinates
    // of its bounds.
    TQRRect bounds;
    GetBounds(bounds);
    return {local.x - bounds.left, local.y - bounds.top};
}

TQRVec3 TGWCurveDisplayPart::HandleEnd(const TQRCurvePoint& key, int16 kind) const noexcept
{
    const TQRVec3& direction = kind == kGWCurveHitInHandle ? key.inDirection : key.outDirection;
    return {key.position.x + direction.x * fHandleScaleX, key.position.y + direction.y * fHandleScaleY, 0};
}

bool TGWCurveDisplayPart::ShowsHandle(uint32 index, int16 kind) const noexcept
{
    if (!fCurve || fCurve->linear || index != uint32(fSelected))
        return false;
    // The first key has no segment before it, the last none after it.
    return kind == kGWCurveHitInHandle ? index > 0 : index + 1 < fCurve->keys.GetCount();
}

TQRCurvePoint* TGWCurveDisplayPart::KeyAt(int32 index) const noexcept
{
    // An index just outside the keys is a normal question: the edits pass the results for
    // fSelected - 1 and fSelected + 1 on as neighbours, and null stands for a missing one.
    if (!fCurve || index < 0 || index >= int32(fCurve->keys.GetCount()))
        return nullptr;
    return fCurve->keys[uint32(index)].get();
}

// ---- Drawing ------------------------------------------------------------------------------------

void TGWCurveDisplayPart::Draw(TQRPort& port, const TQRRect&)
{
    UpdateMetrics();
    if (!fCurve)
        return;
    // The curve can change without this part being told, so the selection is limited again before
    // its handles are drawn.
    ClampSelection();
    TQRPortState state(port);
    TQRRect bounds;
    GetBounds(bounds);
    const TQRPoint origin = {bounds.left, bounds.top};
    DrawGrid(port, origin);
    DrawCurveLine(port, origin);
    DrawKeys(port, origin);
}

void TGWCurveDisplayPart::DrawGrid(TQRPort& port, const TQRPoint& o)
{
    port.SetTransparency(0);
    port.EraseRect({o.x, o.y, o.x + fWidth, o.y + fHeight});
    SetCopyPen(port, 1, kGridColor);
    port.SetTransparency(kGridTransparency);
    const int32 left = o.x + fLeftMargin, right = o.x + fWidth - fLeftMargin;
    const int32 top = o.y + fTopMargin, bottom = o.y + fHeight - fTopMargin;
    for (int32 e = 0; e <= kGridLines; ++e) {
        const int32 y = o.y + QRTruncToInt32(float(e) * 0.1f * float(fPlotHeight) + float(fTopMargin));
        port.DrawLine(left, y, right, y);
    }
    for (int32 f = 0; f <= kGridLines; ++f) {
        const int32 x = o.x + QRTruncToInt32(float(f) * 0.1f * float(fPlotWidth) + float(fLeftMargin));
        port.DrawLine(x, top, x, bottom);
    }
    SetCopyPen(port, 2, kCurveColor);
    const int32 axisY = o.y + ToPixelY(0) - 1, axisX = o.x + ToPixelX(0) - 1;
    port.DrawLine(left, axisY, right, axisY);
    port.DrawLine(axisX, top, axisX, bottom);
    port.SetTransparency(0);
    SetCopyPen(port, 1, kFrameColor);
    port.FrameRect({o.x, o.y, o.x + fWidth, o.y + fHeight});
}

void TGWCurveDisplayPart::DrawCurveLine(TQRPort& port, const TQRPoint& o)
{
    SetCopyPen(port, 2, kCurveColor);
    port.SetTransparency(kCurveTransparency);
    // The plot's own rows, whatever the display's proportions.
    TBandLine line(port, o.y + ToPixelY(fYMax), o.y + ToPixelY(fYMin));
    const auto add = [&](const TQRVec3& p) { line.Add({o.x + ToPixelX(p.x), o.y + ToPixelY(p.y)}); };
    if (fCurve->linear) {
        for (uint32 i = 0; i < fCurve->keys.GetCount(); ++i)
            add(fCurve->keys[i]->position);
    } else {
        for (TQRCurveWalker walker(*fCurve); walker.More(); walker.Next()) {
            TQRVec3 point;
            float length = 0;
            walker.Current(point, length);
            add(point);
        }
    }
    port.SetTransparency(0);
}

void TGWCurveDisplayPart::DrawKeys(TQRPort& port, const TQRPoint& o)
{
    const auto pixel = [&](const TQRVec3& p) { return TQRPoint{o.x + ToPixelX(p.x), o.y + ToPixelY(p.y)}; };
    for (uint32 i = 0; i < fCurve->keys.GetCount(); ++i)
        FillDot(port, pixel(fCurve->keys[i]->position), kKeyColor);
    const TQRCurvePoint* selected = KeyAt(fSelected);
    if (!selected)
        return;
    SetCopyPen(port, 2, kHandleLineColor);
    const TQRPoint key = pixel(selected->position);
    for (int16 kind : {kGWCurveHitInHandle, kGWCurveHitOutHandle}) {
        if (!ShowsHandle(uint32(fSelected), kind))
            continue;
        const TQRPoint end = pixel(HandleEnd(*selected, kind));
        port.DrawLine(key.x, key.y, end.x, end.y);
        FillDot(port, end, kHandleEndColor);
    }
}

// ---- Clicks and key edits -----------------------------------------------------------------------

bool TGWCurveDisplayPart::HitTestKeys(const TQRPoint& point, int32& key, int16& kind)
{
    const auto pixel = [&](const TQRVec3& p) { return TQRPoint{ToPixelX(p.x), ToPixelY(p.y)}; };
    for (uint32 i = 0; i < fCurve->keys.GetCount(); ++i) {
        const TQRCurvePoint& candidate = *fCurve->keys[i];
        // The key is tested before its handles and wins where they overlap, and the first hit ends
        // the search. A hit also selects the key; until then ShowsHandle offers just the handles
        // of the earlier selection, the ones on screen. On a miss, key is left as it was.
        kind = kGWCurveHitKey;
        bool hit = Near(pixel(candidate.position), point);
        for (int16 handle : {kGWCurveHitInHandle, kGWCurveHitOutHandle}) {
            if (!hit && ShowsHandle(i, handle) && Near(pixel(HandleEnd(candidate, handle)), point)) {
                kind = handle;
                hit = true;
            }
        }
        if (hit) {
            key = int32(i);
            fSelected = key;
            return true;
        }
    }
    return false;
}

int32 TGWCurveDisplayPart::TakeClick(const TQRPoint& point, uint32)
{
    if (!fCurve)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    UpdateMetrics();
    ClampSelection();
    const TQRPoint local = FromCorner(point);
    int32 key = -1;
    int16 kind = kGWCurveHitKey;
    const bool hit = HitTestKeys(local, key, kind);
    if (hit)
        Invalidate();
    const int32 tool = fTool ? fTool->GetTool() : kGWCurveToolMove;
    switch (tool) {
    case kGWCurveToolMove:
        // The tracker gets the point as it came, since MoveKey works with differences and
        // TurnHandle converts the position itself.
        if (hit)
            PostCommand(std::make_unique<TGWCurvePointTracker>(point, KeyAt(key - 1), KeyAt(key), KeyAt(key + 1),
                                                               kind, fCurve, this));
        break;
    case kGWCurveToolAdd:
        // Only the click's column matters: x is held to the range and passed on, whatever row was
        // clicked. The key is added only if the curve's value at that x lies in the visible range.
        if (!hit) {
            const float x = std::clamp(ToCurveX(local.x), fXMin, fXMax);
            const float y = fCurve->Evaluate(x);
            if (y >= fYMin && y <= fYMax)
                InsertKeyAt(x);
        }
        break;
    case kGWCurveToolDelete:
        if (hit && kind == kGWCurveHitKey)
            DeleteSelectedKey();
        break;
    case kGWCurveToolToggle:
        if (hit)
            ToggleSelectedKey();
        break;
    default: break;
    }
    return kGWClickTaken;
}

void TGWCurveDisplayPart::EditDone()
{
    // Update comes first, so the redraw and whoever is notified find the curve already updated.
    fCurve->Update();
    Invalidate();
    // The curve part's owner sees every change while the dialog runs.
    NotifyActivated();
}

void TGWCurveDisplayPart::InsertKeyAt(float x)
{
    if (!fCurve)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    const int32 index = fCurve->InsertKey(x);
    if (index < 0)
        return;
    fSelected = index;
    TQRCurvePoint* key = KeyAt(index);
    key->MakeSmooth();
    GWCurveAutoTangents(key, KeyAt(index - 1), KeyAt(index + 1));
    EditDone();
}

void TGWCurveDisplayPart::DeleteSelectedKey()
{
    if (!fCurve)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    if (fSelected <= 0 || fSelected >= int32(fCurve->keys.GetCount()) - 1)
        return;
    fCurve->keys.RemoveRange(uint32(fSelected), 1);
    // fSelected now names the key that followed the removed one; it exists, as the last key cannot
    // be the one removed. After taking 1 from keys 0 to 3, the old key 2 sits at 1 and gets new
    // lengths towards the old keys 0 and 3.
    GWCurveAutoTangents(KeyAt(fSelected), KeyAt(fSelected - 1), KeyAt(fSelected + 1));
    EditDone();
}

void TGWCurveDisplayPart::ToggleSelectedKey()
{
    if (!fCurve)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    if (fSelected <= 0 || fSelected >= int32(fCurve->keys.GetCount()) - 1)
        return;
    KeyAt(fSelected)->ToggleSmooth();
    EditDone();
}

void TGWCurveDisplayPart::Detach()
{
    fTool = nullptr;
    fCurve = nullptr;
    TGWNodePart::Detach();
}

// ---- The tracker --------------------------------------------------------------------------------

namespace {

// Throws instead of returning null. The reference that QueryInterface added passes to the caller,
// who has to adopt it.
TGWCurveDisplayPart* DisplayOf(TGWLeafPart* part)
{
    void* found = nullptr;
    if (!part || part->QueryInterface(kGWCurveDisplayInterfaceID, &found) != kQRNoError || !found)
        QRThrow(kQRErrInternal, kTrackerSource, __LINE__);
    return static_cast<TGWCurveDisplayPart*>(found);
}

} // namespace

TGWCurvePointTracker::TGWCurvePointTracker(const TQRPoint& point, TQRCurvePoint* previous, TQRCurvePoint* key,
                                           TQRCurvePoint* next, int16 kind, TQRCurve* curve, TGWLeafPart* display)
    : TGWTracker(kGWCommandCurveTrack, display, false, false, nullptr, display, nullptr, point, false),
      fCurve(curve), fKey(key), fPrevious(previous), fNext(next), fKind(kind), fStart(key ? key->position : kQRVec3Zero)
{
    fDisplay.Adopt(DisplayOf(display));
    if (!fKey || !fCurve)
        QRThrow(kQRErrInternal, kTrackerSource, __LINE__);
}

TGWCurvePointTracker::~TGWCurvePointTracker() = default;

void TGWCurvePointTracker::MoveKey(const TQRPoint& anchor, const TQRPoint& current)
{
    const TGWCurveDisplayPart& display = *fDisplay.Get();
    // The place is worked out from fStart and the whole distance since the press, so rounding does
    // not build up over the moves. With a range of 0 to 1 over 200 pixels, 20 pixels to the right
    // add 0.1: a key from 0.4 would reach 0.5, but a next key at 0.45 stops it there, which keeps
    // the keys in order.
    float x = fStart.x;
    // End keys move only up and down.
    if (fPrevious && fNext)
        x = std::clamp(fStart.x + (display.ToCurveX(current.x) - display.ToCurveX(anchor.x)), fPrevious->position.x,
                       fNext->position.x);
    const float y = std::clamp(fStart.y + (display.ToCurveY(current.y) - display.ToCurveY(anchor.y)),
                               display.GetMinY(), display.GetMaxY());
    fKey->position = {x, y, 0};
}

void TGWCurvePointTracker::TurnHandle(const TQRPoint& current)
{
    TGWCurveDisplayPart& display = *fDisplay.Get();
    // Here the mouse position itself counts, not a difference, so it has to be taken from the
    // corner first.
    const TQRPoint m = display.FromCorner(current);
    TQRVec3 direction = {display.ToCurveX(m.x) - fStart.x, display.ToCurveY(m.y) - fStart.y, 0};
    // An in-handle never points right of its key, an out-handle never left.
    if (fKind == kGWCurveHitInHandle ? direction.x > 0 : direction.x < 0)
        direction.x = 0;
    // Scaled to length 1, as only the direction is wanted. An in-handle pulled to (0.3, 0.4) has
    // been held to (0, 0.4) and becomes (0, 1). A zero vector is passed on as it is, since
    // dividing by its length is impossible.
    const float length = QRVec3Length(direction);
    if (length > 0)
        direction = direction * (1 / length);
    if (fKind == kGWCurveHitInHandle)
        fKey->SetInTangent(direction);
    else
        fKey->SetOutTangent(direction);
}

void TGWCurvePointTracker::RebuildSegments()
{
    // Rebuilding the segment from fKey to fNext also takes the key after fNext, so that one is
    // looked up; it stays null when fNext is the last key.
    TQRCurvePoint* afterNext = nullptr;
    for (uint32 i = 0; fNext && i + 1 < fCurve->keys.GetCount(); ++i)
        if (fCurve->keys[i].get() == fNext)
            afterNext = fCurve->keys[i + 1].get();
    if (fPrevious)
        fPrevious->RebuildSegment(*fKey, fNext, fCurve);
    if (fNext)
        fKey->RebuildSegment(*fNext, afterNext, fCurve);
}

TGWCommand* TGWCurvePointTracker::TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint&, TQRPoint& current,
                                             bool changed)
{
    // A press that never moved leaves the key and its handles as they were.
    if (changed && HasMoved()) {
        // The handle lengths depend on where the key now lies, so they follow the move; the
        // segments are rebuilt last, from the finished keys.
        fDisplay->UpdateMetrics();
        if (fKind == kGWCurveHitKey)
            MoveKey(anchor, current);
        else
            TurnHandle(current);
        GWCurveAutoTangents(fKey, fPrevious, fNext);
        RebuildSegments();
    }
    if (phase != kGWTrackEnd)
        return this;
    // The end of the drag is reported once, not each move of it.
    fDisplay->NotifyActivated();
    return nullptr;
}

void TGWCurvePointTracker::DrawFeedback(int32, const TQRPoint&, const TQRPoint&, const TQRPoint&, bool changed,
                                        bool show)
{
    // Nothing is drawn here: a redraw of the display is requested, and just for the showing pass
    // of a real change.
    if (!changed || !show)
        return;
    fDisplay->Invalidate();
    fDisplay->InvalidateBoundsUpward();
}
