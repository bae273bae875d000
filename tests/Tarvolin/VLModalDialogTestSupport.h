// The program's dialogs run modally on the layer window with the data file: a fixture whose
// scripted steps wait for the modal dialog, reach its parts, and photograph and probe it.
#pragma once

#include "VLDocumentTestSupport.h"

#include "gwf/GWLayerWindowFixture.h"

#include "QRScript.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace VLDocumentTest {

class TModalDialogFixture : public TDocumentFixture {
protected:
    void SetUp() override
    {
        TDocumentFixture::SetUp();
        const std::string failure = GWTest::StartLayerWindow(kQRInitialScreenMask, 0, fClient, fLayer);
        ASSERT_TRUE(failure.empty()) << failure;
    }
    void TearDown() override
    {
        if (fLayer)
            GWTest::StopLayerWindow(fClient, fLayer);
        TDocumentFixture::TearDown();
    }

public:
    // The modal dialog's part of the id and class.
    template <class T>
    T* Part(TQRFourCC id)
    {
        TGWLeafPart* modal = fLayer->GetModalPart();
        IGWPart* part = modal ? modal->FindPartByID(id) : nullptr;
        T* found = part ? dynamic_cast<T*>(part->GetLeafPart()) : nullptr;
        EXPECT_NE(found, nullptr) << std::hex << id;
        return found;
    }

protected:
    // A step that waits for the modal dialog (and for ready to hold), draws it, runs the
    // action and goes on.
    TQRScript& When(TQRScript& script, std::function<void()> action, std::function<bool()> ready = nullptr)
    {
        const std::string name = "step" + std::to_string(fSteps++);
        fBackEnd->SetPredicate(name, [this, action, ready]() {
            if (!fLayer->GetModalPart() || (ready && !ready()))
                return false;
            fLayer->Invalidate();
            fLayer->DrawPending();
            action();
            return true;
        });
        return script.Until(name.c_str());
    }
    // The call made with the script as its input; the script is used up and no dialog is left
    // modal.
    template <class TCall>
    auto Run(const TQRScript& script, TCall call)
    {
        fBackEnd->SetScript(script);
        auto answer = call();
        EXPECT_TRUE(fBackEnd->Finish());
        EXPECT_EQ(fLayer->GetModalPart(), nullptr);
        return answer;
    }

    // The picture of the screen under the name, in the folder beside the test program.
    void Shoot(const char* name)
    {
        const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots";
        std::filesystem::create_directories(folder);
        fBackEnd->SetShotFolder(folder.string());
        std::string failure;
        EXPECT_TRUE(fBackEnd->WriteShot(name, failure)) << failure;
    }
    // 0xRRGGBB at a point of the part.
    uint32 PixelOf(TGWLeafPart& part, int32 x, int32 y)
    {
        TQRPoint point = {x, y};
        part.LocalToScreenPoint(point);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb)) << x << "," << y;
        return rgb;
    }
    // Whether a dark pixel (text) lies in the columns of the part, a few pixels inside its top
    // and bottom.
    bool HasInk(TGWLeafPart& part, int32 left, int32 right)
    {
        TQRPoint size;
        part.GetSize(size);
        for (int32 x = left; x < right; ++x)
            for (int32 y = 3; y < size.y - 3; ++y) {
                const uint32 rgb = PixelOf(part, x, y);
                if ((rgb >> 16 & 0xFF) < 0x50 && (rgb >> 8 & 0xFF) < 0x50 && (rgb & 0xFF) < 0x50)
                    return true;
            }
        return false;
    }

    std::unique_ptr<TQRPlatformWindow> fClient;
    TQRCountedPtr<TGWDesktopWindow> fLayer;
    int32 fSteps = 0;
};

} // namespace VLDocumentTest
