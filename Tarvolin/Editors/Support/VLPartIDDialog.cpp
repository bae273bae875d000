/*
 * Asks for a part id in a modal dialog: a popup lists the ids found in a tree, and a text field
 * holds the answer. AfterRead binds both parts, which must happen before the tree is walked, and a
 * choice in the popup is carried over into the field. VLAskPartID runs the whole sequence of
 * loading, filling, running and closing. A failure it catches ends like a cancel, as id 0, which
 * is why 0 can't be offered as an id.
 */
#include "VLPartIDDialog.h"

#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWTextPopupPart.h"
#include "QRException.h"
#include "QRMenuBase.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorServices.h"
#include "VLPartLookup.h"

#include <cstdint>

namespace {

constexpr const char* kSource = "Editors/VLWindowPartEditor";

// Closes the dialog however the run ends.
class TCloseOnExit {
public:
    explicit TCloseOnExit(TGWDialogoidPart& dialog) : fDialog(&dialog) {}
    TCloseOnExit(const TCloseOnExit&) = delete;
    TCloseOnExit& operator=(const TCloseOnExit&) = delete;
    ~TCloseOnExit()
    {
        // A destructor that throws would end the program, so a TQRException from closing is
        // dropped here.
        try {
            fDialog->CloseDialog();
        } catch (const TQRException&) {
        }
    }

private:
    TQRCountedPtr<TGWDialogoidPart> fDialog;
};

// A code field shows a negative id as "-7" but reads such a text back as the characters '-7'
// (its rules take only plain digits as a number), and the end of an edit adds the apostrophes.
// Either form is the negative number, so that every id the popup lists can be found.
bool ReadNegativeID(const TQRString& text, int32& out)
{
    int32 first = 0, end = text.GetByteLength();
    // With the apostrophes, '-7' has four characters; first becomes 1 and end 3, which leaves -7.
    if (end >= 2 && text.CharAt(0) == '\'' && text.CharAt(end - 1) == '\'') {
        ++first;
        --end;
    }
    // A sign and one to ten digits: -2147483648 has exactly 11 characters. The cap also keeps the
    // sum below well inside 64 bits.
    if (end - first < 2 || end - first > 11 || text.CharAt(first) != '-')
        return false;
    int64 value = 0;
    for (int32 i = first + 1; i < end; ++i) {
        const uint16 c = text.CharAt(i);
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // -2147483648 still passes, -2147483649 does not. The sum is compared before it is narrowed,
    // since the cast would hide the overflow.
    if (-value < INT32_MIN)
        return false;
    out = int32(-value);
    return true;
}

} // namespace

TVLPartIDDialog::TVLPartIDDialog() = default;

TVLPartIDDialog::~TVLPartIDDialog() = default;

void TVLPartIDDialog::Create(TQRCountedPtr<TVLPartIDDialog>& out)
{
    QRNewCounted<TVLPartIDDialog>(out);
}

const char* TVLPartIDDialog::GetClassName() const
{
    return kVLPartIDDialogClassName;
}

void TVLPartIDDialog::AfterRead(TQRStream& stream)
{
    TGWDialogoidPart::AfterRead(stream);
    fField = VLRequiredPart<TGWEditTextPart>(*this, kVLPartIDField, kSource, __LINE__);
    fPopup = VLRequiredPart<TGWTextPopupPart>(*this, kVLPartIDPopup, kSource, __LINE__);
}

bool TVLPartIDDialog::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // The index is read from the popup itself, so the message needs no data.
    if (type == kGWMsgActivated && fPopup && fField && sender == static_cast<IGWHandler*>(fPopup.Get())) {
        TQRString255 text;
        fPopup->GetItemText(fPopup->GetChosenIndex(), text);
        fField->SetStringValue(text);
        return true;
    }
    return TGWDialogoidPart::HandleMessage(type, sender, data);
}

void TVLPartIDDialog::Detach()
{
    TQRCountedPtr<TVLPartIDDialog> keep(this);
    fField = nullptr;
    fPopup = nullptr;
    TGWDialogoidPart::Detach();
}

void TVLPartIDDialog::FillFromTree(TGWLeafPart& root)
{
    if (!fField || !fPopup)
        throw TQRException(kQRErrInternal, 0, kSource, __LINE__);
    AddIDsOf(root);
}

void TVLPartIDDialog::AddIDsOf(TGWLeafPart& part)
{
    if (const TQRFourCC id = part.GetID(); id != 0) {
        fField->SetIntValue(int32(id));
        TQRString255 shown, item;
        fField->GetStringValue(shown);
        // A negative number would start with '-' and make a separator.
        QREscapeMenuItemText(shown, item);
        fPopup->AppendItem(item);
    }
    if (auto* node = dynamic_cast<TGWNodePart*>(&part)) {
        for (uint32 i = 0; i < node->GetChildCount(); ++i) {
            // The reference holds the child while its own subtree is walked.
            const TQRCountedPtr<TGWLeafPart> child(node->GetChildAt(i));
            AddIDsOf(*child.Get());
        }
    }
}

int32 TVLPartIDDialog::GetPartID()
{
    if (!fField)
        return 0;
    int32 negative = 0;
    // The negative form is tried first, because the field would take such a text for characters.
    return ReadNegativeID(fField->GetText(), negative) ? negative : fField->GetIntValue();
}

int32 VLAskPartID(TGWLeafPart& root)
{
    try {
        TQRCountedPtr<TVLPartIDDialog> dialog;
        VLLoadOwnPart(kVLPartIDDialogClassName, kGWTypeDialog, kVLPartIDDialogID, dialog, kSource, __LINE__);
        // Declared after the dialog, so it closes on each way out; the answer in the return below
        // is read before that happens.
        TCloseOnExit close(*dialog.Get());
        dialog->FillFromTree(root);
        return dialog->RunModalDiscard() ? dialog->GetPartID() : 0;
    } catch (const TQRException&) {
        return 0;
    }
}

namespace {

// 22008's dialog: 0 is no answer.
class TPartIDService final : public TVLPartIDService {
public:
    bool AskPartID(TGWLeafPart& root, TQRFourCC& id) override
    {
        const int32 answer = VLAskPartID(root);
        // The caller's id stays untouched when there is no answer.
        if (answer == 0)
            return false;
        id = TQRFourCC(answer);
        return true;
    }
};

} // namespace

void VLRegisterPartIDDialogParts()
{
    static TPartIDService service;
    VLInstallService<TVLPartIDService>(&service);
    GWRegisterPart<TVLPartIDDialog>(kVLPartIDDialogClassName, false);
}
