/*
 * Places and sizes rects: centring, fitting a size with its proportions kept, and scaling.
 */
#include "QRRect.h"

#include "QRFixed.h"

#include <cmath>

void TQRRect::CenterIn(const TQRRect& r)
{
    const int64 w = int64(right) - left;
    const int64 h = int64(bottom) - top;
    // Left and bottom are rounded, and the other sides follow from them, so the size stays exact:
    // 5 by 5 in 0 to 10 becomes 2 to 7.
    left = QRTruncToInt32((double(r.left) + r.right) * 0.5 - double(w) * 0.5);
    bottom = QRTruncToInt32((double(r.top) + r.bottom) * 0.5 + double(h) * 0.5);
    right = QRWrapAdd(left, int32(w));
    top = QRWrapSub(bottom, int32(h));
}

void TQRRect::FitCentered(const TQRPoint& size, const TQRRect& r)
{
    const int32 sw = size.x > 0 ? size.x : 1;
    const int32 sh = size.y > 0 ? size.y : 1;
    const float fsh = float(sh);
    const int64 rw = int64(r.right) - r.left;
    const int64 rh = int64(r.bottom) - r.top;
    // The vertical ratio is held in single precision; near-integral ratios depend on it.
    const double sx = double(rw) / sw;
    const float sy = float(rh) / fsh;
    // The smaller ratio fits both ways: 200 by 100 in a 100 square gives 100 by 50, with 25 above.
    const double s = sx < sy ? sx : double(sy);
    const int64 nw = QRTruncToInt32(sw * s);
    const int64 nh = QRTruncToInt32(fsh * s);
    const int64 dx = nw < rw ? (rw - nw) / 2 : 0;
    const int64 dy = nh < rh ? (rh - nh) / 2 : 0;
    left = int32(r.left + dx);
    top = int32(r.top + dy);
    right = int32(r.left + dx + nw);
    bottom = int32(r.top + dy + nh);
}

void TQRRect::Scale(float s)
{
    // Rounds halves upward, so -2.5 becomes -2.
    const auto scaled = [s](int32 v) { return QRSaturateIntegral<int32>(std::floor(double(v) * s + 0.5)); };
    Set(scaled(left), scaled(top), scaled(right), scaled(bottom));
}
