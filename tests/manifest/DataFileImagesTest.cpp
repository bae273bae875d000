// The images, icons and cursors of the built "Tarvolin.dta" all load, and those the theme
// tints are grey.
#include "QRColorIcon.h"
#include "QRCursor.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRUIImage.h"

#include "DataFileFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class DataFileImages : public TDataFileTest {
protected:
    void TearDown() override
    {
        QRFreeUIImageCache();
        TDataFileTest::TearDown();
    }

    // The ids and names of every resource of the type in the data file.
    std::vector<std::pair<int16, TQRString255>> All(TQRFourCC type)
    {
        std::vector<std::pair<int16, TQRString255>> all;
        for (int32 i = 1; i <= fData->CountResources(type); ++i) {
            TQRResource* resource = nullptr;
            EXPECT_EQ(fData->GetIndResource(type, i, &resource, false), kQRNoError);
            all.emplace_back(resource->GetID(), TQRString255(resource->GetName().Buffer()));
            resource->Release();
        }
        return all;
    }

};

} // namespace

TEST_F(DataFileImages, EveryImageLoadsAndThemeImagesAreGrey)
{
    const auto images = All(kQRTypeUIImage);
    EXPECT_GE(images.size(), 30u);
    for (const auto& [id, name] : images) {
        TQRCountedPtr<TQRUIImage> image;
        QRGetUIImage(id, image);
        ASSERT_TRUE(image) << id;
        if (image->GetThemeIndex() == -1)
            continue;
        EXPECT_LT(image->GetThemeIndex(), 8) << id;
        const TQRPixelMap* map = image->GetPixelMap();
        ASSERT_NE(map, nullptr) << id;
        for (int32 y = 0; y < map->height; ++y)
            for (int32 x = 0; x < map->width; ++x) {
                const uint32 p = map->Row32(y)[x];
                ASSERT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF))
                    << id << " " << name.Buffer() << " at " << x << "," << y;
            }
    }
}

TEST_F(DataFileImages, EveryIconAndCursorLoads)
{
    for (const auto& [id, name] : All(kQRTypeColorIcon)) {
        TQRColorIcon icon(id);
        EXPECT_TRUE(icon.IsLoaded()) << id;
    }
    for (const auto& [id, name] : All(kQRTypeCursor)) {
        TQRResource* resource = nullptr;
        ASSERT_EQ(QRGetResource(kQRTypeCursor, id, &resource, true), kQRNoError);
        TQRCursorPlanes planes;
        EXPECT_TRUE(QRConvertCursor(resource->data, resource->size, planes)) << id;
        EXPECT_TRUE(TQRRect({0, 0, 16, 16}).Contains(planes.hotSpot)) << id;
        resource->Release();
    }
}
