#include "VLComponentResaver.h"

#include "QRComponentRecord.h"
#include "QRResourceFile.h"
#include "QRResourceMap.h"

namespace {

// Where the interface version lies in a component record.
constexpr int32 kInterfaceVersionOffset = TQRComponentRecord::kSize - 4;

// Stamps one record, or names it in the result when it is left alone.
void StampRecord(TQRResource& record, const TQRString& path, TVLBatchResult& result, bool& changed)
{
    const int16 id = record.GetID();
    if (record.GetAttributes() & kQRResProtected) {
        result.Skip(path, TVLSkipReason::kProtectedRecord, kQRErrResourceNotWritable, id);
        return;
    }
    // A shorter record would have to be made up; a longer one keeps what follows the layout.
    if (record.size < TQRComponentRecord::kSize) {
        result.Skip(path, TVLSkipReason::kShortRecord, kQRErrEndOfData, id);
        return;
    }
    uint8* version = record.data + kInterfaceVersionOffset;
    if (int32(QRResourceBytes::Get32(version)) == kVLComponentInterfaceVersion)
        return;
    int32 code = record.MarkChanged();
    if (code != kQRNoError) {
        result.Skip(path, TVLSkipReason::kProtectedRecord, code, id);
        return;
    }
    QRResourceBytes::Put32(version, uint32(kVLComponentInterfaceVersion));
    changed = true;
}

void ResaveFile(const TQRString& path, TVLBatchResult& result)
{
    TQRCountedPtr<TQRFileBase> file = VLFileAt(path);
    TQRResourceFile resources(file.Get(), true, false);
    if (!resources.IsOnChain()) {
        result.Skip(path, TVLSkipReason::kNotOpened, resources.GetOpenError());
        return;
    }
    bool changed = false;
    const int32 count = resources.CountResources(kQRTypeComponent);
    for (int32 i = 1; i <= count; ++i) {
        // The entry first, without its bytes, so that a record whose bytes cannot be read is
        // still named by its id.
        TQRResource* entry = nullptr;
        int32 code = resources.GetIndResource(kQRTypeComponent, i, &entry, false);
        if (code == kQRNoError) {
            TQRResource* record = nullptr;
            code = resources.GetIndResource(kQRTypeComponent, i, &record, true);
            if (code == kQRNoError) {
                StampRecord(*record, path, result, changed);
                record->Release();
            } else {
                result.Skip(path, TVLSkipReason::kUnreadableRecord, code, entry->GetID());
            }
            entry->Release();
        } else {
            result.Skip(path, TVLSkipReason::kUnreadableRecord, code);
        }
    }
    // Closing writes the changed records, once, through a new copy of the file.
    int32 code = resources.Close();
    if (code != kQRNoError)
        result.Skip(path, TVLSkipReason::kNotWritten, code);
    else if (changed)
        result.written.emplace_back(path);
}

} // namespace

int32 VLResaveComponents(const TQRString& folder, const TQRFileTypeEntry& filter, TVLBatchResult& result,
                         const TVLOpenDocumentTest& isOpenDocument)
{
    result = TVLBatchResult();
    TQRHeapString root;
    if ((result.error = VLCanonicalFolder(folder, root)) != kQRNoError)
        return result.error;
    std::vector<TQRHeapString> files;
    VLCollectBatchFiles(root, filter, files, result);
    for (const TQRHeapString& path : files) {
        ++result.visited;
        if (isOpenDocument && isOpenDocument(*VLFileAt(path).Get())) {
            result.Skip(path, TVLSkipReason::kOpenAsDocument, kQRErrSharing);
            continue;
        }
        try {
            ResaveFile(path, result);
        } catch (const TQRException& e) {
            result.Skip(path, TVLSkipReason::kNotWritten, e.GetCode());
        }
    }
    return result.error;
}
