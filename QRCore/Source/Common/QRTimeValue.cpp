/*
 * Stores local wall-clock time as 100-nanosecond units counted from 1601 and formats its time of
 * day as text.
 */
#include "QRTimeValue.h"

#include "QRString.h"
#include "QRSystemServices.h"

#include <ctime>

namespace {

constexpr int64 kSecondsFrom1601To1970 = 11644473600;
constexpr int64 kUnitsPerSecond = 10000000;
constexpr int32 kFormattedTimeSize = 32;

} // namespace

void TQRTimeValue::SetNow() noexcept
{
    int64 seconds = 0;
    int32 nanoseconds = 0;
    QRSystemServices().GetWallClock(seconds, nanoseconds);
    time_t now = time_t(seconds);
    tm local = {};
    localtime_r(&now, &local);
    // The local calendar fields read back as if they were UTC give the clock's own reading.
    int64 localSeconds = int64(timegm(&local));
    // One second past midnight on 1 January 1970, local time, gives 11644473601 seconds, stored as
    // 116444736010000000.
    Set(uint64((localSeconds + kSecondsFrom1601To1970) * kUnitsPerSecond + nanoseconds / 100));
}

void TQRTimeValue::FormatTime(TQRString& out, bool withSeconds) const
{
    time_t seconds = time_t(int64(Get() / kUnitsPerSecond) - kSecondsFrom1601To1970);
    tm fields = {};
    char text[kFormattedTimeSize] = {};
    // The value already holds local time, so a zone conversion here would apply the offset twice.
    // If the call fails, the text stays empty.
    if (gmtime_r(&seconds, &fields))
        std::strftime(text, sizeof text, withSeconds ? "%H:%M:%S" : "%H:%M", &fields);
    out.AssignCString(text);
}
