// The windoid: a window the framework draws itself inside the one layer window instead of
// asking the platform for one. Every document window, palette, dialogoid, popup menu and
// tooltip is a windoid. Besides the user's parts (kept in a content node, id 30) it holds its
// frame parts (title bar, side bar, frame, resizer, shadow), lives in one of the layer
// window's six layers and can be skinned per zoom state.
//
// Children of a laid-out windoid, bottom to top: shadow, resizer, controller (built in code
// only), content, frame, side bar, title bar. AddChild, InsertChild and GetChildren reach the
// content, so for callers, for writing and for look-ups a windoid's children are the content's.
#pragma once

#include "GWBaseWindow.h"
#include "GWBody.h"
#include "GWDesktopWindow.h"
#include "GWScalableImagePart.h"

#include <memory>
#include <vector>

class TGWWindoidPart;
class TGWTitleBarIconAdornment;
class TGWSideBarAdornment;
class TGWResizerAdornment;
class TGWFrameAdornment;
class TGWShadowAdornment;
class TQROffscreen;

constexpr const char* kGWWindoidPartClassName = "TGWWindoidPart";

// A windoid between layers.
constexpr int32 kGWLayerNone = -1;

// Zoom states; -1 before the first one.
enum : int32 {
    kGWZoomNone = -1,
    kGWZoomNormal = 0,
    kGWZoomMaximized = 1,
    kGWZoomMinimized = 2,
    kGWZoomDocked = 3,
};

// Part ids of the windoid's own children.
constexpr TQRFourCC kGWWindoidContentID = 30;
constexpr TQRFourCC kGWWindoidControllerID = 31;

// The kinds of message 10 (TGWAdornmentRequest) a windoid acts on.
enum : int32 {
    kGWAdornResize = 0,
    kGWAdornMinimize = 1,
    kGWAdornMaximize = 2,
    kGWAdornRestore = 3,
    kGWAdornClose = 4,
    kGWAdornMove = 5,
};

// The windoid tags of the 'Wind' block.
constexpr TQRFourCC kGWTagWindoidLayer = 'WinL';
constexpr TQRFourCC kGWTagWindoidLayerOld = 'WinT';
constexpr TQRFourCC kGWTagSkinNormal = 'NorB';
constexpr TQRFourCC kGWTagSkinMaximized = 'MaxB';
constexpr TQRFourCC kGWTagSkinMinimized = 'MinB';
constexpr TQRFourCC kGWTagSkinDocked = 'DokB';
constexpr TQRFourCC kGWTagDockSides = 'CanD';
constexpr TQRFourCC kGWTagWindoidVersion = 'WVrs';
constexpr TQRFourCC kGWTagRelayout = 'Ador';
constexpr TQRFourCC kGWTagContentID = 'Cont';
constexpr TQRFourCC kGWTagControllerID = 'Cntr';
constexpr TQRFourCC kGWTagHasTitleBar = 'HTtl';
constexpr TQRFourCC kGWTagHasSideBar = 'HSdb';
constexpr TQRFourCC kGWTagHasFrame = 'HFrm';
constexpr TQRFourCC kGWTagHasShadow = 'HShd';
constexpr TQRFourCC kGWTagClickMove = 'ACMv';

// Which adornments a layer has by default.
struct TGWWindoidStyle {
    bool titleBar = false;
    bool sideBar = false;
    bool frame = false;
    bool shadow = false;
};
TGWWindoidStyle GWWindoidStyleFlags(int32 layer) noexcept;
// Layer codes: an unknown code reads as 'docu'; a number outside 0-5 writes as '****'.
int32 GWReadWindoidLayer(TQRFourCC code) noexcept;
TQRFourCC GWWriteWindoidLayer(int32 layer) noexcept;

// The maximized-documents arrangement: the mode, and the document windoid kept visible under
// a window-state key (held uncounted; it leaves the map when it is destroyed).
void GWSetDocumentWindoidsMaximized(bool on, TGWWindoidPart* windoid);
bool GWAreDocumentWindoidsMaximized() noexcept;
TGWWindoidPart* GWGetMaximizedDocumentWindoid(int32 key) noexcept;

// Held while a windoid renders itself into an offscreen: the layer window's drawing state,
// which parts that draw differently for such a picture (the menu bar) ask about.
class TGWLayerDrawingState {
public:
    TGWLayerDrawingState() noexcept;
    ~TGWLayerDrawingState();
    TGWLayerDrawingState(const TGWLayerDrawingState&) = delete;
    TGWLayerDrawingState& operator=(const TGWLayerDrawingState&) = delete;
    static bool IsHeld() noexcept;
};

class TGWWindoidPart : public TGWBaseWindow {
public:
    // A windoid of the layer with the default record: zoom state none yet. A content or a
    // controller that cannot be made: 0x80010005.
    explicit TGWWindoidPart(int32 layer = kGWLayerDocument);
    // One of the record: zoom state normal, with unlimited size limits.
    TGWWindoidPart(const TQRWindowInfo& info, int32 layer);
    ~TGWWindoidPart() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWWindoidPart>& out);
    static void CreateFromRecord(const TQRWindowInfo& info, int32 layer, TQRCountedPtr<TGWWindoidPart>& out);

    const char* GetClassName() const override;
    void Open() override;

    // ---- Layer ---------------------------------------------------------------------------------
    int32 GetLayer() const noexcept { return fLayer; }
    // Out of the old layer, in at the back of the new one (when there is a layer window).
    virtual void SetLayer(int32 layer);
    // Leaves its layer and enters it again at the back, then lays out its children.
    virtual void ReenterLayer();
    // The layer window's node that holds the windoid; set by the layer window.
    void SetLayerNode(TGWNodePart* node) { fLayerNode = node; }
    TGWNodePart* GetLayerNode() const noexcept { return fLayerNode.Get(); }
    // The last child of its parent.
    virtual bool IsFrontmost();

    // ---- Frame parts -----------------------------------------------------------------------------
    // Into the windoid node itself: above the reference, at the bottom when the reference is
    // the windoid, on top when it is no child. Relayout fits the windoid around them.
    virtual void InsertFramePart(TGWLeafPart* part, TGWLeafPart* reference, bool relayout);
    virtual void AddFramePart(TGWLeafPart* part, bool relayout);
    // Title bar part, side bar, resizer, frame, shadow, controller; missing ones skipped.
    virtual void GetFrameParts(std::vector<TGWLeafPart*>& out);
    // Detaches the five adornments and attaches those the flags ask for, then fits.
    virtual void LayoutFrameParts();
    // Grows the windoid around its children while every child keeps its place on the screen.
    void FitToFrameParts(bool relayout);
    bool HasTitleBar() const noexcept { return fStyle.titleBar; }
    bool HasSideBar() const noexcept { return fStyle.sideBar; }
    bool HasFrame() const noexcept { return fStyle.frame; }
    bool HasShadow() const noexcept { return fStyle.shadow; }
    void SetHasTitleBar(bool has);
    void SetHasSideBar(bool has);
    void SetHasFrame(bool has);
    virtual void SetHasShadow(bool has);
    bool RelayoutsOnChange() const noexcept { return fRelayout != 0; }
    TGWTitleBarIconAdornment* GetTitleBar() const noexcept { return fTitleBar.Get(); }
    TGWSideBarAdornment* GetSideBar() const noexcept { return fSideBar.Get(); }
    TGWResizerAdornment* GetResizer() const noexcept { return fResizer.Get(); }
    TGWFrameAdornment* GetFrame() const noexcept { return fFrame.Get(); }
    TGWShadowAdornment* GetShadow() const noexcept { return fShadow.Get(); }
    void GetTitleBarPart(TQRCountedPtr<TGWLeafPart>& out) const;
    // The shadow while the application's window-shadow preference is on, else none.
    void CopyShadowIfEnabled(TQRCountedPtr<TGWLeafPart>& out) const;

    // ---- Content and controller ------------------------------------------------------------------
    TGWNodePart* GetContentPart() const noexcept { return fContent.Get(); }
    // The frame rect (the content's) in the windoid's own coordinates.
    void ContentRectInLocal(TQRRect& out);
    TGWWindowControllerPart* GetController() const noexcept { return fController.Get(); }
    // The content's interface; none without content.
    IGWPart* GetPartForClient();
    int32 GetContentOffsetH();
    int32 GetContentOffsetV();

    // ---- Flags -------------------------------------------------------------------------------------
    bool GetConstrainToScreen() const noexcept { return fConstrainToScreen; }
    void SetConstrainToScreen(bool constrain) noexcept { fConstrainToScreen = constrain; }
    bool GetKeepWholeOnScreen() const noexcept { return fKeepWholeOnScreen; }
    void SetKeepWholeOnScreen(bool keep) noexcept { fKeepWholeOnScreen = keep; }
    int32 GetClickMoveMode() const noexcept { return fClickMove; }
    void SetClickMoveMode(int32 mode) noexcept { fClickMove = mode; }
    int16 GetDockSides() const noexcept { return fDockSides; }
    int32 GetDockSideValue() const noexcept { return fDockSide; }
    // The side the windoid is docked at (0 none); the layer window's dock lists hold it.
    void SetDockSideValue(int32 side) noexcept { fDockSide = side; }
    virtual bool CanDockAt(int32 side);
    virtual void AllowDockAt(int32 side);
    virtual void DisallowDockAt(int32 side);
    bool GetSavedShown() const noexcept { return fSavedShown; }
    bool IsRenderingOffscreen() const noexcept { return fRenderingOffscreen; }
    int32 GetStreamVersion() const noexcept { return fStreamVersion; }

    // ---- Zoom and skins ------------------------------------------------------------------------------
    int32 GetZoomState() const noexcept { return fZoomState; }
    // Leaving the normal state saves the size limits and the normal bounds; the same state
    // changes nothing. Docked places the windoid at its docked rectangle.
    virtual void SetZoomState(int32 state);
    // The normal state: skin 0, the saved size limits, the normal bounds; the saved shown
    // state when one was saved (once), or shown when the maximized documents hid it.
    virtual void Restore();
    // The content covers the work area.
    virtual void Maximize();
    // 64 x 64 at the top-left, the size limits lifted.
    virtual void Minimize();
    // For the maximized documents: saves the shown state, limits and bounds; any windoid but
    // the kept one hides, remembering that it was shown.
    virtual void SaveRestoreState(TGWWindoidPart* kept);
    bool HasSavedShown() const noexcept { return fSavedShownValid; }

    // ---- Docking ---------------------------------------------------------------------------------
    // Through the layer window's dock lists; false when it refuses. Without a layer window
    // 0x80010005.
    virtual bool Dock(int32 side);
    virtual bool Undock();
    // The first allowed side (top, left, bottom, right) whose edge of the layer window lies
    // less than 40 pixels from the rectangle's; 0 for none. Screen coordinates.
    virtual int32 GetDockSide(const TQRRect& rect);
    // Screen coordinates: undocked the normal bounds, docked the frame moved against its
    // parent's side (0x80010005 without a parent).
    virtual void GetDockedRect(TQRRect& out);
    // Keeps a content rectangle (screen coordinates) inside the limit, below the title bar;
    // a side that allows docking is no limit. Usable: the limit is the layer window's usable
    // rectangle (for subclasses).
    virtual void ConstrainMove(TQRRect& rect, const TQRRect& limit, bool usable);
    const TQRRect& GetSavedSizeLimits() const noexcept { return fSavedSizeLimits; }
    // Drawers keep docked and undocked limits apart.
    virtual void SetSizeLimits(const TQRRect& limits);
    const TQRRect& GetNormalBounds() const noexcept { return fNormalBounds; }
    // The skin ids of the zoom states in use (0 none), which SetSkinState loads; the stored
    // ones are those read from and written to the part stream. Setting one sets both.
    int16 GetSkinID(int32 state) const noexcept { return fSkinIDs[state]; }
    int16 GetStoredSkinID(int32 state) const noexcept { return fStoredSkinIDs[state]; }
    void SetSkinID(int32 state, int16 id) noexcept
    {
        fSkinIDs[state] = id;
        fStoredSkinIDs[state] = id;
    }
    // The skin of the state (loaded when its id changed), told to the controller (46).
    void SetSkinState(int32 state);
    TGWBody* GetCurrentSkin() const noexcept { return fCurrentSkin.Get(); }

    // ---- Hidden by the maximized-documents arrangement --------------------------------------------
    void SetHiddenByMaximize(int32 key, bool hidden);
    bool IsHiddenByMaximize(int32 key) const noexcept;

    // ---- Window client ---------------------------------------------------------------------------------
    // Show: the first show places the windoid; activate brings it to the front, hiding passes
    // the activation to the layer.
    virtual void Show(bool show, bool activate);
    void ShowFrame(bool show, bool activate) override { Show(show, activate); }
    // A 'docu' windoid is always shown; the others show as their shown flag says.
    virtual void SyncVisibility();
    // To the front of its layer unless closing.
    virtual void BringToFront();
    void ClientSelect() override { BringToFront(); }
    void ClientTakeFocus() override {}
    // The content's rectangle on the screen (the windoid's without content).
    void GetFrameRect(TQRRect& out) override;
    // Places the windoid so that its content covers the screen rectangle.
    void SetFrameRect(const TQRRect& frame, bool invalidate, bool notify) override;
    void PlaceOnOpen() override;
    // The title bar shows the new title.
    void SetTitle(const TQRString& title) override;
    void SetTitleText(const TQRString& title) { SetTitle(title); }
    // The shadow redrawn from a new picture.
    void RefreshShadow();
    IGWWindowClient* GetBaseWindowHost() override { return this; }

    // ---- Base window -------------------------------------------------------------------------------------
    bool IsDocumentLayer() const noexcept { return fLayer == kGWLayerDocument; }
    bool FitsToWorkArea() override;
    // The close command applies to document windoids.
    bool CanCloseNow() override;
    void Destroy() override;
    void Detach() override;

    // ---- Part --------------------------------------------------------------------------------------------
    void ComputeRegions(TQRRegion& opaque, TQRRegion& exposure, const TQRRegion* changed) override;
    bool ContainsPoint(const TQRPoint& point) override;
    void SetActive(bool active) override;
    void HitTest(int32& result, const TQRPoint& point, uint32 modifiers) override;
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    // The hidden flag of the part itself goes through Show.
    void SetShown(bool shown, bool withChildren) override;
    uint32 LayoutChildren(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate) override;
    void InsertChild(TGWLeafPart* child, TGWLeafPart* sibling) override;
    void AddChild(TGWLeafPart* child) override;
    bool RemoveChild(TGWLeafPart* child) override;
    void WriteChildren(TQRStream& stream) override;
    // 7, 10, 12; then the base window's.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    // A picture of the windoid, alpha 0 outside it; without the shadow, the content painted as
    // one block. 0x80010005 when no offscreen or port can be made; flags and shown states come
    // back on every exit.
    void RenderToOffscreen(bool withoutShadow, TQRCountedPtr<TQROffscreen>& out);
    // Where that picture without the shadow would hold the content block and nothing else: its
    // area in the windoid and the block within the picture, so that a shadow needs no picture.
    bool GetShadowBlock(TQRRect& area, TQRRect& block);
    // Where the windoid draws nothing of its own into that picture: its area and block as
    // above, and the rects of the picture (in its coordinates) within which its shown parts
    // draw. Outside them the picture is the block alone. Parts, when asked for, gets the part of
    // each rect, or null where a shown part that draws nothing but may hide what lies below it
    // overlaps the rect: there the pixels follow from the listed parts and the block only as
    // rendered.
    bool GetShadowShape(TQRRect& area, TQRRect& block, std::vector<TQRRect>& drawn,
                        std::vector<TGWLeafPart*>* parts = nullptr);
    // Those rects of the picture without the shadow, each rendered on its own: the pixels the
    // whole picture holds there. Fails and restores as RenderToOffscreen does.
    void RenderPictureRects(const std::vector<TQRRect>& rects, std::vector<TQRCountedPtr<TQROffscreen>>& out);

    // ---- Part stream --------------------------------------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    void AfterRead(TQRStream& stream) override;

    // Trackers for a windoid point; none when out of memory.
    virtual std::unique_ptr<TGWTracker> NewMoveTracker(const TQRPoint& point);
    virtual std::unique_ptr<TGWTracker> NewResizeTracker(const TQRPoint& point, int32 edges);
    // The interactive move and resize tell every part before and after (100-103).
    virtual void WillMove();
    virtual void Moved();
    virtual void WillResize();
    virtual void Resized();
    // Whether the windoid draws nothing of its own into its picture, so that without the shadow
    // and other shown parts the picture is the content block alone. A windoid that draws (its
    // own Draw or DrawClipped) answers false.
    virtual bool DrawsContentBlockOnlyOffscreen();
    // Whether a shown part of the windoid node (not the content or the shadow) leaves that
    // picture the content block (in the windoid) alone when it draws.
    virtual bool AddsNothingToBlock(TGWLeafPart& part, const TQRRect& block);

private:
    void Construct(int32 layer);
    // The picture's area in the windoid: all of it, or without the shadow the other parts'.
    TQRRect PictureArea(bool withoutShadow);
    // Each rect of the windoid rendered into an offscreen of its own.
    void RenderRects(bool withoutShadow, const std::vector<TQRRect>& rects,
                     std::vector<TQRCountedPtr<TQROffscreen>>& out);
    void ApplyLayerDefaults();
    // The windoid node's own child operations, past the forwarding to the content.
    void NodeInsertChild(TGWLeafPart* child, TGWLeafPart* sibling) { TGWBaseWindow::InsertChild(child, sibling); }
    void NodeAddChild(TGWLeafPart* child) { TGWBaseWindow::AddChild(child); }
    bool NodeRemoveChild(TGWLeafPart* child) { return TGWBaseWindow::RemoveChild(child); }
    void DetachFrameParts();
    // Out of the windoid node and detached.
    void DropChild(TGWLeafPart* part);
    void SetStyleFlag(bool TGWWindoidStyle::*flag, bool value);
    void AdoptContent(TGWLeafPart* found);
    void AdoptController(TGWLeafPart* found);
    void HandleAdornmentRequest(const TGWAdornmentRequest& request);
    // The size limits and the bounds the normal state comes back to.
    void SaveNormalState();
    // The record, keeping the placed flag.
    void StoreWindowInfo(const TQRWindowInfo& info);

    int32 fLayer = kGWLayerDocument;
    TQRCountedPtr<TGWTitleBarIconAdornment> fTitleBar;
    TQRCountedPtr<TGWSideBarAdornment> fSideBar;
    TQRCountedPtr<TGWResizerAdornment> fResizer;
    TQRCountedPtr<TGWFrameAdornment> fFrame;
    TQRCountedPtr<TGWShadowAdornment> fShadow;
    int16 fRelayout = 1;
    TGWWindoidStyle fStyle;
    struct THiddenEntry {
        int32 key;
        bool hidden;
    };
    std::vector<THiddenEntry> fHiddenByMaximize;
    int16 fSkinIDs[4] = {0, 0, 0, 0};
    int16 fStoredSkinIDs[4] = {0, 0, 0, 0};
    int16 fDockSides = 0;
    int32 fClickMove = 1;
    bool fSavedShown = false;
    bool fSavedShownValid = false;
    bool fConstrainToScreen = true;
    bool fKeepWholeOnScreen = false;
    bool fRenderingOffscreen = false;
    int32 fZoomState = kGWZoomNone;
    TQRRect fSavedSizeLimits = {0, 0, 2147483647, 2147483647};
    TQRRect fNormalBounds = {0, 0, -1, -1};
    int32 fDockSide = 0;
    TQRCountedPtr<TGWBody> fSkins[4];
    TQRCountedPtr<TGWBody> fCurrentSkin;
    TQRCountedPtr<TGWNodePart> fContent;
    TQRCountedPtr<TGWWindowControllerPart> fController;
    TQRCountedPtr<TGWNodePart> fLayerNode;
    int32 fContentID = 0;
    int32 fControllerID = 0;
    int32 fStreamVersion = 0;
};

// ---- Shared windoids ------------------------------------------------------------------------------

constexpr const char* kGWSharedWindoidPartClassName = "TGWSharedWindoidPart";
constexpr TQRFourCC kGWTagFamily = 'Faml';

// The place one family of shared windoids shares.
struct TGWSharedWindoidState {
    TQRFourCC family = '****';
    TQRPoint position = {0, 0};
    int32 placementFlags = 0;
    TQRPoint placementOffset = {0, 0};
    // A subclass's own state bit.
    bool subclassFlag = false;
};

// Every family's record, at most one per family; records are only added and updated.
std::vector<TGWSharedWindoidState>& GWSharedWindoidStates();

class TGWSharedWindoidPart : public TGWWindoidPart {
public:
    explicit TGWSharedWindoidPart(int32 layer = kGWLayerDocument);
    ~TGWSharedWindoidPart() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWSharedWindoidPart>& out);

    const char* GetClassName() const override;

    TQRFourCC GetFamily() const noexcept { return fFamily; }
    void SetFamily(TQRFourCC family) noexcept { fFamily = family; }
    virtual void GetSharedState(TGWSharedWindoidState& out);
    virtual void SetSharedState(const TGWSharedWindoidState& state);
    // Apply: the windoid takes the family's place; else the family takes the windoid's. A
    // missing record is added (with add, once the windoid was placed).
    void SyncSharedState(bool apply, bool add);

    TGWOwner* GetStateOwner() override;
    int32 KeepsState() override;
    void WriteState(TQRStream& stream) override;
    void Show(bool show, bool activate) override;

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

private:
    TQRFourCC fFamily = '****';
};

// "TGWWindoidPart", "TGWSharedWindoidPart" and the windoid substitute of "TGWWindow".
void GWRegisterWindoidParts();
