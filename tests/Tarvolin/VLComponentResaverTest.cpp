/*
 * Builds folders of resource files on disk, runs VLResaveComponents over them and compares what it
 * reports and what it leaves behind with the expected state. Records come from ComponentBytes, and
 * Stamped derives the expected bytes from the same record, so a run that touches more than the
 * version word fails. Snapshot and Inode are taken before the run, since they are the base that
 * files left alone are held against. Injected file faults check that a failed write changes
 * nothing in the folder. The filter test stands apart: it needs no folder and checks how
 * VLGetBatchFilter picks extensions from a list of file types.
 */
#include "VLBatchTestSupport.h"
#include "VLComponentResaver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

using namespace VLBatchTest;

constexpr TQRFourCC kStrings = 'STR#';

// The bytes with the interface version word set to 102.
std::string Stamped(std::string bytes)
{
    // The parameter came by value, so the poke changes a copy and the caller's record stays usable
    // for later comparisons.
    QRResourceTest::Poke32(bytes, 428, 102);
    return bytes;
}

// Tells a replaced file from one left alone even when the bytes are equal, because a new file
// renamed over the old one brings its own inode. A failed stat leaves the zeroed struct and gives
// 0.
ino_t Inode(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

class VLComponentResaver : public TBatchFolder {};

TEST_F(VLComponentResaver, StampsEveryWellFormedRecordAndKeepsEveryOtherByte)
{
    const std::string first = ComponentBytes(3, 4, "Button", "Controls", 7, 100, "A push button");
    const std::string second = ComponentBytes(5, 6, "Slider", "", 1, 0);
    const std::string longer = ComponentBytes(1, 2, "Dial", "Knobs", 2, 5) + "tail bytes";
    // Holds 102 already, so stamping would change nothing and a file with just this record must
    // not be written.
    const std::string already = ComponentBytes(1, 1, "Done", "", 1, 102);
    MakeResourceFile("tree/a.rsr", {{kQRTypeComponent, 1, first, "first"},
                                    {kStrings, 9, "\x00\x01\x03one", "list"},
                                    {kQRTypeComponent, -2, second}});
    MakeResourceFile("tree/sub/b.dta", {{kQRTypeComponent, 7, longer}});
    // Short and protected records stay as they are; the good one beside them is stamped.
    MakeResourceFile("tree/mixed.rsr", {{kQRTypeComponent, 1, first.substr(0, 100)},
                                        {kQRTypeComponent, 2, second, nullptr, kQRResProtected},
                                        {kQRTypeComponent, 3, second}});
    MakeResourceFile("tree/nocomp.rsr", {{kStrings, 1, "\x00\x00"}});
    MakeResourceFile("tree/current.rsr", {{kQRTypeComponent, 1, already}});
    MakeResourceFile("tree/other.txt", {{kQRTypeComponent, 1, first}});
    MakeResourceFile("tree/open.rsr", {{kQRTypeComponent, 1, first}});
    Put("tree/damaged.rsr", "not a resource file at all");
    // A record whose length word runs past the end of the file.
    std::string broken = QRResourceTest::BuildRaw({{kQRTypeComponent, 4, 0, std::nullopt, second}});
    // The length of record 4 stands at offset 256. 0x00FFFFF0 is far more than the file holds, so
    // the record is still found by its id but its bytes cannot be read.
    QRResourceTest::Poke32(broken, 256, 0x00FFFFF0);
    Put("tree/broken.rsr", broken);

    const auto before = Snapshot("tree");
    const ino_t untouched = Inode(At("tree/nocomp.rsr"));
    const ino_t current = Inode(At("tree/current.rsr"));
    TVLBatchResult result;
    const std::string openPath = At("tree/open.rsr");
    // The callback answers true for one path alone, which makes the run treat that file as open in
    // a document.
    ASSERT_EQ(VLResaveComponents(Native("tree"), ResourceFilter(), result,
                                 [&](TQRFileBase& file) { return Text(file.GetPathText()) == openPath; }),
              kQRNoError);

    // Nine files lie in the tree. other.txt fails the filter and is not counted, while the
    // unreadable and the open ones are.
    EXPECT_EQ(result.visited, 8);
    // mixed.rsr is in both lists: its record 3 is stamped and written, its records 1 and 2 are
    // reported one by one.
    EXPECT_EQ(Written(result), (std::vector<std::string>{"tree/a.rsr", "tree/mixed.rsr", "tree/sub/b.dta"}));
    EXPECT_EQ(Skipped(result), (std::vector<std::string>{
                                   "Unreadable component record 4: tree/broken.rsr -2147418076",
                                   "Could not open: tree/damaged.rsr -2147418073",
                                   "Short component record 1: tree/mixed.rsr -2147418073",
                                   "Protected component record 2: tree/mixed.rsr -2147417914",
                                   "Open as a document: tree/open.rsr -2147418065",
                               }));

    EXPECT_EQ(ContentsOf("tree/a.rsr"), (std::vector<TRaw>{{kQRTypeComponent, 1, 0, "first", Stamped(first)},
                                                           {kQRTypeComponent, -2, 0, std::nullopt, Stamped(second)},
                                                           {kStrings, 9, 0, "list", "\x00\x01\x03one"}}));
    EXPECT_EQ(ContentsOf("tree/sub/b.dta"),
              (std::vector<TRaw>{{kQRTypeComponent, 7, 0, std::nullopt, Stamped(longer)}}));
    EXPECT_EQ(ContentsOf("tree/mixed.rsr"),
              (std::vector<TRaw>{{kQRTypeComponent, 1, 0, std::nullopt, first.substr(0, 100)},
                                 {kQRTypeComponent, 2, kQRResProtected, std::nullopt, second},
                                 {kQRTypeComponent, 3, 0, std::nullopt, Stamped(second)}}));

    // Files with nothing to stamp, skipped or left out by the filter are not rewritten at all.
    const auto after = Snapshot("tree");
    for (const char* name : {"nocomp.rsr", "current.rsr", "other.txt", "open.rsr", "damaged.rsr", "broken.rsr"})
        EXPECT_EQ(after.at(name), before.at(name)) << name;
    // Equal bytes could also come from a rewrite with the same contents; the unchanged inode rules
    // out a replaced file.
    EXPECT_EQ(Inode(At("tree/nocomp.rsr")), untouched);
    EXPECT_EQ(Inode(At("tree/current.rsr")), current);
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(VLComponentResaver, AFailedWriteLeavesTheFileAsItWas)
{
    MakeResourceFile("tree/a.rsr", {{kQRTypeComponent, 1, ComponentBytes(1, 2, "A", "B", 3, 100)}});
    // Taken once for the four cases: a failed write has to leave version 100 in place, or the next
    // case would find nothing to write.
    const auto before = Snapshot("tree");
    struct TCase {
        TQRFileFault fault;
        int error;
        int32 code;
    };
    // A row pairs the step that fails with its errno and the code expected in the result: ENOSPC
    // becomes kQRErrDiskFull, and EIO becomes kQRErrIO whether the sync or the rename fails.
    const TCase cases[] = {{TQRFileFault::kCreate, EACCES, kQRErrAccessDenied},
                           {TQRFileFault::kWrite, ENOSPC, kQRErrDiskFull},
                           {TQRFileFault::kSync, EIO, kQRErrIO},
                           {TQRFileFault::kRename, EIO, kQRErrIO}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.fault));
        QRInjectFileFault(c.fault, 1, c.error);
        TVLBatchResult result;
        // The run as a whole still succeeds; the failure of one file is told through skipped.
        EXPECT_EQ(VLResaveComponents(Native("tree"), ResourceFilter(), result), kQRNoError);
        // Disarmed before the checks, because the ASSERT below can leave the test and an armed
        // fault would reach whatever runs next.
        QRInjectFileFault(c.fault, 0, 0);
        EXPECT_TRUE(result.written.empty());
        ASSERT_EQ(result.skipped.size(), 1u);
        EXPECT_EQ(result.skipped[0].reason, TVLSkipReason::kNotWritten);
        EXPECT_EQ(result.skipped[0].code, c.code);
        // Compares the folder and not just a.rsr, so a leftover of the failed write would show
        // too.
        EXPECT_EQ(Snapshot("tree"), before);
    }
}

TEST_F(VLComponentResaver, AMissingFolderRunsNothing)
{
    TVLBatchResult result;
    // A folder that cannot be found is the run's own error, unlike the failure of a single file
    // above.
    EXPECT_EQ(VLResaveComponents(Native("nowhere"), ResourceFilter(), result), kQRErrNotFound);
    EXPECT_EQ(result.visited, 0);
}

TEST(VLBatchFilter, TakesTheResourceEntryOrTheResourceAndDataTypesTogether)
{
    auto entry = [](TQRFourCC type, std::vector<int32> extensions) {
        TQRFileTypeEntry e;
        e.SetType(type);
        for (int32 code : extensions)
            e.AddExtension(code);
        return e;
    };
    auto extensionsOf = [](const TQRFileTypeEntry& e) {
        std::vector<int32> codes;
        for (uint32 i = 0; i < e.extensions.GetCount(); ++i)
            codes.push_back(e.extensions[i]);
        return codes;
    };
    TQRFileTypeList landed;
    landed.Add(entry('rsr ', {'rsr\0'}));
    landed.Add(entry('dta ', {'dta\0'}));
    landed.Add(entry('Text', {'txt\0'}));
    TQRFileTypeEntry filter;
    VLGetBatchFilter(landed, filter);
    // The filter gets this type although the list has no such entry yet; 'Text' adds nothing to
    // it.
    EXPECT_EQ(filter.GetType(), kVLTypeBatchFiles);
    EXPECT_EQ(extensionsOf(filter), (std::vector<int32>{'rsr\0', 'dta\0'}));

    landed.Add(entry(kVLTypeBatchFiles, {'rsr\0', 'rso\0'}));
    VLGetBatchFilter(landed, filter);
    // Once the list has the batch entry, that entry is used alone: 'dta' is gone and 'rso' is in.
    // The same filter object is passed again, so the extensions of the first call have to be
    // replaced, not added to.
    EXPECT_EQ(extensionsOf(filter), (std::vector<int32>{'rsr\0', 'rso\0'}));

    TQRFileTypeList empty;
    // With nothing to draw from, the extensions of the call before must still be cleared.
    VLGetBatchFilter(empty, filter);
    EXPECT_TRUE(extensionsOf(filter).empty());
}

} // namespace
