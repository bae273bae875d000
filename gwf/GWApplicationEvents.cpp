// The application's side of the run loop: every event passes through the callback, is offered
// to the menu bar and the behaviours and dispatched by kind; timer and mouse-moved events
// drive the idle step; after each event the posted commands run in priority order.
#include "GWApplication.h"

#include "GWApplicationSupport.h"

#include "GWAlertService.h"
#include "GWBehavior.h"
#include "GWFrameworkCommands.h"
#include "GWFrameworkServices.h"
#include "GWPart.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRFileTypeList.h"
#include "QRFrameWindow.h"
#include "QRMemMgr.h"
#include "QRPlatformWindow.h"
#include "QRResourceChain.h"
#include "QRRunLoop.h"
#include "QRSystemServices.h"
#include "QRThread.h"
#include "QRTimer.h"

#include <cstring>

namespace {

// An exception carrying this data value is dropped by ReportError without an alert.
constexpr uintptr_t kSilentData = 0x820000;
constexpr int32 kCmdOpenFiles = kGWCmdOpenFirst;
constexpr TQRFourCC kAnyFileType = '****';
constexpr uint32 kErrorBeepTicks = 10;
// IdleHandlers refreshes on the step that finds the count at 8. Counting from 0, eight steps raise
// it and the ninth refreshes.
constexpr int32 kHoverRefreshSteps = 8;
// Event kinds dispatched here by number alone.
constexpr int32 kEventOtherWindow = 22;
constexpr int32 kEventArrangeWindows = 30;
constexpr int32 kLastWindowEvent = 15;

// Packs the live keyboard state the same way as an event's modifiers, for callers that have no
// event at hand.
uint32 CurrentModifiers() noexcept
{
    uint8 bytes[8];
    std::memcpy(bytes, &QRKeyModifiers(), sizeof bytes);
    return GWPackModifiers(bytes);
}

// Falls back to the application, so callers get a handler even when no target is set.
TGWHandler& CurrentTargetOr(TGWHandler& application)
{
    TGWHandler* target = GetCurrentTarget();
    return target ? *target : application;
}

} // namespace

// Events take the full path through ProcessEvent; other messages just process themselves. An
// exception is reported here, so one failing event does not end the loop.
void TGWApplication::EventCallback(TQRMessage* message, void* data)
{
    auto* application = static_cast<TGWApplication*>(data);
    if (!application || !message)
        return;
    try {
        if (auto* event = dynamic_cast<TQREvent*>(message))
            application->ProcessEvent(*event);
        else
            message->Process();
    } catch (const TQRException& exception) {
        application->ReportSafely(&exception);
        application->InvalidateMenus();
    } catch (...) {
        application->ReportSafely(nullptr);
    }
}

// Uses the same callback as the main loop, so idle steps and queued commands also run while a
// modal window is up. Only the flag that ends the loop differs.
void TGWApplication::RunModalLoop(bool* done, TQRPlatformWindow* modalWindow)
{
    QRRunEventLoop(EventCallback, this, done, modalWindow);
}

// An exception leaving a noexcept function would end the program, so a failing report is replaced
// by a beep, and a failing beep by silence.
void TGWApplication::ReportSafely(const TQRException* exception) noexcept
{
    try {
        ReportError(exception);
    } catch (...) {
        try {
            Beep(kErrorBeepTicks);
        } catch (...) {
        }
    }
}

// Idle phases come from here. After a begin step, quiet events give throttled steps; the next
// other event sends kGWIdleEnd before it is handled, and the following idle step begins again. A
// mouse move does both: it ends the old idle period and starts a new one.
void TGWApplication::ProcessEvent(TQREvent& event)
{
    const int32 kind = event.number;
    if (kind != kQREventNull) {
        if (kind == kQREventMouseDown || kind == kQREventRightMouseDown || kind == kQREventKeyDown)
            CloseSplash();
        if (fIdleState == kGWIdleThrottled) {
            IdleHandlers(kGWIdleEnd);
            fIdleState = kGWIdleBegin;
        }
        HandleEvent(event);
    }
    if (kind == kQREventNull || kind == kQREventMouseMoved) {
        GWFrameworkServices().UpdateAllWindows();
        UpdateMenusIfNeeded();
        bool ready = QRAnyThreadsReady();
        bool timers = QRHasTimers();
        fWantIdle = ready || timers;
        // The run loop's timer is restarted only when thread readiness or the shortest interval
        // has changed. Ready threads ask for an interval of 0, so they get their turns without
        // delay.
        if (ready != fThreadsReady || QRTimerIntervalChanged) {
            QRTimerIntervalChanged = 0;
            QRStartTimer(ready ? 0 : int32(QRTimerShortestInterval));
            fThreadsReady = ready;
        }
        if (ready)
            QRYieldThread();
        if (timers)
            QRRunTimers();
        IdleHandlers(fIdleState);
        fIdleState = kGWIdleThrottled;
    }
    RunQueuedCommands();
}

// Keys are offered to the menu bar first, then events go to the active behaviour, and
// DispatchEvent sees only what neither took. The result tells whether the menu bar took the key or
// the event changes the menus, not whether the event was handled.
bool TGWApplication::HandleEvent(TQREvent& event)
{
    if ((event.number == kQREventKeyDown || event.number == kQREventAutoKey) &&
        GWFrameworkServices().MenuBarKeyDown(event))
        return true;
    try {
        TGWBehavior* behavior = GetActiveBehavior();
        if (!behavior || !behavior->HandleEvent(event))
            DispatchEvent(event);
        if (event.changesMenus)
            InvalidateMenus();
    } catch (const TQRException&) {
        // The handler may have changed something before it threw, so the menus are invalidated
        // before the exception goes on.
        InvalidateMenus();
        throw;
    }
    return event.changesMenus != 0;
}

void TGWApplication::DispatchEvent(TQREvent& event)
{
    switch (event.number) {
    case kQREventMouseDown:
    case kQREventRightMouseDown:
    case kQREventUpdate:
    case kQREventActivate:
    case kQREventDeactivate:
        HandleWindowEvent(event);
        return;
    case kQREventMenuCommand: {
        QRSetCursor(-1);
        TGWHandler& target = CurrentTargetOr(*this);
        if (target.WantsCommand(event.command)) {
            // The command may release its own target, for example by closing a window; this hold
            // keeps the target alive until the call returns.
            TQRCountedPtr<TGWHandler> keep(&target);
            target.DispatchCommand(event.command);
            event.changesMenus = 1;
        }
        return;
    }
    case kQREventMouseUp:
        return;
    case kQREventKeyDown:
    case kQREventAutoKey:
        HandleKeyDownEvent(event);
        return;
    case kQREventKeyUp:
        HandleKeyUpEvent(event);
        return;
    case kEventOtherWindow:
        if (!GWFrameworkServices().HasFrameworkWindow(event.target))
            HandleOtherEvent(event);
        return;
    case kQREventMouseMoved:
        HandleMouseMoved(event);
        return;
    case kGWEventHoverRefresh:
        // Cleared before the refresh, so a request made during it can post a new event.
        fHoverRefreshPending = false;
        RefreshHover();
        return;
    case kQREventResume:
    case kQREventSuspend:
        ActivateApplication(event);
        return;
    case kQREventQuitRequest:
        QRRestoreFrameWindow();
        // Quitting is a queued command, so it takes its place by priority and does not run inside
        // this event.
        PostCommand(std::make_unique<TGWQuitCommand>());
        return;
    case kEventArrangeWindows:
        ArrangeWindows(event);
        return;
    case kQREventClickRefused:
        Beep(kErrorBeepTicks);
        return;
    case kQREventOpenFiles:
        OpenFiles(event);
        return;
    case kQREventWheel:
        HandleWheel(event);
        return;
    case kQREventMenuSetup:
        UpdateMenusIfNeeded();
        // The menus have just been updated; a flag left set would make HandleEvent invalidate them
        // again.
        event.changesMenus = 0;
        return;
    default:
        // Kinds in this range that have a case of their own above do not get here.
        if (event.number >= kQREventWindowMoved && event.number <= kLastWindowEvent)
            HandleWindowEvent(event);
        else
            HandleOtherEvent(event);
        return;
    }
}

// Each file becomes its own posted command. A file for which ChooseFileType answers false is
// skipped, and the others still open.
void TGWApplication::OpenFiles(TQREvent& event)
{
    auto* request = dynamic_cast<TQROpenFilesRequest*>(event.ownedObject);
    if (!request)
        return;
    TQRFileTypeList types;
    GetOpenFileTypes(kCmdOpenFiles, &types);
    for (uint32 i = 0; i < request->files.GetCount(); ++i) {
        TQRFileBase* file = request->files[i].Get();
        TQRFileTypeList matching;
        types.FindMatching(file, kAnyFileType, matching);
        TQRFourCC type = kAnyFileType;
        if (!ChooseFileType(kCmdOpenFiles, matching, type))
            continue;
        // The command runs later from the queue, so it gets its own file object and does not
        // depend on the request that came with the event.
        TQRCountedPtr<TQRFileBase> copy;
        QRNewFile(copy);
        copy->SetFrom(*file);
        PostCommand(std::make_unique<TGWOpenFileCommand>(kCmdOpenFiles, copy.Get(), type, true, false));
    }
}

void TGWApplication::HandleWindowEvent(TQREvent& event)
{
    // Forgotten before the close is handled, because the pointer may be stale afterwards.
    if (event.number == kQREventClose && event.target && event.target == fTrackedWindow)
        fTrackedWindow = nullptr;
    if (GWFrameworkServices().HandleWindowEvent(event))
        return;
    // A platform window no framework window draws shows its background; left invalid, it
    // would be asked to draw again and again.
    if (event.number == kQREventUpdate && event.target) {
        TQRRect area;
        event.target->BeginUpdate(area);
        event.target->EndUpdate();
    }
    HandleOtherEvent(event);
}

void TGWApplication::HandleOtherEvent(TQREvent&) {}

void TGWApplication::HandleKeyDownEvent(TQREvent& event)
{
    // Held for the whole function, since the key may make the target go away.
    TQRCountedPtr<TGWHandler> target(&CurrentTargetOr(*this));
    // A command key that is taken ends the work here, without a key-down or a hover refresh.
    if (event.modifiers[kQRModifierControl] && target->DispatchCommandKey(event))
        return;
    if ((event.charCode || event.keyCode) && target->WantsCommand(event.command))
        target->DispatchKeyDown(event);
    RefreshHover();
}

void TGWApplication::HandleKeyUpEvent(TQREvent& event)
{
    event.changesMenus = 1;
    TQRCountedPtr<TGWHandler> target(&CurrentTargetOr(*this));
    target->DispatchKeyUp(event);
    RefreshHover();
}

void TGWApplication::HandleMouseMoved(TQREvent& event)
{
    // The counted pointer keeps each handler alive through its Idle call, so reading the next
    // handler from it stays valid.
    for (TQRCountedPtr<TGWHandler> handler(&CurrentTargetOr(*this)); handler; handler = handler->GetNextHandler())
        handler->Idle(kGWIdleThrottled);
    if (fActive && GWFrameworkServices().HasFrameworkWindow(event.target))
        TrackHover(event.target, event.screenPoint, GWPackModifiers(event.modifiers));
}

void TGWApplication::TrackHover(TQRPlatformWindow* window, const TQRPoint& screenPoint, uint32 modifiers)
{
    GWFrameworkServices().TrackHover(window, screenPoint, modifiers);
    UpdateToolTip(&screenPoint, false);
}

// A null point means the mouse's present position. Nothing happens while tool tips are turned off
// in the preferences.
void TGWApplication::UpdateToolTip(const TQRPoint* screenPoint, bool atOnce)
{
    if (!fPreferences.settings.showToolTips)
        return;
    TQRPoint point = {0, 0};
    if (screenPoint)
        point = *screenPoint;
    else
        QRGetMousePosition(point);
    GWFrameworkServices().UpdateToolTip(point, atOnce);
}

void TGWApplication::HandleWheel(TQREvent& event)
{
    if (fActive && GWFrameworkServices().HasFrameworkWindow(event.target))
        GWFrameworkServices().DeliverWheel(event.target, event.screenPoint, GWPackModifiers(event.modifiers),
                                           event.wheelDelta);
}

// No event is at hand, so the window is passed as null and the position and modifiers are read
// live.
void TGWApplication::RefreshHover()
{
    if (!fActive)
        return;
    TQRPoint point = {0, 0};
    QRGetMousePosition(point);
    TrackHover(nullptr, point, CurrentModifiers());
}

// At most one refresh waits in the queue. The flag is set before posting and taken back on
// failure, or later requests would be ignored. Running out of memory is tolerated here; other
// errors are thrown on.
void TGWApplication::PostHoverRefresh()
{
    if (fHoverRefreshPending)
        return;
    auto event = std::make_unique<TQREvent>();
    event->number = kGWEventHoverRefresh;
    fHoverRefreshPending = true;
    try {
        PostCommand(std::move(event));
    } catch (const TQRException& exception) {
        fHoverRefreshPending = false;
        if (exception.GetCode() != kQRErrNoMemory)
            throw;
    }
}

void TGWApplication::SetActive(bool active, bool flag)
{
    // Set first, because ActiveChanged reads it.
    fActive = active;
    ActiveChanged();
    // A corner window the user turned off stays hidden when the program comes to the front.
    ShowCornerWindow(active && fPreferences.settings.showCornerWindow);
    if (fClipboard)
        fClipboard->ApplicationActivated(active, flag);
    QRSetMouseCapture(active);
}

void TGWApplication::ActiveChanged()
{
    if (!fActive)
        QRSetCursor(-1);
}

void TGWApplication::ActivateApplication(TQREvent& event)
{
    bool resume = event.number == kQREventResume;
    if (resume)
        QRRestoreFrameWindow();
    SetActive(resume, true);
}

// Does nothing while the application is inactive, so neither the hover count nor the memory check
// advances then.
void TGWApplication::IdleHandlers(int32 phase)
{
    if (!fActive)
        return;
    if (GWIdleCount == kHoverRefreshSteps) {
        RefreshHover();
        GWIdleCount = 0;
    } else {
        ++GWIdleCount;
    }
    for (TQRCountedPtr<TGWHandler> handler(&CurrentTargetOr(*this)); handler; handler = handler->GetNextHandler())
        handler->Idle(phase);
    int32 level = CheckMemory(false);
    bool wasLow = IsMemoryLow();
    // A value of -1 stands for enough memory; LowMemoryAlert returns on anything not above 0.
    // IsMemoryLow is read on both sides of this line, so the menus are invalidated only when the
    // state changes.
    fLowMemoryInterval = level != 0 ? kGWLowMemoryInterval : -1;
    // The application's commands are disabled while memory is low.
    if (wasLow != IsMemoryLow())
        InvalidateMenus();
    if (level != 0)
        LowMemoryAlert(level);
}

int16 TGWApplication::GetIdleFrequency(bool all)
{
    if (!all)
        return 0;
    int32 smallest = kGWNoIdle;
    // The qualified call is bound to TGWHandler's own version and bypasses overrides. If no
    // handler asks for less, kGWNoIdle is the answer.
    for (TGWHandler* handler = &CurrentTargetOr(*this); handler; handler = handler->GetNextHandler())
        smallest = std::min(smallest, handler->TGWHandler::GetIdleFrequency());
    return int16(smallest);
}

uint32 TGWApplication::AvailableMemory()
{
    // Read at most once a tick: the idle step asks often.
    uint32 now = QRTickCount();
    // fMemoryRead covers the first call, when fMemoryTick holds no reading yet but could equal the
    // present tick.
    if (!fMemoryRead || now != fMemoryTick) {
        uint32 total = 0;
        QRGetMemoryStatus(total, fMemoryFigure);
        fMemoryTick = now;
        fMemoryRead = true;
    }
    return fMemoryFigure;
}

// The running levels double as indexes into the alert strings, where LowMemoryAlert looks them up.
// The start check has its own threshold and level. The very low limit is tested first so that the
// milder level does not hide it.
int32 TGWApplication::CheckMemory(bool atStart)
{
    uint32 available = AvailableMemory();
    if (atStart)
        return available < kGWMemoryNeededAtStart ? kGWMemoryStartLevel : 0;
    if (available < kGWMemoryVeryLow)
        return kGWAlertVeryLowMemory;
    if (available < kGWMemoryLow)
        return kGWAlertLowMemory;
    return 0;
}

void TGWApplication::LowMemoryAlert(int32 level)
{
    // fAlerting stops a second alert from opening if idle steps run while one is on screen.
    if (fLowMemoryInterval <= 0 || !fActive || fAlerting)
        return;
    // The signed difference survives a wrap of the tick counter: with the due time at 0xFFFFFFF0
    // and the clock at 5 it is 21, so the time has passed.
    if (int32(QRTickCount() - (fLastLowMemoryAlert + uint32(fLowMemorySnooze))) <= 0)
        return;
    {
        TGWFlagScope alerting(fAlerting);
        int32 answer = GWListAlert(kGWAlertStrings, level, QREmptyString);
        fLowMemorySnooze = answer == 0 ? kGWLowMemorySnooze : 0;
    }
    // The interval is added to the stored time and the snooze at the test. With an interval of 100
    // and a snooze of 50, an alert closed at tick 1000 stores 1100, and the next can show from
    // tick 1151.
    fLastLowMemoryAlert = QRTickCount() + uint32(fLowMemoryInterval);
}

// Null stands for an exception of unknown type and is reported as kQRErrFailed. Code 0, a user's
// cancel and the silent data value show nothing.
void TGWApplication::ReportError(const TQRException* exception)
{
    if (exception && (exception->GetCode() == 0 || exception->GetCode() == kQRErrUserCancelled ||
                      exception->GetData() == kSilentData))
        return;
    // An error raised while a report is on screen is dropped, so reports do not pile up.
    if (fReporting)
        return;
    TGWFlagScope reporting(fReporting);
    TGWLowMemoryHold hold;
    int32 code = exception ? exception->GetCode() : kQRErrFailed;
    const std::string* message = exception ? exception->GetMessage() : nullptr;
    // An unknown code says nothing useful, so the exception's own message is shown alone.
    if (code == kQRErrUnknown && message && !message->empty()) {
        TQRHeapString text(message->data(), int32(message->size()));
        GWShowAlert(text);
        return;
    }
    TQRHeapString text;
    if (exception)
        GWErrorReportText(*exception, text);
    else
        QRErrorText(code, text);
    TQRString15 high, low;
    // The code is shown as two halves, the upper without its top bit: 0x80040005 gives 4 and 5.
    high.AssignNumber(int32((uint32(code) >> 16) & 0x7FFF));
    low.AssignNumber(int32(uint32(code) & 0xFFFF));
    GWErrorAlert(kGWAlertStrings, kGWAlertErrorReport, text, high, low);
}

void TGWApplication::Beep(uint32 ticks)
{
    QRBeep(ticks * 16);
}

// Takes ownership whatever the outcome: null is ignored, a message that may not be posted is
// disposed of, and one that Queue fails on is disposed of before the exception goes on.
void TGWApplication::PostCommand(std::unique_ptr<TQRMessage> message)
{
    if (!message)
        return;
    if (!message->IsPostable()) {
        DisposeQueued(std::move(message));
        return;
    }
    try {
        Queue(message);
    } catch (const TQRException&) {
        DisposeQueued(std::move(message));
        throw;
    }
}

// Takes the pointer by reference, so after an exception the caller can still hold the message and
// dispose of it.
void TGWApplication::Queue(std::unique_ptr<TQRMessage>& message)
{
    // Two messages match when class and number are equal. With coalesce 1 a waiting match wins and
    // the new message is dropped; with 4 the matches are removed and the new one is queued. Other
    // values queue without looking.
    if (message->coalesce == 1 || message->coalesce == 4) {
        for (auto it = fQueue.begin(); it != fQueue.end();) {
            if ((*it)->messageClass != message->messageClass || (*it)->number != message->number) {
                ++it;
                continue;
            }
            if (message->coalesce == 1) {
                DisposeQueued(std::move(message));
                return;
            }
            DisposeQueued(std::move(*it));
            it = fQueue.erase(it);
        }
    }
    // Equal priorities keep their posting order: the search starts at the back.
    auto at = fQueue.end();
    // Smaller numbers run first. Into priorities 1, 3, 3, 5 a new 3 goes just before the 5.
    while (at != fQueue.begin() && (*(at - 1))->priority > message->priority)
        --at;
    fQueue.insert(at, std::move(message));
}

void TGWApplication::DisposeQueued(std::unique_ptr<TQRMessage> message) noexcept
{
    GWDisposeMessage(std::move(message));
}

void TGWApplication::DisposeQueue() noexcept
{
    // Taken out first: a disposed command may release the last hold on this application.
    std::deque<std::unique_ptr<TQRMessage>> queued;
    queued.swap(fQueue);
    for (std::unique_ptr<TQRMessage>& message : queued)
        DisposeQueued(std::move(message));
}

// Drops waiting commands that name the handler as owner or context, so they do not run for it
// later. Other messages stay.
void TGWApplication::RemoveQueuedCommands(TGWHandler* handler)
{
    if (!handler)
        return;
    // Walking from the back means an erase shifts only entries already visited.
    for (size_t i = fQueue.size(); i-- > 0;) {
        auto* command = dynamic_cast<TGWCommand*>(fQueue[i].get());
        if (!command || command->messageClass != kQRMessageClassCommand ||
            (command->GetOwner() != handler && command->GetContext() != handler))
            continue;
        std::unique_ptr<TQRMessage> taken = std::move(fQueue[i]);
        fQueue.erase(fQueue.begin() + std::ptrdiff_t(i));
        DisposeQueued(std::move(taken));
    }
}

// The count taken at the start is the limit: with three waiting, three run, and the surplus from
// anything they post waits for the next event. Once fQuitFlag is set, the count stays at 1 and the
// queue is run until empty.
void TGWApplication::RunQueuedCommands()
{
    size_t n = fQueue.size();
    while (n > 0 && !fQueue.empty()) {
        RunNextCommand();
        n = fQuitFlag ? 1 : n - 1;
    }
}

// fCommandDepth tells a command run inside another from an outermost one, so each way out must
// lower it exactly once.
void TGWApplication::RunNextCommand()
{
    ++fCommandDepth;
    if (fQueue.empty()) {
        --fCommandDepth;
        return;
    }
    std::unique_ptr<TQRMessage> message = std::move(fQueue.front());
    // Removed before it runs, so a modal loop started by the command cannot run it a second time.
    fQueue.pop_front();
    try {
        // Posted events, such as the hover refresh, take the same path as events from the run
        // loop, without the idle work of ProcessEvent.
        auto* event = message->messageClass == kQRMessageClassEvent ? dynamic_cast<TQREvent*>(message.get()) : nullptr;
        if (event)
            HandleEvent(*event);
        else
            message->Process();
        // The runner still holds the message: a command's handler never deletes it.
        if (message->changesMenus && !fQuitFlag)
            InvalidateMenus();
        --fCommandDepth;
    } catch (const TQRException& exception) {
        --fCommandDepth;
        DisposeQueued(std::move(message));
        // A nested command passes its exception to its caller; only the outermost one reports it
        // here.
        if (fCommandDepth > 0)
            throw;
        ReportSafely(&exception);
        if (!fQuitFlag)
            InvalidateMenus();
        return;
    } catch (...) {
        --fCommandDepth;
        DisposeQueued(std::move(message));
        return;
    }
    DisposeQueued(std::move(message));
}
