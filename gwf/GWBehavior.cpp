/*
 * Behaviors form a chain in which each one owns the next through fNext and points back through
 * fPrevious. Events, commands and messages enter at one behavior and by default move to the next
 * enabled one. Pass ends the trip at the handler in fOwner, or with a fixed answer when there is
 * none. Idle calls run down the same chain. LinkAfter and Unlink keep the two pointers in step.
 */
#include "GWBehavior.h"

#include "QRSystemServices.h"

TGWBehavior::~TGWBehavior()
{
    fNext.reset();
}

void TGWBehavior::SetIdleFrequency(int32 ticks)
{
    fIdle.SetFrequency(ticks);
}

// A disabled behavior asks for no idle time. One that has not run yet is due at once; otherwise a
// last tick of 1000 and a frequency of 60 give 1060.
uint32 TGWBehavior::GetNextIdleTick()
{
    if (fIdle.GetFrequency() == kGWNoIdle || !IsEnabled())
        return kGWNoIdle;
    if (!fIdle.HasLastTick())
        return QRTickCount();
    return fIdle.GetLastTick() + uint32(fIdle.GetFrequency());
}

void TGWBehavior::Idle(int32 phase)
{
    fIdle.Run(phase, IsEnabled(), [this](int32 p) { return DoIdle(p); });
    if (TGWBehavior* next = GetNextEnabled())
        next->Idle(phase);
}

bool TGWBehavior::DoIdle(int32)
{
    return false;
}

TGWBehavior* TGWBehavior::GetNextEnabled() const noexcept
{
    TGWBehavior* behavior = fNext.get();
    while (behavior && !behavior->IsEnabled())
        behavior = behavior->fNext.get();
    return behavior;
}

bool TGWBehavior::IsEnabled()
{
    return fEnabled;
}

void TGWBehavior::SetEnabled(bool enabled)
{
    fEnabled = enabled;
}

// Searches from this behavior towards the end, so one that stands earlier in the chain gives null.
TGWBehavior* TGWBehavior::Find(const TGWBehavior* behavior) noexcept
{
    TGWBehavior* at = this;
    while (at && at != behavior)
        at = at->fNext.get();
    return at;
}

void TGWBehavior::LinkAfter(std::unique_ptr<TGWBehavior> behavior)
{
    behavior->fPrevious = this;
    // The tail moves to the new behavior before fNext is replaced; the other way round, assigning
    // fNext would destroy it. A tail the new behavior brought along is destroyed here.
    behavior->fNext = std::move(fNext);
    if (behavior->fNext)
        behavior->fNext->fPrevious = behavior.get();
    fNext = std::move(behavior);
}

std::unique_ptr<TGWBehavior> TGWBehavior::Unlink()
{
    // Taking ownership first keeps this object alive while fPrevious->fNext is overwritten.
    // fPrevious must not be null.
    std::unique_ptr<TGWBehavior> self = std::move(fPrevious->fNext);
    fPrevious->fNext = std::move(fNext);
    if (fPrevious->fNext)
        fPrevious->fNext->fPrevious = fPrevious;
    fPrevious = nullptr;
    fOwner = nullptr;
    return self;
}

void TGWBehavior::Append(std::unique_ptr<TGWBehavior> behavior)
{
    if (!behavior)
        return;
    TGWBehavior* last = this;
    while (last->fNext)
        last = last->fNext.get();
    last->LinkAfter(std::move(behavior));
}

std::unique_ptr<TGWBehavior> TGWBehavior::Remove(TGWBehavior* behavior)
{
    TGWBehavior* found = behavior ? Find(behavior) : nullptr;
    // The head has no fPrevious, so no fNext in the chain owns it and it cannot be handed back.
    if (!found || !found->fPrevious)
        return nullptr;
    return found->Unlink();
}

std::unique_ptr<TGWBehavior> TGWBehavior::InsertBefore(std::unique_ptr<TGWBehavior> behavior, TGWBehavior* target)
{
    TGWBehavior* found = target ? Find(target) : nullptr;
    // On failure the caller gets its behavior back; null means it was linked in. Nothing can go
    // before the head.
    if (!behavior || !found || !found->fPrevious)
        return behavior;
    found->fPrevious->LinkAfter(std::move(behavior));
    return nullptr;
}

std::unique_ptr<TGWBehavior> TGWBehavior::InsertAfter(std::unique_ptr<TGWBehavior> behavior, TGWBehavior* target)
{
    TGWBehavior* found = target ? Find(target) : nullptr;
    if (!behavior || !found)
        return behavior;
    found->LinkAfter(std::move(behavior));
    return nullptr;
}

// withoutOwner is the answer at the end of a chain with no owner: true for key down and commands,
// false for key up and messages.
template <class TNext, class TOwner>
bool TGWBehavior::Pass(TNext next, TOwner owner, bool withoutOwner)
{
    if (TGWBehavior* behavior = GetNextEnabled())
        return next(*behavior);
    return fOwner ? owner(*fOwner) : withoutOwner;
}

bool TGWBehavior::HandleCommandKey(TQREvent& event)
{
    return Pass([&](TGWBehavior& b) { return b.HandleCommandKey(event); },
                [&](TGWHandler& h) { return h.HandleCommandKey(event); }, true);
}

bool TGWBehavior::HandleKeyDown(TQREvent& event)
{
    return Pass([&](TGWBehavior& b) { return b.HandleKeyDown(event); },
                [&](TGWHandler& h) { return h.HandleKeyDown(event); }, true);
}

bool TGWBehavior::HandleKeyUp(TQREvent& event)
{
    return Pass([&](TGWBehavior& b) { return b.HandleKeyUp(event); },
                [&](TGWHandler& h) { return h.HandleKeyUp(event); }, false);
}

bool TGWBehavior::DoCommand(int32 command)
{
    return Pass([&](TGWBehavior& b) { return b.DoCommand(command); },
                [&](TGWHandler& h) { return h.DoCommand(command); }, true);
}

bool TGWBehavior::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // This behavior gets the first look, and a true result stops the message from travelling on.
    if (HandleOwnMessage(type, sender, data))
        return true;
    return Pass([&](TGWBehavior& b) { return b.HandleMessage(type, sender, data); },
                [&](TGWHandler& h) { return h.HandleOrPass(type, sender, data); }, false);
}

bool TGWBehavior::HandleOwnMessage(int32, IGWHandler*, void*)
{
    return false;
}

void TGWBehavior::UpdateMenus()
{
    Pass(
        [](TGWBehavior& b) {
            b.UpdateMenus();
            return true;
        },
        [](TGWHandler& h) {
            h.SetupMenus();
            return true;
        },
        false);
}

// The rest only travel the chain.
bool TGWBehavior::HandleEvent(TQREvent& event)
{
    // With no further enabled behavior the answer is false; fOwner is not asked.
    TGWBehavior* next = GetNextEnabled();
    return next && next->HandleEvent(event);
}

bool TGWBehavior::HandleHook1(int32 selector, void* argument, void* result)
{
    TGWBehavior* next = GetNextEnabled();
    return next && next->HandleHook1(selector, argument, result);
}

bool TGWBehavior::HandleHook2(int32 selector, void* argument, void* result)
{
    TGWBehavior* next = GetNextEnabled();
    return next && next->HandleHook2(selector, argument, result);
}

bool TGWBehavior::HandleHook3(int32 selector, void* argument, void* result)
{
    TGWBehavior* next = GetNextEnabled();
    return next && next->HandleHook3(selector, argument, result);
}
