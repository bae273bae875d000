// What the button tests share: the test window over the data file (the skins and their
// images) with the test's own 'CICN' icons above it, the interface fonts, a handler in the
// window's chain and a listener that record what the buttons send, and presses played by a
// script while the window's hit test runs the button's tracking.
#pragma once

#include "GWButtonPart.h"
#include "GWIconButtonPart.h"
#include "GWMessages.h"
#include "GWTestSupport.h"
#include "GWTestWindow.h"
#include "GWTextButtonPart.h"
#include "QRColorIcon.h"
#include "QRPlatformEvent.h"
#include "QRRunLoop.h"
#include "QRShimMessages.h"
#include "QRSystemServices.h"
#include "manifest/DataFileFixture.h"

#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GWTest {

// Records each message with its sender and, for the typed values and the dialog button's
// number, its payload; passes everything on.
class TButtonRecorder final : public THandler {
public:
    explicit TButtonRecorder(const char* name) : THandler(name) {}

    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        int32 payload = 0;
        if (type == kGWMsgDialogButton)
            payload = *static_cast<int32*>(data);
        else if (data && (type == kGWMsgValueUpdate || (type >= kGWMsgValueChangeBegin && type <= kGWMsgValueChangeEnd)))
            payload = static_cast<TGWTypedValue*>(data)->longValue;
        payloads.push_back(payload);
        ticks.push_back(QRTickCount());
        return THandler::HandleMessage(type, sender, data);
    }
    void Clear()
    {
        messages.clear();
        senders.clear();
        payloads.clear();
        ticks.clear();
    }

    std::vector<int32> payloads;
    std::vector<uint32> ticks;
};

// A square icon of the size in one colour, its corner pixels transparent.
inline QRResourceTest::TRaw IconResource(int16 id, int32 size, uint32 rgb)
{
    std::string bytes;
    for (int32 value : {0, size, size, 4})
        QRResourceTest::Append32(bytes, uint32(value));
    for (int32 plane = 0; plane < 4; ++plane)
        for (int32 y = 0; y < size; ++y)
            for (int32 x = 0; x < size; ++x) {
                const bool corner = (x == 0 || x == size - 1) && (y == 0 || y == size - 1);
                const uint8 alpha = corner ? 255 : 0;
                bytes.push_back(char(plane == 3 ? alpha : uint8(rgb >> (16 - 8 * plane))));
            }
    return {kQRTypeColorIcon, id, 0, std::nullopt, bytes};
}

class TButtonWindowTest : public TResourceWindowTest {
protected:
    static constexpr int32 kIconSize = 16;
    // The test's icons: on, off, pressed on, pressed off.
    static constexpr int16 kIconOnID = 700;
    static constexpr int16 kIconOffID = 701;
    static constexpr int16 kIconPressedOnID = 702;
    static constexpr int16 kIconPressedOffID = 703;
    static constexpr uint32 kIconOnColor = 0x20A040;
    static constexpr uint32 kIconOffColor = 0x606060;
    static constexpr uint32 kIconPressedOnColor = 0x105020;
    static constexpr uint32 kIconPressedOffColor = 0x303030;

    void SetUp() override
    {
        TResourceWindowTest::SetUp();
        fData = QROpenDataFile();
        OpenResources({IconResource(kIconOnID, kIconSize, kIconOnColor),
                       IconResource(kIconOffID, kIconSize, kIconOffColor),
                       IconResource(kIconPressedOnID, kIconSize, kIconPressedOnColor),
                       IconResource(kIconPressedOffID, kIconSize, kIconPressedOffColor)});
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        fChain.Adopt(new TButtonRecorder("chain"));
        fListener.Adopt(new TButtonRecorder("listener"));
        fWindow->SetNextHandler(fChain.Get());
        fChain->SetNextHandler(fQueue.Get());
    }
    void TearDown() override
    {
        fChain->SetNextHandler(nullptr);
        fFonts.reset();
        TGWIconCache::Free();
        fData.reset();
        TResourceWindowTest::TearDown();
    }

    // A text (or dialog) button with the title, on top of the window.
    template <class TButton = TGWTextButtonPart>
    TQRCountedPtr<TButton> TextButton(const TQRRect& bounds, const char* title)
    {
        auto button = Add<TButton>(*fWindow.Get(), bounds);
        button->SetTitle(TQRString255(title));
        button->AddListener(fListener.Get());
        return button;
    }
    TQRCountedPtr<TGWIconButtonPart> IconButton(const TQRPoint& at)
    {
        auto button = Add<TGWIconButtonPart>(*fWindow.Get(), {at.x, at.y, at.x + kIconSize, at.y + kIconSize});
        button->SetIcon(kGWIconOn, kIconOnID, false);
        button->SetIcon(kGWIconOff, kIconOffID, false);
        button->SetIcon(kGWIconPressedOn, kIconPressedOnID, false);
        button->SetIcon(kGWIconPressedOff, kIconPressedOffID, false);
        button->AddListener(fListener.Get());
        return button;
    }

    // The screen point of a point of the window's content.
    TQRPoint Screen(int32 x, int32 y)
    {
        TQRPoint p = {x, y};
        fWindow->LocalToScreenPoint(p);
        return p;
    }
    TQRPoint Screen(TGWLeafPart& part, int32 x, int32 y)
    {
        TQRPoint p = {x, y};
        part.LocalToScreenPoint(p);
        return p;
    }

    // Plays the script until its press reaches the window as a platform event, then offers the
    // click at the event's point to the window's hit test, as the window's dispatch does; a
    // button's tracking plays the rest of the script. Answers the hit test's result.
    int32 Press(const TQRScript& script)
    {
        ShotFolder();
        fBackEnd->SetScript(script);
        QRShim::MSG message = {};
        for (int32 round = 0; !QRShim::PeekMessage(message, nullptr, QRShim::WM_LBUTTONDOWN, QRShim::WM_LBUTTONDOWN,
                                                    QRShim::PM_REMOVE);
             ++round) {
            if (round > 1000) {
                ADD_FAILURE() << "the script never pressed the button";
                return 0;
            }
            fBackEnd->Pump(1);
        }
        TQRPlatformEvent event(message);
        EXPECT_EQ(event.number, kQREventMouseDown);
        int32 result = 0;
        fWindow->HitTest(result, event.localPoint, 0);
        return result;
    }
    // Lets the rest of the script run and expects every step to pass.
    void FinishScript()
    {
        for (int32 i = 0; i < 64; ++i)
            fBackEnd->Pump(16);
        EXPECT_TRUE(fBackEnd->Finish());
        for (const std::string& failure : fBackEnd->GetFailures())
            ADD_FAILURE() << failure;
    }

    // Plays the script's keys: each key-down event that the platform's messages make goes to
    // the current target, as the run loop and the application's dispatch give it. Answers, for each, the tick
    // it was given at and whether the chain took it.
    struct TKeyDispatch {
        uint32 tick;
        bool taken;
    };
    std::vector<TKeyDispatch> PlayKeys(const TQRScript& script)
    {
        std::vector<TKeyDispatch> dispatched;
        fBackEnd->SetScript(script);
        for (int32 round = 0; round < 16; ++round) {
            fBackEnd->Pump(16);
            QRShim::MSG message = {};
            while (QRShim::PeekMessage(message, nullptr, QRShim::WM_KEYFIRST, QRShim::WM_KEYLAST, QRShim::PM_REMOVE)) {
                // As the run loop does: a key's character follows as a message of its own.
                QRShim::TranslateMessage(message);
                TQRPlatformEvent event(message);
                TGWHandler* target = GetCurrentTarget();
                if (event.number != kQREventKeyDown || !(event.charCode || event.keyCode) || !target)
                    continue;
                const uint32 tick = QRTickCount();
                dispatched.push_back({tick, target->DispatchKeyDown(event)});
            }
        }
        EXPECT_TRUE(fBackEnd->Finish());
        for (const std::string& failure : fBackEnd->GetFailures())
            ADD_FAILURE() << failure;
        return dispatched;
    }

    std::unique_ptr<TQRResourceFile> fData;
    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    TQRCountedPtr<TButtonRecorder> fChain;
    TQRCountedPtr<TButtonRecorder> fListener;
};

} // namespace GWTest
