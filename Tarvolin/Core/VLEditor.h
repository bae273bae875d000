// Editor descriptors and the type-code registry: one descriptor per editable kind, kept in one
// list in registration order, and the editor document that a descriptor makes for a resource.
#pragma once

#include "GWDocument.h"
#include "GWWindoidPart.h"
#include "QRArray.h"
#include "QRStringArray.h"
#include "VLDatabase.h"

#include <memory>

class TVLDBResource;
class TVLEditor;
class TVLEditorWindow;

constexpr TQRFourCC kVLTypeAny = 0x3F3F3F3F;  // four question marks
constexpr TQRFourCC kVLTypeTextual = 'TREd';
// The command number an editor document is created with.
constexpr int32 kVLCmdOpenEditor = 1020;
// The change an editor counts for a resource whose bytes were just made.
constexpr int32 kVLCmdNewResourceData = 23236;

// Not reference counted: the global list owns every descriptor. Making one appends it to the
// list; destroying it takes it out again.
class TVLEditorDescriptor {
public:
    explicit TVLEditorDescriptor(TQRFourCC code);
    TVLEditorDescriptor(const TVLEditorDescriptor&) = delete;
    TVLEditorDescriptor& operator=(const TVLEditorDescriptor&) = delete;
    // Runs at quit with nothing above to catch: a kind's own clean-up reports its failures
    // itself.
    virtual ~TVLEditorDescriptor();

    // The bytes of a new, empty resource of the kind, in a block the caller owns.
    virtual uint8* NewResourceData(int32& size) = 0;
    // Makes the editor document for the entry (not its window); leaves out empty when the kind
    // has no editor.
    virtual void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                            TQRCountedPtr<TVLEditor>& out) = 0;
    // Appends the texts the bytes hold, in the order PutStrings takes them back; none here.
    virtual void GetStrings(const uint8* data, int32 size, TQRStringArray& list);
    // Replaces the texts in the bytes, giving back a block and its length; nothing here.
    virtual void PutStrings(uint8*& data, int32& size, TQRStringArray& list);
    // The editor reads resources of the document's own file while it loads.
    virtual bool NeedsDocumentResources();
    // The new-resource dialog offers the kind's codes.
    virtual bool CanCreate();

    // GetStrings and PutStrings over the entry's bytes; the new block and length go into the
    // entry.
    void GetResourceStrings(TVLDBResource& entry, TQRStringArray& list);
    void PutResourceStrings(TVLDBResource& entry, TQRStringArray& list);

    bool HandlesType(TQRFourCC code) const noexcept;
    const TQRArray<int32>& GetTypes() const noexcept { return fTypes; }

private:
    TQRArray<int32> fTypes;
};

// The two zero bytes that serve as the new content of several kinds.
uint8* VLNewEmptyResourceData(int32& size);

// The twenty rows in registration order; the first ('????') becomes the default.
void VLRegisterEditorDescriptors();
// Deletes every descriptor, first to last, and forgets the default.
void VLDestroyEditorDescriptors() noexcept;
// The first descriptor serving the code (case matters), else the default. Throws 0x80010005
// when no descriptor exists (before registration or after quit).
TVLEditorDescriptor* VLFindEditorDescriptor(TQRFourCC code);
TVLEditorDescriptor* VLGetDefaultEditorDescriptor() noexcept;
// Appends, in registration order, every code of every descriptor that can create; the array
// must be able to grow (0x80010002 otherwise).
void VLGetCreatableTypes(TQRArray<int32>& out);
uint32 VLCountEditorDescriptors() noexcept;
TVLEditorDescriptor* VLGetEditorDescriptorAt(uint32 index) noexcept;

// Where MakeWindows puts an editor window, before LoadContent staggers it.
constexpr TQRPoint kVLEditorWindowOrigin = {600, 50};

// Where a command history stood when the editor's bytes were last taken. A step away from
// that place counts as a change, a step back toward it as an undo (1101), so the document is
// clean exactly when the content is the taken one; once the place is cut off (a new command
// after undoing past it, a step that cannot be undone, the history cleared or its oldest
// steps dropped) every step counts as a change.
class TVLTakePosition {
public:
    void Mark(const TGWCommandHandler& history) noexcept;
    // The number to count for the step the history has just made (number: what the step
    // counts on its own, 1101 for an undo).
    int32 Translate(const TGWCommandHandler& history, int32 number) noexcept;
    bool IsCutOff() const noexcept { return fCutOff; }

private:
    // The history's index of the place, or false when it is gone.
    bool FindPlace(const TGWCommandHandler& history, int32& index) noexcept;

    // The step current at the take; null: before the oldest.
    const TGWCommand* fStep = nullptr;
    // Before the oldest: the oldest step seen since, so that a drop of it is noticed.
    const TGWCommand* fOldest = nullptr;
    // Steps from the place to the current one, negative behind it.
    int32 fDistance = 0;
    bool fCutOff = false;
};

// The window of an editor: decodes a kind's bytes into its parts and encodes them again.
// Commands whose context is the window count their changes through it in the editor, by the
// take-position rule of its edit history.
class TVLEditorWindow : public TGWWindoidPart {
public:
    // A document windoid.
    TVLEditorWindow();
    // With the title set as the windoid's.
    explicit TVLEditorWindow(const TQRString& title);

    // Replaces what the window shows with the decoded bytes; keeps nothing of the block.
    virtual void SetResourceData(const uint8* data, int32 size) = 0;
    // The content encoded into a new block (QRMemMgr) that the caller owns, its length in
    // size; null when the window cannot encode it.
    virtual uint8* GetResourceData(int32& size) = 0;
    // Empties the window's history and those of its parts; the take position starts again
    // with the empty history.
    virtual void ClearHistories();
    // The editor took the bytes: the histories that stay remember where they stood.
    virtual void MarkTake();

    void CountChange(int32 command) override;

protected:
    // The history whose steps the window counts: its own here.
    virtual const TGWCommandHandler& GetEditHistory();

private:
    TVLTakePosition fTake;
};

// The editor document of one resource entry: hands the entry's bytes to its one window,
// takes them back, counts the window's changes and tells the resource document when it goes.
class TVLEditor : public TGWDocument {
public:
    // The current owner becomes the parent, as for every document.
    explicit TVLEditor(TVLDBResource* entry) : fEntry(entry) {}
    ~TVLEditor() override;

    // 1030 and 1032 go up to the resource document, which saves the whole file.
    bool DoCommand(int32 command) override;
    // The editor's own window: the entry's editor closes and forgets it, the resource
    // document hears 'CDBE', and the editor closes after the event. 0x80010005 without an
    // entry.
    void WindowClosed(TGWBaseWindow* window) override;
    // The window from MakeWindow, at (600, 50), in the document.
    void MakeWindows() override;
    // The entry's bytes into the window, which is then placed and shown. 0x80010005 without
    // an entry.
    virtual void LoadContent();
    // With 'TvSE' 1 the question; otherwise save, without asking.
    int32 AskSaveChanges() override;
    // The window's bytes into the entry when it counted changes; the count then 0. 0x80010005
    // without an entry.
    void DoFileCommand(int32 command) override;
    void CloseAllWindows() override;
    // The window shows the entry's bytes again (the stored copy when it has none in memory),
    // its histories empty, the count 0. 0x80010005 without an entry.
    void Revert() override;
    // The window's Activate; nothing without one.
    virtual void Activate(bool active);

    // The window's bytes in a block the caller owns, the change count then 0, the document's
    // own history cleared and the take marked in the window; null and 0, and nothing else,
    // without a window or bytes.
    uint8* TakeResourceData(int32& size);
    void GetWindow(TQRCountedPtr<TVLEditorWindow>& out) const { out = fWindow; }
    TVLEditorWindow* GetWindow() const noexcept { return fWindow.Get(); }

    TVLDBResource* GetEntry() const noexcept { return fEntry; }
    void ForgetEntry() noexcept { fEntry = nullptr; }

protected:
    // Each kind loads its window (usually from its 'Wind' resource) into out.
    virtual void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) = 0;
    // At the editors' stagger point; the next window one step further.
    void PlaceWindow();
    // The window becomes the editor's and the document's; one it had before stays open.
    void AdoptWindow(TVLEditorWindow* window);

private:
    TQRCountedPtr<TVLEditorWindow> fWindow;
    TVLDBResource* fEntry;
};

// Tests: the editor windows' stagger at its start.
void VLResetEditorStagger() noexcept;

class TGWListPart;
struct TGWListNotification;

// The list part every list editor window holds.
constexpr TQRFourCC kVLPartListEntries = 'LEdt';
// The list editor's commands: clear (delete the selected entry) and new.
constexpr int32 kVLCmdClear = 1106;
constexpr int32 kVLCmdNewEntry = 2001;
// The changes the list editor counts.
constexpr int32 kVLCmdEditEntry = 23211;
constexpr int32 kVLCmdAddEntry = 23212;
constexpr int32 kVLCmdDeleteEntry = 23213;
constexpr int32 kVLCmdMoveEntry = 23215;
// The number column's width, the modified mark's place and where the name starts in a row.
constexpr int32 kVLListNumberWidth = 42;
constexpr int32 kVLListMarkLeft = 3;
constexpr int32 kVLListNameLeft = 48;

// An editor window whose content is a list of entries in one list part, one numbered row per
// entry with a mark on modified ones. The base adds, deletes, edits and reorders entries and
// counts each change; a subclass says what an entry is, how it is edited, and decodes and
// encodes the list.
class TVLListEditorWindow : public TVLEditorWindow {
public:
    explicit TVLListEditorWindow(TQRFourCC entryKind);
    ~TVLListEditorWindow() override;

    // The windoid's set-up, then the list part 'LEdt' (0x80010005 without it).
    void AfterRead(TQRStream& stream) override;
    // The list part is let go.
    void Detach() override;

    // Lets the user edit the entry; true when it changed.
    virtual bool EditEntry(TVLDBNode& entry) = 0;
    // A new entry of the entry kind without a name, or a deep copy of the source.
    virtual std::unique_ptr<TVLDBNode> NewEntry(const TVLDBNode* source);
    // Into the entries before the index (at the end when it is not below the count).
    virtual void InsertEntry(std::unique_ptr<TVLDBNode> entry, uint32 index);
    // Out of the entries, to the caller; null for no entry.
    virtual std::unique_ptr<TVLDBNode> RemoveEntry(uint32 index);

    // At the end of the entries, with a row (subclasses decoding the list).
    void AppendEntry(std::unique_ptr<TVLDBNode> entry);
    // The selected row's entry and its row, or null and -1.
    TVLDBNode* SelectedEntry(int32& row);

    // The user's actions, also reachable from the commands, keys and list notifications.
    void EditSelectedEntry();
    void AddEntry();
    void DeleteSelectedEntry();
    void MoveEntry(int32 from, int32 to);

    // 1106 with a selected row, 2001 always, then the window's.
    void SetupMenus() override;
    bool DoCommand(int32 command) override;
    // 3 and 13 edit the selected entry; 8 and 27 delete it.
    bool HandleKeyDown(TQREvent& event) override;
    // The list part's rows are drawn, moved and double-clicked here.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    TVLDBNode& GetEntries() noexcept { return fEntries; }
    TGWListPart* GetList() const noexcept { return fList.Get(); }
    TQRFourCC GetEntryKind() const noexcept { return fEntryKind; }

protected:
    // The number, the mark and the name of the row's entry.
    void DrawRow(const TGWListNotification& row);

private:
    TQRCountedPtr<TGWListPart> fList;
    TVLDBNode fEntries;
    TQRFourCC fEntryKind;
};
