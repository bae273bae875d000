/*
 * Runs the open, save and folder choosers through the installed dialog provider and turns their
 * answers into a file, a type and a path. A run object lives for one open or save request: it lays
 * out the filters, maps filter indexes back to types, and answers the provider's callbacks while
 * the chooser is up. The extension it last set is what a save appends to a bare name afterwards.
 * The state of each options box and the last browsed folder are kept between calls until they are
 * reset.
 */
#include "QRFileDialog.h"

#include "QRCodePage.h"
#include "QRDialogProvider.h"
#include "QRFile.h"
#include "QRResourceChain.h"
#include "QRSystemServices.h"

#include <vector>

namespace {

// The "Options..." box of each chooser starts checked.
bool gOpenOptionsChecked = true;
bool gSaveOptionsChecked = true;
// Null until a folder has been chosen; owned here and deleted by QRResetFileDialogs.
TQRHeapString* gLastFolder = nullptr;

std::string Native(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// The three lower-case letters a type list keeps of an extension code; empty for 0.
std::string ExtensionText(int32 code)
{
    std::string text;
    // The letters sit in the upper three bytes and the lowest is ignored: 0x54585400 gives "txt".
    // A zero byte ends the text early, so 0x475A0000 gives "gz".
    for (int32 shift = 24; shift >= 8; shift -= 8) {
        char c = char(uint32(code) >> shift);
        if (!c)
            break;
        text += char(QRCharLower(uint8(c)));
    }
    return text;
}

// Puts a semicolon before every pattern but the first, as in "*.jpg;*.png"; no patterns give an
// empty text.
std::string Joined(const std::vector<std::string>& patterns)
{
    std::string text;
    for (const std::string& p : patterns)
        text += (text.empty() ? "" : ";") + p;
    return text;
}

void AddPatterns(const TQRFileTypeEntry& entry, std::vector<std::string>& out)
{
    for (uint32 i = 0; i < entry.extensions.GetCount(); ++i) {
        std::string extension = ExtensionText(entry.GetExtension(i));
        // A type without an extension code adds no pattern, as a bare "*." would stand for nothing
        // useful.
        if (!extension.empty())
            out.push_back("*." + extension);
    }
}

TQRFileFilter Filter(const std::string& name, std::vector<std::string> patterns)
{
    // The braces evaluate left to right, so the patterns are joined into the label before they are
    // moved out. "Text" with "*.txt" becomes "Text (*.txt)".
    return {name + " (" + Joined(patterns) + ")", std::move(patterns)};
}

// Where the name's extension starts ('.' included) when it is one that a type's extension
// replaces: at most three characters after a '.' that does not start the name.
size_t ShortExtension(const std::string& path)
{
    size_t leaf = path.rfind(kQRPathSeparator);
    leaf = leaf == std::string::npos ? 0 : leaf + 1;
    size_t dot = path.rfind('.');
    // In "report.txt" the dot is at 6 and 10 - 6 - 1 = 3 characters follow, so 6 is returned.
    // "report.html" has four and gives npos, as does ".txt", whose dot starts the name. A dot in a
    // folder name lies before the leaf and does not count.
    if (dot == std::string::npos || dot <= leaf || path.size() - dot - 1 > 3)
        return std::string::npos;
    return dot;
}

// One run of a chooser: its filters and the types they stand for. The open chooser's first
// filter is every readable type; creator groups come before the types.
class TDialogRun {
public:
    TDialogRun(bool open, TQRFileTypeList* list, TQRFileDialogOptionsProc options, void* userData,
               TQRFileDialogConfirmProc confirm, void* confirmData)
        : fOpen(open), fList(list), fOptions(options), fUserData(userData), fConfirm(confirm),
          fConfirmData(confirmData)
    {
        // Groups are made just for a list with more than one creator, in the order in which the
        // creators first appear; a creator seen before is not added again.
        if (fList && !fList->HasSingleCreator())
            for (uint32 i = 0; i < fList->GetCount(); ++i) {
                TQRFourCC creator = fList->GetAt(i).creator;
                if (IndexOfGroup(creator) < 0)
                    fGroups.push_back(creator);
            }
    }

    // The order of the filters here must match FirstGroup and FirstEntry, which turn indexes back
    // into types. With two creators and five types the open chooser has everything at 0, groups at
    // 1 and 2 and types at 3 to 7; the save chooser has groups at 0 and 1 and types at 2 to 6.
    void BuildFilters(std::vector<TQRFileFilter>& out) const
    {
        if (fOpen) {
            std::vector<std::string> all;
            for (uint32 i = 0; i < Count(); ++i)
                AddPatterns(fList->GetAt(i), all);
            TQRString255 name;
            QRGetIndString(name, kQROpenDialogStrings, kQRAllReadableFilesItem);
            out.push_back(Filter(Native(name), std::move(all)));
        }
        for (TQRFourCC creator : fGroups) {
            std::vector<std::string> patterns;
            // A null list counts as zero entries, so the loops over Count never touch it.
            for (uint32 i = 0; i < Count(); ++i)
                if (fList->GetAt(i).creator == creator)
                    AddPatterns(fList->GetAt(i), patterns);
            TQRString15 name;
            name.AssignType(creator, true);
            out.push_back(Filter(Native(name), std::move(patterns)));
        }
        for (uint32 i = 0; i < Count(); ++i) {
            std::vector<std::string> patterns;
            AddPatterns(fList->GetAt(i), patterns);
            out.push_back(Filter(Native(fList->GetAt(i).name), std::move(patterns)));
        }
    }

    // The filter a type preselects, and the entry behind it when it is a type's.
    int32 Preselect(TQRFourCC type, const TQRFileTypeEntry*& entry) const
    {
        entry = nullptr;
        if (type == kQRTypeAnyFile)
            return 0;
        // Groups are tried before types, so a code that is both selects the group. The entry then
        // stays null, and QRRunFileDialog proposes no file name.
        int32 group = IndexOfGroup(type);
        if (group >= 0)
            return FirstGroup() + group;
        if (Count() == 0)
            return 0;
        entry = fList->FindByType(type);
        // A type the list does not know falls back to the first entry.
        if (!entry)
            entry = &fList->GetAt(0);
        for (uint32 i = 0; i < Count(); ++i)
            if (&fList->GetAt(i) == entry)
                return FirstEntry() + int32(i);
        return 0;
    }

    // '****' for the open chooser's first filter and for an index outside the filters.
    TQRFourCC TypeAt(int32 index) const
    {
        // Index 0 of the open chooser gives group -1 here and a negative entry index in EntryAt,
        // which is how it ends up as '****'.
        int32 group = index - FirstGroup();
        if (group >= 0 && group < int32(fGroups.size()))
            return fGroups[size_t(group)];
        const TQRFileTypeEntry* entry = EntryAt(index);
        return entry ? entry->GetType() : kQRTypeAnyFile;
    }

    // Also true for the open chooser's first filter, although no single type stands behind it.
    bool HasFilter(int32 index) const { return index >= 0 && index < FirstEntry() + int32(Count()); }

    // Empty for a group or the filter of all types, so choosing one of those means that no default
    // extension is added.
    std::string ExtensionOf(int32 index) const
    {
        const TQRFileTypeEntry* entry = EntryAt(index);
        return entry ? ExtensionText(entry->GetExtension(0)) : std::string();
    }

    // The filter of the type whose extension the name carries; -1 when none has it.
    int32 IndexOfExtension(const std::string& path) const
    {
        if (!fList)
            return -1;
        const TQRFileTypeEntry* entry = fList->FindByExtension(QRPathToTypeCode(path.c_str()));
        for (uint32 i = 0; entry && i < Count(); ++i)
            if (&fList->GetAt(i) == entry)
                return FirstEntry() + int32(i);
        return -1;
    }

    // The chooser's start and each change of filter: the box, the default extension and the
    // proposed name follow the type.
    void TypeChanged(int32 index, std::string& extension, std::string& name, TQROptionsBox& box) const
    {
        // Without a callback the box is shown but disabled. An answer that is neither of the two
        // box codes leaves the box as it was.
        int32 answer =
            fOptions ? fOptions(kQROptionsTypeChanged, fList, TypeAt(index), fUserData) : kQROptionsBoxDisabled;
        if (answer == kQROptionsBoxEnabled || answer == kQROptionsBoxDisabled) {
            box.shown = true;
            box.enabled = answer == kQROptionsBoxEnabled;
        }
        extension = ExtensionOf(index);
        // Kept for NameConfirmed and for the final path, which need the extension of the filter
        // chosen last.
        fExtension = extension;
        if (name.empty() || extension.empty())
            return;
        // With "doc" as the new extension "report.txt" becomes "report.doc". "report.html" has no
        // short extension to cut, so it becomes "report.html.doc".
        size_t dot = ShortExtension(name);
        if (dot != std::string::npos)
            name.resize(dot);
        name += "." + extension;
    }

    // False shows the save chooser again.
    bool NameConfirmed(const std::string& path) const
    {
        // Cleared on each call, otherwise one refusal would keep the loop in QRRunFileDialog going
        // after a good name.
        fShowAgain = false;
        // The checks look at the name with its default extension added, as that is the name the
        // save will use.
        std::string named = QRAppendDefaultExtension(path, fExtension);
        size_t leaf = named.rfind(kQRPathSeparator);
        size_t dot = named.rfind('.');
        leaf = leaf == std::string::npos ? 0 : leaf + 1;
        // A name whose last dot is its first character, such as ".txt", is refused without asking
        // anyone.
        if (dot != std::string::npos && dot == leaf) {
            fShowAgain = true;
            return false;
        }
        // Two or more characters after the dot settle the matter: "a.txt" has three and passes at
        // once, while "a.b" has one and goes on to the callback. A name with a wildcard, or a run
        // without a callback, passes too.
        bool longExtension = dot != std::string::npos && dot > leaf && named.size() - dot - 1 >= 2;
        if (longExtension || named.find_first_of("?*", leaf) != std::string::npos || !fConfirm)
            return true;
        TQRHeapString name(named.c_str());
        // Step 2 is asked only after step 1 agrees, and the alert appears only when both do. If
        // either declines, the name is accepted as it stands. Button 1 of the alert brings the
        // chooser back; another answer accepts the name and calls step 3.
        if (fConfirm(1, name, fConfirmData) && fConfirm(2, name, fConfirmData)) {
            // A one-button box answers 0: that is not the first button, so the name stands.
            if (QRAlertFromStringList(kQRSaveAlertStrings, kQRNoExtensionAlertItem, name, TQRHeapString(),
                                      TQRHeapString())
                == 1)
                fShowAgain = true;
            else
                fConfirm(3, name, fConfirmData);
        }
        return !fShowAgain;
    }

    // Tells a chooser that ended on a refused name from one that ended on an accepted one.
    bool ShowAgain() const { return fShowAgain; }
    const std::string& Extension() const { return fExtension; }

private:
    uint32 Count() const { return fList ? fList->GetCount() : 0; }
    int32 FirstGroup() const { return fOpen ? 1 : 0; }
    int32 FirstEntry() const { return FirstGroup() + int32(fGroups.size()); }
    int32 IndexOfGroup(TQRFourCC creator) const
    {
        for (size_t i = 0; i < fGroups.size(); ++i)
            if (fGroups[i] == creator)
                return int32(i);
        return -1;
    }
    const TQRFileTypeEntry* EntryAt(int32 index) const
    {
        int32 i = index - FirstEntry();
        // The sign is tested before the cast, as a negative index would turn into a huge unsigned
        // one.
        return i >= 0 && uint32(i) < Count() ? &fList->GetAt(uint32(i)) : nullptr;
    }

    bool fOpen;
    TQRFileTypeList* fList;
    TQRFileDialogOptionsProc fOptions;
    void* fUserData;
    TQRFileDialogConfirmProc fConfirm;
    void* fConfirmData;
    // Distinct creators; a position here plus FirstGroup is the group's filter index.
    std::vector<TQRFourCC> fGroups;
    // The callbacks of the request change these while the chooser runs.
    mutable std::string fExtension;
    mutable bool fShowAgain = false;
};

} // namespace

// Adds the extension only to a name without a dot: "report" becomes "report.txt", but "report.v2"
// stays. The search starts at the leaf, so dots in folder names do not matter. A path that ends in
// a separator has no name to extend and comes back unchanged.
std::string QRAppendDefaultExtension(const std::string& path, const std::string& extension)
{
    size_t leaf = path.rfind(kQRPathSeparator);
    leaf = leaf == std::string::npos ? 0 : leaf + 1;
    if (extension.empty() || leaf == path.size() || path.find('.', leaf) != std::string::npos)
        return path;
    return path + "." + extension;
}

// Returns true only after the choice was accepted and stored in the file. On false the caller's
// type is unchanged, whether the chooser was cancelled, the options callback refused or the path
// could not be set.
bool QRRunFileDialog(bool open, const TQRString& title, TQRFileBase* file, TQRFileTypeList* list, TQRFourCC& type,
                     TQRFileDialogOptionsProc options, void* userData, TQRFileDialogConfirmProc confirm,
                     void* confirmData)
{
    TQRDialogProvider* provider = QRGetDialogProvider();
    if (!provider || !file)
        return false;
    TDialogRun run(open, list, options, userData, confirm, confirmData);
    TQRFileDialogRequest request;
    request.kind = open ? TQRFileDialogKind::kOpen : TQRFileDialogKind::kSave;
    request.title = Native(title);
    run.BuildFilters(request.filters);
    const TQRFileTypeEntry* entry = nullptr;
    request.filterIndex = run.Preselect(type, entry);

    // The file object stays as it is until a file is chosen: the name is worked out aside.
    TQRHeapString folder;
    file->GetFolderPath(folder);
    request.folder = Native(folder);
    // A name is proposed only when a single type is preselected and the file object is not a
    // folder.
    if (entry && !file->IsFolder()) {
        TQRHeapString leaf;
        file->GetName(leaf);
        request.name = Native(leaf);
        // A name that starts with a dot would be all extension, so the chooser starts with an
        // empty one.
        if (!request.name.empty() && request.name[0] == '.')
            request.name.clear();
        // The name takes the type's first extension in place of its own.
        std::string extension = ExtensionText(entry->GetExtension(0));
        if (!request.name.empty() && !extension.empty()) {
            // An extension of any length is replaced here, unlike on a change of filter:
            // "report.html" becomes "report.txt" for a text type.
            size_t dot = request.name.rfind('.');
            if (dot != std::string::npos && dot > 0)
                request.name.resize(dot);
            request.name += "." + extension;
        }
    }
    request.options.checked = open ? gOpenOptionsChecked : gSaveOptionsChecked;
    // Called once before the chooser opens, so that its box, default extension and name already
    // fit the preselected filter.
    run.TypeChanged(request.filterIndex, request.defaultExtension, request.name, request.options);
    // Both callbacks hold the run by reference, so they may be called only while this function is
    // running.
    request.typeChanged = [&run](int32 index, std::string& extension, std::string& name, TQROptionsBox& box) {
        run.TypeChanged(index, extension, name, box);
    };
    if (!open)
        request.nameConfirmed = [&run](const std::string& path) { return run.NameConfirmed(path); };
    // What stands when the chooser cannot tell the filter: the type as given to the open
    // chooser, the preselected filter's type to the save chooser.
    TQRFourCC fallback = open ? (entry ? entry->GetType() : type) : run.TypeAt(request.filterIndex);

    TQRFileDialogResult result;
    do {
        result = provider->Run(request);
    } while (!open && result.chosen && run.ShowAgain());
    if (!result.chosen || result.path.empty())
        return false;

    (open ? gOpenOptionsChecked : gSaveOptionsChecked) = result.optionsChecked;
    std::string path = open ? result.path : QRAppendDefaultExtension(result.path, run.Extension());
    // A save takes the type that the name's extension names before the fallback.
    int32 index = result.filterIndex;
    // For a save without a usable filter index, the extension on the finished path picks the type,
    // so this must come after the default extension is added.
    if (!open && !run.HasFilter(index))
        index = run.IndexOfExtension(path);
    TQRFourCC selected = run.HasFilter(index) ? run.TypeAt(index) : fallback;
    // The callback is asked to accept only when the box is checked. A refusal ends the call before
    // the file is touched, but the box's new state is already remembered.
    if (result.optionsChecked && options && options(kQROptionsAccept, list, selected, userData) != kQROptionsAccepted)
        return false;
    if (file->SetFullPath(TQRHeapString(path.c_str()), false) != kQRNoError)
        return false;
    // An open without a known filter reports any file, even though the options callback was given
    // the fallback type.
    type = open && !run.HasFilter(result.filterIndex) ? kQRTypeAnyFile : selected;
    return true;
}

bool QROpenFileDialog(const TQRString& title, TQRFileBase* file, TQRFileTypeList* list, TQRFourCC& type,
                      TQRFileDialogOptionsProc options, void* userData)
{
    return QRRunFileDialog(true, title, file, list, type, options, userData, nullptr, nullptr);
}

bool QRSaveFileDialog(const TQRString& title, const TQRString&, TQRFileBase* file, TQRFileTypeList* list,
                      TQRFourCC& type, TQRFileDialogOptionsProc options, void* userData,
                      TQRFileDialogConfirmProc confirm, void* confirmData)
{
    return QRRunFileDialog(false, title, file, list, type, options, userData, confirm, confirmData);
}

bool QROpenFileDialogMatching(const TQRString& title, TQRFileBase* file, TQRFileTypeList* list, TQRFourCC& type,
                              TQRFileTypeList& matching, TQRFileDialogOptionsProc options, void* userData)
{
    if (!QROpenFileDialog(title, file, list, type, options, userData))
        return false;
    // Uses the type that the chooser just wrote back, so it has to follow the dialog; without a
    // list, matching is left as it was.
    if (list)
        list->FindMatching(file, type, matching);
    return true;
}

bool QRBrowseForFolder(const TQRString& title, TQRString& path)
{
    TQRDialogProvider* provider = QRGetDialogProvider();
    if (!provider)
        return false;
    TQRFileDialogRequest request;
    request.kind = TQRFileDialogKind::kFolder;
    request.title = Native(title);
    // Starts in the folder chosen last time; before the first choice the request names none.
    if (gLastFolder)
        request.folder = Native(*gLastFolder);
    TQRFileDialogResult result = provider->Run(request);
    if (!result.chosen || result.path.empty())
        return false;
    // The path handed back and remembered ends in a separator, whichever way the provider writes
    // it.
    if (result.path.back() != kQRPathSeparator)
        result.path += kQRPathSeparator;
    if (!gLastFolder)
        gLastFolder = new TQRHeapString;
    gLastFolder->AssignCString(result.path.c_str());
    path.Assign(*gLastFolder);
    return true;
}

// Puts the remembered choices back to their starting values. The pointer is cleared after the
// delete because the next browse tests it to decide whether to make a new string; a repeated call
// does no harm.
void QRResetFileDialogs() noexcept
{
    gOpenOptionsChecked = true;
    gSaveOptionsChecked = true;
    delete gLastFolder;
    gLastFolder = nullptr;
}
