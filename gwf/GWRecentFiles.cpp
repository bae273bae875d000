/*
 * Keeps a list of files with their types, newest first, and stores it as nested token blocks. Find
 * is the common lookup by which Add and Remove recognise a file they already hold. Write puts one
 * item block per entry inside an outer block, and Read rebuilds the entries from those item blocks
 * through two small token handlers.
 */
#include "GWRecentFiles.h"

#include "QRException.h"
#include "QRToken.h"

namespace {

constexpr TQRFourCC kTagItem = 'LstI';
constexpr TQRFourCC kTagPath = 'LstN';
constexpr TQRFourCC kTagType = 'Lstf';

class TItemReader final : public TQRTokenHandler {
public:
    void ReadTag(TQRFourCC tag, TQRStream& stream) override
    {
        if (tag == kTagPath) {
            TokenReadQuotedText(stream, fPath, true);
            fHasPath = true;
        } else if (tag == kTagType) {
            fType = TokenReadTag(stream);
        } else {
            TQRTokenHandler::ReadTag(tag, stream);
        }
    }

    TQRHeapString fPath;
    bool fHasPath = false;
    TQRFourCC fType = 0;
};

class TListReader final : public TQRTokenHandler {
public:
    explicit TListReader(std::vector<TGWRecentFile>& entries) : fEntries(entries) {}

    void ReadListItem(TQRFourCC, TQRStream& stream, void*) override
    {
        TItemReader item;
        item.ReadBlock(stream);
        // An item without a usable path is skipped and the rest of the list is still read. A
        // missing type is accepted and stays 0.
        if (!item.fHasPath || item.fPath.IsEmpty())
            return;
        TGWRecentFile entry;
        QRNewFile(entry.file);
        entry.file->SetPath(item.fPath, false);
        entry.type = item.fType;
        fEntries.push_back(std::move(entry));
    }

private:
    std::vector<TGWRecentFile>& fEntries;
};

} // namespace

int32 TGWRecentFiles::Find(TQRFileBase& file) const
{
    for (size_t i = 0; i < fEntries.size(); ++i) {
        // Files are compared by IsSameFile and not by address, so two objects for the same file
        // match.
        if (fEntries[i].file->IsSameFile(file))
            return int32(i);
    }
    return -1;
}

bool TGWRecentFiles::Add(TQRFileBase& file, TQRFourCC type)
{
    int32 found = Find(file);
    if (found >= 0) {
        // A known file keeps its place in the list and just takes the new type; false tells the
        // caller that nothing was added.
        fEntries[size_t(found)].type = type;
        return false;
    }
    TGWRecentFile entry;
    entry.file = &file;
    entry.type = type;
    // New files go in at the front, so what is dropped from the back is the oldest entry.
    fEntries.insert(fEntries.begin(), std::move(entry));
    if (int32(fEntries.size()) >= fLimit)
        fEntries.pop_back();
    fDirty = true;
    return true;
}

void TGWRecentFiles::Remove(TQRFileBase& file)
{
    int32 found = Find(file);
    if (found < 0)
        return;
    fEntries.erase(fEntries.begin() + found);
    fDirty = true;
}

void TGWRecentFiles::Write(TQRStream& stream) const
{
    TokenBeginBlock(stream, kGWTagRecentFiles);
    for (const TGWRecentFile& entry : fEntries) {
        TokenBeginBlock(stream, kTagItem);
        TokenWriteString(stream, kTagPath, entry.file->GetPathText());
        TokenWriteTagValue(stream, kTagType, entry.type);
        TokenEndBlock(stream);
    }
    TokenEndBlock(stream);
}

void TGWRecentFiles::Read(TQRStream& stream)
{
    std::vector<TGWRecentFile> entries;
    // The reader fills a local vector, and fEntries is replaced after it is done. If reading
    // throws, the old list is still whole.
    TListReader reader(entries);
    reader.ReadBlocksWithTag(kTagItem, stream, nullptr);
    fEntries = std::move(entries);
    fDirty = true;
}
