// The colour gradient: an edit button whose value is a list of gradient stops ('grad'),
// shown left to right inside its bevel. A click only sends the edit button's message 3.
#pragma once

#include "GWEditButtonPart.h"
#include "QRGradient.h"

constexpr const char* kGWColorGradientPartClassName = "TGWColorGradientPart";

class TGWColorGradientPart : public TGWEditButtonPart {
public:
    // Dark blue at 0 to light cyan at 1.
    TGWColorGradientPart();
    ~TGWColorGradientPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWColorGradientPart>& out);
    static void Create(TQRCountedPtr<TGWColorGradientPart>& out) { New(out); }
    const char* GetClassName() const override;

    // Each column x of the offscreen takes the stops' colour at x / width, opaque; the
    // offscreen is then drawn at the part's origin. Nothing without the offscreen.
    void DrawContent(TQRPort& port, const TQRRect& area) override;
    // 'grad' (an array of gradient stops): get empties the caller's list and appends a copy of every stop;
    // set replaces the part's stops by copies, invalidating when asked to redraw. Other types
    // go to the leaf.
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;

    const TQRGradient& GetStops() const noexcept { return fStops; }

private:
    TQRGradient fStops;
};
