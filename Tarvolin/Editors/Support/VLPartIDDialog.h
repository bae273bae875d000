// The part id dialog: a small modal dialog that offers every id used in an edited part tree in
// a popup and lets the user type one, as a four-character code or a number. The part editor
// selects the first part found with the answer.
#pragma once

#include "GWDialogoidPart.h"

class TGWEditTextPart;
class TGWTextPopupPart;

constexpr int16 kVLPartIDDialogID = 12050;
constexpr TQRFourCC kVLPartIDField = 'PrtI';
constexpr TQRFourCC kVLPartIDPopup = 'PPop';

class TVLPartIDDialog final : public TGWDialogoidPart {
public:
    TVLPartIDDialog();
    ~TVLPartIDDialog() override;
    static void Create(TQRCountedPtr<TVLPartIDDialog>& out);

    const char* GetClassName() const override;
    // 'PrtI' and 'PPop' are bound; a missing one: 0x80010005.
    void AfterRead(TQRStream& stream) override;
    // A choice in 'PPop' puts the item's text into 'PrtI'.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void Detach() override;

    // Depth first, each part before its children: one popup item per part whose id is not 0,
    // in the field's own text form (an id used twice is listed twice). The field holds the
    // last id afterwards.
    void FillFromTree(TGWLeafPart& root);
    // The field's value through its code-aware accessor, so that 'Titl' reads back as a code.
    int32 GetPartID();

private:
    void AddIDsOf(TGWLeafPart& part);

    TQRCountedPtr<TGWEditTextPart> fField;
    TQRCountedPtr<TGWTextPopupPart> fPopup;
};

// The dialog loaded from the data file and run over the tree: the id confirmed, or 0 when it
// was cancelled, when the dialog cannot be loaded or when anything on the way fails. The dialog
// is closed on every path.
int32 VLAskPartID(TGWLeafPart& root);

// The real class (not creatable); the plain substitute of its name follows it.
void VLRegisterPartIDDialogParts();
