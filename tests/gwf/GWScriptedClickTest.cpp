// Scripted clicks through the application's event loop: labels let clicks through to the
// part behind them, and a window controller's skin zones send its windoid message 10.
#include "GWScalableImagePart.h"
#include "GWSkinTestSupport.h"
#include "GWStaticTextPart.h"
#include "GWTestWindow.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GWTest;

namespace {

// Takes every click and keeps where it was.
class TClickRecorder final : public TGWLeafPart {
public:
    // The point arrives in the part's own coordinates. Reporting the click as taken is what claims
    // it for this part.
    int32 TakeClick(const TQRPoint& point, uint32) override
    {
        clicks.push_back(point);
        return kGWClickTaken;
    }
    std::vector<TQRPoint> clicks;
};

class GWScriptedClickTest : public TResourceWindowTest {
protected:
    // Scripts click in screen coordinates, while the tests name points within a part.
    TQRPoint Screen(TGWLeafPart& part, int32 x, int32 y)
    {
        TQRPoint p = {x, y};
        part.LocalToScreenPoint(p);
        return p;
    }
};

} // namespace

TEST_F(GWScriptedClickTest, AClickOnALabelReachesThePartBehindIt)
{
    auto behind = Add<TClickRecorder>(*fWindow.Get(), {20, 20, 220, 60});
    // Same bounds as the recorder and added after it, so the label lies in front and gets the
    // first chance at the click.
    auto label = Add<TGWStaticTextPart>(*fWindow.Get(), {20, 20, 220, 60});
    label->SetText(TQRString255("Click me"));
    const TQRPoint at = Screen(*label.Get(), 40, 20);
    RunScript(Script().Click(at.x, at.y));
    ASSERT_EQ(behind->clicks.size(), 1u);
    // The recorder starts at (20, 20), so window point (60, 40) must arrive as (40, 20).
    EXPECT_EQ(behind->clicks[0], (TQRPoint{40, 20}));
}

TEST_F(GWScriptedClickTest, AControllersZonesSendTheirRequestsToItsWindoid)
{
    // The resources are opened before the skin is loaded from them below.
    OpenResources(SkinResources());
    TQRCountedPtr<TRecordingNode> windoid;
    windoid.Adopt(new TRecordingNode);
    windoid->SetBounds({20, 20, 300, 220}, false, false);
    fWindow->AddChild(windoid.Get());
    auto controller = Add<TGWWindowControllerPart>(*windoid.Get(), {10, 10, 70, 60});
    TGWSkinChange change;
    TGWBody::Create(change.body);
    change.body->Load(kSkin);
    controller->HandleMessage(kGWMsgSkinChange, nullptr, &change);
    // The zones depend on both skin and size, so the points below hold only for this 160 by 100
    // controller: (158, 98) is 2 pixels from its bottom-right corner.
    controller->SetBounds({10, 10, 170, 110}, false, true);

    struct Zone {
        // Kind 0 is a resize, and only there does edges say which sides are pulled: 4 for the
        // left, 1 for the top, 10 for the corner. The other kinds leave it 0.
        TQRPoint local;
        int32 kind;
        int32 edges;
    };
    // Close box, title bar, zoom box, left edge, top edge, bottom-right corner.
    const Zone zones[] = {{{10, 10}, 4, 0}, {{60, 12}, 5, 0}, {{150, 10}, 1, 0},
                          {{2, 60}, 0, 4},  {{80, 2}, 0, 1},  {{158, 98}, 0, 10}};
    TQRScript script;
    std::vector<TQRPoint> screen;
    for (const Zone& z : zones) {
        // The screen points are kept, because the requests are checked against them after the run.
        screen.push_back(Screen(*controller.Get(), z.local.x, z.local.y));
        script.Click(screen.back().x, screen.back().y).Wait(40);
    }
    RunScript(script);
    // The requests must come one for each zone and in table order, since the loop pairs them by
    // index.
    ASSERT_EQ(windoid->requests.size(), std::size(zones));
    for (size_t i = 0; i < std::size(zones); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(windoid->requests[i].kind, zones[i].kind);
        EXPECT_EQ(windoid->requests[i].edges, zones[i].edges);
        // Resizes and moves carry the screen point.
        if (zones[i].kind == 0 || zones[i].kind == 5) {
            EXPECT_EQ(windoid->requests[i].x, screen[i].x);
            EXPECT_EQ(windoid->requests[i].y, screen[i].y);
        }
    }
    // The windoid and its controller hold each other, so the counted pointers alone would not free
    // them.
    windoid->Detach();
}
