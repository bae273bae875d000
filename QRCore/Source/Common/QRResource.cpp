/*
 * Implements a reference-counted block of bytes with an ID, type and name that may belong to a
 * resource file. While fOwner is set, changes go through the file so that its map entry stays in
 * step; without an owner they touch only the object.
 */
#include "QRResource.h"

#include "QRException.h"
#include "QRMemMgr.h"
#include "QRResourceFile.h"

#include <cstring>

TQRResource::TQRResource(void* bytes, int32 byteCount, int16 id, TQRFourCC type,
                         const TQRString& name)
    : size(byteCount < 0 ? 0 : byteCount), data(static_cast<uint8*>(bytes)), fID(id), fType(type),
      fName(name), fNamed(name.GetByteLength() > 0)
{
    // The object takes over the bytes it is given and frees them in its destructor; without any it
    // allocates its own.
    if (!data && size > 0)
        data = static_cast<uint8*>(QRMemMgr::Allocate(size_t(size)));
}

TQRResource::~TQRResource()
{
    QRMemMgr::Free(data);
}

void TQRResource::LeaveFile(bool destroyUnused) noexcept
{
    fOwner = nullptr;
    fEntry = nullptr;
    fDetached = true;
    // A handle nobody holds dies here, so callers must not use it afterwards.
    if (destroyUnused && fRefCount == 0)
        delete this;
}

TQRResource* TQRResource::Clone() const
{
    TQRResource* copy = new TQRResource(nullptr, size, fID, fType, fName);
    if (size > 0)
        std::memcpy(copy->data, data, size_t(size));
    // The constructor derives this flag from the name's length, which would lose it for a resource
    // named with empty text.
    copy->fNamed = fNamed;
    return copy;
}

int32 TQRResource::AddRef() noexcept
{
    return ++fRefCount;
}

int32 TQRResource::Release() noexcept
{
    // The check keeps a handle whose count is already zero from going negative.
    if (fRefCount > 0)
        --fRefCount;
    if (fRefCount > 0)
        return fRefCount;
    // The owner decides what happens to an unheld handle and may keep it for the next getter.
    if (fOwner)
        fOwner->LetGo(this);
    else
        delete this;
    return 0;
}

void TQRResource::GetInfo(int16* id, TQRFourCC* type, TQRString* name) const
{
    if (id)
        *id = fID;
    if (type)
        *type = fType;
    if (name)
        name->Assign(fName);
}

int32 TQRResource::SetInfo(int16 id, const TQRString* name)
{
    if (fOwner)
        return fOwner->SetInfo(this, id, name);
    fID = id;
    if (name) {
        fName.Assign(*name);
        // An empty name clears the text but leaves the flag as it was.
        if (fName.GetByteLength() > 0)
            fNamed = true;
    }
    return kQRNoError;
}

void TQRResource::SetNamed(bool named) noexcept
{
    fNamed = named;
    if (fEntry)
        fEntry->named = named;
}

uint8 TQRResource::GetAttributes() noexcept
{
    if (fEntry)
        fAttributes = fEntry->attributes;
    return fAttributes;
}

int32 TQRResource::SetAttributes(uint8 attributes) noexcept
{
    fAttributes = attributes;
    return fOwner ? fOwner->SetAttributes(this, attributes) : kQRNoError;
}

int32 TQRResource::MarkChanged() noexcept
{
    return fOwner ? fOwner->MarkChanged(this) : kQRNoError;
}

int32 TQRResource::WriteBack()
{
    // Without an owner there is nowhere to write, so this fails where MarkChanged and Detach
    // succeed.
    return fOwner ? fOwner->WriteResource(this) : kQRErrResourceNotFound;
}

int32 TQRResource::Detach() noexcept
{
    return fOwner ? fOwner->RemoveResource(this) : kQRNoError;
}
