// The popup of a toolbar entry's alternates: a plain menu whose popup windoid holds one row per
// alternate. A row draws its alternate as the toolbar would, names it in its tooltip, and lets
// the user drag the tool out of the popup as out of the toolbar.
#pragma once

#include "GWMenuItemPart.h"
#include "GWPopupMenuWindoid.h"

class TGWToolEntry;
struct TGWToolInfo;

class TGWToolsMenu final : public TGWMenu {
public:
    // The default descriptor, not decorated.
    TGWToolsMenu();
    // 0x80010002 without memory.
    static void New(TGWMenuPtr& out);

    // A tools popup windoid; 0x80010005 when none can be made (no layer window).
    void CreatePopupWindoid(bool menuBar, TGWHandler* anchor, bool notify, bool post,
                            TQRCountedPtr<IGWMenuWindoid>& out) override;
};

class TGWToolsPopupWindoid final : public TGWPopupMenuWindoid {
public:
    TGWToolsPopupWindoid(bool menuBar, TGWMenu& menu, TGWHandler* anchor, bool notify, bool post);

    // Inside the frame rectangle: the undecorated popup has no shape of its own.
    bool ContainsPoint(const TQRPoint& point) override;
};

class TGWToolbarMenuItemPart final : public TGWMenuItemPart {
public:
    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWToolbarMenuItemPart>& out);
    static void Create(TQRCountedPtr<TGWToolbarMenuItemPart>& out) { New(out); }

    const char* GetClassName() const override;
    // The entry that opened the popup (its anchor), and the row's alternate (the item's icon
    // number is its index); null outside a tools popup.
    TGWToolEntry* GetEntry() const;
    TGWToolInfo* GetTool() const;

    // The entry's rectangle with the shadow, without the glows.
    void Measure(int32& width, int32& height) override;
    // The alternate in its four passes, hovered while the row is hilited.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // The alternate's name and key; the tip sits under the row's middle.
    bool GetToolTipText(const TQRPoint& screenPoint, TQRString& out, TQRPoint& tipPoint) override;
    // A press that moves before its release shows this alternate in the entry and drags the
    // tool out; the menu item's click follows in every case.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The hilite follows the mouse and the tooltip is brought up at once.
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
};
