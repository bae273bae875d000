// What the scroll part and scroll bar tests share: the test window with the data file on the
// resource chain (for the bars' skins) and the framework's classes registered, and a part that
// records the scroll records that reach it.
#pragma once

#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "GWTestWindow.h"
#include "QRResourceFile.h"
#include "QRSystemServices.h"
#include "QRUIImage.h"
#include "manifest/DataFileFixture.h"

#include <memory>
#include <vector>

namespace GWTest {

// Keeps every 'sinf' of message 15 and the senders.
class TScrollRecorder final : public TGWLeafPart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        auto* value = static_cast<const TGWTypedValue*>(data);
        if (type == kGWMsgValueUpdate && value && value->type == kGWTypeScrollInfo) {
            infos.push_back(*static_cast<const TGWScrollInfo*>(value->object));
            senders.push_back(sender);
            ticks.push_back(QRTickCount());
        }
        return TGWLeafPart::HandleMessage(type, sender, data);
    }
    std::vector<TGWScrollInfo> infos;
    std::vector<IGWHandler*> senders;
    std::vector<uint32> ticks;
};

// Content that shows where it lies: filled in its colour, with a dark band every 20 pixels.
class TStripedPart final : public TGWLeafPart {
public:
    void Draw(TQRPort& port, const TQRRect& area) override
    {
        port.FillRect(area, color);
        TQRRect bounds;
        GetBounds(bounds);
        for (int32 y = bounds.top; y < bounds.bottom; y += 20) {
            TQRRect band = {bounds.left, y, bounds.right, y + 2};
            if (band.Intersect(area))
                port.FillRect(band, {0x2000, 0x2000, 0x6000});
        }
    }
    TQRRGB48 color = {0x9000, 0xC000, 0xF000};
};

class TScrollTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        fData = QROpenDataFile();
        // Bars draw their active look only in an active window.
        fWindow->SetActive(true);
    }
    void TearDown() override
    {
        TWindowTest::TearDown();
        fData.reset();
        QRFreeUIImageCache();
        QRResetResourceChain();
        TGWPartRegistry::Reset();
    }

    // Links the part to the ids.
    static void Link(TGWPartSupport& support, std::initializer_list<TQRFourCC> ids)
    {
        TQRArray<TQRFourCC> list;
        list.SetGrowth(4);
        for (TQRFourCC id : ids)
            list.Append(id);
        support.Assign(list);
    }
    TQRPoint Screen(TGWLeafPart& part, TQRPoint local)
    {
        part.LocalToScreenPoint(local);
        return local;
    }

    std::unique_ptr<TQRResourceFile> fData;
};

} // namespace GWTest
