// The floating toolbar: a shared windoid of the tool layer that hosts one global toolbar and
// is always exactly the toolbar's size. Ctrl-dragging it flips the toolbar between a row and a
// column; Alt-dragging moves it.
#pragma once

#include "GWToolbarPart.h"
#include "GWWindoidPart.h"

class TGWSolidColorPart;

constexpr const char* kGWToolbarWindoidPartClassName = "TGWToolbarWindoidPart";
// The hosted toolbar's part id.
constexpr TQRFourCC kGWToolbarPartID = 'tool';

class TGWToolbarWindoidPart : public TGWSharedWindoidPart {
public:
    TGWToolbarWindoidPart();
    ~TGWToolbarWindoidPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWToolbarWindoidPart>& out);
    static void Create(TQRCountedPtr<TGWToolbarWindoidPart>& out) { New(out); }

    const char* GetClassName() const override;
    TGWToolbarPart* GetToolbar() const noexcept { return fToolbar.Get(); }
    TGWNodePart* GetContent() const noexcept { return fContent.Get(); }

    // The windoid takes the toolbar's size, exactly: its size limits become that size.
    void FitToToolbar();

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The shared windoid's block, then 'TBAR'.
    void WriteBody(TQRStream& stream) override;
    void ReadState(TQRFourCC tag, TQRStream& stream) override;
    // The windoid's state, then 'HorL'.
    void WriteState(TQRStream& stream) override;
    // The subclass flag carries the orientation: set when the toolbar is a row.
    void GetSharedState(TGWSharedWindoidState& out) override;
    void SetSharedState(const TGWSharedWindoidState& state) override;
    // At least 30 by 30 pixels stay inside the limit.
    void ConstrainMove(TQRRect& rect, const TQRRect& limit, bool usable) override;
    void Show(bool show, bool activate) override;
    // Ctrl: the flip tracker; Alt: moving; else not taken.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;

private:
    TQRCountedPtr<TGWToolbarPart> fToolbar;
    TQRCountedPtr<TGWNodePart> fContent;
    // Black, with zero bounds: the windoid shows no grips.
    TQRCountedPtr<TGWSolidColorPart> fGrip[2];
};

// Follows a Ctrl-drag on a toolbar windoid: below the diagonal the toolbar is a column, above
// it a row.
class TGWToolbarFlipTracker : public TGWTracker {
public:
    TGWToolbarFlipTracker(TGWToolbarWindoidPart& windoid, const TQRPoint& point);

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

private:
    TQRCountedPtr<TGWToolbarWindoidPart> fWindoid;
};
