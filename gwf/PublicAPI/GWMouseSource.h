// The relative mouse of trackers: while it runs, the cursor is held inside a rectangle
// (re-centred whenever it leaves it) and the movement keeps adding up, so a drag never runs
// into the edge of the screen.
#pragma once

#include "QRCountedPtr.h"
#include "QRRefCounted.h"
#include "QRRelativeMouse.h"

// Screen coordinates.
class IGWMouseSource {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    // The cursor is held inside the layer window's content rectangle, or (0, 0, 800, 600)
    // without one, inset by 50 pixels; a start point outside it moves the cursor to its centre.
    virtual void Begin(const TQRPoint& start, bool hideCursor) = 0;
    // The start point plus the movement summed since Begin.
    virtual void GetMovement(TQRPoint& out) = 0;
    // The cursor goes back to the start point, and is shown again when Begin hid it.
    virtual void End() = 0;

protected:
    ~IGWMouseSource() = default;
};

class TGWMouseSource final : public TQRSharedObject, public IGWMouseSource {
public:
    // 0x80010002 without memory.
    static void New(TQRCountedPtr<IGWMouseSource>& out);
    // Ends the tracking when it still runs.
    ~TGWMouseSource() override;

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override;
    int32 Release() override;

    void Begin(const TQRPoint& start, bool hideCursor) override;
    void GetMovement(TQRPoint& out) override;
    void End() override;

    bool IsActive() const noexcept { return fMouse.IsActive(); }

private:
    TGWMouseSource() = default;

    TQRRelativeMouse fMouse;
};
