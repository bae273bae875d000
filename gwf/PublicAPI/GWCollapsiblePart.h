// Collapsible parts: a node with a one-line header (a disclosure icon and a title) over a
// content part that a click on the icon, or a double click, shows and hides; while collapsed
// an alternate part can stand in its place. The selectable kind adds a selection to the
// header; the collapsible lists are stacking parts that hold such parts as their entries.
#pragma once

#include "GWStackingPart.h"
#include "QRColorRecord.h"
#include "QRFontSpec.h"
#include "QRRefCounted.h"
#include "QRString.h"

constexpr const char* kGWCollapsiblePartClassName = "TGWCollapsiblePart";
constexpr const char* kGWSelectableCollapsiblePartClassName = "TGWSelectableCollapsiblePart";
constexpr const char* kGWCollapsibleListPartClassName = "TGWCollapsibleListPart";
constexpr const char* kGWEditableCollapsibleListPartClassName = "TGWEditableCollapsibleListPart";

constexpr TQRInterfaceID kGWCollapsibleInterfaceID = {
    0x5b2e91c4, 0x0d3a, 0x4f6e, {0x9a, 0x17, 0x62, 0xc8, 0x3e, 0x05, 0xb4, 0xd1}};

// States.
constexpr int32 kGWExpanded = 0;
constexpr int32 kGWCollapsed = 1;
// Header styles.
constexpr int32 kGWHeaderFilled = 0;
constexpr int32 kGWHeaderRuledColumn = 1;
constexpr int32 kGWHeaderRuled = 2;
constexpr int32 kGWHeaderPlain = 3;
// The disclosure images: without content, collapsed, expanded.
constexpr int16 kGWDisclosureNeutral = 11500;
constexpr int16 kGWDisclosureCollapsed = 11501;
constexpr int16 kGWDisclosureExpanded = 11502;
// Asks the handlers above for the x of a column to align to, in screen coordinates: the data
// is an int32 preset to kGWNoColumn, which a receiver overwrites.
constexpr int32 kGWMsgColumnPosition = 71546;
constexpr int32 kGWNoColumn = -9999;

class IGWCollapsible {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    // The title without relayout, the state with it, then the content part.
    virtual void Setup(const TQRString& title, IGWPart* content, int32 state) = 0;
    virtual const TQRString& GetTitle() = 0;
    virtual void SetTitle(const TQRString& title, bool redraw) = 0;
    virtual void SetCollapsible(bool collapsible) = 0;
    virtual bool IsCollapsible() = 0;
    virtual void SetState(int32 state, bool redraw) = 0;
    virtual void Toggle(bool redraw) = 0;
    virtual int32 GetState() = 0;
    virtual void SetContentPart(IGWPart* part) = 0;
    virtual void CopyContentPart(TQRCountedPtr<IGWPart>& out) = 0;
    virtual void SetAlternatePart(IGWPart* part) = 0;
    virtual void CopyAlternatePart(TQRCountedPtr<IGWPart>& out) = 0;
    virtual void SetHeaderStyle(int32 style) = 0;
    virtual int32 GetHeaderStyle() = 0;
    virtual const TQRIndexedColor& GetLineColor() = 0;
    virtual const TQRIndexedColor& GetTextColor() = 0;
    virtual void SetLineColor(const TQRIndexedColor& color) = 0;
    virtual void SetTextColor(const TQRIndexedColor& color) = 0;
    virtual bool GetFillParentWidth() = 0;
    virtual void SetFillParentWidth(bool fill) = 0;

protected:
    ~IGWCollapsible() = default;
};

class TGWCollapsiblePart : public TGWNodePart, public IGWCollapsible {
public:
    TGWCollapsiblePart();
    ~TGWCollapsiblePart() override;

    static constexpr int32 kHeaderHeight = 16;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWCollapsiblePart>& out);
    static void Create(TQRCountedPtr<TGWCollapsiblePart>& out) { New(out); }

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWNodePart::AddRef(); }
    int32 Release() override { return TGWNodePart::Release(); }
    const char* GetClassName() const override;

    // ---- IGWCollapsible ------------------------------------------------------------------------
    void Setup(const TQRString& title, IGWPart* content, int32 state) override;
    const TQRString& GetTitle() override { return fTitle; }
    void SetTitle(const TQRString& title, bool redraw) override;
    void SetCollapsible(bool collapsible) override;
    bool IsCollapsible() override { return fCollapsible; }
    void SetState(int32 state, bool redraw) override;
    void Toggle(bool redraw) override;
    int32 GetState() override { return fState; }
    // An old, different content part is taken out and detached.
    void SetContentPart(IGWPart* part) override;
    void CopyContentPart(TQRCountedPtr<IGWPart>& out) override;
    void SetAlternatePart(IGWPart* part) override;
    void CopyAlternatePart(TQRCountedPtr<IGWPart>& out) override;
    // Style 0 takes a white title on black, the others black on black.
    void SetHeaderStyle(int32 style) override;
    int32 GetHeaderStyle() override { return fHeaderStyle; }
    const TQRIndexedColor& GetLineColor() override { return fLineColor; }
    const TQRIndexedColor& GetTextColor() override { return fTextColor; }
    void SetLineColor(const TQRIndexedColor& color) override;
    void SetTextColor(const TQRIndexedColor& color) override;
    bool GetFillParentWidth() override { return fFillParentWidth; }
    void SetFillParentWidth(bool fill) override;

    // ---- Layout --------------------------------------------------------------------------------
    virtual void GetHeaderRects(TQRRect& header, TQRRect& title);
    // The header laid out in the rect: the icon box at its left, the title after it.
    virtual void LayoutHeader(const TQRRect& rect);
    virtual void ShowAlternate();
    virtual void ShowContent();
    virtual void DrawHeader(TQRPort& port, const TQRRect& area);
    virtual void DrawDisclosure(TQRPort& port, const TQRRect& area);
    // Icon and title boxes from the title's width, the header font and image 11500.
    virtual void MeasureHeader();
    virtual void ComputeContentRect();
    virtual void ResizeToContent();
    virtual void Relayout();
    // The larger of image 11500's height and the header font's line.
    int32 HeaderHeight();

    const TQRRect& GetIconRect() const noexcept { return fIconRect; }
    const TQRRect& GetTitleRect() const noexcept { return fTitleRect; }
    const TQRRect& GetContentRect() const noexcept { return fContentRect; }
    bool IsAlternatePlacementPending() const noexcept { return fAlternatePending; }
    // The image the icon shows now.
    int16 DisclosureImage() const noexcept;

    // ---- Part ----------------------------------------------------------------------------------
    void Draw(TQRPort& port, const TQRRect& area) override;
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate) override;
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;
    void GetChildrenBounds(TQRRect& out) override;
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // The node's fields, then 'Hnam', 'useC' and 'FilH' always, and 'colp' when off.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

protected:
    // The header's colours as this drawing uses them.
    virtual void HeaderColors(TQRRGB48& line, TQRRGB48& text, bool& inverse);
    // The column's x in local coordinates, or kGWNoColumn.
    int32 ColumnPosition();
    // The content or alternate part goes to its place for the style.
    void PlaceContent();
    void PlaceAlternate();
    void DrawTitle(TQRPort& port, const TQRRGB48& color);
    // The part takes a new child in place of the old one (either may be none).
    void ReplaceChild(TQRCountedPtr<TGWLeafPart>& slot, IGWPart* part);

private:
    bool fUseFirstChild = false;
    bool fFillParentWidth = true;
    TQRString255 fTitle;
    TQRCountedPtr<TGWLeafPart> fContent;
    TQRCountedPtr<TGWLeafPart> fAlternate;
    int32 fHeaderStyle = kGWHeaderFilled;
    int32 fState = kGWExpanded;
    TQRRect fHeaderRect = kQRZeroRect;
    TQRRect fTitleRect = kQRZeroRect;
    TQRRect fIconRect = kQRZeroRect;
    TQRRect fContentRect = kQRZeroRect;
    bool fCollapsible = true;
    TQRIndexedColor fLineColor = {{0, 0, 0}, 3};
    TQRIndexedColor fTextColor = {{0xFFFF, 0xFFFF, 0xFFFF}, 0};
    TQRFontSpec fHeaderFont;
    bool fAlternatePending = false;
    bool fResizing = false;
};

class TGWCollapsibleListPart;

class TGWSelectableCollapsiblePart : public TGWCollapsiblePart {
public:
    static void New(TQRCountedPtr<TGWSelectableCollapsiblePart>& out);
    static void Create(TQRCountedPtr<TGWSelectableCollapsiblePart>& out) { New(out); }

    const char* GetClassName() const override;
    // Outside the icon: the selection (the owning list's others cleared unless Shift is held).
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;

    bool IsSelectable() const noexcept { return fSelectable; }
    void SetSelectable(bool selectable) noexcept { fSelectable = selectable; }
    bool IsSelected() const noexcept { return fSelected; }
    void SetSelected(bool selected);
    TGWCollapsibleListPart* GetOwningList() const noexcept { return fOwningList; }
    // Not counted: the list holds its entries.
    void SetOwningList(TGWCollapsibleListPart* list) noexcept { fOwningList = list; }

protected:
    void HeaderColors(TQRRGB48& line, TQRRGB48& text, bool& inverse) override;

private:
    bool fSelectable = true;
    bool fSelected = false;
    TGWCollapsibleListPart* fOwningList = nullptr;
};

class TGWCollapsibleListPart : public TGWStackingPart {
public:
    TGWCollapsibleListPart();
    ~TGWCollapsibleListPart() override;

    static void New(TQRCountedPtr<TGWCollapsibleListPart>& out);

    static void Create(TQRCountedPtr<TGWCollapsibleListPart>& out) { New(out); }
    const char* GetClassName() const override;

    // The entry whose content part is the part, or none.
    virtual TGWCollapsiblePart* FindEntry(IGWPart* content);
    // An index past the entries is ignored.
    virtual void SetEntryState(uint32 index, int32 state);
    virtual void ToggleEntry(uint32 index);

    // Appends the entry; a selectable one takes this list as its owner.
    void AddEntry(TGWCollapsiblePart* entry);
    uint32 GetEntryCount() const noexcept { return fEntries.GetCount(); }
    TGWCollapsiblePart* GetEntryAt(uint32 index) const noexcept { return fEntries[index].Get(); }
    // Every selectable entry unselected, and the list redrawn.
    void ClearSelection();
    // The dragged item of a selection click; none here.
    virtual bool CopyDragData(TQRCountedPtr<TGWLeafPart>& out);
    void Detach() override;

private:
    // The entries let go of this list as their owner.
    void ReleaseEntries() noexcept;

    TQRPtrArray<TGWCollapsiblePart> fEntries;
};

class TGWEditableCollapsibleListPart : public TGWCollapsibleListPart {
public:
    static void New(TQRCountedPtr<TGWEditableCollapsibleListPart>& out);
    static void Create(TQRCountedPtr<TGWEditableCollapsibleListPart>& out) { New(out); }
    const char* GetClassName() const override;
};
