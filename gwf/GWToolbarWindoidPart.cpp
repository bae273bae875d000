/*
 * Floats one toolbar in a windoid and limits the windoid's size to what the toolbar takes up. The
 * toolbar sits in a content node that fills the windoid, and the direction is kept in the toolbar
 * alone: the saved state and the shared state here read it from there and set it there.
 * FitToToolbar carries the toolbar's size over to the windoid, at construction and after each
 * Show. A control-click posts a tracker that swaps the windoid's sides and turns the toolbar while
 * the mouse is dragged.
 */
#include "GWToolbarWindoidPart.h"

#include "GWDesktopWindow.h"
#include "GWSolidColorPart.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRToken.h"

#include <limits>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWToolbarWindoidPart";

constexpr TQRFourCC kTagGlobal = 'Glob';
constexpr TQRFourCC kTagHorizontal = 'HorL';
constexpr TQRFourCC kTagToolbar = 'TBAR';
constexpr TQRFourCC kTagReceiver = 'TlRc';

// The length of a windoid not yet placed, in the toolbar's direction, before it is fitted.
constexpr int32 kProvisionalLength = 1000;
// What stays reachable of a windoid moved towards the limit's far edges.
constexpr int32 kReachable = 30;
// The top of the limit is lowered this much for a move that keeps below the menu bar.
constexpr int32 kUsableTopMargin = 10;

} // namespace

TGWToolbarWindoidPart::TGWToolbarWindoidPart() : TGWSharedWindoidPart(kGWLayerTool)
{
    SetTargetable(false);
    GetContentPart()->SetPErB(false);
    SetSkinState(0);
    TGWNodePart::Create(fContent);
    fContent->SetTargetable(false);
    AddChild(fContent.Get());
    TGWToolbarPart::New(fToolbar);
    fToolbar->SetGlobal(true);
    fToolbar->SetVertical(0);
    fToolbar->SetWindoid(this);
    fContent->AddChild(fToolbar.Get());
    fToolbar->SetID(kGWToolbarPartID);
    fToolbar->SetTargetable(false);
    for (TQRCountedPtr<TGWSolidColorPart>& grip : fGrip) {
        TGWSolidColorPart::Create(grip);
        grip->SetColor({{0, 0, 0}, 0});
        AddChild(grip.Get());
    }
    FitToToolbar();
}

TGWToolbarWindoidPart::~TGWToolbarWindoidPart()
{
    // The toolbar is counted, so another holder may keep it beyond this windoid. Its pointer back,
    // set in the constructor, has to be cleared here or it would dangle.
    if (fToolbar)
        fToolbar->SetWindoid(nullptr);
}

void TGWToolbarWindoidPart::New(TQRCountedPtr<TGWToolbarWindoidPart>& out)
{
    TGWToolbarWindoidPart* windoid = new (std::nothrow) TGWToolbarWindoidPart;
    if (!windoid)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(windoid);
}

const char* TGWToolbarWindoidPart::GetClassName() const
{
    return kGWToolbarWindoidPartClassName;
}

void TGWToolbarWindoidPart::FitToToolbar()
{
    if (!fToolbar || !fContent)
        return;
    TQRRect bounds;
    GetBoundsToParent(bounds);
    TQRRect toolbar;
    fToolbar->GetBoundsToParent(toolbar);
    // Zero bounds mean the windoid has no place yet. It then starts with the toolbar's thickness
    // and a long provisional side: a horizontal toolbar 30 high gives 1000 by 30.
    if (bounds == kQRZeroRect)
        bounds = fToolbar->IsVertical() ? TQRRect{0, 0, toolbar.Width(), kProvisionalLength}
                                        : TQRRect{0, 0, kProvisionalLength, toolbar.Height()};
    // The content starts at 0, 0 because its bounds are relative to the windoid, while the bounds
    // read above are relative to the windoid's parent.
    fContent->SetBounds({0, 0, bounds.Width(), bounds.Height()}, false, false);
    fContent->SetEdgeBinding({true, true, true, true});
    // The minimum and the maximum are both the toolbar's size, so that one size is all the limits
    // allow. They must be set before ConstrainSize, which fits the bounds to them.
    SetSizeLimits({toolbar.Width(), toolbar.Height(), toolbar.Width(), toolbar.Height()});
    TQRRect fitted = bounds;
    ConstrainSize(bounds, fitted);
    SetSize({fitted.Width(), fitted.Height()}, true, false);
}

// ---- Part stream and state -----------------------------------------------------------------------

void TGWToolbarWindoidPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    // These four tags describe the toolbar, which reads them itself. kTagToolbar is the one that
    // WriteBody adds after the inherited body.
    switch (tag) {
    case kTagGlobal:
    case kTagHorizontal:
    case kTagToolbar:
    case kTagReceiver: fToolbar->ReadTag(tag, stream); return;
    default: TGWSharedWindoidPart::ReadTag(tag, stream); return;
    }
}

void TGWToolbarWindoidPart::WriteBody(TQRStream& stream)
{
    TGWSharedWindoidPart::WriteBody(stream);
    TokenWriteShort(stream, kTagToolbar, fToolbar->GetResourceID());
}

void TGWToolbarWindoidPart::ReadState(TQRFourCC tag, TQRStream& stream)
{
    if (tag != kTagHorizontal) {
        TGWSharedWindoidPart::ReadState(tag, stream);
        return;
    }
    // The stream holds "horizontal" and the toolbar holds "vertical", so the value is inverted
    // here and in WriteState: a stored true leads to SetVertical(0).
    const bool horizontal = TokenReadBoolean(stream);
    TokenCheckValue(stream);
    fToolbar->SetVertical(!horizontal);
}

void TGWToolbarWindoidPart::WriteState(TQRStream& stream)
{
    TGWSharedWindoidPart::WriteState(stream);
    TokenWriteBoolean(stream, kTagHorizontal, fToolbar->IsVertical() == 0);
}

void TGWToolbarWindoidPart::GetSharedState(TGWSharedWindoidState& out)
{
    TGWSharedWindoidPart::GetSharedState(out);
    // The shared state has one flag for subclasses. Here it means horizontal, and SetSharedState
    // has to invert it in the same way.
    out.subclassFlag = fToolbar->IsVertical() == 0;
}

void TGWToolbarWindoidPart::SetSharedState(const TGWSharedWindoidState& state)
{
    TGWSharedWindoidPart::SetSharedState(state);
    fToolbar->SetVertical(!state.subclassFlag);
}

// ---- Moving, showing, clicks ---------------------------------------------------------------------

void TGWToolbarWindoidPart::ConstrainMove(TQRRect& rect, const TQRRect& limit, bool usable)
{
    TQRRect area = limit;
    if (usable)
        area.top += kUsableTopMargin;
    TGWSharedWindoidPart::ConstrainMove(rect, area, usable);
    // The probe lies 30 in from the top left corner. While the area contains it, enough of the
    // windoid can be reached and the inherited result stands.
    const TQRPoint probe = {rect.left + kReachable, rect.top + kReachable};
    if (area.Contains(probe))
        return;
    // Only the right and bottom edges are handled here. With the area's right edge at 800 and a
    // left of 790, the offset is 800 - 30 - 790 = -20, which puts the left at 770.
    if (rect.left > area.right - kReachable)
        rect.Offset(area.right - kReachable - rect.left, 0);
    if (rect.top > area.bottom - kReachable)
        rect.Offset(0, area.bottom - kReachable - rect.top);
}

void TGWToolbarWindoidPart::Show(bool show, bool activate)
{
    TGWSharedWindoidPart::Show(show, activate);
    FitToToolbar();
}

int32 TGWToolbarWindoidPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    // The modifier constants are bit numbers, hence the shifts. Control is tested first, so it
    // wins when option is held too.
    if (modifiers & (1u << kQRModifierControl)) {
        PostCommand(std::make_unique<TGWToolbarFlipTracker>(*this, point));
        return kGWClickTaken;
    }
    if (modifiers & (1u << kQRModifierOption))
        return TGWSharedWindoidPart::TakeClick(point, modifiers);
    return kGWClickNotTaken;
}

// ---- TGWToolbarFlipTracker -----------------------------------------------------------------------

TGWToolbarFlipTracker::TGWToolbarFlipTracker(TGWToolbarWindoidPart& windoid, const TQRPoint& point)
    : TGWTracker(0, &windoid, false, false, nullptr, &windoid, nullptr, point, false), fWindoid(&windoid)
{
}

TGWCommand* TGWToolbarFlipTracker::TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                                              bool changed)
{
    TGWToolbarWindoidPart& windoid = *fWindoid.Get();
    TGWToolbarPart* toolbar = windoid.GetToolbar();
    // The point is local to the windoid. Below the diagonal from its top left corner means
    // vertical: 40, 90 gives 1 and 90, 40 gives 0. The result is compared with IsVertical
    // directly, so that must answer 0 or 1.
    const int32 wanted = current.x <= current.y ? 1 : 0;
    if (toolbar && current.x > 0 && current.y > 0 && wanted != toolbar->IsVertical()) {
        windoid.Invalidate();
        constexpr int32 kOpen = std::numeric_limits<int32>::max();
        // FitToToolbar left limits that allow only the old size. They are opened first so that the
        // swapped size is accepted, for example 200 by 30 becoming 30 by 200.
        windoid.SetSizeLimits({0, 0, kOpen, kOpen});
        TQRPoint size;
        windoid.GetSize(size);
        windoid.SetSize({size.y, size.x}, true, false);
        toolbar->SetVertical(wanted);
        // Invalidated a second time because the windoid now covers a different area from the one
        // marked before the swap.
        windoid.Invalidate();
        windoid.DrawNow(false, nullptr);
    }
    return TGWTracker::TrackMouse(phase, anchor, previous, current, changed);
}
