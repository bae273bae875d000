// The panels of the two sliders. Both share the slider group (title, range, up to three thumbs
// and their images, snap, display kind, layout, decimals); the linear slider adds its rails,
// scale, travel limits and the split of title and value, the circular slider an empty group.
// Values are shown in display units and converted back with the display kind the part has.
#pragma once

#include "QRString.h"
#include "VLPropertyPanel.h"

#include <vector>

class TGWBasicSliderPart;
class TGWEditTextPart;
class TGWLinearSliderPart;
class TGWRadioCluster;

constexpr int32 kVLCmdSliderProperties = 23191;
constexpr int16 kVLSliderGroupID = 147;
constexpr int16 kVLLinearSliderGroupID = 148;
constexpr int16 kVLCircularSliderGroupID = 149;

// The thumb count radios of 'SNbT'.
constexpr TQRFourCC kVLRadioOneThumb = 'RTh1';
constexpr TQRFourCC kVLRadioTwoThumbs = 'RTh2';
constexpr TQRFourCC kVLRadioThreeThumbs = 'RTh3';

class TVLSliderPEP : public TVLPartEditorPlugin {
public:
    TVLSliderPEP();
    ~TVLSliderPEP() override;

    // A part that is no slider of the panel's kind: 0x80010005.
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;
    // A thumb count chosen in 'SNbT' enables the value fields of the thumbs it has; the message
    // goes on.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

protected:
    void AddGroups() override;
    // The part as the slider class the panel is for.
    virtual TGWBasicSliderPart& SliderOf(TGWLeafPart& part) = 0;

private:
    void EnableThumbFields(TQRFourCC chosen);

    TQRCountedPtr<TGWEditTextPart> fTitle, fMinimum, fMaximum, fSnap, fDecimals;
    TQRCountedPtr<TGWEditTextPart> fValues[3];
    TQRCountedPtr<TGWEditTextPart> fImages[3];
    TQRCountedPtr<TGWRadioCluster> fCount, fDisplayKind, fPosition;
    // A part with more thumbs than a radio stands for keeps its count (and the thumbs beyond
    // the third) while 'SNbT' is left without a choice.
    int32 fCountShown = 0;
};

class TVLLinearSliderPEP final : public TVLSliderPEP {
public:
    TVLLinearSliderPEP();
    ~TVLLinearSliderPEP() override;

    const char* GetClassName() const override;
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

protected:
    void AddGroups() override;
    TGWBasicSliderPart& SliderOf(TGWLeafPart& part) override;

private:
    TQRCountedPtr<TGWEditTextPart> fRails[3];
    TQRCountedPtr<TGWEditTextPart> fTravelMinimum, fTravelMaximum;
    TQRCountedPtr<TGWRadioCluster> fScale;
    TQRCountedPtr<TGWCheckboxPart> fConstrain, fUseSplit;
    TQRCountedPtr<TGWLinearSliderPart> fSplit;
};

class TVLCircularSliderPEP final : public TVLSliderPEP {
public:
    TVLCircularSliderPEP();
    ~TVLCircularSliderPEP() override;

    const char* GetClassName() const override;

protected:
    void AddGroups() override;
    TGWBasicSliderPart& SliderOf(TGWLeafPart& part) override;
};

// The slider model's record; the circular slider's command is this one.
class TVLSliderPropertyCommand : public TVLPropertyCommand {
public:
    using TVLPropertyCommand::TVLPropertyCommand;

    TQRHeapString title;
    float minimum = 0;
    float maximum = 0;
    float values[3] = {};
    // The thumbs beyond the third, kept as they are.
    std::vector<float> further;
    int32 thumbCount = 1;
    float snap = 0;
    int16 thumbImages[3] = {};
    int32 displayKind = 0;
    int32 decimals = 0;
    int32 displayPosition = 0;

protected:
    void SwapValues() override;
};

class TVLLinearSliderPropertyCommand final : public TVLSliderPropertyCommand {
public:
    using TVLSliderPropertyCommand::TVLSliderPropertyCommand;

    int16 railImages[3] = {};
    int32 scaleKind = 0;
    uint8 constrain = 0;
    float travelMinimum = 0;
    float travelMaximum = 0;
    uint8 useSplit = 0;
    float split[2] = {};

protected:
    void SwapValues() override;
};
