// What the image control, checkbox and radio tests share: a part that records the messages
// reaching it, solid test images, and the test window with the framework's classes registered.
#pragma once

#include "GWImageControlPart.h"
#include "GWMessages.h"
#include "GWPartStreamSupport.h"
#include "GWTestWindow.h"
#include "QRPlatformEvent.h"
#include "QRScript.h"

#include "graphics/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace GWTest {

// Records every message: its type, the enable byte of message 1 and the value of message 15.
class TRecorder final : public TGWLeafPart {
public:
    struct TEntry {
        int32 type;
        int32 value;
    };

    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        int32 value = 0;
        if (type == kGWMsgEnableGroup)
            value = static_cast<TGWEnableGroup*>(data)->enable;
        else if (type == kGWMsgValueUpdate)
            value = static_cast<TGWTypedValue*>(data)->longValue;
        log.push_back({type, value});
        return TGWLeafPart::HandleMessage(type, sender, data);
    }
    // The types of the messages logged, those of the tracking broadcasts left out unless asked.
    std::vector<int32> Types(bool withTracking = false) const
    {
        std::vector<int32> types;
        for (const TEntry& e : log)
            if (withTracking || (e.type >> 24) != 'C')
                types.push_back(e.type);
        return types;
    }
    // The enable bytes of the enable-group messages, in order.
    std::vector<int32> Enables() const
    {
        std::vector<int32> enables;
        for (const TEntry& e : log)
            if (e.type == kGWMsgEnableGroup)
                enables.push_back(e.value);
        return enables;
    }

    std::vector<TEntry> log;
};

// A w x h image whose pixels 0xAARRGGBB come from a function of the position.
template <class F>
QRResourceTest::TRaw TestImage(int16 id, int32 w, int32 h, F at)
{
    std::vector<uint32> pixels;
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x)
            pixels.push_back(at(x, y));
    return ImageTest::UImg(id, ImageTest::PlanarImage(w, h, pixels));
}

inline QRResourceTest::TRaw SolidImage(int16 id, int32 w, int32 h, uint32 rgb)
{
    return TestImage(id, w, h, [rgb](int32, int32) { return 0xFF000000u | rgb; });
}

inline uint32 RGBOf(const TQRRGB48& c)
{
    return uint32(c.red >> 8) << 16 | uint32(c.green >> 8) << 8 | uint32(c.blue >> 8);
}

// The modifier word of a click with the click count.
inline uint32 Clicks(int16 count)
{
    const uint8 none[8] = {};
    return GWPackModifiers(none, count);
}

// A key-down event of the character.
struct TKeyEvent : TQREvent {
    explicit TKeyEvent(int16 character)
    {
        number = kQREventKeyDown;
        charCode = character;
    }
};

class TControlWindowTest : public TResourceWindowTest {
protected:
    void SetUp() override
    {
        TResourceWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
    }
    void TearDown() override
    {
        TResourceWindowTest::TearDown();
        TGWPartRegistry::Reset();
    }
    TQRPoint Screen(TGWLeafPart& part, TQRPoint local)
    {
        part.LocalToScreenPoint(local);
        return local;
    }
    uint32 PixelOf(TGWLeafPart& part, TQRPoint local)
    {
        part.LocalToRootPoint(local);
        return PixelAt(local);
    }
    // Plays the script while the part tracks a press at the local point, as the window's click
    // dispatch would start it: the button is down when the tracking starts.
    int32 TrackWithScript(TGWLeafPart& part, const TQRPoint& local, const TQRScript& script, uint32 modifiers = 0)
    {
        ShotFolder();
        return TrackClickWithScript(*fBackEnd, part, local, script, modifiers);
    }
    // Presses at the first local point; the part posts its tracker, which the queue then runs
    // while the mouse moves through the other points and lets go.
    void DragPosted(TGWLeafPart& part, const std::vector<TQRPoint>& points)
    {
        PressThenRunQueue(*fBackEnd, part, points, [&] { fQueue->RunQueue(); });
    }
};

} // namespace GWTest
