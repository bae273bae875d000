/*
 * Keeps the program's preferences in one record that can be written to and read from a tagged
 * stream, and lets the user edit it in a modal dialog. The record in use is reached through a
 * single global pointer, which must be set before the dialog is shown. The dialog copies the
 * values into its controls and writes them back only when it is accepted. The same screen mask
 * test guards both the stream and the dialog.
 */
#include "VLPreferences.h"

#include "GWAlertService.h"
#include "GWPartRegistry.h"
#include "GWTypedValue.h"
#include "QRScreenList.h"
#include "QRToken.h"
#include "VLPartLookup.h"

namespace {

constexpr const char* kSource = "Core/VLPreferences";

// Borrowed, not owned: nothing here deletes it, so whoever sets it must keep the record alive or
// set null first.
TVLPreferencesRecord* gPreferences = nullptr;

// The popup's command, or the old value when no item carries it.
int32 ChosenAction(IGWPart& popup, int32 old)
{
    // Minus one marks "no command", so it cannot serve as a real choice. With an old value of 2,
    // an answer of 3 gives 3 and an answer of -1 gives 2.
    int32 action = -1;
    popup.GetValue(&action, kGWTypeAction);
    return action == -1 ? old : action;
}

} // namespace

// Each field goes out under its own tag, and ReadTag needs a matching case to bring it back. The
// casts carry negative values: -1 is written as 4294967295 and is cast back to -1.
void TVLPreferencesRecord::Write(TQRStream& stream) const
{
    TokenWriteUnsigned(stream, kVLTagStoredChoice, uint32(storedChoice));
    TokenWriteUnsigned(stream, kVLTagEditorCloseRule, uint32(editorCloseRule));
    TokenWriteLong(stream, kVLTagScreenMask, screenMask);
    TokenWriteBoolean(stream, kVLTagPartEditorAutoApply, partEditorAutoApply);
    TokenWriteBoolean(stream, kVLTagFontPaletteAutoApply, fontPaletteAutoApply);
}

// Handles one tag per call. An unknown tag answers false with nothing read from the stream, so its
// value is still there for the caller to deal with.
bool TVLPreferencesRecord::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kVLTagStoredChoice:
        // The bit pattern is kept, so every value written reads back equal.
        storedChoice = int32(TokenReadInt(stream));
        return true;
    case kVLTagEditorCloseRule:
        editorCloseRule = int32(TokenReadInt(stream));
        return true;
    case kVLTagScreenMask:
        screenMask = TokenReadLong(stream);
        // Without a screen in use the next start would have nowhere to show its windows.
        if (!VLMaskSelectsAScreen(screenMask))
            screenMask = kVLDefaultScreenMask;
        // The mask takes effect as soon as it is read, and only after the check above, so the
        // default is what gets applied when the stored one is unusable.
        QRSetScreenMask(uint32(screenMask));
        return true;
    case kVLTagPartEditorAutoApply:
        partEditorAutoApply = TokenReadLong(stream) != 0;
        return true;
    case kVLTagFontPaletteAutoApply:
        fontPaletteAutoApply = TokenReadLong(stream) != 0;
        return true;
    default:
        return false;
    }
}

bool VLMaskSelectsAScreen(int32 mask) noexcept
{
    // Only the low 16 bits can select a screen. With two screens the valid bits are (1 << 2) - 1 =
    // 3, so a mask of 4 fails and 6 passes through its bit 2. An empty screen list accepts any of
    // the 16 bits, and 16 or more screens need no narrowing, which also keeps the shift in range.
    const uint32 inUse = uint32(mask) & 0xFFFF;
    const uint32 count = QRScreenList.GetCount();
    if (inUse == 0)
        return false;
    return count == 0 || count >= 16 || (inUse & ((1u << count) - 1)) != 0;
}

void VLSetPreferences(TVLPreferencesRecord* record) noexcept
{
    gPreferences = record;
}

TVLPreferencesRecord* VLGetPreferences() noexcept
{
    return gPreferences;
}

bool VLEditorCloseAsks() noexcept
{
    // Without a record the answer is to ask.
    return gPreferences ? gPreferences->AsksBeforeKeepingChanges() : true;
}

TVLPreferences::TVLPreferences() = default;

TVLPreferences::~TVLPreferences() = default;

void TVLPreferences::Create(TQRCountedPtr<TVLPreferences>& out)
{
    out.Adopt(new TVLPreferences);
}

const char* TVLPreferences::GetClassName() const
{
    return kVLPreferencesClassName;
}

// All three parts are looked up before the dialog runs, so a missing one throws before anything is
// shown. The counted pointers hold them across the modal run because they are read again after it.
// On false the record is unchanged.
bool TVLPreferences::Exchange(TVLPreferencesRecord& record)
{
    TQRCountedPtr<TGWLeafPart> stored = VLRequiredPart<TGWLeafPart>(*this, kVLPartStoredChoice, kSource, __LINE__);
    TQRCountedPtr<TGWLeafPart> rule = VLRequiredPart<TGWLeafPart>(*this, kVLPartEditorCloseRule, kSource, __LINE__);
    TQRCountedPtr<TGWLeafPart> mask = VLRequiredPart<TGWLeafPart>(*this, kVLPartScreenMask, kSource, __LINE__);
    stored->SetValue(&record.storedChoice, kGWTypeAction, true, true);
    rule->SetValue(&record.editorCloseRule, kGWTypeAction, true, true);
    mask->SetValue(&record.screenMask, kGWTypeLong, true, true);
    if (!RunModalDiscard())
        return false;
    record.storedChoice = ChosenAction(*stored.Get(), record.storedChoice);
    record.editorCloseRule = ChosenAction(*rule.Get(), record.editorCloseRule);
    // Starts from the old mask, which therefore stays if GetValue stores nothing. The new mask is
    // only recorded here; QRSetScreenMask is called when the record is read from a stream.
    int32 newMask = record.screenMask;
    mask->GetValue(&newMask, kGWTypeLong);
    record.screenMask = newMask;
    return true;
}

bool TVLPreferences::CanAccept()
{
    IGWPart* mask = FindPartByID(kVLPartScreenMask);
    // If the part is missing, the default mask is tested instead.
    int32 value = kVLDefaultScreenMask;
    if (mask)
        mask->GetValue(&value, kGWTypeLong);
    if (!VLMaskSelectsAScreen(value)) {
        GWShowAlert(TQRHeapString("The screen mask selects no screen in use."));
        return false;
    }
    return TGWDialogoidPart::CanAccept();
}

void VLLoadPreferencesDialog(TQRCountedPtr<TVLPreferences>& out)
{
    VLLoadOwnPart(kVLPreferencesClassName, kGWTypeDialog, kVLPreferencesDialogID, out, kSource, __LINE__);
}

void VLShowPreferences()
{
    TVLPreferencesRecord* record = VLGetPreferences();
    if (!record)
        throw TQRException(kQRErrInternal, 0, kSource, __LINE__);
    TQRCountedPtr<TVLPreferences> dialog;
    VLLoadPreferencesDialog(dialog);
    // The dialog is closed on both ways out, and an exception still reaches the caller. The answer
    // of Exchange is not needed, as the record is already either updated or untouched.
    try {
        dialog->Exchange(*record);
    } catch (...) {
        dialog->CloseDialog();
        throw;
    }
    dialog->CloseDialog();
}

// Has to run before the dialog is loaded, since VLLoadPreferencesDialog switches the class on by
// this same name.
void VLRegisterPreferencesParts()
{
    GWRegisterPart<TVLPreferences>(kVLPreferencesClassName, false);
    GWRegisterSubstitute<TGWDialogoidPart>(kVLPreferencesClassName, true);
}
