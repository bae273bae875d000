// Unbounded mouse movement while the cursor is held inside a rectangle: whenever the cursor
// leaves the bounds it is put back at their centre, and the movement keeps adding up.
#pragma once

#include "QRRect.h"
#include "QRTypes.h"

class TQRRelativeMouse {
public:
    TQRRelativeMouse() = default;
    TQRRelativeMouse(const TQRRelativeMouse&) = delete;
    TQRRelativeMouse& operator=(const TQRRelativeMouse&) = delete;

    // Totals start at the start point. A start point outside the bounds moves the cursor to
    // their centre at once. With hide, the cursor is hidden until End.
    void Begin(const TQRRect& bounds, const TQRPoint& start, bool hide);
    // The totals: the start point plus all movement since Begin.
    void GetMovement(TQRPoint& totals);
    // Puts the cursor back at the start point and shows it again when Begin hid it.
    void End();
    void EndIfActive();

    bool IsActive() const noexcept { return fActive; }

private:
    bool fActive = false;
    bool fHide = false;
    TQRRect fBounds = {0, 0, 0, 0};
    TQRPoint fStart = {0, 0};
    TQRPoint fLast = {0, 0};
    TQRPoint fTotals = {0, 0};
};
