// Opens arbitrary bytes as a resource file and reads every resource. A file that opens is
// then written anew, and the written file must open again with the same contents.
#include "QRFile.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each input goes to a scratch file, is opened as a resource file and flattened by ReadAll into a
// list of TEntry values. Only when that list has as many entries as the file counts is the file
// written and opened a second time. The two lists are then compared entry by entry, order
// included. The first file object is destroyed before the second opens the same path.
struct TEntry {
    TQRFourCC type;
    int16 id;
    uint8 attributes;
    bool named;
    std::string name;
    std::string data;
    bool operator==(const TEntry&) const = default;
};

// The process id in the name keeps fuzzers running side by side off each other's file; the static
// is built once, so every input of a process reuses the path.
const std::string& ScratchPath()
{
    static const std::string path = [] {
        const char* shm = "/dev/shm";
        std::filesystem::path folder = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        return (folder / ("qr-resource-fuzz-" + std::to_string(getpid()) + ".rsr")).string();
    }();
    return path;
}

std::vector<TEntry> ReadAll(TQRResourceFile& file)
{
    std::vector<TEntry> all;
    for (int32 t = 1; t <= file.CountTypes(); ++t) {
        TQRFourCC type = 0;
        file.GetIndType(&type, t);
        for (int32 i = 1; i <= file.CountResources(type); ++i) {
            TQRResource* resource = nullptr;
            // A resource that cannot be read is skipped, which leaves the list shorter than the
            // counts and so stops the round trip.
            if (file.GetIndResource(type, i, &resource, true) != kQRNoError)
                continue;
            int32 diskSize = 0;
            file.GetDiskSize(resource, &diskSize);
            // The changed bit is masked off, so it cannot make the two lists differ.
            all.push_back({type, resource->GetID(), uint8(resource->GetAttributes() & ~kQRResChanged),
                           resource->IsNamed(), std::string(resource->GetName().Buffer(), size_t(resource->GetName().GetByteLength())),
                           std::string(reinterpret_cast<const char*>(resource->data), size_t(resource->size))});
            // Copied before Release, after which the resource is not touched again.
            const int16 id = resource->GetID();
            resource->Release();
            int32 items = 0;
            if (type == kQRTypeStringList && file.CountIndStrings(&items, id, true) == kQRNoError)
                for (int32 item = 1; item <= items; ++item) {
                    TQRString255 text;
                    if (file.GetIndString(text, id, item, true) != kQRNoError)
                        break;
                }
        }
    }
    return all;
}

TQRCountedPtr<TQRFileBase> FileObject()
{
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetFullPath(TQRHeapString(ScratchPath().c_str()), false);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    {
        // The inner block closes the stream, so the bytes are flushed before the file is opened.
        std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    }
    std::vector<TEntry> before;
    bool complete = false;
    {
        TQRResourceFile file(FileObject().Get(), true, true);
        if (!file.IsOnChain())
            return 0;
        before = ReadAll(file);
        // Types of 3 and 1 resources give 4; one unreadable resource leaves 3 entries, so complete
        // is false.
        complete = int32(before.size()) == [&] {
            int32 n = 0;
            for (int32 t = 1; t <= file.CountTypes(); ++t) {
                TQRFourCC type = 0;
                file.GetIndType(&type, t);
                n += file.CountResources(type);
            }
            return n;
        }();
        if (!complete || file.WriteFile(nullptr) != kQRNoError)
            return 0;
    }
    TQRResourceFile reopened(FileObject().Get(), false, false);
    if (!reopened.IsOnChain() || ReadAll(reopened) != before)
        abort();
    return 0;
}
