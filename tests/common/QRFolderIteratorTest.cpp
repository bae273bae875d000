/*
 * Checks directory listing, recursive folder walks and link resolution against real files in a
 * temporary folder. List runs an iterator to its end and returns the names as a set, while
 * TRecordingWalker notes the path of every visited file, so most checks do not depend on the order
 * the file system answers in. The links made by the tests show which folders a listing or a walk
 * refuses to enter.
 */
#include "QRFolderIterator.h"
#include "QRTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// Remembers every visited path, relative to the walk's folder.
class TRecordingWalker : public TQRFolderWalker {
public:
    TRecordingWalker(const std::string& root, const TQRArray<int32>* filter)
        : TQRFolderWalker(TQRHeapString(root.c_str()), filter), fRootText(root)
    {
    }
    // Cuts the root from the front of the path. A path that does not begin with the root is kept
    // whole, so a walk that left its folder shows up in the results.
    void Visit(TQRFileBase& file) override
    {
        TQRHeapString path;
        file.GetPath(path);
        std::string text = Text(path);
        fVisited.push_back(text.rfind(fRootText, 0) == 0 ? text.substr(fRootText.size()) : text);
    }
    std::vector<std::string> Sorted() const
    {
        std::vector<std::string> sorted = fVisited;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    // Must end in the separator when names like "a/one.rsr" are expected, since only this exact
    // text is cut off.
    std::string fRootText;
    std::vector<std::string> fVisited;
};

std::set<std::string> List(const TQRString& folder, const TQRArray<int32>* filter, bool links, int32* skipped = nullptr)
{
    TQRCountedPtr<TQRFolderIteratorBase> iterator;
    QRNewDirectoryIterator(iterator, folder, filter, links);
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    std::set<std::string> names;
    // One file object serves the whole listing: First and Next refill it, and More tells whether
    // the last step found an entry.
    for (iterator->First(*file.Get()); iterator->More(); iterator->Next(*file.Get())) {
        TQRHeapString name;
        file->GetName(name);
        names.insert(Text(name) + (file->IsFolder() ? "/" : ""));
    }
    // Read after the loop, when the whole folder has been passed and the count is complete.
    if (skipped)
        *skipped = iterator->GetSkippedCount();
    return names;
}

using QRFolderIterator = TQRTempFolder;

TEST_F(QRFolderIterator, ListsWithTheFilter)
{
    Put("a.rsr", "1");
    Put("b.RSR", "22");
    Put("c.txt", "");
    Put("sub.rsr/inner.txt", "");
    TQRArray<int32> filter;
    filter.Init(0, 0, 1, true);
    filter.Append(int32('rsr\0'));
    // The filter ignores case and applies to folders as well, so b.RSR and sub.rsr both pass.
    EXPECT_EQ(List(Native(""), &filter, true), (std::set<std::string>{"a.rsr", "b.RSR", "sub.rsr/"}));
    EXPECT_EQ(List(Native(""), nullptr, true), (std::set<std::string>{"a.rsr", "b.RSR", "c.txt", "sub.rsr/"}));

    // Entries carry their info record.
    TQRCountedPtr<TQRFolderIteratorBase> iterator;
    QRNewDirectoryIterator(iterator, Native("sub.rsr"), nullptr, false);
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    iterator->First(*file.Get());
    ASSERT_TRUE(iterator->More());
    TQRFileInfo info;
    file->GetInfo(info);
    EXPECT_FALSE(info.folder);
    EXPECT_EQ(info.type, int32('txt\0'));
    iterator->Next(*file.Get());
    EXPECT_FALSE(iterator->More());

    // A missing folder gives an empty listing, not an error.
    EXPECT_TRUE(List(Native("missing/"), nullptr, true).empty());
}

TEST_F(QRFolderIterator, AFolderIsNotListedInsideItsOwnListing)
{
    Put("x.rsr", "");
    // This iterator is never advanced; its existence alone makes other listings of the same folder
    // come out empty.
    TQRCountedPtr<TQRFolderIteratorBase> first;
    QRNewDirectoryIterator(first, Native(""), nullptr, true);
    EXPECT_TRUE(List(Native(""), nullptr, true).empty());
    // The link leads back to the listed folder under another name, so comparing path texts alone
    // would not recognise it.
    std::filesystem::create_symlink(fRoot, At("again"));
    EXPECT_TRUE(List(Native("again/"), nullptr, true).empty());
    first.ReleaseAndClear();
    // Once the first iterator is released the folder lists again, with x.rsr and the link as its
    // two entries.
    EXPECT_EQ(List(Native(""), nullptr, false).size(), 2u);
}

TEST_F(QRFolderIterator, WalksStayInsideTheirFolder)
{
    Put("root/top.rsr", "");
    Put("root/a/one.rsr", "");
    Put("root/a/skip.txt", "");
    Put("root/b/two.rsr", "");
    Put("outside/secret.rsr", "");
    namespace fs = std::filesystem;
    fs::create_symlink(At("root"), At("root/a/up"));              // an ancestor
    fs::create_symlink(At("root/b"), At("root/a/toB"));           // a cycle between siblings
    fs::create_symlink(At("root/a"), At("root/b/toA"));
    fs::create_symlink(At("outside/secret.rsr"), At("root/leak.rsr"));
    fs::create_symlink(At("outside"), At("root/leakFolder"));
    fs::create_symlink(At("root/nothing.rsr"), At("root/dangling.rsr"));
    fs::create_symlink(At("root/top.rsr"), At("root/b/alias.rsr"));

    TQRArray<int32> filter;
    filter.Init(0, 0, 1, true);
    filter.Append(int32('rsr\0'));
    // Only .rsr files may be visited, yet the walk must still enter a and b, whose names do not
    // pass the filter.
    TRecordingWalker walker(At("root/"), &filter);
    walker.Walk();
    std::vector<std::string> visited = walker.Sorted();
    for (const std::string& path : visited) {
        EXPECT_EQ(path.find("outside"), std::string::npos) << path;
        EXPECT_EQ(path.find("skip"), std::string::npos) << path;
    }
    // A link inside the root is visited under its target's path.
    std::set<std::string> distinct(visited.begin(), visited.end());
    // leak.rsr, leakFolder and dangling.rsr add nothing, and b/alias.rsr counts as top.rsr.
    EXPECT_EQ(distinct, (std::set<std::string>{"a/one.rsr", "b/two.rsr", "top.rsr"}));
    // The links between a and b may bring the walk to a file more than once. The bound allows some
    // repeats but catches a walk that keeps going round the cycle.
    EXPECT_LE(visited.size(), 8u);
}

TEST_F(QRFolderIterator, NamesThatCannotBeConvertedAreSkippedAndCounted)
{
    // The first name is UTF-8 for a character that fits in one byte, 0xE9. The second is valid
    // UTF-8 for a character with no such byte, and the third is not valid UTF-8, so two names are
    // skipped.
    Put("caf\xC3\xA9.rsr", "");
    Put("\xE6\x97\xA5.rsr", "");
    Put("\xFF.rsr", "");
    int32 skipped = 0;
    std::set<std::string> names = List(Native(""), nullptr, true, &skipped);
    EXPECT_EQ(names, (std::set<std::string>{"caf\xE9.rsr"}));
    EXPECT_EQ(skipped, 2);

    // The walker passes on the count of skipped names from its listings.
    TRecordingWalker walker(fRoot, nullptr);
    walker.Walk();
    EXPECT_EQ(walker.fVisited, (std::vector<std::string>{"caf\xE9.rsr"}));
    EXPECT_EQ(walker.GetSkippedCount(), 2);
}

TEST_F(QRFolderIterator, ResolvesLinks)
{
    Put("target.txt", "");
    std::filesystem::create_symlink(At("target.txt"), At("link"));
    TQRHeapString target;
    // Success is 0 and failure is negative; the target receives the full path of the file, not the
    // text of the link's name.
    EXPECT_EQ(QRResolveShortcut(Native("link"), target), 0);
    EXPECT_EQ(Text(target), At("target.txt"));
    EXPECT_LT(QRResolveShortcut(Native("missing"), target), 0);
}

} // namespace
