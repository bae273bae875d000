// Progress windows: a progress reporter that shows how far a long operation has come in a
// windoid of its own, a bar drawn with two skins and followed by a value or a percentage, and
// the windoid class meant for such windows.
#pragma once

#include "GWBody.h"
#include "GWLeafPart.h"
#include "GWWindoidPart.h"
#include "QRProgress.h"
#include "QRRGB48.h"
#include "QRString.h"

class TGWScalableImagePart;
class TGWStaticTextPart;

constexpr const char* kGWProgressPartClassName = "TGWProgressPart";
constexpr const char* kGWProgressWindowClassName = "TGWProgressWindow";
constexpr TQRFourCC kGWTagProgressPart = 'Prog';

// The progress windoid and its parts; the bar's skins and the window's background.
constexpr int16 kGWProgressWindowID = 1500;
constexpr TQRFourCC kGWProgressBarID = 'Prog';
constexpr TQRFourCC kGWProgressTextID = 'PTxt';
constexpr int16 kGWProgressTrackBody = 10050;
constexpr int16 kGWProgressFillBody = 10051;
constexpr int16 kGWProgressBackgroundBody = 2005;

class TGWProgressPart : public TGWLeafPart {
public:
    TGWProgressPart();
    ~TGWProgressPart() override;

    // A growing bar redraws at most this often, and only for steps of at least this fraction.
    static constexpr uint32 kRedrawTicks = 16;
    static constexpr float kRedrawStep = 0.001f;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWProgressPart>& out);

    const char* GetClassName() const override;
    // Set up on the first call. The track, the fill up to the fraction, and the text after
    // them; an empty range draws an empty bar.
    void Draw(TQRPort& port, const TQRRect& area) override;

    // A changed minimum or maximum gives a new scale; invalidated when anything changed.
    void SetRange(float minimum, float maximum, float value);
    // Redrawn at once unless the bar grows by a small step or soon after the last redraw; going
    // back, or reaching the maximum, always redraws.
    void SetProgressValue(float value);
    // The suffix, the text width and the skins; 0x80010005 when a skin cannot be made.
    void SetUp();

    // 'mr32' (minimum, maximum; the value clamped into them) and 're32' (the value); other
    // types go to the leaf.
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;

    // The leaf's fields, then 'FilC', 'EmpC', 'CurT', 'MinT', 'MaxT', 'ShwV' and 'ShwP', always.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagProgressPart; }

    float GetMinimum() const noexcept { return fMinimum; }
    float GetMaximum() const noexcept { return fMaximum; }
    float GetProgress() const noexcept { return fValue; }
    float GetShownValue() const noexcept { return fShownValue; }
    float GetScale() const noexcept { return fScale; }
    // The part of the range done, from 0 to 1; 0 for an empty range.
    float GetFraction() const noexcept;
    bool IsSetUp() const noexcept { return fSetUp; }
    void SetShowValue(bool show, bool percent) noexcept
    {
        fShowValue = show;
        fShowPercent = percent;
    }
    // The text drawn after the bar for the current value.
    void FormatValueText(TQRString& out) const;
    int32 GetTextWidth() const noexcept { return fTextWidth; }
    // Where the bar ends and the text begins, and how long the fill is (local coordinates).
    void GetBarGeometry(int32& barEnd, int32& filledLength);

private:
    void ComputeScale() noexcept;

    float fMinimum = 0.0f;
    float fMaximum = 100.0f;
    float fValue = 0.0f;
    float fShownValue = 0.0f;
    float fScale = 0.01f;
    bool fShowValue = false;
    bool fShowPercent = false;
    bool fVertical = false;
    TQRRGB48 fFillColor = {0x0000, 0x0000, 0xFFFF};
    TQRRGB48 fEmptyColor = {0xFFFF, 0xFFFF, 0xFFFF};
    TQRString15 fPercentSuffix;
    int32 fTextWidth = 0;
    TQRCountedPtr<TGWBody> fTrack;
    int32 fTrackHalfHeight = 0;
    TQRCountedPtr<TGWBody> fFill;
    int32 fFillHalfHeight = 0;
    uint32 fCreationTick = 0;
    uint32 fLastRedrawTick = 0;
    bool fSetUp = false;
};

// A windoid of the menu layer over a stretched background, ignoring the mouse.
class TGWProgressWindow : public TGWWindoidPart {
public:
    TGWProgressWindow();
    ~TGWProgressWindow() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWProgressWindow>& out);

    const char* GetClassName() const override;
    // The windoid's, then the background covers the content read.
    void AfterRead(TQRStream& stream) override;
    uint32 GetCreationTick() const noexcept { return fCreationTick; }
    TGWScalableImagePart* GetBackground() const noexcept { return fBackground.Get(); }

private:
    TQRCountedPtr<TGWScalableImagePart> fBackground;
    uint32 fCreationTick = 0;
};

// The reporter of a long operation: the window 'Wind' 1500 comes at the first Begin and is
// shown at the first step; its bar and text follow.
class TGWProgressTask : public TQRProgress {
public:
    // Without a window only the counting happens.
    explicit TGWProgressTask(bool noWindow);
    // Finishes and closes the window.
    ~TGWProgressTask() override;

    int32 Begin(const char* text, uint32 total) override;
    int32 Finish() override;
    // Before the count is stored: the window shown, the bar moved for a new count, the window
    // drawn at once. Answers 0.
    int32 Show(uint32 n) override;
    // The platform hands on one pending key or mouse event. Answers 0.
    int32 PumpInput();

    TGWWindoidPart* GetWindow() const noexcept { return fWindow.Get(); }
    TGWProgressPart* GetBar() const noexcept { return fBar.Get(); }
    TGWStaticTextPart* GetTextPart() const noexcept { return fTextPart.Get(); }
    bool IsFinished() const noexcept { return fFinished; }

private:
    void LoadWindow();
    void UpdateWindowNow();

    bool fFinished = false;
    bool fNoWindow;
    TQRCountedPtr<TGWWindoidPart> fWindow;
    TQRCountedPtr<TGWProgressPart> fBar;
    TQRCountedPtr<TGWStaticTextPart> fTextPart;
};

// "TGWProgressPart" and "TGWProgressWindow".
void GWRegisterProgressParts();
