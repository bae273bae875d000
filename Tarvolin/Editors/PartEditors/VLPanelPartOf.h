// The part a panel or its command edits, as the class the panel is for.
#pragma once

#include "GWLeafPart.h"
#include "QRException.h"

// A part of another class: 0x80010005 naming the source and line.
template <class T>
T& VLPanelPartOf(TGWLeafPart& part, const char* source, int32 line)
{
    auto* found = dynamic_cast<T*>(&part);
    if (!found)
        QRThrow(kQRErrInternal, source, line);
    return *found;
}
