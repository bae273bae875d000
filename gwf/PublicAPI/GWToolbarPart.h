// The toolbar: tools read from a 'TBAR' resource, laid out in a row or a column (straight or
// staggered), tracked when pressed, one of them current. A selectable tool is a mode that
// becomes the current tool; a command tool dispatches its menu command. Entries may hold sets
// of alternates. A global toolbar shares one current tool with every other global toolbar;
// the key behaviour 'tlbk' selects tools by their keys.
#pragma once

#include "GWBehavior.h"
#include "GWImageControlPart.h"
#include "GWToolEntry.h"
#include "GWTracker.h"

#include <vector>

class TGWToolbarWindoidPart;

constexpr const char* kGWToolbarPartClassName = "TGWToolbarPart";
constexpr TQRFourCC kGWTypeToolbar = 'TBAR';
// Entry 1 names the space key in a tooltip.
// The special commands of a tool record.
constexpr int32 kGWToolCloseGroup = -1;
constexpr int32 kGWToolOpenSet = -2;
constexpr int32 kGWToolCloseSet = -3;
// The 'TBAR' layout style that staggers the tools.
constexpr int32 kGWToolbarStaggered = 1;
// A press held this many ticks opens the alternates.
constexpr uint32 kGWToolHoldTicks = 30;

constexpr TQRInterfaceID kGWToolbarInterfaceID = {
    0x5b7e0a34, 0x91c2, 0x4f6d, {0xa8, 0x13, 0x6e, 0x27, 0xd0, 0x4b, 0x99, 0x5c}};

// The six image ids of a tool, by role (see GWToolEntry.h); 0 for none.
using TGWToolImageIDs = int16[kGWToolImageCount];

class IGWToolbar {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    // Every entry holding the command as a selectable tool shows it; the current tool becomes
    // the command, or 0 when none held it. Answers true.
    virtual bool SelectTool(int32 command, bool redraw) = 0;
    virtual void SetVertical(int32 vertical) = 0;
    virtual void SetLayoutStyle(int32 style) = 0;
    virtual void SetGlobal(bool global) = 0;
    // Held counted until replaced or the toolbar detaches; the one replaced hears message 29.
    virtual void SetReceiver(TGWHandler* receiver) = 0;
    virtual void SetDragHandler(TGWHandler* handler) = 0;
    virtual void SetReflectActivation(bool reflect) = 0;
    virtual int32 GetCurrentTool() = 0;
    virtual int32 IsVertical() = 0;
    virtual int32 GetLayoutStyle() = 0;
    // Adds the tools of 'TBAR' id; 0, 0xCAFE and a missing resource add nothing. A truncated
    // resource keeps the tools read so far and throws 0x80010027.
    virtual void LoadToolbar(int16 id) = 0;
    // The tool (or special command) before the group holding the before command, -1 at the end.
    virtual void AddTool(int32 command, int32 kind, const TGWToolImageIDs& images, int16 key, const TQRString& name,
                         int32 menuCommand, bool independent, bool shadow, int32 before) = 0;
    virtual void RemoveAllTools() = 0;
    virtual void SetAllToolsEnabled(bool enabled) = 0;
    // The receiver set by code, else the part whose id 'TlRc' names, found anew at each call.
    virtual TGWHandler* GetReceiver() = 0;
    virtual TGWHandler* GetDragHandler() = 0;
    // The user's choice: whether the command is current afterwards.
    virtual bool RequestTool(int32 command) = 0;
    virtual TGWToolbarPart* GetToolbarPart() = 0;

protected:
    ~IGWToolbar() = default;
};

class TGWToolbarPart : public TGWImageControlPart, public IGWToolbar {
public:
    // Not global; TGWToolbarPart::New makes a global one.
    TGWToolbarPart();
    // Destroys the groups and leaves the list of global toolbars.
    ~TGWToolbarPart() override;

    // A global toolbar; 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWToolbarPart>& out);
    static void Create(TQRCountedPtr<TGWToolbarPart>& out) { New(out); }

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWImageControlPart::AddRef(); }
    int32 Release() override { return TGWImageControlPart::Release(); }
    const char* GetClassName() const override;

    // ---- IGWToolbar ---------------------------------------------------------------------------
    bool SelectTool(int32 command, bool redraw) override;
    void SetVertical(int32 vertical) override;
    void SetLayoutStyle(int32 style) override;
    void SetGlobal(bool global) override;
    void SetReceiver(TGWHandler* receiver) override;
    void SetDragHandler(TGWHandler* handler) override;
    void SetReflectActivation(bool reflect) override { fReflectActivation = reflect; }
    int32 GetCurrentTool() override { return fCurrentTool; }
    int32 IsVertical() override { return fVertical; }
    int32 GetLayoutStyle() override { return fLayoutStyle; }
    void LoadToolbar(int16 id) override;
    void AddTool(int32 command, int32 kind, const TGWToolImageIDs& images, int16 key, const TQRString& name,
                 int32 menuCommand, bool independent, bool shadow, int32 before) override;
    void RemoveAllTools() override;
    void SetAllToolsEnabled(bool enabled) override;
    TGWHandler* GetReceiver() override;
    TGWHandler* GetDragHandler() override { return fDragHandler.Get(); }
    bool RequestTool(int32 command) override;
    TGWToolbarPart* GetToolbarPart() override { return this; }

    // ---- Tools --------------------------------------------------------------------------------
    // A record as AddTool makes it, with layout when asked.
    void InsertTool(const TGWToolRecord& record, bool relayout, int32 before);
    bool HasTool(int32 command, bool anyKind);
    bool IsGlobal() const noexcept { return fGlobal; }
    // Only for a receiver not set by code; a new id is resolved at its next use.
    void SetReceiverID(TQRFourCC id) noexcept { fReceiverID = id; }
    void SetWindoid(TGWToolbarWindoidPart* windoid) noexcept { fWindoid = windoid; }
    void SetSpacing(int32 spacing) noexcept { fSpacing = spacing; }
    void SetChop(int32 chop) noexcept { fChop = chop; }
    int32 GetChop() const noexcept { return fChop; }
    int16 GetResourceID() const noexcept { return fResourceID; }
    const TQRString& GetTitle() const noexcept { return fTitle; }
    // Group by group, entry by entry.
    const std::vector<std::vector<TQRCountedPtr<TGWToolEntry>>>& GetGroups() const noexcept { return fGroups; }
    // The first entry whose bounds hold the local point.
    TGWToolEntry* FindToolAt(const TQRPoint& point);
    // The entry that shows the current tool.
    TGWToolEntry* GetCurrentToolEntry();
    TGWToolEntry* GetPressedEntry() const noexcept { return fPressed.Get(); }
    // With on the entry is shown pressed; without, it stops being the pressed one. Drawn at once.
    void SetPressedTool(TGWToolEntry* entry, bool on);
    // Places the entries and takes the extent; the windoid refits.
    void Layout();
    const TQRRect& GetExtent() const noexcept { return fExtent; }

    // ---- Updates, for global toolbars ---------------------------------------------------------
    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual void SetToolState(int32 command, bool enabled, bool down);
    virtual void SetToolEnabled(int32 command, bool enabled);
    // Requests the entry's shown tool, then opens its alternates; whether they opened.
    virtual bool ShowAlternates(TGWToolEntry& entry, const TQRPoint& point);
    virtual bool CanSelectTool(int32 command);

    // A drag tracker for the entry's tool from the drag handler's object, or none. The caller
    // owns it.
    TGWCommand* DragTool(TGWToolEntry& entry, const TQRPoint& point);
    // The first global toolbar's keys: key, its command and menu command.
    bool FindToolForKey(int32 key, int32& command, int32& menuCommand);

    // ---- The part -----------------------------------------------------------------------------
    void Draw(TQRPort& port, const TQRRect& area) override;
    // The tool under the screen point: its name and key, and the middle of its bottom edge on
    // the screen. False where there is none.
    bool GetToolTipText(const TQRPoint& screenPoint, TQRString& out, TQRPoint& tipPoint) override;
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    void SwapBounds() override;
    void AfterRead(TQRStream& stream) override;
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    void CursorWithin(const TQRPoint& point, uint32 modifiers) override;
    void CursorLeave(uint32 modifiers) override;
    // The receiver and drag handler go, then the image control's.
    void Detach() override;

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The image control's block, then 'ASTb' when false, 'HorL', 'Chop' when set, 'TBAR',
    // 'Glob', 'TlRc', 'SpSz' when not 5 and 'RAct' when true.
    void WriteBody(TQRStream& stream) override;

private:
    using TGroup = std::vector<TQRCountedPtr<TGWToolEntry>>;

    // The record of a tool, its images taking the toolbar's transfer kind.
    TGWToolRecord MakeRecord(int32 command, int32 kind, const TGWToolImageIDs& images, int16 key,
                             const TQRString& name, int32 menuCommand, bool independent, bool shadow) const;

    void UpdateHover(const TQRPoint& point);
    void DestroyGroups();
    // The windoid takes the toolbar's size.
    void Refit();
    void ReadToolbar(TQRStream& stream, int32 count);
    // Message 29 to a holder losing its role.
    void TellReplaced(TGWHandler* holder, bool dragRole);
    int32 CurrentToolForDrawing();

    TQRCountedPtr<TGWHandler> fReceiver;
    TQRFourCC fReceiverID = 0;
    TQRCountedPtr<TGWHandler> fDragHandler;
    bool fGlobal = false;
    int16 fResourceID = 0;
    std::vector<TGroup> fGroups;
    int32 fCurrentTool = 0;
    TGroup* fOpenGroup = nullptr;
    TQRCountedPtr<TGWToolEntry> fOpenEntry;
    TQRString63 fTitle;
    int32 fSpacing = 5;
    TQRCountedPtr<TGWToolEntry> fHover;
    TQRCountedPtr<TGWToolEntry> fPressed;
    int32 fVertical = 0;
    int32 fLayoutStyle = 0;
    TGWToolbarWindoidPart* fWindoid = nullptr;
    bool fReflectActivation = false;
    bool fAutoSize = true;
    int32 fChop = 0;
    TQRRect fExtent = kQRZeroRect;
};

// Follows a press on a tool: the tool under the mouse is shown pressed, a hold opens the
// alternates, leaving the toolbar may drag the tool out, and the release selects the tool or
// dispatches its command.
class TGWToolTracker : public TGWTracker {
public:
    TGWToolTracker(TGWToolbarPart& toolbar, const TQRPoint& point);
    ~TGWToolTracker() override;

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;
    void Do() override;

    bool IsPopupShown() const noexcept { return fPopupShown; }

private:
    TQRCountedPtr<TGWToolbarPart> fToolbar;
    TQRCountedPtr<TGWToolEntry> fHilited;
    TQRCountedPtr<TGWToolEntry> fOldCurrent;
    uint32 fTick = 0;
    bool fPopupShown = false;
    bool fCommand = false;
};

// ---- Global tools ------------------------------------------------------------------------------

// The global toolbars in the order they joined; not counted.
std::vector<TGWToolbarPart*>& GWGlobalToolbars();
// BeginUpdate and EndUpdate of every global toolbar, around the application's menu update.
void GWBeginToolbarUpdate();
void GWEndToolbarUpdate();
// The tool a change is asking about, else the first global toolbar's current tool, else 0.
int32 GWGetCurrentTool();
// Whether the current target lets the current tool change to the command; a failure of the
// question allows it.
bool GWCanChangeTool(int32 command);
// The command (allowed by the target) in every global toolbar that has it; 0 in the others.
void GWSelectToolEverywhere(int32 command, bool redraw);
bool GWFindToolForKey(int32 key, int32& command, int32& menuCommand);

// The key behaviour 'tlbk': a tool's key selects it, until the key is released unless Shift
// was held; a command tool's key dispatches its command.
class TGWToolbarBehavior : public TGWBehavior {
public:
    TGWToolbarBehavior();

    bool HandleKeyDown(TQREvent& event) override;
    bool HandleKeyUp(TQREvent& event) override;

    int32 GetRememberedTool() const noexcept { return fRememberedTool; }

private:
    int32 fRememberedTool = 0;
};

// "TGWToolbarPart".
void GWRegisterToolbarParts();
