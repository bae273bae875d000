#include "VLEditTextPEP.h"

#include <cstring>

#include "GWCheckboxPart.h"
#include "GWMessages.h"
#include "GWRadioCluster.h"
#include "QRException.h"
#include "VLPanelPartOf.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

struct TRadioValue {
    TQRFourCC radio;
    int32 value;
};
constexpr TRadioValue kJustifications[] = {
    {kVLRadioJustifyLeft, 1},
    {kVLRadioJustifyCenter, kGWTextJustifyCenter},
    {kVLRadioJustifyRight, kGWTextJustifyRight},
    {kVLRadioJustifyDefault, 8},
};

TGWEditTextPart& EditTextOf(TGWLeafPart& part)
{
    return VLPanelPartOf<TGWEditTextPart>(part, kSource, __LINE__);
}

// The text read with the rules of a code field, whatever the field that shows it: an apostrophe
// form gives its characters, digits alone the number. A code field of its own reads it, so the
// rules are the field's.
int32 CodeOfText(const TQRString& text)
{
    TQRCountedPtr<TGWEditTextPart> reader;
    TGWEditTextPart::New(reader);
    TGWTextInfo info = reader->GetInfo();
    info.kind = kGWTextKindCode;
    reader->SetTextInfo(info);
    reader->SetStringValue(text);
    const int32 code = reader->GetCodeValue();
    reader->Detach();
    return code;
}

// 'ETtl' is a text field: its real value is what was last typed or set as a real, not what a
// text set by code reads as. The text is read here, with the decimal separator in force.
float RealOfText(const TGWEditTextPart& field)
{
    return float(field.GetText().ToFloat());
}

// The cluster's radio for the value, without its change message; false (the cluster as it was)
// when no radio stands for it.
bool ShowRadio(TGWRadioCluster& cluster, TQRFourCC radio)
{
    if (radio == 0)
        return false;
    const int32 id = int32(radio);
    cluster.SetValue(&id, kGWTypeLong, true, false);
    return true;
}

} // namespace

TQRFourCC VLKindRadio(int32 kind) noexcept
{
    switch (kind) {
    case kGWTextKindText: return kVLRadioAnyText;
    case kGWTextKindInteger:
    case kGWTextKindCode: return kVLRadioInteger;
    case kGWTextKindReal: return kVLRadioReal;
    default: return 0;
    }
}

TQRFourCC VLJustifyRadio(int32 justification) noexcept
{
    for (const TRadioValue& row : kJustifications) {
        if (row.value == justification)
            return row.radio;
    }
    return 0;
}

TVLEditTextPEP::TVLEditTextPEP() = default;

TVLEditTextPEP::~TVLEditTextPEP() = default;

const char* TVLEditTextPEP::GetClassName() const
{
    return "TVLEditTextPEP";
}

void TVLEditTextPEP::AddGroups()
{
    using VLPanel::Control;
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(kVLEditTextGroupID, "Edit Text");
    fValue = Control<TGWEditTextPart>(group, 'ETtl', kSource, __LINE__);
    fKind = Control<TGWRadioCluster>(group, 'TxtT', kSource, __LINE__);
    fJustify = Control<TGWRadioCluster>(group, 'Just', kSource, __LINE__);
    fMaxLength = Control<TGWEditTextPart>(group, 'MaxL', kSource, __LINE__);
    fRange = Control<TGWCheckboxPart>(group, 'Rang', kSource, __LINE__);
    fMinimum = Control<TGWEditTextPart>(group, 'MinV', kSource, __LINE__);
    fMaximum = Control<TGWEditTextPart>(group, 'MaxV', kSource, __LINE__);
    fCode = Control<TGWCheckboxPart>(group, 'Four', kSource, __LINE__);
    fMultiLine = Control<TGWCheckboxPart>(group, 'Mult', kSource, __LINE__);
    fFitToText = Control<TGWCheckboxPart>(group, 'FilP', kSource, __LINE__);
}

void TVLEditTextPEP::LoadFromPart(TGWLeafPart& part)
{
    using namespace VLPanel;
    TGWEditTextPart& edit = EditTextOf(part);
    TVLPartEditorPlugin::LoadFromPart(part);
    const TGWTextInfo info = edit.GetInfo();
    ShowText(fValue.Get(), edit.GetText());
    if (info.kind == kGWTextKindText)
        fMultiLine->SetBoolValue(info.multiLine, false);
    else if (info.kind == kGWTextKindCode)
        ShowBool(fCode.Get(), true);
    fKindUnknown = !ShowRadio(*fKind.Get(), VLKindRadio(info.kind));
    fJustifyUnknown = !ShowRadio(*fJustify.Get(), VLJustifyRadio(info.justification));
    fKindShown = fKind->GetChosenID();
    fJustifyShown = fJustify->GetChosenID();
    ShowInt(fMaxLength.Get(), info.maxLength);
    ShowBool(fRange.Get(), info.rangeCheck);
    ShowReal(fMinimum.Get(), info.minimum);
    ShowReal(fMaximum.Get(), info.maximum);
    fFitToText->SetBoolValue(edit.IsFitToText(), false);
}

void TVLEditTextPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                         std::unique_ptr<TVLPropertyCommand>& command)
{
    using namespace VLPanel;
    TGWEditTextPart& edit = EditTextOf(part);
    auto& made = VLPropertyCommandOf<TVLEditTextPropertyCommand>(command, kVLCmdEditTextProperties, handler, part);
    // From the part's own record, so that the fields without a control stay.
    TGWTextInfo info = edit.GetInfo();
    // A kind or justification no radio stood for stays while its cluster is left alone.
    if (!fKindUnknown || fKind->GetChosenID() != fKindShown) {
        switch (fKind->GetChosenID()) {
        case kVLRadioReal: info.kind = kGWTextKindReal; break;
        case kVLRadioInteger: info.kind = BoolOf(fCode.Get()) ? kGWTextKindCode : kGWTextKindInteger; break;
        default: info.kind = kGWTextKindText; break;
        }
    }
    info.multiLine = info.kind == kGWTextKindText && BoolOf(fMultiLine.Get());
    if (!fJustifyUnknown || fJustify->GetChosenID() != fJustifyShown) {
        info.justification = 8;
        for (const TRadioValue& row : kJustifications) {
            if (row.radio == fJustify->GetChosenID())
                info.justification = row.value;
        }
    }
    info.maxLength = IntOf(fMaxLength.Get());
    info.rangeCheck = BoolOf(fRange.Get());
    info.minimum = RealOf(fMinimum.Get());
    info.maximum = RealOf(fMaximum.Get());
    made.info = info;
    // An untouched value keeps its text: as a number, an empty integer field would become "0".
    made.exactText = info.kind == edit.GetInfo().kind && fValue->GetText().Equals(edit.GetText());
    if (made.exactText)
        made.text.Assign(edit.GetText());
    else
        switch (info.kind) {
        case kGWTextKindText: TextOf(fValue.Get(), made.text); break;
        case kGWTextKindReal: made.real = RealOfText(*fValue.Get()); break;
        // A code is read from the text with the code rules: as a number, "'Titl'" would be 0.
        case kGWTextKindCode: made.integer = CodeOfText(fValue->GetText()); break;
        default: made.integer = IntOf(fValue.Get()); break;
        }
    made.fitToText = BoolOf(fFitToText.Get());
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

bool TVLEditTextPEP::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    IGWHandler* kind = fKind.Get();
    if (type != kGWMsgActivated || !kind || sender != kind)
        return TVLPartEditorPlugin::HandleMessage(type, sender, data);
    using namespace VLPanel;
    if (fKind->GetChosenID() == kVLRadioReal)
        ShowReal(fValue.Get(), RealOfText(*fValue.Get()));
    else if (fKind->GetChosenID() == kVLRadioInteger)
        ShowInt(fValue.Get(), IntOf(fValue.Get()));
    return true;
}

void TVLEditTextPropertyCommand::SwapValues()
{
    // A field that fits its text is never set smaller than its parent, but it may have been read
    // smaller: with fitting on, the exchanged size could not be given back. Fitting waits until
    // the whole exchange is done, so the size and value go exactly as recorded.
    TGWEditTextPart& edit = EditTextOf(GetPart());
    const uint8 formerFit = edit.IsFitToText();
    edit.SetFitToText(false);
    TVLPropertyCommand::SwapValues();
    const TGWTextInfo formerInfo = edit.GetInfo();
    TQRHeapString formerText;
    formerText.Assign(edit.GetText());
    edit.SetTextInfo(info);
    // The same text is not set again: its text ("" reads as 0) is kept as written.
    if (!exactText || !text.Equals(formerText)) {
        if (exactText || info.kind == kGWTextKindText)
            edit.SetStringValue(text);
        else if (info.kind == kGWTextKindReal)
            edit.SetRealValue(real);
        else
            edit.SetIntValue(integer);
    }
    edit.SetFitToText(fitToText != 0);
    info = formerInfo;
    fitToText = formerFit;
    text.Assign(formerText);
    exactText = true;
}
