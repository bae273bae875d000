// A part that keeps the float values message 15 brings it, for the tests of parts that tell
// their linked parts a value.
#pragma once

#include "GWLeafPart.h"
#include "GWMessages.h"
#include "GWTypedValue.h"

#include <vector>

namespace GWTest {

class TFloatRecorder final : public TGWLeafPart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        auto* value = static_cast<const TGWTypedValue*>(data);
        if (type == kGWMsgValueUpdate && value && value->type == kGWTypeFloat)
            floats.push_back(value->floatValue);
        return TGWLeafPart::HandleMessage(type, sender, data);
    }
    std::vector<float> floats;
};

} // namespace GWTest
