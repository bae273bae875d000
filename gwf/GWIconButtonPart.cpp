/*
 * A list of colour icons shared by id and counted by use, and a toggle button that draws one of
 * them according to its value and pressed state. The button holds plain pointers: the list owns
 * the icons, so each successful Take needs one matching Release. SetIcon swaps a slot through that
 * pair and the destructor returns what is left. ReadTag and WriteBody carry the icon ids, their
 * keep bits and the button flags through a token stream.
 */
#include "GWIconButtonPart.h"

#include "QRException.h"
#include "QRToken.h"

#include <memory>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWIconButtonPart";
// Indexed by TGWIconButtonIcon, since ReadTag casts the position in this table to that type; the
// order must match the enum.
constexpr TQRFourCC kIconTags[kGWIconButtonIconCount] = {'IcOn', 'IcOf', 'HIOn', 'HIOf'};
constexpr TQRFourCC kTagButtonFlags = 'ButF';

// An icon tag's value: the 'CICN' id in the low 16 bits, bit 16 when the icon stays loaded.
constexpr uint32 kIconIDMask = 0xFFFF;
constexpr uint32 kIconKeepBit = 0x10000;
// 'ButF': the button's sticky and toggle-off flags.
constexpr uint32 kFlagSticky = 0x2;
constexpr uint32 kFlagToggleOff = 0x4;

constexpr uint32 kEntryGrowth = 8;

// The icon sits behind a unique_ptr, so its address survives when the entry itself is moved, and
// buttons can go on holding the raw pointer.
struct TIconEntry {
    int16 id = 0;
    std::unique_ptr<TQRColorIcon> icon;
    int32 uses = 0;
    bool keep = false;
};

struct TIconEntries : TQRArray<TIconEntry> {
    TIconEntries() { SetGrowth(kEntryGrowth); }
};

TQRArray<TIconEntry>& Entries() noexcept
{
    static TIconEntries entries;
    return entries;
}

// The index of the entry whose icon or id it is; -1 for none.
template <class TMatch>
int32 FindEntry(TMatch match) noexcept
{
    TQRArray<TIconEntry>& entries = Entries();
    for (uint32 i = 0; i < entries.GetCount(); ++i)
        if (match(entries[i]))
            return int32(i);
    return -1;
}

} // namespace

// ---- Icon cache ----------------------------------------------------------------------------------

TQRColorIcon* TGWIconCache::Take(int16 id, bool keep)
{
    // Id 0 stands for no icon, which is how a slot is cleared through SetIcon.
    if (id == 0)
        return nullptr;
    if (int32 at = FindEntry([id](const TIconEntry& e) { return e.id == id; }); at >= 0) {
        TIconEntry& entry = Entries()[uint32(at)];
        ++entry.uses;
        // Once any taker asks to keep the icon, a later Take without the flag does not undo it.
        entry.keep = entry.keep || keep;
        return entry.icon.get();
    }
    TIconEntry entry;
    entry.icon.reset(new (std::nothrow) TQRColorIcon(id));
    if (!entry.icon)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    // An icon that fails to load is not recorded, so the next Take of that id tries again.
    if (!entry.icon->IsLoaded())
        return nullptr;
    entry.id = id;
    entry.uses = 1;
    entry.keep = keep;
    TQRColorIcon* icon = entry.icon.get();
    if (!Entries().Append(std::move(entry)))
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    return icon;
}

void TGWIconCache::Release(TQRColorIcon* icon) noexcept
{
    if (!icon)
        return;
    int32 at = FindEntry([icon](const TIconEntry& e) { return e.icon.get() == icon; });
    if (at < 0)
        return;
    TIconEntry& entry = Entries()[uint32(at)];
    // Two Takes and one Release leave uses at 1, and the entry stays. At 0 it is removed and its
    // icon destroyed, unless it is kept, in which case the next Take finds it and counts up from
    // 0.
    if (--entry.uses <= 0 && !entry.keep)
        Entries().RemoveRange(uint32(at), 1);
}

// On a miss the outputs are left as they were; SetIcon relies on this by presetting held to 0.
bool TGWIconCache::Find(const TQRColorIcon* icon, int16& id, bool& keep) noexcept
{
    int32 at = FindEntry([icon](const TIconEntry& e) { return e.icon.get() == icon; });
    if (at < 0)
        return false;
    id = Entries()[uint32(at)].id;
    keep = Entries()[uint32(at)].keep;
    return true;
}

uint32 TGWIconCache::GetCount() noexcept
{
    return Entries().GetCount();
}

// Use counts are not consulted, so icon pointers taken earlier must not be drawn after this.
void TGWIconCache::Free() noexcept
{
    Entries().Free();
}

// ---- Icon button ---------------------------------------------------------------------------------

TGWIconButtonPart::TGWIconButtonPart() = default;

TGWIconButtonPart::~TGWIconButtonPart()
{
    for (TQRColorIcon* icon : fIcons)
        TGWIconCache::Release(icon);
}

void TGWIconButtonPart::Create(TQRCountedPtr<TGWIconButtonPart>& out)
{
    TGWIconButtonPart* part = new (std::nothrow) TGWIconButtonPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWIconButtonPart::GetClassName() const
{
    return kGWIconButtonPartClassName;
}

void TGWIconButtonPart::Draw(TQRPort& port, const TQRRect&)
{
    const bool pressed = IsHilited();
    TQRColorIcon* icon = fValue ? fIcons[pressed ? kGWIconPressedOn : kGWIconOn]
                                : fIcons[pressed ? kGWIconPressedOff : kGWIconOff];
    if (!icon)
        return;
    TQRRect bounds;
    GetIconBounds(bounds);
    icon->Draw(port, bounds, !IsEnabled());
}

void TGWIconButtonPart::GetIconBounds(TQRRect& out)
{
    GetBounds(out);
}

void TGWIconButtonPart::SetIcon(TGWIconButtonIcon which, int16 id, bool keep)
{
    int16 held = 0;
    bool heldKeep = false;
    TGWIconCache::Find(fIcons[which], held, heldKeep);
    // An empty slot reports 0, so clearing it again stops here, as does setting the id it already
    // holds.
    if (held == id)
        return;
    TGWIconCache::Release(fIcons[which]);
    // Take can throw, so the slot is emptied first; otherwise the destructor would release the old
    // icon a second time.
    fIcons[which] = nullptr;
    fIcons[which] = TGWIconCache::Take(id, keep);
}

void TGWIconButtonPart::GetValue(void* out, TQRFourCC type)
{
    if (type == kGWTypeBoolean)
        *static_cast<uint8*>(out) = fValue ? 1 : 0;
    else
        TGWButtonPart::GetValue(out, type);
}

void TGWIconButtonPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (type != kGWTypeBoolean) {
        TGWButtonPart::SetValue(value, type, redraw, notify);
        return;
    }
    // The value is read as one byte, any nonzero counting as true, and is stored before listeners
    // run so that they see the new state.
    fValue = *static_cast<const uint8*>(value) != 0;
    if (redraw)
        Invalidate();
    if (notify) {
        fValueListeners.NotifyListeners(*this, TGWTypedValue::Long(fValue ? 1 : 0), nullptr);
        SendEnable(fValue);
    }
}

void TGWIconButtonPart::Detach()
{
    fValueListeners.Clear();
    TGWButtonPart::Detach();
}

void TGWIconButtonPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag == kTagButtonFlags) {
        const uint32 flags = uint32(TokenReadLong(stream));
        TokenCheckValue(stream);
        SetSticky((flags & kFlagSticky) != 0);
        SetTogglesOff((flags & kFlagToggleOff) != 0);
        return;
    }
    for (int32 which = 0; which < kGWIconButtonIconCount; ++which) {
        if (tag != kIconTags[which])
            continue;
        const uint32 value = uint32(TokenReadLong(stream));
        TokenCheckValue(stream);
        // A value of 0x10080 gives id 128 with the keep bit set; the cast to int16 turns 0xFFFF
        // into -1.
        SetIcon(TGWIconButtonIcon(which), int16(value & kIconIDMask), (value & kIconKeepBit) != 0);
        return;
    }
    TGWButtonPart::ReadTag(tag, stream);
}

void TGWIconButtonPart::WriteBody(TQRStream& stream)
{
    TGWButtonPart::WriteBody(stream);
    for (int32 which = 0; which < kGWIconButtonIconCount; ++which) {
        int16 id = 0;
        bool keep = false;
        // Empty slots write no tag. The keep flag comes from the shared entry, so it may have been
        // set by another button.
        if (fIcons[which] && TGWIconCache::Find(fIcons[which], id, keep))
            TokenWriteLong(stream, kIconTags[which], int32(uint32(uint16(id)) | (keep ? kIconKeepBit : 0)));
    }
    uint32 flags = (IsSticky() ? kFlagSticky : 0) | (TogglesOff() ? kFlagToggleOff : 0);
    TokenWriteLong(stream, kTagButtonFlags, int32(flags));
}
