// The handler chain. Everything in the framework that takes keys, commands, idle time and
// messages is a handler; each handler passes what it does not take to its next handler, so
// input that starts at the current target climbs through parts, windows and documents up to
// the application.
#pragma once

#include "QRArray.h"
#include "QRCountedPtr.h"
#include "QRRefCounted.h"
#include "QRTypes.h"

#include <memory>

class IGWDragItem;
class TGWBehavior;
class TGWHandler;
class TQREvent;
class TQRMessage;

constexpr TQRFourCC kGWNoHandlerID = '    ';
// An idle frequency that never lets DoIdle run.
constexpr int32 kGWNoIdle = 0x7fff;
// The idle phases: 0 the first step after activity, 1 throttled steps, 2 the end of idling.
constexpr int32 kGWIdleBegin = 0;
constexpr int32 kGWIdleThrottled = 1;
constexpr int32 kGWIdleEnd = 2;

constexpr TQRInterfaceID kGWHandlerInterfaceID = {
    0x6d2b41c7, 0x2f0e, 0x4a61, {0x9b, 0x35, 0x0c, 0x8e, 0x51, 0xd4, 0x27, 0xa0}};

// How other objects reach a handler: listeners, senders and targets are passed as this.
class IGWHandler {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    virtual void AddListener(IGWHandler* listener) = 0;
    virtual void RemoveListener(IGWHandler* listener) = 0;
    virtual TQRFourCC GetHandlerID() = 0;
    virtual void SetNextHandler(TGWHandler* handler) = 0;
    virtual void SetTargetable(bool targetable) = 0;
    virtual void TargetChanged(bool becameTarget) = 0;
    // True when the message was handled.
    virtual bool HandleMessage(int32 type, IGWHandler* sender, void* data) = 0;
    virtual bool SendToNext(int32 type, IGWHandler* sender, void* data) = 0;
    virtual void Broadcast(int32 type, IGWHandler* sender, void* data) = 0;
    virtual void BroadcastToChildren(int32 type, IGWHandler* sender, void* data) = 0;
    virtual bool BecomeTarget() = 0;

protected:
    ~IGWHandler() = default;
};

// The throttle that handlers and behaviours share: in the throttled phase DoIdle runs once per
// frequency ticks, unless it asked to be called again at once by answering true. Ticks are
// compared by unsigned difference, so the clock may wrap.
class TGWIdleThrottle {
public:
    void SetFrequency(int32 ticks) noexcept { fFrequency = ticks; }
    int32 GetFrequency() const noexcept { return fFrequency; }
    // The tick of the last throttled call that asked to wait; 0 before the first.
    uint32 GetLastTick() const noexcept { return fLastTick; }
    bool HasLastTick() const noexcept { return fRecorded; }

    // Runs doIdle(phase) when it is due; nothing with kGWNoIdle or while disabled.
    template <class TDoIdle>
    void Run(int32 phase, bool enabled, TDoIdle doIdle)
    {
        if (fFrequency == kGWNoIdle || !enabled)
            return;
        uint32 now = 0;
        if (phase == kGWIdleThrottled) {
            now = Now();
            if (now - fLastTick < uint32(fFrequency))
                return;
        }
        if (!doIdle(phase) && phase == kGWIdleThrottled) {
            fLastTick = now;
            fRecorded = true;
        }
    }

private:
    static uint32 Now() noexcept;

    int32 fFrequency = kGWNoIdle;
    uint32 fLastTick = 0;
    bool fRecorded = false;
};

class TGWHandler : public TQRRefCounted, public IGWHandler {
public:
    TGWHandler();
    // Deletes the behaviours; a handler that is still a target stops being one.
    ~TGWHandler() override;

    // Counting, once for both bases. QueryInterface answers kGWHandlerInterfaceID.
    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override;
    int32 Release() override;

    // Listeners are held counted and listed once; a full list leaves the listener out.
    void AddListener(IGWHandler* listener) override;
    void RemoveListener(IGWHandler* listener) override;
    const TQRPtrArray<IGWHandler>& GetListeners() const noexcept { return fListeners; }
    TQRFourCC GetHandlerID() override;
    void SetHandlerID(TQRFourCC id) noexcept { fID = id; }
    // Forwarded to the override when one is set.
    void SetNextHandler(TGWHandler* handler) override;
    void SetTargetable(bool targetable) override;
    // Becoming the target sends 'BFRe' to the next handler.
    void TargetChanged(bool becameTarget) override;
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // The next handler's active behaviour takes the message, else the next handler's
    // HandleOrPass; without a sender the current target is the sender. False at the top.
    bool SendToNext(int32 type, IGWHandler* sender, void* data) override;
    // Every listener's HandleMessage in list order, each listener once; answers are ignored.
    void Broadcast(int32 type, IGWHandler* sender, void* data) override;
    void BroadcastToChildren(int32 type, IGWHandler* sender, void* data) override;
    // False when the current target refuses to resign.
    bool BecomeTarget() override;

    // Takes the handler out: detaches the override, resigns the target or closes the gap in
    // the current target's chain, and drops the next handler. Handlers on other chains that
    // still name this one keep their counted reference.
    virtual void Detach();
    // The override when set, else the next handler; not counted.
    virtual TGWHandler* GetNextHandler();
    virtual void CopyNextHandler(TQRCountedPtr<TGWHandler>& out);
    // Answers true to be called again without waiting.
    virtual bool DoIdle(int32 phase);
    virtual bool IsEnabled();
    // The active behaviour's menu update, else SetupMenus.
    virtual void UpdateMenus();
    // The next handler's; true at the top. The toolbar asks with the tool it leaves as query.
    virtual bool IsCommandEnabled(int32 query, int32 command);
    // The next handler's dispatch; false at the top.
    virtual bool HandleKeyDown(TQREvent& event);
    virtual bool HandleKeyUp(TQREvent& event);
    virtual bool HandleCommandKey(TQREvent& event);
    virtual bool DoCommand(int32 command);
    // Enables this handler's commands (none here), then the next handler's UpdateMenus.
    virtual void SetupMenus();
    // Own HandleMessage, else SendToNext.
    virtual bool HandleOrPass(int32 type, IGWHandler* sender, void* data);
    virtual bool IsTargetable();
    // Non-zero refuses to give up the target.
    virtual int32 GetResignRefusal();
    virtual bool CanResignTarget();
    // Hooks: showing the keyboard focus, and being told that a command of this handler was
    // performed, undone (1101) or redone (1102).
    virtual void ShowFocus(bool show);
    virtual void CommandPerformed(int32 command);
    // Hands the message to the next handler; at the top it is disposed of (GWDisposeMessage).
    // The application queues it.
    virtual void PostCommand(std::unique_ptr<TQRMessage> message);
    // The next handler's; true at the top. Command 1 asks whether clicks are taken.
    virtual bool WantsCommand(int32 command);
    // Documents and windows count changes here.
    virtual void CountChange(int32 command);
    // Lets a handler supply an object for a value (the toolbar's dragged tools); false here.
    virtual bool QueryHook(TQRCountedPtr<IGWDragItem>& out, int32 value, IGWHandler* sender);

    // The active behaviour first, else the handler's own operation.
    bool DispatchKeyDown(TQREvent& event);
    bool DispatchKeyUp(TQREvent& event);
    bool DispatchCommandKey(TQREvent& event);
    bool DispatchCommand(int32 command);
    // No behaviour step: the handler's IsCommandEnabled.
    bool DispatchIsCommandEnabled(int32 query, int32 command);

    // The behaviours' idle, then the handler's own, throttled by its idle frequency.
    void Idle(int32 phase);
    void SetIdleFrequency(int32 ticks) noexcept { fIdle.SetFrequency(ticks); }
    int32 GetIdleFrequency() const noexcept { return fIdle.GetFrequency(); }
    void SetEnabled(bool enabled) noexcept { fEnabled = enabled; }

    // Every edit of the behaviour chain goes through these. Adding appends and sets the owner;
    // inserting puts the behaviour before another of the chain (appends when that is none or
    // not in the chain); removing hands the behaviour back unlinked, null when it is not here.
    void AddBehavior(std::unique_ptr<TGWBehavior> behavior);
    void InsertBehavior(std::unique_ptr<TGWBehavior> behavior, TGWBehavior* before);
    std::unique_ptr<TGWBehavior> RemoveBehavior(TGWBehavior* behavior);
    TGWBehavior* GetBehaviors() const noexcept { return fBehaviors.get(); }
    // The first enabled behaviour, or null.
    TGWBehavior* GetActiveBehavior() const noexcept;
    TGWBehavior* FindBehavior(TQRFourCC id) const noexcept;
    // The application's tooltip task hides its tooltip; nothing without one.
    void ShowToolTipNow(bool recordTick);

    // A current target that may resign gives the target back to the default target.
    bool ResignTarget();
    bool IsCurrentTarget();

    // When set, it stands between this handler and its next one.
    void SetNextHandlerOverride(TGWHandler* handler) { fNextOverride = handler; }

protected:
    // Hooks: the application releases its clipboard object here; a refusal to resign is
    // reported here before CanResignTarget answers false.
    virtual void ReleaseSharedObjects();
    virtual void ResignRefused(int32 refusal);

private:
    template <class TDispatch>
    bool PassToNext(bool atTop, TDispatch dispatch);

    TQRFourCC fID = kGWNoHandlerID;
    TQRCountedPtr<TGWHandler> fNext;
    TQRCountedPtr<TGWHandler> fNextOverride;
    TQRPtrArray<IGWHandler> fListeners;
    std::unique_ptr<TGWBehavior> fBehaviors;
    TGWIdleThrottle fIdle;
    bool fEnabled = true;
    bool fTargetable = false;
};

// The current target takes keys and commands first; while none is set, the default target
// (the application) acts as it. Null means the default target. A change tells the old target
// TargetChanged(false), then the new one TargetChanged(true).
void SetCurrentTarget(TGWHandler* handler);
void SetDefaultTarget(TGWHandler* handler);
TGWHandler* GetCurrentTarget() noexcept;
void CopyCurrentTarget(TQRCountedPtr<TGWHandler>& out);
TGWHandler* GetDefaultTarget() noexcept;
