// Mouse trackers: every drag of the mouse is a command that follows the pointer from the press
// to the release. The tracking loop calls Start, then Continue while the button is held, then
// Finish; each answers the tracker that goes on (itself, or another that took over), the
// command to perform at the end, or none. Subclasses fill in a few hooks: how a point is
// constrained, how feedback is drawn, and what each phase does (TrackMouse).
//
// Points are held in the view's local coordinates, in screen coordinates without a view.
//
// Ownership: the queued tracker belongs to the queue that runs it; the loop owns, and deletes,
// only the trackers and commands the phases answered in its place.
#pragma once

#include "GWCommand.h"
#include "QRCountedPtr.h"
#include "QRPort.h"
#include "QRRect.h"

class IGWMouseSource;
class TGWLeafPart;

// Phases of TrackMouse.
constexpr int32 kGWTrackBegin = 0;
constexpr int32 kGWTrackMove = 1;
constexpr int32 kGWTrackEnd = 2;

// What a scroll part offers the trackers that drag across it.
class IGWAutoScroll {
public:
    // The step that scrolls a local point lying outside the part's bounds back towards them,
    // in pixels on each axis (0 on an axis where the point is inside), limited to the content.
    virtual void AutoScrollDelta(const TQRPoint& point, TQRPoint& delta) = 0;
    // Scrolls the content by the delta, limited to the content; with update now the window
    // draws at once. False when nothing moved.
    virtual bool ScrollBy(const TQRPoint& delta, bool updateNow) = 0;
    // Tells the linked scroll bars the position, range and page.
    virtual void PublishScrollInfo() = 0;

protected:
    ~IGWAutoScroll() = default;
};

class TGWTracker : public TGWCommand {
public:
    // The first five go to the command. The view and the scroll part are held for the
    // tracker's life; none: screen coordinates, no auto-scroll. The start point is in the
    // view's coordinates.
    TGWTracker(int32 number, TGWCommandHandler* owner, bool canUndo, bool notifiesContext, TGWHandler* context,
               TGWLeafPart* view, TGWLeafPart* scrollPart, const TQRPoint& startPoint, bool pinToView);
    // Ends the mouse source and shows a cursor this tracker hid.
    ~TGWTracker() override;

    // Runs the tracking loop from the start point with the threshold (1, 1) and performs the
    // command it ends with; the cursor comes back and the mouse source ends first.
    void Process() override;
    // The command's, then the mouse source ends and a hidden cursor is shown again.
    void MarkFinal() override;

    // The button is no longer down.
    virtual bool MouseReleased();
    // May change the point; answers whether it did. Runs only while constrain is set.
    virtual bool ConstrainPoint(int32 phase, const TQRPoint& anchor, const TQRPoint& previous, TQRPoint& point,
                                bool changed);
    // Draws (show) or erases the feedback at the points; nothing here.
    virtual void DrawFeedback(int32 phase, const TQRPoint& anchor, const TQRPoint& previous, const TQRPoint& current,
                              bool changed, bool show);
    // This tracker in phases 0 and 1; in phase 2 this tracker when its view contains the
    // point, else none. A new tracker or command answered here belongs to the caller.
    virtual TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                                   bool changed);
    // The scroll part scrolls by the delta, drawing at once, and updates its scroll bars.
    virtual void AutoScroll(const TQRPoint& delta);
    // The view's drawing port; without a view the screen's feedback port.
    virtual void CopyFeedbackPort(TQRPortPtr& out);
    virtual void FocusView();
    // Takes over the phase, threshold and points of the other tracker, converted into this
    // tracker's view when the views differ; then focuses. None or itself: focuses only.
    virtual void CopyState(TGWTracker* other);
    // Draws or erases the feedback unless it already is as asked; it is always erased at the
    // points it was last drawn at.
    virtual void ShowFeedback(bool changed, bool show);
    // Pins the point into the view, then lets ConstrainPoint change it; answers its answer.
    virtual bool Constrain(bool changed);
    // TrackMouse on copies of the points, which are stored back; another tracker answered
    // takes over the state.
    virtual TGWCommand* Step(bool changed);
    // The part goes: the tracker stops using it as its view or scroll part.
    virtual void ViewRemoved(TGWLeafPart* part);
    // Screen coordinates: the mouse source's when one is in use.
    virtual void GetMousePoint(TQRPoint& out);

    TGWCommand* Start(const TQRPoint& point, int32 thresholdX, int32 thresholdY);
    TGWCommand* Continue();
    TGWCommand* Finish();

    TGWLeafPart* GetView() const noexcept { return fView.Get(); }
    TGWLeafPart* GetScrollPart() const noexcept { return fScrollPart.Get(); }
    const TQRPoint& GetStartPoint() const noexcept { return fStartPoint; }
    int32 GetPhase() const noexcept { return fPhase; }
    const TQRPoint& GetAnchor() const noexcept { return fAnchor; }
    const TQRPoint& GetPrevious() const noexcept { return fPrevious; }
    const TQRPoint& GetCurrent() const noexcept { return fCurrent; }
    const TQRPoint& GetThreshold() const noexcept { return fThreshold; }
    bool HasMoved() const noexcept { return fMoved; }
    bool IsFeedbackShown() const noexcept { return fFeedbackShown; }
    IGWMouseSource* GetMouseSource() const noexcept { return fMouseSource.Get(); }

    void SetConstrain(bool constrain) noexcept { fConstrain = constrain; }
    void SetTrackBeforeThreshold(bool track) noexcept { fTrackBeforeThreshold = track; }
    void SetHidesCursor(bool hides) noexcept { fHidesCursor = hides; }
    void SetUsesMouseSource(bool uses) noexcept { fUsesMouseSource = uses; }
    void SetAutoScroll(bool autoScroll) noexcept { fAutoScroll = autoScroll; }
    // Whether the loop reports a failure itself (true at first) or passes it on.
    bool ReportsFailure() const noexcept { return fReportsFailure; }
    void SetReportsFailure(bool reports) noexcept { fReportsFailure = reports; }

private:
    // Ends the mouse source and shows the cursor Start hid; safe to repeat.
    void RestoreMouse() noexcept;
    // The screen point in the view's coordinates.
    TQRPoint IntoView(const TQRPoint& screen);

    TQRCountedPtr<TGWLeafPart> fView;
    TQRPoint fStartPoint;
    bool fConstrain = false;
    bool fPinToView;
    bool fTrackBeforeThreshold = false;
    TQRCountedPtr<TGWLeafPart> fScrollPart;
    int32 fPhase = kGWTrackBegin;
    TQRPoint fAnchor = kQRZeroPoint;
    TQRPoint fPrevious = kQRZeroPoint;
    TQRPoint fCurrent = kQRZeroPoint;
    TQRPoint fSavedAnchor = kQRZeroPoint;
    TQRPoint fSavedPrevious = kQRZeroPoint;
    TQRPoint fSavedCurrent = kQRZeroPoint;
    TQRPoint fThreshold = kQRZeroPoint;
    bool fMoved = false;
    bool fFeedbackShown = false;
    bool fHidesCursor = false;
    bool fUsesMouseSource = false;
    bool fAutoScroll = true;
    bool fReportsFailure = true;
    // Start hid the cursor, and nothing has shown it since.
    bool fCursorHidden = false;
    TQRCountedPtr<IGWMouseSource> fMouseSource;
};

// The tracking loop: Start, then Continue while the button is held and the application is
// active, then Finish. A step in which the mouse did not move sleeps a millisecond. Answers
// the command tracking ended with: none, the tracker itself, or an object the caller now owns.
// A failure of a phase marks the trackers final, deletes those the loop owns, and is reported
// (when the tracker reports failures) or passed on.
TGWCommand* GWRunTracking(TGWTracker& tracker, const TQRPoint& start, const TQRPoint& threshold);
// The tracker the loop is running now, or none.
TGWTracker* GWGetRunningTracker() noexcept;
