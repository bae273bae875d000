// Tab parts: a container that keeps a list of tabs, each with a name, an optional icon and a
// page, and shows the selected tab's page in a host part while the others stay hidden. The
// tab area is the strip that draws the tabs and turns clicks, hovering and drags resting on a
// tab into its selection. Text tabs are drawn with skins; icon tabs come with a title line
// that names the hovered or selected tab.
#pragma once

#include "GWBody.h"
#include "GWNodePart.h"
#include "GWStaticTextPart.h"
#include "QRImageRef.h"
#include "QRRefCounted.h"
#include "QRString.h"

#include <memory>
#include <vector>

constexpr const char* kGWTabPartClassName = "TGWTabPart";
constexpr const char* kGWTabAreaClassName = "TGWTabArea";
constexpr TQRFourCC kGWTypeTabs = 'TABS';

constexpr TQRInterfaceID kGWTabsInterfaceID = {
    0xd81f3a65, 0x47c2, 0x4a9b, {0x85, 0x0e, 0x3c, 0x6d, 0x91, 0xf2, 0x28, 0x7a}};

// The selected id when no tab is selected; 0 counts as none too.
constexpr int32 kGWNoTab = '****';
// Sides of the strip.
constexpr int32 kGWTabsTop = 0;
constexpr int32 kGWTabsBottom = 1;
constexpr int32 kGWTabsLeft = 2;
constexpr int32 kGWTabsRight = 3;
constexpr int16 kGWTabSkinNormal = 13150;
constexpr int16 kGWTabSkinSelected = 13151;

class TGWTabPart;

class TGWTabEntry {
public:
    TGWTabEntry(TGWTabPart& owner, const TQRString& name, int16 pageID, IGWPart* page, int16 iconID);
    ~TGWTabEntry();
    TGWTabEntry(const TGWTabEntry&) = delete;
    TGWTabEntry& operator=(const TGWTabEntry&) = delete;

    // Stores the rect; in text mode the skins are made on first use (0x80010005 when a skin
    // is missing) and laid out in it.
    void SetRect(const TQRRect& rect);
    void Draw(TQRPort& port, const TQRRect& area);
    // The page, loaded from its 'Node' first when it has none yet; the id becomes -1.
    TGWLeafPart* LoadPage();
    void ReleasePage();

    int32 id = 0;
    TQRString63 name;
    int16 pageID = -1;
    TQRCountedPtr<TGWLeafPart> page;
    TQRImageRef icon;
    TQRCountedPtr<TGWBody> selectedSkin;
    TQRCountedPtr<TGWBody> normalSkin;
    bool selected = false;
    bool hovered = false;
    bool enabled = true;
    TQRRect rect = kQRZeroRect;

private:
    TGWTabPart& fOwner;
};

class IGWTabs {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    // The tabs of a 'TABS' resource, appended; a missing one adds none.
    virtual void LoadTabs(int16 id) = 0;
    // Each answers the new tab's id.
    virtual int32 AddTab(int16 pageID, const TQRString& name, int16 iconID, bool relayout, bool renumber,
                         bool fitPage) = 0;
    virtual int32 AddTabWithPage(IGWPart* page, const TQRString& name, int16 iconID, bool relayout, bool renumber,
                                 bool fitPage) = 0;
    virtual void RemoveTab(int32 id, bool renumber, bool relayout) = 0;
    virtual void RemoveAllTabs() = 0;
    // An id that names no tab is ignored, but for the none values, which select nothing.
    virtual void SelectTab(int32 id) = 0;
    virtual int32 GetSelectedTab() = 0;
    virtual int32 GetTabCount() = 0;
    virtual void SetTabSide(int32 side) = 0;
    virtual void SetIconTabs(bool icons) = 0;
    virtual bool GetIconTabs() = 0;
    virtual void SetTabEnabled(int32 id, bool enabled) = 0;
    virtual void SetTabName(int32 id, const char* name) = 0;
    virtual bool IsTabEnabled(int32 id) = 0;
    // False, and out left alone, for an id that names no tab.
    virtual bool GetTabName(int32 id, TQRString63& out) = 0;
    // The first tab whose page has the part id; none throws the silent code 0.
    virtual void FindTabOfPage(TQRFourCC partID, int32& outID) = 0;
    virtual IGWPart* GetPart() = 0;

protected:
    ~IGWTabs() = default;
};

class TGWTabArea;

class TGWTabPart : public TGWNodePart, public IGWTabs {
public:
    TGWTabPart();
    ~TGWTabPart() override;

    static constexpr int32 kStripBreadth = 20;
    static constexpr int32 kTabOverlap = 6;
    static constexpr int32 kMinimumTabWidth = 50;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWTabPart>& out);
    static void Create(TQRCountedPtr<TGWTabPart>& out) { New(out); }

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWNodePart::AddRef(); }
    int32 Release() override { return TGWNodePart::Release(); }
    const char* GetClassName() const override;

    // ---- IGWTabs -------------------------------------------------------------------------------
    void LoadTabs(int16 id) override;
    int32 AddTab(int16 pageID, const TQRString& name, int16 iconID, bool relayout, bool renumber,
                 bool fitPage) override;
    int32 AddTabWithPage(IGWPart* page, const TQRString& name, int16 iconID, bool relayout, bool renumber,
                         bool fitPage) override;
    void RemoveTab(int32 id, bool renumber, bool relayout) override;
    void RemoveAllTabs() override;
    void SelectTab(int32 id) override;
    int32 GetSelectedTab() override { return fSelected; }
    int32 GetTabCount() override { return int32(fTabs.size()); }
    void SetTabSide(int32 side) override;
    void SetIconTabs(bool icons) override;
    bool GetIconTabs() override { return fIconTabs; }
    void SetTabEnabled(int32 id, bool enabled) override;
    void SetTabName(int32 id, const char* name) override;
    bool IsTabEnabled(int32 id) override;
    bool GetTabName(int32 id, TQRString63& out) override;
    void FindTabOfPage(TQRFourCC partID, int32& outID) override;
    IGWPart* GetPart() override { return this; }
    // As FindTabOfPage, answering false where it throws.
    bool LookupTabOfPage(TQRFourCC partID, int32& outID);

    // ---- Own operations ------------------------------------------------------------------------
    virtual void SetTabEnabledAt(int32 index, bool enabled);
    virtual void SetSelectedTabEnabled(bool enabled);
    virtual void ShowPage(int32 newID, int32 oldID);
    virtual TGWNodePart* GetHost() { return fHost.Get(); }
    // Hooks for subclasses.
    virtual void PageShown(int32* id, TGWLeafPart* page);
    virtual void PageHidden(int32* id, TGWLeafPart* page);
    void LayoutTabs();
    void Renumber();

    TGWTabEntry* FindTab(int32 id) const noexcept;
    TGWTabEntry* GetTabAt(uint32 index) const noexcept { return index < fTabs.size() ? fTabs[index].get() : nullptr; }
    // The enabled tab whose rect holds the strip point, or none.
    TGWTabEntry* EnabledTabAt(const TQRPoint& point) const noexcept;
    TGWTabArea* GetStrip() const noexcept { return fStrip.Get(); }
    TGWStaticTextPart* GetTitlePart() const noexcept { return fTitle.Get(); }
    int32 GetTabSide() const noexcept { return fSide; }
    bool GetTitleAfterIcons() const noexcept { return fTitleAfterIcons; }
    void SetTitleAfterIcons(bool after);
    bool MadeOwnParts() const noexcept { return fMadeOwnParts; }
    void SetKeyboardNavigation(bool on) noexcept { fKeyboard = on; }
    // The title line shows the name, or the selected tab's without one.
    void ShowTitle(const TGWTabEntry* tab);

    // ---- Part ----------------------------------------------------------------------------------
    void AfterRead(TQRStream& stream) override;
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    void Detach() override;
    bool HandleKeyDown(TQREvent& event) override;

    // The node's fields, then 'icoT', 'alNI', 'TABS' and 'TabA' always, and 'Page' when one
    // was read.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

private:
    void AppendTab(std::unique_ptr<TGWTabEntry> tab, bool relayout, bool renumber, bool fitPage);
    void RemoveTabAt(uint32 index, bool renumber, bool relayout);
    // The page grows to at least the host's size; with fit it takes it exactly.
    void FitPage(TGWLeafPart& page, bool exactly);
    // The strip and the host of the side, in the part's bounds.
    void PlaceOwnParts();
    void SelectNeighbour(int32 step);
    static bool IsNone(int32 id) noexcept { return id == kGWNoTab || id == 0; }

    int16 fTabsID = 0;
    int32 fSelected = kGWNoTab;
    std::vector<std::unique_ptr<TGWTabEntry>> fTabs;
    bool fIconTabs = false;
    bool fTitleAfterIcons = false;
    bool fKeyboard = true;
    TQRCountedPtr<TGWStaticTextPart> fTitle;
    int16 fMinimumTabWidth = kMinimumTabWidth;
    int32 fSide = kGWTabsTop;
    TQRFourCC fHostID = 'Host';
    TQRFourCC fStripID = 'TabA';
    TQRCountedPtr<TGWNodePart> fHost;
    TQRCountedPtr<TGWTabArea> fStrip;
    bool fMadeOwnParts = false;
    bool fPlacing = false;
    bool fPageRead = false;
    int32 fPageValue = 0;
};

class TGWTabArea : public TGWNodePart {
public:
    TGWTabArea();
    ~TGWTabArea() override;

    static void New(TQRCountedPtr<TGWTabArea>& out);

    static void Create(TQRCountedPtr<TGWTabArea>& out) { New(out); }
    const char* GetClassName() const override;

    // Not counted: the tab part holds its strip.
    void SetTabPart(TGWTabPart* part) noexcept { fTabPart = part; }
    TGWTabPart* GetTabPart() const noexcept { return fTabPart; }

    // The other tabs from the last to the first, then the selected one over them.
    void Draw(TQRPort& port, const TQRRect& area) override;
    bool DragHover(const TQRPoint& point, const TQRArray<TQRFourCC>& flavorTypes) override;
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    void CursorLeave(uint32 modifiers) override;

    // The enabled tab under the point becomes hovered and named in the title line.
    void TrackHover(const TQRPoint& point);
    void MouseLeft();

private:
    // Every hovered flag cleared and the selected name back in the title line.
    void ClearHover();

    TGWTabPart* fTabPart = nullptr;
};
