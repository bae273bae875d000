// The program's own preferences: five values kept beside the framework's in its preferences
// file, after the framework's tags, and the small dialog that edits three of them.
#pragma once

#include "GWDialogoidPart.h"
#include "QRTypes.h"

class TQRStream;

constexpr TQRFourCC kVLTagStoredChoice = 'TvSt';
constexpr TQRFourCC kVLTagEditorCloseRule = 'TvSE';
constexpr TQRFourCC kVLTagScreenMask = 'Mont';
constexpr TQRFourCC kVLTagPartEditorAutoApply = 'AppP';
constexpr TQRFourCC kVLTagFontPaletteAutoApply = 'AppF';

// The editor close rule's values: ask whether to keep an editor's changes when its window
// closes, or keep them without asking (any value but the first).
constexpr int32 kVLEditorCloseAsks = 1;
constexpr int32 kVLEditorCloseKeeps = 2;

// Main screen 0, screen 0 in use.
constexpr int32 kVLDefaultScreenMask = 0x00010001;

struct TVLPreferencesRecord {
    // Shown and set in the dialog; nothing else reads it.
    int32 storedChoice = 2;
    int32 editorCloseRule = kVLEditorCloseAsks;
    int32 screenMask = kVLDefaultScreenMask;
    bool partEditorAutoApply = false;
    bool fontPaletteAutoApply = false;

    // One line per value, in tag order.
    void Write(TQRStream& stream) const;
    // True when the tag is one of the five. 'Mont' also goes to the screen set-up; a mask that
    // selects none of the listed screens is read as the default.
    bool ReadTag(TQRFourCC tag, TQRStream& stream);

    bool AsksBeforeKeepingChanges() const noexcept { return editorCloseRule == kVLEditorCloseAsks; }
};

// Whether the mask's low half names a screen in use: one of the listed screens, or any screen
// while none are listed yet.
bool VLMaskSelectsAScreen(int32 mask) noexcept;

// The application's record: installed by its constructor, removed (null) by its destructor.
void VLSetPreferences(TVLPreferencesRecord* record) noexcept;
// Null while no application has installed one.
TVLPreferencesRecord* VLGetPreferences() noexcept;
// Whether an editor asks before keeping its changes: the installed record's rule, else the
// default (it asks).
bool VLEditorCloseAsks() noexcept;

constexpr const char* kVLPreferencesClassName = "TVLPreferences";
constexpr int16 kVLPreferencesDialogID = 13000;
constexpr TQRFourCC kVLPartStoredChoice = 'StrA';
constexpr TQRFourCC kVLPartEditorCloseRule = 'ClsE';
constexpr TQRFourCC kVLPartScreenMask = 'Mont';

class TVLPreferences final : public TGWDialogoidPart {
public:
    TVLPreferences();
    ~TVLPreferences() override;

    static void Create(TQRCountedPtr<TVLPreferences>& out);
    const char* GetClassName() const override;

    // Shows the record, runs modally and on OK takes the popups' choices and the mask back
    // (a popup left with no choice keeps the old value). Answers whether it was confirmed.
    // A missing part throws 0x80010005 and leaves the record alone.
    bool Exchange(TVLPreferencesRecord& record);

    // Refuses, with an alert, a mask that selects no screen.
    bool CanAccept() override;
};

// 'Dlog' 13000 with "TVLPreferences" switched on; 0x80010005 when it makes no such dialog.
void VLLoadPreferencesDialog(TQRCountedPtr<TVLPreferences>& out);
// The dialog over the installed record, then closed.
void VLShowPreferences();

// The dialog's own class and the plain dialogoid under its name.
void VLRegisterPreferencesParts();
