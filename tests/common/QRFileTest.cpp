/*
 * Checks paths, files, views, safe replacement and volumes against a real file system. Path tests
 * work on names alone, while the rest run in a temporary folder whose files are written and
 * inspected by other means than the file objects under test. System calls are made to fail through
 * one-shot faults, and the tests then look at three things: the code returned, the bytes in the
 * files, and what is left in the folder. Views are also read while the file beneath them shrinks.
 * A sweep over failing allocations repeats a replacement and looks for leftovers.
 */
#include "QRException.h"
#include "QRFile.h"
#include "QRMemMgr.h"
#include "QRSafeReplace.h"
#include "QRTempFolder.h"
#include "QRVolume.h"
#include "support/QRAllocationSweep.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

TQRCountedPtr<TQRFileBase> PathObject(const char* path, bool folder = false)
{
    // The path is used as given, with no temporary folder put before it, so these objects may name
    // things that do not exist.
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetPath(TQRHeapString(path), folder);
    return file;
}

TEST(QRFilePaths, ExtensionCodes)
{
    struct TCase {
        const char* path;
        int32 code;
    };
    // A code packs up to four letters in lower case, the first in the highest byte, with zeros
    // behind: RSR gives 0x72, 0x73, 0x72, 0. From backup only the first four letters count. A dot
    // that starts a name begins no extension, and neither does one in a folder's name, as in
    // /a/b.c/doc.
    const TCase cases[] = {
        {"doc.RSR", 0x72737200}, {"a.", 0},           {".profile", 0},        {"/home/u/.profile", 0},
        {"archive.backup", 'back'}, {"/a/b.c/doc", 0}, {"/x/y.txt", 'txt\0'}, {"noext", 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(QRPathToTypeCode(c.path), c.code) << c.path;
        // Starting from -1 shows that a path without an extension has 0 written to it.
        int32 code = -1;
        PathObject(c.path)->GetExtensionCode(code);
        EXPECT_EQ(code, c.code) << c.path;
    }
    EXPECT_EQ(QRExtensionToCode("Lnk"), kQRExtensionLnk);
    EXPECT_EQ(QRExtensionToCode(""), 0);

    TQRArray<int32> filter;
    filter.Init(0, 0, 1, true);
    // The entry ends in a zero byte, and such an entry matches on its three letters alone:
    // page.rsrc passes as well as doc.RSR.
    filter.Append(int32('rsr\0'));
    EXPECT_TRUE(QRMatchExtension("doc.RSR", &filter));
    EXPECT_TRUE(QRMatchExtension("page.rsrc", &filter));
    EXPECT_FALSE(QRMatchExtension("doc.txt", &filter));
    // Without a filter nothing matches, not even a name that the filter above would accept.
    EXPECT_FALSE(QRMatchExtension("doc.rsr", nullptr));
}

TEST(QRFilePaths, PartsAndNames)
{
    // The folder flag makes the path end in a slash. The name is still data, without the slash,
    // and the parent is the root.
    auto folder = PathObject("/data", true);
    TQRHeapString s;
    folder->GetPath(s);
    EXPECT_EQ(Text(s), "/data/");
    folder->GetName(s);
    EXPECT_EQ(Text(s), "data");
    folder->GetParentPath(s);
    EXPECT_EQ(Text(s), "/");
    folder->GetFolderPath(s);
    EXPECT_EQ(Text(s), "/data/");
    EXPECT_TRUE(folder->IsFolder());

    auto file = PathObject("/a/doc.rsr");
    file->GetBaseName(s);
    EXPECT_EQ(Text(s), "doc");
    file->GetFolderPath(s);
    EXPECT_EQ(Text(s), "/a/");
    // SetName keeps the extension: the new name has none, yet the path ends in .rsr.
    file->SetName(TQRHeapString("Tmp12"));
    file->GetPath(s);
    EXPECT_EQ(Text(s), "/a/Tmp12.rsr");
    // The space that pads the code to four characters does not get into the path.
    file->SetExtensionCode('rsr ');
    file->GetPath(s);
    EXPECT_EQ(Text(s), "/a/Tmp12.rsr");
    file->SetExtension(TQRHeapString("bak"));
    file->GetPath(s);
    EXPECT_EQ(Text(s), "/a/Tmp12.bak");
    file->GetURL(s);
    EXPECT_EQ(Text(s), "file:///a/Tmp12.bak");

    auto bare = PathObject("/a/b.c/doc");
    // The dot belongs to the folder b.c, so there is no extension to carry over to the new name.
    bare->SetName(TQRHeapString("Tmp12"));
    bare->GetPath(s);
    EXPECT_EQ(Text(s), "/a/b.c/Tmp12");
    bare->SetExtension(TQRHeapString("txt"));
    bare->GetPath(s);
    EXPECT_EQ(Text(s), "/a/b.c/Tmp12.txt");
    // The qualified call picks the base class version, which replaces the whole last part:
    // Tmp12.txt becomes other and the extension is not kept.
    bare->TQRFileBase::SetName(TQRHeapString("other"));
    bare->GetPath(s);
    EXPECT_EQ(Text(s), "/a/b.c/other");

    // ':' and a backslash only become separators when asked.
    auto odd = PathObject("/a/b:c\\d");
    odd->GetName(s);
    EXPECT_EQ(Text(s), "b:c\\d");
    TQRHeapString windows("a\\b\\c");
    QRNormalizeSeparators(windows);
    EXPECT_EQ(Text(windows), "a/b/c");
}

TEST(QRFilePaths, RelativeForms)
{
    auto file = PathObject("/base/sub/x.rsr");
    TQRHeapString relative;
    // The result keeps a leading slash, although the base ends in one.
    file->GetRelativePath(relative, TQRHeapString("/base/"));
    EXPECT_EQ(Text(relative), "/sub/x.rsr");
    // Letter case counts, so /Base/ is not a base of this path and the full path comes back.
    file->GetRelativePath(relative, TQRHeapString("/Base/"));
    EXPECT_EQ(Text(relative), "/base/sub/x.rsr");
    // /bas is the beginning of the text but not a whole folder, so it is not cut off either.
    file->GetRelativePath(relative, TQRHeapString("/bas"));
    EXPECT_EQ(Text(relative), "/base/sub/x.rsr");

    auto moved = PathObject("");
    // The stored form may use backslashes, and the slash that ends the base and the one that
    // starts the relative path become a single one.
    moved->SetRelativePath(TQRHeapString("\\sub\\x.rsr"), TQRHeapString("/out/"), false);
    TQRHeapString path;
    moved->GetPath(path);
    EXPECT_EQ(Text(path), "/out/sub/x.rsr");

    auto same = PathObject("/base/sub/x.rsr");
    EXPECT_TRUE(file->IsSameFile(*same.Get()));
    EXPECT_FALSE(file->IsSameFile(*PathObject("/BASE/sub/x.rsr").Get()));
}

TEST(QRFilePaths, ApplicationPath)
{
    TQRHeapString path;
    ASSERT_EQ(QRGetApplicationPath(path), 0);
    EXPECT_EQ(path.CharAt(0), '/');
    // This holds only while the test program has test_common somewhere in its path.
    EXPECT_NE(path.FindString(TQRHeapString("test_common"), 0), -1);
    TQRHeapString folder;
    QRGetApplicationFolder(folder);
    EXPECT_EQ(folder.CharAt(folder.GetCharCount() - 1), '/');
    EXPECT_EQ(path.FindString(folder, 0), 0);
    QRFreeApplicationPath();
}

using QRFile = TQRTempFolder;

TEST_F(QRFile, ReadWriteAndTheirCodes)
{
    auto file = File("data.bin");
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(file->Open(), int32(0x8001002B));
    EXPECT_EQ(file->Create(), 0);
    // Create does not take over an existing file; the second call fails although the first one
    // succeeded.
    EXPECT_EQ(file->Create(), int32(0x80010024));
    int32 n = -1;
    // A closed file refuses even a read of zero bytes.
    EXPECT_EQ(file->Read(nullptr, 0, &n), int32(0x80010024));
    ASSERT_EQ(file->Open(), 0);
    EXPECT_EQ(file->Open(), 0);
    EXPECT_EQ(file->Write("0123456789", 10, &n), 0);
    EXPECT_EQ(n, 10);
    // A null buffer is accepted as long as no bytes are asked for; with a count of 3 it is
    // refused.
    EXPECT_EQ(file->Write(nullptr, 0, nullptr), 0);
    EXPECT_EQ(file->Write(nullptr, 3, nullptr), int32(0x80010024));
    int64 size = 0;
    EXPECT_EQ(file->GetLength(size), 0);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(file->Seek(6, 0), 0);
    char buffer[10] = {};
    // A short read answers end of data but still delivers what there was: 4 of the 10 bytes from
    // position 6. Callers have to look at the count before they drop the data.
    EXPECT_EQ(file->Read(buffer, 10, &n), int32(0x80010027));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file->Read(buffer, 1, nullptr), int32(0x80010027));
    EXPECT_EQ(file->Read(nullptr, 2, nullptr), int32(0x80010024));
    // The read left the position at 10. Cutting the file to 3 bytes brings it back to 3, inside
    // the file.
    EXPECT_EQ(file->SetSize(3), 0);
    int64 position = 0;
    EXPECT_EQ(file->GetPosition(position), 0);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(file->Close(), 0);
    EXPECT_EQ(file->Close(), 0);
    // The failed call also sets size to 0, so the 10 from before cannot be taken for an answer.
    EXPECT_EQ(file->GetSize(size), int32(0x80010024));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(Get("data.bin"), "012");

    EXPECT_EQ(file->Delete(), 0);
    EXPECT_EQ(file->Delete(), int32(0x8001002B));
}

// A view shows the file's bytes of its range wherever the range starts on a page; ranges the
// file does not hold, a closed file and a failed read (the test hook) are refused.
TEST_F(QRFile, ViewsShowTheBytesOfTheirRange)
{
    auto file = File("view.bin");
    ASSERT_EQ(file->Create(), 0);
    ASSERT_EQ(file->Open(), 0);
    std::string bytes(10000, '\0');
    // i * 7 alone repeats every 256 bytes and would make all pages look alike. Adding i / 251
    // makes them differ, so a view of the wrong page shows up.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    ASSERT_EQ(file->Write(bytes.data(), int32(bytes.size()), nullptr), 0);

    // With pages of 4096 bytes, the ranges lie at the start, across a page edge, exactly on the
    // second page, from inside the first page to the end, and on the last byte.
    const struct {
        uint64 offset, count;
    } ranges[] = {{0, 1}, {4095, 2}, {4096, 4096}, {1, 9999}, {9999, 1}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.offset);
        TQRFileView view;
        ASSERT_EQ(file->View(r.offset, r.count, view), 0);
        EXPECT_EQ(view.Size(), r.count);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.Bytes()), size_t(r.count)),
                  bytes.substr(size_t(r.offset), size_t(r.count)));
    }

    // The third row would wrap around: the largest offset plus 2 is 1, which a plain sum would
    // take for a range inside the file. An empty range is a bad argument, not end of data.
    const struct {
        uint64 offset, count;
        int32 code;
    } refusals[] = {
        {10000, 1, kQRErrEndOfData}, {0, 10001, kQRErrEndOfData}, {~uint64(0), 2, kQRErrEndOfData},
        {5, 0, kQRErrBadArgument},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.offset);
        TQRFileView view;
        EXPECT_EQ(file->View(r.offset, r.count, view), r.code);
        EXPECT_EQ(view.Bytes(), nullptr);
    }
    TQRFileView used;
    ASSERT_EQ(file->View(0, 1, used), 0);
    // The range itself is fine; it is refused because the view already holds another.
    EXPECT_EQ(file->View(1, 1, used), kQRErrBadArgument) << "a view holds one range";
    QRInjectFileFault(TQRFileFault::kRead, 1, EIO);
    TQRFileView failed;
    EXPECT_EQ(file->View(0, 1, failed), kQRErrIO);
    // Clearing the fault makes sure that the next refusal comes from the closed file.
    QRInjectFileFault(TQRFileFault::kRead, 0, 0);
    file->Close();
    EXPECT_EQ(file->View(0, 1, failed), kQRErrIO);
}

// What a SIGBUS handler of the program's own sees.
struct TBusRecord {
    int calls = 0;
};
// A signal handler gets no argument of the test's own, so the count has to be global.
TBusRecord gBusRecord;

// Counts raised bus errors; a real fault (of a view read unguarded) ends the test program
// rather than running into the fault again and again.
void RecordBusError(int, siginfo_t* info, void*)
{
    // A positive si_code means the kernel raised the signal for a real fault, while raise gives
    // one that is not positive. With the default action restored, returning runs the faulting
    // instruction again and ends the program.
    if (info->si_code > 0)
        ::signal(SIGBUS, SIG_DFL);
    else
        ++gBusRecord.calls;
}

// A file cut short by another program while a view of it is read ends the read, not the
// program: the pages still in the file are read, the first one gone stops the reader, and the
// program's own handler sees nothing of it, before, during or after. Bus errors that are not
// the view's reach that handler, also while a view is read.
TEST_F(QRFile, AViewOfAFileCutShortUnderItEndsItsReadInsteadOfTheProgram)
{
    // The page size is asked for, because the page at which the reader stops is counted in it.
    const long page = ::sysconf(_SC_PAGESIZE);
    auto file = File("cut.bin");
    ASSERT_EQ(file->Create(), 0);
    ASSERT_EQ(file->Open(), 0);
    const std::string bytes(size_t(6 * page), 'p');

    struct sigaction own = {};
    own.sa_sigaction = RecordBusError;
    own.sa_flags = SA_SIGINFO;
    sigemptyset(&own.sa_mask);
    struct sigaction before = {};
    // The handler found here is kept in before and put back at the end, as handlers belong to the
    // whole process.
    ASSERT_EQ(sigaction(SIGBUS, &own, &before), 0);
    gBusRecord = {};

    // The view starts one byte into the file, so that it does not start on a page.
    const struct {
        const char* what;
        long keptPages;  // 6: not cut
        bool raiseOwn;   // the reader raises a bus error of its own half way
        bool completes;
        int pagesRead;
    } cases[] = {{"not cut", 6, false, true, 6}, {"cut after two pages", 2, false, false, 2},
                 {"cut to nothing", 0, false, false, 0}, {"a bus error not of the view", 6, true, true, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing all six pages again restores the length that the previous case may have cut.
        ASSERT_EQ(file->Seek(0, 0), 0);
        ASSERT_EQ(file->Write(bytes.data(), int32(bytes.size()), nullptr), 0);
        TQRFileView view;
        ASSERT_EQ(file->View(1, bytes.size() - 1, view), 0);
        // The file is cut through its path while the view is open. Touching a page that now lies
        // wholly behind the end raises SIGBUS.
        ASSERT_EQ(::truncate(At("cut.bin").c_str(), off_t(c.keptPages * page)), 0);
        gBusRecord = {};
        int pagesRead = 0;
        int sum = 0;
        // The reader may be left half way, so it holds nothing that needs a destructor, and it
        // keeps its counters outside where they survive.
        auto reader = [&] {
            // The view starts at byte 1 of the file, so index (at + 1) * page - 2 is the last byte
            // of page at. With two pages kept, pages 0 and 1 can be read and page 2 stops the
            // reader.
            for (long at = 0; at < 6; ++at) {
                if (c.raiseOwn && at == 3)
                    ::raise(SIGBUS);
                // The last byte of each page.
                sum += view.Bytes()[(at + 1) * page - 2];
                // Counted after the access, so the page that faults is not included.
                ++pagesRead;
            }
        };
        // A signal the thread blocks stays blocked, and the bus error does not stay blocked
        // after a read that one ended.
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR2);
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, nullptr), 0);
        sigset_t maskBefore;
        // With a null set this changes nothing and just returns the mask, here with SIGUSR2
        // already blocked.
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &maskBefore), 0);
        EXPECT_EQ(view.Read(reader), c.completes);
        sigset_t maskAfter;
        // One call does two things: it stores the mask as the read left it and then lifts the
        // block on SIGUSR2 for the next case.
        ASSERT_EQ(pthread_sigmask(SIG_UNBLOCK, &blocked, &maskAfter), 0);
        for (int signal = 1; signal < NSIG; ++signal)
            EXPECT_EQ(sigismember(&maskAfter, signal), sigismember(&maskBefore, signal)) << "signal " << signal;
        EXPECT_EQ(pagesRead, c.pagesRead);
        // The file holds nothing but the letter p, so the sum also shows that the bytes read were
        // the right ones.
        EXPECT_EQ(sum, 'p' * c.pagesRead);
        EXPECT_EQ(gBusRecord.calls, c.raiseOwn ? 1 : 0);
        struct sigaction now = {};
        // With no new action given, this only asks which handler is installed.
        ASSERT_EQ(sigaction(SIGBUS, nullptr, &now), 0);
        EXPECT_EQ(now.sa_sigaction, RecordBusError) << "the handler before is back";
    }
    gBusRecord = {};
    ::raise(SIGBUS);
    // The program's handler still works after the last view and counts a raised signal, with the
    // count reset just before.
    EXPECT_EQ(gBusRecord.calls, 1);
    ASSERT_EQ(sigaction(SIGBUS, &before, nullptr), 0);
}

TEST_F(QRFile, CreateWithFoldersAndRename)
{
    auto deep = File("a/b/c/deep.txt");
    EXPECT_EQ(deep->CreateWithFolders(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(At("a/b/c/deep.txt")));
    // An existing file is no failure here, unlike with Create.
    EXPECT_EQ(deep->CreateWithFolders(), 0);
    // An empty path and a bare name have no folder part to create, and both are refused as not
    // found.
    EXPECT_EQ(PathObject("")->CreateWithFolders(), int32(0x8001002B));
    EXPECT_EQ(PathObject("loose")->CreateWithFolders(), int32(0x8001002B));

    Put("taken.txt", "keep");
    // Rename does not write over an existing file. Both files stay, and the object keeps its old
    // path, from which the next rename succeeds.
    EXPECT_EQ(deep->Rename(Native("taken.txt")), int32(0x80010024));
    EXPECT_EQ(Get("taken.txt"), "keep");
    EXPECT_EQ(deep->Rename(Native("moved.txt")), 0);
    TQRHeapString path;
    // After a successful rename the object itself goes by the new name.
    deep->GetName(path);
    EXPECT_EQ(Text(path), "moved.txt");
    EXPECT_TRUE(std::filesystem::exists(At("moved.txt")));

    auto folder = File("made", true);
    EXPECT_EQ(folder->Create(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(At("made")));
    EXPECT_EQ(folder->Delete(), 0);
}

TEST_F(QRFile, InfoAndReadOnly)
{
    Put("doc.rsr", "12345");
    Put(".hidden", "");
    auto file = File("doc.rsr");
    TQRFileInfo info;
    ASSERT_EQ(file->ReadInfo(info), 0);
    EXPECT_FALSE(info.folder);
    EXPECT_FALSE(info.readOnly);
    EXPECT_FALSE(info.hidden);
    EXPECT_EQ(info.size, 5u);
    EXPECT_GT(info.creationTime, QRFileTimeFromUnix(0, 0));
    TQRFileInfo hidden;
    // The leading dot of the name is what makes a file hidden.
    File(".hidden")->ReadInfo(hidden);
    EXPECT_TRUE(hidden.hidden);
    TQRFileInfo folder;
    File("", true)->ReadInfo(folder);
    EXPECT_TRUE(folder.folder);
    EXPECT_EQ(folder.size, 0u);
    EXPECT_EQ(File("missing")->ReadInfo(info), int32(0x8001002B));

    // 2001-09-09 01:46:40 UTC.
    info.modificationTime = QRFileTimeFromUnix(1000000000, 500);
    info.readOnly = 1;
    ASSERT_EQ(file->SetInfo(info), 0);
    struct stat st;
    ASSERT_EQ(::stat(At("doc.rsr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    // 0222 covers the write bits of owner, group and others, and all of them must be off.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    TQRFileInfo back;
    file->ReadInfo(back);
    EXPECT_TRUE(back.readOnly);
    EXPECT_EQ(back.modificationTime, info.modificationTime);

    // Read-only holds for root too: it is the owner's write bit.
    EXPECT_EQ(file->SetAccessMode(kQRFileWrite), int32(0x8001002D));
    // The refused mode is not taken over: the file keeps read and write as its mode, and so
    // opening it fails too until reading alone is asked for.
    EXPECT_EQ(file->GetAccessMode(), kQRFileReadWrite);
    EXPECT_EQ(file->Open(), int32(0x8001002D));
    EXPECT_EQ(file->SetAccessMode(kQRFileRead), 0);
    EXPECT_EQ(file->Open(), 0);
    file->Close();

    // A permission change that does not take is reported and leaves the file read-only.
    info.readOnly = 0;
    QRInjectFileFault(TQRFileFault::kInfo, 1, EPERM);
    EXPECT_EQ(file->SetInfo(info), int32(0x8001002D));
    ASSERT_EQ(::stat(At("doc.rsr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // The fault was armed for one call, so the same request now goes through, and the mode with
    // writing is accepted again.
    ASSERT_EQ(file->SetInfo(info), 0);
    EXPECT_EQ(file->SetAccessMode(kQRFileReadWrite), 0);
    uint64 free = 0;
    EXPECT_EQ(file->GetFreeSpace(free), 0);
    EXPECT_GT(free, 0u);
}

TEST_F(QRFile, CopyEndsAtTheSourceSize)
{
    Put("short.txt", "abc");
    Put("long.txt", "0123456789");
    Put("long2.txt", "0123456789");
    auto source = File("short.txt");
    auto destination = File("long.txt");
    ASSERT_EQ(source->Open(), 0);
    // The destination was longer. Without cutting it to the source's size it would end up as
    // abc3456789.
    EXPECT_EQ(source->CopyTo(*destination.Get()), 0);
    EXPECT_EQ(Get("long.txt"), "abc");
    // The copy leaves both objects as it found them: the source open and the destination closed.
    EXPECT_TRUE(source->IsOpen());
    EXPECT_FALSE(destination->IsOpen());

    // The portable copy through the file objects' own operations.
    auto other = File("long2.txt");
    // The qualified call goes past the derived class's own CopyTo to the version in the base
    // class.
    EXPECT_EQ(source->TQRFileBase::CopyTo(*other.Get()), 0);
    EXPECT_EQ(Get("long2.txt"), "abc");
    auto fresh = File("fresh.txt");
    EXPECT_EQ(source->TQRFileBase::CopyTo(*fresh.Get()), 0);
    EXPECT_EQ(Get("fresh.txt"), "abc");

    // A read-only destination is refused and keeps its bytes.
    ::chmod(At("long.txt").c_str(), 0444);
    Put("new.txt", "new contents");
    EXPECT_EQ(File("new.txt")->CopyTo(*destination.Get()), int32(0x8001002D));
    EXPECT_EQ(Get("long.txt"), "abc");
}

TEST_F(QRFile, MoveNeverLosesTheDestination)
{
    Put("from.txt", "moving");
    Put("to.txt", "precious");
    auto from = File("from.txt");
    auto to = File("to.txt");

    // EIO does not point to another file system, so the failed rename is reported and both files
    // stay untouched.
    QRInjectFileFault(TQRFileFault::kRename, 1, EIO);
    EXPECT_EQ(from->MoveTo(*to.Get()), int32(0x80010024));
    EXPECT_EQ(Get("to.txt"), "precious");
    EXPECT_EQ(Get("from.txt"), "moving");

    // Across file systems the copy fails part-way: both files stay as they were.
    QRInjectFileFault(TQRFileFault::kRename, 1, EXDEV);
    // The first fault makes the rename look like a move between file systems, which leads to
    // copying; the second then makes the copy's write fail.
    QRInjectFileFault(TQRFileFault::kWrite, 1, ENOSPC);
    EXPECT_EQ(from->MoveTo(*to.Get()), int32(0x80010022));
    QRInjectFileFault(TQRFileFault::kWrite, 0, 0);
    EXPECT_EQ(Get("to.txt"), "precious");
    EXPECT_EQ(Get("from.txt"), "moving");
    // Two entries mean that the half-written copy was removed as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fRoot), {}), 2);

    // Now only the rename fails, so the copy goes through and the source is deleted after it.
    QRInjectFileFault(TQRFileFault::kRename, 1, EXDEV);
    EXPECT_EQ(from->MoveTo(*to.Get()), 0);
    EXPECT_EQ(Get("to.txt"), "moving");
    EXPECT_FALSE(std::filesystem::exists(At("from.txt")));

    Put("again.txt", "plain");
    // MoveTo replaces an existing destination, where Rename refuses to.
    EXPECT_EQ(File("again.txt")->MoveTo(*to.Get()), 0);
    EXPECT_EQ(Get("to.txt"), "plain");
}

TEST_F(QRFile, SafeReplace)
{
    Put("doc.rsr", "old");
    ::chmod(At("doc.rsr").c_str(), 0640);
    std::filesystem::create_symlink(At("doc.rsr"), At("link.rsr"));
    {
        TQRSafeReplace replace;
        // Begin follows the link, so the file behind it is replaced. Renaming over the link's own
        // path would turn the link into a plain file.
        ASSERT_EQ(replace.Begin(Native("link.rsr")), 0);
        EXPECT_EQ(Text(replace.GetTargetPath()), At("doc.rsr"));
        TQRHeapString temporary;
        replace.GetFile().GetName(temporary);
        EXPECT_EQ(Text(temporary).rfind("Tmp", 0), 0u);
        EXPECT_EQ(Text(temporary).substr(temporary.GetByteLength() - 4), ".rsr");
        EXPECT_EQ(replace.GetFile().Write("new", 3, nullptr), 0);
        // The new bytes go to the temporary file, and the target keeps its old ones until Commit.
        EXPECT_EQ(Get("doc.rsr"), "old");
        EXPECT_EQ(replace.Commit(), 0);
    }
    EXPECT_EQ(Get("doc.rsr"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(At("link.rsr")));
    struct stat st;
    ::stat(At("doc.rsr").c_str(), &st);
    // The new file took the place of the old one, so the mode 0640 had to be carried over to it.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Failures at the flush or the rename, and a replacement never committed, leave the
    // target and no temporary file behind.
    for (TQRFileFault fault : {TQRFileFault::kSync, TQRFileFault::kRename}) {
        TQRSafeReplace replace;
        ASSERT_EQ(replace.Begin(Native("doc.rsr")), 0);
        replace.GetFile().Write("broken", 6, nullptr);
        QRInjectFileFault(fault, 1, EIO);
        // Leaving the loop's body destroys the replacement, so its temporary file must be gone by
        // the time the folder is counted below.
        EXPECT_EQ(replace.Commit(), int32(0x80010024));
    }
    // A folder that refuses the temporary file: the refusal's own code.
    QRInjectFileFault(TQRFileFault::kCreate, 1, EACCES);
    TQRSafeReplace denied;
    EXPECT_EQ(denied.Begin(Native("doc.rsr")), int32(0x8001002D));
    {
        // Begun but not committed: the destructor has to remove the temporary file.
        TQRSafeReplace replace;
        ASSERT_EQ(replace.Begin(Native("doc.rsr")), 0);
    }
    EXPECT_EQ(Get("doc.rsr"), "new");
    // The two entries are doc.rsr and the link to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fRoot), {}), 2);

    TQRSafeReplace fresh;
    ASSERT_EQ(fresh.Begin(Native("created.txt")), 0);
    // The target did not exist and nothing was written, yet the commit creates it.
    EXPECT_EQ(fresh.Commit(), 0);
    EXPECT_TRUE(std::filesystem::exists(At("created.txt")));

    ::chmod(At("doc.rsr").c_str(), 0444);
    TQRSafeReplace refused;
    // The same object is used for all the refusals that follow, so a failed Begin leaves it fit
    // for another.
    EXPECT_EQ(refused.Begin(Native("doc.rsr")), int32(0x8001002D));
    EXPECT_EQ(refused.Begin(Native("")), int32(0x8001002D));
    std::filesystem::create_symlink(At("nothing"), At("dangling"));
    EXPECT_EQ(refused.Begin(Native("dangling")), int32(0x8001002B));
    EXPECT_EQ(refused.Begin(Native("no/such/folder.txt")), int32(0x8001002B));
}

// The descriptors the process holds.
size_t OpenDescriptors()
{
    // Walking the folder opens a descriptor that is counted too. It is there at each call, so two
    // results can still be compared.
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(QRFile, SafeReplaceUnderEveryAllocationFailure)
{
    // Each allocation of a replacement fails in turn: nothing is left behind (no temporary
    // file, no descriptor, no memory), and the target is replaced exactly when the
    // replacement says so.
    const TQRHeapString target = Native("doc.rsr");
    size_t descriptors = 0;
    int32 code = -1;
    QRSweepAllocationFailures(
        true,
        [&] {
            // An earlier round may have replaced the file, so its old contents are written again
            // before the next one.
            Put("doc.rsr", "old");
            descriptors = OpenDescriptors();
            // If an exception leaves the run before the result is stored, code stays at -1 and
            // counts as a failure.
            code = -1;
        },
        [&] {
            TQRSafeReplace replace;
            int32 result = replace.Begin(target);
            if (result == kQRNoError) {
                replace.GetFile().Write("new", 3, nullptr);
                result = replace.Commit();
            }
            code = result;
        },
        [&](bool) {
            // There is no state in between: success demands the new bytes, and anything else
            // demands the old ones in full.
            EXPECT_EQ(Get("doc.rsr"), code == kQRNoError ? "new" : "old") << code;
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fRoot), {}), 1);
            EXPECT_EQ(OpenDescriptors(), descriptors);
        });
}

TEST_F(QRFile, FailedCallsNameTheirCause)
{
    // A full disk is a full disk, not an input or output failure; causes without a code of
    // their own stay input or output failures.
    const struct {
        int error;
        int32 code;
    } causes[] = {
        {ENOSPC, kQRErrDiskFull}, {EDQUOT, kQRErrDiskFull}, {EIO, kQRErrIO}, {EFBIG, kQRErrIO},
    };
    auto file = File("data.bin");
    ASSERT_EQ(file->Create(), 0);
    ASSERT_EQ(file->Open(), 0);
    for (const auto& c : causes) {
        SCOPED_TRACE(c.error);
        // The faults last for one call, so they are armed again for each cause, first for the
        // write and then for the read.
        QRInjectFileFault(TQRFileFault::kWrite, 1, c.error);
        EXPECT_EQ(file->Write("x", 1, nullptr), c.code);
        QRInjectFileFault(TQRFileFault::kRead, 1, c.error);
        char byte;
        EXPECT_EQ(file->Read(&byte, 1, nullptr), c.code);
    }
    QRInjectFileFault(TQRFileFault::kWrite, 0, 0);
    QRInjectFileFault(TQRFileFault::kRead, 0, 0);
    // The same open file writes again after eight failed calls, so a failure does not stick to the
    // object as it does to a stream.
    EXPECT_EQ(file->Write("x", 1, nullptr), 0);
    file->Close();

    // Creating names what stood in the way.
    EXPECT_EQ(File("no/such/folder.txt")->Create(), kQRErrNotFound);
    // The path leads through data.bin, which is a file and not a folder; that is reported as not
    // found.
    EXPECT_EQ(File("data.bin/inside.txt")->Create(), kQRErrNotFound);
    EXPECT_EQ(File("data.bin")->Create(), kQRErrIO) << "it exists";
    // The kernel lets nobody create files in /sys, root included, so this refusal does not depend
    // on who runs the test.
    EXPECT_EQ(PathObject("/sys/tarvolin-test.txt")->Create(), kQRErrAccessDenied);
}

TEST_F(QRFile, NamesAcrossTheBoundary)
{
    // "é" in the native code page is one byte, on disk two.
    auto accented = File("caf\xE9.rsr");
    ASSERT_EQ(accented->Create(), 0);
    // The byte E9 in the name turns into C3 A9, its form in UTF-8, on disk.
    EXPECT_TRUE(std::filesystem::exists(At("caf\xC3\xA9.rsr")));
    EXPECT_TRUE(accented->Exists());

    // A path with a byte that has no Unicode form cannot be named at all.
    auto unnamed = File("bad\x81name");
    EXPECT_FALSE(unnamed->Exists());
    // A name that cannot be converted answers not found, even when the file was to be created.
    EXPECT_EQ(unnamed->Create(), int32(0x8001002B));
    EXPECT_EQ(unnamed->Open(), int32(0x8001002B));
    TQRFileInfo info;
    EXPECT_EQ(unnamed->ReadInfo(info), int32(0x8001002B));
    TQRSafeReplace replace;
    EXPECT_EQ(replace.Begin(Native("bad\x81name")), int32(0x8001002B));

    // The current folder cannot be named when it holds a character outside the code page.
    std::filesystem::create_directory(At("\xE6\x97\xA5"));
    // The current folder belongs to the whole process, so it is noted here and put back after both
    // tries.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(At("\xE6\x97\xA5"));
    auto relative = PathObject("");
    EXPECT_EQ(relative->SetFullPath(TQRHeapString("x.rsr"), false), int32(0x8001002B));
    std::filesystem::current_path(previous);
    std::filesystem::current_path(fRoot);
    // The same call now succeeds, which shows that the folder's name was the obstacle and not
    // x.rsr.
    EXPECT_EQ(relative->SetFullPath(TQRHeapString("x.rsr"), false), 0);
    std::filesystem::current_path(previous);
    TQRHeapString full;
    relative->GetPath(full);
    // The relative name was completed with the current folder of that moment and does not change
    // with the switch back.
    EXPECT_EQ(Text(full), At("x.rsr"));
}

TEST_F(QRFile, Volumes)
{
    TQRVolume volume;
    ASSERT_EQ(volume.SetFromPath(Native("")), 0);
    EXPECT_GT(volume.totalBytes, 0u);
    EXPECT_LE(volume.freeBytes, volume.totalBytes);
    EXPECT_LE(volume.usedBytes, volume.totalBytes);
    // The root is a folder path, with a slash at both ends.
    EXPECT_EQ(volume.root.CharAt(0), '/');
    EXPECT_EQ(volume.root.CharAt(volume.root.GetCharCount() - 1), '/');

    TQRVolume proc;
    ASSERT_EQ(proc.SetFromPath(TQRHeapString("/proc/self/")), 0);
    // /proc is a mount of its own, so the search for the root has to stop there and not at the
    // top.
    EXPECT_EQ(Text(proc.root), "/proc/");

    auto missing = QRNewVolume();
    EXPECT_EQ(missing->SetFromPath(Native("missing/")), int32(0x8001002B));
}

} // namespace
