// Listing folders and walking folder trees.
//
// Symbolic links stand in for shortcuts, but a listing never leaves the folder tree it was
// given: a link is followed only when its canonical target lies inside the walk's root, and its
// target then takes its place. Links that dangle or point outside the root are skipped, and so
// is a folder target that contains the folder being listed. Names that the native code page
// cannot hold are skipped and counted.
#pragma once

#include "QRArray.h"
#include "QRFile.h"

#include <dirent.h>

class TQRFolderIteratorBase : public TQRRefCounted {
public:
    // Fills the file with the first entry; More tells whether there was one.
    virtual void First(TQRFileBase& file) = 0;
    virtual void Next(TQRFileBase& file) = 0;
    bool More() const noexcept { return fMore; }
    // Entries skipped because their names cannot be converted.
    int32 GetSkippedCount() const noexcept { return fSkipped; }

protected:
    TQRHeapString fFolder;
    TQRArray<int32> fFilter;
    bool fHasFilter = false;
    bool fResolveLinks = false;
    bool fMore = false;
    int32 fSkipped = 0;
};

class TQRDirectoryIterator final : public TQRFolderIteratorBase {
public:
    // A folder already being listed by a live iterator (the same canonical path) yields nothing.
    // root is the folder that links may not leave; null means the folder itself.
    TQRDirectoryIterator(const TQRString& folder, const TQRArray<int32>* filter, bool resolveLinks,
                         const TQRString* root);
    ~TQRDirectoryIterator() override;

    void First(TQRFileBase& file) override;
    void Next(TQRFileBase& file) override;

private:
    // Offers entries until one is accepted or the listing ends.
    void AcceptEntry(TQRFileBase& file);
    void CloseListing() noexcept;

    DIR* fListing = nullptr;
    // UTF-8 forms: the folder as given, its canonical path, and the canonical root.
    TQRHeapString fSystemFolder;
    TQRHeapString fCanonical;
    TQRHeapString fCanonicalRoot;
    TQRDirectoryIterator* fNextLive = nullptr;
    TQRDirectoryIterator* fPreviousLive = nullptr;
};

void QRNewDirectoryIterator(TQRCountedPtr<TQRFolderIteratorBase>& slot, const TQRString& folder,
                            const TQRArray<int32>* filter, bool resolveLinks, const TQRString* root = nullptr);

// The canonical target of a link (a shortcut's stand-in) in the native code page; negative on
// failure, like the platform's result codes.
int32 QRResolveShortcut(const TQRString& path, TQRString& target);

// Visits every file under the folder whose extension passes the filter, sub-folders depth
// first, in the order the system lists them.
class TQRFolderWalker {
public:
    // Without a filter every file is visited.
    TQRFolderWalker(const TQRString& folder, const TQRArray<int32>* filter);
    virtual ~TQRFolderWalker() = default;

    void Walk();
    virtual void Visit(TQRFileBase& file) = 0;
    // Names skipped by every listing of the walk because they cannot be converted.
    int32 GetSkippedCount() const noexcept { return fSkipped; }

protected:
    TQRHeapString fFolder;
    TQRArray<int32> fFilter;
    bool fHasFilter;

private:
    void WalkFolder(const TQRString& folder);

    int32 fSkipped = 0;
};
