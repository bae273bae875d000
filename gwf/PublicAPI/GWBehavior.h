// Behaviours: small objects a handler carries in front of itself. They see the handler's keys,
// commands, messages, menu set-up, events and idle time first and either take them or let
// them fall through to the next enabled behaviour and, at the end of the chain, to the
// handler's own operation. A handler owns its chain; each behaviour owns the ones behind it.
#pragma once

#include "GWHandler.h"

#include <memory>

class TQREvent;

// Ids of the framework's behaviours.
constexpr TQRFourCC kGWToolTipBehaviorID = 'ttip';
constexpr TQRFourCC kGWToolbarKeysBehaviorID = 'tlbk';
constexpr TQRFourCC kGWTabBehaviorID = 'TabB';

class TGWBehavior {
public:
    TGWBehavior() = default;
    TGWBehavior(const TGWBehavior&) = delete;
    TGWBehavior& operator=(const TGWBehavior&) = delete;
    // Deletes the behaviours behind it first.
    virtual ~TGWBehavior();

    TQRFourCC GetID() const noexcept { return fID; }

    virtual void SetIdleFrequency(int32 ticks);
    // kGWNoIdle when it never idles or is disabled; the current tick before the first
    // throttled call that asked to wait, so a new behaviour is due at once.
    virtual uint32 GetNextIdleTick();
    // Its own idle when due, then the next enabled behaviour's.
    virtual void Idle(int32 phase);
    // Answers true to be called again without waiting.
    virtual bool DoIdle(int32 phase);

    TGWBehavior* GetNext() const noexcept { return fNext.get(); }
    TGWBehavior* GetPrevious() const noexcept { return fPrevious; }
    TGWBehavior* GetNextEnabled() const noexcept;
    TGWHandler* GetOwner() const noexcept { return fOwner; }
    void SetOwner(TGWHandler* owner) noexcept { fOwner = owner; }
    virtual bool IsEnabled();
    // A disabled behaviour stays linked; every input and idle call passes it by.
    virtual void SetEnabled(bool enabled);

    // Chain edits, used by the handler (which keeps the head). Append links the behaviour
    // behind the last one. Remove unlinks a behaviour behind this one and clears its owner;
    // it answers null and changes nothing for one that is not there. The inserts link the
    // behaviour in front of or behind a target behind this one; they hand the behaviour back
    // when the target is not there (InsertBefore also when the target is this one: the
    // handler links a new head).
    void Append(std::unique_ptr<TGWBehavior> behavior);
    std::unique_ptr<TGWBehavior> Remove(TGWBehavior* behavior);
    std::unique_ptr<TGWBehavior> InsertBefore(std::unique_ptr<TGWBehavior> behavior, TGWBehavior* target);
    std::unique_ptr<TGWBehavior> InsertAfter(std::unique_ptr<TGWBehavior> behavior, TGWBehavior* target);

    // Inputs. Each passes to the next enabled behaviour; at the end of the chain the owner's
    // own operation gets it (not its dispatch, so the chain is not entered again). Without an
    // owner: true for key-down, command key and command, false for key-up and messages.
    virtual bool HandleCommandKey(TQREvent& event);
    virtual bool HandleKeyDown(TQREvent& event);
    virtual bool HandleKeyUp(TQREvent& event);
    virtual bool DoCommand(int32 command);
    // HandleOwnMessage first; then the next enabled behaviour's, or the owner's HandleOrPass.
    virtual bool HandleMessage(int32 type, IGWHandler* sender, void* data);
    virtual bool HandleOwnMessage(int32 type, IGWHandler* sender, void* data);
    // The next enabled behaviour's, else the owner's SetupMenus.
    virtual void UpdateMenus();
    // The application offers events to its active behaviour; false at the end of the chain.
    virtual bool HandleEvent(TQREvent& event);

protected:
    void SetID(TQRFourCC id) noexcept { fID = id; }

    // Hooks of three arguments that only travel the chain: false at its end.
    virtual bool HandleHook1(int32 selector, void* argument, void* result);
    virtual bool HandleHook2(int32 selector, void* argument, void* result);
    virtual bool HandleHook3(int32 selector, void* argument, void* result);

private:
    friend class TGWHandler;

    // Finds the behaviour at or behind this one.
    TGWBehavior* Find(const TGWBehavior* behavior) noexcept;
    // Links the behaviour directly behind this one.
    void LinkAfter(std::unique_ptr<TGWBehavior> behavior);
    // Unlinks this behaviour from its previous one, which owns it.
    std::unique_ptr<TGWBehavior> Unlink();
    // The next enabled behaviour's answer, else the owner's, else the answer without one.
    template <class TNext, class TOwner>
    bool Pass(TNext next, TOwner owner, bool withoutOwner);

    TQRFourCC fID = kGWNoHandlerID;
    TGWHandler* fOwner = nullptr;
    bool fEnabled = true;
    TGWBehavior* fPrevious = nullptr;
    std::unique_ptr<TGWBehavior> fNext;
    TGWIdleThrottle fIdle;
};

// What handlers ask of the application's tooltip task ('ttip'), whose class comes with the
// framework's windows.
class IGWToolTipControl {
public:
    virtual void HideToolTip(bool recordTick) = 0;

protected:
    ~IGWToolTipControl() = default;
};
