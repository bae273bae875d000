// The monitor chooser: the screens drawn as a small scaled map, on which the user chooses the
// screens the program uses and, with Shift, the main one. Its value is one word laid out as
// the platform's screen mask: bits 0-15 the chosen screens, bits 16-31 the main screen.
#pragma once

#include "GWNodePart.h"
#include "QRArray.h"

constexpr const char* kGWMonitorChooserPartClassName = "TGWMonitorChooserPart";

class TGWMonitorChooserPart : public TGWNodePart {
public:
    TGWMonitorChooserPart();
    ~TGWMonitorChooserPart() override;

    // Screen 0 chosen and main.
    static constexpr uint32 kInitialSelection = 0x00010001;
    // Only this many screens fit the word's halves.
    static constexpr uint32 kMaxScreens = 16;
    // The band that marks the main screen.
    static constexpr int32 kBandHeight = 5;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWMonitorChooserPart>& out);
    static void Create(TQRCountedPtr<TGWMonitorChooserPart>& out) { New(out); }
    const char* GetClassName() const override;

    // The first drawing reads the screens once; without screens, or with a layout of no size,
    // nothing is drawn.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Every click answers 3; one that meets no screen, or comes before the first drawing,
    // changes nothing.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // 'in32': the selection word; other types go to the node.
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;

    uint32 GetSelection() const noexcept { return fSelection; }
    uint32 GetScreenCount() const noexcept { return fScreens.GetCount(); }
    // A screen's rect scaled into the part, or false while it cannot be had.
    bool ScaledScreenRect(uint32 index, TQRRect& out);

private:
    // The scale of the layout into the bounds; false without a layout.
    bool Scale(float& out);

    uint32 fSelection = kInitialSelection;
    TQRArray<TQRRect> fScreens;
    int32 fLayoutWidth = 0;
    int32 fLayoutHeight = 0;
    TQRRGB48 fFillColor;
    TQRRGB48 fBandColor;
};
