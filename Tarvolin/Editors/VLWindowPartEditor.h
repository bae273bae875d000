// The visual editor of part trees ('Wind', 'Dlog' and 'Node' resources): the editor document,
// and its window, which holds the edited tree live, keeps the selection and draws the frames,
// outlines and ids over the tree.
#pragma once

#include "GWLeafPart.h"
#include "QRArray.h"
#include "QRCountedPtr.h"
#include "QRRGB48.h"
#include "QRRect.h"
#include "VLEditor.h"
#include "VLPartEditorClasses.h"
#include "VLPartSelection.h"

#include <memory>
#include <vector>

class TGWCommand;
class TQRMenuBase;
class IVLPartHierarchyView;

constexpr int16 kVLWindowPartEditorWindowID = 12005;
constexpr int16 kVLWindowPartEditorMenuBarID = 1200;
constexpr int16 kVLWindowPartEditorMenuID = 1200;
// The new-part submenus take the ids from here on, one per five plug-ins.
constexpr int16 kVLNewPartFirstSubmenuID = 1201;
constexpr int32 kVLNewPartsPerSubmenu = 5;

// The editor's commands.
constexpr int32 kVLCmdWindowProperties = 22000;
constexpr int32 kVLCmdShowPartEditorWindow = 22001;
constexpr int32 kVLCmdShowFontPalette = 22002;
constexpr int32 kVLCmdShowPartIDs = 22003;
constexpr int32 kVLCmdOption22004 = 22004;
constexpr int32 kVLCmdOption22005 = 22005;
constexpr int32 kVLCmdShowOutlines = 22006;
constexpr int32 kVLCmdSelectByID = 22008;
constexpr int32 kVLCmdReserved22009 = 22009;
constexpr int32 kVLCmdReserved22010 = 22010;
constexpr int32 kVLCmdTestMode = 22011;
constexpr int32 kVLCmdShowHierarchy = 22012;
constexpr int32 kVLCmdShowPartPalette = 22013;
constexpr int32 kVLCmdFirstLaterCommand = 22014;
constexpr int32 kVLCmdLastLaterCommand = 22022;
// New part of plug-in i: this + i.
constexpr int32 kVLCmdNewPartBase = 22100;

// Messages between the editor and its support windows.
constexpr int32 kVLMsgSelectParts = 20000;
constexpr int32 kVLMsgSelectionNoted = 20001;
constexpr int32 kVLMsgReorderParts = 20002;
constexpr int32 kVLMsgHierarchyClosed = 20004;
constexpr int32 kVLMsgApplyFont = 23241;

// The data of 20002: the parts dropped in the hierarchy, where, and how.
struct TVLReorderRequest {
    TQRPtrArray<TGWLeafPart>* parts = nullptr;
    TGWLeafPart* target = nullptr;
    uint8 flag = 0;
};

// The editor's window: the root of the edited tree sits in it at (10, 10).
class TVLWindowPartEditorInterface : public TVLEditorWindow {
public:
    TVLWindowPartEditorInterface();
    ~TVLWindowPartEditorInterface() override;
    static void Create(TQRCountedPtr<TVLWindowPartEditorInterface>& out);

    const char* GetClassName() const override;

    // ---- The edited tree -----------------------------------------------------------------
    // Reads the tree with the editing reader. Bytes that cannot be read close the window, show
    // the alert and throw the silent cancel (0x80010080); the bytes are not touched.
    void SetResourceData(const uint8* data, int32 size) override;
    // The tree written with the root at its read position and shown flag; null without a root
    // or on a stream error. The undo history is cleared.
    uint8* GetResourceData(int32& size) override;
    // The bytes hold one readable part header and record.
    static bool IsResourceParsable(const uint8* data, int32 size);

    TGWLeafPart* GetRoot() const noexcept { return fRoot.Get(); }
    // Where the root was and whether it was shown as read: what is written back. The panels
    // edit these for the root, not its placement in the editor.
    const TQRPoint& GetReadPosition() const noexcept { return fReadPosition; }
    void SetReadPosition(const TQRPoint& position) noexcept { fReadPosition = position; }
    bool GetReadShown() const noexcept { return fReadShown != 0; }
    void SetReadShown(bool shown) noexcept { fReadShown = shown ? 1 : 0; }
    bool IsRootTakenFromLayer() const noexcept { return fRootTakenFromLayer != 0; }
    // Where new, pasted and duplicated parts go: a windoid root's content part, else the root.
    TGWLeafPart* GetPartContainer() const noexcept;

    // ---- Modes and options ---------------------------------------------------------------
    bool IsEditMode() const noexcept { return fEditMode != 0; }
    bool ShowsPartIDs() const noexcept { return fShowPartIDs != 0; }
    bool ShowsOutlines() const noexcept { return fShowOutlines != 0; }
    bool GetOption22004() const noexcept { return fOption22004 != 0; }
    bool GetOption22005() const noexcept { return fOption22005 != 0; }
    const TQRRGB48& GetBackgroundColor() const noexcept { return fBackground; }

    // ---- Selection -----------------------------------------------------------------------
    TVLPartSelection& GetSelection() noexcept { return *fSelection; }
    // Becomes a copy of the entries, nested flags computed, and the support windows follow;
    // nothing when the same parts are selected already.
    void SetSelection(const TVLPartSelection& entries);
    // Adds the part (alone when exclusive) or, without exclusive, takes a selected part out;
    // true only when it took the part out.
    bool SelectPart(TGWLeafPart* part, bool exclusive);
    // Every child of the root.
    void SelectAll();
    void SetMarquee(const TQRRect& rect);
    const TQRRect& GetMarquee() const noexcept { return fMarquee; }
    void SetDropTarget(TGWLeafPart* target);
    TGWLeafPart* GetDropTarget() const noexcept { return fDropTarget.Get(); }
    // The four bands just inside the rectangle (this window's coordinates), h wide and v high.
    void InvalidateFrameBands(const TQRRect& rect, int32 h, int32 v);

    // ---- Support windows -----------------------------------------------------------------
    void ShowPanelFor(TGWLeafPart* part);
    void UpdatePartEditorWindow();
    void UpdateFontPalette();
    // This editor's hierarchy window, null when it has none.
    IVLPartHierarchyView* FindHierarchyWindow();
    // The hierarchy window shows the root again; nothing without one.
    void RefreshHierarchy();
    // The hierarchy window's collapsed nodes into / from the list; nothing without a
    // hierarchy window or a root.
    void SaveHierarchyState(TQRPtrArray<TGWLeafPart>& list);
    void RestoreHierarchyState(const TQRPtrArray<TGWLeafPart>& list);
    // The hierarchy window selects what the editor selects.
    void SyncHierarchySelection();

    // ---- Editing -------------------------------------------------------------------------
    // Posts the command to this window's handler, which performs it and keeps it for undo.
    void PostEditCommand(std::unique_ptr<TGWCommand> command);
    // The selection without the root and a windoid root's content part, nested flags computed.
    void MovableSelection(TVLPartSelection& out) const;
    // Copies of the selected parts that are not nested, in selection order.
    void CopySelectedParts(TQRPtrArray<TGWLeafPart>& out);
    void DeleteSelection();
    // Posts copies of the parts into the part container; the parts themselves are let go.
    void PasteParts(TQRPtrArray<TGWLeafPart>& parts);

    // ---- Pointer and keys ----------------------------------------------------------------
    // The deepest part under the point (the part's own coordinates), children in child order
    // or, with reverse, from the last; a part listed in exclusions and what lies below it are
    // skipped. With stop the first child holding the point decides, even with nothing found.
    static TGWLeafPart* FindPartAt(TGWLeafPart& part, const TQRPoint& point, bool reverse,
                                   const std::vector<TGWLeafPart*>* exclusions, bool stop);
    // The parts at any depth whose bounds meet the rectangle (the container's coordinates),
    // each container's children before the container.
    static void CollectPartsInRect(TGWLeafPart& container, const TQRRect& rect, TQRPtrArray<TGWLeafPart>& out);
    // The edited part a click at the point (this window's coordinates) selects: a windoid root's
    // content and frame count as the root itself; null off the root.
    TGWLeafPart* PartUnder(const TQRPoint& point, bool reverse);
    // In edit mode clicks on the tree stop at the editor.
    bool FindClickTarget(const TQRPoint& point, uint32 modifiers, int32 clickValue) override;
    // In edit mode a click on the tree selects the part under it (with shift, toggles it); a
    // drag from there moves the selection, resizes it by a handle, or sweeps a marquee from
    // the selected root.
    void HitTest(int32& result, const TQRPoint& point, uint32 modifiers) override;
    // After a press on the part (point in this window's coordinates): once the mouse moves more
    // than 2 pixels, a resize from a handle or a drag of the selection; nothing for the root.
    void BeginPartDrag(TGWLeafPart& part, const TQRPoint& point);
    void BeginResize(TGWLeafPart& part, int32 handle, const TQRPoint& point);
    // The selection, without the root and a windoid root's content part, is dragged away; the
    // selection is empty for the time of the drag. Nothing is left to drag: no drag.
    void DragSelection(TGWLeafPart& part, const TQRPoint& point);
    // A marquee over the container's parts; only with a platform window.
    void BeginMarquee(TGWLeafPart& container, const TQRPoint& point, bool extend);
    // The root, or the content part that stands for a windoid root: never moved or removed.
    bool IsFixedPart(const TGWLeafPart* part) const noexcept;
    // In edit mode, over the root, a drop target for 'PSel' and 'PDrg' drags: the container
    // under the point, leaving out the dragged parts and a windoid root's frame parts.
    void FindDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    // Backspace and Escape delete the selection, arrows nudge it (with shift, size it).
    bool HandleKeyDown(TQREvent& event) override;
    // Arrows with the command key select the parent, first child or a sibling.
    bool HandleCommandKey(TQREvent& event) override;
    // A move (23001) or size (23003) step of the selection, joining the last one when the
    // press follows it quickly enough.
    void Nudge(int32 number, int32 dx, int32 dy, int32 time);

    // ---- Window --------------------------------------------------------------------------
    void Draw(TQRPort& port, const TQRRect& update) override;
    void DrawClipped(TQRPort& port, const TQRRect& update) override;
    bool DrawsContentBlockOnlyOffscreen() override { return false; }
    void AfterRead(TQRStream& stream) override;
    // The window record as the editor wants it whatever the resource says.
    void ApplyWindowInfo(const TQRString& title);
    // 'MBAR' 1200 into the bar, then the new-part submenus after a separator in menu 1200.
    bool InstallMenus(TQRMenuBase& menuBar) override;
    void SetActive(bool active) override;
    // The activation pass: in edit mode the tree hears nothing of it.
    void Activate(bool flag) override;

    // ---- Handler -------------------------------------------------------------------------
    void SetupMenus() override;
    bool DoCommand(int32 command) override;
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void CountChange(int32 command) override;
    void Detach() override;

private:
    // The tree read becomes the edited one, shown, at (10, 10) in the window.
    void AdoptRoot(TGWLeafPart& root);
    void SetOption(uint8& option);
    void NewPart(uint32 index);
    void OpenHierarchyWindow();
    void CopyToClipboard(int32 line);
    void DrawPartOverlays(TGWLeafPart& part, TQRPort& port, const TQRRect& update);
    void DrawPartID(TGWLeafPart& part, TQRPort& port, const TQRRect& rect);
    // The part's root bounds in this window's coordinates.
    void RootBoundsToWindow(TGWLeafPart& part, TQRRect& out);

    TQRCountedPtr<TGWLeafPart> fRoot;
    TQRPoint fReadPosition = {0, 0};
    uint8 fReadShown = 1;
    std::unique_ptr<TVLPartSelection> fSelection;
    TQRCountedPtr<TGWLeafPart> fDropTarget;
    TQRRect fMarquee = {0, 0, 0, 0};
    uint8 fEditMode = 1;
    uint8 fShowPartIDs = 0;
    uint8 fOption22004 = 0;
    uint8 fOption22005 = 0;
    uint8 fShowOutlines = 0;
    uint8 fRootTakenFromLayer = 0;
    TQRRGB48 fBackground;
};

// The editor document of one 'Wind', 'Dlog' or 'Node' entry.
class TVLWindowPartEditor final : public TVLEditor {
public:
    TVLWindowPartEditor(TVLDBResource& entry, const TQRString& title);
    TVLWindowPartEditorInterface* GetPartWindow() const noexcept
    {
        return static_cast<TVLWindowPartEditorInterface*>(GetWindow());
    }
    // A fresh window becomes the document's before the old one closes, so the document
    // stays open; then the bytes are loaded anew.
    void Revert() override;
    // The part editor window and the part palette show once the bytes are in.
    void LoadContent() override;

protected:
    // 'Wind' 12005 with the window's own class switched on, titled with the document's name;
    // 0x80010005 without the resource.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
};

// Decimal below the limit, else the four characters (an id of the tree's own kind).
void VLPartIDText(TQRFourCC id, uint32 decimalBelow, TQRString& out);
// Where the editor switches from decimal ids to four characters ('AAAB').
constexpr uint32 kVLPartIDDecimalBelow = 0x41414142;
