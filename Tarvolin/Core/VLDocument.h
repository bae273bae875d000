// The resource document: one resource file (or none yet), its tree of entries, and the save
// family. The root node holds the file; the document adds the name, the change count and the
// commands. Every resource file a document opens joins the list of open document files, through
// which the fallback provider finds the resources of open documents.
#pragma once

#include "GWDocument.h"
#include "GWListPart.h"
#include "GWWindoidPart.h"
#include "QRFile.h"
#include "QROwnedPtr.h"
#include "QRResourceChain.h"
#include "QRUIImage.h"
#include "VLDatabase.h"
#include "VLEditor.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TGWDialogoidPart;
class TGWImagePart;
class TGWLeafPart;
class TGWListPart;
class TGWStaticTextPart;
class TQRFileTypeList;
class TVLWindow;

constexpr TQRFourCC kVLCreator = 'TRVL';
// The save chooser's file types.
constexpr int16 kVLSaveFileTypes = 200;
// The program's quit command, which a document's save may arrive with.
constexpr int32 kVLCmdQuitSave = 1036;
constexpr int32 kVLCmdCloseSave = 1031;

// Ascending four-character text, case ignored.
int32 VLCompareTypeNodes(TVLDBNode* a, TVLDBNode* b);

class TVLRootNode final : public TVLDBNode {
public:
    // The window takes the root's name as its title.
    explicit TVLRootNode(TVLWindow& window) : TVLDBNode(kVLKindRoot), fWindow(window) {}
    // Closes the file without writing.
    ~TVLRootNode() override;

    void SetName(const TQRString* name) override;

    // Opens the file (none: an empty, untitled tree) and builds the sorted tree. A locked file
    // is offered for unlocking; one that opens only read-only makes the root read-only. A file
    // that cannot be opened shows its alert and throws 0x80010080.
    void Open(TQRFileBase* file, const TQRString& title);

    // The save: deleted resources and modified entries go into the map, then the file is
    // written. Any failure leaves the file as it was on disk, the map read again from it and
    // the entries and the deleted list unchanged. Without a file, SaveAs.
    int32 SaveDB(TQRResourceFile* unused) override;
    // Asks for a file, copies the document's file onto it (or makes an empty one) and saves
    // into it. The document's own file chosen again is a plain save. 0x80010080 when cancelled.
    int32 SaveAs();
    // The file as it is on disk: editors close without their changes, the tree and the
    // deleted list are made again.
    void Revert();
    // Out of the list of open document files, closed without writing.
    void CloseFile() noexcept;

    bool IsModified(int32 mask) override;

    // A resource in the file that was deleted in the tree; removed from the file by the next
    // save.
    void AddDeleted(TQRFourCC type, int32 id);
    // Room for that many more, so that adding them cannot fail.
    void ReserveDeleted(uint32 more);
    uint32 CountDeleted() const noexcept { return uint32(fDeleted.size()); }

    TQRFileBase* GetFile() const noexcept { return fFile.Get(); }
    TQRResourceFile* GetResourceFile() const noexcept { return fResourceFile.get(); }
    bool IsReadOnly() const noexcept { return fReadOnly; }

private:
    void BuildTree();
    // Closes the resource file without writing and opens it again in the same place of the
    // list of open document files (or at its end when it was not open): after a failed save
    // the map is the file's again.
    void Reopen() noexcept;
    // Resources already gone are skipped; any other failure is thrown.
    void RemoveDeletedResources();
    // The chooser until the name, with its type's extension, is settled; false when cancelled.
    bool ChooseSaveFile(TQRFileBase& target);
    int32 SaveAsInto(TQRFileBase& target);

    TVLWindow& fWindow;
    TQRCountedPtr<TQRFileBase> fFile;
    std::unique_ptr<TQRResourceFile> fResourceFile;
    bool fReadOnly = false;
    std::vector<std::pair<TQRFourCC, int32>> fDeleted;
};

constexpr const char* kVLWindowClassName = "TVLWindow";
constexpr int16 kVLWindowID = 131;
// The window's parts: the save and revert buttons, the type list and the container whose
// height it fills, the resource list, the number of types, and the lock image.
constexpr TQRFourCC kVLPartSave = 1;
constexpr TQRFourCC kVLPartRevert = 2;
constexpr TQRFourCC kVLPartTypeList = 3;
constexpr TQRFourCC kVLPartTypeBox = 4;
constexpr TQRFourCC kVLPartResourceList = 6;
constexpr TQRFourCC kVLPartTypeCount = 9;
constexpr TQRFourCC kVLPartLock = 'LckI';
constexpr int16 kVLLockImage = 300;
// A resource row's state: modified without an editor, editor open, editor open and modified.
constexpr std::array<int16, 3> kVLStateImages = {14040, 14041, 14042};
// The attribute column, for the bits 0x40, 0x04, 0x20, 0x10 and 0x08 in that order.
constexpr std::array<int16, 5> kVLAttributeImages = {15001, 15002, 15003, 15004, 15005};
constexpr std::array<int32, 5> kVLAttributeImageBits = {0x40, 0x04, 0x20, 0x10, 0x08};
// A message the window takes without doing anything.
constexpr int32 kVLMsgIgnored = 60;
// An editor's window closed; the data is the editor.
constexpr int32 kVLMsgEditorClosed = 'CDBE';
// Items 2, 3 and 4: the suffixes of KiB, MiB and GiB in the size column.
constexpr int16 kVLSizeSuffixes = 11000;
// The font of the ids, and of the types that have an editor of their own.
constexpr int32 kVLRowStandardFont = 7;

// The window's commands beside the framework's cut (1103), copy (1104) and paste (1105) and the
// editors' clear (1106).
constexpr int32 kVLCmdSelectAll = 1110;
constexpr int32 kVLCmdDuplicate = 1130;
constexpr int32 kVLCmdNewResource = 2001;
constexpr int32 kVLCmdResourceInfo = 2002;
constexpr int32 kVLCmdReencode = 2003;
constexpr int32 kVLCmdExportStrings = 23270;
// Enabled, and does nothing.
constexpr int32 kVLCmdNoEffect = 23271;
// The changes the commands count in the document.
constexpr int32 kVLChangeInfo = 23266;
constexpr int32 kVLChangeAdd = 23267;
constexpr int32 kVLChangeDelete = 23268;
constexpr int32 kVLChangeReencode = 23269;
// Where the search for a free id starts.
constexpr int32 kVLFirstNewID = 128;

// One resource on a scrap, with its own copy of the bytes.
struct TVLResourceScrapEntry {
    TQRFourCC type = 0;
    int32 id = 0;
    // Without the changed bit.
    int32 attributes = 0;
    // Empty: no name.
    TQRString255 name;
    TQROwnedBlock data;
    int32 size = 0;
};
using TVLResourceScrap = std::vector<TVLResourceScrapEntry>;
// The scrap that copy fills and paste reads, shared by every resource window for the whole run.
TVLResourceScrap& VLGetResourceScrap() noexcept;

// The size column's suffixes of KiB, MiB and GiB; empty where the list lacks one.
using TVLSizeSuffixes = std::array<TQRString255, 3>;
void VLLoadSizeSuffixes(TVLSizeSuffixes& out);
// The size column's text: bytes below 10 KiB, else whole KiB, MiB or GiB with their suffix,
// read from the chain.
void VLFormatSize(int32 size, TQRString& out);
// The same with suffixes read before.
void VLFormatSize(int32 size, const TVLSizeSuffixes& suffixes, TQRString& out);
// The editor the held modifier keys ask for: Ctrl the textual one, else Alt the hex one.
int32 VLModifierEditorChoice() noexcept;

// The one window of a resource document: the file's types on one side, the resources of the
// selected type on the other. It holds the tree and the open file for as long as it lives.
class TVLWindow final : public TGWWindoidPart {
public:
    TVLWindow();
    ~TVLWindow() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TVLWindow>& out);

    const char* GetClassName() const override;
    // The windoid's set-up, then the parts by id (a missing one throws 0x80010005), the row
    // images and, for the first window, the save chooser's file types.
    void AfterRead(TQRStream& stream) override;

    using TGWWindoidPart::Open;
    // The file (none: an empty window for a new document) read into the tree and the lists,
    // the type list the target, the window grown to its types, placed and shown. A file that
    // cannot be opened shows its alert and throws 0x80010080.
    void Open(TQRFileBase* file, const TQRString& title);
    // The file as it is on disk, in the tree and the lists.
    void Revert();
    // The resource list follows the type row selected in the type list.
    void SelectType();
    // The window goes, then its file leaves the list of open document files and closes
    // without writing.
    void Destroy() override;
    // The parts are let go with the handler.
    void Detach() override;
    // The buttons save and revert when they may, the type list selects, the lists' rows are
    // drawn here and a double-clicked resource row opens its editor.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // Return and Enter open the editors of the selected resources; Backspace and Escape
    // delete them when clear may.
    bool HandleKeyDown(TQREvent& event) override;
    // The commands the targets, the selection, the scrap and the lock allow.
    void SetupMenus() override;
    // Cut, copy, paste, clear, select all, duplicate, new, info, re-encode and the export.
    bool DoCommand(int32 command) override;
    // The rows show the new state.
    void CountChange(int32 command) override;
    // Both lists drawn again: a save changes sizes and states of rows that are not selected.
    void RedrawLists();

    TVLRootNode& GetRoot() noexcept { return fRoot; }
    // The index of the type whose resources the resource list shows, or -1.
    int32 GetSelectedType() const noexcept { return fSelectedType; }
    // The type node the resource list shows, or null.
    TVLDBNode* GetSelectedTypeNode() const noexcept;
    // The entries of the selected resource rows, in row order.
    void GetSelectedEntries(std::vector<TVLDBResource*>& out) const;
    // The chain that dialogs and new editors load with: the data file's.
    void SetDataChain(TQRResourceFile* head) noexcept { fDataChain = head; }
    // The recorded chain, else the current head.
    TQRResourceFile* GetDataChain() const noexcept;

    // The selected rows of the shown type into the scrap, which is emptied first; false (after
    // an alert) when a row could not be copied. A new resource whose bytes only its editor holds
    // is left out. Nothing without a selection.
    bool CopySelection(TVLResourceScrap& scrap);
    // Every scrap entry as a new resource (at the next free id when its own is taken), the
    // first one's type shown and the pasted rows selected.
    void PasteScrap(const TVLResourceScrap& scrap);
    // A new entry that owns the bytes (freed on failure), at the next free id when this one is
    // taken, its type made when new; with select its row alone is selected and shown. Null
    // after the alert "AddNewResource() failed.".
    TVLDBResource* AddNewResource(TQRFourCC type, int32 id, int32 attributes, int32 size, const TQRString* name,
                                  uint8* bytes, bool select);
    // A resource of the type and id the dialog asks for (the type list the target, or no type
    // shown), else the shown type's next free id from 128; then its editor opens on the kind's
    // new content.
    void NewResource();
    // The info dialog for each selected entry; a changed id that another entry has is refused
    // with an alert, the name and bits are still taken.
    void ResourceInfo();
    // The selected entries go, their editors closed without their changes; those in the file
    // are removed from it by the next save.
    void DeleteSelection();
    // Every chosen entry through its editor, so that the next save writes it as the editor
    // encodes it.
    void ReencodeSelection();

    TGWListPart* GetTypeList() const noexcept { return fTypeList.Get(); }
    TGWListPart* GetResourceList() const noexcept { return fResourceList.Get(); }
    TGWStaticTextPart* GetTypeCount() const noexcept { return fTypeCount.Get(); }
    TGWImagePart* GetLockImage() const noexcept { return fLockImage.Get(); }
    TQRUIImage* GetStateImage(uint32 index) const noexcept { return fStateImages[index].Get(); }
    TQRUIImage* GetAttributeImage(uint32 index) const noexcept { return fAttributeImages[index].Get(); }

private:
    // One type row per type, the first selected and its resources shown; the number of types.
    void ShowTypes();
    // At the stagger point, shown; the next window one step further, or in a new column near
    // the layer's right edge.
    void PlaceWindow();
    // Taller by what the type list needs beyond its container.
    void GrowToTypes();
    void DrawTypeRow(const TGWListNotification& row);
    void DrawResourceRow(const TGWListNotification& row);
    // The command when the menus, brought up to date, enable it.
    void SendEnabledCommand(int32 command);
    void OpenEditors(const std::vector<TVLDBResource*>& entries);
    TGWDocument* GetDocument() noexcept;
    bool HasSelectedResource() noexcept;
    // The resource list the target, a selection, and the file writable.
    bool CanChangeSelection() noexcept;
    // The type's row alone selected, its resources shown and the entries' rows selected.
    void SelectEntries(TVLDBNode& type, const std::vector<TVLDBResource*>& entries);
    int32 IndexOfType(const TVLDBNode& type) const noexcept;
    // The type node, made (with its row) when the file has none yet.
    TVLDBNode& TypeNode(TQRFourCC type);
    void Duplicate();
    void ExportStrings();
    // A new entry whose bytes went nowhere with its editor goes, with its row.
    void EditorClosed(TVLEditor& editor);
    // The same for an entry whose editor ended or never began (no editor).
    void EditorEnded(TVLDBResource* entry, TVLEditor* editor);
    // The dialog's run, then the dialog closed, also when the run throws; the run's answer.
    static bool RunAndClose(TGWDialogoidPart& dialog, const std::function<bool()>& run);

    TVLRootNode fRoot;
    TQRCountedPtr<TGWLeafPart> fSaveButton;
    TQRCountedPtr<TGWLeafPart> fRevertButton;
    TQRCountedPtr<TGWListPart> fTypeList;
    TQRCountedPtr<TGWLeafPart> fTypeBox;
    TQRCountedPtr<TGWListPart> fResourceList;
    TQRCountedPtr<TGWStaticTextPart> fTypeCount;
    TQRCountedPtr<TGWImagePart> fLockImage;
    std::array<TQRCountedPtr<TQRUIImage>, kVLStateImages.size()> fStateImages;
    std::array<TQRCountedPtr<TQRUIImage>, kVLAttributeImages.size()> fAttributeImages;
    // Read with the window: the data file's strings do not change while the program runs.
    TVLSizeSuffixes fSizeSuffixes;
    int32 fSelectedType = -1;
    TQRResourceFile* fDataChain = nullptr;
};

// Both registrations of the window's class: its own (creatable only while the document loads
// its window) and the plain windoid that any other load of 'Wind' 131 makes.
void VLRegisterCoreParts();

class TVLDocument final : public TGWDocument {
public:
    // The document of the file (or a new, untitled one) with the current owner as its parent
    // and next handler, its window loaded from 'Wind' 131 with the chain the application began
    // opening with; the fallback provider is installed with the first.
    static void New(TQRFileBase* file, TQRCountedPtr<TVLDocument>& out);

    // While the window lives.
    TVLWindow* GetWindow() const noexcept { return fWindow.Get(); }
    TVLRootNode& GetRoot() noexcept { return fWindow->GetRoot(); }

    // 1030, 1031 and 1036 save; 1032, and every save of a document without a file, saves as;
    // 1033 changes nothing. Failures show "Save failed with errror# " and the code.
    void DoFileCommand(int32 command) override;
    // The file as on disk again, count 0.
    void Revert() override;
    void MarkUnmodified() override;
    // Shows the window.
    void MakeWindows() override;
    // The editors close first (those with counted changes hand their bytes to their entries),
    // and the window is let go.
    void WindowClosed(TGWBaseWindow* window) override;
    void CloseAllWindows() override;
    // The file joins the recent files.
    bool GetRecentFileType(int32 kind, TQRFourCC& type) override;
    // 1033 never; 1030 not for a read-only file; 1034 only with a file.
    void SetupMenus() override;
    // An editor's 'CDBE' goes on to the window, which shows the entry's new state.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // A document that took its untitled name when it was made keeps it: the framework asks
    // again after making a new document, and a second name would skip a number.
    void MakeUntitledName(TQRString& out) override;

private:
    TVLDocument() = default;
    void LoadWindow();
    // The window's editors closed and the window let go.
    void ReleaseWindow();

    TQRCountedPtr<TVLWindow> fWindow;
};

// The resource document as the application's factory makes it.
void VLNewResourceDocument(TQRFileBase* file, TQRCountedPtr<TGWDocument>& out);

// The list of open document files, in opening order.
void VLAddDocumentFile(TQRResourceFile* file);
void VLRemoveDocumentFile(TQRResourceFile* file) noexcept;
// The new file takes the old one's place.
void VLReplaceDocumentFile(TQRResourceFile* old, TQRResourceFile* replacement) noexcept;
uint32 VLCountDocumentFiles() noexcept;
TQRResourceFile* VLGetDocumentFileAt(uint32 index) noexcept;
// Whether the file is one of the open documents' files.
bool VLIsOpenDocumentFile(TQRFileBase& file);

// Asks each open document file alone, in opening order; 0x800100C0 when none has it.
class TVLFallbackProvider final : public TQRResourceProvider {
public:
    int32 GetResource(TQRFourCC type, int16 id, TQRResource** handle, bool load) override;
};
// Installed as the core's fallback provider (once; later calls change nothing).
void VLInstallFallbackProvider() noexcept;
// Tests: the provider out, the list empty and the windows' stagger at its start.
void VLResetDocumentFiles() noexcept;
