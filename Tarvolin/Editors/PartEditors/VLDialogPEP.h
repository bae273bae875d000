// The dialog's panel: its OK and cancel ids, the standard buttons and its own buttons
// ("Dialog" group), on top of the window panel; and the dialog button's panel, its number on
// top of the text button panel.
#pragma once

#include "VLTextButtonPEP.h"
#include "VLWindowPEP.h"

#include <vector>

class TGWListPart;
struct TGWListNotification;

constexpr int32 kVLCmdDialogProperties = 23186;
constexpr int32 kVLCmdDialogButtonProperties = 23276;
constexpr int16 kVLDialogGroupID = 146;
constexpr int16 kVLDialogButtonGroupID = 150;

class TVLDialogPEP : public TVLWindowPEP {
public:
    TVLDialogPEP();
    ~TVLDialogPEP() override;

    const char* GetClassName() const override;
    // A part that is no dialog: 0x80010005.
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

protected:
    void AddGroups() override;

private:
    bool Sent(IGWHandler* sender, TGWLeafPart* control) const noexcept;
    void ApplyEnabling();
    void AddButton();
    void DeleteButton();
    void DrawRow(const TGWListNotification& row);

    TQRCountedPtr<TGWEditTextPart> fOKID, fCancelID, fNewTitle, fNewID;
    TQRCountedPtr<TGWCheckboxPart> fUseDefault;
    TQRCountedPtr<TGWListPart> fList;
    TQRCountedPtr<TGWLeafPart> fAdd, fDelete;
    // The dialog's own buttons as edited, one title and one id each.
    std::vector<TQRString255> fTitles;
    std::vector<int32> fIDs;
    // What the group showed after loading (the enabling rule's ids among it): while it still
    // shows that, an apply keeps the dialog's ids as they were read.
    struct TShown {
        int32 okID = 0;
        int32 cancelID = 0;
        bool useDefault = false;
        std::vector<TQRString255> titles;
        std::vector<int32> ids;
        bool Same(const TShown& other) const;
    } fLoaded;
    TShown Shown();
};

class TVLDialogPropertyCommand : public TVLWindowPropertyCommand {
public:
    using TVLWindowPropertyCommand::TVLWindowPropertyCommand;

    int32 okID = 0;
    int32 cancelID = 0;
    uint8 useDefault = 0;
    std::vector<TQRString255> titles;
    std::vector<int32> ids;

protected:
    void SwapValues() override;
};

class TVLDialogButtonPEP : public TVLTextButtonPEP {
public:
    TVLDialogButtonPEP();
    ~TVLDialogButtonPEP() override;

    const char* GetClassName() const override;
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWEditTextPart> fResultID;
};

class TVLDialogButtonPropertyCommand : public TVLTextButtonPropertyCommand {
public:
    using TVLTextButtonPropertyCommand::TVLTextButtonPropertyCommand;

    int32 resultID = 0;

protected:
    void SwapValues() override;
};
