/*
 * Moves the focus among the owner's parts on Tab, or backwards with Shift. A search walks the
 * children in order and keeps its progress in fields, so the recursive calls share one view of
 * whether the current target has been passed.
 */
#include "GWTabBehavior.h"

#include "GWNodePart.h"
#include "QRPlatformEvent.h"

namespace {

constexpr int16 kTabCharacter = 9;

bool IsEligible(TGWLeafPart& part)
{
    return part.IsEnabled() && part.IsVisible() && part.IsTargetable();
}

} // namespace

TGWTabBehavior::TGWTabBehavior(bool descend) : fDescend(descend)
{
    SetID(kGWTabBehaviorID);
}

TGWTabBehavior::~TGWTabBehavior() = default;

bool TGWTabBehavior::HandleKeyDown(TQREvent& event)
{
    if (event.charCode != kTabCharacter)
        return TGWBehavior::HandleKeyDown(event);
    MoveFocus(event.modifiers[kQRModifierShift] != 0);
    return true;
}

void TGWTabBehavior::MoveFocus(bool backwards)
{
    Reset();
    FindNextTarget(dynamic_cast<TGWLeafPart*>(GetOwner()), backwards);
    // With nothing eligible after the current target the focus wraps: among A, B and C with C
    // current, A was the first candidate and is taken.
    TQRCountedPtr<TGWLeafPart> next = fFound ? fFound : fFirstCandidate;
    if (next && next->BecomeTarget())
        next->ShowFocus(true);
}

// Going backwards, children are visited last to first, so the first candidate is the last eligible
// one. A true result ends the search at every level.
bool TGWTabBehavior::FindNextTarget(TGWLeafPart* part, bool backwards)
{
    TGWNodePart* node = dynamic_cast<TGWNodePart*>(part);
    if (!node || !node->TabsIntoChildren())
        return false;
    const uint32 count = node->GetChildCount();
    for (uint32 step = 0; step < count; ++step) {
        TQRCountedPtr<TGWLeafPart> child(node->GetChildAt(backwards ? count - 1 - step : step));
        const bool eligible = IsEligible(*child.Get());
        if (eligible && !fFirstCandidate)
            fFirstCandidate = child;
        if (child->IsCurrentTarget()) {
            fCurrentPassed = true;
        } else if (fCurrentPassed && !fFound && eligible) {
            fFound = child;
            return true;
        }
        if (fDescend && FindNextTarget(child.Get(), backwards))
            return true;
    }
    return false;
}

void TGWTabBehavior::Reset() noexcept
{
    fFirstCandidate = nullptr;
    fFound = nullptr;
    fCurrentPassed = false;
}

void TGWTabBehavior::ReleaseStartPart() noexcept
{
    fFirstCandidate = nullptr;
}

void TGWTabBehavior::ReleaseCurrentPart() noexcept
{
    fFound = nullptr;
    fCurrentPassed = false;
}
