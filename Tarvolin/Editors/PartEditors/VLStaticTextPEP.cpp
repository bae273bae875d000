/*
 * Carries a static text's wording, alignment, wrap flag and colour between the part and a panel of
 * controls. AddGroups has to run first, because loading and reading back use the controls it
 * looked up without testing them. LoadFromPart fills the controls, MakePropertyCommand gathers
 * them in a command record, and the record's SwapValues trades its values with the part's, so that
 * the same call serves to apply and to undo. One alignment integer feeds both radio clusters and
 * is put together again from them. The two radio helpers work on any cluster passed in.
 */
#include "VLStaticTextPEP.h"

#include "GWCheckboxPart.h"
#include "GWColorPart.h"
#include "GWEditTextPart.h"
#include "GWRadioCluster.h"
#include "GWStaticTextPart.h"

namespace {

// Handed on with __LINE__ to each lookup and class check, so that every such call carries its own
// place in the source.
constexpr const char* kSource = QRSourcePath(__FILE__);

// Radios 2 to 5 of 'TJst' stand for these bits of 'Just', in order; the first set one is shown.
constexpr int32 kJustificationBits[] = {1, 2, 4, 8};
constexpr TQRFourCC kFirstJustificationRadio = 2;

struct TTruncation {
    TQRFourCC radio;
    int32 bit;
};
// In the order a 'Just' holding several of the bits is shown.
constexpr TTruncation kTruncations[] = {{'CtLf', 0x40}, {'CtCn', 0x10}, {'CtRt', 0x20}};
constexpr TQRFourCC kNoTruncation = 'CtNo';

// Tests the bits from 1 upwards, so a value of 6 (2 | 4) matches at i = 1 and gives radio 3.
// Without any of the four bits the answer is 0.
TQRFourCC JustificationRadio(int32 just)
{
    for (int32 i = 0; i < 4; ++i) {
        if (just & kJustificationBits[i])
            return kFirstJustificationRadio + TQRFourCC(i);
    }
    return 0;
}

// The order of the table decides, not the size of the bit: 0x30 gives 'CtCn', since 0x10 is tested
// before 0x20. Without any of the three bits it is 'CtNo', so this cluster has a radio for "none"
// where the justification has just 0.
TQRFourCC TruncationRadio(int32 just)
{
    for (const TTruncation& t : kTruncations) {
        if (just & t.bit)
            return t.radio;
    }
    return kNoTruncation;
}

// The way back from the two functions above: radio 4 has index 2 and gives bit 4, and 'CtRt' adds
// 0x20, which makes 0x24. A first radio outside 2 to 5, such as the 0 of an empty cluster, adds no
// bit, and neither does 'CtNo', which is in no table entry. The result holds at most one bit of
// each group.
int32 JustificationOf(TQRFourCC justRadio, TQRFourCC cutRadio)
{
    int32 just = 0;
    if (justRadio >= kFirstJustificationRadio && justRadio < kFirstJustificationRadio + 4)
        just = kJustificationBits[justRadio - kFirstJustificationRadio];
    for (const TTruncation& t : kTruncations) {
        if (cutRadio == t.radio)
            just |= t.bit;
    }
    return just;
}

} // namespace

TQRFourCC VLChosenRadio(TGWRadioCluster& cluster)
{
    // Looks at the direct children alone; the first radio that is on wins, and children of other
    // classes are passed over.
    for (uint32 i = 0; i < cluster.GetChildCount(); ++i) {
        auto* radio = dynamic_cast<TGWRadioPart*>(cluster.GetChildAt(i));
        if (radio && radio->GetBoolValue())
            return radio->GetID();
    }
    return 0;
}

void VLShowRadio(TGWRadioCluster& cluster, TQRFourCC id)
{
    // The others first, so that the one turned on is the cluster's choice.
    TGWRadioPart* chosen = nullptr;
    for (uint32 i = 0; i < cluster.GetChildCount(); ++i) {
        auto* radio = dynamic_cast<TGWRadioPart*>(cluster.GetChildAt(i));
        if (!radio)
            continue;
        if (radio->GetID() == id)
            chosen = radio;
        else
            VLPanel::ShowBool(radio, false);
    }
    if (chosen)
        VLPanel::ShowBool(chosen, true);
}

TVLStaticTextPEP::TVLStaticTextPEP() = default;

TVLStaticTextPEP::~TVLStaticTextPEP() = default;

const char* TVLStaticTextPEP::GetClassName() const
{
    return "TVLStaticTextPEP";
}

void TVLStaticTextPEP::AddGroups()
{
    using VLPanel::Control;
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(130, "Static Text");
    fText = Control<TGWEditTextPart>(group, 1, kSource, __LINE__);
    fJustification = Control<TGWRadioCluster>(group, 'TJst', kSource, __LINE__);
    fTruncation = Control<TGWRadioCluster>(group, 'TCut', kSource, __LINE__);
    fWrap = Control<TGWCheckboxPart>(group, 'Wrap', kSource, __LINE__);
    fColor = Control<TGWColorPart>(group, 'TxtC', kSource, __LINE__);
}

void TVLStaticTextPEP::LoadFromPart(TGWLeafPart& part)
{
    auto& text = VLPanel::PartAs<TGWStaticTextPart>(part, kSource, __LINE__);
    TVLPartEditorPlugin::LoadFromPart(part);
    VLPanel::ShowText(fText.Get(), text.GetText());
    VLShowRadio(*fJustification.Get(), JustificationRadio(text.GetJustification()));
    VLShowRadio(*fTruncation.Get(), TruncationRadio(text.GetJustification()));
    VLPanel::ShowBool(fWrap.Get(), text.GetWrap());
    VLPanel::ShowColor(fColor.Get(), text.GetFillColor().color);
}

void TVLStaticTextPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                           std::unique_ptr<TVLPropertyCommand>& command)
{
    VLPanel::PartAs<TGWStaticTextPart>(part, kSource, __LINE__);
    // The record is fetched before the base runs and the same command pointer then goes to the
    // base, so both levels work on one command.
    auto& made = VLPropertyCommandOf<TVLStaticTextPropertyCommand>(command, kVLCmdStaticTextProperties, handler, part);
    VLPanel::TextOf(fText.Get(), made.text);
    // Rebuilt from the two clusters alone: other bits of 'Just' are not kept.
    made.justification = JustificationOf(VLChosenRadio(*fJustification.Get()), VLChosenRadio(*fTruncation.Get()));
    made.wrap = VLPanel::BoolOf(fWrap.Get());
    made.color = VLPanel::ColorOf(fColor.Get());
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

void TVLStaticTextPropertyCommand::SwapValues()
{
    TVLPropertyCommand::SwapValues();
    auto& part = VLPanel::PartAs<TGWStaticTextPart>(GetPart(), kSource, __LINE__);
    // The part's text is copied into a heap string before the setter replaces it.
    VLPanel::Exchange(
        text, [&] { return TQRHeapString(part.GetText()); }, [&](const TQRString& t) { part.SetText(t); });
    // The whole integer is traded, so an undo also brings back bits that no radio shows: a part
    // holding 0x103 shows radio 2 and 'CtNo', is given 1 on apply, and gets 0x103 again on undo.
    VLPanel::Exchange(
        justification, [&] { return part.GetJustification(); }, [&](int32 just) { part.SetJustification(just); });
    VLPanel::Exchange(
        wrap, [&] { return uint8(part.GetWrap()); }, [&](uint8 on) { part.SetWrap(on != 0); });
    VLPanel::Exchange(
        color, [&] { return part.GetFillColor().color; },
        [&](const TQRRGB48& c) { part.SetFillColor(c.red, c.green, c.blue); });
}
