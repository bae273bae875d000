// The compiler when things go wrong: full disks, read-only and missing outputs, no memory.
#include "RCToolTestSupport.h"

#include "QRException.h"
#include "QRFile.h"
#include "QRMemMgr.h"
#include "support/QRAllocationSweep.h"

#include <sys/stat.h>

namespace {

using QRResourceTest::ReadBytes;

// Starts a test with two source folders and their built outputs on disk. The bytes in fOld and
// fNew tell afterwards whether out.rsr was left alone or replaced, so the two sources must build
// to different bytes.
class RCFailure : public TRCToolTest {
protected:
    void SetUp() override
    {
        TRCToolTest::SetUp();
        Put("old/a.dsrc", "resource 'STR#' 1\n\"old\"\n");
        Put("new/a.dsrc", "resource 'STR#' 1\n\"new\"\nresource 'STR#' 2 name \"two\"\n\"x\"\n");
        // A fatal failure in SetUp keeps the test body from running, so no test compares against
        // baselines that were not built.
        ASSERT_EQ(Run({"build", At("old"), At("out.rsr")}).status, 0);
        ASSERT_EQ(Run({"build", At("new"), At("new.rsr")}).status, 0);
        fOld = ReadBytes(At("out.rsr"));
        fNew = ReadBytes(At("new.rsr"));
    }
    std::string Listing() const
    {
        std::string names;
        // The qualified call reaches the base version, which this method hides. A space follows
        // the last name too, so expected strings end in one. A leftover temporary file shows up as
        // an extra name.
        for (const std::string& name : TRCToolTest::Listing())
            names += name + " ";
        return names;
    }

    std::string fOld;
    std::string fNew;
};

TEST_F(RCFailure, AFailedBuildLeavesTheOldOutputWhole)
{
    // Every write of the build in turn meets a full disk, then the flush and the rename fail.
    const struct {
        TQRFileFault fault;
        int error;
        const char* message;
    } faults[] = {
        {TQRFileFault::kWrite, ENOSPC, "the disk is full (0x80010022)"},
        {TQRFileFault::kSync, EIO, "(0x80010024)"},
        {TQRFileFault::kRename, EIO, "(0x80010024)"},
    };
    // The number of file calls in a build need not be known: n rises until a build succeeds, which
    // means the fault lay beyond its last call. The limit of 100 keeps a build that goes on
    // failing from looping forever.
    for (const auto& f : faults)
        for (uint32 n = 1; n < 100; ++n) {
            SCOPED_TRACE(testing::Message() << "fault " << int(f.fault) << " at call " << n);
            // The run that ends the loop for one fault leaves the new bytes behind, so the old
            // ones go back before the next build.
            QRResourceTest::WriteBytes(At("out.rsr"), fOld);
            QRInjectFileFault(f.fault, n, f.error);
            TRCRun run = Run({"build", At("new"), At("out.rsr")});
            // Disarmed before the checks, as a build with fewer than n such calls has not used the
            // fault up.
            QRInjectFileFault(f.fault, 0, 0);
            EXPECT_EQ(Listing(), "new new.rsr old out.rsr ");
            if (run.status == 0)
                break;
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find(f.message), std::string::npos) << run.err;
            ASSERT_EQ(ReadBytes(At("out.rsr")), fOld);
        }
    // The last run was the one that got through, so the new bytes must be in place. Had the rename
    // still failed at n = 99, the old ones would be here.
    EXPECT_EQ(ReadBytes(At("out.rsr")), fNew);
}

TEST_F(RCFailure, AReadOnlyOutputIsRefused)
{
    ::chmod(At("out.rsr").c_str(), 0444);
    // On POSIX a rename needs write permission on the folder, not on the file it replaces, so mode
    // 0444 alone would not stop a build that ends in a rename. The refusal has to come from the
    // tool.
    TRCRun run = Run({"build", At("new"), At("out.rsr")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("out.rsr: cannot replace the file: access was denied (0x8001002D)"), std::string::npos)
        << run.err;
    EXPECT_EQ(ReadBytes(At("out.rsr")), fOld);
    struct stat info {};
    ::stat(At("out.rsr").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0444u) << "still read-only";
    EXPECT_EQ(Listing(), "new new.rsr old out.rsr ");

    // A writable output keeps its permissions.
    ::chmod(At("out.rsr").c_str(), 0640);
    ASSERT_EQ(Run({"build", At("new"), At("out.rsr")}).status, 0);
    ::stat(At("out.rsr").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(RCFailure, MessagesNameTheRealCause)
{
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"build", At("missing"), At("x.rsr")}, At("missing") + ": not found"},
        {{"build", At("old/a.dsrc"), At("x.rsr")}, At("old/a.dsrc") + ": not a folder"},
        {{"build", At("old"), At("no/such/x.rsr")},
         At("no/such/x.rsr") + ": cannot create the file: the file or folder was not found (0x8001002B)"},
        {{"build", At("old"), "/sys/tarvolin-test.rsr"},
         "/sys/tarvolin-test.rsr: cannot create the file: access was denied (0x8001002D)"},
        {{"build", At("old"), At("old")}, At("old") + ": the file name must end in .rsr or .dta"},
        {{"build", At("old"), At("folder.rsr")}, At("folder.rsr") + ": cannot replace the file: access was denied"},
    };
    // This output has an accepted ending but is a folder, so it passes the check on the name and
    // fails at the replacement.
    std::filesystem::create_directories(At("folder.rsr"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TRCRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("error: " + c.message), std::string::npos) << run.err;
        // A generic complaint about the format must not stand in for the real cause.
        EXPECT_EQ(run.err.find("not a valid resource file"), std::string::npos) << run.err;
    }
}

TEST_F(RCFailure, EveryCommandSurvivesEveryAllocationFailure)
{
    // Allocation n of a command fails: it says so and exits 1, or gets by and succeeds;
    // the old output stays whole unless the build succeeds.
    const std::vector<std::vector<std::string>> commands = {
        {"build", At("new"), At("out.rsr")},
        {"list", At("new.rsr")},
        {"unpack", At("new.rsr"), At("unpacked")},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        // Neither 0 nor 1, so an attempt in which RCMain did not return a status fails the check
        // below.
        int status = -1;
        std::ostringstream out, err;
        // The first callback undoes what the previous attempt left, the second runs the command,
        // the third judges the outcome.
        const uint32 attempts = QRSweepAllocationFailures(
            false,
            [&] {
                std::filesystem::remove_all(At("unpacked"));
                QRResourceTest::WriteBytes(At("out.rsr"), fOld);
                out.str("");
                err.str("");
                status = -1;
            },
            [&] { status = RCMain(command, out, err); },
            [&](bool) {
                if (status != 0) {
                    EXPECT_EQ(status, 1);
                    EXPECT_NE(err.str().find("not enough memory"), std::string::npos) << err.str();
                }
                if (command[0] == "build") {
                    EXPECT_EQ(ReadBytes(At("out.rsr")), status == 0 ? fNew : fOld);
                    EXPECT_EQ(Listing(), "new new.rsr old out.rsr ");
                }
            });
        // Guards against a sweep that passes because it hardly failed anything.
        EXPECT_GT(attempts, 20u) << "the command allocates";
    }
}

} // namespace
