// A clock face: the local time of day in white with a soft black shadow, redrawn by a tick
// timer once the shown minute (or second) may have changed.
#pragma once

#include "GWLeafPart.h"

#include <memory>

class TQRTimer;

constexpr const char* kGWClockPartClassName = "TGWClockPart";

class TGWClockPart : public TGWLeafPart {
public:
    // Standard font 4, no cursor, and a timer of kTimerInterval ticks from now.
    TGWClockPart();
    ~TGWClockPart() override;

    static constexpr uint32 kTimerInterval = 58;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWClockPart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;

    // The timer's step: invalidates the part once more than 60 ticks (with seconds) or 360
    // (without) have passed since it was last drawn.
    void Tick();

    void SetShowSeconds(bool show) noexcept { fShowSeconds = show; }
    bool ShowsSeconds() const noexcept { return fShowSeconds; }
    uint32 GetLastDrawnTick() const noexcept { return fLastDrawn; }

private:
    static bool TimerFired(TQRTimer* timer, void* part);

    bool fShowSeconds = false;
    std::unique_ptr<TQRTimer> fTimer;
    uint32 fLastDrawn = 0;
};
