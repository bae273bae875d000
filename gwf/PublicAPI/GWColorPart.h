// The colour well of property panels: an image control that holds an RGB colour. A click on
// the well opens the system's colour chooser; a press on the palette swatch at its right end
// shows the palette windoid beside it and, while the button is held, takes the colour under
// the pointer anywhere on the layer window.
#pragma once

#include "GWImageControlPart.h"
#include "QRImageRef.h"

constexpr TQRFourCC kGWTagColorPart = 'Colr';
constexpr const char* kGWColorPartClassName = "TGWColorPart";
// The swatch image at the right end, and the palette windoid of a swatch press.
constexpr int16 kGWPaletteSwatchImage = 10054;
constexpr int16 kGWPaletteWindowID = 1601;

// {7BFD696B-ED0E-4863-BD30-9875EEAC5B33}: answers the colour part itself.
constexpr TQRInterfaceID kGWColorPartInterfaceID = {
    0x7BFD696B, 0xED0E, 0x4863, {0xBD, 0x30, 0x98, 0x75, 0xEE, 0xAC, 0x5B, 0x33}};

// The 'RGBc' record of a colour: each channel / 65535.
TGWTypedValue GWColorRecord(const TQRRGB48& color);

class TGWColorPart : public TGWImageControlPart {
public:
    // Not sticky, toggling.
    TGWColorPart();
    ~TGWColorPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWColorPart>& out);
    static void Create(TQRCountedPtr<TGWColorPart>& out) { New(out); }

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    const char* GetClassName() const override;

    // ---- The colour ---------------------------------------------------------------------------
    // 'colo': the three channels as they are; 'RGBc': three floats, channel / 65535. Other
    // types go to the image control, which also hears a get of 'colo'.
    void GetValue(void* out, TQRFourCC type) override;
    // 'colo' as it is; 'RGBc' each float clamped to 0..1 (NaN as 0), times 65535, truncated.
    // Redraw invalidates; notify sends message 15 with the 'RGBc' record to the listeners.
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    using TGWImageControlPart::SetValue;
    // 'colo' with redraw and notify.
    void SetColorValue(const TQRRGB48& color);
    void GetColorValue(TQRRGB48& out);
    // 'Chos' (no redraw) and 'PSwa' (invalidates).
    void SetChooser(bool chooser) noexcept { fChooser = chooser; }
    bool HasChooser() const noexcept { return fChooser; }
    void SetPaletteSwatch(bool swatch);
    bool HasPaletteSwatch() const noexcept { return fPaletteSwatch; }
    // The swatch image's width at the last drawing; 0 before it or with either flag off.
    int32 GetSwatchWidth() const noexcept { return fSwatchWidth; }
    bool IsWellPressed() const noexcept { return fPressed; }

    // Runs the system's chooser on the colour: accepted, the part is invalidated and sends
    // message 5; cancelled, nothing changes and nothing is sent.
    virtual void ChooseColor();
    // The palette windoid beside the part while the button is held: messages 2, 3 for every
    // change and 4 with the 'RGBc' record; false without the windoid or the layer window.
    bool PickFromPalette();

    // ---- The part -----------------------------------------------------------------------------
    // The image control's drawing, then the well (pressed or not) and the swatch at the right
    // end, its top at the part's top.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Without 'Chos' the click is not taken. On the well: pressed while the pointer is over it,
    // the chooser when released there. On the swatch: the palette, then message 5 when it
    // answered true. Otherwise 3.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;

    // ---- Token handler: the 'Colr' block --------------------------------------------------------
    // 'ClrT' (an index above 0 is taken as that scheme colour), 'Chos' and 'PSwa'.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The image control's, then 'ClrT' always, 'Chos' and 'PSwa' only when false.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagColorPart; }

private:
    // The well's look; invalidated and drawn at once when it changes.
    void SetWellPressed(bool pressed);
    // The colour, told as message 3 when it changed; then drawn at once.
    void TakeCandidate(const TQRRGB48& candidate);

    TQRRGB48 fColor = {0, 0, 0};
    bool fChooser = true;
    bool fPaletteSwatch = true;
    bool fPressed = false;
    int32 fSwatchWidth = 0;
    TQRImageRef fSwatch;
};
