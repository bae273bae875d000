// The popup control: an optional title at the left and, in the rest of the bounds (the popup
// area), a skinned face with an arrow and the text of the chosen item. A click on the face pops
// its framework menu up over the control; a choice becomes the chosen item, sets the typed
// values and tells the value listeners. The menu is a 'CMNU'/'MENU' resource or is built by
// code through IGWTextPopup. The icon popup shows itself as an image instead.
//
// Enable modes ('CPrp'): 0 enables every item when the menu opens, 1 lets the handler chain
// enable them, any other value leaves the items as they are. Items made by code start
// disabled, so under another mode they stay disabled until the code enables them.
#pragma once

#include "GWBody.h"
#include "GWLeafPart.h"
#include "GWMenu.h"
#include "GWPartSupport.h"
#include "QRFontSpec.h"
#include "QRImageRef.h"
#include "QRRGB48.h"
#include "QRString.h"

#include <memory>

constexpr TQRFourCC kGWTagTextPopupPart = 'TxtP';
constexpr const char* kGWTextPopupPartClassName = "TGWTextPopupPart";
constexpr const char* kGWTextPopupProxyPartClassName = "TGWTextPopupProxyPart";
constexpr const char* kGWIconPopupPartClassName = "TGWIconPopupPart";

// The looks of the face: its skin, the shadow under it, the arrow and the cursor over it.
constexpr int16 kGWPopupFaceBody = 10027;
constexpr int16 kGWPopupShadowBody = 10026;
constexpr int16 kGWPopupArrowImage = 10029;
constexpr int16 kGWPopupSecondImage = 10040;
constexpr int16 kGWPopupCursor = 10016;
// The face's images: disabled and enabled.
constexpr int32 kGWPopupFaceDisabled = 0;
constexpr int32 kGWPopupFaceEnabled = 1;
// Scheme colours: the chosen item's text, a disabled popup's text, a separator's line.
constexpr int32 kGWPopupTextColor = 23;
constexpr int32 kGWPopupDisabledTextColor = 21;
constexpr int32 kGWPopupSeparatorColor = 6;
constexpr int32 kGWPopupFont = 2;
// The arrow's right edge stands this far inside the face's right edge.
constexpr int32 kGWPopupArrowInset = 8;

// Placement flags: bit 0 shows the proxy; the others pick the point the menu opens at.
constexpr int32 kGWPopupShowProxy = 0x01;
constexpr int32 kGWPopupOverControl = 0x02;
constexpr int32 kGWPopupAtTop = 0x04;
constexpr int32 kGWPopupLeftEdge = 0x08;
constexpr int32 kGWPopupBelow = 0x10;
constexpr int32 kGWPopupRightEdge = 0x20;
constexpr int32 kGWPopupDefaultPlacement = kGWPopupShowProxy | kGWPopupOverControl;

// AreaAt answers.
constexpr int32 kGWPopupAreaFace = 0;
constexpr int32 kGWPopupAreaTitle = 1;
constexpr int32 kGWPopupAreaNone = 2;

constexpr TQRInterfaceID kGWTextPopupInterfaceID = {
    0x6b0e2d91, 0x3c5a, 0x4f7e, {0x9a, 0x14, 0x7e, 0x22, 0xb8, 0x05, 0xd3, 0x61}};
constexpr TQRInterfaceID kGWTextPopupPopulatorInterfaceID = {
    0x1d84c7a3, 0x52e0, 0x4b19, {0xa6, 0x3f, 0x08, 0xc1, 0x9e, 0x47, 0x2b, 0xd0}};

class IGWTextPopup;
class TGWTextPopupPart;
class TGWTextPopupProxyPart;

// Fills a popup's menu at the click after it was armed (at construction, by ResetItems).
class IGWTextPopupPopulator {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    virtual void Populate(IGWTextPopup& popup) = 0;

protected:
    ~IGWTextPopupPopulator() = default;
};

// How code builds and reads a popup's items. Indexes are 0-based, into the popup's own menu.
class IGWTextPopup {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    // An item of the text ('/' keys parsed); the first item of an empty popup becomes chosen.
    virtual void AppendItem(const TQRString& text) = 0;
    virtual void InsertItem(const TQRString& text, int32 position) = 0;
    virtual void RemoveItemAt(int32 index) = 0;
    // Nothing is chosen afterwards.
    virtual void RemoveAllItems() = 0;
    virtual void AppendSeparatorText(const TQRString& text) = 0;
    virtual void AppendSeparator() = 0;
    virtual void InsertSeparatorText(const TQRString& text, int32 position) = 0;
    virtual void InsertSeparator(int32 position) = 0;
    virtual void SetArrowImageID(int16 id) = 0;
    virtual void SetItemCommand(int32 index, int32 command) = 0;
    virtual void SetItemChecked(int32 index, bool checked) = 0;
    virtual void SetItemEnabled(int32 index, bool enabled) = 0;
    // The text as it stands, no keys parsed.
    virtual void SetItemText(int32 index, const TQRString& text) = 0;
    // The typed sets of 'actn' and 'in32', invalidating.
    virtual void SetAction(int32 command, bool notify) = 0;
    virtual void SetChosenIndex(int32 index, bool notify) = 0;
    virtual int16 CountItems() = 0;
    // Empty outside the items.
    virtual void GetItemText(int32 index, TQRString& out) = 0;
    virtual int32 GetChosenIndex() = 0;
    virtual IGWPart* GetPart() = 0;
    // Not counted.
    virtual TGWMenu* GetMenu() = 0;
    // Not counted: the owner keeps it alive while the popup may be clicked.
    virtual void SetPopulateCallback(IGWTextPopupPopulator* callback) = 0;
    // Every item removed, and the callback armed again.
    virtual void ResetItems() = 0;

protected:
    ~IGWTextPopup() = default;
};

class TGWTextPopupPart : public TGWLeafPart, public IGWTextPopup {
public:
    TGWTextPopupPart();
    ~TGWTextPopupPart() override;

    static void New(TQRCountedPtr<TGWTextPopupPart>& out);
    static void Create(TQRCountedPtr<TGWTextPopupPart>& out) { New(out); }

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWLeafPart::AddRef(); }
    int32 Release() override { return TGWLeafPart::Release(); }

    const char* GetClassName() const override;
    // Title, shadow and face, arrow and the chosen item; nothing without a menu. A failure
    // while drawing ends the drawing and nothing else.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Only over the face.
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    // Redrawn whole on a change of bounds; the standard skins again.
    void AfterRead(TQRStream& stream) override;

    // ---- Areas ----------------------------------------------------------------------------------
    // The title's width in the text style plus 4, measured when it is 0.
    int32 GetTitleWidth();
    void GetTitleArea(TQRRect& out);
    // The popup area: the bounds right of the title.
    void GetFaceArea(TQRRect& out);
    int32 AreaAt(const TQRPoint& point);
    // Where the chosen item's text goes inside the face.
    void GetTextRect(TQRRect& out);

    // ---- Settings -------------------------------------------------------------------------------
    // The menu dropped, the id stored and the menu loaded again; invalidates.
    void SetMenuID(int16 id);
    int16 GetMenuID() const noexcept { return fMenuID; }
    void SetTextStyle(const TQRFontSpec& style) override;
    const TQRFontSpec& GetTextStyle() const noexcept { return fTextStyle; }
    // When on and a menu is loaded, the menu's text is the title.
    void SetUseMenuTitle(bool use);
    bool UsesMenuTitle() const noexcept { return fUseMenuTitle; }
    void SetDrwSFlag(bool draw);
    bool DrawsChosen() const noexcept { return fDrawChosen; }
    // No redraw.
    void SetTitle(const TQRString& title);
    const TQRString& GetTitle() const noexcept { return fTitle; }
    void SetDrawSkins(bool draw) noexcept { fDrawSkins = draw; }
    void SetEnableMode(int32 mode) noexcept { fEnableMode = mode; }
    int32 GetEnableMode() const noexcept { return fEnableMode; }
    void SetPlacementFlags(int32 flags) noexcept { fPlacement = flags; }
    int32 GetPlacementFlags() const noexcept { return fPlacement; }
    void SetPopupStyle(const TGWMenuPopupStyle& style) noexcept { fPopupStyle = style; }
    int16 GetArrowImageID() const noexcept { return fArrowImageID; }
    // Kept beside the arrow's id for the classes that draw it; this one does not.
    int16 GetSecondImageID() const noexcept { return fSecondImageID; }
    int16 GetSkinID() const noexcept { return fSkinID; }
    int16 GetShadowSkinID() const noexcept { return fShadowSkinID; }
    void SetSkinIDs(int16 skin, int16 shadow);
    TGWBody* GetSkin() const noexcept { return fSkin.Get(); }
    TGWPartSupport& GetValueListeners() noexcept { return fListeners; }

    // ---- The chosen item ------------------------------------------------------------------------
    // The 'actn' value: -1 without one.
    int32 GetActionValue() const noexcept { return fChosenCommand; }
    int32 GetChosenSubmenuID() const noexcept { return fChosenSubmenuID; }
    // By command, else by index in the popup's menu or the chosen submenu; null for none.
    TGWMenu* GetChosenItem();
    bool IsPopupOpen() const noexcept { return fPopupOpen; }
    TGWTextPopupProxyPart* GetProxy() const noexcept { return fProxy.Get(); }
    // The part shown again (when the proxy stood in for it), the proxy gone.
    void RestoreAfterPopup();

    // The skins made and loaded when missing; 0x80010005 when one cannot be made.
    void LoadSkins();
    // The menu released and made again from the id; the chosen index kept when it still names
    // an item, else the first item, else none.
    void ReloadMenu();

    // ---- IGWTextPopup ---------------------------------------------------------------------------
    void AppendItem(const TQRString& text) override;
    void InsertItem(const TQRString& text, int32 position) override;
    void RemoveItemAt(int32 index) override;
    void RemoveAllItems() override;
    void AppendSeparatorText(const TQRString& text) override;
    void AppendSeparator() override;
    void InsertSeparatorText(const TQRString& text, int32 position) override;
    void InsertSeparator(int32 position) override;
    void SetArrowImageID(int16 id) override;
    void SetItemCommand(int32 index, int32 command) override;
    void SetItemChecked(int32 index, bool checked) override;
    void SetItemEnabled(int32 index, bool enabled) override;
    void SetItemText(int32 index, const TQRString& text) override;
    void SetAction(int32 command, bool notify) override;
    void SetChosenIndex(int32 index, bool notify) override;
    int16 CountItems() override;
    void GetItemText(int32 index, TQRString& out) override;
    int32 GetChosenIndex() override;
    IGWPart* GetPart() override { return this; }
    TGWMenu* GetMenu() override { return fMenu.Get(); }
    void SetPopulateCallback(IGWTextPopupPopulator* callback) override { fPopulate = callback; }
    void ResetItems() override;

    // ---- IGWPart --------------------------------------------------------------------------------
    // Fills the menu through the armed callback, then pops it up from a click on the face.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // 'actn', 'in16', 'in32' and 'str '; other types, and every type without a menu, go to
    // the leaf. Setting with notify tells the value listeners {'in32', chosen index}.
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    // The popup cursor over the face.
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    void CursorWithin(const TQRPoint& point, uint32 modifiers) override;

    // ---- Handler side ---------------------------------------------------------------------------
    // 41 (a choice) and 42 (the menu closed).
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // The callback forgotten, the popup closed, the menu and the listeners let go.
    void Detach() override;

    // ---- Token handler: the 'TxtP' block --------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The leaf's fields, then 'Menu', 'TSty', 'MnuT', 'Titl', 'AUMb', 'Imag', 'Shdw', 'DrwS',
    // 'DrwB' and 'CPrp', each but 'TSty' and 'AUMb' only when it differs from its default.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagTextPopupPart; }

protected:
public:
    // Where the menu opens: the placement flags applied in their order, local coordinates.
    TQRPoint PopupPoint();

private:
    // Null without a menu (detached) and outside the items.
    TGWMenu* ItemAt(int32 index) const noexcept;
    void ChooseIndex(int32 index);
    void ChooseCommand(int32 command);
    // Sets of the typed values and what they do after: the redraw and the listeners.
    void AfterSet(bool redraw, bool notify);
    // A menu choice of the popup: the item of its own menu or of a submenu.
    void TakeChoice(const struct TGWMenuChoice& choice);
    void DrawChosenItem(TQRPort& port, const TQRRect& text);
    void MakeItem(const TQRString& text, int32 position, bool separator, bool parse);
    void ShowProxy();

    TGWPartSupport fListeners;
    int16 fMenuID = -1;
    TQRFontSpec fTextStyle;
    bool fUseMenuTitle = false;
    TQRString255 fTitle;
    int16 fChosenIndex = -1;
    int16 fChosenSubmenuID = -1;
    int32 fChosenCommand = -1;
    TGWMenuPtr fMenu;
    int16 fArrowImageID = kGWPopupArrowImage;
    int16 fSecondImageID = kGWPopupSecondImage;
    int32 fEnableMode = kGWMenuEnableAll;
    bool fPopupOpen = false;
    std::unique_ptr<TQRImageRef> fItemIcon;
    TQRCountedPtr<TGWTextPopupProxyPart> fProxy;
    TGWMenuPopupStyle fPopupStyle = {10, 0, 0, 0, 0};
    int32 fPlacement = kGWPopupDefaultPlacement;
    int32 fTitleWidth = 0;
    int16 fSkinID = kGWPopupFaceBody;
    int16 fShadowSkinID = kGWPopupShadowBody;
    TQRCountedPtr<TGWBody> fSkin;
    TQRCountedPtr<TGWBody> fShadowSkin;
    TQRImageRef fArrow;
    TQRRGB48 fTextColor;
    bool fDrawSkins = true;
    bool fDrawChosen = true;
    bool fPopulatePending = true;
    IGWTextPopupPopulator* fPopulate = nullptr;
};

// Stands in for a popup above the menu layer while its menu is open: it draws its source
// within the source's visible rectangle and swallows clicks. It is never stored.
class TGWTextPopupProxyPart final : public TGWLeafPart {
public:
    TGWTextPopupProxyPart();
    ~TGWTextPopupProxyPart() override;

    const char* GetClassName() const override;
    // The source is not counted; the clip is in screen coordinates.
    void SetSource(TGWTextPopupPart* source, const TQRRect& screenClip);
    TGWTextPopupPart* GetSource() const noexcept { return fSource; }
    void Draw(TQRPort& port, const TQRRect& area) override;
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;

private:
    TGWTextPopupPart* fSource = nullptr;
    TQRRect fClip = kQRZeroRect;
};

// The icon popup: a text popup shown as its image, opaque while the pointer is over it and at
// transparency 0.3 otherwise.
class TGWIconPopupPart final : public TGWTextPopupPart {
public:
    TGWIconPopupPart();
    ~TGWIconPopupPart() override;

    static void New(TQRCountedPtr<TGWIconPopupPart>& out);
    static void Create(TQRCountedPtr<TGWIconPopupPart>& out) { New(out); }

    const char* GetClassName() const override;
    // The image at its own bounds.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Over the whole part, for its hover look.
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    void CursorWithin(const TQRPoint& point, uint32 modifiers) override;
    void CursorLeave(uint32 modifiers) override;

    void SetImageID(int16 id);
    int16 GetImageID() const noexcept { return fImage.GetImageID(); }
    const TQRImageRef& GetImage() const noexcept { return fImage; }
    bool IsHovered() const noexcept { return fHovered; }

    // 'Icon' as well as the text popup's tags.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The text popup's tags, then 'Icon' when an image is set, so that the image comes back.
    void WriteBody(TQRStream& stream) override;

private:
    void SetHovered(bool hovered);

    TQRImageRef fImage;
    bool fHovered = false;
};

void GWRegisterTextPopupParts();
