// The text button's panel: its title (control 1) and its five style flags (controls 2 to 6).
// The dialog button's panel builds on it.
#pragma once

#include "GWTextButtonPart.h"
#include "VLPropertyPanel.h"

#include <array>

constexpr int32 kVLCmdTextButtonProperties = 23161;
constexpr int16 kVLTextButtonGroupID = 134;

class TVLTextButtonPEP : public TVLPartEditorPlugin {
public:
    TVLTextButtonPEP();
    ~TVLTextButtonPEP() override;
    const char* GetClassName() const override;
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

    static constexpr int32 kFlagCount = 5;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWEditTextPart> fTitle;
    std::array<TQRCountedPtr<TGWCheckboxPart>, kFlagCount> fFlags;
};

class TVLTextButtonPropertyCommand : public TVLPropertyCommand {
public:
    using TVLPropertyCommand::TVLPropertyCommand;

    TQRHeapString title;
    // Outline, return, escape, first, bold.
    TGWTextButtonPart::TStyle style;

protected:
    void SwapValues() override;
};
