/*
 * Keeps one child control of a group on and the others off, with the ID of the chosen child in
 * fChosen. A child that is turned on sends an activation message; HandleMessage then records it,
 * turns the others off and notifies the cluster's own listener. SetValue and the space bar rely on
 * the same path when they notify, while a silent SetValue does the bookkeeping itself. After
 * reading, the first child is chosen.
 */
#include "GWRadioCluster.h"

#include "GWImageControlPart.h"
#include "GWMessages.h"
#include "QRException.h"
#include "QRPlatformEvent.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWRadioCluster";
constexpr TQRFourCC kTagDisplayFrame = 'DspF';
constexpr int16 kSpace = 32;

bool IsOn(TGWLeafPart& part)
{
    // Starts at 0, so a part that leaves the value untouched counts as off.
    uint8 on = 0;
    part.GetValue(&on, kGWTypeBoolean);
    return on != 0;
}

void SetOn(TGWLeafPart& part, bool on, bool redraw, bool notify)
{
    const uint8 byte = on ? 1 : 0;
    part.SetValue(&byte, kGWTypeBoolean, redraw, notify);
}

// What the space bar may choose: a control with a value of its own that can be used.
bool IsChoosable(TGWLeafPart& part)
{
    return dynamic_cast<TGWImageControlPart*>(&part) && part.IsEnabled();
}

} // namespace

TGWRadioCluster::TGWRadioCluster()
{
    SetTargetable(true);
}

TGWRadioCluster::~TGWRadioCluster() = default;

void TGWRadioCluster::New(TQRCountedPtr<TGWRadioCluster>& out)
{
    // Plain new would throw std::bad_alloc; this way a lack of memory is reported through QRThrow.
    TGWRadioCluster* cluster = new (std::nothrow) TGWRadioCluster;
    if (!cluster)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(cluster);
}

const char* TGWRadioCluster::GetClassName() const
{
    return kGWRadioClusterClassName;
}

TGWLeafPart* TGWRadioCluster::FindChild(TQRFourCC id) const noexcept
{
    for (uint32 i = 0; i < GetChildCount(); ++i)
        if (GetChildAt(i)->GetID() == id)
            return GetChildAt(i);
    return nullptr;
}

void TGWRadioCluster::TurnOffOthers(const TGWLeafPart* keep, bool redraw)
{
    // Turning a child off may change the list.
    TQRPtrArray<TGWLeafPart> children;
    children.Assign(GetChildren());
    for (uint32 i = 0; i < children.GetCount(); ++i)
        if (children[i].Get() != keep)
            SetOn(*children[i].Get(), false, redraw, false);
}

bool TGWRadioCluster::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type != kGWMsgActivated)
        return TGWNodePart::HandleMessage(type, sender, data);
    TQRCountedPtr<TGWLeafPart> chosen;
    // The child is cast to its handler base so that pointers of the same kind are compared. A
    // sender that is not a direct child goes to the base class.
    for (uint32 i = 0; i < GetChildCount() && !chosen; ++i)
        if (static_cast<IGWHandler*>(GetChildAt(i)) == sender)
            chosen = GetChildAt(i);
    if (!chosen)
        return TGWNodePart::HandleMessage(type, sender, data);
    // Ends the matter for a child that is already chosen and for one that has just gone off;
    // neither makes a new choice.
    if (int32(chosen->GetID()) == fChosen || !IsOn(*chosen.Get()))
        return false;
    // Keeps the cluster alive through the notification, since it is still used afterwards.
    TQRCountedPtr<TGWRadioCluster> self(this);
    TQRRect changed;
    chosen->GetBoundsToParent(changed);
    // The old choice must be looked up before fChosen changes. Its bounds are joined in so that
    // one invalidation covers both children.
    if (TGWLeafPart* previous = FindChild(TQRFourCC(fChosen))) {
        TQRRect before;
        previous->GetBoundsToParent(before);
        changed.Union(before);
    }
    // With children 10, 20 and 30 and 10 chosen, turning on 20 stores 20 here and then turns off
    // 10 and 30 without notifying.
    fChosen = int32(chosen->GetID());
    TurnOffOthers(chosen.Get(), true);
    chosen->SendEnable(true);
    NotifyActivated();
    InvalidateRectUpward(changed);
    return true;
}

void TGWRadioCluster::GetValue(void* out, TQRFourCC type)
{
    switch (type) {
    case kGWTypeLong: *static_cast<int32*>(out) = fChosen; return;
    case kGWTypeBoolean: *static_cast<uint8*>(out) = 0; return;
    default: TGWNodePart::GetValue(out, type); return;
    }
}

void TGWRadioCluster::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    TQRCountedPtr<TGWLeafPart> child;
    if (type == kGWTypeLong)
        child = FindChild(TQRFourCC(*static_cast<const int32*>(value)));
    if (!child) {
        TGWNodePart::SetValue(value, type, redraw, notify);
        return;
    }
    SetOn(*child.Get(), true, redraw, notify);
    // With notify, the rest is left to HandleMessage. Storing the ID before the child's message
    // arrived would make it look already chosen there, and the others would stay on.
    if (notify)
        return;
    fChosen = int32(child->GetID());
    TurnOffOthers(child.Get(), redraw);
}

void TGWRadioCluster::AfterRead(TQRStream& stream)
{
    TGWNodePart::AfterRead(stream);
    if (GetChildCount() == 0) {
        // An empty cluster has no choice, which is marked by -1.
        fChosen = -1;
        return;
    }
    TQRCountedPtr<TGWLeafPart> first(GetChildAt(0));
    SetOn(*first.Get(), true, true, true);
    // The child is asked again, because it may not have accepted the value; fChosen changes only
    // if it is really on.
    if (IsOn(*first.Get()))
        fChosen = int32(first->GetID());
}

void TGWRadioCluster::HitTest(int32& result, const TQRPoint& point, uint32 modifiers)
{
    TGWNodePart::HitTest(result, point, modifiers);
    if (result & 1)
        GetHandlerInterface()->BecomeTarget();
}

bool TGWRadioCluster::HandleKeyDown(TQREvent& event)
{
    if (event.charCode != kSpace)
        return TGWNodePart::HandleKeyDown(event);
    const uint32 count = GetChildCount();
    if (count == 0)
        return true;
    // Without a current choice the search starts from the last child, so the first one tried is
    // child 0.
    uint32 start = count - 1;
    for (uint32 i = 0; i < count; ++i)
        if (int32(GetChildAt(i)->GetID()) == fChosen)
            start = i;
    // Walks round the list once and ends at the start itself: with four children and index 2
    // chosen, it tries 3, 0, 1 and 2. Children that cannot be chosen are passed over.
    for (uint32 step = 1; step <= count; ++step) {
        TGWLeafPart* next = GetChildAt((start + step) % count);
        if (IsChoosable(*next)) {
            const int32 id = int32(next->GetID());
            SetValue(&id, kGWTypeLong, true, true);
            break;
        }
    }
    // The space is used up even if no child could be chosen.
    return true;
}

void TGWRadioCluster::TargetChanged(bool becameTarget)
{
    TGWNodePart::TargetChanged(becameTarget);
    Invalidate();
}

void TGWRadioCluster::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag != kTagDisplayFrame) {
        TGWNodePart::ReadTag(tag, stream);
        return;
    }
    fDisplayFrame = TokenReadBoolean(stream);
    TokenCheckValue(stream);
}
