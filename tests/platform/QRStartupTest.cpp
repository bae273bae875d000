/*
 * Checks how command line arguments become startup files and then the paths handed over, and how
 * the processor is classed. The fixture makes a temporary folder the current one, so relative
 * arguments resolve to paths the tests can predict, and its helpers reduce results to plain
 * strings. The processor test needs no fixture.
 */
#include "QRProcessor.h"
#include "QRStartup.h"

#include "../common/QRTempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class QRStartupFilesTest : public TQRTempFolder {
protected:
    // The base set-up runs first because fRoot has to be in place. The current folder belongs to
    // the whole process, so the old one is saved for TearDown to put back.
    void SetUp() override
    {
        TQRTempFolder::SetUp();
        fSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(fRoot);
    }
    void TearDown() override
    {
        std::filesystem::current_path(fSavedFolder);
        TQRTempFolder::TearDown();
    }

    // The long name of a path under the folder, relative to it; "-" when none was found.
    std::string Long(const std::string& relative)
    {
        // Text put in beforehand shows whether a failed lookup wrote to out: a miss that leaves it
        // alone gives "-untouched".
        TQRHeapString out("untouched");
        if (!QRLongFileName(Native(relative), out))
            return std::string("-") + out.Buffer();
        std::string full = out.Buffer();
        return full.substr(0, fRoot.size()) == fRoot ? full.substr(fRoot.size()) : full;
    }

    std::vector<std::string> Collect(const std::vector<std::string>& arguments)
    {
        TQRPtrArray<TQRFileBase> files;
        QRCollectStartupFiles(arguments, files);
        std::vector<std::string> paths;
        for (uint32 i = 0; i < files.GetCount(); ++i)
            paths.push_back(files[i]->GetPathText().Buffer());
        return paths;
    }

    std::filesystem::path fSavedFolder;
};

TEST_F(QRStartupFilesTest, LongNamesKeepWhatExistsAndResolveWildcardsInTheLastComponent)
{
    // b.rsr is made before a.rsr, so creation order cannot pass for byte order. '[' is 0x5B and
    // 'a' 0x61, which puts [x].rsr first for *.rsr; ? stands for one character, so only a.rsr and
    // b.rsr fit ?.rsr.
    Put("docs/b.rsr", "");
    Put("docs/a.rsr", "");
    Put("docs/c.txt", "");
    Put("docs/what?.rsr", "");
    Put("docs/[x].rsr", "");
    Put("d?r/file", "");
    struct {
        const char* path;
        const char* expected;
    } const cases[] = {
        // What exists is kept as it is, wildcard characters and all.
        {"docs/what?.rsr", "docs/what?.rsr"},
        {"docs/[x].rsr", "docs/[x].rsr"},
        {"docs/c.txt", "docs/c.txt"},
        // The first match in byte order.
        {"docs/*.rsr", "docs/[x].rsr"},
        {"docs/?.rsr", "docs/a.rsr"},
        {"docs/c.*", "docs/c.txt"},
        {"docs/*t", "docs/c.txt"},
        // '[' is no pattern; a wildcard in a folder is not looked at.
        {"docs/[ab].rsr", "-untouched"},
        {"d*/file", "-untouched"},
        {"docs/*.png", "-untouched"},
        {"docs/missing.rsr", "-untouched"},
        {"nowhere/*.rsr", "-untouched"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Long(c.path), c.expected) << c.path;

    // Without a folder, the current one is searched.
    TQRHeapString out;
    std::filesystem::current_path(At("docs"));
    ASSERT_TRUE(QRLongFileName(TQRHeapString("?.rsr"), out));
    EXPECT_STREQ(out.Buffer(), "a.rsr");
}

TEST_F(QRStartupFilesTest, ArgumentsBecomeFullPathsOneEach)
{
    Put("one two.rsr", "");
    Put("sub/x.rsr", "");
    std::string folder = fRoot.substr(0, fRoot.size() - 1);
    EXPECT_EQ(Collect({"one two.rsr", "", "sub/*.rsr", "\"quoted\"", "/abs/missing.rsr"}),
              (std::vector<std::string>{At("one two.rsr"), fRoot, At("sub/x.rsr"), At("\"quoted\""),
                                        "/abs/missing.rsr"}));
    // Outside the native code page: left out, never substituted.
    EXPECT_EQ(Collect({"a\xE2\x82\xAC.rsr", "\xE6\x97\xA5.rsr", "\xFF"}),
              (std::vector<std::string>{At("a\x80.rsr")}));
    EXPECT_TRUE(Collect({}).empty());
}

TEST_F(QRStartupFilesTest, HandOverPathsAreUTF8AndNeverCut)
{
    // With the slash in front, longest has exactly kQRHandOverPathLimit bytes and passes; tooLong
    // has one more and is dropped with a complaint, while the paths after it still come through in
    // order.
    std::string longest(kQRHandOverPathLimit - 1, 'x');
    std::string tooLong(kQRHandOverPathLimit, 'x');
    TQRPtrArray<TQRFileBase> files;
    QRCollectStartupFiles({"caf\xC3\xA9.rsr", "/" + longest, "/" + tooLong, "last.rsr", ""}, files);
    ASSERT_EQ(files.GetCount(), 5u);
    testing::internal::CaptureStderr();
    std::vector<std::string> paths = QRHandOverPaths(files);
    std::string complaints = testing::internal::GetCapturedStderr();
    EXPECT_EQ(paths, (std::vector<std::string>{At("caf\xC3\xA9.rsr"), "/" + longest, At("last.rsr"), fRoot}));
    EXPECT_NE(complaints.find("too long"), std::string::npos);
}

TEST(QRProcessor, ClassOneFromFamilyFiveAndNeverMMX)
{
    EXPECT_FALSE(QRHasMMX());
#if defined(__x86_64__)
    EXPECT_TRUE(QRHasCPUID());
    // The family is read from bits 8 to 11: a signature of 0x6A7 gives 6, so class 1.
    uint32 signature = QRGetProcessorSignature();
    EXPECT_EQ(signature & ~0x3FFFu, 0u);
    // Neither outcome is -1, so this start value shows that the class is written on failure too,
    // as 0.
    int32 processorClass = -1;
    bool found = QRGetProcessorClass(processorClass);
    EXPECT_EQ(found, ((signature >> 8) & 0xF) >= 5);
    EXPECT_EQ(processorClass, found ? 1 : 0);
    QRSetProcessorFlags();
    EXPECT_EQ(QRCpuClass1, found ? 1 : 0);
#endif
    EXPECT_EQ(QRCpuClass2, 0);
    EXPECT_EQ(QRCpuClass3, 0);
}

} // namespace
