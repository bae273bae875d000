// What the button tests share: the test window over the data file (the skins and their
// images) with the test's own 'CICN' icons above it, the interface fonts, and a node holding the
// buttons and a listener of theirs that record what the buttons send.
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
#include "QRSystemServices.h"
#include "manifest/DataFileFixture.h"

#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GWTest {

// What reached a recorder: each message with its sender, its payload (the typed values' long
// and the dialog button's number) and the tick it came at.
struct TMessageLog {
    std::vector<int32> messages;
    std::vector<IGWHandler*> senders;
    std::vector<int32> payloads;
    std::vector<uint32> ticks;

    void Record(int32 type, IGWHandler* sender, void* data)
    {
        int32 payload = 0;
        if (type == kGWMsgDialogButton)
            payload = *static_cast<int32*>(data);
        else if (data && (type == kGWMsgValueUpdate || (type >= kGWMsgValueChangeBegin && type <= kGWMsgValueChangeEnd)))
            payload = static_cast<TGWTypedValue*>(data)->longValue;
        messages.push_back(type);
        senders.push_back(sender);
        payloads.push_back(payload);
        ticks.push_back(QRTickCount());
    }
    void Clear()
    {
        messages.clear();
        senders.clear();
        payloads.clear();
        ticks.clear();
    }
};

// A listener of the buttons.
class TButtonListener final : public THandler {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        log.Record(type, sender, data);
        return THandler::HandleMessage(type, sender, data);
    }
    TMessageLog log;
};

// The node the buttons stand in: it records what climbs the chain from them, before the window
// turns an activation into the one it relays to its owner.
class TButtonHolder final : public TGWNodePart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        log.Record(type, sender, data);
        return TGWNodePart::HandleMessage(type, sender, data);
    }
    TMessageLog log;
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
        TQRRect content;
        fWindow->GetBounds(content);
        fHolder = Add<TButtonHolder>(*fWindow.Get(), content);
        fListener.Adopt(new TButtonListener);
    }
    void TearDown() override
    {
        fFonts.reset();
        TGWIconCache::Free();
        fData.reset();
        TResourceWindowTest::TearDown();
    }

    // A text (or dialog) button with the title, on top of the window.
    template <class TButton = TGWTextButtonPart>
    TQRCountedPtr<TButton> TextButton(const TQRRect& bounds, const char* title)
    {
        auto button = Add<TButton>(*fHolder.Get(), bounds);
        button->SetTitle(TQRString255(title));
        button->AddListener(fListener.Get());
        return button;
    }
    TQRCountedPtr<TGWIconButtonPart> IconButton(const TQRPoint& at)
    {
        auto button = Add<TGWIconButtonPart>(*fHolder.Get(), {at.x, at.y, at.x + kIconSize, at.y + kIconSize});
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

    std::unique_ptr<TQRResourceFile> fData;
    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    // Holds every button, over the whole window.
    TQRCountedPtr<TButtonHolder> fHolder;
    TQRCountedPtr<TButtonListener> fListener;
};

} // namespace GWTest
