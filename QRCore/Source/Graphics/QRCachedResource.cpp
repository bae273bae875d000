/*
 * Keeps loaded resource objects alive in lists grouped by resource type, so that later requests
 * can find them again. The shared gGroups holds one list for a type, and both it and the lists are
 * made when a first object is added through AddToCache. A list owns one counted reference to an
 * object, so a count of 1 means that nobody outside the cache uses it. Purging relies on that
 * count, while forgetting drops the cache's reference whatever the count is.
 */
#include "QRCachedResource.h"

#include "QRException.h"

#include <memory>

namespace {

using TObjects = TQRPtrArray<TQRCachedResource>;

struct TGroup {
    TQRFourCC type = 0;
    // Held by pointer so that a TObjects reference stays valid when the group array grows and
    // moves its entries.
    std::unique_ptr<TObjects> objects;
};

TQRArray<TGroup>* gGroups = nullptr;

TObjects* FindGroup(TQRFourCC type) noexcept
{
    if (!gGroups)
        return nullptr;
    for (uint32 i = 0; i < gGroups->GetCount(); ++i)
        if ((*gGroups)[i].type == type)
            return (*gGroups)[i].objects.get();
    return nullptr;
}

// Throws when the group cannot be appended, so a returned reference is always to a list already in
// gGroups.
TObjects& MakeGroup(TQRFourCC type)
{
    if (TObjects* group = FindGroup(type))
        return *group;
    if (!gGroups) {
        auto groups = std::make_unique<TQRArray<TGroup>>();
        groups->SetGrowth(4);
        gGroups = groups.release();
    }
    auto objects = std::make_unique<TObjects>();
    objects->SetGrowByPercent();
    // Taken before the move below, which leaves the local pointer null.
    TObjects& made = *objects;
    if (!gGroups->Append(TGroup{type, std::move(objects)}))
        QR_THROW(kQRErrNoMemory);
    return made;
}

// Purges one group from its end; true when the limit was reached.
bool PurgeGroup(TObjects& objects, int32 limit, bool keepPurgeable, int32& freed)
{
    for (uint32 i = objects.GetCount(); i > 0; --i) {
        TQRCachedResource* object = objects[i - 1].Get();
        // Just the cache's own reference is left. The size is read before RemoveRange, which may
        // destroy the object. Walking from the end keeps the indexes still to be visited
        // unchanged.
        if (object->GetRefCount() == 1) {
            freed += object->GetCacheSize();
            objects.RemoveRange(i - 1, 1);
            continue;
        }
        // An object still in use stays in the list and can give up part of its memory through
        // Purge. A limit of 0 means no limit.
        if (!keepPurgeable && object->IsPurgeable())
            freed += object->Purge();
        if (limit != 0 && freed >= limit)
            return true;
    }
    return false;
}

} // namespace

int32 TQRCachedResource::Purge()
{
    return 0;
}

int32 TQRCachedResource::GetRefCount() noexcept
{
    // The count is taken from what AddRef returns, less the reference just added, which Release
    // then gives back.
    const int32 count = AddRef() - 1;
    Release();
    return count;
}

bool TQRCachedResource::AddToCache() noexcept
{
    try {
        if (MakeGroup(fType).Append(TQRCountedPtr<TQRCachedResource>(this)))
            return true;
    } catch (const TQRException&) {
    }
    // Reached both when Append refuses and when MakeGroup throws, so a failed add marks the object
    // as not loaded.
    fLoaded = false;
    return false;
}

// The result is borrowed: no reference is added for the caller, and a later purge or forget may
// end the object's life.
TQRCachedResource* QRFindCachedResource(TQRFourCC type, int16 id, int32 fileIndex) noexcept
{
    TObjects* objects = FindGroup(type);
    if (!objects)
        return nullptr;
    for (uint32 i = 0; i < objects->GetCount(); ++i) {
        TQRCachedResource* object = (*objects)[i].Get();
        if (object->GetID() == id && object->GetFileIndex() == fileIndex)
            return object;
    }
    return nullptr;
}

void QRForEachCachedResource(TQRFourCC type, void (*function)(TQRCachedResource& object, void* argument),
                             void* argument)
{
    TObjects* objects = FindGroup(type);
    if (!objects)
        return;
    // The count is read again on every pass, so objects the function adds to this type are visited
    // too. The function must not free the cache, because the list pointer is held across the
    // calls.
    for (uint32 i = 0; i < objects->GetCount(); ++i)
        function(*(*objects)[i].Get(), argument);
}

void QRForgetCachedResources(TQRFourCC type, int32 fileIndex, int16 id) noexcept
{
    TObjects* objects = FindGroup(type);
    if (!objects)
        return;
    // An id of 0 matches every object of that file. Objects referenced elsewhere live on but are
    // no longer found here.
    for (uint32 i = objects->GetCount(); i > 0; --i) {
        const TQRCachedResource* object = (*objects)[i - 1].Get();
        if (object->GetFileIndex() == fileIndex && (id == 0 || object->GetID() == id))
            objects->RemoveRange(i - 1, 1);
    }
}

int32 QRPurgeUIImageCache(int32 limit, TQRFourCC type, bool keepPurgeable)
{
    int32 freed = 0;
    if (!gGroups)
        return freed;
    // The freed total runs on across groups, so the limit applies to the whole call and not to one
    // group. A specific type ends the loop after its group.
    for (uint32 g = 0; g < gGroups->GetCount(); ++g) {
        TGroup& group = (*gGroups)[g];
        if (type != kQRCacheAllGroups && group.type != type)
            continue;
        if (PurgeGroup(*group.objects, limit, keepPurgeable, freed) || type != kQRCacheAllGroups)
            break;
    }
    return freed;
}

void QRFreeUIImageCache() noexcept
{
    delete gGroups;
    // Null lets the next AddToCache build the groups afresh.
    gGroups = nullptr;
}
