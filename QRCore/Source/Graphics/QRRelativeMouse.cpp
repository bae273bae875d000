/*
 * Turns absolute cursor positions into running totals that continue past the bounds, starting from
 * Begin's start point; End puts the cursor back there.
 */
#include "QRRelativeMouse.h"

#include "QRCursor.h"

void TQRRelativeMouse::Begin(const TQRRect& bounds, const TQRPoint& start, bool hide)
{
    fHide = hide;
    fBounds = bounds;
    fStart = start;
    fTotals = start;
    if (bounds.Contains(start)) {
        fLast = start;
    } else {
        fLast = bounds.GetCenter();
        QRSetCursorPos(fLast);
    }
    if (hide)
        QRHideCursor();
    fActive = true;
}

void TQRRelativeMouse::GetMovement(TQRPoint& totals)
{
    const TQRPoint position = QRGetCursorPos();
    fTotals.x = QRWrapAdd(fTotals.x, QRWrapSub(position.x, fLast.x));
    fTotals.y = QRWrapAdd(fTotals.y, QRWrapSub(position.y, fLast.y));
    if (fBounds.Contains(position)) {
        fLast = position;
    } else {
        // The baseline moves with the cursor, so the jump adds no movement: 90 to 105 in 0..100
        // adds 15, then measuring resumes from 50.
        fLast = fBounds.GetCenter();
        QRSetCursorPos(fLast);
    }
    totals = fTotals;
}

void TQRRelativeMouse::End()
{
    QRSetCursorPos(fStart);
    if (fHide)
        QRShowCursor();
    fActive = false;
}

// Repeated calls do nothing, since End clears fActive.
void TQRRelativeMouse::EndIfActive()
{
    if (fActive)
        End();
}
