// The files opened last, newest first, each with the type it was opened as. The File menu
// shows them, and the preferences keep them as the 'LstF' list.
#pragma once

#include "QRCountedPtr.h"
#include "QRFile.h"

#include <vector>

class TQRStream;

constexpr TQRFourCC kGWTagRecentFiles = 'LstF';

struct TGWRecentFile {
    TQRCountedPtr<TQRFileBase> file;
    TQRFourCC type = 0;
};

class TGWRecentFiles {
public:
    static constexpr int32 kDefaultLimit = 10;

    // A file already listed (IsSameFile) only takes the new type, keeping its place and the
    // menu as it is; another goes first, and the oldest goes once the list has reached the
    // limit, so that an addition leaves at most limit - 1 entries. Answers whether the entry
    // is new.
    bool Add(TQRFileBase& file, TQRFourCC type);
    // The first entry for the file; nothing when there is none.
    void Remove(TQRFileBase& file);
    // The entry for the file, or -1.
    int32 Find(TQRFileBase& file) const;

    uint32 GetCount() const noexcept { return uint32(fEntries.size()); }
    const TGWRecentFile& GetAt(uint32 index) const noexcept { return fEntries[index]; }
    int32 GetLimit() const noexcept { return fLimit; }
    void SetLimit(int32 limit) noexcept { fLimit = limit; }

    // The File menu's items must be made again.
    bool IsDirty() const noexcept { return fDirty; }
    void SetDirty(bool dirty) noexcept { fDirty = dirty; }

    // The 'LstF' list: one 'LstI' block per entry with the full path ('LstN') and the type
    // ('Lstf').
    void Write(TQRStream& stream) const;
    // The block after the 'LstF' tag replaces the list, whatever the limit. Paths of any
    // length are read whole; an item without a path is left out.
    void Read(TQRStream& stream);

private:
    std::vector<TGWRecentFile> fEntries;
    int32 fLimit = kDefaultLimit;
    bool fDirty = true;
};
