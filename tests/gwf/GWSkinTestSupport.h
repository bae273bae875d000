// A small windoid skin for the framework tests: its image, a 'Body' with a title bar, close
// and zoom boxes, edges and a corner, and a thin skin with other offsets; and a node that
// stands for the windoid, keeping the requests its skin frame sends.
#pragma once

#include "GWBody.h"
#include "GWMessages.h"
#include "GWNodePart.h"
#include "GWScalableImagePart.h"
#include "GWPartStreamSupport.h"

#include "graphics/ImageTestSupport.h"

#include <string>
#include <vector>

namespace GWTest {

constexpr int16 kSkinImage = 50;
constexpr int16 kSkin = 60;
constexpr int16 kThinSkin = 61;

// A 60 x 50 windoid skin: a close box, a title bar beside it, a zoom box that is also a left edge,
// edges all round and a corner; the content, 4 in from the sides and 20 from the top, is no
// slice. The offsets take the content out of the outer rect.
inline const char kSkinText[] = "Body {\n TLof -4,-20\n BRof 4,4\n BImg { Imag 50 }\n"
                         " Slce { Rect 0,0,4,60 Cstr { SLft 1 SRig 1 STop 1 } Func 4 }\n"
                         " Slce { Rect 4,16,20,44 Cstr { SLft 1 SRig 1 STop 1 } Func 33 }\n"
                         " Slce { Rect 6,6,16,16 Cstr { SLft 1 STop 1 } Func 512 }\n"
                         " Slce { Rect 4,44,16,56 Cstr { SRig 1 STop 1 } Func 66 }\n"
                         " Slce { Rect 20,0,46,4 Cstr { SLft 1 STop 1 SBot 1 } Func 2 }\n"
                         " Slce { Rect 20,56,46,60 Cstr { SRig 1 STop 1 SBot 1 } Func 8 }\n"
                         " Slce { Rect 46,4,50,56 Cstr { SLft 1 SRig 1 SBot 1 } Func 16 }\n"
                         " Slce { Rect 46,56,50,60 Cstr { SRig 1 SBot 1 } Func 24 }\n"
                         "}\n";
inline const char kThinSkinText[] = "Body {\n TLof -2,-2\n BRof 2,2\n BImg { Imag 50 }\n"
                             " Slce { Rect 0,0,50,60 Cstr { SLft 1 SRig 1 STop 1 SBot 1 } Func 1 }\n"
                             "}\n";

inline uint32 SkinPixel(int32 x, int32 y)
{
    if (y < 20)
        return (x >= 6 && x < 16 && y >= 6 && y < 16) ? 0xFFC03030u : 0xFF3060A0u;
    if (x < 4 || x >= 56 || y >= 46)
        return 0xFF203050u;
    return 0x00000000u;
}

// Keeps the adornment requests and skin changes its children send up.
class TRecordingNode final : public TGWNodePart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type == kGWMsgAdornmentAction) {
            requests.push_back(*static_cast<TGWAdornmentRequest*>(data));
            return true;
        }
        return TGWNodePart::HandleMessage(type, sender, data);
    }
    std::vector<TGWAdornmentRequest> requests;
};

// The image and both skins, as resources.
inline std::vector<QRResourceTest::TRaw> SkinResources()
{
    std::vector<uint32> pixels;
    for (int32 y = 0; y < 50; ++y)
        for (int32 x = 0; x < 60; ++x)
            pixels.push_back(SkinPixel(x, y));
    return {ImageTest::UImg(kSkinImage, ImageTest::PlanarImage(60, 50, pixels)),
            {kGWTypeBody, kSkin, 0, std::nullopt, Lines(kSkinText)},
            {kGWTypeBody, kThinSkin, 0, std::nullopt, Lines(kThinSkinText)}};
}

} // namespace GWTest
