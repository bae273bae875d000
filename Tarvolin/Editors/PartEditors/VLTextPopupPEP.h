// The text popup's panel: its own title, its menu, whether it shows the menu's title in place
// of its own (its own title field is then off), and whether it draws the chosen item.
#pragma once

#include "VLPropertyPanel.h"

constexpr int32 kVLCmdTextPopupProperties = 23166;

class TVLTextPopupPEP : public TVLPartEditorPlugin {
public:
    TVLTextPopupPEP();
    ~TVLTextPopupPEP() override;
    const char* GetClassName() const override;
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;
    // A click on 'MnuT' turns the title field off or on, and goes on up.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWEditTextPart> fTitle, fMenuID;
    TQRCountedPtr<TGWCheckboxPart> fUseMenuTitle, fDrawChosen;
};

class TVLTextPopupPropertyCommand : public TVLPropertyCommand {
public:
    using TVLPropertyCommand::TVLPropertyCommand;

    TQRHeapString title;
    int32 menuID = 0;
    uint8 useMenuTitle = 0;
    uint8 drawChosen = 0;

protected:
    // The text style is left alone: the font palette sets it.
    void SwapValues() override;
};
