// The editable list of the part ids a control notifies of its value changes: a list with one
// id per row, a field for one id and the buttons that add, change and remove. The scroll bar
// and scroll part panels hold it as 'UMBN', give it the part's ids and read them back.
#pragma once

#include "GWNodePart.h"
#include "QRArray.h"

class TGWEditTextPart;
class TGWListPart;
struct TGWListNotification;

constexpr const char* kVLUpdateMembersInterfaceClassName = "TVLUpdateMembersInterface";
constexpr TQRFourCC kVLPartUpdateMembers = 'UMBN';
constexpr TQRFourCC kVLPartMemberList = 'UMbr';
constexpr TQRFourCC kVLPartMemberItem = 'UItm';
constexpr TQRFourCC kVLPartAddMember = 'AddI';
constexpr TQRFourCC kVLPartChangeMember = 'ChgI';
constexpr TQRFourCC kVLPartRemoveMember = 'RmvI';

class TVLUpdateMembersInterface final : public TGWNodePart {
public:
    TVLUpdateMembersInterface();
    ~TVLUpdateMembersInterface() override;
    static void Create(TQRCountedPtr<TVLUpdateMembersInterface>& out);

    const char* GetClassName() const override;
    // 'UMbr' and 'UItm' are bound; a missing one: 0x80010005.
    void AfterRead(TQRStream& stream) override;
    void Detach() override;
    // The buttons and the list's choice (the message then goes on up), and the rows' drawing.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    // A copy of the ids, one row each.
    void SetMembers(const TQRArray<int32>& ids);
    const TQRArray<int32>& GetMembers() const noexcept { return fMembers; }

private:
    // The selected row when it holds a member.
    bool SelectedMember(int32& row);
    void DrawRow(const TGWListNotification& row);

    TQRCountedPtr<TGWListPart> fList;
    TQRCountedPtr<TGWEditTextPart> fItem;
    TQRArray<int32> fMembers;
};

void VLRegisterUpdateMembersParts();
