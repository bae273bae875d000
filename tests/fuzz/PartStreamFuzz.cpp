// Arbitrary bytes read as a part stream through the registry with the framework's classes. Only
// the format's error codes may leave a read; a part that comes out is written and read again,
// and the second text must equal the first.
#include "GWAlertService.h"
#include "GWPartRegistry.h"
#include "QRException.h"
#include "QRStream.h"
#include "QRToken.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Alerts are counted, never shown.
class TQuietAlerts final : public TGWAlertService {
public:
    int32 ErrorAlert(int16, int32, const TQRString&, const TQRString&, const TQRString&) override { return 0; }
};

bool IsFormatError(int32 code) noexcept
{
    return code == kQRErrIO || code == kQRErrEndOfData || code == kQRErrNoPartClass;
}

// The part read from the bytes, or none; a code outside the format's aborts.
TQRCountedPtr<TGWLeafPart> Read(const void* bytes, size_t size)
{
    TQRMemoryStream stream;
    stream.InitOnBuffer(bytes, int32(size), kQRStreamRead);
    TQRCountedPtr<TGWLeafPart> part;
    try {
        TGWPartRegistry::ReadPart(stream, part);
    } catch (const TQRException& e) {
        if (!IsFormatError(e.GetCode()))
            std::abort();
        return nullptr;
    }
    return part;
}

std::string Write(TGWLeafPart& part)
{
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    TGWPartRegistry::WritePart(stream, part);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static TQuietAlerts alerts;
    GWSetAlertService(&alerts);
    RegisterFrameworkParts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A length of 0 would read a NUL-terminated text; larger inputs teach nothing new.
    if (size == 0 || size > 1 << 16)
        return 0;
    TQRCountedPtr<TGWLeafPart> part = Read(data, size);
    if (!part)
        return 0;
    std::string first = Write(*part.Get());
    part->Detach();
    if (first.empty())
        return 0;
    TQRCountedPtr<TGWLeafPart> again = Read(first.data(), first.size());
    if (!again)
        std::abort();
    std::string second = Write(*again.Get());
    again->Detach();
    if (second != first)
        std::abort();
    return 0;
}
