// The panel of edit texts: the value, the kind of value (any text, integer, real, four-character
// code), justification, length, range and the fit flag. The command carries the whole text-info
// record and the value in the form its kind needs.
#pragma once

#include "GWEditTextPart.h"
#include "VLPropertyPanel.h"

class TGWRadioCluster;

constexpr int32 kVLCmdEditTextProperties = 23126;
constexpr int16 kVLEditTextGroupID = 131;

// Radios of 'TxtT' and 'Just'.
constexpr TQRFourCC kVLRadioAnyText = 'AnyT';
constexpr TQRFourCC kVLRadioInteger = 'IntT';
constexpr TQRFourCC kVLRadioReal = 'FltT';
constexpr TQRFourCC kVLRadioJustifyLeft = 'JstL';
constexpr TQRFourCC kVLRadioJustifyCenter = 'JstC';
constexpr TQRFourCC kVLRadioJustifyRight = 'JstR';
constexpr TQRFourCC kVLRadioJustifyDefault = 'JstD';

// The radio of a kind (0-3) or a justification (1, 2, 4, 8); 0 for any other value.
TQRFourCC VLKindRadio(int32 kind) noexcept;
TQRFourCC VLJustifyRadio(int32 justification) noexcept;

class TVLEditTextPEP final : public TVLPartEditorPlugin {
public:
    TVLEditTextPEP();
    ~TVLEditTextPEP() override;

    const char* GetClassName() const override;
    // A part that is no edit text: 0x80010005.
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;
    // A new kind chosen in 'TxtT' shows 'ETtl' again in that kind's form; the panel keeps the
    // message.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWEditTextPart> fValue, fMaxLength, fMinimum, fMaximum;
    TQRCountedPtr<TGWRadioCluster> fKind, fJustify;
    TQRCountedPtr<TGWCheckboxPart> fRange, fCode, fMultiLine, fFitToText;
    // What the clusters showed after the last load: a part value no radio stands for leaves the
    // cluster as it was, and while it stays so the part's own value is kept.
    int32 fKindShown = 0;
    int32 fJustifyShown = 0;
    bool fKindUnknown = false;
    bool fJustifyUnknown = false;
};

class TVLEditTextPropertyCommand final : public TVLPropertyCommand {
public:
    using TVLPropertyCommand::TVLPropertyCommand;

    TGWTextInfo info;
    // The value by the kind; or, with `exactText`, the text itself, whatever the kind (a value
    // the user left alone, and every undo), so that a number's own spelling ("", "007") stays.
    int32 integer = 0;
    float real = 0;
    TQRHeapString text;
    bool exactText = false;
    uint8 fitToText = 0;

protected:
    void SwapValues() override;
};
