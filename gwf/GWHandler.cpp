#include "GWHandler.h"

#include "GWApplicationInterface.h"
#include "GWBehavior.h"
#include "GWCommand.h"
#include "GWCommandHandler.h"
#include "GWMessages.h"
#include "QRException.h"
#include "QRSystemServices.h"

#include <vector>

namespace {

// Raw slots holding one reference each, so that a dying handler can leave them without a
// release.
TGWHandler* gCurrentTarget = nullptr;
TGWHandler* gDefaultTarget = nullptr;

constexpr uint32 kListenerGrowth = 4;

} // namespace

uint32 TGWIdleThrottle::Now() noexcept
{
    return QRTickCount();
}

TGWHandler::TGWHandler()
{
    fListeners.SetGrowth(kListenerGrowth);
}

TGWHandler::~TGWHandler()
{
    fBehaviors.reset();
    if (gCurrentTarget == this)
        gCurrentTarget = nullptr;
    if (gDefaultTarget == this)
        gDefaultTarget = nullptr;
}

int32 TGWHandler::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWHandlerInterfaceID)
        return TQRRefCounted::QueryInterface(id, out);
    *out = static_cast<IGWHandler*>(this);
    AddRef();
    return kQRNoError;
}

int32 TGWHandler::AddRef()
{
    return TQRRefCounted::AddRef();
}

int32 TGWHandler::Release()
{
    return TQRRefCounted::Release();
}

void TGWHandler::AddListener(IGWHandler* listener)
{
    if (!listener)
        return;
    for (uint32 i = 0; i < fListeners.GetCount(); ++i) {
        if (fListeners[i].Get() == listener)
            return;
    }
    try {
        fListeners.Append(TQRCountedPtr<IGWHandler>(listener));
    } catch (const TQRException& exception) {
        // A listener that does not fit is left out; nothing else can fail here.
        if (exception.GetCode() != kQRErrNoMemory)
            throw;
    }
}

void TGWHandler::RemoveListener(IGWHandler* listener)
{
    for (uint32 i = 0; i < fListeners.GetCount(); ++i) {
        if (fListeners[i].Get() == listener) {
            fListeners.RemoveRange(i, 1);
            return;
        }
    }
}

TQRFourCC TGWHandler::GetHandlerID()
{
    return fID;
}

void TGWHandler::SetNextHandler(TGWHandler* handler)
{
    if (fNextOverride)
        fNextOverride->SetNextHandler(handler);
    else
        fNext = handler;
}

void TGWHandler::SetTargetable(bool targetable)
{
    fTargetable = targetable;
}

void TGWHandler::TargetChanged(bool becameTarget)
{
    if (becameTarget)
        SendToNext(kGWMsgBecameTarget, this, nullptr);
}

bool TGWHandler::HandleMessage(int32, IGWHandler*, void*)
{
    return false;
}

bool TGWHandler::SendToNext(int32 type, IGWHandler* sender, void* data)
{
    TQRCountedPtr<TGWHandler> next;
    CopyNextHandler(next);
    if (!next)
        return false;
    if (!sender)
        sender = GetCurrentTarget();
    if (TGWBehavior* behavior = next->GetActiveBehavior())
        return behavior->HandleMessage(type, sender, data);
    return next->HandleOrPass(type, sender, data);
}

void TGWHandler::Broadcast(int32 type, IGWHandler* sender, void* data)
{
    // A listener may add or remove listeners while it handles the message.
    std::vector<TQRCountedPtr<IGWHandler>> listeners;
    listeners.reserve(fListeners.GetCount());
    for (uint32 i = 0; i < fListeners.GetCount(); ++i)
        listeners.push_back(fListeners[i]);
    for (const TQRCountedPtr<IGWHandler>& listener : listeners)
        listener->HandleMessage(type, sender, data);
}

void TGWHandler::BroadcastToChildren(int32, IGWHandler*, void*) {}

bool TGWHandler::BecomeTarget()
{
    if (IsCurrentTarget())
        return true;
    TQRCountedPtr<TGWHandler> current;
    CopyCurrentTarget(current);
    if (current && !current->ResignTarget())
        return false;
    SetCurrentTarget(this);
    return true;
}

void TGWHandler::Detach()
{
    TQRCountedPtr<TGWHandler> self(this);
    if (fNextOverride) {
        fNextOverride->Detach();
        fNextOverride.ReleaseAndClear();
    }
    if (IsCurrentTarget()) {
        ResignTarget();
    } else {
        TQRCountedPtr<TGWHandler> handler;
        CopyCurrentTarget(handler);
        while (handler) {
            TQRCountedPtr<TGWHandler> next;
            handler->CopyNextHandler(next);
            if (next.Get() == this) {
                handler->SetNextHandler(fNext.Get());
                break;
            }
            handler = std::move(next);
        }
    }
    fNext.ReleaseAndClear();
}

TGWHandler* TGWHandler::GetNextHandler()
{
    return fNextOverride ? fNextOverride.Get() : fNext.Get();
}

void TGWHandler::CopyNextHandler(TQRCountedPtr<TGWHandler>& out)
{
    out = GetNextHandler();
}

bool TGWHandler::DoIdle(int32)
{
    return false;
}

bool TGWHandler::IsEnabled()
{
    return fEnabled;
}

void TGWHandler::UpdateMenus()
{
    if (TGWBehavior* behavior = GetActiveBehavior())
        behavior->UpdateMenus();
    else
        SetupMenus();
}

template <class TDispatch>
bool TGWHandler::PassToNext(bool atTop, TDispatch dispatch)
{
    TQRCountedPtr<TGWHandler> next;
    CopyNextHandler(next);
    return next ? dispatch(*next.Get()) : atTop;
}

bool TGWHandler::IsCommandEnabled(int32 query, int32 command)
{
    return PassToNext(true, [&](TGWHandler& next) { return next.DispatchIsCommandEnabled(query, command); });
}

bool TGWHandler::HandleKeyDown(TQREvent& event)
{
    return PassToNext(false, [&](TGWHandler& next) { return next.DispatchKeyDown(event); });
}

bool TGWHandler::HandleKeyUp(TQREvent& event)
{
    return PassToNext(false, [&](TGWHandler& next) { return next.DispatchKeyUp(event); });
}

bool TGWHandler::HandleCommandKey(TQREvent& event)
{
    return PassToNext(false, [&](TGWHandler& next) { return next.DispatchCommandKey(event); });
}

bool TGWHandler::DoCommand(int32 command)
{
    return PassToNext(false, [&](TGWHandler& next) { return next.DispatchCommand(command); });
}

void TGWHandler::SetupMenus()
{
    PassToNext(false, [](TGWHandler& next) {
        next.UpdateMenus();
        return true;
    });
}

bool TGWHandler::HandleOrPass(int32 type, IGWHandler* sender, void* data)
{
    return HandleMessage(type, sender, data) || SendToNext(type, sender, data);
}

bool TGWHandler::IsTargetable()
{
    return fTargetable;
}

int32 TGWHandler::GetResignRefusal()
{
    return 0;
}

bool TGWHandler::CanResignTarget()
{
    int32 refusal = GetResignRefusal();
    if (refusal == 0)
        return true;
    ResignRefused(refusal);
    return false;
}

void TGWHandler::ShowFocus(bool) {}

void TGWHandler::CommandPerformed(int32) {}

void TGWHandler::PostCommand(std::unique_ptr<TQRMessage> message)
{
    TQRCountedPtr<TGWHandler> next;
    CopyNextHandler(next);
    if (next)
        next->PostCommand(std::move(message));
    else
        GWDisposeMessage(std::move(message));
}

bool TGWHandler::WantsCommand(int32 command)
{
    return PassToNext(true, [&](TGWHandler& next) { return next.WantsCommand(command); });
}

void TGWHandler::CountChange(int32) {}

bool TGWHandler::QueryHook(TQRCountedPtr<IGWDragItem>&, int32, IGWHandler*)
{
    return false;
}

void TGWHandler::ReleaseSharedObjects() {}

void TGWHandler::ResignRefused(int32) {}

bool TGWHandler::DispatchKeyDown(TQREvent& event)
{
    TGWBehavior* behavior = GetActiveBehavior();
    return behavior ? behavior->HandleKeyDown(event) : HandleKeyDown(event);
}

bool TGWHandler::DispatchKeyUp(TQREvent& event)
{
    TGWBehavior* behavior = GetActiveBehavior();
    return behavior ? behavior->HandleKeyUp(event) : HandleKeyUp(event);
}

bool TGWHandler::DispatchCommandKey(TQREvent& event)
{
    TGWBehavior* behavior = GetActiveBehavior();
    return behavior ? behavior->HandleCommandKey(event) : HandleCommandKey(event);
}

bool TGWHandler::DispatchCommand(int32 command)
{
    TGWBehavior* behavior = GetActiveBehavior();
    return behavior ? behavior->DoCommand(command) : DoCommand(command);
}

bool TGWHandler::DispatchIsCommandEnabled(int32 query, int32 command)
{
    return IsCommandEnabled(query, command);
}

void TGWHandler::Idle(int32 phase)
{
    if (fBehaviors)
        fBehaviors->Idle(phase);
    fIdle.Run(phase, IsEnabled(), [this](int32 p) { return DoIdle(p); });
}

void TGWHandler::AddBehavior(std::unique_ptr<TGWBehavior> behavior)
{
    InsertBehavior(std::move(behavior), nullptr);
}

void TGWHandler::InsertBehavior(std::unique_ptr<TGWBehavior> behavior, TGWBehavior* before)
{
    if (!behavior)
        return;
    behavior->SetOwner(this);
    if (!fBehaviors) {
        fBehaviors = std::move(behavior);
        return;
    }
    if (before == fBehaviors.get()) {
        behavior->fNext = std::move(fBehaviors);
        behavior->fNext->fPrevious = behavior.get();
        fBehaviors = std::move(behavior);
        return;
    }
    if (before)
        behavior = fBehaviors->InsertBefore(std::move(behavior), before);
    if (behavior)
        fBehaviors->Append(std::move(behavior));
}

std::unique_ptr<TGWBehavior> TGWHandler::RemoveBehavior(TGWBehavior* behavior)
{
    if (!fBehaviors || !behavior)
        return nullptr;
    if (behavior != fBehaviors.get())
        return fBehaviors->Remove(behavior);
    std::unique_ptr<TGWBehavior> head = std::move(fBehaviors);
    fBehaviors = std::move(head->fNext);
    if (fBehaviors)
        fBehaviors->fPrevious = nullptr;
    head->fOwner = nullptr;
    return head;
}

TGWBehavior* TGWHandler::GetActiveBehavior() const noexcept
{
    TGWBehavior* head = fBehaviors.get();
    if (!head || head->IsEnabled())
        return head;
    return head->GetNextEnabled();
}

TGWBehavior* TGWHandler::FindBehavior(TQRFourCC id) const noexcept
{
    for (TGWBehavior* behavior = fBehaviors.get(); behavior; behavior = behavior->GetNext()) {
        if (behavior->GetID() == id)
            return behavior;
    }
    return nullptr;
}

void TGWHandler::ShowToolTipNow(bool recordTick)
{
    IGWApplication* application = GWGetCurrentApplication();
    if (!application)
        return;
    TGWBehavior* task = application->GetApplicationHandler()->FindBehavior(kGWToolTipBehaviorID);
    if (auto* control = dynamic_cast<IGWToolTipControl*>(task))
        control->HideToolTip(recordTick);
}

bool TGWHandler::ResignTarget()
{
    if (!IsCurrentTarget())
        return true;
    if (!CanResignTarget())
        return false;
    SetCurrentTarget(nullptr);
    return true;
}

bool TGWHandler::IsCurrentTarget()
{
    return GetCurrentTarget() == this;
}

void SetCurrentTarget(TGWHandler* handler)
{
    if (!handler)
        handler = gDefaultTarget;
    TQRCountedPtr<TGWHandler> old(GetCurrentTarget());
    if (handler == old.Get())
        return;
    TQRCountedPtr<TGWHandler> now(handler);
    QRAssignCountedPtr(gCurrentTarget, handler);
    if (old)
        static_cast<IGWHandler*>(old.Get())->TargetChanged(false);
    if (now)
        static_cast<IGWHandler*>(now.Get())->TargetChanged(true);
}

void SetDefaultTarget(TGWHandler* handler)
{
    QRAssignCountedPtr(gDefaultTarget, handler);
}

TGWHandler* GetCurrentTarget() noexcept
{
    return gCurrentTarget ? gCurrentTarget : gDefaultTarget;
}

void CopyCurrentTarget(TQRCountedPtr<TGWHandler>& out)
{
    out = GetCurrentTarget();
}

TGWHandler* GetDefaultTarget() noexcept
{
    return gDefaultTarget;
}
