// What the drawer tests share: drawers without adornments on the headless layer window, each
// allowed on every side, and a child that records the drawer around a slide step.
#pragma once

#include "GWApplication.h"
#include "GWDrawerPart.h"
#include "GWLayerWindowFixture.h"
#include "GWPartRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace GWTest {

// Counts the times the menus were marked dirty.
class TDrawerApplication final : public TGWApplication {
public:
    void InvalidateMenus() noexcept override
    {
        ++menuInvalidations;
        TGWApplication::InvalidateMenus();
    }
    int32 menuInvalidations = 0;
};

// Records the animation messages with the drawer's state and frame at that moment.
class TAnimationRecorder final : public TGWLeafPart {
public:
    explicit TAnimationRecorder(TGWDrawerPart& drawer) : fDrawer(drawer) {}
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type == kGWMsgDrawerWillAnimate || type == kGWMsgDrawerAnimated) {
            TQRRect frame;
            fDrawer.GetFrameRect(frame);
            seen.push_back({type, fDrawer.GetState(), frame});
        }
        return TGWLeafPart::HandleMessage(type, sender, data);
    }
    struct TSeen {
        int32 type;
        int32 state;
        TQRRect frame;
    };
    std::vector<TSeen> seen;

private:
    TGWDrawerPart& fDrawer;
};

class TDrawerTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        fApplication.Adopt(new TDrawerApplication);
        fLayer->GetUsableRect(fUsable);
        fLayer->LocalToScreenRect(fUsable);
    }
    void TearDown() override
    {
        for (auto& drawer : fDrawers)
            if (drawer->GetDockSideValue() != 0)
                drawer->Undock();
        fDrawers.clear();
        fApplication = nullptr;
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
    }

    // A drawer without adornments in the floating layer, allowed on every side.
    TGWDrawerPart& Drawer(int32 type, const TQRRect& bounds = {200, 150, 400, 300})
    {
        TQRWindowInfo info;
        info.bounds = bounds;
        TQRCountedPtr<TGWDrawerPart> drawer;
        drawer.Adopt(new TGWDrawerPart(info));
        drawer->SetForceOnScreen(false);
        fLayer->AddToLayer(kGWLayerFloating, drawer.Get());
        drawer->SetHasTitleBar(false);
        drawer->SetHasSideBar(false);
        drawer->SetHasFrame(false);
        drawer->SetHasShadow(false);
        drawer->SetBounds(bounds, false, true);
        for (int32 side = 1; side <= 4; ++side)
            drawer->AllowDockAt(side);
        drawer->SetType(type);
        drawer->SetOpenDepth(100);
        drawer->SetExtraDepth(50);
        fDrawers.push_back(drawer);
        return *drawer.Get();
    }
    static TQRRect Frame(TGWDrawerPart& drawer)
    {
        TQRRect frame;
        drawer.GetFrameRect(frame);
        return frame;
    }
    TAnimationRecorder& Recorder(TGWDrawerPart& drawer)
    {
        TQRCountedPtr<TAnimationRecorder> recorder;
        recorder.Adopt(new TAnimationRecorder(drawer));
        drawer.AddChild(recorder.Get());
        fRecorders.push_back(recorder);
        return *recorder.Get();
    }

    TQRCountedPtr<TDrawerApplication> fApplication;
    std::vector<TQRCountedPtr<TGWDrawerPart>> fDrawers;
    std::vector<TQRCountedPtr<TAnimationRecorder>> fRecorders;
    TQRRect fUsable = {0, 0, 0, 0};
};

} // namespace GWTest
