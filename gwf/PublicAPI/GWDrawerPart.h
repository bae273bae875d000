// The drawer: a windoid that docks against one side of the layer window and slides between
// closed, open, extended and free states. Only one drawer docks on each side. The part editor
// window and the part palette derive from it, so its window operations stay overridable.
#pragma once

#include "GWImagePart.h"
#include "GWWindoidPart.h"
#include "GWWindoidTrackers.h"

constexpr const char* kGWDrawerPartClassName = "TGWDrawerPart";

// Drawer states; moving only during a slide step.
enum : int32 {
    kGWDrawerMoving = -1,
    kGWDrawerClosed = 0,
    kGWDrawerOpen = 1,
    kGWDrawerExtended = 2,
    kGWDrawerFree = 3,
};

// The drawer's fields of the saved window state.
constexpr TQRFourCC kGWTagDrawerFill = 'Fill';
constexpr TQRFourCC kGWTagDrawerDockSide = 'dock';
constexpr TQRFourCC kGWTagDrawerState = 'drst';
constexpr TQRFourCC kGWTagDrawerDockedSize = 'drs1';
constexpr TQRFourCC kGWTagDrawerUndockedSize = 'drs2';
constexpr TQRFourCC kGWTagDrawerLastSide = 'lstS';

// The drawer's part-stream tags, written after the windoid's.
constexpr TQRFourCC kGWTagDrawerType = 'DrwT';
constexpr TQRFourCC kGWTagDrawerStartState = 'DrwS';
constexpr TQRFourCC kGWTagDrawerOpenDepth = 'TDep';
constexpr TQRFourCC kGWTagDrawerExtraDepth = 'MDep';
constexpr TQRFourCC kGWTagDrawerDockedSizeField = 'DSiz';
constexpr TQRFourCC kGWTagDrawerUndockedSizeField = 'USiz';
constexpr TQRFourCC kGWTagDrawerCentred = 'Cent';

// Drawer types ('DrwT').
enum : int32 {
    kGWDrawerTypeFree = 0,
    kGWDrawerTypeOpenClosed = 1,
    kGWDrawerTypeExtended = 2,
};

// Broadcast to the drawer's children around a slide step.
constexpr int32 kGWMsgDrawerWillAnimate = 104;
constexpr int32 kGWMsgDrawerAnimated = 105;

// What a docked drawer's state rectangle depends on; screen coordinates.
struct TGWDrawerPlacement {
    int32 side = 0;
    // The layer window's usable rectangle and the drawer's current frame.
    TQRRect usable = {0, 0, 0, 0};
    TQRRect frame = {0, 0, 0, 0};
    int32 openDepth = 0;
    int32 extraDepth = 0;
    bool fill = false;
    bool centred = false;
    // How far the window's own parts (a title bar) reach above the frame: they stay on the
    // usable rectangle too.
    int32 above = 0;
    // Open drawers docked left and right, which a filling top or bottom drawer stops at.
    const TQRRect* left = nullptr;
    bool leftFills = false;
    const TQRRect* right = nullptr;
    bool rightFills = false;
};
// Never inverted. A moving state measures like the free one (the current extent).
TQRRect GWDrawerStateRect(const TGWDrawerPlacement& placement, int32 state);

// Where a toggle or the release of a handle drag goes, and whether it slides there.
struct TGWDrawerMove {
    int32 state = kGWDrawerClosed;
    bool slide = false;
    bool operator==(const TGWDrawerMove&) const = default;
};
TGWDrawerMove GWDrawerToggleMove(int32 state, int32 type) noexcept;
// Extent: the content's extent across the docked side when the drag ends.
TGWDrawerMove GWDrawerReleaseMove(int32 type, int32 extent, int32 openDepth, int32 extraDepth) noexcept;

// The handle's images and skins by side (top, left, bottom, right): the grip, the tab shown
// while closed, and the two edge skins shown while open.
constexpr int16 kGWDrawerGripImages[4] = {11003, 11001, 11002, 11000};
constexpr int16 kGWDrawerTabImages[4] = {11014, 11012, 11015, 11013};
constexpr int16 kGWDrawerEdgeSkins[4][2] = {{11006, 11007}, {11009, 11008}, {11004, 11005}, {11010, 11011}};
// The edge skins reach this far into the content.
constexpr int32 kGWDrawerSkinInset = 5;

// The optional buttons of a drawer's content; each answers a 'bool' value.
constexpr TQRFourCC kGWDrawerMaximizeID = 'MaxD';
constexpr TQRFourCC kGWDrawerUndockID = 'UnDk';

// The edge a handle drag moves: the free edge of the side.
int32 GWDrawerFreeEdge(int32 side) noexcept;
// The resize request's edges as the drawer's resize tracker takes them: top, bottom and left
// carry the flags 0, 0x40000 and 0x80000 beside their bits; right stays as it is.
int32 GWDrawerResizeEdges(int32 edges) noexcept;

class IGWDrawer {
public:
    virtual int32 GetType() = 0;
    virtual void SetType(int32 type) = 0;
    virtual int32 GetState() = 0;
    virtual void SetState(int32 state) = 0;
    virtual int32 GetOpenDepth() = 0;
    virtual void SetOpenDepth(int32 depth) = 0;
    virtual int32 GetExtraDepth() = 0;
    virtual void SetExtraDepth(int32 depth) = 0;
    virtual bool GetFill() = 0;
    virtual void SetFill(bool fill) = 0;
    virtual void ReapplyState() = 0;
    virtual IGWWindowClient* GetWindowClient() = 0;
    // The docked or the undocked size limits.
    virtual void SetLimits(const TQRRect& limits, bool docked) = 0;
    virtual void GetLimits(TQRRect& out, bool docked) = 0;

protected:
    ~IGWDrawer() = default;
};

class TGWDrawerPart;

// The frame part along the free edge of a docked drawer's content: the grip centred on it,
// the tab while closed, the two edge skins while open. A double click on the grip (or on the
// tab while closed) toggles the drawer, any other click there drags the free edge.
class TGWDrawerHandlePart final : public TGWImagePart {
public:
    explicit TGWDrawerHandlePart(TGWDrawerPart& drawer);
    ~TGWDrawerHandlePart() override;

    // Along the free edge of the content rectangle (the drawer's coordinates) of a drawer
    // docked at the side; bound to every edge of the drawer but the docked one.
    void Layout(int32 side, bool open, const TQRRect& content);
    // The drawer is gone: clicks answer nothing.
    void DropDrawer() noexcept { fDrawer = nullptr; }

    void Draw(TQRPort& port, const TQRRect& area) override;
    bool ContainsPoint(const TQRPoint& point) override;
    // Taken (3) on the grip, the tab or the skins; 0 elsewhere.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;

    // Local rectangles of the last layout; empty when not shown.
    const TQRRect& GetGripRect() const noexcept { return fGripRect; }
    const TQRRect& GetTabRect() const noexcept { return fTabRect; }
    const TQRRect& GetSkinRect(int32 index) const noexcept { return fSkinRects[index]; }
    // 10022 for the top and bottom sides, 10023 for the left and right ones.
    static int32 CursorForSide(int32 side) noexcept;

private:
    enum class TArea { none, grip, tab, skin };
    TArea AreaAt(const TQRPoint& point) const noexcept;

    TGWDrawerPart* fDrawer;
    int32 fSide = 0;
    bool fOpen = false;
    TQRImageRef fGrip;
    TQRImageRef fTab;
    TQRCountedPtr<TGWBody> fSkins[2];
    TQRRect fGripRect = {0, 0, 0, 0};
    TQRRect fTabRect = {0, 0, 0, 0};
    TQRRect fSkinRects[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
};

// The resize tracker of a docked drawer: the pointer stays on the drawer's side of a limit
// fixed at the press, and the release settles the drawer's state.
class TGWDrawerResizeTracker : public TGWWindoidResizeTracker {
public:
    // 0x80010005 without a drawer.
    TGWDrawerResizeTracker(TGWDrawerPart* drawer, const TQRPoint& point, int32 edges);

    bool ConstrainPoint(int32 phase, const TQRPoint& anchor, const TQRPoint& previous, TQRPoint& point,
                        bool changed) override;
    // The release settles the state; the shadow shows exactly while the drawer is not closed.
    void MarkFinal() override;

private:
    TGWDrawerPart& Drawer() const;
    int32 fSide;
    TQRPoint fLimit;
};

// The move tracker of a drawer: a filling docked drawer moves only across its side.
class TGWDrawerMoveTracker : public TGWWindoidMoveTracker {
public:
    // 0x80010005 without a drawer.
    TGWDrawerMoveTracker(TGWDrawerPart* drawer, const TQRPoint& point);

    bool ConstrainPoint(int32 phase, const TQRPoint& anchor, const TQRPoint& previous, TQRPoint& point,
                        bool changed) override;

private:
    TGWDrawerPart& fDrawer;
};

class TGWDrawerPart : public TGWWindoidPart, public IGWDrawer {
public:
    TGWDrawerPart();
    explicit TGWDrawerPart(const TQRWindowInfo& info);
    ~TGWDrawerPart() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWDrawerPart>& out);

    const char* GetClassName() const override;

    // ---- Drawer --------------------------------------------------------------------------------
    int32 GetType() override { return fType; }
    void SetType(int32 type) override { fType = type; }
    int32 GetState() override { return fState; }
    // Docked: a new state puts the frame at its rectangle at once. Undocked: kept for docking.
    void SetState(int32 state) override;
    int32 GetPendingState() const noexcept { return fPendingState; }
    int32 GetOpenDepth() override { return fOpenDepth; }
    void SetOpenDepth(int32 depth) override;
    int32 GetExtraDepth() override { return fExtraDepth; }
    void SetExtraDepth(int32 depth) override;
    bool GetFill() override { return fFill; }
    // Also shown by the maximize button.
    void SetFill(bool fill) override;
    bool GetCentred() const noexcept { return fCentred; }
    void SetCentred(bool centred) noexcept { fCentred = centred; }
    void ReapplyState() override;
    IGWWindowClient* GetWindowClient() override { return this; }
    void SetLimits(const TQRRect& limits, bool docked) override;
    void GetLimits(TQRRect& out, bool docked) override;
    int32 GetLastSide() const noexcept { return fLastSide; }
    // 'DSiz' and 'USiz'.
    const TQRPoint& GetDockedSize() const noexcept { return fDockedSize; }
    const TQRPoint& GetUndockedSize() const noexcept { return fUndockedSize; }
    void SetDockedSize(const TQRPoint& size) noexcept { fDockedSize = size; }
    void SetUndockedSize(const TQRPoint& size) noexcept { fUndockedSize = size; }
    // The frame a free drawer had when it was last closed; empty before.
    const TQRRect& GetRememberedRect() const noexcept { return fRememberedRect; }

    // Docked: the state is not closed; undocked: shown.
    virtual bool IsOpen();
    // The rectangle of a state on the screen; 0x80010005 without a layer window.
    virtual void GetStateRect(int32 state, TQRRect& out);
    virtual void ToggleOpen();
    // One quarter step drawn at once when the interface animates, then the state.
    virtual void SlideTo(int32 state);
    // The handle drag ended with the content this far across the side.
    virtual void ReleaseAt(int32 extent);
    TGWDrawerHandlePart* GetHandle() const noexcept { return fHandle.Get(); }
    // Looks up the parts 'MaxD' and 'UnDk' of the content and shows the state on them.
    void FindButtons();
    TGWLeafPart* GetMaximizeButton() const noexcept { return fMaximizeButton.Get(); }
    TGWLeafPart* GetUndockButton() const noexcept { return fUndockButton.Get(); }

    // ---- Windoid -------------------------------------------------------------------------------
    // Refuses a side another windoid docks at; then the docked limits and the pending state.
    bool Dock(int32 side) override;
    // Remembers the side; the undocked limits; left and right drawers re-fit their neighbours.
    bool Undock() override;
    // 0 for a side another windoid docks at.
    int32 GetDockSide(const TQRRect& rect) override;
    void GetDockedRect(TQRRect& out) override;
    // Docked, the rectangle stays against its side, within the limit along it.
    void ConstrainMove(TQRRect& rect, const TQRRect& limit, bool usable) override;
    std::unique_ptr<TGWTracker> NewMoveTracker(const TQRPoint& point) override;
    // The windoid's, then the handle as the top frame part while docked.
    void LayoutFrameParts() override;
    // Kept as the docked or the undocked limits, by the current placement.
    void SetSizeLimits(const TQRRect& limits) override;
    // Message 10 while docked: resizes (0) and moves (5) through the drawer's trackers. Message
    // 5 from the buttons: undock or dock again, fill or not.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // The buttons are let go.
    void Detach() override;

    // A change from outside (a resize) classifies a docked drawer by its extent: closed below
    // 1, open at the open depth (types 1 and 2), else free. A filling left or right drawer
    // has the top and bottom drawers clip against it again.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;

    // A window-client show of a docked drawer shows it when hidden and toggles it; a hide
    // only hides. Undocked, the menus are marked dirty.
    void Show(bool show, bool activate) override;
    // Hiding and showing of the part itself (trackers, Destroy) never toggles.
    void SetShown(bool shown, bool withChildren) override;
    void SyncVisibility() override;

    // ---- Part stream ----------------------------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    // The undocked limits are the read size limits; a type-1 drawer's docked ones the same
    // from a minimum of (0, 0). The drawer always has its frame.
    void AfterRead(TQRStream& stream) override;

    // ---- Saved window state --------------------------------------------------------------------
    // After the windoid's: 'Fill', 'dock', 'drst', 'drs1', 'drs2', 'lstS'.
    void WriteState(TQRStream& stream) override;
    // A side or a state out of range is ignored (a stale or edited preferences file); a side
    // another drawer docks at stays refused; the sizes are kept within their limits.
    void ReadState(TQRFourCC tag, TQRStream& stream) override;

private:
    // The handle along the free edge for the current state.
    void PlaceHandle();
    // The buttons show fill and docking; the maximize button is enabled only while docked.
    void UpdateButtons();
    void UndockButtonChanged();
    void MaximizeButtonChanged();
    // Top and bottom drawers clip against a filling left or right one.
    void RefitNeighbours();
    // The frame at a state's rectangle, not classified again.
    void PlaceFrame(const TQRRect& rect);
    // The windoid other than self that the layer window docks at the side; none without one.
    static TGWWindoidPart* DockedAt(int32 side, const TGWWindoidPart* self);

    int32 fType = kGWDrawerTypeFree;
    int32 fState = kGWDrawerMoving;
    int32 fPendingState = kGWDrawerFree;
    int32 fOpenDepth = 0;
    int32 fExtraDepth = 0;
    bool fFill = false;
    bool fCentred = false;
    int32 fLastSide = 0;
    TQRRect fDockedLimits = {0, 0, 32000, 32000};
    TQRRect fUndockedLimits = {0, 0, 32000, 32000};
    bool fPlacing = false;
    TQRPoint fDockedSize = {0, 0};
    TQRPoint fUndockedSize = {0, 0};
    TQRRect fRememberedRect = {0, 0, 0, 0};
    TQRCountedPtr<TGWDrawerHandlePart> fHandle;
    TQRCountedPtr<TGWLeafPart> fMaximizeButton;
    TQRCountedPtr<TGWLeafPart> fUndockButton;
};

// "TGWDrawerPart".
void GWRegisterDrawerParts();
