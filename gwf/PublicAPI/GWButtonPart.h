// The push button: a clickable leaf that follows the mouse while it is held, shows a pressed
// look while the pointer is inside, may stick down as a toggle, and announces its activation
// up the handler chain and to its listeners. It draws nothing itself, so on its own it is an
// invisible click area; the text and icon buttons draw it.
#pragma once

#include "GWLeafPart.h"

constexpr TQRFourCC kGWTagButtonPart = 'Butn';
constexpr const char* kGWButtonPartClassName = "TGWButtonPart";

// How long a keyboard activation shows the pressed look, in ticks.
constexpr uint32 kGWButtonFlashTicks = 12;

class TGWButtonPart : public TGWLeafPart {
public:
    // No cursor of its own (-1).
    TGWButtonPart();
    ~TGWButtonPart() override;

    static void Create(TQRCountedPtr<TGWButtonPart>& out);

    const char* GetClassName() const override;

    // Stores the look, has the part drawn with it at once, then forgets it again: what was
    // drawn stays until the next redraw.
    virtual void SetHilite(bool pressed);
    // With 'Init', message 126 up and to the listeners; then the activation (message 5).
    virtual void Fire();
    // The pressed look for the flash's length, from the virtual clock when headless.
    virtual void Flash();

    // ---- IGWPart ------------------------------------------------------------------------------
    // Follows the mouse until it is released (see GWButtonPart.cpp); always taken.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // 'bool': false; a plain button keeps no value.
    void GetValue(void* out, TQRFourCC type) override;

    // ---- Handler side -------------------------------------------------------------------------
    // Message 5 from another handler (a dialogoid on Return) is this button's own activation:
    // it flashes and fires, answering false. The button's own message 5 climbs past it.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    // ---- Token handler: the 'Butn' block ------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The leaf's fields, then 'Stik', 'TgOf' and 'Init'.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagButtonPart; }

    // ---- Accessors ----------------------------------------------------------------------------
    bool IsSticky() const noexcept { return fSticky; }
    void SetSticky(bool sticky) noexcept { fSticky = sticky; }
    bool TogglesOff() const noexcept { return fToggleOff; }
    void SetTogglesOff(bool toggleOff) noexcept { fToggleOff = toggleOff; }
    bool Initiates() const noexcept { return fInitiate; }
    void SetInitiates(bool initiate) noexcept { fInitiate = initiate; }
    // The pressed look being drawn.
    bool IsHilited() const noexcept { return fHilite; }

protected:
    // The part's pending area drawn now, through the inverted rect passed upward.
    void DrawAtOnce();

private:
    bool fSticky = false;
    bool fToggleOff = false;
    bool fHilite = false;
    bool fInitiate = false;
};
