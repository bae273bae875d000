// The part that shows one menu item in a popup windoid: a title of the menu bar or a row of a
// popup. It measures and draws the item, hilites itself under the mouse (opening its submenu),
// chooses its item when the button is released over it, and takes the arrow, Return and Enter
// keys while it is hilited. It answers the leaf part's class name and is not registered.
#pragma once

#include "GWBody.h"
#include "GWLeafPart.h"
#include "GWMenu.h"

class TGWNodePart;

constexpr int16 kGWCheckMarkImage = 13082;
constexpr int16 kGWTitleHiliteBody = 2006;

class TGWMenuItemPart : public TGWLeafPart {
public:
    TGWMenuItemPart();
    ~TGWMenuItemPart() override;

    void SetMenuItem(const TGWMenuPtr& item) { fItem = item; }
    TGWMenu* GetMenuItem() const noexcept { return fItem.Get(); }
    // Set by the windoid that adds the part; not counted.
    void SetWindoid(IGWMenuWindoid* windoid) noexcept { fWindoid = windoid; }
    IGWMenuWindoid* GetWindoid() const noexcept { return fWindoid; }
    // Titles of the bar hilite with the skin.
    void SetTitle(bool title) noexcept { fTitle = title; }
    bool IsTitle() const noexcept { return fTitle; }
    void SetTitleSkin(const TQRCountedPtr<TGWBody>& skin) { fTitleSkin = skin; }
    bool IsHovered() const noexcept { return fHover; }

    virtual void Measure(int32& width, int32& height);
    virtual bool IsHilited() const noexcept { return fHilited; }
    // Turning on with open pops the item's submenu up beside the part; turning off closes it.
    virtual void SetHilite(bool on, bool open);
    // False over a disabled row or outside the part; otherwise the command, if any, is chosen.
    virtual bool TrackRelease(const TQRPoint& screenPoint);
    virtual void MouseOver(const TQRPoint& point);
    void MouseLeft();
    // The submenu glyph at the right of the rect.
    void DrawSubmenuArrow(TQRPort& port, const TQRRect& rect);

    void Draw(TQRPort& port, const TQRRect& area) override;
    bool HasCursorAt(const TQRPoint&, uint32) override { return true; }
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    void CursorWithin(const TQRPoint& point, uint32 modifiers) override;
    void CursorLeave(uint32 modifiers) override;
    bool HandleKeyDown(TQREvent& event) override;

protected:
    const TGWMenuColorStyle& Style(int32 style) const;
    // Kept free at the right of a row for the submenu arrow.
    int32 GetReservedRightWidth() const noexcept { return fArrowRoom; }
    // The icon the item shows, loaded on first need; null without one.
    TQRImageRef* Icon();

private:
    void DrawSeparator(TQRPort& port, const TQRRect& bounds);
    void PopUpSubmenu();
    // Between the windoid and the menu host, at the same place on the screen.
    void MoveInto(TGWNodePart& parent);
    bool IsSubmenuShown() const;

    int32 fArrowRoom = 7;
    std::unique_ptr<TQRImageRef> fIcon;
    bool fHilited = false;
    bool fHover = false;
    bool fTitle = false;
    bool fInHost = false;
    IGWMenuWindoid* fWindoid = nullptr;
    TGWMenuPtr fItem;
    TQRCountedPtr<TGWBody> fTitleSkin;
};

// The check mark every item part shares (shut-down).
void GWFreeMenuItemGlobals() noexcept;
