// The panels of the two scrolling controls: the scroll bar's value, range, steps and fixed
// thumb, and the scroll part's directions, steps and unused area; both edit the list of parts
// the control notifies through the update-members list 'UMBN'.
#pragma once

#include "QRArray.h"
#include "VLImagePEP.h"

class TVLUpdateMembersInterface;

constexpr int32 kVLCmdScrollbarProperties = 23151;
constexpr int32 kVLCmdScrollProperties = 23146;
constexpr int16 kVLScrollbarGroupID = 137;
constexpr int16 kVLScrollGroupID = 136;

class TVLScrollbarPEP final : public TVLPartEditorPlugin {
public:
    TVLScrollbarPEP();
    ~TVLScrollbarPEP() override;

    const char* GetClassName() const override;
    // A part that is no scroll bar: 0x80010005.
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWEditTextPart> fValue, fMinimum, fMaximum, fPageStep, fArrowStep;
    TQRCountedPtr<TGWCheckboxPart> fFixed;
    TQRCountedPtr<TVLUpdateMembersInterface> fMembers;
};

class TVLScrollbarPropertyCommand final : public TVLPropertyCommand {
public:
    TVLScrollbarPropertyCommand(int32 number, TGWCommandHandler* handler, TGWLeafPart& part);

    int32 value = 0;
    int32 minimum = 0;
    int32 maximum = 0;
    int32 arrowStep = 0;
    int32 pageStep = 0;
    uint8 fixed = 0;
    TQRArray<int32> members;

protected:
    void SwapValues() override;
};

class TVLScrollPEP final : public TVLNodePEP {
public:
    TVLScrollPEP();
    ~TVLScrollPEP() override;

    const char* GetClassName() const override;
    // A part that is no scroll part: 0x80010005.
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWCheckboxPart> fScrollsAcross, fScrollsDown, fEraseUnused;
    TQRCountedPtr<TGWEditTextPart> fStepAcross, fStepDown;
    TQRCountedPtr<TVLUpdateMembersInterface> fMembers;
};

class TVLScrollPropertyCommand final : public TVLNodePropertyCommand {
public:
    TVLScrollPropertyCommand(int32 number, TGWCommandHandler* handler, TGWLeafPart& part);

    TQRPoint increment = {1, 1};
    // The boxes: scrolling across and down are the inverse of the part's fixed flags.
    uint8 scrollsAcross = 0;
    uint8 scrollsDown = 0;
    uint8 eraseUnused = 0;
    TQRArray<int32> members;

protected:
    void SwapValues() override;
};
