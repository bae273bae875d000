// The desktop's colour chooser as the shim runs it: zenity with its arguments, waited for as
// the file choosers wait, so that sent and posted work goes on while input is dropped, and a
// missing zenity told in the message box.
#include "ShimTestSupport.h"

#include "QRShimMessages.h"
#include "QRSystemServices.h"

#include "common/QRTempFolder.h"
#include "support/QRScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

using namespace ShimTest;

constexpr UINT kPosted = WM_APP + 7;

class QRShimColorChooserTest : public TShimTest {
protected:
    void SetUp() override
    {
        TShimTest::SetUp();
        fFolder.Make();
        fPath = std::make_unique<TQRScopedEnv>("PATH", fFolder.At("bin").c_str());
    }
    void TearDown() override
    {
        fPath.reset();
        fFolder.Remove();
        TShimTest::TearDown();
    }
    // A zenity that takes its time, so that the wait pumps, then answers as given.
    void Zenity(const std::string& answer)
    {
        fFolder.Put("bin/zenity", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + fFolder.At("arguments") +
                                      "'\n/bin/sleep 0.2\n" + answer + "\n");
        chmod(fFolder.At("bin/zenity").c_str(), 0755);
    }
    // The desktop's form, which the headless back end stands in for otherwise.
    bool Choose(uint8 rgb[3]) { return fBackEnd->QRShim::TQRShimBackEnd::ChooseColor(nullptr, rgb); }

    struct TFolder : TQRTempFolder {
        void TestBody() override {}
        void Make() { SetUp(); }
        void Remove() { TearDown(); }
        using TQRTempFolder::At;
        using TQRTempFolder::Get;
        using TQRTempFolder::Put;
    } fFolder;
    std::unique_ptr<TQRScopedEnv> fPath;
};

TEST_F(QRShimColorChooserTest, PostedWorkGoesOnWhileTheChooserRunsAndInputIsDropped)
{
    Zenity("echo 'rgb(1,2,250)'");
    HWND window = TopLevel({10, 10, 110, 110});
    Log().clear();
    ASSERT_TRUE(PostMessage(window, kPosted, 0, 0));
    ASSERT_TRUE(PostMessage(window, WM_KEYDOWN, 0x41, 0));
    uint8 rgb[3] = {0x12, 0x00, 0xAB};
    ASSERT_TRUE(Choose(rgb));
    EXPECT_EQ(fFolder.Get("arguments"), "--color-selection|--color=#1200ab|");
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[1], 2);
    EXPECT_EQ(rgb[2], 250);
    EXPECT_EQ(Messages({kPosted, WM_KEYDOWN}, window), std::vector<UINT>{kPosted});
    MSG msg;
    EXPECT_FALSE(PeekMessage(msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) << "dropped, not kept";
    EXPECT_TRUE(fBackEnd->GetMessageBoxes().empty());
}

TEST_F(QRShimColorChooserTest, CancelledOrMissingTheColourStaysAndAMissingChooserIsTold)
{
    Zenity("exit 1");
    uint8 rgb[3] = {7, 8, 9};
    EXPECT_FALSE(Choose(rgb));
    Zenity("echo 'no colour'");
    EXPECT_FALSE(Choose(rgb));
    EXPECT_EQ(rgb[0], 7);
    EXPECT_TRUE(fBackEnd->GetMessageBoxes().empty());

    TQRScopedEnv nowhere("PATH", fFolder.At("nothing").c_str());
    EXPECT_FALSE(Choose(rgb));
    EXPECT_FALSE(Choose(rgb));
    EXPECT_EQ(fBackEnd->GetMessageBoxes(), (std::vector<std::string>{kQRColorChooserMissing, kQRColorChooserMissing}))
        << "each time, as the file choosers tell it";
    EXPECT_EQ(rgb[2], 9);
}

} // namespace
