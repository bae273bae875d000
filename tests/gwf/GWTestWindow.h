// The framework tests' window: a TGWWindow over a platform window of the headless back end,
// drawing through the platform window's software port, recording every rectangle that is
// invalidated in it, with a command queue above it that keeps posted commands until a test
// runs them, and screenshots of the screen.
#pragma once

#include "GWApplicationScript.h"
#include "GWCommand.h"
#include "GWTestQueue.h"
#include "GWApplication.h"
#include "GWCommandHandler.h"
#include "GWFrameworkServices.h"
#include "GWHandler.h"
#include "GWLeafPart.h"
#include "GWNodePart.h"
#include "GWWindow.h"
#include "QRException.h"
#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRRunLoop.h"
#include "QRShimMessages.h"
#include "QRScreenList.h"
#include "QRResourceChain.h"
#include "QRScript.h"
#include "QRUIImage.h"
#include "QRShimBackEnd.h"

#include "common/QRResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace GWTest {

// Records what the parts invalidate, in root coordinates, before the window takes it.
class TTestWindow final : public TGWWindow {
public:
    explicit TTestWindow(const TQRWindowInfo& info) : TGWWindow(info) {}

    void InvalidateRect(const TQRRect& rect) override
    {
        invalidated.push_back(rect);
        TGWWindow::InvalidateRect(rect);
    }
    void InvalidateArea(const TQRRect& rect) override
    {
        areas.push_back(rect);
        TGWWindow::InvalidateArea(rect);
    }

    std::vector<TQRRect> invalidated;
    std::vector<TQRRect> areas;
};

// A headless shim, a shown test window of the given content rect on the screen, and the queue.
class TWindowTest : public ::testing::Test {
protected:
    static constexpr TQRRect kWindowRect = {100, 80, 420, 320};

    void SetUp() override
    {
        fBackEnd = std::make_unique<QRShim::TQRHeadlessBackEnd>(fScreens);
        // Ample memory, whatever the machine has left: below 5 MB the idle step's low-memory
        // alert would come up in the middle of a test.
        fBackEnd->SetMemoryStatus(1ull << 33, 1ull << 32);
        QRShim::QRShimStart(fBackEnd.get());
        QRClassesRegistered = 0;
        QRRegisterWindowClasses();
        TQRWindowInfo info;
        info.windowType = kQRWindowKindDialog;
        info.bounds = fWindowRect;
        info.title.AssignCString("Test");
        try {
            fWindow.Adopt(new TTestWindow(info));
        } catch (const TQRException& e) {
            FAIL() << std::hex << e.GetCode() << " line " << std::dec << e.GetLine();
        }
        fQueue.Adopt(new TTestQueue);
        fWindow->SetNextHandler(fQueue.Get());
        fWindow->GetPlatformWindow()->Show(true, true);
        fWindow->invalidated.clear();
        fWindow->areas.clear();
    }

    void TearDown() override
    {
        fQueue->queued.clear();
        fWindow->Detach();
        fWindow = nullptr;
        fQueue = nullptr;
        SetCurrentTarget(nullptr);
        TGWLeafPart::SetCursorPart(nullptr);
        QRFreeWindowList();
        QRFreeScreenList();
        QRShim::QRShimShutdown();
        fBackEnd.reset();
    }

    // A plain part of the given bounds in the parent's coordinates, added on top.
    template <class TPart = TGWLeafPart>
    TQRCountedPtr<TPart> Add(TGWNodePart& parent, const TQRRect& bounds, TQRFourCC id = 0)
    {
        TQRCountedPtr<TPart> part;
        part.Adopt(new TPart);
        part->SetID(id);
        part->SetBounds(bounds, false, false);
        parent.AddChild(part.Get());
        return part;
    }

    // Draws the whole window into its platform window now, as its update does: parts that
    // claim their area opaque leave the window nothing exposed of its own to draw.
    void DrawWindow()
    {
        fWindow->Invalidate();
        fWindow->DrawPending();
    }

    // The folder "gwf-shots" beside the test program, never in the source tree whatever the
    // working folder, made the back end's folder of screenshots.
    std::filesystem::path ShotFolder()
    {
        std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots";
        std::filesystem::create_directories(folder);
        fBackEnd->SetShotFolder(folder.string());
        return folder;
    }

    // The screen as a PNG in the shot folder; answers the file's path.
    std::string WriteShot(const std::string& name)
    {
        std::filesystem::path folder = ShotFolder();
        std::string failure;
        EXPECT_TRUE(fBackEnd->WriteShot(name, failure)) << failure;
        return (folder / (name + ".png")).string();
    }

    // Plays the script's steps (shots go to the shot folder) by pumping the back end, as a
    // run loop would, and expects every step to pass.
    void PlayScript(const TQRScript& script)
    {
        ShotFolder();
        fBackEnd->SetScript(script);
        for (size_t i = 0; i < 4 * script.Steps().size() + 16; ++i)
            fBackEnd->Pump(16);
        EXPECT_TRUE(fBackEnd->Finish());
        for (const std::string& failure : fBackEnd->GetFailures())
            ADD_FAILURE() << failure;
    }

    // The screen pixel at a point of the window's content, as 0xRRGGBB.
    uint32 PixelAt(const TQRPoint& contentPoint)
    {
        TQRPoint screen = contentPoint;
        fWindow->LocalToScreenPoint(screen);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(screen, rgb));
        return rgb;
    }

    // Plays the script through an application's event loop, as the program runs
    // (GWApplicationScript.h). With fCommandsToApplication, what the window's parts post goes
    // to the application's queue and is performed in the loop, trackers among it.
    TScriptRun RunScript(TQRScript script, const std::function<void(TGWApplication&)>& prepare = nullptr)
    {
        ShotFolder();
        return RunApplicationScript(*fBackEnd, fWindow->GetNativeWindowHandle(),
                                    fCommandsToApplication ? fWindow.Get() : nullptr, std::move(script), prepare);
    }

    // Set before SetUp runs to give the window another content rect, or the back end other screens.
    TQRRect fWindowRect = kWindowRect;
    std::vector<QRShim::TQRScreenInfo> fScreens = QRShim::QRDefaultScreens();
    bool fCommandsToApplication = false;
    std::unique_ptr<QRShim::TQRHeadlessBackEnd> fBackEnd;
    TQRCountedPtr<TTestWindow> fWindow;
    TQRCountedPtr<TTestQueue> fQueue;
};

// The test window with resource files of the test's own put on the resource chain.
class TResourceWindowTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        QRResetResourceChain();
        std::string pattern = (std::filesystem::temp_directory_path() / "gwwindow-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
    }
    void TearDown() override
    {
        fFiles.clear();
        QRFreeUIImageCache();
        QRResetResourceChain();
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
        TWindowTest::TearDown();
    }
    // A new file of the resources, opened read-only at the head of the chain.
    void OpenResources(const std::vector<QRResourceTest::TRaw>& resources)
    {
        std::string path = fFolder + "/resources" + std::to_string(fFiles.size()) + ".rsr";
        QRResourceTest::WriteBytes(path, QRResourceTest::BuildRaw(resources));
        fFiles.push_back(QRResourceTest::Open(path, false));
    }

    std::string fFolder;
    std::vector<std::unique_ptr<TQRResourceFile>> fFiles;
};

} // namespace GWTest
