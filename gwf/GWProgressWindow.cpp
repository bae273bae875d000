/*
 * Shows the progress of a long task as a bar with an optional text in a window of its own. The
 * task drives the rest: Begin loads the window when needed and sets the bar's range, Show makes
 * the window visible and passes on the count, Finish hides it, and the destructor closes it. The
 * bar stores a new value at once but holds back redraws for small steps. Its skins, text width and
 * direction are made ready at the first Draw rather than in the constructor.
 */
#include "GWProgressWindow.h"

#include "GWBasicSliderPart.h"
#include "GWPartRegistry.h"
#include "GWPortState.h"
#include "GWScalableImagePart.h"
#include "GWStaticTextPart.h"
#include "GWTypedValue.h"
#include "QRColorRecord.h"
#include "QRException.h"
#include "QRFontSpec.h"
#include "QRCountedPtrHelper.h"
#include "QRPort.h"
#include "QRResourceChain.h"
#include "QRRunLoop.h"
#include "QRStream.h"
#include "QRSystemServices.h"
#include "QRToken.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kSource = "gwf\\GWProgressWindow";

constexpr TQRFourCC kTagFillColor = 'FilC';
constexpr TQRFourCC kTagEmptyColor = 'EmpC';
constexpr TQRFourCC kTagValue = 'CurT';
constexpr TQRFourCC kTagMinimum = 'MinT';
constexpr TQRFourCC kTagMaximum = 'MaxT';
constexpr TQRFourCC kTagShowValue = 'ShwV';
constexpr TQRFourCC kTagShowPercent = 'ShwP';

// The percentage text's font, and the fraction from which it shows the whole hundred.
constexpr int32 kTextFont = 2;
constexpr float kShowsHundred = 0.998f;
// A grown value this close below the maximum counts as having reached it.
constexpr float kNearMaximum = 0.0001f;

// A skin of the bar, and half the height of its image.
void MakeSkin(int16 id, TQRCountedPtr<TGWBody>& skin, int32& halfHeight)
{
    try {
        TGWBody::Create(skin);
        skin->Load(id);
    } catch (const TQRException&) {
        // A half-loaded skin is dropped, so a failure leaves null and not a body without an image.
        skin = nullptr;
        QRThrow(kQRErrInternal, kSource, __LINE__);
    }
    TQRRect image;
    skin->GetImage(skin->GetCurrentImage()).GetBounds(image);
    // Integer division: an image 15 high gives 7, and Draw then lays the skin out 14 high around
    // the middle of the bar.
    halfHeight = image.Height() / 2;
}

// Null means either that no part has the ID or that the part is of another class, so the result
// has to be tested before use.
template <class T>
T* FindPartOf(TGWLeafPart& root, TQRFourCC id)
{
    IGWPart* found = root.FindPartByID(id);
    return found ? dynamic_cast<T*>(found->GetLeafPart()) : nullptr;
}

} // namespace

// ---- Bar -----------------------------------------------------------------------------------------

TGWProgressPart::TGWProgressPart() : fCreationTick(QRTickCount()), fLastRedrawTick(fCreationTick)
{
    // Makes fScale agree with the default range before a fraction is asked for.
    ComputeScale();
}

TGWProgressPart::~TGWProgressPart() = default;

void TGWProgressPart::Create(TQRCountedPtr<TGWProgressPart>& out)
{
    QRNewCounted<TGWProgressPart>(out);
}

const char* TGWProgressPart::GetClassName() const
{
    return kGWProgressPartClassName;
}

// Has to run after a change of fMinimum or fMaximum, because GetFraction multiplies by the stored
// fScale. A range of 0 to 200 gives 0.005.
void TGWProgressPart::ComputeScale() noexcept
{
    // An empty (or reversed) range has nothing to divide: its bar stays empty.
    fScale = fMaximum > fMinimum ? 1.0f / (fMaximum - fMinimum) : 0.0f;
}

float TGWProgressPart::GetFraction() const noexcept
{
    // In a range of 0 to 200 a value of 50 gives 50 * 0.005 = 0.25. The test below is a negated
    // comparison so that a NaN also ends as 0.
    const float fraction = (fValue - fMinimum) * fScale;
    // A value outside the range (a hand-written stream) fills no more than the bar.
    if (!(fraction > 0.0f))
        return 0.0f;
    return std::min(fraction, 1.0f);
}

// Redraws without the step limits of SetProgressValue, but not when nothing differs. The value is
// stored as given; SetValue clamps it beforehand, and GetFraction limits what is drawn.
void TGWProgressPart::SetRange(float minimum, float maximum, float value)
{
    bool changed = false;
    if (minimum != fMinimum || maximum != fMaximum) {
        fMinimum = minimum;
        fMaximum = maximum;
        ComputeScale();
        changed = true;
    }
    if (value != fValue) {
        fValue = value;
        changed = true;
    }
    if (changed)
        Invalidate();
}

void TGWProgressPart::SetProgressValue(float value)
{
    // Stored before the early returns, so the next Draw uses the newest value even when this call
    // asks for no redraw.
    fValue = value;
    if (!fSetUp || !IsShown() || value == fShownValue)
        return;
    const uint32 now = QRTickCount();
    // A value that falls is redrawn at once; the limits below hold back growth alone.
    const bool grows = value >= fShownValue;
    // False when growth first reaches the maximum, so the full bar appears without waiting for the
    // step limits. Once the maximum has been shown, this is true again.
    const bool shortOfMaximum = fShownValue >= fMaximum || value < fMaximum - kNearMaximum;
    // Growth has to pass both limits before it is drawn: enough ticks since the last redraw and a
    // large enough share of the range. From 0 to 1000, a step from 495 to 500 is a share of 0.005.
    const bool small = now - fLastRedrawTick < kRedrawTicks || (value - fShownValue) * fScale < kRedrawStep;
    if (grows && shortOfMaximum && small)
        return;
    fShownValue = value;
    fLastRedrawTick = now;
    InvalidateBoundsUpward();
}

void TGWProgressPart::SetUp()
{
    ComputeScale();
    QRGetIndString(fPercentSuffix, kGWSliderStringsID, 1);
    TQRRect bounds;
    GetBounds(bounds);
    // The direction is settled here from the current bounds, not at each Draw. A square part
    // counts as horizontal.
    fVertical = bounds.Width() < bounds.Height();
    // The room for the text is measured with 100 and the suffix, so the end of the bar stays put
    // while the percentage grows.
    TQRHeapString widest;
    widest.AssignFloat(100.0f, 1);
    widest.Append(fPercentSuffix);
    fTextWidth = QRMeasureText(widest, GetPartInfo().textStyle) + 2;
    MakeSkin(kGWProgressTrackBody, fTrack, fTrackHalfHeight);
    MakeSkin(kGWProgressFillBody, fFill, fFillHalfHeight);
    // Set last: if a skin fails to load and throws, the next Draw tries the whole setup again.
    fSetUp = true;
}

void TGWProgressPart::FormatValueText(TQRString& out) const
{
    if (!fShowPercent) {
        out.AssignTwoDecimals(fValue);
        return;
    }
    const float fraction = GetFraction();
    // Above 0.998 the text already says 100, so a bar that looks full does not stop at 99.9. A
    // fraction of 0.25 takes the other branch and is formatted from 25.
    if (fraction > kShowsHundred)
        out.AssignNumber(100);
    else
        out.AssignFloat(fraction * 100.0f, 1);
    out.Append(fPercentSuffix);
}

// With bounds from 0 to 200 and a text 40 wide, barEnd is 160 and a fraction of 0.5 fills 80. If
// the text is as wide as the part or wider, the bar keeps the full width.
void TGWProgressPart::GetBarGeometry(int32& barEnd, int32& filledLength)
{
    TQRRect bounds;
    GetBounds(bounds);
    barEnd = bounds.right;
    if (fShowValue && fTextWidth < bounds.Width())
        barEnd = bounds.right - fTextWidth;
    const int32 length = fVertical ? bounds.Height() : barEnd - bounds.left;
    // The fill never runs past the track, also in a part taller than wide.
    filledLength = std::min(int32(float(length) * GetFraction()), barEnd - bounds.left);
}

void TGWProgressPart::Draw(TQRPort& port, const TQRRect& area)
{
    // The geometry needs fTextWidth and the drawing needs both skins, so the setup has to come
    // first.
    if (!fSetUp)
        SetUp();
    if (!IsShown())
        return;
    TGWPortStateScope keep(port);
    TQRTextState text(port);
    TQRRect bounds;
    GetBounds(bounds);
    int32 barEnd = 0;
    int32 filled = 0;
    GetBarGeometry(barEnd, filled);
    if (fShowValue) {
        TQRHeapString value;
        FormatValueText(value);
        TQRRect textRect = bounds;
        if (fTextWidth < bounds.Width())
            textRect.left = bounds.right - fTextWidth;
        port.SetFont(QRGetStandardFont(kTextFont));
        port.SetTextColor({0, 0, 0});
        port.DrawText(textRect, value, kQRAlignRight, kQRTextSingleLine | kQRTextCenteredLine);
    }
    const int32 middle = bounds.top + bounds.Height() / 2;
    fTrack->Layout({bounds.left, middle - fTrackHalfHeight, barEnd, middle + fTrackHalfHeight});
    fTrack->Draw(port, area);
    TQRRect fill = {bounds.left, middle - fFillHalfHeight, bounds.left + filled, middle + fFillHalfHeight};
    // The fill is laid out at its full size before Intersect cuts the rect down to the area. The
    // other way round, the skin would be fitted to the clipped piece.
    fFill->Layout(fill);
    if (fill.Intersect(area))
        fFill->Draw(port, fill);
}

void TGWProgressPart::GetValue(void* out, TQRFourCC type)
{
    switch (type) {
    // The caller's buffer must hold two floats here, minimum first, but one for kGWTypeFloat.
    case kGWTypeFloatRange: {
        auto* range = static_cast<float*>(out);
        range[0] = fMinimum;
        range[1] = fMaximum;
        return;
    }
    case kGWTypeFloat: *static_cast<float*>(out) = fValue; return;
    default: TGWLeafPart::GetValue(out, type); return;
    }
}

void TGWProgressPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    switch (type) {
    case kGWTypeFloatRange: {
        const auto* range = static_cast<const float*>(value);
        // The current value is moved into the new range: 80 becomes 50 when the range turns into 0
        // to 50. The ends are sorted first because std::clamp is undefined when its lower bound
        // exceeds the upper, as it would in a reversed range.
        SetRange(range[0], range[1], std::clamp(fValue, std::min(range[0], range[1]), std::max(range[0], range[1])));
        return;
    }
    case kGWTypeFloat: SetProgressValue(*static_cast<const float*>(value)); return;
    default: TGWLeafPart::SetValue(value, type, redraw, notify); return;
    }
}

void TGWProgressPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagFillColor: TokenReadColor(stream, fFillColor); return;
    case kTagEmptyColor: TokenReadColor(stream, fEmptyColor); return;
    case kTagValue: fValue = TokenReadFloat(stream); break;
    case kTagMinimum: fMinimum = TokenReadFloat(stream); break;
    case kTagMaximum: fMaximum = TokenReadFloat(stream); break;
    case kTagShowValue: fShowValue = TokenReadBoolean(stream); break;
    case kTagShowPercent: fShowPercent = TokenReadBoolean(stream); break;
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
    // Minimum and maximum arrive as separate tags, so the scale is worked out again after each of
    // them and no order is required.
    ComputeScale();
}

void TGWProgressPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    TokenWriteColor(stream, kTagFillColor, fFillColor);
    TokenWriteColor(stream, kTagEmptyColor, fEmptyColor);
    TokenWriteFloat(stream, kTagValue, fValue);
    TokenWriteFloat(stream, kTagMinimum, fMinimum);
    TokenWriteFloat(stream, kTagMaximum, fMaximum);
    TokenWriteBoolean(stream, kTagShowValue, fShowValue);
    TokenWriteBoolean(stream, kTagShowPercent, fShowPercent);
}

// ---- Window --------------------------------------------------------------------------------------

// Built for the menu layer at once: made for 'docu' first, its frame parts would be laid out
// around the windoid before the layer changes, and a window made in code would keep them.
TGWProgressWindow::TGWProgressWindow() : TGWWindoidPart(kGWLayerMenu)
{
    SetMInv(true);
    TGWScalableImagePart::Create(fBackground);
    fBackground->SetImageID(kGWProgressBackgroundBody);
    // Made anew with every window: never written with the parts read.
    fBackground->SetPersistent(false);
    AddChild(fBackground.Get());
    TQRRect bounds;
    GetBounds(bounds);
    fBackground->SetBounds(bounds, true, false);
    fBackground->SetEdgeBinding({true, true, true, true});
    BringToFront();
    fCreationTick = QRTickCount();
}

TGWProgressWindow::~TGWProgressWindow() = default;

void TGWProgressWindow::Create(TQRCountedPtr<TGWProgressWindow>& out)
{
    QRNewCounted<TGWProgressWindow>(out);
}

const char* TGWProgressWindow::GetClassName() const
{
    return kGWProgressWindowClassName;
}

void TGWProgressWindow::AfterRead(TQRStream& stream)
{
    TGWWindoidPart::AfterRead(stream);
    // The stream gave the window its size without a layout of the content.
    TQRPoint size;
    GetContentPart()->GetSize(size);
    fBackground->SetBounds({0, 0, size.x, size.y}, true, false);
}

// ---- Task ----------------------------------------------------------------------------------------

TGWProgressTask::TGWProgressTask(bool noWindow) : fNoWindow(noWindow) {}

TGWProgressTask::~TGWProgressTask()
{
    // An exception leaving a destructor would end the program, so a failing Finish is swallowed
    // and the window is still closed below.
    try {
        Finish();
    } catch (const TQRException&) {
        // The window goes all the same.
    }
    if (fWindow)
        fWindow->Close();
    fTextPart = nullptr;
    fBar = nullptr;
    fWindow = nullptr;
}

void TGWProgressTask::LoadWindow()
{
    TQRCountedPtr<TGWLeafPart> loaded;
    TGWPartRegistry::LoadPart(kGWTypeWindow, kGWProgressWindowID, &loaded, false);
    // If the loaded part is not a windoid, fWindow stays null: the task runs on without a display,
    // and the next Begin tries to load again.
    fWindow = dynamic_cast<TGWWindoidPart*>(loaded.Get());
    if (!fWindow)
        return;
    fBar = FindPartOf<TGWProgressPart>(*fWindow.Get(), kGWProgressBarID);
    fTextPart = FindPartOf<TGWStaticTextPart>(*fWindow.Get(), kGWProgressTextID);
}

// Uses fWindow without a test; Begin and Show check it before they call.
void TGWProgressTask::UpdateWindowNow()
{
    TQRRect everything;
    everything.SetInverted();
    fWindow->InvalidateRectUpward(everything);
}

int32 TGWProgressTask::Begin(const char* newText, uint32 newTotal)
{
    // The base class goes first, because total, done and text are read below.
    const int32 answer = TQRProgress::Begin(newText, newTotal);
    if (!fNoWindow && !fWindow)
        LoadWindow();
    // The counts become floats, which hold whole numbers exactly up to 16777216; larger ones are
    // rounded.
    if (fBar)
        fBar->SetRange(0.0f, float(total), float(done));
    if (fTextPart)
        fTextPart->SetText(text);
    if (fWindow)
        UpdateWindowNow();
    return answer;
}

int32 TGWProgressTask::Show(uint32 n)
{
    if (fFinished || !fWindow)
        return 0;
    if (!fWindow->IsShownFlag())
        fWindow->Show(true, true);
    // An unchanged count skips the bar, while the window is still invalidated below. The base
    // class's done is compared here, not updated.
    if (fBar && n != done)
        fBar->SetProgressValue(float(n));
    UpdateWindowNow();
    return 0;
}

int32 TGWProgressTask::Finish()
{
    // Set before the base class finishes, so from here on a late Show returns at once and cannot
    // bring the window back.
    fFinished = true;
    const int32 answer = TQRProgress::Finish();
    // The destructor calls Finish again after an explicit call; the flag spares the window a
    // second hide.
    if (fWindow && fWindow->IsShownFlag())
        fWindow->Show(false, true);
    return answer;
}

int32 TGWProgressTask::PumpInput()
{
    QRDispatchPendingInput();
    return 0;
}

// The names match what GetClassName returns. LoadWindow goes through the registry, so this has to
// run before a task loads its window.
void GWRegisterProgressParts()
{
    GWRegisterPart<TGWProgressPart>(kGWProgressPartClassName);
    GWRegisterPart<TGWProgressWindow>(kGWProgressWindowClassName);
}
