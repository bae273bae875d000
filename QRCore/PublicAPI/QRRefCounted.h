// The reference-counted bases of shared objects, and the identifiers of their interfaces.
#pragma once

#include "QRTypes.h"

// Names an interface in QueryInterface; written as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
struct TQRInterfaceID {
    uint32 data1;
    uint16 data2;
    uint16 data3;
    uint8 data4[8];

    friend constexpr bool operator==(const TQRInterfaceID&, const TQRInterfaceID&) = default;
};

// What TQRRefCounted and TQRSharedObject share. They are two distinct bases so that one class
// can carry the interface of one and the implementation of the other; a class deriving from
// both overrides AddRef and Release once, for both. Counts are plain integers: one thread.
template <class TBase>
class TQRCountedObject {
public:
    TQRCountedObject(const TQRCountedObject&) = delete;
    TQRCountedObject& operator=(const TQRCountedObject&) = delete;

    // Answers 0x80014002 and leaves out alone; classes that offer further interfaces override it.
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out);
    // Both answer the new count. The release that reaches 0 deletes the object.
    virtual int32 AddRef();
    virtual int32 Release();
    virtual ~TQRCountedObject();

protected:
    TQRCountedObject() noexcept = default;

private:
    // The creator holds the first reference.
    int32 fRefCount = 1;
};

class TQRRefCounted : public TQRCountedObject<TQRRefCounted> {};
class TQRSharedObject : public TQRCountedObject<TQRSharedObject> {};

extern template class TQRCountedObject<TQRRefCounted>;
extern template class TQRCountedObject<TQRSharedObject>;
