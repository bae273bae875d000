// Arbitrary bytes read as a part stream through the registry with the framework's classes. Only
// the format's error codes may leave a read; a part that comes out is written, and what was
// written must read again as a part. (The texts may differ: a node that sizes itself to
// children bound to its edges lays them out again as it is read.) Parts load their skins and
// images from the data file as they are read, so the program's data file named by
// QR_FUZZ_DATA_FILE heads the chain, as it does in the program.
#include "GWAlertService.h"
#include "../support/QRResourceFileAtPath.h"
#include "GWPartRegistry.h"
#include "QRException.h"
#include "QRFrameWindow.h"
#include "QRFile.h"
#include "QRHeadlessBackEnd.h"
#include "QRResourceFile.h"
#include "QRShimBackEnd.h"
#include "QRStream.h"
#include "QRString.h"
#include "QRToken.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Alerts are answered, never shown.
class TQuietAlerts final : public TGWAlertService {
public:
    int32 ErrorAlert(int16, int32, const TQRString&, const TQRString&, const TQRString&) override { return 0; }
};

bool IsFormatError(int32 code) noexcept
{
    return code == kQRErrIO || code == kQRErrEndOfData || code == kQRErrNoPartClass;
}

// The part read from the bytes, or none with the code of the failure; a code outside the
// format's aborts.
TQRCountedPtr<TGWLeafPart> Read(const void* bytes, size_t size, int32& failure)
{
    TQRMemoryStream stream;
    stream.InitOnBuffer(bytes, int32(size), kQRStreamRead);
    TQRCountedPtr<TGWLeafPart> part;
    failure = 0;
    try {
        TGWPartRegistry::ReadPart(stream, part);
    } catch (const TQRException& e) {
        if (!IsFormatError(e.GetCode()))
            std::abort();
        failure = e.GetCode();
    }
    return part;
}

// The part's text; the part is detached, as every owner of a tree does before dropping it.
std::string WriteAndDetach(TGWLeafPart& part)
{
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    TGWPartRegistry::WritePart(stream, part);
    part.Detach();
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
}

// Control bytes other than line ends as \xHH, for the report of a failure.
std::string Visible(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 && c != '\r' && c != '\n') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static TQuietAlerts alerts;
    GWSetAlertService(&alerts);
    // Window classes read from a stream make their platform windows, as in the program.
    static QRShim::TQRHeadlessBackEnd backEnd;
    QRShim::QRShimStart(&backEnd);
    QRRegisterWindowClasses();
    RegisterFrameworkParts();
    const char* dataPath = std::getenv("QR_FUZZ_DATA_FILE");
    if (!dataPath) {
        std::fprintf(stderr, "PartStreamFuzz: QR_FUZZ_DATA_FILE must name the built Tarvolin.dta\n");
        std::exit(2);
    }
    static std::unique_ptr<TQRResourceFile> dataFile = QROpenResourceFileAtPath(dataPath);
    if (!dataFile->IsOnChain()) {
        std::fprintf(stderr, "PartStreamFuzz: cannot open %s\n", dataPath);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A length of 0 would read a NUL-terminated text; larger inputs teach nothing new.
    if (size == 0 || size > 1 << 16)
        return 0;
    int32 failure;
    TQRCountedPtr<TGWLeafPart> part = Read(data, size, failure);
    if (!part)
        return 0;
    const std::string first = WriteAndDetach(*part.Get());
    if (first.empty())
        return 0;
    TQRCountedPtr<TGWLeafPart> again = Read(first.data(), first.size(), failure);
    if (!again) {
        std::fprintf(stderr, "written:\n%s\nread again: 0x%08X\n", Visible(first).c_str(), uint32(failure));
        std::abort();
    }
    again->Detach();
    return 0;
}
