// The program's start on the headless back end with the built data file: the layer window
// over the screen, the splash centred on it and the corner windoid at the desktop's lower
// right, photographed while the main loop would run.
#include "GWApplication.h"
#include "GWDesktopWindow.h"
#include "GWFileServices.h"
#include "GWPartRegistry.h"
#include "GWWindoidPart.h"
#include "QRFile.h"
#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRResourceChain.h"
#include "QRScreenList.h"
#include "QRShimBackEnd.h"
#include "QRShimWindow.h"
#include "QRUIImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr uint32 kWindoidBackground = 0x2B3A4F;

// Starts as the program does, without the preferences file and the font files; its main
// loop hands over to the test and returns.
class TStartingApplication final : public TGWApplication {
public:
    std::function<void()> atMainLoop;

protected:
    void GetDataFileSpec(TQRCountedPtr<TQRFileBase>& out) override
    {
        QRNewFile(out);
        out->SetFullPath(TQRHeapString(QR_DATA_FILE), false);
    }
    void LoadPreferences() override {}
    void SavePreferencesFile() override {}
    void RegisterInterfaceFonts() override {}
    void MainLoop() override { atMainLoop(); }
};

bool Near(uint32 a, uint32 b)
{
    for (int32 shift = 0; shift < 24; shift += 8) {
        const int32 d = int32((a >> shift) & 0xFF) - int32((b >> shift) & 0xFF);
        if (d > 6 || d < -6)
            return false;
    }
    return true;
}

int32 Luminance(uint32 rgb)
{
    return (int32((rgb >> 16) & 0xFF) + int32((rgb >> 8) & 0xFF) + int32(rgb & 0xFF)) / 3;
}

class GWStartupShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const TQRRect screen = {0, 0, 1024, 768};
        fBackEnd = std::make_unique<QRShim::TQRHeadlessBackEnd>(std::vector<QRShim::TQRScreenInfo>{{screen, screen, true}});
        QRShim::QRShimStart(fBackEnd.get());
        QRClassesRegistered = 0;
        QRRegisterWindowClasses();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        fApp.Adopt(new TStartingApplication);
    }
    void TearDown() override
    {
        fApp = nullptr;
        SetApplication(nullptr);
        TGWPartRegistry::Reset();
        SetCurrentTarget(nullptr);
        TGWLeafPart::SetCursorPart(nullptr);
        if (QRFrameWindow)
            QRShim::DestroyWindow(QRFrameWindow);
        QRFrameWindow = nullptr;
        QRFreeWindowList();
        QRFreeScreenList();
        QRShim::QRShimShutdown();
        fBackEnd.reset();
        QRFreeUIImageCache();
        QRResetResourceChain();
    }

    uint32 Pixel(const TQRPoint& screenPoint)
    {
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(screenPoint, rgb)) << screenPoint.x << "," << screenPoint.y;
        return rgb;
    }

    std::unique_ptr<QRShim::TQRHeadlessBackEnd> fBackEnd;
    TQRCountedPtr<TStartingApplication> fApp;
};

TEST_F(GWStartupShotTest, TheStartShowsTheSplashCentredAndTheCornerWindoidAtItsCorner)
{
    bool reached = false;
    fApp->atMainLoop = [&] {
        reached = true;
        // What the loop runs first: the menu bar's command, which holds the application.
        fApp->RunQueuedCommands();
        TGWDesktopWindow* layer = GWGetLayerWindow();
        ASSERT_NE(layer, nullptr);
        GWUpdateAllWindows();
        std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots";
        std::filesystem::create_directories(folder);
        fBackEnd->SetShotFolder(folder.string());
        std::string failure;
        EXPECT_TRUE(fBackEnd->WriteShot("startup-splash-corner", failure)) << failure;

        // The splash: the dialog layer's front windoid, its content centred on the screen.
        auto* splash = dynamic_cast<TGWWindoidPart*>(layer->GetTopWindoid(kGWLayerDialog));
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->IsShownFlag());
        TQRRect frame;
        splash->GetFrameRect(frame);
        EXPECT_EQ(frame.Width(), 420);
        EXPECT_EQ(frame.Height(), 240);
        // Centred on the whole desktop: it shows before the menu bar takes its strip at the top.
        TQRRect desktop;
        layer->GetDesktopRect(desktop);
        layer->LocalToScreenRect(desktop);
        EXPECT_NEAR((frame.left + frame.right) / 2, (desktop.left + desktop.right) / 2, 1);
        EXPECT_NEAR((frame.top + frame.bottom) / 2, (desktop.top + desktop.bottom) / 2, 1);
        EXPECT_TRUE(Near(Pixel({frame.left + 10, frame.top + 10}), kWindoidBackground));
        EXPECT_TRUE(Near(Pixel({frame.right - 10, frame.bottom - 10}), kWindoidBackground));
        EXPECT_FALSE(Near(Pixel({frame.left - 40, frame.top + 10}), kWindoidBackground)) << "the desktop beside it";

        // The corner windoid: 10 pixels left of and 55 above the desktop's lower right.
        auto* corner = dynamic_cast<TGWWindoidPart*>(layer->GetTopWindoid(kGWLayerDeco));
        ASSERT_NE(corner, nullptr);
        EXPECT_TRUE(corner->IsShownFlag());
        corner->GetFrameRect(frame);
        EXPECT_EQ(frame, (TQRRect{desktop.right - 10 - 150, desktop.bottom - 55 - 36, desktop.right - 10,
                                  desktop.bottom - 55}));
        EXPECT_TRUE(Near(Pixel({frame.left + 3, frame.top + 3}), kWindoidBackground));
        EXPECT_TRUE(Near(Pixel({frame.right - 3, frame.bottom - 3}), kWindoidBackground));
        EXPECT_FALSE(Near(Pixel({frame.right + 3, frame.bottom + 3}), kWindoidBackground));
        bool text = false;
        for (int32 x = frame.left; x < frame.right; ++x)
            text = text || Luminance(Pixel({x, frame.top + 19})) > 160;
        EXPECT_TRUE(text) << "the name in the corner windoid";

        // The splash goes; the corner windoid stays.
        fApp->CloseSplash();
        EXPECT_EQ(layer->GetTopWindoid(kGWLayerDialog), nullptr);
        EXPECT_EQ(layer->GetTopWindoid(kGWLayerDeco), corner);
    };
    EXPECT_EQ(fApp->Run(), 0);
    EXPECT_TRUE(reached);
    EXPECT_EQ(GWGetLayerWindow(), nullptr) << "gone at shut-down";
}

} // namespace
