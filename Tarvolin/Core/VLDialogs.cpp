/*
 * Runs two modal dialogs, one that edits an existing resource's id, name and attributes and one
 * that collects these and a type for a new resource. Both share a set of four attribute checkboxes
 * and the same id range check, made before the dialog may be accepted. The info dialog takes its
 * values by reference in Run and changes them only after a confirmed edit. The new-resource dialog
 * writes through pointers that the loader sets before RunModal, so the caller's variables must
 * outlive the dialog's use of them. A type travels as a four-character code, either picked from
 * the list or typed into the field.
 */
#include "VLDialogs.h"

#include "GWAlertService.h"
#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWPartRegistry.h"
#include "QRPort.h"
#include "VLEditor.h"
#include "VLPartLookup.h"

namespace {

constexpr const char* kSource = "VLDialogs";

struct TAttributeBox {
    TQRFourCC id;
    int32 bit;
};
// The position in this table is also the index into the boxes array, so Find, Show and Ticked
// agree only as long as all three walk it in the same order.
constexpr TAttributeBox kAttributeBoxes[4] = {
    {kVLPartPurgeable, kVLAttrPurgeable},
    {kVLPartPreload, kVLAttrPreload},
    {kVLPartLocked, kVLAttrLocked},
    {kVLPartProtected, kVLAttrProtected},
};
// Must name the same bits as the table, 0x3C in all. A table bit left out here could not be
// cleared in the info dialog, because its old value would be kept; an extra bit here would be lost
// on confirming. For example, attributes 0x42 with only the purgeable box ticked become 0x62.
constexpr int32 kBoxBits = kVLAttrPurgeable | kVLAttrPreload | kVLAttrLocked | kVLAttrProtected;

// The id field's value, or false after an alert when it lies outside 16 bits.
bool ResourceIDInRange(TGWEditTextPart& field)
{
    const int32 id = field.GetIntValue();
    if (id >= kVLMinResourceID && id <= kVLMaxResourceID)
        return true;
    GWShowAlert(TQRHeapString("The ID must lie between -32768 and 32767."));
    return false;
}

} // namespace

// ---- Attribute boxes -----------------------------------------------------------------------

void TVLAttributeBoxes::Find(TGWLeafPart& dialog)
{
    // Has to run before Show and Ticked, which use the boxes without a null check.
    for (size_t i = 0; i < std::size(kAttributeBoxes); ++i)
        boxes[i] = VLRequiredPart<TGWCheckboxPart>(dialog, kAttributeBoxes[i].id, kSource, __LINE__);
}

void TVLAttributeBoxes::Show(int32 attributes)
{
    for (size_t i = 0; i < std::size(kAttributeBoxes); ++i)
        boxes[i]->SetBoolValue((attributes & kAttributeBoxes[i].bit) != 0, false);
}

// Answers box bits only; a caller that must keep other attributes, such as the system heap bit,
// has to merge them itself.
int32 TVLAttributeBoxes::Ticked() const
{
    int32 bits = 0;
    for (size_t i = 0; i < std::size(kAttributeBoxes); ++i) {
        if (boxes[i]->GetBoolValue())
            bits |= kAttributeBoxes[i].bit;
    }
    return bits;
}

// ---- Info ----------------------------------------------------------------------------------

TVLInfoDlg::TVLInfoDlg() = default;

TVLInfoDlg::~TVLInfoDlg() = default;

void TVLInfoDlg::Create(TQRCountedPtr<TVLInfoDlg>& out)
{
    out.Adopt(new TVLInfoDlg);
}

const char* TVLInfoDlg::GetClassName() const
{
    return kVLInfoDialogClassName;
}

// True only when the dialog was confirmed and at least one value differs. Cancelling and
// confirming without a change both answer false and leave the arguments as they were.
bool TVLInfoDlg::Run(int32& id, TQRString& name, int32& attributes)
{
    fID = VLRequiredPart<TGWEditTextPart>(*this, kVLPartResourceID, kSource, __LINE__);
    fName = VLRequiredPart<TGWEditTextPart>(*this, kVLPartInfoName, kSource, __LINE__);
    fBoxes.Find(*this);
    fID->SetIntValue(id);
    fName->SetStringValue(name);
    fBoxes.Show(attributes);
    if (!RunModalDiscard())
        return false;
    const int32 newID = fID->GetIntValue();
    TQRString255 newName;
    fName->GetStringValue(newName);
    // The bits without a box are kept, so that confirming an untouched dialog changes nothing.
    const int32 newAttributes = (attributes & ~kBoxBits) | fBoxes.Ticked();
    if (newID == id && newAttributes == attributes && newName.Equals(name))
        return false;
    id = newID;
    name.Assign(newName);
    attributes = newAttributes;
    return true;
}

// The range check comes first, so after its alert the base class is not asked. Before Run has
// found the id field there is nothing to check.
bool TVLInfoDlg::CanAccept()
{
    return (!fID || ResourceIDInRange(*fID.Get())) && TGWDialogoidPart::CanAccept();
}

// ---- New resource --------------------------------------------------------------------------

TVLNewDlg::TVLNewDlg() = default;

TVLNewDlg::~TVLNewDlg() = default;

void TVLNewDlg::Create(TQRCountedPtr<TVLNewDlg>& out)
{
    out.Adopt(new TVLNewDlg);
}

const char* TVLNewDlg::GetClassName() const
{
    return kVLNewDialogClassName;
}

// Stores the pointers without taking ownership; a null pointer means that result is not wanted and
// is skipped.
void TVLNewDlg::SetResults(TQRFourCC* type, int32* id, TQRString* name, int32* attributes) noexcept
{
    fTypeOut = type;
    fIDOut = id;
    fNameOut = name;
    fAttributesOut = attributes;
}

void TVLNewDlg::FindParts()
{
    fTypeList = VLRequiredPart<TGWListPart>(*this, kVLPartNewTypeList, kSource, __LINE__);
    fTypeCode = VLRequiredPart<TGWEditTextPart>(*this, kVLPartNewTypeCode, kSource, __LINE__);
    fID = VLRequiredPart<TGWEditTextPart>(*this, kVLPartResourceID, kSource, __LINE__);
    fName = VLRequiredPart<TGWEditTextPart>(*this, kVLPartNewName, kSource, __LINE__);
    fBoxes.Find(*this);
}

// The parts are found first because everything below uses them, and the types are gathered before
// the rows are inserted because a row is drawn from the entry of the same index. Of the caller's
// values only the id is shown as a starting value.
bool TVLNewDlg::RunModal(int32& resultID)
{
    FindParts();
    fTypes.Clear();
    fTypes.SetGrowth(8);
    VLGetCreatableTypes(fTypes);
    fTypeList->RemoveRows(0, fTypeList->GetRowCount(), false);
    fTypeList->InsertRows(0, int32(fTypes.GetCount()), false);
    fTypeList->SelectAll(false, false);
    if (fTypes.GetCount() > 0)
        fTypeList->SetRowSelected(0, true, false);
    ChooseRow(0);
    if (fIDOut)
        fID->SetIntValue(*fIDOut);
    fTypeList->Invalidate();
    return TGWDialogoidPart::RunModal(resultID);
}

// Writes the type at once, not on acceptance, so the caller's type may have changed even when the
// dialog is cancelled. With no creatable types, row 0 is out of range and nothing happens.
void TVLNewDlg::ChooseRow(int32 row)
{
    if (row < 0 || uint32(row) >= fTypes.GetCount())
        return;
    if (fTypeOut)
        *fTypeOut = TQRFourCC(fTypes[uint32(row)]);
    TQRString63 code;
    code.AssignType(fTypes[uint32(row)], true);
    fTypeCode->SetStringValue(code);
}

bool TVLNewDlg::CanAccept()
{
    if (fTypeCode) {
        TQRString255 code;
        fTypeCode->GetStringValue(code);
        // Empty text gives 0. A single blank passes, as it becomes 0x20202020.
        if (VLTypeCodeFromText(code) == 0) {
            GWShowAlert(TQRHeapString("The type needs at least one character."));
            return false;
        }
    }
    return (!fID || ResourceIDInRange(*fID.Get())) && TGWDialogoidPart::CanAccept();
}

// The base class decides first; if it refuses, no result is written here.
bool TVLNewDlg::Accept()
{
    if (!TGWDialogoidPart::Accept())
        return false;
    if (fAttributesOut)
        *fAttributesOut = fBoxes.Ticked();
    if (fIDOut)
        *fIDOut = fID->GetIntValue();
    if (fNameOut)
        fName->GetStringValue(*fNameOut);
    // Read from the field, not the selected row, so a code typed by hand replaces the one
    // ChooseRow stored.
    if (fTypeOut) {
        TQRString255 code;
        fTypeCode->GetStringValue(code);
        *fTypeOut = VLTypeCodeFromText(code);
    }
    return true;
}

bool TVLNewDlg::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    IGWHandler* list = fTypeList.Get();
    // The null test keeps a message without a sender from matching a list that has not been found
    // yet.
    if (list && sender == list) {
        if (type == kGWMsgActivated) {
            int32 row = 0;
            if (fTypeList->FindNextSelected(row))
                ChooseRow(row);
            return true;
        }
        // Row notifications of other kinds are also consumed here, without any drawing.
        if (type == kGWMsgListRow && data) {
            const auto& row = *static_cast<TGWListNotification*>(data);
            if (row.kind == kGWListDrawRow)
                DrawTypeRow(row);
            return true;
        }
    }
    return TGWDialogoidPart::HandleMessage(type, sender, data);
}

void TVLNewDlg::DrawTypeRow(const TGWListNotification& row)
{
    if (row.row < 0 || uint32(row.row) >= fTypes.GetCount() || !row.port)
        return;
    TQRPort& port = *row.port.Get();
    TQRPortState keep(port);
    const TQRRect& cell = row.rect;
    // The list answers for the layer window; the dialog itself knows whether it is in front.
    const bool hilite = row.selected && IsActive();
    if (hilite) {
        port.FillRect(cell, GWListHiliteColor);
    }
    TQRString63 code;
    code.AssignType(fTypes[uint32(row.row)], true);
    port.SetTextColor(hilite ? TQRRGB48{0xFFFF, 0xFFFF, 0xFFFF} : TQRRGB48{0, 0, 0});
    const TQRRect box = {cell.left + 5, cell.top, cell.right, cell.bottom};
    port.DrawText(box, code, kQRAlignLeft | kQRTruncateEnd, kQRTextSingleLine | kQRTextCenteredLine);
}

// ---- Loading -------------------------------------------------------------------------------

void VLLoadInfoDialog(TQRCountedPtr<TVLInfoDlg>& out)
{
    VLLoadOwnPart(kVLInfoDialogClassName, kGWTypeDialog, kVLInfoDialogID, out, kSource, __LINE__);
}

void VLLoadNewDialog(TQRFourCC& type, int32& id, TQRString& name, int32& attributes, TQRCountedPtr<TVLNewDlg>& out)
{
    VLLoadOwnPart(kVLNewDialogClassName, kGWTypeDialog, kVLNewDialogID, out, kSource, __LINE__);
    out->SetResults(&type, &id, &name, &attributes);
}

// The first character lands in the highest byte, short text is padded with blanks and characters
// after the fourth are ignored: "ab" gives 0x61622020. The mask keeps a character above 0x7F from
// spilling sign bits into the bytes before it.
TQRFourCC VLTypeCodeFromText(const TQRString& text)
{
    if (text.IsEmpty())
        return 0;
    uint32 code = 0;
    for (int32 i = 0; i < 4; ++i)
        code = (code << 8) | (i < text.GetCharCount() ? uint32(text.CharAt(i) & 0xFF) : uint32(' '));
    return TQRFourCC(code);
}

// For the info and new dialogs, the same name constants serve here, in GetClassName and in the
// loaders, so all three must change together.
void VLRegisterDialogParts()
{
    GWRegisterPart<TVLInfoDlg>(kVLInfoDialogClassName, false);
    GWRegisterSubstitute<TGWDialogoidPart>(kVLInfoDialogClassName, true);
    GWRegisterPart<TVLNewDlg>(kVLNewDialogClassName, false);
    GWRegisterSubstitute<TGWDialogoidPart>(kVLNewDialogClassName, true);
    GWRegisterSubstitute<TVLStringInfoDialog>(kVLStringInfoDialogClassName, true);
}
