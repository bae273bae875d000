/*
 * Runs mouse drags as commands. Process hands the tracker to GWRunTracking, which calls Start
 * once, Continue while the button is down, and Finish at the release. Each of these goes through
 * Step to TrackMouse, whose answer decides what follows: the same tracker goes on, another tracker
 * takes over with the state copied to it, and anything else ends the drag as its result. Feedback
 * is erased before a later step and drawn again after it, in the coordinates of the tracker's
 * view, or of the screen if it has none.
 */
#include "GWTracker.h"

#include "GWApplicationInterface.h"
#include "GWCommandHandler.h"
#include "GWFrameworkServices.h"
#include "GWLeafPart.h"
#include "GWMouseSource.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRRunLoop.h"
#include "QRShimMessages.h"

#include <cstdlib>
#include <memory>

namespace {

// Belongs to the innermost loop. TTrackingRun saves the outer value and puts it back, so loops can
// nest.
TGWTracker* gRunningTracker = nullptr;

// Gives null both for a null command and for one that is not a tracker. The loop treats the two
// alike: the drag is over.
TGWTracker* AsTracker(TGWCommand* command) noexcept
{
    return dynamic_cast<TGWTracker*>(command);
}

// Disposes of a message after its last use, also when that use throws.
struct TDisposal {
    std::unique_ptr<TQRMessage> message;
    ~TDisposal() { GWDisposeMessage(std::move(message)); }
};

} // namespace

TGWTracker::TGWTracker(int32 number, TGWCommandHandler* owner, bool canUndo, bool notifiesContext,
                       TGWHandler* context, TGWLeafPart* view, TGWLeafPart* scrollPart, const TQRPoint& startPoint,
                       bool pinToView)
    : TGWCommand(number, owner, canUndo, notifiesContext, context),
      fView(view),
      fStartPoint(startPoint),
      fPinToView(pinToView),
      fScrollPart(scrollPart)
{
}

TGWTracker::~TGWTracker()
{
    RestoreMouse();
}

void TGWTracker::RestoreMouse() noexcept
{
    // Moving the source out first, like clearing the flag below, makes a repeated call harmless.
    // That matters because Process, MarkFinal and the destructor may each get here for the same
    // drag.
    if (TQRCountedPtr<IGWMouseSource> source = std::move(fMouseSource))
        source->End();
    if (fCursorHidden) {
        fCursorHidden = false;
        QRShowCursor();
    }
}

void TGWTracker::Process()
{
    // Held for the whole run, because the owner is still needed after the tracking loop has
    // returned.
    TQRCountedPtr<TGWCommandHandler> owner(GetOwner());
    TGWCommand* final = GWRunTracking(*this, fStartPoint, {1, 1});
    if (final == this) {
        // The tracker itself is the command to perform, so the mouse is given back only after
        // that, unless MarkFinal has done so earlier.
        if (owner)
            owner->PerformCommand(this);
        RestoreMouse();
        return;
    }
    // Another command ends the drag: the pointer is back before it runs.
    RestoreMouse();
    if (!final)
        return;
    // The result belongs to this method from here on and is disposed of even when it has no owner
    // to perform it. It can be a tracker that took over from this one.
    TDisposal disposal{std::unique_ptr<TQRMessage>(final)};
    if (TGWCommandHandler* performer = final->GetOwner())
        performer->PerformCommand(final);
}

void TGWTracker::MarkFinal()
{
    // The inherited part comes first. A tracker that is final no longer needs the mouse, so hidden
    // cursor and source are given up at once.
    TGWCommand::MarkFinal();
    RestoreMouse();
}

bool TGWTracker::MouseReleased()
{
    return !QRStillDown();
}

bool TGWTracker::ConstrainPoint(int32, const TQRPoint&, const TQRPoint&, TQRPoint&, bool)
{
    return false;
}

void TGWTracker::DrawFeedback(int32, const TQRPoint&, const TQRPoint&, const TQRPoint&, bool, bool) {}

TGWCommand* TGWTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool)
{
    // By default a drag goes on until the button is released, and then counts only if it ends
    // inside the view. Ending elsewhere, or without a view, gives null and so cancels it.
    if (phase != kGWTrackEnd)
        return this;
    return fView && fView->ContainsPoint(current) ? this : nullptr;
}

void TGWTracker::AutoScroll(const TQRPoint& delta)
{
    if (auto* scroller = dynamic_cast<IGWAutoScroll*>(fScrollPart.Get())) {
        scroller->ScrollBy(delta, true);
        scroller->PublishScrollInfo();
    }
}

void TGWTracker::CopyFeedbackPort(TQRPortPtr& out)
{
    if (fView)
        fView->CopyDrawingPort(out);
    else
        GWFrameworkServices().CopyScreenDrawingPort(out);
}

void TGWTracker::FocusView()
{
    if (fView)
        fView->FocusPort(nullptr);
}

void TGWTracker::CopyState(TGWTracker* other)
{
    // With null or the tracker itself there is nothing to copy, and the call only focuses the
    // view. Start and Step use it that way.
    if (other && other != this) {
        fPhase = other->fPhase;
        fThreshold = other->fThreshold;
        TQRPoint* points[] = {&fAnchor, &fPrevious, &fCurrent, &fSavedAnchor, &fSavedPrevious, &fSavedCurrent};
        const TQRPoint* from[] = {&other->fAnchor,      &other->fPrevious,      &other->fCurrent,
                                  &other->fSavedAnchor, &other->fSavedPrevious, &other->fSavedCurrent};
        // Points are local to a view. Between different views each one goes through the screen: a
        // point 10, 10 in a view at 100, 100 is 110, 110 on the screen and 60, 60 in a view at 50,
        // 50. A tracker without a view keeps the screen point.
        bool sameView = other->fView && other->fView.Get() == fView.Get();
        for (size_t i = 0; i < std::size(points); ++i) {
            *points[i] = *from[i];
            if (sameView)
                continue;
            if (other->fView)
                other->fView->LocalToScreenPoint(*points[i]);
            if (fView)
                fView->ScreenToLocalPoint(*points[i]);
        }
    }
    FocusView();
}

void TGWTracker::ShowFeedback(bool changed, bool show)
{
    // Drawing and erasing must alternate, so a request for the state already reached does nothing.
    if (show == fFeedbackShown)
        return;
    if (show) {
        DrawFeedback(fPhase, fAnchor, fPrevious, fCurrent, changed, true);
        // Saved whenever drawn, so that hiding erases exactly what is on the screen.
        fSavedAnchor = fAnchor;
        fSavedPrevious = fPrevious;
        fSavedCurrent = fCurrent;
    } else {
        DrawFeedback(fPhase, fSavedAnchor, fSavedPrevious, fSavedCurrent, changed, false);
    }
    fFeedbackShown = show;
}

bool TGWTracker::Constrain(bool changed)
{
    // The point is pinned first, so ConstrainPoint sees one that is already inside the view. Its
    // own result is not pinned again.
    if (fPinToView && fView) {
        TQRRect bounds;
        fView->GetBounds(bounds);
        bounds.ClampPoint(fCurrent, fCurrent);
    }
    if (fConstrain)
        return ConstrainPoint(fPhase, fAnchor, fPrevious, fCurrent, changed);
    return false;
}

TGWCommand* TGWTracker::Step(bool changed)
{
    // TrackMouse works on copies, and the fields change only after it has returned. If it throws,
    // the tracker still has the points from before the call.
    TQRPoint anchor = fAnchor, previous = fPrevious, current = fCurrent;
    TGWLeafPart* viewBefore = fView.Get();
    TGWCommand* next = TrackMouse(fPhase, anchor, previous, current, changed);
    // Written back before the answer is looked at, because a tracker taking over copies these
    // fields.
    fAnchor = anchor;
    fPrevious = previous;
    fCurrent = current;
    if (next == this) {
        // TrackMouse has put in another view. This call only focuses it; the points stay as
        // TrackMouse left them.
        if (fView.Get() != viewBefore)
            CopyState(this);
    } else if (TGWTracker* other = AsTracker(next)) {
        other->CopyState(this);
    }
    return next;
}

void TGWTracker::ViewRemoved(TGWLeafPart* part)
{
    if (!part)
        return;
    // Without a view, IntoView leaves points in screen coordinates and the default TrackMouse ends
    // in null. Without a scroll part there is no automatic scrolling.
    if (fView.Get() == part)
        fView = nullptr;
    if (fScrollPart.Get() == part)
        fScrollPart = nullptr;
}

void TGWTracker::GetMousePoint(TQRPoint& out)
{
    if (fMouseSource)
        fMouseSource->GetMovement(out);
    else
        QRGetMousePosition(out);
}

TQRPoint TGWTracker::IntoView(const TQRPoint& screen)
{
    TQRPoint point = screen;
    if (fView)
        fView->ScreenToLocalPoint(point);
    return point;
}

TGWCommand* TGWTracker::Start(const TQRPoint& point, int32 thresholdX, int32 thresholdY)
{
    fPhase = kGWTrackBegin;
    fMoved = false;
    if (fUsesMouseSource) {
        TGWMouseSource::New(fMouseSource);
        // The starting point is local to the view, while the source begins from a point on the
        // screen.
        TQRPoint screen = point;
        if (fView)
            fView->LocalToScreenPoint(screen);
        // The tracker hides the cursor itself, once.
        fMouseSource->Begin(screen, false);
    }
    if (fHidesCursor && !fCursorHidden) {
        QRHideCursor();
        fCursorHidden = true;
    }
    fAnchor = fPrevious = fCurrent = point;
    fThreshold = {thresholdX, thresholdY};
    CopyState(nullptr);
    // Only fCurrent is constrained, so anchor and previous point are set from it again afterwards.
    // The drag is then measured from the permitted point and not from the raw click.
    Constrain(true);
    fAnchor = fPrevious = fCurrent;
    TGWCommand* next = Step(true);
    if (TGWTracker* tracker = AsTracker(next)) {
        // The answer may be another tracker, which also has to begin with its three points equal
        // before it draws.
        tracker->fAnchor = tracker->fPrevious = tracker->fCurrent;
        tracker->ShowFeedback(true, true);
    }
    return next;
}

TGWCommand* TGWTracker::Continue()
{
    fPhase = kGWTrackMove;
    FocusView();
    TQRPoint raw;
    GetMousePoint(raw);
    // The raw reading is kept, because the point must be converted once more after scrolling or a
    // change of tracker.
    fCurrent = IntoView(raw);
    bool changed = fCurrent != fPrevious;
    bool tracking = true;
    if (!fMoved) {
        Constrain(changed);
        // One axis is enough, and reaching the threshold counts. With a threshold of 1, 1 and an
        // anchor of 50, 50, the point 50, 51 starts the movement. fMoved then stays set until the
        // next Start.
        if (std::abs(fCurrent.x - fAnchor.x) >= fThreshold.x || std::abs(fCurrent.y - fAnchor.y) >= fThreshold.y)
            fMoved = true;
        tracking = fMoved || fTrackBeforeThreshold;
    }
    TQRPoint delta = kQRZeroPoint;
    if (tracking) {
        Constrain(changed);
        auto* scroller = dynamic_cast<IGWAutoScroll*>(fScrollPart.Get());
        if (fAutoScroll && scroller && fView && changed) {
            TQRPoint point = fCurrent;
            // The scroll part may be a different part from the view, so the point reaches its
            // coordinates by way of the root.
            fView->LocalToRootPoint(point);
            fScrollPart->RootToLocalPoint(point);
            TQRRect bounds;
            fScrollPart->GetBounds(bounds);
            if (!bounds.Contains(point)) {
                scroller->AutoScrollDelta(point, delta);
                // The scroll about to happen is added in advance, so TrackMouse gets the point
                // that will lie under the pointer: 200 with a delta of 15 becomes 215. That can
                // break the constraint, which is therefore applied again.
                fCurrent.x += delta.x;
                fCurrent.y += delta.y;
                Constrain(changed);
            }
        }
    }
    bool scrolled = delta != kQRZeroPoint;
    // Erased before scrolling, while the saved points still match what is on the screen.
    ShowFeedback(changed || scrolled, false);
    if (scrolled) {
        AutoScroll(delta);
        FocusView();
    }
    TGWCommand* next = Step(changed);
    TGWTracker* tracker = AsTracker(next);
    // The drag is over and its feedback already erased, so nothing is left to draw.
    if (!tracker)
        return next;
    tracker->ShowFeedback(changed || scrolled, true);
    if (tracker->fView) {
        // Converted from the same raw reading, since the content may have scrolled or the tracker
        // may have another view. The result becomes fPrevious, against which the next reading is
        // compared.
        tracker->fCurrent = tracker->IntoView(raw);
        if (tracker->fMoved || tracker->fTrackBeforeThreshold)
            tracker->Constrain(changed);
    }
    tracker->fPrevious = tracker->fCurrent;
    return next;
}

TGWCommand* TGWTracker::Finish()
{
    fPhase = kGWTrackEnd;
    FocusView();
    if (!fMoved)
        fCurrent = fPrevious;
    // Erased for good before the last step, since no phase follows that would draw it again. The
    // mouse is not read here: fCurrent is the point of the last Continue.
    ShowFeedback(true, false);
    return Step(true);
}

// ---- The loop ----------------------------------------------------------------------------------

namespace {

// One run of the loop: which tracker runs now, and the trackers it owns. The queued tracker
// is never deleted here; every other the phases answered is, once it is replaced.
class TTrackingRun {
public:
    explicit TTrackingRun(TGWTracker& queued) : fQueued(queued), fCurrent(&queued), fOuter(gRunningTracker)
    {
        gRunningTracker = &queued;
    }
    ~TTrackingRun() { gRunningTracker = fOuter; }

    TGWTracker* Current() const noexcept { return fCurrent; }

    // What a phase answered: another tracker goes on (unless the phase was the last); anything
    // else ends the run as its result.
    void Take(TGWCommand* next, bool last)
    {
        // In the last phase even an unchanged tracker goes on below, because it has to become the
        // result.
        if (next == fCurrent && !last)
            return;
        TGWTracker* old = fCurrent;
        TGWTracker* tracker = last ? nullptr : AsTracker(next);
        fCurrent = tracker;
        gRunningTracker = tracker ? tracker : &fQueued;
        if (!tracker)
            fResult = next;
        // Suppose queued A answers B: A is kept. B answers C: B is deleted. C finishes with
        // itself: C is the result, so it survives and passes to the caller. Had C finished with
        // null, it would be deleted here.
        if (old != &fQueued && old != next)
            delete old;
    }

    // After a failure: every tracker is marked final, the loop's own are deleted.
    void Abandon() noexcept
    {
        TGWTracker* current = std::exchange(fCurrent, nullptr);
        // Set before the delete, so GWGetRunningTracker cannot return a deleted tracker.
        gRunningTracker = &fQueued;
        if (current && current != &fQueued) {
            MarkFinal(*current);
            delete current;
        }
        MarkFinal(fQueued);
    }

    TGWCommand* Result() const noexcept { return fResult; }

private:
    static void MarkFinal(TGWTracker& tracker) noexcept
    {
        try {
            tracker.MarkFinal();
        } catch (...) {
            // The failure being handled is the one to report.
        }
    }

    TGWTracker& fQueued;
    TGWTracker* fCurrent;
    TGWCommand* fResult = nullptr;
    TGWTracker* fOuter;
};

bool ApplicationActive()
{
    IGWApplication* application = GWGetCurrentApplication();
    // Having no application counts as active; otherwise a drag would end at once there.
    return !application || application->IsActive();
}

} // namespace

TGWCommand* GWRunTracking(TGWTracker& tracker, const TQRPoint& start, const TQRPoint& threshold)
{
    TTrackingRun run(tracker);
    try {
        run.Take(tracker.Start(start, threshold.x, threshold.y), false);
        TQRPoint last;
        QRGetMousePosition(last);
        while (TGWTracker* current = run.Current()) {
            // An application that loses its active state ends the drag in the same way as a
            // release does.
            if (current->MouseReleased() || !ApplicationActive()) {
                // A move that came in with the release still counts: the drag ends where the
                // button went up, not one reading before.
                TQRPoint now;
                QRGetMousePosition(now);
                // With a last reading of 100, 100 and a release at 104, 100, one more Continue
                // runs. It may replace the tracker or end the run, so Current is asked again.
                if (now != last) {
                    run.Take(current->Continue(), false);
                    current = run.Current();
                    if (!current)
                        break;
                }
                run.Take(current->Finish(), true);
                break;
            }
            run.Take(current->Continue(), false);
            TQRPoint now;
            QRGetMousePosition(now);
            // Nothing moved: wait a little instead of spinning.
            if (now == last)
                QRShim::Sleep(1);
            last = now;
        }
    } catch (const TQRException& exception) {
        // Done before the failure is reported, so that the mouse has been given back by then.
        run.Abandon();
        if (!tracker.ReportsFailure() || !TGWCommandHandler::ReportFailure(exception, tracker))
            throw;
        // The failure has been reported, and null makes Process treat the drag as one without a
        // result.
        return nullptr;
    } catch (...) {
        run.Abandon();
        throw;
    }
    return run.Result();
}

TGWTracker* GWGetRunningTracker() noexcept
{
    return gRunningTracker;
}
