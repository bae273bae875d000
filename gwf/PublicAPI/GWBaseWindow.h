// The root of every framework window: the root node of a part tree with the window's
// description, its owner (the application or a document), its saved placement and the close
// protocol. What owners and documents ask of a window lives here; the concrete frames (the
// platform window, windoids) derive from it.
#pragma once

#include "GWCommand.h"
#include "GWTracker.h"
#include "GWNodePart.h"
#include "QRWindowInfo.h"

#include <vector>

class TGWOwner;
class TQRMenuBase;

// What a part asks of the window that holds it.
class IGWWindowClient {
public:
    // Brings the window to the front (a context menu's load, document reactivation).
    virtual void ClientSelect() = 0;
    // The focus part resigned: the window itself holds the focus.
    virtual void ClientTakeFocus() = 0;
    // The frame in screen coordinates, and its move and resize (without repainting).
    virtual void GetFrameRect(TQRRect& out) = 0;
    virtual void SetFrameRect(const TQRRect& frame, bool invalidate, bool notify) = 0;
    // Shows or hides the frame, activating it when asked.
    virtual void ShowFrame(bool show, bool activate) = 0;

protected:
    ~IGWWindowClient() = default;
};

// The tags of the 'Wind' block besides the window-info record.
constexpr TQRFourCC kGWTagHSpd = 'HSpd';
constexpr TQRFourCC kGWTagHasMenuBar = 'HasM';
constexpr TQRFourCC kGWTagMenuBarID = 'MnuI';
constexpr TQRFourCC kGWTagWindowMenu = 'WinM';
constexpr TQRFourCC kGWTagUnzoomedSize = 'UZmS';
constexpr TQRFourCC kGWTagUnzoomedPosition = 'UZmP';
constexpr TQRFourCC kGWTagZoomedSize = 'ZomS';
constexpr TQRFourCC kGWTagZoomedPosition = 'ZomP';
constexpr TQRFourCC kGWTagCentreH = 'HCtr';
constexpr TQRFourCC kGWTagCentreV = 'VCtr';
constexpr TQRFourCC kGWTagForceOnScreen = 'Frce';
constexpr TQRFourCC kGWTagFitSize = 'FitW';
constexpr TQRFourCC kGWTagStagger = 'Stgr';
constexpr TQRFourCC kGWTagFirstResponder = 'FRsp';
constexpr TQRFourCC kGWTagStateKey = 'prkw';
constexpr TQRFourCC kGWTagHidesOnClose = 'HCls';
constexpr TQRFourCC kGWTagClosesDocument = 'CDoc';

// Placement flags ('dfps').
constexpr int32 kGWPlaceLeft = 1;
constexpr int32 kGWPlaceTop = 2;
constexpr int32 kGWPlaceRight = 4;
constexpr int32 kGWPlaceBottom = 8;
constexpr int32 kGWPlaceLeftStrip = 16;
constexpr int32 kGWPlaceTopStrip = 32;
constexpr int32 kGWPlaceRightSide = 64;
constexpr int32 kGWPlaceBottomStrip = 128;
constexpr int32 kGWPlaceFillWorkArea = 256;

// The tags of the saved placement block.
constexpr TQRFourCC kGWTagStateBounds = 'bnds';
constexpr TQRFourCC kGWTagPlacementFlags = 'dfps';
constexpr TQRFourCC kGWTagPlacementOffset = 'dpof';
// The tag that opens the block: four blanks.
constexpr TQRFourCC kGWTagStateBlock = '    ';

class TGWBaseWindow : public TGWNodePart, public IGWWindowClient {
public:
    // The current owner becomes the owner and the next handler; the window's own handler is
    // its target; the window joins the base-window list.
    TGWBaseWindow();
    // Leaves the base-window list.
    ~TGWBaseWindow() override;

    const TQRWindowInfo& GetWindowInfo() const noexcept { return fInfo; }
    // Copies every field (the part's bounds stay); the next show places the window again. The
    // base title becomes the record's title when it has none.
    virtual void SetWindowInfo(const TQRWindowInfo& info);
    // Fields of the record; the frame follows each change.
    void SetGrowStyle(int32 style);
    void SetClkS(bool clickThrough);
    void SetWindowType(int32 type);
    virtual int32 GetSizeState();
    // With invalidate the whole window is drawn again.
    virtual void SetSizeState(int32 state, bool invalidate);
    // Opens the window as its description asks (shown, placed).
    virtual void Open() = 0;
    bool IsDocumentWindow() const noexcept { return fInfo.windowType == 3; }
    // Document windows fit into the work area.
    virtual bool FitsToWorkArea();

    // ---- Owner and saved state -----------------------------------------------------------
    TGWOwner* GetOwner() const noexcept { return fOwner.Get(); }
    void CopyOwner(TQRCountedPtr<TGWOwner>& out) const;
    // Counted; the owner is also the next handler of the window's commands.
    virtual void SetOwner(TGWOwner* owner);
    // The application's owner when the application keeps the state, else the owner.
    virtual TGWOwner* GetStateOwner();
    void SetStateKeptByApplication(bool kept) noexcept { fStateKeptByApplication = kept; }
    // The key ('prkw') under which the state owner keeps the placement; 0 keeps none.
    virtual int32 KeepsState();
    void SetStateKey(int32 key) noexcept { fStateKey = key; }
    // One block under four blanks holding WriteState's fields.
    void WriteStateBlock(TQRStream& stream);
    // Such a block, every field through ReadState; a reader failure is thrown with its code.
    void ReadStateBlock(TQRStream& stream);
    // 'bnds' (the frame in the parent's coordinates), 'dfps' and 'dpof' when not 0.
    virtual void WriteState(TQRStream& stream);
    // 'bnds' sets the frame once, and only while positions are restored; 'dfps' and 'dpof'
    // the placement; others are skipped.
    virtual void ReadState(TQRFourCC tag, TQRStream& stream);
    int32 GetPlacementFlags() const noexcept { return fPlacementFlags; }
    int32 GetPendingPlacement() const noexcept { return fPendingPlacement; }
    const TQRPoint& GetPlacementOffset() const noexcept { return fPlacementOffset; }
    void SetPlacement(int32 flags, const TQRPoint& offset) noexcept
    {
        fPlacementFlags = flags;
        fPendingPlacement = flags;
        fPlacementOffset = offset;
    }
    void ClearPendingPlacement() noexcept { fPendingPlacement = 0; }
    bool WereSavedBoundsRestored() const noexcept { return fSavedBoundsRestored; }

    // ---- Placement -----------------------------------------------------------------------
    // Once before the first show: saved state, pending placement, centring, stagger, fitting.
    virtual void PlaceOnOpen();
    bool IsPlaced() const noexcept { return fPlaced; }
    void SetPlaced(bool placed) noexcept { fPlaced = placed; }
    // Screen coordinates: the layer window's usable rectangle, else the platform desktop.
    virtual void GetScreenRect(TQRRect& out);
    // Moves the window to the placement flags' edges and strips of the work area.
    virtual void ApplyPlacement();
    // Centred in the screen rectangle on the chosen axes.
    virtual void Centre(bool horizontally, bool vertically);
    // To the next stagger point; a new column when the window would leave every monitor.
    virtual void Stagger();
    // Brings a window that leaves the monitors back inside them, 10 pixels in.
    virtual void FitToScreen(bool wholeWindow, bool fitSize, bool useWorkArea);
    // 1 fills the usable rectangle (within 'RLim'), 0 goes back to the unzoomed bounds.
    virtual void Zoom(int32 state);
    // Clamps the new rectangle to 'RLim', moving only the edge that moved.
    void ConstrainSize(const TQRRect& oldRect, TQRRect& newRect) const;
    // The frame's top-left and size, and a move keeping the size.
    TQRPoint GetFramePosition();
    TQRPoint GetFrameSize();
    void SetFramePosition(const TQRPoint& position);
    // Between the parent's coordinates and the screen's (through the window's own); a window
    // without a parent has the screen as its parent.
    void ParentToScreenRect(TQRRect& rect);
    void ScreenToParentRect(TQRRect& rect);

    // The size is constrained; 'Bnds' follows in screen coordinates.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    void SetShown(bool shown, bool withChildren) override;
    // Position kept across the swap.
    void SwapBounds() override;
    // A Control-click on a swappable window starts the orientation flip (a posted
    // TGWFlipTracker); anything else is not taken.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;

    // ---- Description ----------------------------------------------------------------------
    bool HasHSpd() const noexcept { return fHSpd; }
    void SetHSpd(bool value) noexcept { fHSpd = value; }
    bool HasMenuBar() const noexcept { return fHasMenuBar; }
    void SetHasMenuBar(bool value) noexcept { fHasMenuBar = value; }
    int16 GetMenuBarID() const noexcept { return fMenuBarID; }
    void SetMenuBarID(int16 id) noexcept { fMenuBarID = id; }
    bool HasFRsp() const noexcept { return fHasFRsp; }
    int32 GetFRsp() const noexcept { return fFRsp; }
    void SetFRsp(int32 id) noexcept
    {
        fFRsp = id;
        fHasFRsp = true;
    }
    // Without 'FRsp' the value is kept but not written.
    void SetHasFRsp(bool has) noexcept { fHasFRsp = has; }
    bool GetWindowMenuFlag() const noexcept { return fWindowMenu; }
    void SetWindowMenuFlag(bool value) noexcept { fWindowMenu = value; }
    void SetCentring(bool horizontally, bool vertically) noexcept
    {
        fCentreH = horizontally;
        fCentreV = vertically;
    }
    bool ForcesOnScreen() const noexcept { return fForceOnScreen; }
    void SetForceOnScreen(bool value) noexcept { fForceOnScreen = value; }
    void SetFitSize(bool value) noexcept { fFitSize = value; }
    void SetStaggers(bool value) noexcept { fStagger = value; }
    bool HidesOnClose() const noexcept { return fHidesOnClose; }
    void SetHidesOnClose(bool value) noexcept { fHidesOnClose = value; }
    bool HasDocumentLook() const noexcept { return fDocumentLook; }
    // Invalidates the window when the look changes.
    void SetDocumentLook(bool look);
    const TQRPoint& GetUnzoomedSize() const noexcept { return fUnzoomedSize; }
    const TQRPoint& GetUnzoomedPosition() const noexcept { return fUnzoomedPosition; }
    const TQRPoint& GetZoomedSize() const noexcept { return fZoomedSize; }
    const TQRPoint& GetZoomedPosition() const noexcept { return fZoomedPosition; }
    // With 'HasM' the 'MBAR' 'MnuI' becomes the platform menu bar and the answer is true.
    virtual bool InstallMenuBar();
    // The window's own menus into the bar, in place of the application's, while it is in
    // front: with 'HasM' the 'MBAR' 'MnuI' and the answer true; without, nothing and false.
    virtual bool InstallMenus(TQRMenuBase& menuBar);

    // ---- Tooltips ----------------------------------------------------------------------------
    // The tooltip of the window's part at the screen point: its text, the part, the part's
    // bounds on the screen and the tip point the part gives (kGWNoToolTipPoint in both
    // coordinates when it gives none). False when no part there gives one.
    bool GetToolTipAt(const TQRPoint& screenPoint, TQRString& text, TQRCountedPtr<TGWLeafPart>& part,
                      TQRRect& rect, TQRPoint& tipPoint);
    // Searches the part's tree under the point, children from the first to the last, nodes
    // recursively; the part itself is asked when no child gave one.
    static bool FindToolTipPart(const TQRPoint& screenPoint, TGWLeafPart& part, TQRCountedPtr<TGWLeafPart>& found,
                                TQRString& text, TQRRect& rect, TQRPoint& tipPoint);

    // ---- Part stream ('Wind') ----------------------------------------------------------------
    TQRFourCC GetTag() const override { return 'Wind'; }
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    // The node's, the window listed again, and the 'FRsp' part made the target.
    void AfterRead(TQRStream& stream) override;

    // ---- Documents ---------------------------------------------------------------------------
    // 'CDoc': closing the window asks the owner whether its document may close.
    virtual bool ClosesDocument();
    void SetClosesDocument(bool closes) noexcept { fClosesDocument = closes; }
    // The title as the description gave it, placeholder and all.
    void CopyBaseTitle(TQRString& out) const;
    void CopyTitle(TQRString& out) const;
    virtual void SetTitle(const TQRString& title);
    // The window's item in the application's Window menu; -1 when it has none.
    int16 GetWindowMenuIndex() const noexcept { return fWindowMenuIndex; }
    void SetWindowMenuIndex(int16 index) noexcept { fWindowMenuIndex = index; }

    // ---- Target and activation -------------------------------------------------------------
    // The handler that gets the window's keys and commands: the window itself when none.
    void SetTargetHandler(TGWHandler* handler);
    TGWHandler* GetTargetHandler() noexcept { return fTarget ? fTarget.Get() : this; }
    void CopyHandler(TQRCountedPtr<TGWHandler>& out) { out = GetTargetHandler(); }
    bool IsActive() override { return fActive; }
    // Invalidates on a change; the target handler takes or gives up the current target.
    void SetActive(bool active) override;
    // A window that loses activation is inactive; one listed in the Window menu ('WinM') has the
    // application's menus rebuilt.
    void ActivationChanged(bool active) override;
    // The window to the head of the base-window list.
    void MoveToFrontOfList();

    // ---- Closing -----------------------------------------------------------------------------
    // A target that will not resign shows its focus and refuses; with 'CDoc' and an owner,
    // the owner's CanClose decides; otherwise true.
    virtual bool CanClose();
    // Consulted by the close command before CanClose.
    virtual bool CanCloseNow();
    // With an owner and without 'HCls', posts the close command (true); else hides (false).
    virtual bool RequestClose();
    // Once: the state owner saves the placement when the window keeps one, then Destroy.
    virtual void Close();
    // Hidden, the next window activated, the owner told WindowClosed, the part detached.
    virtual void Destroy();
    // The second window of the list comes forward when this one, the first, goes.
    virtual void ActivateNextWindow();
    bool IsClosing() const noexcept { return fClosing; }
    // 1031 closes through CanClose and RequestClose; handled whether or not it closed.
    bool HandleCloseCommand(int32 command);
    // Enables 1031 when closable, CanCloseNow and the owner agrees; then the handler's setup.
    void EnableCloseCommand();
    bool DoCommand(int32 command) override;
    void SetupMenus() override;
    // Passes the change to the owner.
    void CountChange(int32 command) override;

    // Nothing while closing; a failing draw is recorded and erased twice in a row at most. An
    // inactive visible window with the document look is washed over in light grey.
    void DrawClipped(TQRPort& port, const TQRRect& area) override;
    uint32 GetDrawErrorCount() const noexcept { return fDrawErrors; }
    // 5 goes on as 9; 7 (and 12 for a document window) answer the window; 8 ends here;
    // 'BFRe': the sender's handler becomes the target.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // A removed part that holds the target gives it back to the window.
    void WillRemoveDescendant(TGWLeafPart* part) override;
    // The owner and the target dropped; out of the base-window list.
    void Detach() override;

protected:
    // The record changed: a concrete frame updates itself from it.
    virtual void WindowInfoChanged();

private:
    // The translucent grey over the area of an inactive document window.
    void DrawDocumentWash(TQRPort& port, const TQRRect& area);
    // With 'HasM': the application rebuilds its bar for the window then in front.
    void RebuildOwnMenuBar();

    TQRWindowInfo fInfo;
    TQRCountedPtr<TGWOwner> fOwner;
    // Empty while the window itself is the target (a counted self-reference would keep an
    // undetached window alive).
    TQRCountedPtr<TGWHandler> fTarget;
    TQRPoint fPlacementOffset = {0, 0};
    TQRPoint fUnzoomedSize = {0, 0};
    TQRPoint fUnzoomedPosition = {0, 0};
    TQRPoint fZoomedSize = {0, 0};
    TQRPoint fZoomedPosition = {0, 0};
    int32 fStateKey = 0;
    int32 fPlacementFlags = 0;
    int32 fPendingPlacement = 0;
    int32 fFRsp = 0;
    uint32 fDrawErrors = 0;
    int16 fWindowMenuIndex = -1;
    int16 fMenuBarID = 0;
    bool fActive = false;
    bool fHSpd = false;
    bool fHasMenuBar = false;
    bool fHasFRsp = false;
    bool fWindowMenu = false;
    bool fCentreH = false;
    bool fCentreV = false;
    bool fForceOnScreen = true;
    bool fFitSize = false;
    bool fStagger = false;
    bool fClosesDocument = true;
    bool fDocumentLook = false;
    bool fPlaced = false;
    bool fHidesOnClose = false;
    bool fStateKeptByApplication = true;
    bool fSavedBoundsRestored = false;
    bool fClosing = false;
};

// Every base window, front window first; not counted (a window leaves when it is detached
// or destroyed).
uint32 GWCountBaseWindows() noexcept;
TGWBaseWindow* GWGetBaseWindowAt(uint32 index) noexcept;
// Appends the window unless it is listed.
void GWRegisterBaseWindow(TGWBaseWindow* window);
// Empties the list and starts the stagger afresh (shut-down).
void GWReleaseBaseWindowList() noexcept;

// The work area, in the layer window's coordinates: recomputed from the usable rectangle
// (the platform desktop without a layer window) while it is inverted.
void GWGetWorkArea(TQRRect& out);
// Stored; a rectangle whose top-left lies outside the layer's usable rectangle is recomputed.
void GWSetWorkArea(const TQRRect& area);
// The work area in screen coordinates.
void GWGetWorkAreaOnScreen(TQRRect& out);
// Whether saved window bounds are applied (off after the screen layout changed).
void GWSetRestoreWindowPositions(bool restore) noexcept;
bool GWRestoresWindowPositions() noexcept;
// The stagger points, screen coordinates: the next one, and a new column.
void GWNextStaggerPosition(TQRPoint& out);
void GWRestartStagger(TQRPoint& out);
// The failures the windows' drawing recorded since the last update.
void GWRecordDrawError(int32 code);
const std::vector<int32>& GWGetDrawErrors() noexcept;
void GWClearDrawErrors() noexcept;
// The port tracking feedback is drawn on: the layer window's platform port, else the
// screen's.
void GWGetScreenDrawingPort(TQRPortPtr& out);

// Closes its window when run.
class TGWCloseWindowCommand final : public TGWCommand {
public:
    explicit TGWCloseWindowCommand(TGWBaseWindow& window);
    void Do() override;

private:
    TQRCountedPtr<TGWBaseWindow> fWindow;
};

// Flips its window's orientation while the mouse is dragged: right and down, further across
// than down gives landscape, further down portrait.
class TGWFlipTracker final : public TGWTracker {
public:
    TGWFlipTracker(TGWBaseWindow* window, const TQRPoint& screenStart);
    // Without a window: 0x80010005.
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

private:
    TQRCountedPtr<TGWBaseWindow> fWindow;
};
