// The Tab key of windows: Tab gives the keyboard target to the next eligible part of the
// window's tree (enabled, visible and targetable), Shift+Tab to the previous one, and both
// wrap around. The walk is depth first, a container before its own children; it descends
// only into nodes that tab into their children, and only with the descend flag.
#pragma once

#include "GWBehavior.h"
#include "QRCountedPtr.h"

class TGWLeafPart;

class TGWTabBehavior : public TGWBehavior {
public:
    explicit TGWTabBehavior(bool descend);
    ~TGWTabBehavior() override;

    // A Tab key moves the focus; every other key passes on.
    bool HandleKeyDown(TQREvent& event) override;
    // From the current target to the next eligible part (the first one of the walk when
    // nothing follows it, or when there is no current target), which then shows its focus.
    void MoveFocus(bool backwards);

    // The parts the last move kept; a base window drops them when it removes a descendant.
    TGWLeafPart* GetStartPart() const noexcept { return fFirstCandidate.Get(); }
    TGWLeafPart* GetCurrentPart() const noexcept { return fFound.Get(); }
    void ReleaseStartPart() noexcept;
    void ReleaseCurrentPart() noexcept;

private:
    void Reset() noexcept;
    // True when the walk found the part after the current target.
    bool FindNextTarget(TGWLeafPart* node, bool backwards);

    bool fDescend;
    bool fCurrentPassed = false;
    TQRCountedPtr<TGWLeafPart> fFirstCandidate;
    TQRCountedPtr<TGWLeafPart> fFound;
};
