// What the adornment tests share: the layer window with the interface fonts and the framework's
// classes, windoids of a layer over a solid content that can record the requests their
// adornments send, and small helpers for rectangles.
#pragma once

#include "GWLayerWindowFixture.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWScalableImagePart.h"
#include "GWSolidColorPart.h"
#include "GWWindoidAdornments.h"
#include "GWWindoidPart.h"
#include "GWWindoidTrackers.h"

#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace GWTest {

inline TQRRect ContentOf(TGWWindoidPart& windoid)
{
    TQRRect content;
    windoid.GetFrameRect(content);
    windoid.ScreenToLocalRect(content);
    return content;
}

// A windoid that, while recording, keeps the adornment requests (message 10) instead of acting.
class TRecordingWindoid final : public TGWWindoidPart {
public:
    TRecordingWindoid(const TQRWindowInfo& info, int32 layer) : TGWWindoidPart(info, layer) {}
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type != kGWMsgAdornmentAction || !recording)
            return TGWWindoidPart::HandleMessage(type, sender, data);
        requests.push_back(*static_cast<TGWAdornmentRequest*>(data));
        return true;
    }
    // With the whole picture asked for, the shadow is made from the windoid rendered whole.
    bool DrawsContentBlockOnlyOffscreen() override
    {
        return !wholePicture && TGWWindoidPart::DrawsContentBlockOnlyOffscreen();
    }
    bool recording = true;
    bool wholePicture = false;
    std::vector<TGWAdornmentRequest> requests;
};

class TAdornmentTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
    }
    void TearDown() override
    {
        fWindoids.clear();
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
        fFonts.reset();
    }

    struct TWindoidSpec {
        int32 layer = kGWLayerDocument;
        TQRRect content = {200, 150, 500, 350};
        bool resizable = true;
        bool closeBox = true;
        TQRRGB48 fill = {0x2020, 0x7070, 0xC0C0};
    };

    // A windoid of the layer whose content, filled in the colour, covers the rectangle of the
    // layer window; shown and active.
    TRecordingWindoid& Windoid(const TWindoidSpec& spec)
    {
        TQRWindowInfo info;
        info.bounds = spec.content;
        info.resizable = spec.resizable ? 1 : 0;
        info.hasCloseBox = spec.closeBox ? 1 : 0;
        TQRCountedPtr<TRecordingWindoid> windoid;
        windoid.Adopt(new TRecordingWindoid(info, kGWLayerNone));
        windoid->SetForceOnScreen(false);
        windoid->SetLayer(spec.layer);
        // A windoid made in code takes its layer's adornments when told.
        const TGWWindoidStyle style = GWWindoidStyleFlags(spec.layer);
        windoid->SetHasTitleBar(style.titleBar);
        windoid->SetHasSideBar(style.sideBar);
        windoid->SetHasFrame(style.frame);
        windoid->SetHasShadow(style.shadow);
        windoid->LayoutFrameParts();
        TQRCountedPtr<TGWSolidColorPart> fill;
        TGWSolidColorPart::Create(fill);
        fill->SetColor({spec.fill, 0});
        fill->SetEdgeBinding(TGWEdgeBinding(true, true, true, true));
        windoid->AddChild(fill.Get());
        fill->SetBounds({0, 0, spec.content.Width(), spec.content.Height()}, false, false);
        windoid->Show(true, true);
        TQRRect screen = spec.content;
        fLayer->LocalToScreenRect(screen);
        windoid->SetFrameRect(screen, true, true);
        fWindoids.push_back(windoid);
        return *windoid.Get();
    }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    std::vector<TQRCountedPtr<TRecordingWindoid>> fWindoids;
};

} // namespace GWTest
