// A point in time as a 64-bit file time: 100-nanosecond units since 1601-01-01, kept as two
// words with the high one first.
#pragma once

#include "QRTypes.h"

class TQRString;

class TQRTimeValue {
public:
    uint64 Get() const noexcept { return uint64(high) << 32 | low; }
    void Set(uint64 value) noexcept
    {
        high = uint32(value >> 32);
        low = uint32(value);
    }

    // The local time of day and date, taken as it reads on the clock: no time-zone shift.
    void SetNow() noexcept;
    // The time of day, "13:05:09" or "13:05".
    void FormatTime(TQRString& out, bool withSeconds) const;

    uint32 high = 0;
    uint32 low = 0;
};
