// The colour part's panel: its colour and its two flags, in one command.
#pragma once

#include "VLPropertyPanel.h"

class TGWColorPart;

constexpr int32 kVLCmdColorProperties = 23196;

class TVLColorPEP : public TVLPartEditorPlugin {
public:
    TVLColorPEP();
    ~TVLColorPEP() override;
    const char* GetClassName() const override;
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

protected:
    void AddGroups() override;

private:
    // Counted references keep these parts alive as long as the panel points at them; each one is
    // null until it is assigned.
    TQRCountedPtr<TGWColorPart> fColor;
    TQRCountedPtr<TGWCheckboxPart> fChooser, fSwatch;
};

class TVLColorPropertyCommand : public TVLPropertyCommand {
public:
    using TVLPropertyCommand::TVLPropertyCommand;

    // The inherited constructors take none of these values, so a new command starts with every
    // colour component at zero and both flags clear until its maker fills them in.
    TQRRGB48 color = {0, 0, 0};
    uint8 chooser = 0;
    uint8 swatch = 0;

protected:
    void SwapValues() override;
};
