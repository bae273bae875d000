// The edit button: a framed button that shows a value, drawn by its subclass into an offscreen
// of the part's size inside a bevel, and opens an editor for the value when clicked. The
// colour gradient and curve parts are built on it.
#pragma once

#include "GWLeafPart.h"
#include "QRCountedPtr.h"
#include "QROffscreen.h"
#include "QRPort.h"

constexpr const char* kGWEditButtonPartClassName = "TGWEditButtonPart";

class TGWEditButtonPart : public TGWLeafPart {
public:
    TGWEditButtonPart();
    ~TGWEditButtonPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWEditButtonPart>& out);
    static void Create(TQRCountedPtr<TGWEditButtonPart>& out) { New(out); }
    const char* GetClassName() const override;

    // Opens the editor of the value; nothing here.
    virtual void EditValue();
    // The value drawn into the port within the area; the offscreen is there to draw into.
    // Nothing here.
    virtual void DrawContent(TQRPort& port, const TQRRect& area);

    // The content when the offscreen can be had, then a sunken frame when pressed, else a
    // raised one. A part whose size changed since the offscreen was made gets a new one.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Follows the press while the button is down: the pointer inside the bounds shows the
    // pressed look and makes the click count, even when it leaves again. Released after a
    // counted click: unpressed, message 3 {'bool', true}, then EditValue. Always 3.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The leaf's, then the offscreen and its port let go.
    void Detach() override;

    // Invalidates the part and its bounds upward when the flag changes.
    void SetPressed(bool pressed);
    bool IsPressed() const noexcept { return fPressed; }

protected:
    // Made at the first drawing after a change of size; null when it could not be made.
    TQROffscreen* GetOffscreen() const noexcept { return fOffscreen.Get(); }
    TQRPort* GetOffscreenPort() const noexcept { return fOffscreenPort.Get(); }

private:
    // The offscreen and its port for the current size; false when they cannot be made.
    bool PrepareOffscreen();
    void FreeOffscreen() noexcept;

    TQRCountedPtr<TQROffscreen> fOffscreen;
    bool fPressed = false;
    TQRPortPtr fOffscreenPort;
    TQRRect fOffscreenBounds = kQRZeroRect;
};
