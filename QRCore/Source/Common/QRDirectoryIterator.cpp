/*
 * Lists the entries of a folder and walks whole trees with one iterator per level. First opens the
 * listing, Next continues it, and both rely on AcceptEntry to skip unsuitable entries and fill the
 * caller's file object. Iterators that exist are linked in a global list, so a folder reached
 * again while it is being listed yields nothing instead of recursing without end. The walker
 * descends into folders, passes other entries to Visit and sums the names that could not be
 * converted.
 */
#include "QRFolderIterator.h"

#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRFileSystem.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace {

// Newest first. An iterator leaves the list when it is destroyed, not when its listing ends, so
// its folder stays barred until then.
TQRDirectoryIterator* gLiveIterators = nullptr;

// The canonical form of a system path; false when it cannot be had.
bool Canonical(const char* path, TQRString& out)
{
    char* real = ::realpath(path, nullptr);
    if (!real)
        return false;
    out.AssignCString(real);
    std::free(real);
    return true;
}

// The path is the folder or lies inside it (both canonical).
bool Contains(const TQRString& folder, const TQRString& path)
{
    int32 n = folder.GetByteLength();
    // The root already ends in the separator, so the test below would fail for it: in "/usr" the
    // byte after "/" is 'u'.
    if (n == 1 && folder.CharAt(0) == '/')
        return true;
    // The byte after the prefix must be a separator, or "/a/bc" would count as lying inside
    // "/a/b".
    return path.GetByteLength() >= n && std::memcmp(folder.Buffer(), path.Buffer(), size_t(n)) == 0 &&
           (path.GetByteLength() == n || path.CharAt(n) == '/');
}

void AppendSeparator(TQRString& path)
{
    if (!path.IsEmpty() && path.CharAt(path.GetCharCount() - 1) != kQRPathSeparator)
        path.AppendChar(kQRPathSeparator);
}

} // namespace

TQRDirectoryIterator::TQRDirectoryIterator(const TQRString& folder, const TQRArray<int32>* filter,
                                           bool resolveLinks, const TQRString* root)
{
    fFolder.Assign(folder);
    AppendSeparator(fFolder);
    fFilter.Init(0, 0, 1, true);
    if (filter) {
        fFilter.Assign(*filter);
        // Kept apart from the array because an empty filter and no filter would otherwise look
        // alike.
        fHasFilter = true;
    }
    fResolveLinks = resolveLinks;
    TQRHeapString systemRoot;
    // Each step needs the result of the one before. Without a root the folder itself is the limit
    // for resolved links.
    bool usable = QRPathToSystem(fFolder, fSystemFolder) == kQRNoError &&
                  Canonical(fSystemFolder.Buffer(), fCanonical) &&
                  QRPathToSystem(root ? *root : fFolder, systemRoot) == kQRNoError &&
                  Canonical(systemRoot.Buffer(), fCanonicalRoot);
    // A folder already being listed is not listed again inside that listing.
    for (TQRDirectoryIterator* live = gLiveIterators; usable && live; live = live->fNextLive)
        usable = !live->fCanonical.Equals(fCanonical);
    if (!usable) {
        // The iterator is still linked below so that the destructor can treat all alike. The empty
        // folder makes First offer nothing, and the empty canonical path cannot match a usable
        // folder later.
        fFolder.AssignBytes(nullptr, 0);
        fCanonical.AssignBytes(nullptr, 0);
    }
    fNextLive = gLiveIterators;
    if (gLiveIterators)
        gLiveIterators->fPreviousLive = this;
    gLiveIterators = this;
}

TQRDirectoryIterator::~TQRDirectoryIterator()
{
    if (fPreviousLive)
        fPreviousLive->fNextLive = fNextLive;
    else
        gLiveIterators = fNextLive;
    if (fNextLive)
        fNextLive->fPreviousLive = fPreviousLive;
    CloseListing();
}

void TQRDirectoryIterator::CloseListing() noexcept
{
    if (fListing)
        ::closedir(fListing);
    fListing = nullptr;
}

void TQRDirectoryIterator::First(TQRFileBase& file)
{
    CloseListing();
    fMore = false;
    if (fFolder.IsEmpty())
        return;
    fListing = ::opendir(fSystemFolder.Buffer());
    if (!fListing)
        return;
    fMore = true;
    AcceptEntry(file);
}

void TQRDirectoryIterator::Next(TQRFileBase& file)
{
    if (!fListing) {
        fMore = false;
        return;
    }
    AcceptEntry(file);
}

void TQRDirectoryIterator::AcceptEntry(TQRFileBase& file)
{
    while (const dirent* entry = ::readdir(fListing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        TQRHeapString leaf;
        if (QRPathFromSystem(name, leaf) != kQRNoError) {
            // Only names that fail conversion are counted; entries dropped for other reasons are
            // not.
            ++fSkipped;
            continue;
        }
        struct statx st;
        // Links are not followed here, so that they can be recognised and handled below. An entry
        // that has vanished since it was read is passed over.
        if (!QRFileSystem::Stat(::dirfd(fListing), name, AT_SYMLINK_NOFOLLOW, st))
            continue;
        TQRHeapString path(fFolder);
        path.Append(leaf);
        if (S_ISLNK(st.stx_mode)) {
            // An unresolved link keeps its own path but takes the status of its target, so a link
            // to a folder is offered as a folder and a dangling one is dropped.
            if (!fResolveLinks) {
                if (!QRFileSystem::Stat(::dirfd(fListing), name, 0, st))
                    continue;
            } else {
                TQRHeapString link(fSystemFolder);
                link.AppendBytes(name, int32(std::strlen(name)));
                TQRHeapString target;
                // With the root at "/a", a link to "/a/x" is accepted and one to "/b/x" is
                // dropped.
                if (!Canonical(link.Buffer(), target) || !Contains(fCanonicalRoot, target) ||
                    !QRFileSystem::Stat(AT_FDCWD, target.Buffer(), 0, st))
                    continue;
                // A folder that contains this listing would lead back into it.
                if (QRFileSystem::IsFolder(st) && Contains(target, fCanonical))
                    continue;
                // Path and leaf now become the target's, so the filter below judges the target: a
                // link "x" to "y.txt" is matched as "y.txt".
                if (QRPathFromSystem(target.Buffer(), path) != kQRNoError) {
                    ++fSkipped;
                    continue;
                }
                int32 slash = path.ReverseFind(kQRPathSeparator, path.GetCharCount() - 1);
                leaf.AssignBytes(path.Buffer() + slash + 1, path.GetByteLength() - slash - 1);
            }
        }
        bool folder = QRFileSystem::IsFolder(st);
        // Devices, sockets and pipes are never offered: opening a pipe could block a walk.
        if (!folder && !S_ISREG(st.stx_mode))
            continue;
        if (!folder && fHasFilter && !QRMatchExtension(leaf.Buffer(), &fFilter))
            continue;
        file.SetPath(path, folder);
        QRFileSystem::FillInfo(st, leaf.Buffer(), file.fInfo);
        return;
    }
    // The directory is closed as soon as it is exhausted, and a further Next finds no listing and
    // stays at the end.
    fMore = false;
    CloseListing();
}

void QRNewDirectoryIterator(TQRCountedPtr<TQRFolderIteratorBase>& slot, const TQRString& folder,
                            const TQRArray<int32>* filter, bool resolveLinks, const TQRString* root)
{
    QRNewCounted<TQRDirectoryIterator>(slot, folder, filter, resolveLinks, root);
}

int32 QRResolveShortcut(const TQRString& path, TQRString& target)
{
    TQRHeapString system;
    TQRHeapString canonical;
    if (QRPathToSystem(path, system) != kQRNoError || !Canonical(system.Buffer(), canonical) ||
        QRPathFromSystem(canonical.Buffer(), target) != kQRNoError)
        return -1;
    return 0;
}

TQRFolderWalker::TQRFolderWalker(const TQRString& folder, const TQRArray<int32>* filter)
    : fFolder(folder), fHasFilter(filter != nullptr)
{
    AppendSeparator(fFolder);
    fFilter.Init(0, 0, 1, true);
    if (filter)
        fFilter.Assign(*filter);
}

void TQRFolderWalker::Walk()
{
    fSkipped = 0;
    WalkFolder(fFolder);
}

void TQRFolderWalker::WalkFolder(const TQRString& folder)
{
    TQRCountedPtr<TQRFolderIteratorBase> iterator;
    // The top folder is the root at every level, so links may lead anywhere within the walked tree
    // but not out of it. A link to a sibling folder is followed, and the files there are visited
    // once more by that route.
    QRNewDirectoryIterator(iterator, folder, fHasFilter ? &fFilter : nullptr, true, &fFolder);
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    for (iterator->First(*file.Get()); iterator->More(); iterator->Next(*file.Get())) {
        if (file->IsFolder()) {
            TQRHeapString path;
            file->GetPath(path);
            WalkFolder(path);
        } else {
            Visit(*file.Get());
        }
        // A fresh object for the next entry: a visit may keep the one it was given.
        QRNewFile(file);
    }
    fSkipped += iterator->GetSkippedCount();
}
