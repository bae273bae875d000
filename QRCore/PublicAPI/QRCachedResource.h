// Objects decoded from resources and shared through a process-wide cache grouped by type code:
// the cache holds one reference to each, and whoever uses one holds another.
#pragma once

#include "QRArray.h"
#include "QRRefCounted.h"
#include "QRTypes.h"

// The resource attribute that lets a decoded object be purged.
constexpr uint8 kQRAttributePurgeable = 0x20;

// Names every group in QRPurgeUIImageCache.
constexpr TQRFourCC kQRCacheAllGroups = 'Agrp';

class TQRCachedResource : public TQRRefCounted {
public:
    TQRCachedResource(TQRFourCC type, int16 id, int32 fileIndex) noexcept
        : fFileIndex(fileIndex), fID(id), fType(type)
    {
    }

    // Frees the decoded data of a purgeable object and answers the bytes freed; the base frees
    // nothing.
    virtual int32 Purge();

    bool IsLoaded() const noexcept { return fLoaded; }
    // The registry index of the resource file it came from, -1 for none.
    int32 GetFileIndex() const noexcept { return fFileIndex; }
    int16 GetID() const noexcept { return fID; }
    TQRFourCC GetType() const noexcept { return fType; }
    // The bytes the cache counts for it.
    int32 GetCacheSize() const noexcept { return fCacheSize; }
    bool IsPurgeable() const noexcept { return fPurgeable; }
    int32 GetRefCount() noexcept;

protected:
    // Appends the object to the group of its type (made on first use) and answers true; when
    // the cache cannot grow the object is marked not loaded.
    bool AddToCache() noexcept;

    bool fLoaded = false;
    int32 fFileIndex;
    int16 fID;
    TQRFourCC fType;
    int32 fCacheSize = 0;
    bool fPurgeable = false;
};

// The cached object of the type with the id that came from the file, or null; no reference
// is added.
TQRCachedResource* QRFindCachedResource(TQRFourCC type, int16 id, int32 fileIndex) noexcept;
// Calls the function on every cached object of the type, in cache order.
void QRForEachCachedResource(TQRFourCC type, void (*function)(TQRCachedResource& object, void* argument),
                             void* argument);
// Drops from the cache the objects of the type that came from the file with the id (every id
// for 0); holders keep theirs. After a resource changed, the next lookup decodes it again.
void QRForgetCachedResources(TQRFourCC type, int32 fileIndex, int16 id) noexcept;

// Walks the groups of the type (every group for 'Agrp'), each from its last object to its
// first: an object only the cache holds is dropped and its size counted; without
// keepPurgeable a purgeable object still held is purged and what that frees counted. After
// each object that stays, a limit other than 0 ends the walk once the count reaches it; a
// named type ends it after its group. Answers the count.
int32 QRPurgeUIImageCache(int32 limit, TQRFourCC type, bool keepPurgeable);
// Releases every cached object and frees the groups.
void QRFreeUIImageCache() noexcept;
