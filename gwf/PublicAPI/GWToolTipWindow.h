// Tooltips: the application's idle behaviour 'ttip' shows a part's help text in a small
// windoid near the mouse after a short delay, keeps it on the monitor and clear of the cursor,
// and hides it once the cursor leaves the part (or the point it was asked for).
#pragma once

#include "GWBehavior.h"
#include "GWWindoidPart.h"
#include "QRString.h"

class TGWStaticTextPart;

constexpr const char* kGWToolTipWindowClassName = "TGWToolTipWindow";
// The tooltip windoid, and its text part.
constexpr int16 kGWToolTipWindowID = 1600;
constexpr TQRFourCC kGWToolTipTextID = 'TTxt';
// A coordinate that stands for "no point given".
constexpr int32 kGWNoToolTipPoint = int32(0x80000000u);

class TGWToolTipWindow : public TGWWindoidPart {
public:
    // Built for 'docu'; the resource's own layer tag decides when it is read.
    TGWToolTipWindow();
    ~TGWToolTipWindow() override;

    // Texts are measured at most this wide and wrapped there.
    static constexpr int32 kMaxTextWidth = 300;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWToolTipWindow>& out);

    const char* GetClassName() const override;
    // The windoid's, then the static text 'TTxt' is kept (a part of another class is not).
    void AfterRead(TQRStream& stream) override;

    TGWStaticTextPart* GetTextPart() const noexcept { return fTextPart.Get(); }

    // The frame grows or shrinks around its centre by the measured change of the text, is
    // kept clear, and the text part takes the text.
    void SetText(const TQRString& text);
    // Centred under the rectangle (screen coordinates).
    void PlaceBelow(const TQRRect& rect);
    // Centred horizontally on the point, its top at the point.
    void PlaceAt(const TQRPoint& point);
    // Off the cursor and onto the monitor (screen coordinates).
    static void KeepClear(TQRRect& frame);

private:
    void PlaceFrame(TQRRect& frame);

    TQRCountedPtr<TGWStaticTextPart> fTextPart;
};

class TGWToolTipTask final : public TGWBehavior, public IGWToolTipControl {
public:
    TGWToolTipTask();
    // Closes the window.
    ~TGWToolTipTask() override;

    static constexpr int32 kIdleTicks = 10;
    static constexpr uint32 kDelayTicks = 30;
    // Half the side of the stay rectangle around a point.
    static constexpr int32 kStayMargin = 5;

    // The part's tooltip (none: a tooltip at the point only), shown once the delay from the
    // start tick has run; a start tick of 0 prepares it hidden. The point (0, 0) asks for the
    // mouse position, kGWNoToolTipPoint in both coordinates for none.
    void ShowToolTip(const TQRString& text, uint32 startTick, TGWLeafPart* part, const TQRPoint& point);
    void HideToolTip(bool recordTick) override;

    // The pending tooltip is shown once its delay ran and the cursor stays; a shown one is
    // hidden once the cursor left. Answers false.
    bool DoIdle(int32 phase) override;

    TGWToolTipWindow* GetToolTipWindow() const noexcept { return fWindow.Get(); }
    bool IsPending() const noexcept { return fPending; }
    TGWLeafPart* GetShownPart() const noexcept { return fShownPart; }
    uint32 GetStartTick() const noexcept { return fStartTick; }
    const TQRRect& GetStayRect() const noexcept { return fStayRect; }

private:
    // 'Wind' 1600 as a tooltip window; none when it is missing or of another class.
    void LoadWindow();
    void HideWindow();

    uint32 fStartTick = 0;
    TQRHeapString fText;
    TQRPoint fAnchor = {0, 0};
    TQRRect fStayRect = {0, 0, -1, -1};
    bool fPending = false;
    // Not counted: only compared, never reached through.
    TGWLeafPart* fShownPart = nullptr;
    TQRCountedPtr<TGWToolTipWindow> fWindow;
};

// "TGWToolTipWindow" twice: its own registrar, not creatable, and a creatable substitute that
// makes a plain windoid (a window read for editing). The task switches them around its load.
void GWRegisterToolTipParts();
