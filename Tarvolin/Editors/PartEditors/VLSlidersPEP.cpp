/*
 * Edits sliders through a shared panel for title, range, thumbs and display, with a further panel
 * for the linear and for the circular kind. The shared editor reaches the part through SliderOf,
 * which the two kinds override to check for their own type. Loading shows values in display units,
 * and making a command converts typed ones back to the slider's own units. A command's SwapValues
 * reads the slider, sets it from its members and keeps what it read, so running it again restores
 * the former state. The linear command lets the shared swap run first, because its travel limits
 * depend on the new range.
 */
#include "VLSlidersPEP.h"

#include "GWCheckboxPart.h"
#include "GWCircularSliderPart.h"
#include "GWEditTextPart.h"
#include "GWLinearSliderPart.h"
#include "GWMessages.h"
#include "GWRadioCluster.h"
#include "GWTypedValue.h"
#include "QRException.h"
#include "VLPanelPartOf.h"
#include "VLStaticTextPEP.h"

#include <algorithm>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

// The place in these tables carries the meaning: entry 0 here stands for one thumb, so a count is
// the index plus one. The tables for display kind, position and scale use the index as the value
// itself.
constexpr TQRFourCC kCountRadios[3] = {kVLRadioOneThumb, kVLRadioTwoThumbs, kVLRadioThreeThumbs};
constexpr TQRFourCC kDisplayKindRadios[4] = {'RDO1', 'RDO2', 'RDO3', 'RDO4'};
constexpr TQRFourCC kPositionRadios[3] = {'RDP1', 'RDP2', 'RDP3'};
constexpr TQRFourCC kScaleRadios[4] = {'RDS1', 'RDS2', 'RDS3', 'RDS4'};
constexpr TQRFourCC kValueFields[3] = {'SVa1', 'SVa2', 'SVa3'};
constexpr TQRFourCC kImageFields[3] = {'ST1I', 'ST2I', 'ST3I'};
constexpr TQRFourCC kRailFields[3] = {'SR1I', 'SR2I', 'SR3I'};

// The layout whose title and value share the line by the part's own split.
constexpr int32 kSplitLayout = 2;

// Both arrays share N, so tables of ids and controls of different lengths do not compile. The line
// is passed in so that a failure names the caller's line instead of this one.
template <class T, size_t N>
void Controls(TGWLeafPart& group, const TQRFourCC (&ids)[N], TQRCountedPtr<T> (&out)[N], int32 line)
{
    for (size_t i = 0; i < N; ++i)
        out[i] = VLPanel::Control<T>(group, ids[i], kSource, line);
}

// The radio of a value 0 to N - 1, the first for any other; and back, the first for none.
template <size_t N>
TQRFourCC RadioOf(const TQRFourCC (&radios)[N], int32 value) noexcept
{
    // The sign is tested before the cast, since a negative value would turn into a huge size_t.
    // With three radios, 2 gives the third, while -1 and 7 both give the first.
    return value >= 0 && size_t(value) < N ? radios[value] : radios[0];
}
template <size_t N>
int32 ValueOfRadio(const TQRFourCC (&radios)[N], TGWRadioCluster& cluster)
{
    // The chosen radio is asked for once and then searched in the table; the index where it stands
    // is the value.
    const TQRFourCC chosen = VLChosenRadio(cluster);
    for (size_t i = 0; i < N; ++i) {
        if (radios[i] == chosen)
            return int32(i);
    }
    return 0;
}

// The first three thumbs' values; those the slider does not have read as its maximum.
void ReadThumbValues(TGWBasicSliderPart& slider, float (&out)[3])
{
    // The index runs from 0 but thumbs are numbered from 1. A slider with two thumbs gives the
    // values of thumbs 1 and 2, then its maximum for the third, so all three entries are set.
    for (int32 i = 0; i < 3; ++i)
        out[i] = i < slider.GetThumbCount() ? slider.GetValueAt(i + 1) : slider.GetMaximum();
}

// Collects the values from thumb 4 on, in thumb order and in the slider's own units. With three
// thumbs or fewer the loop does not run and the result is empty.
std::vector<float> FurtherThumbValues(TGWBasicSliderPart& slider)
{
    std::vector<float> further;
    for (int32 i = 4; i <= slider.GetThumbCount(); ++i)
        further.push_back(slider.GetValueAt(i));
    return further;
}

} // namespace

// ---- Slider group ------------------------------------------------------------------------------

TVLSliderPEP::TVLSliderPEP() = default;

TVLSliderPEP::~TVLSliderPEP() = default;

void TVLSliderPEP::AddGroups()
{
    using VLPanel::Control;
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(kVLSliderGroupID, "Slider");
    fTitle = Control<TGWEditTextPart>(group, 'SlTi', kSource, __LINE__);
    fMinimum = Control<TGWEditTextPart>(group, 'SMin', kSource, __LINE__);
    fMaximum = Control<TGWEditTextPart>(group, 'SMax', kSource, __LINE__);
    // The three value fields are kept by index, so fValues[0] belongs to thumb 1.
    Controls(group, kValueFields, fValues, __LINE__);
    fCount = Control<TGWRadioCluster>(group, 'SNbT', kSource, __LINE__);
    Controls(group, kImageFields, fImages, __LINE__);
    fSnap = Control<TGWEditTextPart>(group, 'SSpV', kSource, __LINE__);
    fDisplayKind = Control<TGWRadioCluster>(group, 'DOpt', kSource, __LINE__);
    fPosition = Control<TGWRadioCluster>(group, 'RDPO', kSource, __LINE__);
    fDecimals = Control<TGWEditTextPart>(group, 'NBDC', kSource, __LINE__);
}

// Turns the chosen radio into a number of open value fields. The loop starts at 1 because the
// first thumb's field is left alone. For two thumbs shown is 2, so field 1 is enabled and field 2
// disabled.
void TVLSliderPEP::EnableThumbFields(TQRFourCC chosen)
{
    // No choice (a count beyond three) leaves every field open.
    const int32 shown = chosen == kVLRadioOneThumb ? 1 : chosen == kVLRadioTwoThumbs ? 2 : 3;
    for (int32 i = 1; i < 3; ++i) {
        TGWEditTextPart& field = *fValues[i].Get();
        // A field already in the wanted state is skipped, so it is redrawn only when its state
        // changes.
        if (field.IsEnabled() != (i < shown)) {
            field.SetEnabled(i < shown);
            field.Invalidate();
        }
    }
}

void TVLSliderPEP::LoadFromPart(TGWLeafPart& part)
{
    using namespace VLPanel;
    // SliderOf runs first, so a part of the wrong kind is refused before the panel changes.
    TGWBasicSliderPart& slider = SliderOf(part);
    TVLPartEditorPlugin::LoadFromPart(part);
    ShowText(fTitle.Get(), slider.GetTitle());
    ShowReal(fMinimum.Get(), slider.ToDisplayValue(slider.GetMinimum()));
    ShowReal(fMaximum.Get(), slider.ToDisplayValue(slider.GetMaximum()));
    float values[3];
    ReadThumbValues(slider, values);
    for (int32 i = 0; i < 3; ++i)
        ShowReal(fValues[i].Get(), slider.ToDisplayValue(values[i]));
    const int32 count = slider.GetThumbCount();
    // The real count is remembered because the radios stop at three, and MakePropertyCommand needs
    // it when none is chosen.
    fCountShown = count;
    // Two thumbs give index 1, the second radio. Five thumbs give 0, meaning no choice, rather
    // than the first radio that RadioOf would fall back to.
    VLShowRadio(*fCount.Get(), count <= 3 ? RadioOf(kCountRadios, count - 1) : 0);
    EnableThumbFields(VLChosenRadio(*fCount.Get()));
    ShowReal(fSnap.Get(), slider.ToDisplayValue(slider.GetSnap()));
    for (int32 i = 0; i < 3; ++i)
        ShowInt(fImages[i].Get(), slider.GetSkinID(i));
    VLShowRadio(*fDisplayKind.Get(), RadioOf(kDisplayKindRadios, slider.GetDisplayKind()));
    VLShowRadio(*fPosition.Get(), RadioOf(kPositionRadios, slider.GetDisplayMode()));
    ShowInt(fDecimals.Get(), slider.GetDecimals());
}

void TVLSliderPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                       std::unique_ptr<TVLPropertyCommand>& command)
{
    using namespace VLPanel;
    TGWBasicSliderPart& slider = SliderOf(part);
    auto& made = VLPropertyCommandOf<TVLSliderPropertyCommand>(command, kVLCmdSliderProperties, handler, part);
    TextOf(fTitle.Get(), made.title);
    // A cluster with nothing chosen gives 0 here, the first display kind.
    made.displayKind = ValueOfRadio(kDisplayKindRadios, *fDisplayKind.Get());
    // Typed values are in the units the part shows now, whatever kind the apply chooses.
    made.minimum = slider.FromDisplayValue(RealOf(fMinimum.Get()));
    made.maximum = slider.FromDisplayValue(RealOf(fMaximum.Get()));
    for (int32 i = 0; i < 3; ++i)
        made.values[i] = slider.FromDisplayValue(RealOf(fValues[i].Get()));
    made.snap = slider.FromDisplayValue(RealOf(fSnap.Get()));
    for (int32 i = 0; i < 3; ++i)
        made.thumbImages[i] = int16(IntOf(fImages[i].Get()));
    const TQRFourCC chosen = VLChosenRadio(*fCount.Get());
    // With no radio chosen the count last loaded stands, so applying other changes to a slider of
    // five thumbs keeps five. Otherwise the second radio has index 1 and gives 2.
    made.thumbCount = chosen == 0 ? fCountShown : ValueOfRadio(kCountRadios, *fCount.Get()) + 1;
    // The panel has no fields for thumbs beyond the third, so their values are taken from the
    // slider. They are already in its own units and need no conversion.
    made.further = made.thumbCount > 3 ? FurtherThumbValues(slider) : std::vector<float>();
    made.displayPosition = ValueOfRadio(kPositionRadios, *fPosition.Get());
    made.decimals = IntOf(fDecimals.Get());
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

// Follows the choice of thumb count while the panel is open, so the value fields match it before
// anything is applied. The message goes on to the base class in either case.
bool TVLSliderPEP::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // The pointer is converted to the handler interface so that it can be compared with sender; if
    // no cluster is held, the test below fails on null.
    IGWHandler* count = fCount.Get();
    if (type == kGWMsgActivated && count && sender == count) {
        const TQRFourCC chosen = VLChosenRadio(*fCount.Get());
        // No choice leaves the fields as they are.
        if (chosen != 0)
            EnableThumbFields(chosen);
    }
    return TVLPartEditorPlugin::HandleMessage(type, sender, data);
}

void TVLSliderPropertyCommand::SwapValues()
{
    TVLPropertyCommand::SwapValues();
    auto& slider = VLPanelPartOf<TGWBasicSliderPart>(GetPart(), kSource, __LINE__);
    // Everything is read before anything is set: the range puts every thumb at its maximum.
    TQRHeapString formerTitle;
    // The text is copied because SetTitle below replaces it.
    formerTitle.Assign(slider.GetTitle());
    const float formerMinimum = slider.GetMinimum();
    const float formerMaximum = slider.GetMaximum();
    float formerValues[3];
    // For thumbs the slider lacks, this records the old maximum, so it must run before SetRange.
    ReadThumbValues(slider, formerValues);
    std::vector<float> formerFurther = FurtherThumbValues(slider);
    const int32 formerCount = slider.GetThumbCount();
    const float formerSnap = slider.GetSnap();
    const int32 formerKind = slider.GetDisplayKind();
    int16 formerImages[3];
    for (int32 i = 0; i < 3; ++i)
        formerImages[i] = slider.GetSkinID(i);
    const int32 formerPosition = slider.GetDisplayMode();
    const int32 formerDecimals = slider.GetDecimals();

    slider.SetTitle(title);
    slider.SetDisplayKind(displayKind);
    slider.SetRange(minimum, maximum, true);
    // Added thumbs stand at the maximum just set, before the typed values reach them.
    slider.SetThumbCount(std::max(thumbCount, 1));
    // The count is read back, so the list below fits the thumbs the slider really has and not the
    // number asked for.
    const int32 count = slider.GetThumbCount();
    // Builds one list for the thumbs: up to three typed values, then the further ones. A count of
    // 5 takes three from values and two from further; a count of 2 takes two, and further is
    // empty.
    std::vector<float> thumbs(values, values + std::min(count, 3));
    thumbs.insert(thumbs.end(), further.begin(), further.end());
    // Makes the list exactly count long, since SetThumbValues is given that length with a bare
    // pointer. Missing entries get the new maximum and surplus ones are dropped.
    thumbs.resize(size_t(count), slider.GetMaximum());
    slider.SetThumbValues(1, thumbs.data(), count, true, false, false);
    slider.SetSnap(snap);
    // The three image ids are set first and the images then loaded once for all of them.
    for (int32 i = 0; i < 3; ++i)
        slider.SetSkinID(i, thumbImages[i]);
    slider.LoadThumbImages();
    slider.SetDisplayMode(displayPosition);
    slider.SetDecimals(decimals);
    slider.Invalidate();

    // From here the members take the former state, which is possible only because the slider has
    // been fully set from them.
    title.Assign(formerTitle);
    minimum = formerMinimum;
    maximum = formerMaximum;
    std::copy(formerValues, formerValues + 3, values);
    // If five thumbs were cut to two, further now holds the values of thumbs 4 and 5 and
    // thumbCount becomes 5, so the next run brings all five back.
    further.swap(formerFurther);
    thumbCount = formerCount;
    snap = formerSnap;
    displayKind = formerKind;
    std::copy(formerImages, formerImages + 3, thumbImages);
    displayPosition = formerPosition;
    decimals = formerDecimals;
}

// ---- Linear slider -----------------------------------------------------------------------------

TVLLinearSliderPEP::TVLLinearSliderPEP() = default;

TVLLinearSliderPEP::~TVLLinearSliderPEP() = default;

const char* TVLLinearSliderPEP::GetClassName() const
{
    return "TVLLinearSliderPEP";
}

// Returns the base type, but the check is for a linear slider, and LoadFromPart relies on that for
// its cast.
TGWBasicSliderPart& TVLLinearSliderPEP::SliderOf(TGWLeafPart& part)
{
    return VLPanelPartOf<TGWLinearSliderPart>(part, kSource, __LINE__);
}

void TVLLinearSliderPEP::AddGroups()
{
    using VLPanel::Control;
    // The shared panel comes first, because the loading and command code of the base class uses
    // its controls.
    TVLSliderPEP::AddGroups();
    TGWLeafPart& group = AddPanel(kVLLinearSliderGroupID, "Linear Sld");
    Controls(group, kRailFields, fRails, __LINE__);
    fScale = Control<TGWRadioCluster>(group, 'SDSc', kSource, __LINE__);
    fConstrain = Control<TGWCheckboxPart>(group, 'CstR', kSource, __LINE__);
    fTravelMinimum = Control<TGWEditTextPart>(group, 'MnDp', kSource, __LINE__);
    fTravelMaximum = Control<TGWEditTextPart>(group, 'MxDp', kSource, __LINE__);
    fUseSplit = Control<TGWCheckboxPart>(group, 'UTVR', kSource, __LINE__);
    fSplit = Control<TGWLinearSliderPart>(group, 'TVRa', kSource, __LINE__);
}

void TVLLinearSliderPEP::LoadFromPart(TGWLeafPart& part)
{
    using namespace VLPanel;
    // The static cast holds because SliderOf has just checked for this very type.
    auto& slider = static_cast<TGWLinearSliderPart&>(SliderOf(part));
    TVLSliderPEP::LoadFromPart(part);
    // Rails are numbered from 1 on the part, unlike the thumb images, whose ids are read from 0.
    for (int32 i = 0; i < 3; ++i)
        ShowInt(fRails[i].Get(), slider.GetRailSkinID(i + 1));
    VLShowRadio(*fScale.Get(), RadioOf(kScaleRadios, slider.GetScaleKind()));
    ShowBool(fConstrain.Get(), slider.HasSubRange());
    ShowReal(fTravelMinimum.Get(), slider.ToDisplayValue(slider.GetSubRangeMinimum()));
    ShowReal(fTravelMaximum.Get(), slider.ToDisplayValue(slider.GetSubRangeMaximum()));
    const bool splitLayout = slider.GetDisplayMode() == kSplitLayout;
    // The split counts only in the split layout, so the box is open only there. The split control
    // also needs the split turned on: in that layout with the split off, the box is open and the
    // control closed.
    fUseSplit->SetEnabled(splitLayout);
    ShowBool(fUseSplit.Get(), slider.HasTitleSplit());
    fSplit->SetEnabled(splitLayout && slider.HasTitleSplit());
    float split[2];
    slider.GetTitleSplit(split[0], split[1]);
    ShowTypedValue(fSplit.Get(), kGWTypeVector2, split);
}

void TVLLinearSliderPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                             std::unique_ptr<TVLPropertyCommand>& command)
{
    using namespace VLPanel;
    TGWBasicSliderPart& slider = SliderOf(part);
    // The linear command is requested before the base class runs, under the same command number,
    // so that the base class receives a command that already has the linear members.
    auto& made =
        VLPropertyCommandOf<TVLLinearSliderPropertyCommand>(command, kVLCmdSliderProperties, handler, part);
    for (int32 i = 0; i < 3; ++i)
        made.railImages[i] = int16(IntOf(fRails[i].Get()));
    made.scaleKind = ValueOfRadio(kScaleRadios, *fScale.Get());
    made.constrain = BoolOf(fConstrain.Get());
    // The travel limits are converted by the slider as it stands now, the same units in which
    // loading showed them.
    made.travelMinimum = slider.FromDisplayValue(RealOf(fTravelMinimum.Get()));
    made.travelMaximum = slider.FromDisplayValue(RealOf(fTravelMaximum.Get()));
    made.useSplit = BoolOf(fUseSplit.Get());
    fSplit->GetValue(made.split, kGWTypeVector2);
    TVLSliderPEP::MakePropertyCommand(part, handler, command);
}

void TVLLinearSliderPropertyCommand::SwapValues()
{
    // The shared values are swapped first, so the range read further down is the new one.
    TVLSliderPropertyCommand::SwapValues();
    auto& slider = VLPanelPartOf<TGWLinearSliderPart>(GetPart(), kSource, __LINE__);
    int16 formerRails[3];
    // Reading and setting can share a loop here, because the old id of a rail is saved just before
    // it is replaced.
    for (int32 i = 0; i < 3; ++i) {
        formerRails[i] = slider.GetRailSkinID(i + 1);
        slider.SetRailSkinID(i + 1, railImages[i]);
    }
    std::copy(formerRails, formerRails + 3, railImages);
    slider.LoadBodies();
    VLPanel::Exchange(scaleKind, [&] { return slider.GetScaleKind(); }, [&](int32 v) { slider.SetScaleKind(v); });

    // The travel limits stay inside the range the slider has now; a reversed pair is the range.
    const float low = slider.GetMinimum();
    const float high = slider.GetMaximum();
    // A limit outside the range moves to its own end of it. In a range of 0 to 10, travel 2 to 20
    // becomes 2 to 10, and 20 to 30 becomes 0 to 10.
    float from = travelMinimum < low || travelMinimum > high ? low : travelMinimum;
    float to = travelMaximum < low || travelMaximum > high ? high : travelMaximum;
    // The order is tested on the limits as typed, not on the corrected ones: 8 to 3 lies inside 0
    // to 10 but is reversed, so the travel becomes 0 to 10.
    if (travelMaximum < travelMinimum) {
        from = low;
        to = high;
    }
    // The old sub-range is read before SetSubRange replaces it, and the members are overwritten
    // only after from, to and constrain have been used.
    const uint8 formerConstrain = slider.HasSubRange();
    const float formerFrom = slider.GetSubRangeMinimum();
    const float formerTo = slider.GetSubRangeMaximum();
    slider.SetSubRange(constrain != 0, from, to);
    constrain = formerConstrain;
    travelMinimum = formerFrom;
    travelMaximum = formerTo;

    const uint8 formerUseSplit = slider.HasTitleSplit();
    float formerSplit[2];
    // The old split pair goes into a local array, since split still holds the pair to be set.
    slider.GetTitleSplit(formerSplit[0], formerSplit[1]);
    slider.SetTitleSplit(useSplit != 0, split[0], split[1]);
    useSplit = formerUseSplit;
    std::copy(formerSplit, formerSplit + 2, split);
    // The layout is done once at the end, when rails, scale, travel and split all have their new
    // values.
    slider.LayoutSlider();
}

// ---- Circular slider ---------------------------------------------------------------------------

TVLCircularSliderPEP::TVLCircularSliderPEP() = default;

TVLCircularSliderPEP::~TVLCircularSliderPEP() = default;

const char* TVLCircularSliderPEP::GetClassName() const
{
    return "TVLCircularSliderPEP";
}

// Accepting only a circular slider here is enough to make the shared loading and command code work
// for this kind.
TGWBasicSliderPart& TVLCircularSliderPEP::SliderOf(TGWLeafPart& part)
{
    return VLPanelPartOf<TGWCircularSliderPart>(part, kSource, __LINE__);
}

// Adds its own panel after the shared one but looks up no controls in it.
void TVLCircularSliderPEP::AddGroups()
{
    TVLSliderPEP::AddGroups();
    AddPanel(kVLCircularSliderGroupID, "Circular Sld");
}
