/*
 * Keeps an array of ids in step with a list that shows one row per id and edits it through one
 * field and three buttons. The list rows carry no text: the list asks for each row by message and
 * the id at that index is drawn, so only the row count has to match the array. List and field are
 * bound in AfterRead and let go in Detach; without them button messages just pass to the base
 * class.
 */
#include "VLUpdateMembersInterface.h"

#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "QRPort.h"
#include "VLPartLookup.h"

namespace {

constexpr const char* kSource = "Editors/Support/VLUpdateMembersInterface";

} // namespace

TVLUpdateMembersInterface::TVLUpdateMembersInterface()
{
    fMembers.SetGrowth(8);
}

TVLUpdateMembersInterface::~TVLUpdateMembersInterface() = default;

void TVLUpdateMembersInterface::Create(TQRCountedPtr<TVLUpdateMembersInterface>& out)
{
    QRNewCounted<TVLUpdateMembersInterface>(out);
}

const char* TVLUpdateMembersInterface::GetClassName() const
{
    return kVLUpdateMembersInterfaceClassName;
}

void TVLUpdateMembersInterface::AfterRead(TQRStream& stream)
{
    TGWNodePart::AfterRead(stream);
    fList = VLRequiredPart<TGWListPart>(*this, kVLPartMemberList, kSource, __LINE__);
    fItem = VLRequiredPart<TGWEditTextPart>(*this, kVLPartMemberItem, kSource, __LINE__);
}

void TVLUpdateMembersInterface::Detach()
{
    // The base Detach may drop the last outside reference, and the fields are still written after
    // it.
    TQRCountedPtr<TVLUpdateMembersInterface> keep(this);
    TGWNodePart::Detach();
    fList = nullptr;
    fItem = nullptr;
}

void TVLUpdateMembersInterface::SetMembers(const TQRArray<int32>& ids)
{
    // GetMembers hands out the array itself, so a caller may pass it back here; it is then not
    // assigned to itself.
    if (&ids != &fMembers && !fMembers.Assign(ids))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    if (!fList)
        return;
    // Only the number of rows is matched: with 5 rows and 3 ids, 2 rows go from the top, and the
    // final Invalidate redraws the others with their new ids.
    const int32 rows = fList->GetRowCount();
    const int32 wanted = int32(fMembers.GetCount());
    if (rows > wanted)
        fList->RemoveRows(0, rows - wanted, false);
    else if (rows < wanted)
        fList->InsertRows(0, wanted - rows, false);
    fList->Invalidate();
}

bool TVLUpdateMembersInterface::SelectedMember(int32& row)
{
    row = 0;
    // A selected row past the last id counts as no selection, so callers can index the array with
    // the result.
    return fList && fList->FindNextSelected(row) && row < int32(fMembers.GetCount());
}

bool TVLUpdateMembersInterface::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    IGWHandler* list = fList.Get();
    if (type == kGWMsgListRow && list && sender == list && data) {
        DrawRow(*static_cast<const TGWListNotification*>(data));
        return true;
    }
    auto* part = dynamic_cast<TGWLeafPart*>(sender);
    if (type != kGWMsgActivated || !part || !fList || !fItem)
        return TGWNodePart::HandleMessage(type, sender, data);
    TQRCountedPtr<TVLUpdateMembersInterface> keep(this);
    int32 row = 0;
    if (part == fList.Get()) {
        if (SelectedMember(row))
            fItem->SetIntValue(fMembers[uint32(row)]);
    } else if (part->GetID() == kVLPartAddMember) {
        // The rows are drawn by index, so one more row anywhere shows the appended member.
        if (fMembers.Append(fItem->GetIntValue()))
            fList->InsertRows(0, 1, true);
    } else if (part->GetID() == kVLPartChangeMember) {
        if (SelectedMember(row)) {
            fMembers[uint32(row)] = fItem->GetIntValue();
            fList->Invalidate();
        }
    } else if (part->GetID() == kVLPartRemoveMember) {
        if (SelectedMember(row)) {
            // The id goes before its row; if the list draws in between, DrawRow ignores the index
            // that is now past the end.
            fMembers.RemoveRange(uint32(row), 1);
            fList->RemoveRows(row, 1, true);
        }
    }
    return TGWNodePart::HandleMessage(type, sender, data);
}

void TVLUpdateMembersInterface::DrawRow(const TGWListNotification& row)
{
    if (row.kind != kGWListDrawRow || row.row < 0 || row.row >= int32(fMembers.GetCount()) || !row.port)
        return;
    TQRString15 text;
    text.AssignNumber(fMembers[uint32(row.row)]);
    row.port->DrawText(row.rect, text, kQRAlignCenter, kQRTextSingleLine | kQRTextCenteredLine);
}

void VLRegisterUpdateMembersParts()
{
    GWRegisterPart<TVLUpdateMembersInterface>(kVLUpdateMembersInterfaceClassName);
}
