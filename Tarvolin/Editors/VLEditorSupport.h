// What the editors' documents, descriptors and windows share: the editor document made under
// its owner, its window loaded, an encoding handed over as a block of its own, and the target
// taken back from a field.
#pragma once

#include "GWBaseWindow.h"
#include "GWListPart.h"
#include "GWOwner.h"
#include "GWPartRegistry.h"
#include "QRException.h"
#include "QRStream.h"
#include "VLEditor.h"
#include "VLPartLookup.h"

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

// The bytes the stream wrote, in a block the caller owns, and their length; null and 0 when
// the stream failed.
inline uint8* VLWrittenBlock(TQRResourceStream& stream, int32& size)
{
    size = 0;
    if (stream.HasError())
        return nullptr;
    const int32 written = stream.GetPosition();
    uint8* block = stream.DetachData();
    if (block)
        size = written;
    return block;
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
        return VLWrittenBlock(stream, size);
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

// The 'Wind' resource loaded with the window's own class switched on, titled; 0x80010005
// naming the source and line when it gives no window of that class.
template <class TWindow>
void VLLoadEditorWindow(const char* className, int16 id, const TQRString& title, TQRCountedPtr<TVLEditorWindow>& out,
                        const char* source, int32 line)
{
    TQRCountedPtr<TWindow> window;
    VLLoadOwnPart(className, kGWTypeWindow, id, window, source, line);
    window->SetTitleText(title);
    out = window.Get();
}

// When a part of the window holds the window's target, the window takes it back, so that a
// field being typed in gives it up and reports its value.
inline void VLTakeBackTarget(TGWBaseWindow& window)
{
    TQRCountedPtr<TGWHandler> target(window.GetTargetHandler());
    if (target.Get() == &window)
        return;
    if (target->IsCurrentTarget())
        window.BecomeTarget();
    window.SetTargetHandler(&window);
}
