// The handle through which one resource is held.
//
// A handle is either file-owned (its file's map entry holds it; the file destroys it when
// the last reference goes and the entry is not changed, unless the file is kept whole, or when
// the file closes with no reference left) or detached (no file; it destroys itself with its
// data at its last release). Every getter hands out one reference, given back with Release.
#pragma once

#include "QRString.h"
#include "QRTypes.h"

class TQRResourceFile;
struct TQRResourceRef;

class TQRResource {
public:
    // A detached handle with one reference and attributes 0. It takes the data block (from
    // QRMemMgr); with no data and a size above 0 it allocates an uninitialised block. A name
    // that is not empty makes the handle named.
    TQRResource(void* data, int32 size, int16 id, TQRFourCC type, const TQRString& name);
    TQRResource(const TQRResource&) = delete;
    TQRResource& operator=(const TQRResource&) = delete;

    // A new detached handle with a copy of the data, the same id, type and name. Throws
    // 0x80010002 without memory.
    TQRResource* Clone() const;

    int32 AddRef() noexcept;
    // Drops one reference (never below 0); the new count.
    int32 Release() noexcept;
    int32 GetRefCount() const noexcept { return fRefCount; }

    void GetInfo(int16* id, TQRFourCC* type, TQRString* name) const;
    // Sets the id and, when given, the name; a file-owned handle has its file store them.
    int32 SetInfo(int16 id, const TQRString* name);
    // Whether a name is stored for the resource; an empty name can be stored too.
    bool IsNamed() const noexcept { return fNamed; }
    void SetNamed(bool named) noexcept;

    uint8 GetAttributes() noexcept;
    int32 SetAttributes(uint8 attributes) noexcept;
    int32 MarkChanged() noexcept;
    int32 WriteBack();
    int32 Detach() noexcept;

    TQRResourceFile* GetFile() const noexcept { return fOwner; }
    bool IsDetached() const noexcept { return fDetached; }
    int16 GetID() const noexcept { return fID; }
    TQRFourCC GetType() const noexcept { return fType; }
    const TQRString255& GetName() const noexcept { return fName; }

    // Callers read and write the bytes directly; the block belongs to QRMemMgr.
    int32 size = 0;
    uint8* data = nullptr;

private:
    friend class TQRResourceFile;
    ~TQRResource();
    // No longer in its file's map: detached with its data, or destroyed when asked and no
    // reference is left.
    void LeaveFile(bool destroyUnused) noexcept;

    TQRResourceFile* fOwner = nullptr;
    TQRResourceRef* fEntry = nullptr;  // the owner's entry that holds this handle
    int16 fID;
    TQRFourCC fType;
    uint8 fAttributes = 0;
    int32 fRefCount = 1;
    TQRString255 fName;
    bool fDetached = true;
    bool fNamed = false;
};
