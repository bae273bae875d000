// What the colour part tests share: a handler that records the value messages reaching it with
// their payloads, and an edit button that logs its editor's opening in the same record.
#pragma once

#include "GWColorPart.h"
#include "GWCommandHandler.h"
#include "GWEditButtonPart.h"
#include "GWMessages.h"
#include "GWTypedValue.h"

#include <vector>

namespace GWTest {

// The 8-bit channels of a colour, 0xRRGGBB.
inline uint32 HighBytes(const TQRRGB48& c)
{
    return uint32(c.red >> 8) << 16 | uint32(c.green >> 8) << 8 | uint32(c.blue >> 8);
}

// One message heard, or (type kEdited) an editor opened.
struct THeard {
    static constexpr int32 kEdited = -1;
    int32 type;
    TQRFourCC valueType;
    float floats[3];
    uint8 boolean;

    // The high bytes of the channels the 'RGBc' floats stand for.
    uint32 RGB() const
    {
        uint32 rgb = 0;
        for (float f : floats)
            rgb = rgb << 8 | uint32(f * 65535.0f + 0.5f) >> 8;
        return rgb;
    }
};

class TColorMessageLog final : public TGWCommandHandler {
public:
    bool HandleMessage(int32 type, IGWHandler*, void* data) override
    {
        THeard entry = {type, 0, {0, 0, 0}, 0};
        const bool typed = type == kGWMsgValueChangeBegin || type == kGWMsgValueChanged ||
                           type == kGWMsgValueChangeEnd || type == kGWMsgValueUpdate;
        if (typed && data) {
            const auto* value = static_cast<const TGWTypedValue*>(data);
            entry.valueType = value->type;
            if (value->type == kGWTypeRGBColor)
                std::copy(value->floats, value->floats + 3, entry.floats);
            else if (value->type == kGWTypeBoolean)
                entry.boolean = value->boolean;
        }
        heard.push_back(entry);
        return false;
    }
    std::vector<int32> Types() const
    {
        std::vector<int32> types;
        for (const THeard& h : heard)
            types.push_back(h.type);
        return types;
    }
    std::vector<THeard> heard;
};

// Logs EditValue into the log it is given.
class TLoggingEditButton final : public TGWEditButtonPart {
public:
    void EditValue() override
    {
        if (log)
            log->heard.push_back({THeard::kEdited, 0, {0, 0, 0}, 0});
    }
    using TGWEditButtonPart::GetOffscreen;
    TColorMessageLog* log = nullptr;
};

// A part that logs the messages reaching it, as an update member hears them.
class TLoggingPart final : public TGWLeafPart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (log)
            log->HandleMessage(type, sender, data);
        return TGWLeafPart::HandleMessage(type, sender, data);
    }
    TColorMessageLog* log = nullptr;
};

} // namespace GWTest
