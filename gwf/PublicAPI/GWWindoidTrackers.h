// The mouse trackers that move and resize a windoid. The application runs them as any tracker:
// phase 0 at the press, 1 at every move, 2 at the release. They keep the windoid on the
// monitors, honour its size limits and dock sides, and show the drag live, as a translucent
// picture of the windoid or as an inverting outline, as the live-drag preference says.
//
// Each phase runs TrackPhase (the mouse: which points count, the new bounds) and then Feedback
// (what the screen shows). Subclasses (the drawers' trackers) override ComputeNewBounds,
// ApplyNewBounds, ConstrainPoint and the two phase hooks.
#pragma once

#include "GWSplitBarPart.h"
#include "GWTracker.h"
#include "QRCountedPtr.h"
#include "QRPort.h"
#include "QRRect.h"

class TGWWindoidPart;
class TQROffscreen;
class TQRString;

// The tracker command number of every windoid tracker.
constexpr int32 kGWWindoidTrackerNumber = 1501;

// Edge bits of the size trackers.
enum : int32 {
    kGWEdgeTop = 1,
    kGWEdgeBottom = 2,
    kGWEdgeLeft = 4,
    kGWEdgeRight = 8,
};

// The resize cursors: 'CURS' 10021 for top-left and bottom-right corners, 10031 for the other
// two corners, 10022 for the top and bottom edges, 10023 for the left and right ones (those
// two are the split bars' own).
constexpr int32 kGWCursorResizeDiagonal = 10021;
constexpr int32 kGWCursorResizeAntiDiagonal = 10031;
// The cursor of an edge set; 0 (no change) for none.
int32 GWResizeCursorID(int32 edges) noexcept;

// The undock hint: 'STR#' 10007 entry 1.
constexpr int16 kGWDockingStrings = 10007;
constexpr int32 kGWDockingHint = 1;

// An alert with a don't-show-again box. The move tracker shows the undock hint through it;
// the framework's alerts install the real one.
class IGWSkippableAlert {
public:
    // With skip set, nothing is shown and the answer is 0. Otherwise the alert of the kind
    // with the list's entry; skip comes back as the box was left.
    virtual int32 ShowAlertSkippable(int32 kind, int16 listID, int32 index, bool& skip) = 0;

protected:
    ~IGWSkippableAlert() = default;
};
// The caller keeps ownership; null: the framework's alert with its don't-show-again row.
void GWSetSkippableAlert(IGWSkippableAlert* alert) noexcept;
int32 GWShowAlertSkippable(int32 kind, int16 listID, int32 index, bool& skip);

class TGWWindoidTracker : public TGWTracker {
public:
    // The view is the windoid's window (in root) or its parent; the point is the windoid's
    // and is converted into the view. No windoid: 0x80010005.
    TGWWindoidTracker(TGWWindoidPart* windoid, const TQRPoint& point, bool inRoot);
    // In outline mode the windoid comes back: invalidated, shown and redrawn.
    ~TGWWindoidTracker() override;

    // TrackPhase, then Feedback; answers this tracker in every phase, so that the end always
    // goes through MarkFinal.
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;
    // Phase 0 takes the point as the start and current mouse and the start bounds as the new
    // ones (in outline mode the windoid is hidden for the drag); phase 1 takes a point that
    // differs from the start and lies on a monitor and computes the new bounds. Answers
    // whether the mouse counts as moved.
    virtual bool TrackPhase(int32 phase, const TQRPoint& point);
    // Runs when the mouse moved and the point changed: applies the new bounds; in outline
    // mode moves the outline, else redraws the windoid.
    virtual void Feedback(int32 phase, bool moved, bool changed);
    // The plain move: the start bounds moved by the mouse, unless the windoid is bound to an
    // edge of its parent.
    virtual void ComputeNewBounds();
    // Bound edges keep their place, the others take the new bounds.
    virtual void ApplyNewBounds();

    TGWWindoidPart* GetWindoid() const noexcept { return fWindoid.Get(); }
    const TQRRect& GetNewBounds() const noexcept { return fNewBounds; }
    const TQRRect& GetStartBounds() const noexcept { return fStartBounds; }
    const TQRPoint& GetCurrentMouse() const noexcept { return fCurrentMouse; }
    const TQRPoint& GetStartMouse() const noexcept { return fStartMouse; }
    bool IsOutlineMode() const noexcept { return fOutlineMode; }
    // The last outline drawn, in the layer window's root coordinates; inverted when none.
    const TQRRect& GetOutlineRect() const noexcept { return fOutlineRect; }

protected:
    void SetOutlineMode(bool outline) noexcept { fOutlineMode = outline; }
    void SetNewBounds(const TQRRect& bounds) noexcept { fNewBounds = bounds; }
    void SetOutlineRect(const TQRRect& rect) noexcept { fOutlineRect = rect; }
    // Takes the windoid's bounds and the current mouse as the new start.
    void RestartFromHere();
    // The screen point of a point of the tracker's view.
    TQRPoint ViewToScreen(const TQRPoint& point) const;
    // Frames the new outline (when valid) and, with erase, the old one again, which takes it
    // off: an inverting pen on the screen drawing port, from root coordinates.
    void DrawOutline(const TQRRect& newOutline, const TQRRect& oldOutline, bool erase);
    // The windoid's bounds in its parent and on the screen.
    TQRRect WindoidBounds() const;
    TQRRect WindoidScreenRect() const;
    // The layer window's usable rectangle on the screen, inset by 5; empty without one.
    static TQRRect UsableLimit();
    // Where a content rectangle may go: the monitor of its top-left, else of the start
    // content's top-left, else the one nearest the start content. The usable limit when the
    // monitor overlaps it (usable set), else the monitor with its left, right and bottom
    // edges moved in by 5. Screen coordinates.
    static TQRRect FindLimit(const TQRRect& content, const TQRRect& startContent, const TQRRect& usableLimit,
                             bool& usable);

private:
    TQRRect fNewBounds = kQRZeroRect;
    TQRRect fStartBounds = kQRZeroRect;
    TQRPoint fCurrentMouse = kQRZeroPoint;
    TQRPoint fStartMouse = kQRZeroPoint;
    bool fOutlineMode = false;
    TQRRect fOutlineRect;
    TQRCountedPtr<TGWWindoidPart> fWindoid;
};

class TGWWindoidSizeTracker : public TGWWindoidTracker {
public:
    // The edges follow the mouse, within the size limits: a maximum of (0, 0) applies only
    // the minimum, a maximum below the minimum switches the limits off.
    TGWWindoidSizeTracker(TGWWindoidPart* windoid, const TQRPoint& point, int32 edges, bool inRoot,
                          const TQRPoint& minimum, const TQRPoint& maximum);

    void ComputeNewBounds() override;

    int32 GetEdges() const noexcept { return fEdges; }

private:
    int32 fEdges;
    TQRPoint fMinimum;
    TQRPoint fMaximum;
};

// What the windoid makes for its resizer, frame and shadow: the size tracker with the
// windoid's own size limits, kept on its monitor.
class TGWWindoidResizeTracker : public TGWWindoidSizeTracker {
public:
    TGWWindoidResizeTracker(TGWWindoidPart* windoid, const TQRPoint& point, int32 edges, bool inRoot);

    // Then the windoid is told it was resized.
    void MarkFinal() override;
    // Phase 0 first sets the drag up: the broadcast, the outline mode, the content and the
    // insets, the limit.
    bool TrackPhase(int32 phase, const TQRPoint& point) override;
    void ComputeNewBounds() override;

    const TQRRect& GetLimitRect() const noexcept { return fLimit; }

private:
    TQRRect fStartContent = kQRZeroRect;
    TQRRect fLimit = kQRZeroRect;
    // Content minus frame at the left and top, frame minus content at the right and bottom.
    int32 fInsetLeft = 0;
    int32 fInsetTop = 0;
    int32 fInsetRight = 0;
    int32 fInsetBottom = 0;
};

// What the windoid makes for its title bar and for a click on an empty spot: moves it, keeps
// it on the monitors, and docks (Control held near a side) or undocks it.
class TGWWindoidMoveTracker : public TGWWindoidTracker {
public:
    // In root coordinates.
    TGWWindoidMoveTracker(TGWWindoidPart* windoid, const TQRPoint& point);
    ~TGWWindoidMoveTracker() override;

    // A docked windoid moves along its side only, unless Control is held.
    bool ConstrainPoint(int32 phase, const TQRPoint& anchor, const TQRPoint& previous, TQRPoint& point,
                        bool changed) override;
    // The base step; then in phase 0 without live drag, outline mode.
    bool TrackPhase(int32 phase, const TQRPoint& point) override;
    void Feedback(int32 phase, bool moved, bool changed) override;
    void ComputeNewBounds() override;

    bool IsImageMode() const noexcept { return fImageMode; }

protected:
    // The windoid's picture for the image mode; a failure ends the image mode.
    virtual void MakeSnapshot(TQRCountedPtr<TQROffscreen>& out);

private:
    void BeginFeedback();
    void StepFeedback();
    void EndFeedback(bool moved);
    // Docking with Control held, the undock hint without; false when the step ends there
    // (docked, or undocked and started again).
    bool Dock();
    void ShowUndockHint();
    // The layer window drawn once without the windoid over the screen rectangle.
    void RedrawWithoutWindoid(const TQRRect& screenArea);
    // The picture mode from here: the background without the windoid, and its picture; a
    // failure goes on in outline mode.
    void StartImage();
    void FallBackToOutline() noexcept;
    // The layer window's pixels, the windoid not among them, kept for the picture to move over.
    void SaveBackground();
    void DrawImage();
    void DrawMoveOutline();
    void DropImage() noexcept;

    bool fImageMode = false;
    TQRCountedPtr<TQROffscreen> fSnapshot;
    TQRCountedPtr<TQROffscreen> fBackground;
    TQRRect fImageRect;
    // The layer is drawn without the windoid before the first outline.
    bool fFirstStep = false;
    // The screen shows the layer without the windoid somewhere: the end draws it again.
    bool fDrawnWithout = false;
    bool fHintShown = false;
    bool fMouseMoved = false;
    TQRRect fStartContent = kQRZeroRect;
    TQRRect fNewContent = kQRZeroRect;
    TQRRect fStartScreen = kQRZeroRect;
    TQRRect fLimit = kQRZeroRect;
};
