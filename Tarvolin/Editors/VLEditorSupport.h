// What the binary editors' documents, descriptors and windows share: the editor document made
// under its owner, and an encoding handed over as a block of its own.
#pragma once

#include "GWListPart.h"
#include "GWOwner.h"
#include "QRException.h"
#include "QRStream.h"
#include "VLEditor.h"

#include <new>
#include <utility>

// The editor document made with the owner as the current one (its parent); 0x80010002 naming
// the source without memory.
template <class Editor, class... Args>
void VLMakeEditor(TGWDocument* owner, TQRCountedPtr<TVLEditor>& out, const char* source, Args&&... args)
{
    TQRCountedPtr<TGWOwner> previous(GetCurrentOwner());
    SetCurrentOwner(owner);
    auto* editor = new (std::nothrow) Editor(std::forward<Args>(args)...);
    SetCurrentOwner(previous.Get());
    if (!editor)
        QRThrow(kQRErrNoMemory, source, __LINE__);
    out.Adopt(editor);
}

// What the encoder wrote into a fresh big-endian stream, in a block (QRMemMgr) the caller owns;
// null and 0 when the stream failed, the encoder threw or memory ran out.
template <class Encode>
uint8* VLEncodedBlock(int32& size, Encode&& encode) noexcept
{
    size = 0;
    try {
        TQRResourceStream stream;
        encode(static_cast<TQRBinaryStream&>(stream));
        if (stream.HasError())
            return nullptr;
        const int32 written = stream.GetPosition();
        uint8* block = stream.DetachData();
        if (block)
            size = written;
        return block;
    } catch (const TQRException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The first selected row of the list, -1 for none.
inline int32 VLSelectedRow(TGWListPart& list)
{
    int32 row = 0;
    return list.FindNextSelected(row) ? row : -1;
}
