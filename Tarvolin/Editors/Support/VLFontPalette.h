// The font palette: one floating windoid for the whole program in which the user composes a
// font (one of the ten standard interface fonts or an installed family, bold, italic, size),
// sees a sample of it and sends it to the part editors, which apply it to their selection.
// The palette changes no part itself: it broadcasts the composed spec (23241) to its
// listeners, and only the editor whose selection it shows acts on it.
//
// Also here: the font menu item, a menu row that draws its text in the family of that name.
#pragma once

#include "GWMenuItemPart.h"
#include "GWWindoidPart.h"
#include "QRFontSpec.h"
#include "VLWindowPartEditor.h"

#include <functional>

class TGWCheckboxPart;
class TGWEditTextPart;
class TGWStaticTextPart;
class TGWTextPopupPart;

constexpr const char* kVLFontMenuItemPartClassName = "TGWFontMenuItemPart";
constexpr int16 kVLFontPaletteWindowID = 12007;

// The palette broadcasts kVLMsgApplyFont (VLWindowPartEditor.h) with its TQRFontSpec as data.

// Command ids of the 'FNam' menu: standard font i, installed font i of the font list.
constexpr int32 kVLStandardFontCommand = 30000;
constexpr int32 kVLInstalledFontCommand = 30100;

// The sizes the palette accepts, in points.
constexpr int16 kVLMinFontSize = 1;
constexpr int16 kVLMaxFontSize = 512;

constexpr TQRFourCC kVLPartFontName = 'FNam';
constexpr TQRFourCC kVLPartFontItalic = 'Ital';
constexpr TQRFourCC kVLPartFontBold = 'Bold';
constexpr TQRFourCC kVLPartFontSize = 'FSiz';
constexpr TQRFourCC kVLPartFontSample = 'FDis';
constexpr TQRFourCC kVLPartFontAutoApply = 'AApl';
constexpr TQRFourCC kVLPartFontApply = 'AFnt';

// A menu row in the font of its own text, 9 points plain; an empty text draws nothing.
class TGWFontMenuItemPart final : public TGWMenuItemPart {
public:
    TGWFontMenuItemPart();
    ~TGWFontMenuItemPart() override;
    static void Create(TQRCountedPtr<TGWFontMenuItemPart>& out);

    const char* GetClassName() const override;
    // (0, 0) for an empty text; else the reserved right width + 18 + the text's width by the
    // font's ascent + descent + 4.
    void Measure(int32& width, int32& height) override;
    void Draw(TQRPort& port, const TQRRect& area) override;
};

class TVLFontPalette final : public TGWWindoidPart {
public:
    // Standard font 2, auto-apply from the program preferences, the font list's size now.
    TVLFontPalette();
    ~TVLFontPalette() override;
    static void Create(TQRCountedPtr<TVLFontPalette>& out);

    const char* GetClassName() const override;
    // The controls are bound and the font menu filled; a missing control: 0x80010005.
    void AfterRead(TQRStream& stream) override;
    // Message 5 of its controls; every message 5 is taken.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void Detach() override;

    // The family of the menu command 30100 + i, i below the installed count; false otherwise
    // (out untouched).
    bool GetInstalledFontName(int32 command, TQRString& out) const;
    const TQRFontSpec& GetFontSpec() const noexcept { return fSpec; }
    bool IsAutoApply() const noexcept { return fAutoApply; }
    int32 GetInstalledFontCount() const noexcept { return fInstalledCount; }

    // The editor whose selection the palette shows now; not counted, for comparison only:
    // it stays a listener (counted) until it forgets itself.
    void SetShownEditor(IGWHandler* editor) noexcept { fShownEditor = editor; }
    bool ShowsSelectionOf(const IGWHandler* editor) const noexcept { return editor && editor == fShownEditor; }
    // A closing editor: no longer a listener, and no longer the one shown.
    void ForgetEditor(IGWHandler* editor);

    static const char* StandardName(int32 index) noexcept;

private:
    void FillFontMenu();
    // One control's change into the spec; false when nothing changed.
    bool TakeChange(TGWLeafPart& control, bool& applyNow);
    // The sample and the enabling after a change; the spec goes out when asked.
    void ShowSpec(bool broadcast);

    TQRCountedPtr<TGWTextPopupPart> fFontName;
    TQRCountedPtr<TGWCheckboxPart> fItalic;
    TQRCountedPtr<TGWCheckboxPart> fBold;
    TQRCountedPtr<TGWEditTextPart> fSize;
    TQRCountedPtr<TGWStaticTextPart> fSample;
    TQRFontSpec fSpec;
    bool fAutoApply = false;
    bool fBusy = false;
    int32 fInstalledCount = 0;
    IGWHandler* fShownEditor = nullptr;
};

// ---- The program's single palette ---------------------------------------------------------------

// The palette loaded from 'Wind' 12007 with its own class switched on; 0x80010005 when the
// resource does not make one.
void VLOpenFontPalette(TQRCountedPtr<TVLFontPalette>& out);
// The palette, built on first use (the editor becoming a listener) and shown when hidden.
// Every editor that shows it listens to it.
TVLFontPalette* VLShowFontPalette(IGWHandler& editor);
// The palette while it exists and is shown, else null.
TVLFontPalette* VLGetShownFontPalette();
// An editor's update, only while the palette is shown: with a selection, the palette takes a
// copy of the last selected part's text style and the editor becomes the one whose selection it
// shows (and a listener); with nothing selected, nothingSelected runs (the root's panel).
void VLUpdateFontPalette(IGWHandler& editor, const TQRFontSpec* selectionStyle,
                         const std::function<void()>& nothingSelected);
// Whether the editor should act on 23241: only the one whose selection the palette shows.
bool VLFontPaletteServes(const IGWHandler& editor);
// A closing editor stops listening.
void VLFontPaletteEditorClosed(IGWHandler& editor);
// Closes the palette and drops it (program end).
void VLCloseFontPalette();

// The real palette class (not creatable) and the font menu item, and the palette installed as
// the editors' font palette service; the plain substitute of the palette's name follows them.
void VLRegisterFontPaletteParts();
