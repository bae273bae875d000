/*
 * Tracks a group of windows and keeps one saved state per window key as raw bytes. On writing, the
 * open windows that name this owner refresh their entries in fStates, and TStateReader then puts
 * out the whole list. On reading, the same class fills fStates, and RestoreWindowState later hands
 * the bytes to the window with the matching key. The current owner is shared by the whole program.
 */
#include "GWOwner.h"

#include "GWApplicationInterface.h"
#include "GWBaseWindow.h"
#include "QRException.h"
#include "QRStream.h"

namespace {

constexpr const char* kSource = "gwf\\GWOwner";
constexpr uint32 kListGrowth = 4;

TQRCountedPtr<TGWOwner> gCurrentOwner;

// The block at the stream's position, from its first byte that is not a delimiter through
// its closing brace: the form in which every saved state is kept, so that writing and
// reading it back give the same bytes.
void CopyStateBlock(TQRStream& stream, TGWOwner::TWindowState& entry)
{
    uint8* bytes = nullptr;
    int32 size = 0;
    TokenCopyBlock(stream, bytes, size);
    // The entry takes over the buffer that TokenCopyBlock returns and frees the one it held.
    entry.data.reset(bytes);
    entry.size = size;
}

[[noreturn]] void ThrowNoWindow(int32 line)
{
    QRThrow(kQRErrInternal, kSource, line);
}

} // namespace

// Reads and writes the 'wind' block: one item per saved state, its key as a bare tag and its
// bytes as they stand.
class TGWOwner::TStateReader final : public TQRTokenHandler {
public:
    explicit TStateReader(TGWOwner& owner) : fOwner(owner) {}

    void ReadListItem(TQRFourCC tag, TQRStream& stream, void*) override
    {
        // Asking with create empties an entry that exists, so if a key occurs twice the later
        // block wins.
        TWindowState* entry = fOwner.FindWindowState(tag, true);
        if (!entry)
            ThrowNoWindow(__LINE__);
        CopyStateBlock(stream, *entry);
    }
    void WriteListItem(TQRFourCC, TQRStream& stream, const TQRArrayBase*, int32 index) override
    {
        const TWindowState& entry = fOwner.fStates[uint32(index)];
        TokenWriteIndent(stream);
        TokenWriteTag(stream, entry.key, true);
        stream.Write(' ');
        stream.WriteBytes(entry.data.get(), entry.size);
        QRWriteLineEnd(stream);
    }

private:
    TGWOwner& fOwner;
};

TGWOwner::TGWOwner()
{
    fStates.SetGrowth(kListGrowth);
    fWindows.SetGrowth(kListGrowth);
}

TGWOwner::~TGWOwner() = default;

void TGWOwner::AddWindow(TGWBaseWindow* window)
{
    if (!window)
        ThrowNoWindow(__LINE__);
    // A window added twice is listed once, so RemoveWindow can stop at the first match.
    if (!HasWindow(window)) {
        try {
            fWindows.Append(TQRCountedPtr<TGWBaseWindow>(window));
        } catch (const TQRException&) {
            // A list that cannot grow leaves the window unlisted; it still gets its owner.
        }
    }
    window->SetOwner(this);
}

bool TGWOwner::CanClose()
{
    return true;
}

bool TGWOwner::LetsWindowClose(TGWBaseWindow*)
{
    return true;
}

void TGWOwner::WindowClosed(TGWBaseWindow* window)
{
    RemoveWindow(window);
}

bool TGWOwner::ClosesThroughCommand()
{
    return true;
}

void TGWOwner::RemoveWindow(TGWBaseWindow* window)
{
    if (IGWApplication* application = GWGetCurrentApplication()) {
        TGWOwner* owner = application->GetApplicationOwner();
        // The application's owner drops the window too. The test against this ends the recursion:
        // in the nested call the application's owner finds itself and clears only its own list.
        if (owner && owner != this)
            owner->RemoveWindow(window);
    }
    for (uint32 i = 0; i < fWindows.GetCount(); ++i) {
        if (fWindows[i].Get() == window) {
            fWindows.RemoveRange(i, 1);
            return;
        }
    }
}

bool TGWOwner::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type != kGWMsgWindowClosed)
        return TGWCommandHandler::HandleMessage(type, sender, data);
    // For this message the data is the window that closed.
    WindowClosed(static_cast<TGWBaseWindow*>(data));
    return true;
}

bool TGWOwner::HasWindow(const TGWBaseWindow* window) const noexcept
{
    for (uint32 i = 0; i < fWindows.GetCount(); ++i)
        if (fWindows[i].Get() == window)
            return true;
    return false;
}

void TGWOwner::SaveWindowState(TGWBaseWindow* window)
{
    if (!window)
        ThrowNoWindow(__LINE__);
    // The old state is cleared before the window writes. If writing fails or gives nothing, the
    // entry stays at size 0, which RestoreWindowState treats as no state.
    TWindowState* entry = FindWindowState(window->KeepsState(), true);
    if (!entry)
        ThrowNoWindow(__LINE__);
    TQRMemoryStream written;
    window->WriteStateBlock(written);
    int32 length = written.GetPosition();
    if (written.HasError() || length <= 0)
        return;
    TQRMemoryStream block;
    block.InitOnBuffer(written.GetData(), length, kQRStreamRead);
    CopyStateBlock(block, *entry);
}

void TGWOwner::RestoreWindowState(TGWBaseWindow* window)
{
    if (!window)
        ThrowNoWindow(__LINE__);
    TWindowState* entry = FindWindowState(window->KeepsState(), false);
    if (!entry || entry->size == 0)
        return;
    TQRMemoryStream stream;
    stream.InitOnBuffer(entry->data.get(), entry->size, kQRStreamRead);
    window->ReadStateBlock(stream);
}

// Looks an entry up by key; with create it comes back empty, whether old or new. The pointer leads
// into fStates, so do not keep it across a call that may append. Null means not found or no room.
TGWOwner::TWindowState* TGWOwner::FindWindowState(TQRFourCC key, bool create)
{
    for (uint32 i = 0; i < fStates.GetCount(); ++i) {
        TWindowState& entry = fStates[i];
        if (entry.key != key)
            continue;
        if (create) {
            entry.data.reset();
            entry.size = 0;
        }
        return &entry;
    }
    if (!create)
        return nullptr;
    TWindowState entry;
    entry.key = key;
    try {
        if (!fStates.Append(std::move(entry)))
            return nullptr;
    } catch (const TQRException&) {
        return nullptr;
    }
    return &fStates[fStates.GetCount() - 1];
}

void TGWOwner::WriteWindowStates(TQRStream& stream)
{
    // Refreshes the states of open windows first; a key of 0 marks a window that keeps none.
    // Entries whose windows are no longer open stay in fStates and are written as well.
    for (uint32 i = 0; i < GWCountBaseWindows(); ++i) {
        TGWBaseWindow* window = GWGetBaseWindowAt(i);
        if (window->KeepsState() != 0 && window->GetStateOwner() == this)
            SaveWindowState(window);
    }
    TStateReader(*this).WriteItems(kGWTagWindowStates, stream, int32(fStates.GetCount()));
}

bool TGWOwner::ReadWindowStateTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag != kGWTagWindowStates)
        return false;
    // Accepts any tag, because each item's tag is a window key and not a fixed name.
    TStateReader(*this).ReadBlocksWithTag(kTokenAnyTag, stream, nullptr);
    return true;
}

void SetCurrentOwner(TGWOwner* owner)
{
    // Holds a reference, so the owner lives at least until another or null is set. GetCurrentOwner
    // returns a plain pointer without one.
    gCurrentOwner = owner;
}

TGWOwner* GetCurrentOwner() noexcept
{
    return gCurrentOwner.Get();
}
