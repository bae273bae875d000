/*
 * Fills the panels of the scroll bar and the scroll part from the edited part and turns what they
 * hold into property commands that can be run back. Both editors take the same path: AddGroups
 * finds the panel's controls, LoadFromPart shows the part's settings in them, and
 * MakePropertyCommand copies them into a command. SwapValues then exchanges the command's values
 * with the part's, so a second run puts the former settings back. Loading and making a command
 * both work on the controls AddGroups has found, so it has to run first.
 */
#include "VLScrollPEP.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWPartSupport.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "QRException.h"
#include "VLPanelPartOf.h"
#include "VLUpdateMembersInterface.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

// A failed check is reported with this file's name and the line inside this helper, which is the
// same whoever calls it.
template <class T>
T& PartOf(TGWLeafPart& part)
{
    return VLPanelPartOf<T>(part, kSource, __LINE__);
}

void CopyIDs(const TQRArray<int32>& from, TQRArray<int32>& to)
{
    // Assign answers false on failure, which becomes an exception here, so a caller that gets past
    // this call has the full list.
    if (!to.Assign(from))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
}

// The control's list takes the record's ids and the record the control's former ones; the
// listeners are collected again at the next notification.
void SwapMembers(TGWPartSupport& linked, TQRArray<int32>& record)
{
    // The control's ids are copied aside first because Assign overwrites them. With control ids
    // {7} and record {5, 6}, former becomes {7}, the control {5, 6} and the record {7}; a second
    // call reverses it.
    TQRArray<int32> former;
    former.SetGrowth(8);
    CopyIDs(linked.GetMemberIDs(), former);
    if (!linked.Assign(record))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    CopyIDs(former, record);
}

TQRCountedPtr<TVLUpdateMembersInterface> MembersOf(TGWLeafPart& group)
{
    return VLPanel::Control<TVLUpdateMembersInterface>(group, kVLPartUpdateMembers, kSource, __LINE__);
}

} // namespace

// ---- Scroll bar ----------------------------------------------------------------------------------

TVLScrollbarPEP::TVLScrollbarPEP() = default;

TVLScrollbarPEP::~TVLScrollbarPEP() = default;

const char* TVLScrollbarPEP::GetClassName() const
{
    return "TVLScrollbarPEP";
}

void TVLScrollbarPEP::AddGroups()
{
    using VLPanel::Control;
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(kVLScrollbarGroupID, "Scrollbar");
    fValue = Control<TGWEditTextPart>(group, 'CurV', kSource, __LINE__);
    fMinimum = Control<TGWEditTextPart>(group, 'MinV', kSource, __LINE__);
    fMaximum = Control<TGWEditTextPart>(group, 'MaxV', kSource, __LINE__);
    fPageStep = Control<TGWEditTextPart>(group, 'PgeD', kSource, __LINE__);
    fArrowStep = Control<TGWEditTextPart>(group, 'ArwD', kSource, __LINE__);
    Control<TGWCheckboxPart>(group, 'Deac', kSource, __LINE__);
    fFixed = Control<TGWCheckboxPart>(group, 'FixT', kSource, __LINE__);
    fMembers = MembersOf(group);
}

void TVLScrollbarPEP::LoadFromPart(TGWLeafPart& part)
{
    using namespace VLPanel;
    // The type check comes before the base class loads, so a part of another type is refused
    // before a field changes.
    auto& bar = PartOf<TGWScrollbarPart>(part);
    TVLPartEditorPlugin::LoadFromPart(part);
    ShowInt(fValue.Get(), bar.GetCurrentValue());
    ShowInt(fMinimum.Get(), bar.GetMinimum());
    ShowInt(fMaximum.Get(), bar.GetMaximum());
    ShowInt(fPageStep.Get(), bar.GetPageDelta());
    ShowInt(fArrowStep.Get(), bar.GetArrowDelta());
    ShowBool(fFixed.Get(), bar.IsFixed());
    fMembers->SetMembers(bar.GetLinkedParts().GetMemberIDs());
}

void TVLScrollbarPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                          std::unique_ptr<TVLPropertyCommand>& command)
{
    using namespace VLPanel;
    // Called for its type check alone; the values come from the panel, not from the part.
    PartOf<TGWScrollbarPart>(part);
    // Ids that cannot be stored end the method here: command stays as it was passed in, and the
    // base class does not add its share.
    if (!StorableCodes(fMembers->GetMembers()))
        return;
    auto& made = VLPropertyCommandOf<TVLScrollbarPropertyCommand>(command, kVLCmdScrollbarProperties, handler, part);
    made.value = IntOf(fValue.Get());
    made.minimum = IntOf(fMinimum.Get());
    made.maximum = IntOf(fMaximum.Get());
    made.arrowStep = IntOf(fArrowStep.Get());
    made.pageStep = IntOf(fPageStep.Get());
    made.fixed = BoolOf(fFixed.Get());
    CopyIDs(fMembers->GetMembers(), made.members);
    // The base class comes last and gets the same command pointer, so it meets the command
    // requested above.
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

TVLScrollbarPropertyCommand::TVLScrollbarPropertyCommand(int32 number, TGWCommandHandler* handler, TGWLeafPart& part)
    : TVLPropertyCommand(number, handler, part)
{
    members.SetGrowth(8);
}

// Works in three steps: read the bar, set it from the members, store what was read. Take a bar of
// 0 to 100 at 50 and a command of 0 to 200 at 150: afterwards the bar has 0 to 200 at 150 and the
// command 0 to 100 at 50, ready for the way back.
void TVLScrollbarPropertyCommand::SwapValues()
{
    TVLPropertyCommand::SwapValues();
    auto& bar = PartOf<TGWScrollbarPart>(GetPart());
    // Everything is read before any setter runs, and the value is set after the new range: the
    // bar clamps its value to the range it has, so a value set first would be cut by the old one.
    const int32 formerValue = bar.GetCurrentValue();
    const int32 formerMinimum = bar.GetMinimum();
    const int32 formerMaximum = bar.GetMaximum();
    const int32 formerArrowStep = bar.GetArrowDelta();
    const int32 formerPageStep = bar.GetPageDelta();
    const uint8 formerFixed = bar.IsFixed();
    bar.SetMinimum(minimum);
    bar.SetMaximum(maximum);
    bar.SetCurrentValue(value);
    bar.SetPageDelta(pageStep);
    bar.SetArrowDelta(arrowStep);
    bar.SetFixed(fixed != 0);
    // The ids need no former copy here, as SwapMembers itself leaves the bar's old list in
    // members.
    SwapMembers(bar.GetLinkedParts(), members);
    // The members may be overwritten only now, after the setters have used them.
    value = formerValue;
    minimum = formerMinimum;
    maximum = formerMaximum;
    arrowStep = formerArrowStep;
    pageStep = formerPageStep;
    fixed = formerFixed;
}

// ---- Scroll part ---------------------------------------------------------------------------------

TVLScrollPEP::TVLScrollPEP() = default;

TVLScrollPEP::~TVLScrollPEP() = default;

const char* TVLScrollPEP::GetClassName() const
{
    return "TVLScrollPEP";
}

void TVLScrollPEP::AddGroups()
{
    using VLPanel::Control;
    TVLNodePEP::AddGroups();
    TGWLeafPart& group = AddPanel(kVLScrollGroupID, "Scroll Part");
    fScrollsAcross = Control<TGWCheckboxPart>(group, 3, kSource, __LINE__);
    fScrollsDown = Control<TGWCheckboxPart>(group, 4, kSource, __LINE__);
    fEraseUnused = Control<TGWCheckboxPart>(group, 5, kSource, __LINE__);
    fStepAcross = Control<TGWEditTextPart>(group, 6, kSource, __LINE__);
    fStepDown = Control<TGWEditTextPart>(group, 7, kSource, __LINE__);
    fMembers = MembersOf(group);
}

void TVLScrollPEP::LoadFromPart(TGWLeafPart& part)
{
    using namespace VLPanel;
    auto& scroll = PartOf<TGWScrollPart>(part);
    TVLNodePEP::LoadFromPart(part);
    TQRPoint increment;
    bool fixedAcross = false, fixedDown = false;
    scroll.GetScrollSettings(increment, fixedAcross, fixedDown);
    // The boxes state the opposite of the part's flags: a part fixed across shows an empty box for
    // scrolling across.
    ShowBool(fScrollsAcross.Get(), !fixedAcross);
    ShowBool(fScrollsDown.Get(), !fixedDown);
    ShowInt(fStepAcross.Get(), increment.x);
    ShowInt(fStepDown.Get(), increment.y);
    ShowBool(fEraseUnused.Get(), scroll.GetEraseUnused());
    fMembers->SetMembers(scroll.GetLinkedParts().GetMemberIDs());
}

void TVLScrollPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                       std::unique_ptr<TVLPropertyCommand>& command)
{
    using namespace VLPanel;
    PartOf<TGWScrollPart>(part);
    if (!StorableCodes(fMembers->GetMembers()))
        return;
    auto& made = VLPropertyCommandOf<TVLScrollPropertyCommand>(command, kVLCmdScrollProperties, handler, part);
    // The step across goes to x and the step down to y, the same pairing as on loading.
    made.increment = {IntOf(fStepAcross.Get()), IntOf(fStepDown.Get())};
    made.scrollsAcross = BoolOf(fScrollsAcross.Get());
    made.scrollsDown = BoolOf(fScrollsDown.Get());
    made.eraseUnused = BoolOf(fEraseUnused.Get());
    CopyIDs(fMembers->GetMembers(), made.members);
    TVLNodePEP::MakePropertyCommand(part, handler, command);
}

TVLScrollPropertyCommand::TVLScrollPropertyCommand(int32 number, TGWCommandHandler* handler, TGWLeafPart& part)
    : TVLNodePropertyCommand(number, handler, part)
{
    members.SetGrowth(8);
}

void TVLScrollPropertyCommand::SwapValues()
{
    TVLNodePropertyCommand::SwapValues();
    auto& scroll = PartOf<TGWScrollPart>(GetPart());
    TQRPoint formerIncrement;
    bool fixedAcross = false, fixedDown = false;
    // One call gives the step and both flags, and it must precede SetScrollSettings, which
    // replaces all three.
    scroll.GetScrollSettings(formerIncrement, fixedAcross, fixedDown);
    const uint8 formerErase = scroll.GetEraseUnused();
    // The boxes are inverted on the way in: scrollsAcross 1 passes false for fixed. If the part
    // was fixed across before, scrollsAcross becomes 0 below, and the next run passes true and
    // fixes it again.
    scroll.SetScrollSettings(increment, scrollsAcross == 0, scrollsDown == 0);
    scroll.SetEraseUnused(eraseUnused != 0);
    SwapMembers(scroll.GetLinkedParts(), members);
    increment = formerIncrement;
    scrollsAcross = !fixedAcross;
    scrollsDown = !fixedDown;
    eraseUnused = formerErase;
}
