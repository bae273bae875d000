// What the slider tests share: a slider of the simplest geometry, and a handler that records
// the value messages that reach it.
#pragma once

#include "GWBasicSliderPart.h"
#include "GWCommandHandler.h"
#include "GWMessages.h"
#include "GWScrollbarPart.h"

#include <utility>
#include <vector>

namespace GWTest {

inline constexpr const char* kTestSliderName = "TTestSlider";

// The simplest geometry: one pixel per unit to the right of the origin (10, 10), the whole
// part the track, a value strip below it. Thumbs wear the horizontal scroll thumb's skin.
class TTestSlider final : public TGWBasicSliderPart {
public:
    TTestSlider()
    {
        for (int32 kind = 0; kind < 3; ++kind)
            SetSkinID(kind, kGWSkinThumbHorizontal);
    }
    static void Create(TQRCountedPtr<TTestSlider>& out) { out.Adopt(new TTestSlider); }
    const char* GetClassName() const override { return kTestSliderName; }
    TQRPoint ValueToOffset(float value) override { return {GWSliderTruncate(value), 0}; }
    float OffsetToValue(const TQRPoint& offset) override { return float(offset.x); }
    TQRPoint GetThumbOrigin(int32) override { return {10, 10}; }
    void LayoutSlider() override
    {
        TQRPoint size;
        GetSize(size);
        TQRRect none;
        none.SetInverted();
        SetRects(none, {0, 0, size.x, 20}, {0, 20, size.x, size.y}, {size.x - 45, 20, size.x, size.y});
    }
    // Every thumb rectangle where its value puts it.
    void PlaceAll()
    {
        LoadThumbImages();
        for (int32 i = GetFirstThumbIndex(); i <= GetLastThumbIndex(); ++i)
            PlaceThumb(i);
    }
    std::vector<float> Values() const
    {
        std::vector<float> values;
        for (int32 i = 0; i <= const_cast<TTestSlider*>(this)->GetThumbCount() + 1; ++i)
            values.push_back(GetValueAt(i));
        return values;
    }
};

// The value messages that reach it: type and the 'in32' carried, or -1.
class TValueRecorder final : public TGWCommandHandler {
public:
    bool HandleMessage(int32 type, IGWHandler*, void* data) override
    {
        auto* value = static_cast<const TGWTypedValue*>(data);
        heard.push_back({type, value && value->type == kGWTypeLong ? value->longValue : -1});
        return false;
    }
    std::vector<std::pair<int32, int32>> heard;
};

} // namespace GWTest
