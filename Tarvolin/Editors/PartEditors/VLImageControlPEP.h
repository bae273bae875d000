// The panel of image controls: the sticky and toggle flags and one row per state image, in the
// order a person reads them (unpressed states, pressed states, disabled).
#pragma once

#include "QRImageRef.h"
#include "VLPropertyPanel.h"

class TGWScrollPart;
class TVLImageInfoNode;

constexpr int32 kVLCmdImageControlProperties = 23131;
constexpr int16 kVLImageControlGroupID = 140;
constexpr int32 kVLStateImageCount = 7;

// The rows in panel order: row id, title, state index.
struct TVLStateImageRow {
    TQRFourCC id;
    const char* title;
    int32 state;
};
extern const TVLStateImageRow kVLStateImageRows[kVLStateImageCount];

class TVLImageControlPEP final : public TVLPartEditorPlugin {
public:
    TVLImageControlPEP();
    ~TVLImageControlPEP() override;

    const char* GetClassName() const override;
    // A part that is no image control: 0x80010005.
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWCheckboxPart> fSticky, fToggles;
    TQRCountedPtr<TGWScrollPart> fRowList;
    TQRCountedPtr<TVLImageInfoNode> fRows[kVLStateImageCount];
};

class TVLImageControlPropertyCommand final : public TVLPropertyCommand {
public:
    using TVLPropertyCommand::TVLPropertyCommand;

    uint8 sticky = 0;
    uint8 toggles = 0;
    // By state index.
    TQRImageRef images[kVLStateImageCount];

protected:
    void SwapValues() override;
};
