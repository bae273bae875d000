/*
 * Supplies reference counting for two base classes, deleting the object when its count reaches
 * zero.
 */
#include "QRRefCounted.h"

#include "QRException.h"

template <class TBase>
int32 TQRCountedObject<TBase>::QueryInterface(const TQRInterfaceID&, void**)
{
    return kQRErrNoInterface;
}

template <class TBase>
int32 TQRCountedObject<TBase>::AddRef()
{
    return ++fRefCount;
}

template <class TBase>
int32 TQRCountedObject<TBase>::Release()
{
    // The local copy is needed because fRefCount is gone after the delete.
    int32 count = --fRefCount;
    if (count == 0)
        delete this;
    return count;
}

template <class TBase>
TQRCountedObject<TBase>::~TQRCountedObject() = default;

// The template bodies are in this source file, so each base used must be instantiated here.
template class TQRCountedObject<TQRRefCounted>;
template class TQRCountedObject<TQRSharedObject>;
