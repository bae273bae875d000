// A test on the layer window whose parts sit in one floating windoid over a plain face, so that
// pictures show them on one colour; the framework's classes are registered and the interface
// fonts set for it.
#pragma once

#include "GWLayerWindowFixture.h"
#include "GWPartRegistry.h"
#include "GWSolidColorPart.h"
#include "GWTestSupport.h"
#include "GWWindoidPart.h"

#include "graphics/FontTestSupport.h"

#include <memory>

namespace GWTest {

class TWindoidPartsTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
    }
    void TearDown() override
    {
        SetCurrentTarget(nullptr);
        fWindoid = nullptr;
        TLayerWindowTest::TearDown();
        fFonts.reset();
        TGWPartRegistry::Reset();
    }

    // The windoid, where the bounds put it, with the face filling it; without a frame, the
    // face fills its whole content.
    void MakeWindoid(const TQRRect& bounds, const TQRRGB48& face, bool withoutFrame = false)
    {
        TQRWindowInfo info;
        info.bounds = bounds;
        TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, fWindoid);
        fWindoid->SetForceOnScreen(false);
        fWindoid->SetLayer(kGWLayerFloating);
        if (withoutFrame)
            RemoveFrameParts(*fWindoid.Get());
        fWindoid->Show(true, true);
        TQRPoint size;
        fWindoid->GetSize(size);
        Add<TGWSolidColorPart>({0, 0, size.x, size.y})->SetColor({face, 0});
    }

    // A part of the bounds in the windoid, on top.
    template <class TPart>
    TQRCountedPtr<TPart> Add(const TQRRect& bounds, TQRFourCC id = 0)
    {
        TQRCountedPtr<TPart> part;
        if constexpr (requires { TPart::Create(part); })
            TPart::Create(part);
        else
            part.Adopt(new TPart);
        part->SetID(id);
        part->SetBounds(bounds, false, false);
        fWindoid->AddChild(part.Get());
        return part;
    }
    static TQRPoint Screen(TGWLeafPart& part, TQRPoint local)
    {
        part.LocalToScreenPoint(local);
        return local;
    }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    TQRCountedPtr<TGWWindoidPart> fWindoid;
};

} // namespace GWTest
