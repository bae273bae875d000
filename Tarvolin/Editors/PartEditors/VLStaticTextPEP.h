// The static text's panel: its text, its justification and truncation (two radio clusters that
// rebuild 'Just' between them), its wrap flag and its colour.
#pragma once

#include "VLPropertyPanel.h"

class TGWRadioCluster;
class TGWColorPart;

constexpr int32 kVLCmdStaticTextProperties = 23156;

class TVLStaticTextPEP : public TVLPartEditorPlugin {
public:
    TVLStaticTextPEP();
    ~TVLStaticTextPEP() override;
    const char* GetClassName() const override;
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWEditTextPart> fText;
    TQRCountedPtr<TGWRadioCluster> fJustification, fTruncation;
    TQRCountedPtr<TGWCheckboxPart> fWrap;
    TQRCountedPtr<TGWColorPart> fColor;
};

class TVLStaticTextPropertyCommand : public TVLPropertyCommand {
public:
    using TVLPropertyCommand::TVLPropertyCommand;

    TQRHeapString text;
    int32 justification = 0;
    uint8 wrap = 0;
    TQRRGB48 color = {0, 0, 0};

protected:
    void SwapValues() override;
};

// The radio of the cluster that is on, or 0; and the cluster showing the radio of the id alone
// (none for an id no radio has).
TQRFourCC VLChosenRadio(TGWRadioCluster& cluster);
void VLShowRadio(TGWRadioCluster& cluster, TQRFourCC id);
