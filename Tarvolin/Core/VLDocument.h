// The resource document: one resource file (or none yet), its tree of entries, and the save
// family. The root node holds the file; the document adds the name, the change count and the
// commands. Every resource file a document opens joins the list of open document files, through
// which the fallback provider finds the resources of open documents.
#pragma once

#include "GWDocument.h"
#include "QRFile.h"
#include "QRResourceChain.h"
#include "VLDatabase.h"

#include <memory>
#include <utility>
#include <vector>

class TQRFileTypeList;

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
    TVLRootNode() : TVLDBNode(kVLKindRoot) {}
    // Closes the file without writing.
    ~TVLRootNode() override;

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

    TQRCountedPtr<TQRFileBase> fFile;
    std::unique_ptr<TQRResourceFile> fResourceFile;
    bool fReadOnly = false;
    std::vector<std::pair<TQRFourCC, int32>> fDeleted;
};

class TVLDocument final : public TGWDocument {
public:
    // The document of the file (or a new, untitled one) with the current owner as its parent
    // and next handler; the fallback provider is installed with the first.
    static void New(TQRFileBase* file, TQRCountedPtr<TVLDocument>& out);

    TVLRootNode& GetRoot() noexcept { return fRoot; }

    // 1030, 1031 and 1036 save; 1032, and every save of a document without a file, saves as;
    // 1033 changes nothing. Failures show "Save failed with errror# " and the code.
    void DoFileCommand(int32 command) override;
    // The file as on disk again, count 0.
    void Revert() override;
    void MarkUnmodified() override;
    void CloseAllWindows() override;
    // The file joins the recent files.
    bool GetRecentFileType(int32 kind, TQRFourCC& type) override;
    // 1033 never; 1030 not for a read-only file; 1034 only with a file.
    void SetupMenus() override;

private:
    TVLDocument() = default;

    TVLRootNode fRoot;
};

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
// Tests: the provider out and the list empty.
void VLResetDocumentFiles() noexcept;
