// What the curve part tests share: a windoid on the layer window with the framework's classes
// registered and the interface fonts, curves made of keys, a tool chooser stand-in, and
// colours of the scheme as probes read them.
#pragma once

#include "GWCurveDisplayPart.h"
#include "GWCurvePart.h"
#include "GWPartRegistry.h"
#include "GWSolidColorPart.h"
#include "GWTestSupport.h"
#include "GWWindoidPartsFixture.h"
#include "GWWindoidPart.h"
#include "QRColorScheme.h"
#include "QRException.h"

#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace GWTest {

// 0xRRGGBB of a scheme colour.
inline uint32 SchemeRGB(int32 index)
{
    const TQRRGB48& c = QRGlobalColorScheme.GetColor(index);
    return uint32(c.red >> 8) << 16 | uint32(c.green >> 8) << 8 | uint32(c.blue >> 8);
}

// Smooth keys at the points, their tangents made automatic, the segments built.
inline void MakeCurve(TQRCurve& curve, std::initializer_list<std::pair<float, float>> points, bool linear = false)
{
    curve.keys.SetCount(0);
    for (const auto& [x, y] : points) {
        auto key = std::make_unique<TQRCurvePoint>();
        key->position = {x, y, 0};
        curve.keys.Append(std::move(key));
    }
    const uint32 count = curve.keys.GetCount();
    for (uint32 i = 0; i < count; ++i)
        GWCurveAutoTangents(curve.keys[i].get(), i > 0 ? curve.keys[i - 1].get() : nullptr,
                            i + 1 < count ? curve.keys[i + 1].get() : nullptr);
    curve.linear = linear;
    curve.Update();
}

// A tool chooser that answers what the test sets.
class TFixedTool final : public IGWCurveTool {
public:
    explicit TFixedTool(int32 chosen) : tool(chosen) {}
    int32 QueryInterface(const TQRInterfaceID&, void**) override { return kQRErrNoInterface; }
    int32 AddRef() override { return ++fRefs; }
    int32 Release() override
    {
        const int32 refs = --fRefs;
        if (refs == 0)
            delete this;
        return refs;
    }
    int32 GetTool() override { return tool; }

    int32 tool;

private:
    int32 fRefs = 1;
};

// The code of the exception the call throws, 0 when it throws none.
inline int32 ThrownCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TQRException& e) {
        return e.GetCode();
    }
    return 0;
}

class TCurveTest : public TWindoidPartsTest {
protected:
    void SetUp() override
    {
        TWindoidPartsTest::SetUp();
        MakeWindoid({40, 40, 420, 340}, {0xF000, 0xF000, 0xF000}, true);
    }
};

} // namespace GWTest
