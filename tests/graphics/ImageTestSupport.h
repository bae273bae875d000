// 'UImg' bytes built by hand, independent of the writers under test, and a scratch folder
// whose resource files the image tests put on the chain.
#pragma once

#include "QRCachedResource.h"
#include "QRImageData.h"
#include "QRUIImage.h"

#include "common/QRResourceTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace ImageTest {

using QRResourceTest::Append32;
using QRResourceTest::TRaw;

inline std::string Header(int32 flags, int32 width, int32 height, int32 channels)
{
    std::string bytes;
    for (int32 v : {flags, width, height, channels})
        Append32(bytes, uint32(v));
    return bytes;
}

// A grey image of one level, opaque, stored plainly.
inline std::string GreyImage(int32 width, int32 height, uint8 grey)
{
    return Header(0, width, height, 3) + std::string(size_t(3 * width * height), char(grey));
}

// Pixels 0xAARRGGBB in rows from the top, as planes R, G, B, 255 - A, stored plainly.
inline std::string PlanarImage(int32 width, int32 height, const std::vector<uint32>& pixels)
{
    std::string bytes = Header(0, width, height, 4);
    for (int32 shift : {16, 8, 0})
        for (uint32 p : pixels)
            bytes += char(p >> shift);
    for (uint32 p : pixels)
        bytes += char(255 - (p >> 24));
    return bytes;
}

inline TRaw UImg(int16 id, const std::string& data, const char* name = nullptr, uint8 attributes = 0)
{
    return {kQRTypeUIImage, id, attributes, name ? std::optional<std::string>(name) : std::nullopt, data};
}

inline uint32 Pixel(const TQRCountedPtr<TQRUIImage>& image, int32 x, int32 y)
{
    return image->GetPixelMap()->Row32(y)[x];
}

// Every test starts and ends with an empty chain and an empty cache.
class TImageScratch : public QRResourceTest::TScratch {
protected:
    void TearDown() override
    {
        QRFreeUIImageCache();
        fFiles.clear();
        QRResourceTest::TScratch::TearDown();
    }
    // Opens a new file holding the resources at the head of the chain; kept open.
    TQRResourceFile& OpenFile(const std::string& leaf, const std::vector<TRaw>& resources)
    {
        fFiles.push_back(QRResourceTest::Open(MakeFile(leaf, resources), false));
        return *fFiles.back();
    }
    void CloseFile(TQRResourceFile& file)
    {
        for (auto it = fFiles.begin(); it != fFiles.end(); ++it)
            if (it->get() == &file) {
                fFiles.erase(it);
                return;
            }
    }

    std::vector<std::unique_ptr<TQRResourceFile>> fFiles;
};

} // namespace ImageTest
