// What the string-list, textual and component editors share: making the editor document for
// an entry, loading its window, handing over encoded bytes and taking the target back.
#pragma once

#include "GWBaseWindow.h"
#include "GWOwner.h"
#include "GWPartRegistry.h"
#include "QRException.h"
#include "QRStream.h"
#include "VLEditor.h"
#include "VLPartLookup.h"

#include <new>

// The editor of the entry, made with the owner as the current one; 0x80010002 without memory.
template <class TEditor>
void VLMakeEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title, TQRCountedPtr<TVLEditor>& out,
                  const char* source, int32 line)
{
    TQRCountedPtr<TGWOwner> previous(GetCurrentOwner());
    SetCurrentOwner(owner);
    auto* editor = new (std::nothrow) TEditor(entry, title);
    SetCurrentOwner(previous.Get());
    if (!editor)
        throw TQRException(kQRErrNoMemory, 0, source, line);
    out.Adopt(editor);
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
