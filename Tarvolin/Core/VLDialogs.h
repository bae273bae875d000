// The resource-file window's two modal dialogs: the info dialog changes the id, name and
// attribute bits of one resource; the new-resource dialog asks for the type, id, name and bits
// of a resource to make. Both load from the data file with their own class switched on.
#pragma once

#include "GWDialogoidPart.h"
#include "QRArray.h"
#include "QRString.h"
#include "VLDatabase.h"

class TGWCheckboxPart;
class TGWEditTextPart;
class TGWListPart;
struct TGWListNotification;

constexpr const char* kVLInfoDialogClassName = "TVLInfoDlg";
constexpr const char* kVLNewDialogClassName = "TVLNewDlg";
constexpr const char* kVLStringInfoDialogClassName = "TVLStringInfoDialog";
constexpr int16 kVLInfoDialogID = 130;
constexpr int16 kVLNewDialogID = 134;

// The parts both dialogs look up.
constexpr TQRFourCC kVLPartResourceID = 'RsID';
constexpr TQRFourCC kVLPartInfoName = 'RsNm';
constexpr TQRFourCC kVLPartNewName = 'RNam';
constexpr TQRFourCC kVLPartNewTypeList = 'RKLs';
constexpr TQRFourCC kVLPartNewTypeCode = 'RKnd';
constexpr TQRFourCC kVLPartPurgeable = 'RPrg';
constexpr TQRFourCC kVLPartPreload = 'RPrl';
constexpr TQRFourCC kVLPartLocked = 'RLck';
constexpr TQRFourCC kVLPartProtected = 'RPrt';

// Resource ids are stored in 16 bits: both dialogs keep to this range.
constexpr int32 kVLMinResourceID = -32768;
constexpr int32 kVLMaxResourceID = 32767;

// The check boxes 'RPrg', 'RPrl', 'RLck' and 'RPrt' for the bits 0x20, 0x04, 0x10 and 0x08.
struct TVLAttributeBoxes {
    TQRCountedPtr<TGWCheckboxPart> boxes[4];

    // 0x80010005 when the dialog lacks one.
    void Find(TGWLeafPart& dialog);
    void Show(int32 attributes);
    // The bits of the ticked boxes.
    int32 Ticked() const;
};

class TVLInfoDlg final : public TGWDialogoidPart {
public:
    TVLInfoDlg();
    ~TVLInfoDlg() override;

    static void Create(TQRCountedPtr<TVLInfoDlg>& out);
    const char* GetClassName() const override;

    // Shows the values and runs modally. On OK with anything changed (the name compared byte
    // by byte) the three are stored and the answer is true. Bits without a box stay as they
    // were, so an untouched dialog changes nothing. 0x80010005 when a part is missing. The
    // caller closes the dialog.
    bool Run(int32& id, TQRString& name, int32& attributes);

    // Refuses an id outside 16 bits, with an alert.
    bool CanAccept() override;

private:
    TQRCountedPtr<TGWEditTextPart> fID;
    TQRCountedPtr<TGWEditTextPart> fName;
    TVLAttributeBoxes fBoxes;
};

class TVLNewDlg final : public TGWDialogoidPart {
public:
    TVLNewDlg();
    ~TVLNewDlg() override;

    static void Create(TQRCountedPtr<TVLNewDlg>& out);
    const char* GetClassName() const override;

    // Where an accepted run puts its type, id, name and attributes; the id is also shown first.
    void SetResults(TQRFourCC* type, int32* id, TQRString* name, int32* attributes) noexcept;
    // The creatable types in the list, after the run has begun.
    const TQRArray<int32>& GetTypes() const noexcept { return fTypes; }

    // Fills the parts (the list with the creatable types, the first chosen), then runs.
    // 0x80010005 when a part is missing.
    bool RunModal(int32& resultID) override;
    // Refuses an id outside 16 bits and an empty type code, each with an alert.
    bool CanAccept() override;
    // The results: the code from the first four characters of 'RKnd' (short ones padded with
    // spaces), the id, the name and the ticked bits.
    bool Accept() override;
    // A chosen list row shows its type; the list's rows are drawn here.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

private:
    void FindParts();
    void ChooseRow(int32 row);
    void DrawTypeRow(const TGWListNotification& row);

    TQRArray<int32> fTypes;
    TQRFourCC* fTypeOut = nullptr;
    int32* fIDOut = nullptr;
    TQRString* fNameOut = nullptr;
    int32* fAttributesOut = nullptr;
    TQRCountedPtr<TGWListPart> fTypeList;
    TQRCountedPtr<TGWEditTextPart> fTypeCode;
    TQRCountedPtr<TGWEditTextPart> fID;
    TQRCountedPtr<TGWEditTextPart> fName;
    TVLAttributeBoxes fBoxes;
};

// A dialog of this name has no behaviour of its own: the plain dialogoid stands for it.
using TVLStringInfoDialog = TGWDialogoidPart;

// 'Dlog' 130 through the resource chain with "TVLInfoDlg" switched on; 0x80010005 when it
// makes no info dialog.
void VLLoadInfoDialog(TQRCountedPtr<TVLInfoDlg>& out);
// 'Dlog' 134 with "TVLNewDlg" switched on, its results pointed at the arguments (id is shown
// first); 0x80010005 when it makes no new-resource dialog.
void VLLoadNewDialog(TQRFourCC& type, int32& id, TQRString& name, int32& attributes, TQRCountedPtr<TVLNewDlg>& out);

// The four-character code of the text's first four characters, short ones padded with spaces;
// 0 for an empty text.
TQRFourCC VLTypeCodeFromText(const TQRString& text);

// Each dialog class twice (its own, creatable only while it loads itself, and the plain
// dialogoid), and the string info dialog's plain dialogoid.
void VLRegisterDialogParts();
