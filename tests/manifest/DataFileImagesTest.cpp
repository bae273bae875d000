// The images, icons and cursors of the built "Tarvolin.dta" all load, those the theme tints are
// grey, and a contact sheet of them all is written for a person to look at.
#include "QRBlitter.h"
#include "QRColorIcon.h"
#include "QRColorScheme.h"
#include "QRCursor.h"
#include "QROffscreen.h"
#include "QRPngWriter.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRSoftPort.h"
#include "QRThemeColors.h"
#include "QRUIImage.h"

#include "DataFileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

class DataFileImages : public TDataFileTest {
protected:
    void TearDown() override
    {
        // Cached images outlive the pointers of a test, so the cache is emptied while the data
        // file is still open, before the base class closes it.
        QRFreeUIImageCache();
        TDataFileTest::TearDown();
    }

    // The ids and names of every resource of the type in the data file.
    std::vector<std::pair<int16, TQRString255>> All(TQRFourCC type)
    {
        std::vector<std::pair<int16, TQRString255>> all;
        // Resource indexes run from 1 up to and including the count.
        for (int32 i = 1; i <= fData->CountResources(type); ++i) {
            TQRResource* resource = nullptr;
            EXPECT_EQ(fData->GetIndResource(type, i, &resource, false), kQRNoError);
            // The name is copied into a string of its own, because the resource it belongs to is
            // released on the next line.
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
    // A lower bound, so that a data file with few or no images fails here and does not pass
    // because the loop has nothing to check.
    EXPECT_GE(images.size(), 30u);
    for (const auto& [id, name] : images) {
        TQRCountedPtr<TQRUIImage> image;
        QRGetUIImage(id, image);
        ASSERT_TRUE(image) << id;
        // An index of -1 marks an image that the theme does not tint, and such an image may have
        // any colours. The others name one of eight theme colours, 0 to 7.
        if (image->GetThemeIndex() == -1)
            continue;
        EXPECT_LT(image->GetThemeIndex(), 8) << id;
        const TQRPixelMap* map = image->GetPixelMap();
        ASSERT_NE(map, nullptr) << id;
        for (int32 y = 0; y < map->height; ++y)
            for (int32 x = 0; x < map->width; ++x) {
                const uint32 p = map->Row32(y)[x];
                // Compares the three low bytes with one another and leaves the top byte out:
                // 0xFF808080 passes and 0xFF808081 fails.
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
        // The hot spot has to lie within the 16 by 16 picture.
        EXPECT_TRUE(TQRRect({0, 0, 16, 16}).Contains(planes.hotSpot)) << id;
        resource->Release();
    }
}

namespace {

// Lays pictures out left to right in rows, with a gap around each.
class TSheetLayout {
public:
    explicit TSheetLayout(int32 width) : fWidth(width) {}
    TQRRect Place(int32 width, int32 height)
    {
        // Starts a new row when the picture and the gap after it do not fit. On a sheet 720 wide,
        // a picture 32 wide still fits at x = 680 and wraps at 681. The second condition keeps a
        // picture wider than the sheet at the start of its row, so it does not push down an empty
        // row.
        if (fX + width + kGap > fWidth && fX > kGap) {
            fY += fRowHeight + kGap;
            fX = kGap;
            fRowHeight = 0;
        }
        const TQRRect place = {fX, fY, fX + width, fY + height};
        fX += width + kGap;
        // The tallest picture of a row decides where the next row begins.
        fRowHeight = std::max(fRowHeight, height);
        return place;
    }
    // Counts the row still being filled and a gap below it. With nothing placed it is 16, the two
    // gaps.
    int32 Height() const { return fY + fRowHeight + kGap; }

private:
    static constexpr int32 kGap = 8;
    int32 fWidth;
    int32 fX = kGap;
    int32 fY = kGap;
    int32 fRowHeight = 0;
};

constexpr int32 kSheetWidth = 720;
constexpr uint32 kSheetBackground = 0xFFC8C8C8;
// Inverting cursor pixels show in this colour.
constexpr uint32 kInvertMark = 0xFFFF00FF;

} // namespace

// Every image, icon and cursor of the data file on one sheet, tinted with the default theme
// colours, for a person to look at: ImagesContactSheet.png beside the data file.
TEST_F(DataFileImages, ContactSheet)
{
    const int32 themeSources[8] = {3, 8, 13, 16, 17, 18, 1, 2};
    for (int32 theme = 0; theme < 8; ++theme)
        QRSetThemeColor(theme, QRGlobalColorScheme.GetColor(themeSources[theme]));

    std::vector<TQRCountedPtr<TQRUIImage>> images;
    std::vector<std::unique_ptr<TQRColorIcon>> icons;
    std::vector<TQRCursorPlanes> cursors;
    for (const auto& [id, name] : All(kQRTypeUIImage)) {
        images.emplace_back();
        QRGetUIImage(id, images.back());
        ASSERT_TRUE(images.back()) << id;
    }
    for (const auto& [id, name] : All(kQRTypeColorIcon))
        icons.push_back(std::make_unique<TQRColorIcon>(id));
    for (const auto& [id, name] : All(kQRTypeCursor)) {
        TQRResource* resource = nullptr;
        ASSERT_EQ(QRGetResource(kQRTypeCursor, id, &resource, true), kQRNoError);
        cursors.emplace_back();
        EXPECT_TRUE(QRConvertCursor(resource->data, resource->size, cursors.back()));
        resource->Release();
    }

    // First the layout, to know the sheet's height.
    TSheetLayout measure(kSheetWidth);
    for (const auto& image : images)
        measure.Place(image->GetBounds().Width(), image->GetBounds().Height());
    for (const auto& icon : icons)
        measure.Place(icon->GetWidth(), icon->GetHeight());
    for (size_t i = 0; i < cursors.size(); ++i)
        measure.Place(16, 16);

    TQRCountedPtr<TQROffscreen> sheet;
    sheet.Adopt(QRNewOffscreen(kSheetWidth, measure.Height(), 32, 0, 0, true, true));
    ASSERT_TRUE(sheet && sheet->IsCreated());
    TQRPortPtr port;
    QRNewSoftPort(*sheet.Get(), port);
    TQRPixelMap& map = *sheet->GetPixelMap();
    // The background goes in before anything else, since transparent cursor pixels leave it as it
    // is.
    TQRBlitter().FillRect(map, nullptr, kSheetBackground);

    // Repeats the measuring pass with the same sizes in the same order: images, icons, cursors. A
    // picture placed in one pass and not in the other, or in another order, could run past the
    // measured height.
    TSheetLayout layout(kSheetWidth);
    for (const auto& image : images) {
        const TQRRect place = layout.Place(image->GetBounds().Width(), image->GetBounds().Height());
        image->DrawToPort(*port.Get(), place, image->GetBounds(), 0, 0, nullptr, nullptr);
    }
    for (const auto& icon : icons) {
        const TQRRect place = layout.Place(icon->GetWidth(), icon->GetHeight());
        icon->Draw(*port.Get(), place, false);
    }
    for (const TQRCursorPlanes& cursor : cursors) {
        const TQRRect place = layout.Place(16, 16);
        for (int32 y = 0; y < 16; ++y)
            for (int32 x = 0; x < 16; ++x) {
                // A plane has 4 bytes a row, of which 16 pixels use the first two, and the highest
                // bit is the leftmost pixel. For x = 10 and y = 3 this reads byte 3 * 4 + 1 = 13,
                // shifted right by 5.
                const bool keep = (cursor.andPlane[y * 4 + x / 8] >> (7 - x % 8)) & 1;
                const bool flip = (cursor.xorPlane[y * 4 + x / 8] >> (7 - x % 8)) & 1;
                uint32& pixel = map.Row32(place.top + y)[place.left + x];
                // The two bits give four results: keep alone leaves the sheet's pixel, keep with
                // flip would invert the screen and is shown in the marking colour, flip alone is
                // white, and neither is black.
                pixel = keep ? (flip ? kInvertMark : pixel) : (flip ? 0xFFFFFFFF : 0xFF000000);
            }
    }
    port.ReleaseAndClear();

    const std::string path =
        (std::filesystem::path(QR_DATA_FILE).parent_path() / "ImagesContactSheet.png").string();
    EXPECT_EQ(QRSavePNG(TQRHeapString(path.c_str()), map, false), kQRNoError) << path;
    // The file must be larger than one byte for each pixel: a sheet 400 high has to exceed 288000
    // bytes. An encoder that packed the sheet more tightly than that would fail here.
    EXPECT_GT(std::filesystem::file_size(path), uintmax_t(kSheetWidth) * uintmax_t(measure.Height()));
}
