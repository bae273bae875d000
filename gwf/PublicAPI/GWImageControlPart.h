// The image button: an image part whose value is one of seven display states, each with an
// image of its own. It tracks a click inside its image with a held look, lights up while the
// cursor rests on it, and springs back or toggles. Clicks go up the handler chain as message 5
// (13 for a double click when asked); value listeners hear only of values set with notify.
// The overlay variant draws a second image of the current state over the first.
#pragma once

#include "GWImagePart.h"
#include "GWPartSupport.h"

class TQRPlatformWindowBase;

constexpr TQRFourCC kGWTagImageControl = 'ImgB';
constexpr TQRFourCC kGWTagOverlayImageControl = 'ImgO';
constexpr const char* kGWImageControlPartClassName = "TGWImageControlPart";
constexpr const char* kGWOverlayImageControlPartClassName = "TGWOverlayImageControlPart";

// The states, the control's value. 3 and 5 are only shown while the mouse is held on the
// control, never stored by it; 6 is set by code alone.
constexpr int32 kGWStateOff = 0;
constexpr int32 kGWStateOn = 1;
constexpr int32 kGWStateOffHover = 2;
constexpr int32 kGWStateOnHeld = 3;
constexpr int32 kGWStateOnHover = 4;
constexpr int32 kGWStateOffHeld = 5;
constexpr int32 kGWStateDisabled = 6;
constexpr int32 kGWStateCount = 7;

// What data messages 5 and 13 of a click carry: the click point, local to the control, and
// the click's modifier word (GWPart.h).
struct TGWClickRecord {
    TQRPoint point;
    uint32 modifiers;
};

constexpr TQRInterfaceID kGWStateImagesInterfaceID = {
    0x3f1c9e52, 0x6a47, 0x4b0d, {0x8e, 0x21, 0x5d, 0x90, 0xc4, 0x7b, 0x13, 0xe6}};

// How checkboxes, radios and toolbars install the images of the states.
class IGWStateImages {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    // Nothing when the state's image has the id already; otherwise the id (kept pending when it
    // cannot be loaded yet), the defaults filled again, the part invalidated.
    virtual void SetStateImageID(int32 state, int16 id) = 0;

protected:
    ~IGWStateImages() = default;
};

class TGWImageControlPart : public TGWImagePart, public IGWStateImages {
public:
    TGWImageControlPart();
    ~TGWImageControlPart() override;

    static void New(TQRCountedPtr<TGWImageControlPart>& out);
    static void Create(TQRCountedPtr<TGWImageControlPart>& out) { New(out); }

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWImagePart::AddRef(); }
    int32 Release() override { return TGWImagePart::Release(); }

    const char* GetClassName() const override;

    // ---- The value --------------------------------------------------------------------------
    // The typed set with 'in32'; GetIntValue and GetBoolValue ask the typed get, so a
    // subclass's answer counts.
    void SetValue(int32 value, bool redraw, bool notify);
    int32 GetIntValue();
    // States 1 and 4 are on.
    bool GetBoolValue();
    // 'in32', 'in16' and 'bool'; other types go to the leaf.
    void GetValue(void* out, TQRFourCC type) override;
    // 'bool', 'in16' and 'in32'; a number outside 0 to 6 is 0. Redraw invalidates; notify
    // sends message 5, then message 15 {'in32', state} to the value listeners. The enable group
    // follows turning on or off, whatever notify says.
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;

    // ---- States and their images -----------------------------------------------------------
    // The state and its image installed, nothing invalidated, nobody told.
    virtual void SetState(int32 state);
    int32 GetState() const noexcept { return fState; }
    // Shows the held look of the state (0 and 2 as 5, 1 and 4 as 3) or, not held, the state's
    // own, drawn at once; the stored state stays.
    virtual void ShowPressed(TQRPlatformWindowBase* window, bool held);
    // Message 5 with the click up the chain, then to the listeners.
    virtual void NotifyActivated(const TGWClickRecord& click);
    using TGWLeafPart::NotifyActivated;
    // Inside the image bounds where the image is hit.
    virtual bool HitTest(const TQRPoint& point);
    using TGWLeafPart::HitTest;
    // What a state lacks comes from another: 2, 3 and 1 from 0 (image and hit image), 4 from
    // 1, 5 from 1 (image only), 6 from 0 at transparency 0.5. 1 is filled before 4 and 5, so
    // a control with only an 'Unpr' image shows it in every state.
    virtual void InitStateImages();

    // Read and changed in place.
    TQRImageRef& GetStateImage(int32 state) { return fStateImages[ClampState(state)]; }
    // Copies the reference; invalidates.
    void SetStateImage(int32 state, const TQRImageRef& image);
    void SetStateTransparency(int32 state, float transparency);
    void SetStateImageID(int32 state, int16 id) override;
    int16 GetStateImageID(int32 state) const { return fStateImages[ClampState(state)].GetImageID(); }
    int16 GetStateHitImageID(int32 state) const { return fStateImages[ClampState(state)].GetHitImageID(); }

    bool IsSticky() const noexcept { return fSticky; }
    void SetSticky(bool sticky) noexcept { fSticky = sticky; }
    bool Toggles() const noexcept { return fToggles; }
    void SetToggles(bool toggles) noexcept { fToggles = toggles; }
    bool SendsDoubleClick() const noexcept { return fSendDoubleClick; }
    void SetSendsDoubleClick(bool send) noexcept { fSendDoubleClick = send; }
    TGWPartSupport& GetValueListeners() noexcept { return fListeners; }

    // ---- The part ---------------------------------------------------------------------------
    // Tracks the click while the button is down: see the source.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The cursor rests on the image: off and on take their cursor-over look.
    void ResetCursor(bool hit, const TQRPoint& point, uint32 modifiers) override;
    // And back when it leaves.
    void CursorLeftImage(uint32 modifiers) override;
    // The image part's, then the defaults and the state's image.
    void AfterRead(TQRStream& stream) override;
    // The leaf's, then the value listeners are let go.
    void Detach() override;

    // ---- Token handler: the 'ImgB' block ----------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The leaf's fields, 'tile' and 'gcol' when not the image part's defaults, 'Stik' and
    // 'Togl' when false, 'SDCM' when true, the seven state images and 'AUMb'.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagImageControl; }

protected:
    static int32 ClampState(int32 state) noexcept
    {
        return state >= 0 && state < kGWStateCount ? state : kGWStateOff;
    }

private:
    TGWPartSupport fListeners;
    TQRImageRef fStateImages[kGWStateCount];
    int32 fState = kGWStateOff;
    bool fSticky = true;
    bool fToggles = true;
    bool fSendDoubleClick = false;
};

class TGWOverlayImageControlPart : public TGWImageControlPart {
public:
    TGWOverlayImageControlPart();
    ~TGWOverlayImageControlPart() override;

    static void New(TQRCountedPtr<TGWOverlayImageControlPart>& out);
    static void Create(TQRCountedPtr<TGWOverlayImageControlPart>& out) { New(out); }

    const char* GetClassName() const override;
    // The state image, then the current state's overlay: tiled over the area when the image
    // part tiles, else in the image bounds.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Also the overlays: 2, 3 and 1 from 0, 4 and 5 from 1, 6 from 0 at transparency 0.5;
    // images only.
    void InitStateImages() override;

    TQRImageRef& GetOverlay(int32 state) { return fOverlays[ClampState(state)]; }

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The image control's, then 'UnpO' and each other overlay that the reading defaults would
    // not give back, or whose id is not overlay 0's.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagOverlayImageControl; }

private:
    TQRImageRef fOverlays[kGWStateCount];
};
