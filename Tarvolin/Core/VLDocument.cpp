/*
 * Runs a document over a resource file, from opening it and editing its tree of types and
 * resources to saving, saving under another name and reverting. The root node owns the open file
 * and the tree; the window shows the tree as two lists whose row numbers equal child indexes, so
 * each insert, removal or sort must reach tree and list together. Edits stay in the tree, and
 * deletions in a separate list, until a save puts both into the file. The open files are also kept
 * in a process-wide list of unowned pointers, which a fallback provider searches for resources.
 */
#include "VLDocument.h"

#include "GWAlertService.h"
#include "GWDesktopWindow.h"
#include "GWEditTextPart.h"
#include "GWImagePart.h"
#include "GWListPart.h"
#include "GWPartRegistry.h"
#include "GWProgressWindow.h"
#include "GWStaticTextPart.h"
#include "QRException.h"
#include "QRFileDialog.h"
#include "QRFileTypeList.h"
#include "QRMenuBase.h"
#include "QRSystemServices.h"
#include "VLEditor.h"
#include "VLApplication.h"
#include "VLTextEditor.h"
#include "VLDialogs.h"
#include "VLPartLookup.h"
#include "VLPreferences.h"
#include "VLStagger.h"
#include "VLStringsExport.h"

#include <algorithm>
#include <utility>

namespace {

std::vector<TQRResourceFile*>& DocumentFiles()
{
    // The vector is made on first use and does not own its files. An entry has to leave it, or be
    // replaced, before the file object behind it is destroyed, because the lookups below call
    // through these pointers.
    static std::vector<TQRResourceFile*> files;
    return files;
}

TVLFallbackProvider gProvider;
bool gProviderInstalled = false;

// Where resource-file windows open.
TVLStagger gStagger({20, 80}, 50, 350, 380);

// Save as's text and total for its progress window.
constexpr const char* kSaveAsProgressText = "Test";
constexpr uint32 kSaveAsProgressTotal = 100000;

// Read from the program's data file the first time a save chooser needs it.
TQRFileTypeList* SaveFileTypes()
{
    static std::unique_ptr<TQRFileTypeList> types;
    // A load that fails or gives an empty list is not kept, so the next caller tries again; a good
    // list is kept for the rest of the run.
    if (!types) {
        auto loaded = std::make_unique<TQRFileTypeList>();
        if (QRLoadFileTypes(kVLSaveFileTypes, *loaded) != kQRNoError || loaded->GetCount() == 0)
            return nullptr;
        types = std::move(loaded);
    }
    return types.get();
}

void Check(int32 error)
{
    if (error != kQRNoError)
        throw TQRException(error);
}

// Opened as a document's file: not left at the head of the chain, and never written by closing.
std::unique_ptr<TQRResourceFile> OpenDocumentFile(TQRFileBase* file, bool readWrite)
{
    RestoreResourceChainTop chain;
    auto opened = std::make_unique<TQRResourceFile>(file, readWrite, false);
    opened->SetUpdatesOnClose(false);
    return opened;
}

void ShowCodeAlert(const char* before, int32 code, const char* after)
{
    TQRHeapString text(before);
    TQRHeapString number;
    number.AssignNumber(code);
    text.Append(number);
    text.Append(TQRHeapString(after));
    GWShowAlert(text);
}

uint32 CaseFoldedType(TQRFourCC code)
{
    uint32 key = 0;
    // Takes the bytes from the highest to the lowest and builds the key in the same order, turning
    // a to z into capitals and leaving other bytes as they are. 'ab1 ' gives the same key as 'AB1
    // ', so codes that differ only in case compare as equal.
    for (int shift = 24; shift >= 0; shift -= 8) {
        uint32 c = (uint32(code) >> shift) & 0xFF;
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        key = (key << 8) | c;
    }
    return key;
}

} // namespace

int32 VLCompareTypeNodes(TVLDBNode* a, TVLDBNode* b)
{
    uint32 first = CaseFoldedType(a->GetKind());
    uint32 second = CaseFoldedType(b->GetKind());
    return second < first ? -1 : second > first ? 1 : 0;
}

// ---- The root ------------------------------------------------------------------------------

TVLRootNode::~TVLRootNode()
{
    CloseFile();
}

void TVLRootNode::SetName(const TQRString* name)
{
    // A null name reaches the base node alone, and the window keeps the title it has.
    TVLDBNode::SetName(name);
    if (name)
        fWindow.SetTitle(*name);
}

void TVLRootNode::Open(TQRFileBase* file, const TQRString& title)
{
    // Without a file this is an untitled document: the opening is skipped, and BuildTree leaves an
    // empty tree. With one, three ways are tried in turn: for writing, for writing after the user
    // agreed to unlock, and for reading.
    fFile = file;
    if (file) {
        try {
            // A file that opens for writing is not locked: only one that does not is looked at
            // (and a locked one offered for unlocking), which spares the common open a stat.
            std::unique_ptr<TQRResourceFile> opened = OpenDocumentFile(file, true);
            // A failed open shows itself by the object not being on the chain, not by an
            // exception, so that is asked after each attempt here.
            if (!opened->IsOnChain()) {
                opened.reset();
                TQRFileInfo info;
                Check(file->ReadInfo(info));
                bool triedUnlock = false;
                if (info.readOnly) {
                    TQRHeapString name;
                    file->GetName(name);
                    if (GWListAlert(kGWAlertStrings, kGWAlertLockedFile, name) == 0) {
                        info.readOnly = 0;
                        file->SetInfo(info);
                        triedUnlock = true;
                        opened = OpenDocumentFile(file, true);
                    }
                }
                // Reached with no open file in three cases: the file was not marked locked, the
                // user refused the unlocking, or the unlocked file still did not open for writing.
                // The alert below is for the last of these, where the user expects to be able to
                // save.
                if (!opened || !opened->IsOnChain()) {
                    opened.reset();
                    opened = OpenDocumentFile(file, false);
                    if (!opened->IsOnChain())
                        throw TQRException(kQRErrFailed);
                    fReadOnly = true;
                    if (triedUnlock)
                        GWShowAlert(TQRHeapString("This file is locked you will not be able to save any changes!"));
                }
            }
            // The list gets the same address that fResourceFile takes over on the next line;
            // moving the unique_ptr does not move the file object, so the entry stays valid.
            VLAddDocumentFile(opened.get());
            fResourceFile = std::move(opened);
        } catch (const TQRException& e) {
            fFile = nullptr;
            ShowCodeAlert("Could not continue because an error of type ", e.GetCode(), " occured.");
            // Reported: the caller adds no alert of its own.
            throw TQRException(kQRErrUserCancelled);
        }
    }
    // Set after the file has opened, so a failed open leaves name and title untouched.
    SetName(&title);
    BuildTree();
}

void TVLRootNode::BuildTree()
{
    // The old nodes go before the test for a file, so a document that has lost its file, or never
    // had one, ends with an empty tree instead of stale entries.
    DeleteChildren();
    TQRResourceFile* file = fResourceFile.get();
    if (!file)
        return;
    const int32 types = file->CountTypes();
    std::vector<TQRResourceFile::TListing> listings;
    // Types are numbered from 1 up to and including the count. Each new node is released to the
    // tree, which holds it from then on.
    for (int32 t = 1; t <= types; ++t) {
        TQRFourCC type = 0;
        Check(file->GetIndType(&type, t));
        Check(file->GetListings(type, listings));
        AddChild(VLNewListedType(type, listings).release());
    }
    SortChildren(VLCompareTypeNodes);
}

void TVLRootNode::CloseFile() noexcept
{
    // May be called again: the window's Destroy closes the file, and the destructor of the root
    // then finds nothing left to do.
    if (!fResourceFile)
        return;
    // Taken off the shared list first; the other order would leave a dangling pointer there for
    // the provider to call.
    VLRemoveDocumentFile(fResourceFile.get());
    fResourceFile.reset();
}

void TVLRootNode::Reopen() noexcept
{
    if (!fFile)
        return;
    // The old object is closed but kept alive, since its address is still the entry that
    // VLReplaceDocumentFile looks for. The reopened file thereby keeps the document's place in the
    // search order.
    TQRResourceFile* old = fResourceFile.get();
    if (old)
        old->Close();
    // Tried twice, as the core reopens a saved file: one failed allocation must not cut the
    // document from its file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            std::unique_ptr<TQRResourceFile> opened = OpenDocumentFile(fFile.Get(), !fReadOnly);
            // A file that no longer opens for writing is tried for reading. The read-only mark is
            // set just when that works, so if both opens fail the second attempt starts with
            // writing again.
            if (!opened->IsOnChain() && !fReadOnly) {
                opened = OpenDocumentFile(fFile.Get(), false);
                fReadOnly = opened->IsOnChain();
            }
            if (opened->IsOnChain()) {
                if (old)
                    VLReplaceDocumentFile(old, opened.get());
                else
                    VLAddDocumentFile(opened.get());
                // The assignment destroys the old file object, which is why the list was changed
                // first.
                fResourceFile = std::move(opened);
                return;
            }
        } catch (const TQRException&) {
        }
    }
    // The file stays on disk as it was; the document can no longer reach it.
    CloseFile();
}

void TVLRootNode::RemoveDeletedResources()
{
    for (const auto& [type, id] : fDeleted)
        Check(VLRemoveFromFile(*fResourceFile, type, id));
}

int32 TVLRootNode::SaveDB(TQRResourceFile*)
{
    // A document with a file that is not open has lost it in Reopen and cannot save. One without a
    // file is untitled and goes through SaveAs, which sets fResourceFile before it calls back
    // here, so the two do not call each other without end. The argument is not used.
    if (!fResourceFile)
        return fFile ? kQRErrCannotOpen : SaveAs();
    int32 error;
    try {
        // Deletions go first: a new resource may have taken the type and id of a deleted one, and
        // removing afterwards would take the new one out of the file.
        RemoveDeletedResources();
        error = TVLDBNode::SaveDB(fResourceFile.get());
        if (error == kQRNoError) {
            TGWProgressTask progress(false);
            error = fResourceFile->Update(&progress);
        }
    } catch (const TQRException& e) {
        error = e.GetCode();
    }
    // The list of deletions is kept on this path, because the map read again by Reopen still has
    // those resources and the next save must remove them again.
    if (error != kQRNoError) {
        // The map holds a part of the save: it is read from the untouched file again.
        EndSave(false);
        Reopen();
        return error;
    }
    fDeleted.clear();
    EndSave(true);
    return kQRNoError;
}

bool TVLRootNode::ChooseSaveFile(TQRFileBase& target)
{
    TQRFileTypeList* types = SaveFileTypes();
    if (!types)
        throw TQRException(kQRErrInternal, 0, "VLDocument", __LINE__);
    // Goes round until the user cancels, which gives false, or a name can stand. SetFileType may
    // change the path: if "Icons" becomes "Icons.abc" and such a file exists, the user never
    // agreed to replace it, so the chooser opens again.
    for (;;) {
        TQRFourCC type = kQRTypeResourceFile;
        if (!QRSaveFileDialog(TQRHeapString("Save Resource File"), TQRHeapString("Save As:"), &target, types, type,
                              nullptr, nullptr, nullptr, nullptr))
            return false;
        // Copied before SetFileType, since the comparison below needs the path as it was chosen.
        TQRHeapString chosen(target.GetPathText());
        Check(target.SetFileType(kQRTypeResourceFile));
        // A name that the extension turned into another existing file's is asked about again.
        if (target.GetPathText().Equals(chosen) || !target.Exists())
            return true;
    }
}

int32 TVLRootNode::SaveAs()
{
    // A document whose file could not be opened again has nothing whole to copy.
    if (fFile && !fResourceFile)
        return kQRErrCannotOpen;
    try {
        TQRCountedPtr<TQRFileBase> target;
        QRNewFile(target);
        // The target starts out as the document's present file, so the chooser has its name and
        // place to begin from. An untitled document has none to give.
        if (fFile)
            Check(target->SetFrom(*fFile.Get()));
        if (!ChooseSaveFile(*target.Get()))
            return kQRErrUserCancelled;
        // Choosing the document's own file is a plain save; going on would copy the file onto
        // itself.
        if (fFile && target->IsSameFile(*fFile.Get()))
            return SaveDB(nullptr);
        return SaveAsInto(*target.Get());
    } catch (const TQRException& e) {
        // Failures leave here as codes, as they do from SaveDB, so DoFileCommand reports both in
        // one way.
        return e.GetCode();
    }
}

int32 TVLRootNode::SaveAsInto(TQRFileBase& target)
{
    // The old file is brought up to date and copied whole. Changes still waiting in the tree are
    // not part of that copy; they go into the new file with the SaveDB below, once fResourceFile
    // points to it.
    if (fResourceFile) {
        TGWProgressTask progress(false);
        Check(progress.Begin(kSaveAsProgressText, kSaveAsProgressTotal));
        Check(progress.Advance(1));
        Check(fResourceFile->Update(&progress));
        Check(fFile->CopyTo(target));
    } else {
        // An untitled document has nothing to copy, so an empty resource file is made for SaveDB
        // to fill.
        Check(QRCreateResourceFile(&target, kVLCreator, kQRTypeResourceFile));
    }
    Check(target.SetFileType(kQRTypeResourceFile));
    // The old file stays the document's until the new one is open.
    std::unique_ptr<TQRResourceFile> opened = OpenDocumentFile(&target, true);
    if (!opened->IsOnChain())
        throw TQRException(kQRErrInternal);
    if (fResourceFile)
        VLReplaceDocumentFile(fResourceFile.get(), opened.get());
    else
        VLAddDocumentFile(opened.get());
    fResourceFile = std::move(opened);
    // Must be set before SaveDB: if that fails, Reopen reads from fFile, which by then has to be
    // the new file and not the old one.
    fFile = &target;
    fReadOnly = false;
    int32 error = SaveDB(nullptr);
    // Done whether or not the save worked, because the new file is the document's from here on.
    // The error goes back to the caller.
    SetName(&target.GetPathText());
    return error;
}

void TVLRootNode::Revert()
{
    if (!fFile)
        return;
    // Counts at 0 first, so that closing the editors takes nothing from them.
    ClearModified();
    // Editors go before the nodes, since they work on entries that DeleteChildren destroys. If
    // Reopen then fails, fResourceFile is null and BuildTree leaves the tree empty.
    CloseEditors();
    DeleteChildren();
    fDeleted.clear();
    Reopen();
    BuildTree();
}

bool TVLRootNode::IsModified(int32 mask)
{
    // A deleted resource has no node left to carry a changed mark, so waiting deletions count as a
    // change by themselves.
    return !fDeleted.empty() || TVLDBNode::IsModified(mask);
}

void TVLRootNode::AddDeleted(TQRFourCC type, int32 id)
{
    fDeleted.emplace_back(type, id);
}

void TVLRootNode::ReserveDeleted(uint32 more)
{
    // Room is made beforehand so that the AddDeleted calls that follow need no allocation and
    // cannot stop a deletion halfway. It may be more than needed, as resources not yet in the file
    // are not added.
    fDeleted.reserve(fDeleted.size() + more);
}

// ---- The window ----------------------------------------------------------------------------

namespace {

template <size_t N>
void LoadImages(const std::array<int16, N>& ids, std::array<TQRCountedPtr<TQRUIImage>, N>& out, int32 line)
{
    // The line number is the caller's, so the exception tells which of the two image sets lacked
    // an image.
    for (size_t i = 0; i < N; ++i) {
        QRGetUIImage(ids[i], out[i]);
        if (!out[i])
            throw TQRException(kQRErrInternal, 0, "VLDocument", line);
    }
}

} // namespace

// The root keeps a reference to its window because naming the root also sets the window's title.
TVLWindow::TVLWindow() : fRoot(*this) {}

TVLWindow::~TVLWindow() = default;

void TVLWindow::Create(TQRCountedPtr<TVLWindow>& out)
{
    out.Adopt(new TVLWindow);
}

const char* TVLWindow::GetClassName() const
{
    return kVLWindowClassName;
}

void TVLWindow::AfterRead(TQRStream& stream)
{
    // The base class goes first so that the child parts are there to be looked up. From here until
    // Detach the part pointers are set; SetupMenus tests one of them for that reason.
    TGWWindoidPart::AfterRead(stream);
    fSaveButton = VLRequiredPart<TGWLeafPart>(*this, kVLPartSave, "VLDocument", __LINE__);
    fRevertButton = VLRequiredPart<TGWLeafPart>(*this, kVLPartRevert, "VLDocument", __LINE__);
    fTypeList = VLRequiredPart<TGWListPart>(*this, kVLPartTypeList, "VLDocument", __LINE__);
    fTypeBox = VLRequiredPart<TGWLeafPart>(*this, kVLPartTypeBox, "VLDocument", __LINE__);
    fResourceList = VLRequiredPart<TGWListPart>(*this, kVLPartResourceList, "VLDocument", __LINE__);
    fTypeCount = VLRequiredPart<TGWStaticTextPart>(*this, kVLPartTypeCount, "VLDocument", __LINE__);
    fLockImage = VLRequiredPart<TGWImagePart>(*this, kVLPartLock, "VLDocument", __LINE__);
    LoadImages(kVLStateImages, fStateImages, __LINE__);
    LoadImages(kVLAttributeImages, fAttributeImages, __LINE__);
    VLLoadSizeSuffixes(fSizeSuffixes);
    // Read while the data file's chain is in force; a list that cannot be had fails the
    // save as that needs it.
    SaveFileTypes();
}

void TVLWindow::Open(TQRFileBase* file, const TQRString& title)
{
    // The tree must exist before ShowTypes counts its rows. If this throws, the lists are left
    // alone and TVLDocument::New discards the whole document.
    fRoot.Open(file, title);
    if (fRoot.IsReadOnly())
        fLockImage->SetImageID(kVLLockImage);
    ShowTypes();
    SetTargetHandler(fTypeList.Get());
    // The window gets its final height before PlaceWindow positions it.
    GrowToTypes();
    PlaceWindow();
}

void TVLWindow::Revert()
{
    // The root has new nodes now, so both lists are filled again from nothing, even if the number
    // of types is the same.
    fRoot.Revert();
    ShowTypes();
}

void TVLWindow::ShowTypes()
{
    // In the RemoveRows calls here a count of -1 from row 0 empties the list. Rows carry no data
    // of their own: drawing looks up the node by row number, so the count of children is what the
    // list needs.
    const int32 types = int32(fRoot.CountChildren());
    // An empty list (a fresh window's) has its height already; the insertion fits it anyway.
    if (fTypeList->GetRowCount() != 0)
        fTypeList->RemoveRows(0, -1, false);
    Check(fTypeList->InsertRows(0, types, false));
    // The rows are new: whatever row is selected now is shown afresh. The list empties first,
    // so that the selection's message fills it once.
    fSelectedType = -1;
    fResourceList->RemoveRows(0, -1, true);
    if (types > 0)
        fTypeList->SetRowSelected(0, true, false);
    fTypeList->Invalidate();
    TQRHeapString count;
    count.AssignNumber(types);
    fTypeCount->SetText(count);
    // Without a handler the message went nowhere.
    SelectType();
}

void VLLoadSizeSuffixes(TVLSizeSuffixes& out)
{
    // Slot 0 comes from string 2, slot 1 from string 3, and so on, which matches the "suffix - 2"
    // in VLFormatSize. A string that cannot be read becomes empty, and sizes then show as bare
    // numbers.
    for (size_t i = 0; i < out.size(); ++i) {
        if (QRGetIndString(out[i], kVLSizeSuffixes, int32(i) + 2) != 0)
            out[i].AssignCString("");
    }
}

void VLFormatSize(int32 size, TQRString& out)
{
    // Reads the suffix strings on each call. The window's rows use the other overload with the set
    // loaded in AfterRead, so that drawing does not look them up every time.
    TVLSizeSuffixes suffixes;
    VLLoadSizeSuffixes(suffixes);
    VLFormatSize(size, suffixes, out);
}

void VLFormatSize(int32 size, const TVLSizeSuffixes& suffixes, TQRString& out)
{
    struct TUnit {
        int32 below;
        int32 shift;
        int32 suffix;
    };
    // The first limit above the size decides. 10239 is written as it is; 10240 becomes 10240 >> 10
    // = 10 with suffix slot 0; 1048576 becomes 1 with slot 1; from 1 << 30 on no limit fits, and
    // the starting values give 1 with slot 2. The shift drops the remainder, so 20479 shows as 19.
    static constexpr TUnit kUnits[] = {{10240, 0, 0}, {1 << 20, 10, 2}, {1 << 30, 20, 3}};
    int32 shift = 30, suffix = 4;
    for (const TUnit& unit : kUnits) {
        if (size < unit.below) {
            shift = unit.shift;
            suffix = unit.suffix;
            break;
        }
    }
    out.AssignNumber(size >> shift);
    if (suffix != 0)
        out.Append(suffixes[size_t(suffix - 2)]);
}

int32 VLModifierEditorChoice() noexcept
{
    const TQRKeyModifiers& keys = QRKeyModifiers();
    // Control wins when both keys are down.
    if (keys.control)
        return kVLEditorTextual;
    return keys.option ? kVLEditorHex : kVLEditorOwn;
}

TVLDBNode* TVLWindow::GetSelectedTypeNode() const noexcept
{
    // Covers both no selection, which is -1, and a row beyond the tree's present children. Callers
    // take null as "no type shown".
    if (fSelectedType < 0 || uint32(fSelectedType) >= fRoot.CountChildren())
        return nullptr;
    return fRoot.ChildAt(uint32(fSelectedType));
}

void TVLWindow::GetSelectedEntries(std::vector<TVLDBResource*>& out) const
{
    out.clear();
    TVLDBNode* type = GetSelectedTypeNode();
    if (!type)
        return;
    // FindNextSelected starts looking at the given row and moves it to the one found. With rows 1
    // and 4 selected, row goes 0 to 1, is raised to 2, goes to 4, is raised to 5, and the search
    // ends. The entries therefore come out in row order.
    for (int32 row = 0; fResourceList->FindNextSelected(row); ++row) {
        if (uint32(row) >= type->CountChildren())
            break;
        out.push_back(static_cast<TVLDBResource*>(type->ChildAt(uint32(row))));
    }
}

namespace {

constexpr TQRRGB48 kVLRowFrameColor = {0x9999, 0x9999, 0x9999};

// A row's texts but the name: a code, or a number with a size suffix, held without an
// allocation.
using TRowText = TQRFixedString<11 + 255>;

void DrawRowText(TQRPort& port, const TQRRect& cell, int32 left, int32 right, const TQRString& text, int32 align)
{
    // Left and right are offsets from the cell's left edge: 16 and 60 in a cell starting at 5 give
    // a box from 21 to 65.
    const TQRRect box = {cell.left + left, cell.top, cell.left + right, cell.bottom};
    port.DrawText(box, text, align | kQRTruncateEnd, kQRTextSingleLine | kQRTextCenteredLine);
}

void SetStandardFont(TQRPort& port)
{
    TQRFontSpec font;
    font.SetStandardIndex(kVLRowStandardFont);
    port.SetFont(font);
}

// The pen's colour, put back when the row is drawn.
class TRowPenColor {
public:
    explicit TRowPenColor(TQRPort& port) : fPort(port) { port.GetPenColor(fColor); }
    TRowPenColor(const TRowPenColor&) = delete;
    TRowPenColor& operator=(const TRowPenColor&) = delete;
    ~TRowPenColor() { fPort.SetPenColor(fColor); }

private:
    TQRPort& fPort;
    TQRRGB48 fColor;
};

bool HasOwnDescriptor(TQRFourCC type)
{
    // The lookup hands back the default descriptor for a type without one of its own, so comparing
    // the pointers tells them apart. With no default at all the answer is false.
    TVLEditorDescriptor* standard = VLGetDefaultEditorDescriptor();
    return standard && VLFindEditorDescriptor(type) != standard;
}

} // namespace

void TVLWindow::DrawTypeRow(const TGWListNotification& row)
{
    TVLDBNode* type = fRoot.ChildAt(uint32(row.row));
    if (!type)
        return;
    // Only the font changes, and only for the code: text draws leave the rest of the port.
    TQRPort& port = *row.port.Get();
    const TQRRect& cell = row.rect;
    const TQRFourCC code = type->GetKind();
    // The highest byte is the first character, so 0x54455854 reads TEXT; the last 0 ends the C
    // string.
    const char chars[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    TRowText text(chars);
    if (HasOwnDescriptor(code)) {
        TQRTextState font(port);
        SetStandardFont(port);
        DrawRowText(port, cell, 16, 60, text, kQRAlignLeft);
    } else {
        DrawRowText(port, cell, 16, 60, text, kQRAlignLeft);
    }
    // One text buffer serves the three columns in turn, so each has to be drawn before the next
    // value is put in: the code from 16, the number of resources from 60, and the total size flush
    // right, 2 short of the edge.
    text.AssignNumber(int32(type->CountChildren()));
    DrawRowText(port, cell, 60, cell.Width(), text, kQRAlignLeft);
    VLFormatSize(type->ChildSizeTotal(), fSizeSuffixes, text);
    DrawRowText(port, cell, 0, cell.Width() - 2, text, kQRAlignRight);
}

void TVLWindow::DrawResourceRow(const TGWListNotification& row)
{
    // Children of this list belong to the type in fSelectedType, so a row can only be drawn while
    // that agrees with the rows inserted. A row without a child is left blank.
    TVLDBNode* type = GetSelectedTypeNode();
    if (!type || uint32(row.row) >= type->CountChildren())
        return;
    auto* entry = static_cast<TVLDBResource*>(type->ChildAt(uint32(row.row)));
    TQRPort& port = *row.port.Get();
    // Images, lines and text leave the port as they find it but for the pen's colour and
    // the id's font, which are put back.
    TRowPenColor keep(port);
    const TQRRect& cell = row.rect;
    const int32 middle = (cell.top + cell.bottom) / 2;
    // Index into the state images: 2 for an open editor with changes, 1 for an open editor
    // without, 0 for changes with no editor open, and -1 for no image.
    int32 state = -1;
    if (entry->GetEditor())
        state = entry->IsModified(0) ? 2 : 1;
    else if (entry->IsModified(0))
        state = 0;
    if (state >= 0 && fStateImages[uint32(state)]) {
        const TQRRect& bounds = fStateImages[uint32(state)]->GetBounds();
        // Centred in the first 26 units of the row: an image 16 wide starts at (26 - 16) / 2 = 5.
        const int32 left = cell.left + (26 - bounds.Width()) / 2, top = middle - bounds.Height() / 2;
        const TQRRect place = {left, top, left + bounds.Width(), top + bounds.Height()};
        fStateImages[uint32(state)]->DrawToPort(port, place, bounds, 0, 0.0f, nullptr, nullptr);
    }
    port.SetPenColor(row.selected && row.windowActive && row.focused ? GWListHiliteColor : kVLRowFrameColor);
    // The frame runs from 24 to 110 and is split at 70: attribute images to the left, the size to
    // the right. The id follows up to 166 and the name starts at 172, so a change to one of these
    // offsets affects its neighbours.
    port.FrameRect({cell.left + 24, cell.top + 1, cell.left + 110, cell.bottom - 1});
    port.DrawLine(cell.left + 70, cell.top + 1, cell.left + 70, cell.bottom - 2);
    for (uint32 i = 0; i < kVLAttributeImageBits.size(); ++i) {
        TQRUIImage* image = fAttributeImages[i].Get();
        if (!image || (entry->GetAttributes() & kVLAttributeImageBits[i]) == 0)
            continue;
        const TQRRect& bounds = image->GetBounds();
        // The place depends on the bit and not on how many images came before: index 0 is at 26,
        // index 2 at 44. A bit that is off leaves a gap, and the same attribute lines up from row
        // to row.
        const int32 left = cell.left + 26 + 9 * int32(i), top = middle - 8;
        image->DrawToPort(port, {left, top, left + bounds.Width(), top + bounds.Height()}, bounds, 0, 0.0f,
                          nullptr, nullptr);
    }
    TRowText text;
    VLFormatSize(entry->GetSize(), fSizeSuffixes, text);
    DrawRowText(port, cell, 70, 108, text, kQRAlignRight);
    text.AssignNumber(entry->GetID());
    {
        // The scope ends before the name is drawn, so the standard font applies to the id alone.
        TQRTextState font(port);
        SetStandardFont(port);
        DrawRowText(port, cell, 110, 166, text, kQRAlignRight);
    }
    if (const TQRString* name = entry->GetName())
        DrawRowText(port, cell, 172, cell.Width(), *name, kQRAlignLeft);
}

// A click on the save or revert button has to pass the same conditions as the menu item, so the
// menus are set up afresh and asked, instead of the conditions being written a second time.
void TVLWindow::SendEnabledCommand(int32 command)
{
    // From nothing enabled, as the application brings its menus up to date: an enabling left
    // from an earlier state must not let the command through.
    QRDisableAllMenus();
    UpdateMenus();
    QREnableAllMenus();
    if (QRIsMenuCommandEnabled(command))
        DispatchCommand(command);
}

void TVLWindow::OpenEditors(const std::vector<TVLDBResource*>& entries)
{
    auto* document = dynamic_cast<TGWDocument*>(GetNextHandler());
    // Read once, so that the entries of one request open in the same kind of editor even if the
    // key is let go meanwhile.
    const int32 choice = VLModifierEditorChoice();
    for (TVLDBResource* entry : entries)
        Check(entry->OpenEditor(document, fRoot.GetResourceFile(), choice));
    fResourceList->Invalidate();
}

bool TVLWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    IGWHandler* save = fSaveButton.Get();
    IGWHandler* revert = fRevertButton.Get();
    IGWHandler* types = fTypeList.Get();
    IGWHandler* resources = fResourceList.Get();
    if (type == kGWMsgActivated && sender) {
        if (sender == save)
            SendEnabledCommand(kGWCmdSave);
        else if (sender == revert)
            SendEnabledCommand(kGWCmdRevert);
        else if (sender == types)
            SelectType();
        else
            return TGWWindoidPart::HandleMessage(type, sender, data);
        return true;
    }
    if (type == kVLMsgIgnored)
        return true;
    // Here data is the closing editor itself. The message can also come by way of the document,
    // which passes it on.
    if (type == kVLMsgEditorClosed && data) {
        EditorClosed(*static_cast<TVLEditor*>(data));
        return true;
    }
    if (type == kGWMsgListRow && (sender == types || sender == resources)) {
        const auto& row = *static_cast<TGWListNotification*>(data);
        if (row.kind == kGWListDrawRow || row.kind == kGWListDrawHilite) {
            if (sender == types)
                DrawTypeRow(row);
            else
                DrawResourceRow(row);
        } else if (row.kind == kGWListDoubleClick && sender == resources) {
            // A double click opens the row it hit, whatever else is selected; the Return handling
            // in HandleKeyDown takes the whole selection.
            TVLDBNode* node = GetSelectedTypeNode();
            if (node && uint32(row.row) < node->CountChildren())
                OpenEditors({static_cast<TVLDBResource*>(node->ChildAt(uint32(row.row)))});
        }
        return true;
    }
    return TGWWindoidPart::HandleMessage(type, sender, data);
}

void TVLWindow::EditorClosed(TVLEditor& editor)
{
    // An editor that was told to forget its entry, as after a deletion, has nothing to report.
    if (TVLDBResource* entry = editor.GetEntry())
        EditorEnded(entry, &editor);
}

void TVLWindow::EditorEnded(TVLDBResource* entry, TVLEditor* editor)
{
    for (uint32 t = 0; t < fRoot.CountChildren(); ++t) {
        TVLDBNode* type = fRoot.ChildAt(t);
        uint32 row = 0;
        // Finds the type that holds the entry and notes its row before anything is removed. An
        // entry that is in no type passes through the loop without being touched, so a resource
        // already taken out of the tree is not deleted twice.
        if (!type->IndexOf(entry, row))
            continue;
        const bool shown = int32(t) == fSelectedType;
        // With bytes in memory or a copy in the file the resource stays. Otherwise it was new and
        // its editor ended without giving it bytes, so it is dropped from tree and list.
        if (entry->GetData() || entry->IsInFile()) {
            if (shown)
                fResourceList->Invalidate();
        } else {
            type->RemoveChild(entry);
            // Both links between editor and entry are cut before the delete, so neither side
            // reaches for the other afterwards.
            if (editor)
                editor->ForgetEntry();
            entry->ForgetEditor();
            delete entry;
            type->SortChildren(VLCompareResourceIds);
            if (shown)
                fResourceList->RemoveRows(int32(row), 1, true);
        }
        break;
    }
    if (fSelectedType >= 0)
        fTypeList->Invalidate();
}

void TVLWindow::CountChange(int32 command)
{
    RedrawLists();
    TGWWindoidPart::CountChange(command);
}

void TVLWindow::RedrawLists()
{
    fTypeList->Invalidate();
    fResourceList->Invalidate();
}

bool TVLWindow::HandleKeyDown(TQREvent& event)
{
    // Opening needs no writable file, so a read-only window allows it too; it asks only that the
    // resource list is the target and a type is shown.
    if ((event.charCode == 3 || event.charCode == 13) && fResourceList->IsCurrentTarget() && GetSelectedTypeNode()) {
        std::vector<TVLDBResource*> entries;
        GetSelectedEntries(entries);
        OpenEditors(entries);
        return true;
    }
    // The delete keys obey clear's conditions: a read-only window, or the type list as the
    // target, must not delete what the resource list still has selected.
    if ((event.charCode == 8 || event.charCode == 27) && CanChangeSelection()) {
        DeleteSelection();
        return true;
    }
    return TGWWindoidPart::HandleKeyDown(event);
}

// ---- The commands --------------------------------------------------------------------------

TVLResourceScrap& VLGetResourceScrap() noexcept
{
    // One scrap serves the windows of the whole program, so a cut in one document can be pasted in
    // another. It holds its own copies of the bytes and does not depend on the source staying
    // open.
    static TVLResourceScrap scrap;
    return scrap;
}

TGWDocument* TVLWindow::GetDocument() noexcept
{
    return dynamic_cast<TGWDocument*>(GetNextHandler());
}

bool TVLWindow::HasSelectedResource() noexcept
{
    int32 row = 0;
    return GetSelectedTypeNode() && fResourceList->FindNextSelected(row);
}

bool TVLWindow::CanChangeSelection() noexcept
{
    return fResourceList->IsCurrentTarget() && !fRoot.IsReadOnly() && HasSelectedResource();
}

void TVLWindow::SetupMenus()
{
    // Before AfterRead and after Detach the parts are null, and the conditions below could not be
    // asked.
    if (!fResourceList) {
        TGWWindoidPart::SetupMenus();
        return;
    }
    const bool resourceTarget = fResourceList->IsCurrentTarget();
    const bool typeTarget = fTypeList->IsCurrentTarget();
    const bool writable = !fRoot.IsReadOnly();
    const bool selection = resourceTarget && HasSelectedResource();
    int32 typeRow = 0;
    const bool typeSelection = typeTarget && fTypeList->FindNextSelected(typeRow);
    // Commands that change the file ask for a writable one, while copying, the info dialog,
    // re-encoding and the export do not. Save also needs something to have changed, and paste a
    // filled scrap.
    const std::pair<int32, bool> commands[] = {
        {kGWCmdSave, writable && fRoot.IsModified(0)},
        {kGWCmdCopy, selection},
        {kVLCmdSelectAll, resourceTarget},
        {kGWCmdPaste, resourceTarget && writable && !VLGetResourceScrap().empty()},
        {kGWCmdCut, selection && writable},
        {kVLCmdClear, selection && writable},
        {kVLCmdDuplicate, selection && writable},
        {kVLCmdResourceInfo, selection},
        {kVLCmdNewResource, writable},
        {kVLCmdReencode, typeSelection || selection},
        {kVLCmdExportStrings, true},
        {kVLCmdNoEffect, true},
    };
    // A false row is passed over and not disabled, so this relies on the menus having been
    // disabled beforehand.
    for (const auto& [command, enabled] : commands) {
        if (enabled)
            QREnableMenuCommand(command, true);
    }
    TGWWindoidPart::SetupMenus();
}

bool TVLWindow::DoCommand(int32 command)
{
    switch (command) {
    case kGWCmdCut:
        // What could not be copied stays, so that the cut loses nothing.
        if (CopySelection(VLGetResourceScrap()))
            DeleteSelection();
        return true;
    case kGWCmdCopy:
        CopySelection(VLGetResourceScrap());
        return true;
    case kGWCmdPaste:
        PasteScrap(VLGetResourceScrap());
        return true;
    case kVLCmdClear:
        DeleteSelection();
        return true;
    case kVLCmdSelectAll:
        fResourceList->SelectAll(true, true);
        return true;
    case kVLCmdDuplicate:
        Duplicate();
        return true;
    case kVLCmdNewResource:
        NewResource();
        return true;
    case kVLCmdResourceInfo:
        ResourceInfo();
        return true;
    case kVLCmdReencode:
        ReencodeSelection();
        return true;
    case kVLCmdExportStrings:
        ExportStrings();
        return true;
    case kVLCmdNoEffect:
        return true;
    default:
        return TGWWindoidPart::DoCommand(command);
    }
}

bool TVLWindow::CopySelection(TVLResourceScrap& scrap)
{
    std::vector<TVLDBResource*> entries;
    GetSelectedEntries(entries);
    // With nothing selected the scrap keeps what it had, and the answer is true because nothing
    // was missed.
    if (entries.empty())
        return true;
    scrap.clear();
    bool complete = true;
    for (TVLDBResource* entry : entries) {
        // Bytes only an editor holds are not asked for: the resource is copied as last taken.
        if (!entry->GetData() && !entry->IsInFile())
            continue;
        // LoadData notes in these two what it brought in, and DropLoadedData gets them back after
        // success and failure alike. Bytes that were already in memory before the copy thereby
        // stay there.
        bool loaded = false, created = false;
        try {
            Check(entry->LoadData(fRoot.GetResourceFile(), loaded, created));
            TVLResourceScrapEntry copy;
            copy.type = entry->GetKind();
            copy.id = entry->GetID();
            // The changed bit describes the source entry's state, not the resource, so the copy
            // goes without it.
            copy.attributes = entry->GetAttributes() & ~kVLAttrChanged;
            if (const TQRString* name = entry->GetName())
                copy.name = *name;
            copy.size = entry->GetSize();
            copy.data.reset(VLCopyBytes(entry->GetData(), copy.size));
            scrap.push_back(std::move(copy));
        } catch (const TQRException&) {
            complete = false;
        }
        entry->DropLoadedData(loaded, created);
    }
    if (!complete)
        GWShowAlert(TQRHeapString("Not all selected resources could be copied."));
    return complete;
}

void TVLWindow::PasteScrap(const TVLResourceScrap& scrap)
{
    if (scrap.empty())
        return;
    fResourceList->SelectAll(false, false);
    try {
        bool first = true;
        for (const TVLResourceScrapEntry& item : scrap) {
            uint8* bytes = nullptr;
            try {
                // Each paste makes a fresh copy because the new entry will own its bytes, and the
                // scrap must remain good for another paste. An item whose copy fails is skipped
                // and the rest go on.
                bytes = VLCopyBytes(item.data.get(), item.size);
            } catch (const TQRException&) {
                continue;
            }
            // The bytes belong to AddNewResource from this call on, also when it returns null, so
            // there is nothing to free here.
            TVLDBResource* entry = AddNewResource(item.type, item.id, item.attributes, item.size,
                                                  item.name.IsEmpty() ? nullptr : &item.name, bytes, false);
            if (!entry)
                continue;
            // Looked up after the adding, which may just have created the type; with an entry
            // returned, the type exists.
            TVLDBNode* type = fRoot.FindChildByKind(item.type);
            // The first pasted entry switches the lists to its type and replaces the selection.
            // Later ones of that type are added to it; those of other types are pasted but cannot
            // be selected, as one type is shown at a time.
            if (first) {
                SelectEntries(*type, {entry});
                first = false;
            } else if (GetSelectedTypeNode() == type) {
                uint32 row = 0;
                type->IndexOf(entry, row);
                fResourceList->SetRowSelected(int32(row), true, false);
            }
        }
    } catch (const TQRException&) {
        GWShowAlert(TQRHeapString("Error pasting the resource scrap."));
    }
    RedrawLists();
}

void TVLWindow::Duplicate()
{
    // A local scrap leaves the shared one as it was. The originals still hold their ids, so
    // AddNewResource finds new ones for the copies.
    TVLResourceScrap copies;
    CopySelection(copies);
    PasteScrap(copies);
}

int32 TVLWindow::IndexOfType(const TVLDBNode& type) const noexcept
{
    uint32 index = 0;
    return fRoot.IndexOf(&type, index) ? int32(index) : -1;
}

TVLDBNode& TVLWindow::TypeNode(TQRFourCC type)
{
    if (TVLDBNode* node = fRoot.FindChildByKind(type))
        return *node;
    auto* node = new TVLDBNode(type);
    fRoot.AddChild(node);
    fRoot.SortChildren(VLCompareTypeNodes);
    // The place after sorting is also the list row to insert. With row 2 shown, a new type at row
    // 1 makes fSelectedType 3, while one at row 3 leaves it at 2.
    const int32 row = IndexOfType(*node);
    // If the list cannot take the row, the node is taken out again, so that rows and children
    // still match when the exception leaves.
    if (int32 error = fTypeList->InsertRows(row, 1, true)) {
        fRoot.RemoveChild(node);
        delete node;
        throw TQRException(error);
    }
    // The shown type's row moved down with the rows after it.
    if (fSelectedType >= row)
        ++fSelectedType;
    TQRHeapString count;
    count.AssignNumber(int32(fRoot.CountChildren()));
    fTypeCount->SetText(count);
    return *node;
}

TVLDBResource* TVLWindow::AddNewResource(TQRFourCC type, int32 id, int32 attributes, int32 size,
                                         const TQRString* name, uint8* bytes, bool select)
{
    // Takes the bytes before anything can throw, so they are freed on each failing path until the
    // entry has them. Null is fine for a resource without bytes yet.
    TQROwnedBlock owned(bytes);
    try {
        TVLDBNode& node = TypeNode(type);
        const bool storable = id >= kVLMinResourceID && id <= kVLMaxResourceID;
        // An id that is in range but taken starts the search at itself; one out of range, such as
        // 40000, starts it at kVLFirstNewID. A negative answer means that no id was found.
        if (!storable || !node.IsIdFree(id, nullptr)) {
            id = node.UniqueId(storable ? id : kVLFirstNewID, 0, kVLMaxResourceID);
            if (id < 0)
                throw TQRException(kQRErrFailed);
        }
        auto* entry = new TVLDBResource(type, id, id, attributes & ~kVLAttrChanged, size,
                                        static_cast<uint8*>(owned.get()), name && !name->IsEmpty() ? name : nullptr,
                                        false);
        // Let go once the entry exists. Earlier, a failing allocation of the entry would leak the
        // bytes; later, a failure below would free them twice.
        owned.release();
        entry->SetModified(true);
        // A list row is needed only if this type is on show; for another type the rows are made
        // from its children when it gets selected.
        const bool shown = GetSelectedTypeNode() == &node;
        node.AddChild(entry);
        node.SortChildren(VLCompareResourceIds);
        if (shown) {
            uint32 row = 0;
            node.IndexOf(entry, row);
            // The same undoing as for a type: the entry leaves the tree before the error goes on,
            // so no child is without its row.
            if (int32 error = fResourceList->InsertRows(int32(row), 1, true)) {
                node.RemoveChild(entry);
                delete entry;
                throw TQRException(error);
            }
        }
        CountChange(kVLChangeAdd);
        if (select)
            SelectEntries(node, {entry});
        return entry;
    } catch (const TQRException&) {
        GWShowAlert(TQRHeapString("AddNewResource() failed."));
        return nullptr;
    }
}

void TVLWindow::SelectEntries(TVLDBNode& type, const std::vector<TVLDBResource*>& entries)
{
    const int32 typeRow = IndexOfType(type);
    fTypeList->SelectAll(false, false);
    fTypeList->SetRowSelected(typeRow, true, false);
    fTypeList->RevealRow(typeRow, false);
    // Called directly so that the resource rows of this type are in place before rows are selected
    // among them; if the type is already shown it does nothing.
    SelectType();
    fResourceList->SelectAll(false, false);
    for (TVLDBResource* entry : entries) {
        uint32 row = 0;
        if (!type.IndexOf(entry, row))
            continue;
        fResourceList->SetRowSelected(int32(row), true, false);
        fResourceList->RevealRow(int32(row), false);
    }
    RedrawLists();
}

TQRResourceFile* TVLWindow::GetDataChain() const noexcept
{
    return fDataChain ? fDataChain : QRGetResourceChainHead();
}

void TVLWindow::NewResource()
{
    try {
        // The dialogs are found through the chain the window was loaded from, not through whatever
        // file heads the chain at the moment. The scope puts the head back.
        RestoreResourceChainTop chain(GetDataChain());
        TVLDBNode* shown = GetSelectedTypeNode();
        TQRFourCC type = 0;
        int32 id = kVLFirstNewID;
        TQRString255 name;
        int32 attributes = 0;
        // With the type list as target, or no type shown, the dialog asks for everything. With the
        // resource list as target the shown type and a free id are taken without asking. Any other
        // target does nothing.
        if (fTypeList->IsCurrentTarget() || !shown) {
            TQRCountedPtr<TVLNewDlg> dialog;
            VLLoadNewDialog(type, id, name, attributes, dialog);
            if (!RunAndClose(*dialog.Get(), [&] {
                    int32 button = 0;
                    return dialog->RunModal(button);
                }))
                return;
        } else if (fResourceList->IsCurrentTarget()) {
            type = shown->GetKind();
            id = shown->UniqueId(kVLFirstNewID, 0, kVLMaxResourceID);
        } else {
            return;
        }
        // The entry starts with no bytes and size 0; the editor opened next is what gives it some.
        // If that editor closes without doing so, EditorEnded removes the entry again.
        TVLDBResource* entry = AddNewResource(type, id, attributes, 0, &name, nullptr, true);
        // AddNewResource has already shown its alert, so this leaves without a second one.
        if (!entry)
            return;
        if (int32 error = entry->OpenEditor(GetDocument(), fRoot.GetResourceFile(), kVLEditorOwn)) {
            // Without an editor the new entry has no bytes: it goes again.
            EditorEnded(entry, nullptr);
            throw TQRException(error);
        }
    } catch (const TQRException&) {
        GWShowAlert(TQRHeapString("NewResource() failed."));
    }
}

bool TVLWindow::RunAndClose(TGWDialogoidPart& dialog, const std::function<bool()>& run)
{
    bool accepted = false;
    // The dialog must be closed on both ways out, and the exception goes on to the caller's alert.
    try {
        accepted = run();
    } catch (const TQRException&) {
        dialog.CloseDialog();
        throw;
    }
    dialog.CloseDialog();
    return accepted;
}

void TVLWindow::ResourceInfo()
{
    std::vector<TVLDBResource*> entries;
    GetSelectedEntries(entries);
    TVLDBNode* type = GetSelectedTypeNode();
    if (!type)
        return;
    try {
        // One dialog for each selected resource in turn; cancelling one goes on to the next.
        for (TVLDBResource* entry : entries) {
            int32 id = entry->GetID();
            int32 attributes = entry->GetAttributes();
            TQRString255 name;
            if (const TQRString* old = entry->GetName())
                name = *old;
            RestoreResourceChainTop chain(GetDataChain());
            TQRCountedPtr<TVLInfoDlg> dialog;
            VLLoadInfoDialog(dialog);
            if (!RunAndClose(*dialog.Get(), [&] { return dialog->Run(id, name, attributes); }))
                continue;
            CountChange(kVLChangeInfo);
            entry->SetModified(true);
            // The entry itself is left out of the test, so an unchanged id passes. A taken id
            // falls back to the old one, while the new name and attributes are still stored.
            if (!type->IsIdFree(id, entry)) {
                id = entry->GetID();
                GWShowAlert(TQRHeapString("Not a unique ID."));
            }
            // Has to be worked out before SetInfo, after which the entry's id equals the new one.
            const bool moved = id != entry->GetID();
            entry->SetInfo(id, attributes, name.IsEmpty() ? nullptr : &name);
            fResourceList->Invalidate();
            // Selection belongs to rows, not entries, so after a sort the same entries must be
            // selected again at their new rows.
            if (moved) {
                type->SortChildren(VLCompareResourceIds);
                SelectEntries(*type, entries);
            }
        }
    } catch (const TQRException&) {
        GWShowAlert(TQRHeapString("ResourceInfo() failed."));
    }
}

void TVLWindow::DeleteSelection()
{
    std::vector<TVLDBResource*> entries;
    GetSelectedEntries(entries);
    TVLDBNode* type = GetSelectedTypeNode();
    if (entries.empty() || !type)
        return;
    try {
        // The step that may run out of memory comes before anything is changed, so failing here
        // leaves the document as it was.
        fRoot.ReserveDeleted(uint32(entries.size()));
    } catch (const TQRException&) {
        GWShowAlert(TQRHeapString("Error deleteing resources."));
        return;
    }
    // Out of the tree before their editors close, so that a closing editor's message finds
    // nothing to drop.
    for (TVLDBResource* entry : entries)
        type->RemoveChild(entry);
    for (TVLDBResource* entry : entries) {
        // This reference keeps the editor alive through CloseEditor, as it is still used on the
        // line after.
        TQRCountedPtr<TVLEditor> editor(entry->GetEditor());
        if (editor) {
            editor->SetChangeCount(0);
            entry->CloseEditor();
            editor->ForgetEntry();
        }
        // The file knows the resource by its stored id. If 128 was changed to 200 and not saved,
        // it is 128 that must be removed. A resource that never reached the file needs no record.
        if (entry->IsInFile())
            fRoot.AddDeleted(entry->GetKind(), entry->GetStoredID());
    }
    CountChange(kVLChangeDelete);
    type->SortChildren(VLCompareResourceIds);
    // From the bottom up, so that a removal does not shift rows still to be looked at: with 1 and
    // 3 selected, 3 goes first and 1 keeps its number.
    for (int32 row = fResourceList->GetRowCount() - 1; row >= 0; --row) {
        if (fResourceList->IsRowSelected(row))
            fResourceList->RemoveRows(row, 1, false);
    }
    fResourceList->SelectAll(false, false);
    // The entries are destroyed last, when neither the tree, an editor nor a list row refers to
    // them.
    for (TVLDBResource* entry : entries)
        delete entry;
    RedrawLists();
}

void TVLWindow::ReencodeSelection()
{
    std::vector<TVLDBResource*> entries;
    TVLDBNode* type = GetSelectedTypeNode();
    if (!type)
        return;
    // With the type list as target the whole type is taken, otherwise the selected resources.
    if (fTypeList->IsCurrentTarget()) {
        for (uint32 i = 0; i < type->CountChildren(); ++i)
            entries.push_back(static_cast<TVLDBResource*>(type->ChildAt(i)));
    } else {
        GetSelectedEntries(entries);
    }
    if (entries.empty())
        return;
    for (TVLDBResource* entry : entries) {
        try {
            // Opening and closing in the resource's own editor sends the bytes through that
            // editor's reading and writing. The editor asked for is fixed, so modifier keys have
            // no influence here.
            Check(entry->OpenEditor(GetDocument(), fRoot.GetResourceFile(), kVLEditorOwn));
            entry->SetModified(true);
            Check(entry->CloseEditor());
        } catch (const TQRException& e) {
            // One resource that its editor cannot read does not stop the others.
            TQRHeapString text("Could not re-encode ");
            TQRHeapString title;
            VLMakeEditorTitle(*entry, title);
            text.Append(title);
            text.Append(TQRHeapString(" because of an error of type "));
            ShowCodeAlert(text.Buffer(), e.GetCode(), ".");
        }
    }
    CountChange(kVLChangeReencode);
}

void TVLWindow::ExportStrings()
{
    const int32 result = VLExportStrings(fRoot);
    // The untitled document's answer has shown its own alert.
    if (result != kQRNoError && result != kQRErrDocFileNotFound)
        ShowCodeAlert("Could not continue because an error of type ", result, " occured.");
}

void TVLWindow::SelectType()
{
    int32 row = 0;
    if (fTypeList->FindNextSelected(row)) {
        // Runs from the list's message and also directly from ShowTypes and SelectEntries, often
        // for the same row. Returning early keeps the resource rows and their selection.
        if (row == fSelectedType)
            return;
        // Set before the rows are inserted, because drawing a resource row finds its type through
        // this field.
        fSelectedType = row;
        if (fResourceList->GetRowCount() != 0)
            fResourceList->RemoveRows(0, -1, false);
        Check(fResourceList->InsertRows(0, int32(fRoot.ChildAt(uint32(row))->CountChildren()), false));
        fResourceList->Invalidate();
    } else if (fSelectedType != -1) {
        fSelectedType = -1;
        fResourceList->RemoveRows(0, -1, true);
    }
}

void TVLWindow::GrowToTypes()
{
    TQRPoint box;
    fTypeBox->GetSize(box);
    // The window grows by what the box lacks and does not shrink: 20 types at a pitch of 18 need
    // 360, so a box 200 high moves the bottom edge down by 160.
    const int32 needed = fTypeList->GetPitch() * int32(fRoot.CountChildren());
    if (needed <= box.y)
        return;
    TQRRect frame;
    GetFrameRect(frame);
    frame.bottom += needed - box.y;
    SetFrameRect(frame, false, true);
}

void TVLWindow::PlaceWindow()
{
    gStagger.Place(*this);
}

void TVLWindow::Destroy()
{
    TGWWindoidPart::Destroy();
    fRoot.CloseFile();
}

void TVLWindow::Detach()
{
    // The references to the parts are let go before the base class detaches; SetupMenus then sees
    // null and leaves its own part out.
    fSaveButton = nullptr;
    fRevertButton = nullptr;
    fTypeList = nullptr;
    fTypeBox = nullptr;
    fResourceList = nullptr;
    fTypeCount = nullptr;
    fLockImage = nullptr;
    TGWWindoidPart::Detach();
}

void VLRegisterCoreParts()
{
    // The name is registered twice, as for the dialogs: the real class, which LoadWindow obtains
    // through VLLoadOwnPart, and a plain windoid that stands for it otherwise.
    GWRegisterPart<TVLWindow>(kVLWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLWindowClassName, true);
    VLRegisterDialogParts();
    VLRegisterPreferencesParts();
    VLRegisterTextEditorParts();
}

// ---- The document --------------------------------------------------------------------------

void TVLDocument::New(TQRFileBase* file, TQRCountedPtr<TVLDocument>& out)
{
    // Built in a local pointer and handed out at the end, so a caller whose open fails finds its
    // pointer unchanged.
    TQRCountedPtr<TVLDocument> document;
    document.Adopt(new TVLDocument);
    document->SetNextHandler(document->GetParentOwner());
    TQRHeapString name;
    if (file)
        file->GetPath(name);
    else
        document->MakeUntitledName(name);
    document->SetName(name);
    try {
        document->LoadWindow();
        document->fWindow->Open(file, name);
    } catch (const TQRException&) {
        // Nothing half made stays, and the document posts no close command for itself.
        document->SetNextHandler(nullptr);
        document->Close();
        throw;
    }
    VLInstallFallbackProvider();
    out = document;
}

void TVLDocument::MakeUntitledName(TQRString& out)
{
    // An untitled name is made up once; a document that already has a name keeps it.
    if (GetNameText().IsEmpty())
        TGWDocument::MakeUntitledName(out);
    else
        out.Assign(GetNameText());
}

void TVLDocument::LoadWindow()
{
    // The window is loaded with the opening chain's head in force if there is one, else with the
    // present head. That head is then stored in the window, which needs it again for its dialogs
    // after this scope has put the chain back.
    TQRResourceFile* head = VLGetOpeningChainHead();
    RestoreResourceChainTop chain(head ? head : QRGetResourceChainHead());
    VLLoadOwnPart(kVLWindowClassName, kGWTypeWindow, kVLWindowID, fWindow, "VLDocument", __LINE__);
    fWindow->SetDataChain(QRGetResourceChainHead());
    AddWindow(fWindow.Get());
}

void TVLDocument::ReleaseWindow()
{
    // Closed while fWindow is still set: the editors' closing messages come to the document, which
    // passes them on only as long as it has a window.
    fWindow->GetRoot().CloseEditors();
    fWindow = nullptr;
}

void TVLDocument::DoFileCommand(int32 command)
{
    if (command == kGWCmdSaveCopy || !fWindow)
        return;
    TVLRootNode& root = fWindow->GetRoot();
    int32 result;
    // A save on an untitled document also ends in SaveAs. So does one on a document that lost its
    // file, where SaveAs answers with an error code instead of asking for a name.
    if (command != kGWCmdSaveAs && root.GetResourceFile()) {
        if (command != kGWCmdSave && command != kVLCmdCloseSave && command != kVLCmdQuitSave)
            return;
        result = root.SaveDB(nullptr);
    } else {
        result = root.SaveAs();
    }
    // The save took the open editors' bytes: their sizes and states show now.
    fWindow->RedrawLists();
    // A save as that failed after the new file was opened still made it the document's.
    if (root.GetFile())
        SetName(root.GetFile()->GetPathText());
    // The change count is cleared only after a full success. A cancel is the user's own choice and
    // gets no alert; in both failing cases the document still counts as changed.
    if (result == kQRNoError) {
        SetChangeCount(0);
    } else if (result != kQRErrUserCancelled) {
        ShowCodeAlert("Save failed with errror# ", result, "");
    }
}

void TVLDocument::Revert()
{
    if (!fWindow)
        return;
    fWindow->Revert();
    SetChangeCount(0);
}

void TVLDocument::MarkUnmodified()
{
    TGWDocument::MarkUnmodified();
    if (fWindow)
        fWindow->GetRoot().ClearModified();
}

void TVLDocument::MakeWindows()
{
    if (fWindow)
        fWindow->Show(true, true);
}

void TVLDocument::WindowClosed(TGWBaseWindow* window)
{
    // Other windows of the document go to the base class alone; closing this one first closes the
    // editors that depend on its tree.
    if (fWindow && window == fWindow.Get())
        ReleaseWindow();
    TGWDocument::WindowClosed(window);
}

void TVLDocument::CloseAllWindows()
{
    if (fWindow)
        ReleaseWindow();
    TGWDocument::CloseAllWindows();
}

bool TVLDocument::GetRecentFileType(int32, TQRFourCC&)
{
    return true;
}

void TVLDocument::SetupMenus()
{
    TGWDocument::SetupMenus();
    // Comes after the base class so that these refusals have the last word over what was enabled
    // there.
    QREnableMenuCommand(kGWCmdSaveCopy, false);
    if (!fWindow)
        return;
    if (fWindow->GetRoot().IsReadOnly())
        QREnableMenuCommand(kGWCmdSave, false);
    if (!fWindow->GetRoot().GetFile())
        QREnableMenuCommand(kGWCmdRevert, false);
}

bool TVLDocument::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // Editors are opened with the document as their owner, so the message arrives here, but the
    // tree it concerns belongs to the window.
    if (type == kVLMsgEditorClosed && fWindow)
        return fWindow->HandleMessage(type, sender, data);
    return TGWDocument::HandleMessage(type, sender, data);
}

void VLNewResourceDocument(TQRFileBase* file, TQRCountedPtr<TGWDocument>& out)
{
    TQRCountedPtr<TVLDocument> document;
    TVLDocument::New(file, document);
    out = document.Get();
}

// ---- Open document files and the fallback provider ----------------------------------------

void VLAddDocumentFile(TQRResourceFile* file)
{
    // Files stand in the order they were opened, and that is the order in which the provider asks
    // them.
    DocumentFiles().push_back(file);
}

void VLRemoveDocumentFile(TQRResourceFile* file) noexcept
{
    auto& files = DocumentFiles();
    // A file that is not in the list changes nothing.
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
}

void VLReplaceDocumentFile(TQRResourceFile* old, TQRResourceFile* replacement) noexcept
{
    // Swaps the pointer in place, which keeps the position in the search order. The old pointer is
    // only compared, so its file may already be closed.
    std::replace(DocumentFiles().begin(), DocumentFiles().end(), old, replacement);
}

uint32 VLCountDocumentFiles() noexcept
{
    return uint32(DocumentFiles().size());
}

TQRResourceFile* VLGetDocumentFileAt(uint32 index) noexcept
{
    auto& files = DocumentFiles();
    return index < files.size() ? files[index] : nullptr;
}

bool VLIsOpenDocumentFile(TQRFileBase& file)
{
    for (TQRResourceFile* open : DocumentFiles()) {
        // An entry that has no file object at the moment is passed over.
        if (open->GetFileObject() && open->GetFileObject()->IsSameFile(file))
            return true;
    }
    return false;
}

int32 TVLFallbackProvider::GetResource(TQRFourCC type, int16 id, TQRResource** handle, bool load)
{
    // The first file that has the resource wins. An error from one file just leads to the next,
    // and when none answers the handle is null.
    for (TQRResourceFile* file : DocumentFiles()) {
        if (file->GetResource(type, id, handle, load) == kQRNoError)
            return kQRNoError;
    }
    *handle = nullptr;
    return kQRErrResourceNotFound;
}

void VLInstallFallbackProvider() noexcept
{
    // Runs for each document opened, but sets the global pointer once until VLResetDocumentFiles
    // clears the flag.
    if (gProviderInstalled)
        return;
    gProviderInstalled = true;
    QRFallbackResourceProvider = &gProvider;
}

void VLResetDocumentFiles() noexcept
{
    DocumentFiles().clear();
    gStagger.Reset();
    // Removed only if it is still this provider, so that one installed by other code in the
    // meantime stays.
    if (QRFallbackResourceProvider == &gProvider)
        QRFallbackResourceProvider = nullptr;
    gProviderInstalled = false;
}
