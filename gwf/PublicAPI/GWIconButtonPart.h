// The icon button: a push button that keeps a boolean value and draws one of four colour
// icons by that value and its pressed look. Its icons come from a cache that all icon buttons
// share for the whole run, so buttons showing the same 'CICN' hold one icon.
#pragma once

#include "GWButtonPart.h"
#include "GWPartSupport.h"
#include "QRArray.h"
#include "QRColorIcon.h"

constexpr TQRFourCC kGWTagIconButtonPart = 'IcnB';
constexpr const char* kGWIconButtonPartClassName = "TGWIconButtonPart";

// The icons of a button, in the order of their tags.
enum TGWIconButtonIcon : int32 {
    kGWIconOn = 0,
    kGWIconOff = 1,
    kGWIconPressedOn = 2,
    kGWIconPressedOff = 3,
    kGWIconButtonIconCount = 4,
};

// The shared icons: one entry a 'CICN' id, with its use count and whether it stays loaded
// when the count falls to 0.
class TGWIconCache {
public:
    // Id 0 gives none. An entry of the id counts one more use (and is kept when asked);
    // otherwise the icon is loaded and entered with one use. An icon that does not load is
    // not entered and gives none. 0x80010002 when the entry cannot be made.
    static TQRColorIcon* Take(int16 id, bool keep);
    // One use less; at none, an icon not kept is destroyed. Nothing for an icon not here.
    static void Release(TQRColorIcon* icon) noexcept;
    // The id and keep flag of the entry holding the icon; false when it holds none.
    static bool Find(const TQRColorIcon* icon, int16& id, bool& keep) noexcept;
    static uint32 GetCount() noexcept;
    // Every entry destroyed, kept ones too: the end of the run, or of a test.
    static void Free() noexcept;
};

class TGWIconButtonPart : public TGWButtonPart {
public:
    TGWIconButtonPart();
    // The icons go back to the cache.
    ~TGWIconButtonPart() override;

    static void Create(TQRCountedPtr<TGWIconButtonPart>& out);

    const char* GetClassName() const override;
    // The icon of the value and the pressed look, dimmed while disabled. An icon draws only
    // into a rect of its own size.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Where the icon goes: the part's bounds.
    virtual void GetIconBounds(TQRRect& out);

    // Replaces one icon by the cache's icon of the id, unless it already shows that id.
    void SetIcon(TGWIconButtonIcon which, int16 id, bool keep);
    TQRColorIcon* GetIcon(TGWIconButtonIcon which) const noexcept { return fIcons[which]; }
    // The parts told of the value ('in32') when it is set with notification.
    TGWPartSupport& GetValueListeners() noexcept { return fValueListeners; }

    // ---- IGWPart ------------------------------------------------------------------------------
    // 'bool': the value. Setting it with redraw invalidates; with notify the value listeners
    // get message 15 {'in32', value} and the enable group follows the value.
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;

    // ---- Handler side -------------------------------------------------------------------------
    // The value listeners are cleared too.
    void Detach() override;

    // ---- Token handler: the 'IcnB' block ------------------------------------------------------
    // 'IcOn', 'IcOf', 'HIOn', 'HIOf': low 16 bits the 'CICN' id, bit 16 keep; 'ButF': bit 1
    // sticky, bit 2 toggle off.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The button's fields, each icon that is set, then 'ButF'.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagIconButtonPart; }

private:
    TQRColorIcon* fIcons[kGWIconButtonIconCount] = {};
    bool fValue = false;
    TGWPartSupport fValueListeners;
};
