// The framework tests' desktop: a headless shim over the screens a test gives, the full-screen
// frame over them, and the layer window on its client, drawing from the built data file's
// desktop images; screenshots of the screens and probes of their pixels.
#pragma once

#include "GWApplicationScript.h"
#include "GWDesktopWindow.h"
#include "GWHandler.h"
#include "GWLeafPart.h"
#include "GWPartRects.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRPlatformWindow.h"
#include "QRScreenList.h"
#include "QRShimBackEnd.h"
#include "QRShimWindow.h"
#include "QRUIImage.h"

#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace GWTest {

// Screens of these rectangles, each its own work area, the first the main one.
inline std::vector<QRShim::TQRScreenInfo> ScreensOf(const std::vector<TQRRect>& rects)
{
    std::vector<QRShim::TQRScreenInfo> screens;
    for (const TQRRect& rect : rects)
        screens.push_back({rect, rect, screens.empty()});
    return screens;
}

// On the running shim: its screens listed and masked, the full-screen frame over them and the
// layer window on the frame's client. Answers why not, or nothing.
inline std::string StartLayerWindow(uint32 screenMask, int32 backgroundFlags,
                                    std::unique_ptr<TQRPlatformWindow>& client,
                                    TQRCountedPtr<TGWDesktopWindow>& layer)
{
    QRClassesRegistered = 0;
    QRRegisterWindowClasses();
    QREnumerateScreens();
    QRSetScreenMask(screenMask);
    client.reset(QRCreateFrameWindow(TQRHeapString("Tarvolin"), true));
    if (!client)
        return "no frame";
    try {
        GWCreateLayerWindow(client.get(), backgroundFlags, layer);
    } catch (const TQRException& e) {
        std::ostringstream failure;
        failure << std::hex << e.GetCode() << " line " << std::dec << e.GetLine();
        return failure.str();
    }
    return {};
}

// The layer window, the frame and the screen list gone; the shim keeps running.
inline void StopLayerWindow(std::unique_ptr<TQRPlatformWindow>& client, TQRCountedPtr<TGWDesktopWindow>& layer)
{
    layer = nullptr;
    GWDestroyLayerWindow();
    SetCurrentTarget(nullptr);
    TGWLeafPart::SetCursorPart(nullptr);
    client.reset();
    if (QRFrameWindow)
        QRShim::DestroyWindow(QRFrameWindow);
    QRFrameWindow = nullptr;
    QRFreeWindowList();
    QRFreeScreenList();
}

class TLayerWindowTest : public ::testing::Test {
protected:
    // One screen of 800 x 600 at the origin.
    static std::vector<QRShim::TQRScreenInfo> OneScreen()
    {
        const TQRRect screen = {0, 0, 800, 600};
        return {{screen, screen, true}};
    }

    void SetUp() override
    {
        fData = QROpenDataFile();
        fBackEnd = std::make_unique<QRShim::TQRHeadlessBackEnd>(fScreens);
        // Ample memory, whatever the machine has left: below 5 MB the idle step's low-memory
        // alert would come up in the middle of a test.
        fBackEnd->SetMemoryStatus(1ull << 33, 1ull << 32);
        QRShim::QRShimStart(fBackEnd.get());
        const std::string failure = StartLayerWindow(fScreenMask, fBackgroundFlags, fClient, fLayer);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    void TearDown() override
    {
        StopLayerWindow(fClient, fLayer);
        QRShim::QRShimShutdown();
        fBackEnd.reset();
        QRFreeUIImageCache();
        fData.reset();
        QRResetResourceChain();
    }

    // What is pending drawn into the buffer and presented.
    void Draw() { fLayer->DrawPending(); }
    // Everything drawn again.
    void Redraw()
    {
        fLayer->Invalidate();
        Draw();
    }

    // The folder "gwf-shots" beside the test program, the back end's folder of screenshots.
    std::filesystem::path ShotFolder()
    {
        std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots";
        std::filesystem::create_directories(folder);
        fBackEnd->SetShotFolder(folder.string());
        return folder;
    }

    // Every screen as a PNG: NAME.png, or NAME-0.png, NAME-1.png ... with several screens.
    void WriteShot(const std::string& name)
    {
        ShotFolder();
        std::string failure;
        EXPECT_TRUE(fBackEnd->WriteShot(name, failure)) << failure;
    }

    // Plays the script through an application's event loop (GWApplicationScript.h): clicks,
    // keys and the wheel reach the windoids through the layer window, and what they post is
    // performed in the loop.
    TScriptRun RunScript(TQRScript script)
    {
        ShotFolder();
        return RunApplicationScript(*fBackEnd, fLayer->GetNativeWindowHandle(), fLayer.Get(), std::move(script));
    }

    // 0xRRGGBB on the screen at a screen point, or at a point of the layer window.
    uint32 ScreenPixel(const TQRPoint& screenPoint)
    {
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(screenPoint, rgb)) << screenPoint.x << "," << screenPoint.y;
        return rgb;
    }
    uint32 LayerPixel(const TQRPoint& layerPoint)
    {
        TQRPoint screen = layerPoint;
        fLayer->LocalToScreenPoint(screen);
        return ScreenPixel(screen);
    }

    // Set before SetUp runs.
    std::vector<QRShim::TQRScreenInfo> fScreens = OneScreen();
    uint32 fScreenMask = kQRInitialScreenMask;
    int32 fBackgroundFlags = kGWBackgroundGradient | kGWBackgroundPictures | kGWBackgroundDimModal;

    std::unique_ptr<TQRResourceFile> fData;
    std::unique_ptr<QRShim::TQRHeadlessBackEnd> fBackEnd;
    std::unique_ptr<TQRPlatformWindow> fClient;
    TQRCountedPtr<TGWDesktopWindow> fLayer;
};

// Channels of two colours within a tolerance.
// No title bar, side bar, frame or shadow: the windoid's bounds are its content.
inline void RemoveFrameParts(TGWWindoidPart& windoid)
{
    windoid.SetHasTitleBar(false);
    windoid.SetHasSideBar(false);
    windoid.SetHasFrame(false);
    windoid.SetHasShadow(false);
}

inline bool NearColor(uint32 a, uint32 b, int32 tolerance = 6)
{
    for (int32 shift = 0; shift < 24; shift += 8) {
        const int32 d = int32((a >> shift) & 0xFF) - int32((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// The mean of the three channels.
inline int32 Luminance(uint32 rgb)
{
    return (int32((rgb >> 16) & 0xFF) + int32((rgb >> 8) & 0xFF) + int32(rgb & 0xFF)) / 3;
}

} // namespace GWTest
