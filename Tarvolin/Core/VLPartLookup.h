// Looking up the parts a program window or dialog cannot do without.
#pragma once

#include "GWLeafPart.h"
#include "GWPartRegistry.h"
#include "QRException.h"

// The part of the id in the tree, of the class the caller needs; 0x80010005 naming the source
// and the line of the look-up otherwise.
template <class T>
TQRCountedPtr<T> VLRequiredPart(TGWLeafPart& root, TQRFourCC id, const char* source, int32 line)
{
    IGWPart* part = root.FindPartByID(id);
    T* found = part ? dynamic_cast<T*>(part->GetLeafPart()) : nullptr;
    if (!found)
        throw TQRException(kQRErrInternal, 0, source, line);
    return TQRCountedPtr<T>(found);
}

// The tree of the resource loaded with the class switched on, as that class; a tree of any
// other class is let go and 0x80010005 names the source and line.
template <class T>
void VLLoadOwnPart(const char* className, TQRFourCC type, int16 id, TQRCountedPtr<T>& out, const char* source,
                   int32 line)
{
    TQRCountedPtr<TGWLeafPart> loaded;
    {
        TGWRegistryGuard own(className, true);
        TGWPartRegistry::LoadPart(type, id, &loaded, false);
    }
    T* found = dynamic_cast<T*>(loaded.Get());
    if (!found) {
        if (loaded)
            loaded->Detach();
        throw TQRException(kQRErrInternal, 0, source, line);
    }
    out = found;
}
