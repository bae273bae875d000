// Text buttons: a push button drawn with the button skin and, while it is the keyboard
// target, the default ring around it, under an embossed title; Return and space press it when
// it is the target. The dialog button also tells its dialog which button it is (message 51).
// Dialogoid button bars and alerts are made of these.
#pragma once

#include "GWBody.h"
#include "GWButtonPart.h"
#include "QRString.h"

constexpr TQRFourCC kGWTagTextButtonPart = 'TBtn';
constexpr const char* kGWTextButtonPartClassName = "TGWTextButtonPart";
constexpr TQRFourCC kGWTagDialogButtonPart = 'dBtn';
constexpr const char* kGWDialogButtonPartClassName = "TGWDialogButtonPart";

// The skins every text button draws with: the face, and the default ring drawn before it in
// the same rect, showing in the margin the face leaves free.
constexpr int16 kGWButtonFaceBody = 10005;
constexpr int16 kGWButtonRingBody = 10004;

// Skin states: the face's disabled, normal and pressed images; the ring hidden or shown.
constexpr int32 kGWFaceDisabled = 0;
constexpr int32 kGWFaceNormal = 1;
constexpr int32 kGWFacePressed = 3;
constexpr int32 kGWRingHidden = 0;
constexpr int32 kGWRingShown = 1;

// Scheme colours of the title: the target's or a pressed button's, an enabled one's, a
// disabled one's.
constexpr int32 kGWButtonTitleTarget = 16;
constexpr int32 kGWButtonTitleEnabled = 19;
constexpr int32 kGWButtonTitleDisabled = 21;

// The standard font of button titles.
constexpr int32 kGWButtonFont = 7;

class TGWTextButtonPart : public TGWButtonPart {
public:
    // Targetable, with an empty title and no style flags.
    TGWTextButtonPart();
    ~TGWTextButtonPart() override;

    static void Create(TQRCountedPtr<TGWTextButtonPart>& out);

    const char* GetClassName() const override;
    // The ring (while enabled), the face in its state, then the title.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // The skins are loaded for the bounds read.
    void AfterRead(TQRStream& stream) override;

    // Invalidates when it differs.
    void SetTitle(const TQRString& title);
    const TQRHeapString& GetTitle() const noexcept { return fTitle; }

    // The skins that are missing are made, loaded and laid out in the part's bounds. A missing
    // 'Body' leaves the skin without slices; the title still draws.
    void LoadSkins();
    TGWBody* GetFace() const noexcept { return fFace.Get(); }
    TGWBody* GetRing() const noexcept { return fRing.Get(); }

    // ---- IGWPart ------------------------------------------------------------------------------
    // 'str ': the title (a TQRString); setting it with redraw draws at once.
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    // The skins follow a change of size.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;

    // ---- Handler side -------------------------------------------------------------------------
    // Return and space press an enabled, visible button: a flash, then Fire.
    bool HandleKeyDown(TQREvent& event) override;
    // The ring shows exactly while the button is the target.
    void TargetChanged(bool becameTarget) override;

    // ---- Token handler: the 'TBtn' block ------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The button's fields, then 'Titl', the five style flags and 'Imag'.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagTextButtonPart; }

    // ---- Style flags, kept and written back; nothing in the framework acts on them -----------
    struct TStyle {
        bool outline = false;
        bool isReturn = false;
        bool isEscape = false;
        bool bold = false;
        bool first = false;
    };
    const TStyle& GetStyle() const noexcept { return fStyle; }
    void SetStyle(const TStyle& style) noexcept { fStyle = style; }
    // The skin id of the stream: kept and written back, while the face is always
    // kGWButtonFaceBody.
    int16 GetStoredSkinID() const noexcept { return fStoredSkinID; }

private:
    TQRHeapString fTitle;
    TStyle fStyle;
    int16 fStoredSkinID = kGWButtonFaceBody;
    TQRCountedPtr<TGWBody> fFace;
    TQRCountedPtr<TGWBody> fRing;
};

class TGWDialogButtonPart : public TGWTextButtonPart {
public:
    TGWDialogButtonPart();
    ~TGWDialogButtonPart() override;

    static void Create(TQRCountedPtr<TGWDialogButtonPart>& out);

    const char* GetClassName() const override;
    // The text button's activation, then message 51 up, its data a pointer to an int32 holding
    // the dialog button number.
    void Fire() override;

    // ---- Token handler: the 'dBtn' block ------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The text button's fields, then 'dbID'.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagDialogButtonPart; }

    int16 GetDialogButtonID() const noexcept { return fDialogButtonID; }
    void SetDialogButtonID(int16 id) noexcept { fDialogButtonID = id; }

private:
    int16 fDialogButtonID = -1;
};
