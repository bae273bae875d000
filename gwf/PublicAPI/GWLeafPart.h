// The leaf part: the root class of everything the framework draws. A part has a rectangle in
// its parent, shown and enabled flags, a text style, tooltip and help strings, a cursor, a
// context menu and an edge binding; it converts coordinates, computes what of it is visible,
// invalidates, draws, hit-tests and follows the cursor. It is its own command handler (next
// handler: its parent) and reads and writes itself as a 'Part' block of the tagged text.
//
// Coordinates: local ones start at the part's top-left corner; the position is that corner in
// the parent's local coordinates; root coordinates are those of the topmost part; window
// coordinates stop at the part that is a window; the platform window adds the screen.
#pragma once

#include "GWCommandHandler.h"
#include "GWPart.h"
#include "GWPartInfo.h"
#include "GWTypedValue.h"
#include "QROwnedPtr.h"
#include "QRRegion.h"
#include "QRString.h"
#include "QRToken.h"

#include <memory>

class TGWNodePart;
class TGWWindow;
class TGWPartRef;
class TGWContextMenuCommand;
class TQRPlatformWindowBase;

constexpr TQRFourCC kGWTagPart = 'Part';
constexpr const char* kGWLeafPartClassName = "TGWLeafPart";

// Region modes.
constexpr int32 kGWRegionNone = 0;
constexpr int32 kGWRegionExposure = 1;
constexpr int32 kGWRegionOpaque = 2;

// RectVisibility answers.
constexpr int32 kGWRectHidden = 0;
constexpr int32 kGWRectInside = 1;
constexpr int32 kGWRectCornerInside = 2;

// The data of the enable messages: kGWMsgEnableGroup carries the group, kGWMsgEnableRequest
// the request.
struct TGWEnableGroup {
    int32 group;
    uint8 enable;
};
struct TGWEnableRequest {
    int32 message;
    TGWEnableGroup* group;
    uint8 handled;
};

// The data of kGWMsgCollectPartsByID: the window appends the part of each id it finds.
struct TGWPartCollection {
    TQRPtrArray<IGWPart>* parts;
    const TQRArray<TQRFourCC>* ids;
    uint8 done;
};

// Receives the rectangles ForEachVisibleRect hands out (root coordinates).
class TGWVisibleRectReceiver {
public:
    virtual void TakeVisibleRect(TGWLeafPart& part, const TQRRect& rect) = 0;

protected:
    ~TGWVisibleRectReceiver() = default;
};

// Whether the code, written in the tag form, reads back as itself: a tag or tag value read from
// a stream that does not is never written again.
bool GWTagWritesBack(TQRFourCC code);

class TGWLeafPart : public TGWCommandHandler, public IGWPart, public TQRTokenHandler {
public:
    TGWLeafPart();
    TGWLeafPart(TQRFourCC id, const TGWPartInfo& info, const TQRPoint& position, const TQRPoint& size);
    ~TGWLeafPart() override;

    // A default part into the pointer; 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWLeafPart>& out);

    // ---- Counting: the one count of all faces -------------------------------------------------
    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override;
    // Nothing is dropped while the release guard is set.
    int32 Release() override;
    TGWLeafPart* GetLeafPart() override { return this; }

    // ---- Own operations -----------------------------------------------------------------------
    virtual const char* GetClassName() const;
    void Draw(TQRPort& port, const TQRRect& area) override;
    void CopyPartByID(TQRFourCC id, TQRCountedPtr<IGWPart>& out) override;
    virtual void GetWindowBounds(TQRRect& out);
    // 'Enab', and the parent enabled.
    bool IsEnabled() override;
    virtual bool ClipsToParent();
    // The help text at the screen point. A part that places its tip itself sets the tip point
    // (screen); otherwise it is left alone and the tip goes under the part.
    virtual bool GetToolTipText(const TQRPoint& screenPoint, TQRString& out, TQRPoint& tipPoint);

    // Windows answer themselves; everything else asks the parent.
    virtual TGWWindow* GetWindow();
    virtual void CopyWindow(TQRCountedPtr<TGWWindow>& out);
    virtual TGWWindow* GetRootWindow();
    virtual TGWWindow* GetBaseWindow();
    virtual void CopyBaseWindow(TQRCountedPtr<TGWWindow>& out);
    // The nearest enclosing scroll part: scroll parts answer themselves.
    virtual void CopyScrollPart(TQRCountedPtr<TGWLeafPart>& out, bool flag);
    virtual TQRPlatformWindowBase* GetPlatformWindow();
    // The window's offscreen port when it draws through one, else its platform window's port.
    virtual void CopyDrawingPort(TQRPortPtr& out);

    virtual bool IsShown();
    virtual bool GetPErB();
    virtual void SetTextStyle(const TQRFontSpec& style);
    virtual void SetEdgeBinding(const TGWEdgeBinding& binding);
    // Keep the size; the point in the parent's or the root's coordinates.
    virtual void MoveTo(const TQRPoint& point, bool invalidate, bool notify);
    virtual void MoveToRoot(const TQRPoint& point, bool invalidate, bool notify);
    // The rect in local or root coordinates.
    virtual void SetBoundsLocal(const TQRRect& rect, bool invalidate, bool notify);
    virtual void SetBoundsRoot(const TQRRect& rect, bool invalidate, bool notify);
    // kGWRectHidden, kGWRectInside or kGWRectCornerInside for a local rect.
    virtual int32 RectVisibility(const TQRRect& rect);
    virtual bool TabsIntoChildren();

    // Regions: the window walks its tree with two accumulating regions, the exposure claims
    // and the opaque claims of the parts above. With a changed area (root coordinates) only
    // the regions inside it are made again: outside it nothing moved, so a part whose visible
    // rect lies wholly outside keeps its regions and its subtree is not walked.
    virtual void AddToRegions(TQRRegion& opaque, TQRRegion& exposure);
    virtual void ForEachVisibleRect(TGWVisibleRectReceiver& receiver);
    virtual void InvalidateRegions();
    // The visible rects of the part and everything inside it are found again when next asked.
    virtual void ForgetVisibleRects() noexcept;
    // The part was added, taken out, restacked, shown or hidden: its visible rects are found
    // again and the window's regions want recomputation over the part's visible rect.
    void MarkWindowRegionsChanged();
    virtual void ComputeRegions(TQRRegion& opaque, TQRRegion& exposure, const TQRRegion* changed);
    virtual void SetParent(TGWNodePart* parent);
    virtual void InvalidateArea(const TQRRect& rect);
    virtual void InvalidateAll();
    // Rects in the parent's coordinates: the bands dx wide and dy high along the smaller
    // right and bottom edges, where the edges differ.
    virtual void InvalidateMargins(const TQRRect& oldRect, const TQRRect& newRect, int32 dx, int32 dy);
    virtual void WindowShown(bool shown);

    // A local point inside the local visible rect.
    virtual bool ContainsPoint(const TQRPoint& point);
    virtual bool ContainsRootPoint(const TQRPoint& point);
    // Applies the edge binding; false when nothing changed.
    virtual bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate);
    virtual void ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate);
    IGWPart* FindPartByID(TQRFourCC id) override;
    // Itself into out when the local point is inside; out is left alone otherwise.
    virtual void FindPartAt(const TQRPoint& point, TQRCountedPtr<IGWPart>& out);
    // With the stored shortfalls, so that a cut-short shrink is given back.
    virtual void ApplyEdgeBinding(TQRRect& rect, const TQRRect& oldParent, const TQRRect& newParent);
    virtual void FindDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out);
    virtual void CheckDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out);
    virtual bool DragHover(const TQRPoint& point, const TQRArray<TQRFourCC>& flavorTypes);

    virtual void Activate(bool flag);
    virtual void SetActive(bool active);
    virtual void MouseDown(const TQRPoint& point, uint32 modifiers, int32 clickValue);
    virtual void Click(const TQRPoint& point, uint32 modifiers, int32 clickValue);
    // The window's cursor search: point in local coordinates.
    virtual bool FindCursorPart(const TQRPoint& point, uint32 modifiers, TQRCountedPtr<TGWLeafPart>& out);
    virtual bool HasCursorAt(const TQRPoint& point, uint32 modifiers);
    virtual void CursorEntered(const TQRPoint& point, uint32 modifiers);
    virtual void CursorMoved(const TQRPoint& point, uint32 modifiers);
    virtual void CursorLeft(uint32 modifiers);

    // The result word: bit 0 set means the click was taken and the search stops.
    virtual void HitTest(int32& result, const TQRPoint& point, uint32 modifiers);
    virtual bool ShowContextMenu(const TQRPoint& point, uint32 modifiers);
    virtual bool PopUpContextMenu();
    virtual void DrawClipped(TQRPort& port, const TQRRect& area);
    // Nodes first offer the click to the children under the point, from the top.
    virtual bool FindClickTarget(const TQRPoint& point, uint32 modifiers, int32 clickValue);
    virtual bool IdleInWindow(int32 phase, TQRPlatformWindowBase* window);

    virtual void NotifyActivated();
    virtual void SendEnable(bool enable);
    virtual bool HasChildren();
    virtual bool IsContainer();
    virtual const TQRString& GetRegistryName();
    virtual void SetRegistryName(const TQRString& name);
    virtual bool IsVisibleSubWindow();
    virtual void SetSourceResourceFile(int32 index);
    virtual void FinishLoading();
    virtual void SwapBounds();
    virtual void AfterRead(TQRStream& stream);
    virtual void AfterWrite(TQRStream& stream);

    // ---- IGWPart ------------------------------------------------------------------------------
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void SetEnabled(bool enabled) override;
    void InvalidateRect(const TQRRect& rect) override;
    void Invalidate() override;
    void InvalidateRectUpward(const TQRRect& rect) override;
    void InvalidateBoundsUpward() override;
    void ActivationChanged(bool active) override;
    void RemoveFromParent() override;
    QRShim::HWND GetNativeWindowHandle() override;
    void CopyPlatformPort(TQRPortPtr& out) override;
    void CopyParent(TQRCountedPtr<IGWPart>& out) override;
    void CopyWindow(TQRCountedPtr<IGWPart>& out) override;
    void CopyBaseWindowIface(TQRCountedPtr<IGWPart>& out) override;
    // The base window's window-client interface, or none.
    virtual class IGWWindowClient* GetBaseWindowHost();

    void GetSize(TQRPoint& out) override;
    TQRFourCC GetID() override;
    bool IsActive() override;
    void GetRootOrigin(TQRPoint& out) override;
    void GetPosition(TQRPoint& out) override;
    void GetLocalOrigin(TQRPoint& out) override;
    void GetBoundsToParent(TQRRect& out) override;
    void GetBoundsInRoot(TQRRect& out) override;
    void GetBounds(TQRRect& out) override;
    void GetLocalVisibleRect(TQRRect& out) override;
    void GetVisibleRectInParent(TQRRect& out) override;
    void GetVisibleRect(TQRRect& out) override;
    void GetChildrenBounds(TQRRect& out) override;

    void SetSize(const TQRPoint& size, bool invalidate, bool notify) override;
    void SetPosition(const TQRPoint& position, bool invalidate, bool notify) override;
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    void SetShown(bool shown, bool withChildren) override;
    bool IsVisible() override;
    void SetID(TQRFourCC id) override;
    void SetCursorID(int32 id) override;
    void SetCursorNow(int32 id) override;
    void SetPErB(bool erases) override;
    void SetMInv(bool whole) override;
    void SetSubWindow(bool subWindow) override;
    void SetKeepsRegions(bool keeps) override;

    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    void CursorEnter(const TQRPoint& point, uint32 modifiers) override;
    void CursorWithin(const TQRPoint& point, uint32 modifiers) override;
    void CursorLeave(uint32 modifiers) override;

    void FocusPort(TQRPort* port) override;
    void ClipPortToVisible(TQRPort* port) override;
    std::unique_ptr<TQRArray<TQRRect>> GetRegionRects(bool exposed) override;
    void DrawNow(bool backBuffer, const TQRRect* area) override;
    // What is invalid in the part's window drawn and shown at once, as a loop that holds the
    // mouse needs: nothing else draws until it ends.
    void DrawWindowNow();
    void DetachThunk() override;

    void LocalToParentRect(TQRRect& rect) override;
    void LocalToParentPoint(TQRPoint& point) override;
    void LocalToRootRect(TQRRect& rect) override;
    void LocalToRootPoint(TQRPoint& point) override;
    void LocalToWindowRect(TQRRect& rect) override;
    void LocalToWindowPoint(TQRPoint& point) override;
    void LocalToScreenRect(TQRRect& rect) override;
    void LocalToScreenPoint(TQRPoint& point) override;
    void ParentToLocalRect(TQRRect& rect) override;
    void ParentToLocalPoint(TQRPoint& point) override;
    void RootToLocalRect(TQRRect& rect) override;
    void RootToLocalPoint(TQRPoint& point) override;
    void WindowToLocalRect(TQRRect& rect) override;
    void WindowToLocalPoint(TQRPoint& point) override;
    void ScreenToLocalRect(TQRRect& rect) override;
    void ScreenToLocalPoint(TQRPoint& point) override;

    void SetOpaque(bool opaque) override;
    void SetTextStyleByParts(int32 standardIndex, const TQRString& name, int16 size, int16 style) override;
    void GetTextStyleParts(TQRString& name, int16& size, int16& style) override;
    void SetIDAlias(TQRFourCC id) override;
    bool SetProperty(const TGWPropertyRecord& record) override;
    bool GetProperty(TGWPropertyRecord& record) override;
    void ResignFocus() override;
    int32 QueryPlatform() override;
    IGWPart* FindAncestorByID(TQRFourCC id) override;
    int32 GetCursorID() override;
    IGWHandler* GetHandlerInterface() override;
    void SetRegionMode(int32 mode) override;
    bool IsDescendantOf(IGWPart* part) override;

    // ---- Handler side -------------------------------------------------------------------------
    // Message 1 (enable group) and 54 (removed); false for every other.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void Detach() override;
    bool DoIdle(int32 phase) override;
    // The message to itself, unless it is the sender.
    void BroadcastToChildren(int32 type, IGWHandler* sender, void* data) override;

    // ---- Token handler: the 'Part' block ------------------------------------------------------
    // The block's tag token, the block, AfterRead; the format version becomes 1.
    void ReadFrom(TQRStream& stream);
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    // The block, then AfterWrite.
    void Write(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagPart; }

    // ---- Accessors ----------------------------------------------------------------------------
    // The 'PInT' fields, for direct reading and writing (no redraw).
    TGWPartInfo& GetPartInfo() noexcept { return fInfo; }
    const TGWPartInfo& GetPartInfo() const noexcept { return fInfo; }
    TGWNodePart* GetParent() const noexcept { return fParent.Get(); }
    const TGWEdgeBinding& GetEdgeBinding() const noexcept { return fInfo.edgeBinding; }
    const TGWShortfall& GetShortfall() const noexcept { return fShortfall; }
    bool IsShownFlag() const noexcept { return fInfo.shown != 0; }
    void SetEmbossed(bool embossed) noexcept { fInfo.embossed = embossed; }
    int32 GetHelpList() const noexcept { return fInfo.helpList; }
    int32 GetHelpIndex() const noexcept { return fInfo.helpIndex; }
    void SetHelp(int32 list, int32 index) noexcept
    {
        fInfo.helpList = list;
        fInfo.helpIndex = index;
    }
    int16 GetToolTipList() const noexcept { return fInfo.toolTipList; }
    int32 GetToolTipIndex() const noexcept { return fInfo.toolTipIndex; }
    void SetToolTip(int16 list, int32 index) noexcept
    {
        fInfo.toolTipList = list;
        fInfo.toolTipIndex = index;
    }
    const TQRString& GetUnknownChunks() const noexcept { return fUnknownChunks; }
    void SetUnknownChunks(const TQRString& chunks) { fUnknownChunks = chunks; }
    int32 GetExtensionCode() const noexcept { return fExtensionCode; }
    void SetExtensionCode(int32 code) noexcept { fExtensionCode = code; }
    bool IsPersistent() const noexcept { return fPersistent; }
    void SetPersistent(bool persistent) noexcept { fPersistent = persistent; }
    int32 GetFormatVersion() const noexcept { return fFormatVersion; }
    int32 GetRegionMode() const noexcept { return fRegionMode; }
    bool KeepsRegions() const noexcept { return fKeepsRegions; }
    bool IsSubWindow() const noexcept { return fSubWindow; }
    const TQRRegion* GetExposedRegion() const noexcept { return fExposed.get(); }
    const TQRRegion* GetDrawingRegion() const noexcept { return fDrawing.get(); }
    int32 GetSourceResourceFile() const noexcept { return fSourceFile; }
    bool UsesGhostContextMenu() const noexcept { return fGhostContextMenu; }
    void SetGhostContextMenu(bool ghost) noexcept { fGhostContextMenu = ghost; }
    void SetReleaseGuard(bool guard) noexcept { fReleaseGuard = guard; }
    const TQRPoint* GetAlternatePosition() const noexcept { return fAlternatePosition.get(); }
    const TQRPoint* GetAlternateSize() const noexcept { return fAlternateSize.get(); }

    // Value notifications: first up from the part, then to its listeners. 3 is held back
    // while 'Dely' is set.
    void NotifyChangeBegin(const TGWTypedValue& value);
    void NotifyValueChanged(const TGWTypedValue& value);
    void NotifyChangeEnd(const TGWTypedValue& value);

    // The one part under the cursor, kept by the application's mouse moves.
    static TGWLeafPart* GetCursorPart() noexcept;
    static void SetCursorPart(TGWLeafPart* part);
    // The window's part under a window point gets entered, moved or left; none: the arrow.
    static void TrackCursor(TGWLeafPart* root, const TQRPoint& windowPoint, uint32 modifiers);

    // Part references that point here; the part clears them when it goes.
    void AddReferrer(TGWPartRef* ref);
    void RemoveReferrer(TGWPartRef* ref) noexcept;

protected:
    // Message 2, 3, 4, 5 or 61 up and to the listeners.
    void Notify(int32 type, void* data);
    // The rect is in the parent's coordinates.
    void InvalidateInParent(const TQRRect& rect);
    // The window's regions want recomputation.
    void MarkWindowRegionsDirty();
    // After a move or resize of the part: the window's regions want recomputation over the
    // part's visible rect before (root coordinates) and after.
    void MarkWindowRegionsMoved(const TQRRect& visibleBefore);
    // True when the part keeps its regions through a recomputation over the changed area.
    bool KeepsRegionsOutside(const TQRRegion* changed);
    // Brings the window's regions up to date when they are marked.
    void UpdateWindowRegions();
    void FreeRegions() noexcept;
    // The exposed region := the visible rect less the exposure claims of the parts above, the
    // drawing region := the visible rect less their opaque claims; with a changed area, so
    // inside it and as they were outside it. A region that cannot be made throws 0x80010005
    // from the source and line given.
    void MakeRegions(const TQRRegion& opaque, const TQRRegion& exposure, const TQRRegion* changed,
                     const char* source, int32 exposedLine, int32 drawingLine);
    // DrawClipped for a part known to be visible.
    void DrawVisibleClipped(TQRPort& port, const TQRRect& area);

private:
    void InitDefaults(const TQRPoint& position, const TQRPoint& size);
    // A kept foreign field: its tag and value as they stood.
    void KeepForeignTag(TQRFourCC tag, TQRStream& stream);
    // The window's base-window handler gets the current target when this part holds it.
    void GiveTargetToBaseWindow();

    TQRPoint fSize = {0, 0};
    TQRPoint fPosition = {0, 0};
    TQRRect fVisibleCache;
    std::unique_ptr<TQRRegion> fExposed;
    std::unique_ptr<TQRRegion> fDrawing;
    bool fKeepsRegions = true;
    bool fSubWindow = false;
    int32 fRegionMode = kGWRegionNone;
    bool fReleaseGuard = false;
    int32 fFormatVersion = 0;
    std::unique_ptr<TQRPoint> fAlternateSize;
    std::unique_ptr<TQRPoint> fAlternatePosition;
    TQRCountedPtr<TGWNodePart> fParent;
    TGWPartInfo fInfo;
    std::unique_ptr<TQRHeapString> fRegistryName;
    TQRHeapString fUnknownChunks;
    bool fPersistent = true;
    TGWShortfall fShortfall;
    bool fGhostContextMenu = true;
    int32 fSourceFile = -1;
    int32 fExtensionCode = 0;
    TQRArray<TGWPartRef*> fReferrers;
};
