// The body of the per-class creation helpers, such as TGWHtmlPart::New (slot, arguments).
#pragma once

#include "QRCountedPtr.h"
#include "QRException.h"

#include <new>
#include <utility>

// The throw site a failed creation reports, whichever class it was making.
inline constexpr const char* kQRCountedPtrHelperPath = "QRCore\\PublicAPI\\QRCountedPtrHelper";
inline constexpr int32 kQRCountedPtrHelperLine = 99;

// Releases what the slot holds, makes a T (through QRMemMgr, as every new does) and hands its
// creation reference to the slot. When no object results the slot stays empty and
// TQRException 0x80010002 is thrown; an exception from T's constructor passes through.
template <class T, class TSlot, class... TArgs>
void QRNewCounted(TQRCountedPtr<TSlot>& slot, TArgs&&... args)
{
    slot.ReleaseAndClear();
    T* object = new (std::nothrow) T(std::forward<TArgs>(args)...);
    if (!object)
        QRThrow(kQRErrNoMemory, kQRCountedPtrHelperPath, kQRCountedPtrHelperLine);
    slot.Adopt(object);
}
