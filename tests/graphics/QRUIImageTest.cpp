/*
 * Runs UI images through their whole life: decoding from resource files, tinting by theme colour,
 * sharing through the resource cache, purging, hit testing, drawing and writing back. Most tests
 * build image bytes, open them as a resource file and look the image up by id, so the file must be
 * open before the first lookup. The cache and the theme table are shared state outside the image
 * objects; reference counts and pointer comparisons show who still holds what. Tiled drawing is
 * checked against a plain loop that draws one copy at a time, on both kinds of port.
 */
#include "QRImageFilters.h"
#include "QRMemMgr.h"
#include "QROffscreen.h"
#include "QRPackBits.h"
#include "QRStream.h"
#include "QRThemeColors.h"
#include "QRUIImage.h"

#include "ImageTestSupport.h"
#include "PixelTestSupport.h"
#include "PortTestSupport.h"
#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace ImageTest;

namespace {

// The bytes as QRWritePackBits packs them in raw coding.
std::string Packed(const std::string& bytes)
{
    TQRMemoryStream stream;
    QRWritePackBits(reinterpret_cast<const uint8*>(bytes.data()), stream, int32(bytes.size()), 1,
                    TQRTokenCoding::kRaw);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
}

class QRUIImageTest : public TImageScratch {
protected:
    TQRCountedPtr<TQRUIImage> Get(int16 id)
    {
        // Stays empty when the lookup fails, so callers test the result. If the caller drops the
        // returned pointer at once, as a bare Get(1) does, the reference it held goes with it and
        // the cache's is left.
        TQRCountedPtr<TQRUIImage> image;
        QRGetUIImage(id, image);
        return image;
    }
};

// The alphas are 255, 0, 128 and 255, which gives opaque, clear and half-clear pixels in one
// image. No two colour bytes are equal, so swapped planes or pixels cannot go unnoticed.
const std::vector<uint32> kFourPixels = {0xFF102030, 0x00405060, 0x80708090, 0xFFA0B0C0};

// The picture of tiles drawn one copy at a time, copies cut by the area's edge.
void DrawCopyByCopy(TQRUIImage& image, TQRPort& port, const TQRRect& area, const TQRRect& tile, int32 transferKind,
                    float transparency, const TQRRect& clip)
{
    for (int32 y = area.top; y < area.bottom; y += tile.Height())
        for (int32 x = area.left; x < area.right; x += tile.Width()) {
            TQRRect copy = {x, y, x + tile.Width(), y + tile.Height()};
            copy.ClipTo(area);
            // The source is cut to the size of the clipped copy, so nothing is scaled. With an
            // area from 3 to 11 and a tile 3 wide, copies start at 3, 6 and 9, and the last shows
            // only the tile's first two columns.
            const TQRRect part = {tile.left, tile.top, tile.left + copy.Width(), tile.top + copy.Height()};
            image.DrawToPort(port, copy, part, transferKind, transparency, &clip, nullptr);
        }
}

} // namespace

TEST_F(QRUIImageTest, DecodesThreeAndFourChannelsPackedOrNot)
{
    // Without its header the image is 16 bytes, four planes of 2 * 2 bytes each, so the first 12
    // bytes are the colour planes and the last 4 the alpha.
    const std::string planes = PlanarImage(2, 2, kFourPixels).substr(kQRImageHeaderSize);
    struct TCase {
        int32 flags, channels;
        std::string planes;
    };
    const std::vector<TCase> cases = {
        {0, 4, planes},
        {kQRImagePacked, 4, Packed(planes)},
        {0, 3, planes.substr(0, 12)},
        {kQRImagePacked, 3, Packed(planes.substr(0, 12))},
        // Planes beyond the fourth are read and dropped.
        {0, 5, planes + "zzzz"},
    };
    std::vector<TRaw> resources;
    for (size_t i = 0; i < cases.size(); ++i) {
        resources.push_back(UImg(int16(100 + i), Header(cases[i].flags, 2, 2, cases[i].channels) + cases[i].planes));
        EXPECT_TRUE(QRWriteFuzzSeed("QRImageFuzz", "image-" + std::to_string(i), resources.back().data));
    }
    OpenFile("images.rsr", resources);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        TQRCountedPtr<TQRUIImage> image = Get(int16(100 + i));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetBounds(), (TQRRect{0, 0, 2, 2}));
        EXPECT_EQ(image->HasAlpha(), cases[i].channels > 3);
        // 2 * 2 pixels at 4 bytes each. The size follows the decoded pixels, so it is the same for
        // three, four and five channels.
        EXPECT_EQ(image->GetCacheSize(), 16);
        EXPECT_FALSE(image->IsSmooth());
        EXPECT_EQ(image->GetPackedMask(), nullptr);
        for (int32 k = 0; k < 4; ++k) {
            // Images of three channels carry no alpha and must come out opaque, even where the
            // source pixel had alpha 0.
            const uint32 expected = cases[i].channels > 3 ? kFourPixels[size_t(k)] : kFourPixels[size_t(k)] | 0xFF000000u;
            EXPECT_EQ(Pixel(image, k % 2, k / 2), expected) << k;
        }
    }
}

TEST_F(QRUIImageTest, MasksStayPackedAndNeverHit)
{
    // Two rows of three: 0, 0, 255 and 255, 128, 0. The resource stores the complement, so full
    // coverage is written as byte 0.
    const std::string coverage = {0, 0, char(255), char(255), char(128), 0};
    std::string inverted;
    for (char c : coverage)
        inverted += char(255 - uint8(c));
    OpenFile("mask.rsr", {UImg(7, Header(6, 3, 2, 1) + Packed(inverted), "{T} 2")});
    EXPECT_TRUE(QRWriteFuzzSeed("QRImageFuzz", "mask", Header(6, 3, 2, 1) + Packed(inverted)));
    // The mask's name binds it to theme colour 2, yet setting that colour does not tint it: a mask
    // gets its colour when it is drawn.
    QRSetThemeColor(2, {65535, 0, 0});

    TQRCountedPtr<TQRUIImage> image = Get(7);
    ASSERT_TRUE(image);
    const TQRPackedMask* mask = image->GetPackedMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mask->data), size_t(mask->length)), Packed(inverted));
    EXPECT_EQ(mask->width, 3);
    EXPECT_EQ(image->GetCacheSize(), mask->length);
    EXPECT_EQ(image->GetPixelMap(), nullptr);
    EXPECT_FALSE(image->IsTinted());
    // This pixel has full coverage, so the miss comes from the image being a mask and not from its
    // contents.
    EXPECT_FALSE(image->HitTestPixel({2, 0}));

    // Painted in the colour, through the coverage.
    PixelTest::TTestMap target(3, 2);
    target.Each([](int32, int32) { return 0xFFFFFFFFu; });
    const TQRRGB48 blue = {0, 0, 65535};
    image->DrawToPixelMap(target.map, {0, 0, 3, 2}, 0, 0, nullptr, &blue);
    // Coverage 0 at (0, 0) leaves the white ground, and 255 at (2, 0) replaces it with pure blue.
    EXPECT_EQ(target.Get(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(target.Get(2, 0), 0xFF0000FFu);
    // Without a colour the mask is painted black.
    image->DrawToPixelMap(target.map, {0, 0, 3, 2}, 0, 0, nullptr, nullptr);
    EXPECT_EQ(target.Get(2, 0), 0xFF000000u);
}

TEST_F(QRUIImageTest, MalformedImagesAreNotLoaded)
{
    // Twelve bytes are exactly what a 2 by 2 image of three channels needs, so in the cases that
    // use them whole the header alone is at fault.
    const std::string grey = std::string(12, 'g');
    // Several sizes are picked so that a product in too few bits looks harmless: 0x10000 * 0x10000
    // is 2^32, which is 0 in 32 bits, and 0x7FFFFFFF squared times 4 passes the range of a signed
    // 64-bit number. Other cases fall short by a single byte, such as 11 of 12 or 5 of 6.
    const std::vector<std::string> bad = {
        "",
        Header(0, 2, 2, 3).substr(0, 12),
        Header(0, -2, 2, 3) + grey,
        Header(0, 2, 0, 3) + grey,
        Header(0, 0x10000, 0x10000, 3) + grey,
        Header(0, 0x40000000, 0x40000000, 4) + grey,
        Header(0, 0x7FFFFFFF, 0x7FFFFFFF, 4) + grey,
        Header(6, 0x7FFFFFFF, 0x7FFFFFFF, 1) + grey,
        Header(0, 2, 2, 0x7FFFFFFF) + grey,
        Header(0, 2, 2, 0) + grey,
        Header(0, 2, 2, 1) + grey,
        Header(0, 2, 2, 2) + grey,
        Header(0, 2, 2, -4) + grey,
        Header(0, 2, 2, 3) + grey.substr(0, 11),
        Header(kQRImagePacked, 2, 2, 3) + Packed(grey).substr(0, 1),
        Header(kQRImagePacked, 2, 2, 3) + Packed(grey.substr(0, 11)),
        // A packed stream far too short for its size is refused before anything is made.
        Header(kQRImagePacked, 4000, 4000, 4) + Packed(grey),
        Header(6, 3, 2, 1) + Packed(std::string(5, 'm')),
        Header(6, 3, 2, 1),
        Header(6, 0, 2, 1) + Packed(std::string(6, 'm')),
        Header(6, 0x20000, 0x20000, 1) + Packed(std::string(200, 'm')),
    };
    std::vector<TRaw> resources;
    for (size_t i = 0; i < bad.size(); ++i)
        resources.push_back(UImg(int16(200 + i), bad[i]));
    OpenFile("bad.rsr", resources);
    for (size_t i = 0; i < bad.size(); ++i) {
        TQRCountedPtr<TQRUIImage> image = Get(int16(200 + i));
        EXPECT_FALSE(image) << i;
        // A failed decode must also leave no entry behind, or a later lookup would be answered
        // with the broken image.
        EXPECT_EQ(QRFindCachedResource(kQRTypeUIImage, int16(200 + i), fFiles[0]->GetRegistryIndex()), nullptr);
    }
    EXPECT_FALSE(Get(999));
}

TEST_F(QRUIImageTest, NameKeysAndAttributes)
{
    // The purgeable state comes from the resource's attribute, the rest from its name. A negative
    // or overflowing theme number leaves the image unbound, and {TChp} selects the chip tint with
    // 1 but not with 2.
    OpenFile("names.rsr", {UImg(1, GreyImage(1, 1, 9), "face {T} 3", kQRAttributePurgeable),
                           UImg(2, GreyImage(1, 1, 9), "{T} -5 {TChp} 1"), UImg(3, GreyImage(1, 1, 9)),
                           UImg(4, GreyImage(1, 1, 9), "{TChp} 2 {T}99999999999")});
    TQRCountedPtr<TQRUIImage> bound = Get(1), chip = Get(2), plain = Get(3), other = Get(4);
    EXPECT_EQ(bound->GetThemeIndex(), 3);
    EXPECT_TRUE(bound->IsPurgeable());
    EXPECT_EQ(bound->GetTintFunction(), &QRThemeTint);
    EXPECT_EQ(chip->GetThemeIndex(), -1);
    EXPECT_EQ(chip->GetTintFunction(), &QRChipTint);
    EXPECT_FALSE(chip->IsPurgeable());
    EXPECT_EQ(plain->GetThemeIndex(), -1);
    EXPECT_EQ(other->GetThemeIndex(), -1);
    EXPECT_EQ(other->GetTintFunction(), &QRThemeTint);
}

TEST_F(QRUIImageTest, ThemeTintsStartFromTheGreyPixelsEveryTime)
{
    OpenFile("theme.rsr", {UImg(1, GreyImage(2, 1, 128), "{T} 3"), UImg(2, GreyImage(1, 1, 128), "{T} 9"),
                           UImg(3, GreyImage(1, 1, 128), "{T} 4")});
    TQRCountedPtr<TQRUIImage> image = Get(1), unset = Get(2);
    EXPECT_FALSE(image->IsTinted());
    EXPECT_EQ(Pixel(image, 1, 0), 0xFF808080u);

    // The image already in hand changes without a new lookup: setting a colour retints the loaded
    // images bound to it. Grey 128 under red gives 255, 90, 90, which is FF5A5A.
    QRSetThemeColor(3, {65535, 0, 0});
    EXPECT_TRUE(image->IsTinted());
    EXPECT_EQ(Pixel(image, 1, 0), 0xFFFF5A5Au);
    // From the tinted pixels white would keep blue 90; from the grey it gives grey 128.
    QRSetThemeColor(3, {65535, 65535, 65535});
    // White leaves the grey as it was, yet the image still counts as tinted, because the state
    // follows the set colour and not a change in the pixels.
    EXPECT_EQ(Pixel(image, 0, 0), 0xFF808080u);
    EXPECT_TRUE(image->IsTinted());

    // The table grows; entries between stay unset and do not tint.
    QRSetThemeColor(10, {0, 65535, 0});
    // Setting index 10 makes the count 11, since the table runs from 0 to the highest index set.
    EXPECT_EQ(QRThemeColors().GetCount(), 11u);
    TQRRGB48 color;
    EXPECT_FALSE(QRGetThemeColor(9, color));
    EXPECT_FALSE(QRGetThemeColor(8, color));
    EXPECT_TRUE(QRGetThemeColor(10, color));
    // This image is bound to entry 9, which now exists but was never set.
    EXPECT_FALSE(unset->IsTinted());
    EXPECT_EQ(Pixel(unset, 0, 0), 0xFF808080u);

    // An image decoded after its colour was set comes tinted.
    QRSetThemeColor(4, {65535, 0, 0});
    TQRCountedPtr<TQRUIImage> later = Get(3);
    EXPECT_TRUE(later->IsTinted());
    EXPECT_EQ(Pixel(later, 0, 0), 0xFFFF5A5Au);
}

TEST_F(QRUIImageTest, ARetintWithoutTheResourceKeepsTheTintedPixels)
{
    // The path is kept because the file is rewritten below; the image has to outlive the file it
    // came from.
    const std::string path = MakeFile("gone.rsr", {UImg(1, GreyImage(1, 1, 128), "{T} 3")});
    auto file = QRResourceTest::Open(path, false);
    TQRCountedPtr<TQRUIImage> image = Get(1);
    QRSetThemeColor(3, {65535, 0, 0});
    file.reset();
    // The new file holds only id 2, so a retint that goes back to the path finds no grey pixels
    // for image 1. It then has to keep the red tint instead of losing its pixels or tinting the
    // tinted ones.
    QRResourceTest::WriteBytes(path, QRResourceTest::BuildRaw({UImg(2, GreyImage(1, 1, 1))}));
    QRSetThemeColor(3, {65535, 65535, 65535});
    EXPECT_TRUE(image->IsTinted());
    EXPECT_EQ(Pixel(image, 0, 0), 0xFFFF5A5Au);
    // The attempt must not leave a file open on the resource chain.
    EXPECT_EQ(QRGetResourceChainHead(), nullptr);
}

TEST_F(QRUIImageTest, LookupsFollowTheChainAndTheCacheKeysByFile)
{
    // Id 5 is in both files with different greys, so the pixel tells which file answered. The file
    // opened last is asked first; id 6 is only in the older one, so its lookup has to go on along
    // the chain.
    TQRResourceFile& older = OpenFile("older.rsr", {UImg(5, GreyImage(1, 1, 1)), UImg(6, GreyImage(1, 1, 6))});
    TQRResourceFile& newer = OpenFile("newer.rsr", {UImg(5, GreyImage(1, 1, 2))});
    const int32 olderIndex = older.GetRegistryIndex();

    TQRCountedPtr<TQRUIImage> fromNewer = Get(5);
    EXPECT_EQ(Pixel(fromNewer, 0, 0), 0xFF020202u);
    EXPECT_EQ(fromNewer->GetFileIndex(), newer.GetRegistryIndex());
    // The same object, not just equal pixels: the second lookup is answered from the cache.
    EXPECT_EQ(Get(5).Get(), fromNewer.Get());
    EXPECT_EQ(Pixel(Get(6), 0, 0), 0xFF060606u);

    TQRCountedPtr<TQRUIImage> fromOlder;
    // Asking by file index passes over the newer file's image with the same id. Both stay cached
    // side by side, because the file is part of the key.
    QRGetUIImageFromFile(5, olderIndex, fromOlder);
    EXPECT_EQ(Pixel(fromOlder, 0, 0), 0xFF010101u);
    EXPECT_EQ(fromOlder->GetFileIndex(), olderIndex);

    // Closed files are opened for the lookup and closed again; the cache answers first.
    CloseFile(newer);
    EXPECT_EQ(Get(5).Get(), fromOlder.Get());
    CloseFile(older);
    // Without this the cache could answer, and the closed file would not have to be opened again.
    QRFreeUIImageCache();
    TQRCountedPtr<TQRUIImage> reopened;
    QRGetUIImageFromFile(6, olderIndex, reopened);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(Pixel(reopened, 0, 0), 0xFF060606u);
    EXPECT_EQ(QRGetResourceChainHead(), nullptr);
    // The image is cached under the index of the closed file, so the next lookup by that index
    // needs no file access.
    EXPECT_EQ(QRFindCachedResource(kQRTypeUIImage, 6, olderIndex), reopened.Get());
    // Without an image in the file, the chain is asked (and here it is empty).
    QRGetUIImageFromFile(9, olderIndex, reopened);
    EXPECT_FALSE(reopened);
}

TEST_F(QRUIImageTest, ForgettingAFilesImagesMakesTheNextLookupDecodeAgain)
{
    TQRResourceFile& file = OpenFile("edit.rsr", {UImg(5, GreyImage(1, 1, 1)), UImg(6, GreyImage(1, 1, 1))});
    TQRCountedPtr<TQRUIImage> first = Get(5), other = Get(6);
    // Only the cache's reference goes. The test's own pointer keeps the old image alive, so its
    // address cannot be reused and the pointer comparison below is meaningful.
    QRForgetUIImage(file.GetRegistryIndex(), 5);
    EXPECT_EQ(first->GetRefCount(), 1);
    TQRCountedPtr<TQRUIImage> second = Get(5);
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_EQ(Get(6).Get(), other.Get());
    // Id 0 names no single image here: it drops image 6 as well.
    QRForgetUIImage(file.GetRegistryIndex(), 0);
    EXPECT_EQ(QRFindCachedResource(kQRTypeUIImage, 6, file.GetRegistryIndex()), nullptr);
}

namespace {

// A cached object of another type that records its purges.
class TPurgeable : public TQRCachedResource {
public:
    // Registers itself once its fields are set. From then on there are two references, the
    // creator's and the cache's, and the creator still has to release its own.
    TPurgeable(TQRFourCC type, int16 id, bool purgeable) : TQRCachedResource(type, id, -1)
    {
        fPurgeable = purgeable;
        fCacheSize = 100;
        fLoaded = true;
        AddToCache();
    }
    // Reports 7 although the cache size is 100, so the purge totals below show that the returned
    // amount is what gets added up. The object stays in the cache and can be purged again.
    int32 Purge() override
    {
        ++purges;
        return 7;
    }
    int32 purges = 0;
};

} // namespace

TEST_F(QRUIImageTest, PurgeDropsWhatOnlyTheCacheHoldsUpToTheLimit)
{
    OpenFile("purge.rsr", {UImg(1, GreyImage(2, 1, 1)), UImg(2, GreyImage(2, 1, 1)), UImg(3, GreyImage(2, 1, 1))});
    const int32 index = fFiles[0]->GetRegistryIndex();
    // The result is dropped at once, which leaves the cache as the only holder; the same goes for
    // image 3, while image 2 is held by the test.
    Get(1);
    TQRCountedPtr<TQRUIImage> held = Get(2);
    Get(3);
    // From the end: 3 is dropped, 2 stays and the limit is reached.
    EXPECT_EQ(QRPurgeUIImageCache(1, kQRCacheAllGroups, true), 8);
    EXPECT_EQ(QRFindCachedResource(kQRTypeUIImage, 3, index), nullptr);
    EXPECT_NE(QRFindCachedResource(kQRTypeUIImage, 1, index), nullptr);
    // A limit of 0 does not stop the pass early. Image 1 goes, and the held image 2 adds nothing.
    EXPECT_EQ(QRPurgeUIImageCache(0, kQRTypeUIImage, true), 8);
    EXPECT_EQ(QRFindCachedResource(kQRTypeUIImage, 1, index), held->GetID() == 2 ? nullptr : held.Get());
    EXPECT_EQ(QRFindCachedResource(kQRTypeUIImage, 2, index), held.Get());

    // Held purgeable objects are purged unless kept; a named type ends with its group.
    auto* kept = new TPurgeable('Test', 1, true);
    auto* plain = new TPurgeable('Test', 2, false);
    auto* elsewhere = new TPurgeable('Else', 1, true);
    // With the last argument true, objects held elsewhere are left alone, and the test holds all
    // three of these, so nothing is freed.
    EXPECT_EQ(QRPurgeUIImageCache(0, 'Test', true), 0);
    EXPECT_EQ(QRPurgeUIImageCache(0, 'Test', false), 7);
    EXPECT_EQ(kept->purges, 1);
    EXPECT_EQ(plain->purges, 0);
    EXPECT_EQ(elsewhere->purges, 0);
    // Across all groups the two purgeable objects give 7 each. Image 2 was loaded without the
    // purgeable attribute and adds nothing.
    EXPECT_EQ(QRPurgeUIImageCache(0, kQRCacheAllGroups, false), 14);
    EXPECT_EQ(elsewhere->purges, 1);

    // Freeing the cache releases its references: ours are then the only ones.
    QRFreeUIImageCache();
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(QRFindCachedResource(kQRTypeUIImage, 2, index), nullptr);
    // The cache has let go, so each count of 1 is the creator's reference from new, and releasing
    // it ends the object.
    for (TPurgeable* object : {kept, plain, elsewhere}) {
        EXPECT_EQ(object->GetRefCount(), 1);
        object->Release();
    }
}

TEST_F(QRUIImageTest, HitTestsFollowAlphaInsideTheBounds)
{
    // Alpha 0 at (1, 0) is a miss, while 128 at (0, 1) already counts as a hit. Points just past
    // each edge must miss too.
    OpenFile("hit.rsr", {UImg(1, PlanarImage(2, 2, kFourPixels))});
    TQRCountedPtr<TQRUIImage> image = Get(1);
    EXPECT_TRUE(image->HitTestPixel({0, 0}));
    EXPECT_FALSE(image->HitTestPixel({1, 0}));
    EXPECT_TRUE(image->HitTestPixel({0, 1}));
    EXPECT_TRUE(image->HitTestPixel({1, 1}));
    for (TQRPoint outside : {TQRPoint{2, 0}, TQRPoint{0, 2}, TQRPoint{-1, 0}, TQRPoint{0, -1}})
        EXPECT_FALSE(image->HitTestPixel(outside));
}

TEST_F(QRUIImageTest, DrawsIntoPixelMapsWithItsTransferAndAClipForTheCallOnly)
{
    OpenFile("draw.rsr", {UImg(1, PlanarImage(2, 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00FFFFFF})),
                          UImg(2, GreyImage(1, 1, 0x20))});
    TQRCountedPtr<TQRUIImage> image = Get(1);
    PixelTest::TTestMap target(4, 4);
    target.Each([](int32, int32) { return 0xFF000000u; });
    // The 2 by 2 image is drawn at twice its size, but only the upper two rows may change. Pixel
    // (3, 1) comes from source (1, 0), green; (0, 2) would be red and stays black.
    const TQRRect clip = {0, 0, 4, 2};
    image->DrawToPixelMap(target.map, {0, 0, 4, 4}, 0, 0, &clip, nullptr);
    EXPECT_EQ(target.Get(0, 0), 0xFF0000FFu);
    EXPECT_EQ(target.Get(3, 1), 0xFF00FF00u);
    EXPECT_EQ(target.Get(0, 2), 0xFF000000u);
    // Transparent pixels leave the map; the clip is gone for the next call.
    image->DrawToPixelMap(target.map, {0, 0, 2, 2}, 0, 0, nullptr, nullptr);
    EXPECT_EQ(target.Get(0, 1), 0xFFFF0000u);
    // The source pixel here is clear, so the blue from the enlarged draw before it remains.
    EXPECT_EQ(target.Get(1, 1), 0xFF0000FFu);
    // Transparency 1 draws nothing; transfer kind 1 inverts.
    image->DrawToPixelMap(target.map, {2, 2, 4, 4}, 0, 1.0f, nullptr, nullptr);
    EXPECT_EQ(target.Get(2, 2), 0xFF000000u);
    Get(2)->DrawToPixelMap(target.map, {2, 2, 3, 3}, 1, 0, nullptr, nullptr);
    // The source 0xFF202020 is inverted in all four bytes: FF - 20 = DF for the colours and FF -
    // FF = 0 for the alpha.
    EXPECT_EQ(target.Get(2, 2), 0x00DFDFDFu);
    EXPECT_TRUE(target.PaddingIntact());
}

TEST(QRImageData, WrittenImagesDecodeToTheSamePixels)
{
    std::mt19937 random(11);
    for (bool opaque : {true, false}) {
        for (bool packed : {true, false}) {
            PixelTest::TTestMap source(37, 5);
            // In every seven columns three are constant and four random, so the packed form has to
            // deal with both repeated and unrelated bytes.
            source.Each([&](int32 x, int32) {
                const uint32 p = x % 7 < 3 ? 0x80406020u : uint32(random());
                return opaque ? p | 0xFF000000u : p;
            });
            TQRBinaryStream written;
            QRWriteImage(written, source.map, packed);
            TQRBinaryStream stream;
            stream.InitOnBuffer(written.GetData(), written.GetPosition(), kQRStreamRead);
            TQRImageHeader header;
            ASSERT_EQ(QRReadImageHeader(stream, header), kQRNoError);
            EXPECT_EQ(header.flags, packed ? kQRImagePacked : 0);
            // The writer works out the channel count from the pixels: the two kinds of source
            // differ only in their alpha, and fully opaque ones are written without an alpha
            // plane.
            EXPECT_EQ(header.channels, opaque ? 3 : 4);
            PixelTest::TTestMap decoded(37, 5, 32, false);
            ASSERT_EQ(QRReadImagePlanes(stream, header, decoded.map), kQRNoError);
            EXPECT_EQ(PixelTest::FirstDifference(source, decoded), "");
            // The reader must stop exactly where the writer did, neither leaving bytes over nor
            // reading past them.
            EXPECT_EQ(stream.GetPosition(), written.GetPosition());
        }
    }
}

TEST(QRImageData, MaskAndColourIconForms)
{
    const uint8 coverage[6] = {0, 10, 255, 255, 255, 3};
    TQRBinaryStream mask;
    QRWriteImageMask(mask, coverage, 3, 2);
    std::string bytes(reinterpret_cast<const char*>(mask.GetData()), size_t(mask.GetPosition()));
    EXPECT_EQ(bytes.substr(0, 16), Header(6, 3, 2, 1));
    // The complement again: coverage 10 is stored as 245 and 3 as 252. The first 16 bytes are the
    // header.
    EXPECT_EQ(bytes.substr(16), Packed({char(255), char(245), 0, 0, 0, char(252)}));
    // The check has to be exact on both sides: six bytes can be unpacked but not seven, and with
    // one packed byte missing not even six.
    EXPECT_TRUE(QRPackedDataYields(mask.GetData() + 16, int32(bytes.size()) - 16, 6));
    EXPECT_FALSE(QRPackedDataYields(mask.GetData() + 16, int32(bytes.size()) - 16, 7));
    EXPECT_FALSE(QRPackedDataYields(mask.GetData() + 16, int32(bytes.size()) - 17, 6));

    PixelTest::TTestMap icon(2, 1);
    icon.Put(0, 0, 0xFF102030);
    icon.Put(1, 0, 0xFF405060);
    TQRBinaryStream opaque;
    // The planes follow one another, both reds first, then the greens and the blues. A fourth
    // plane is written even though the header says three channels. The explicit length of 8 is
    // needed because the text contains zero bytes.
    QRWriteColorIconData(opaque, icon.map);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(opaque.GetData()), size_t(opaque.GetPosition())),
              Header(0, 2, 1, 3) + std::string("\x10\x40\x20\x50\x30\x60\0\0", 8));
    icon.Put(1, 0, 0x00405060);
    TQRBinaryStream clear;
    // One pixel that is not opaque raises the header to four channels. The last plane holds the
    // complement of the alpha: 0 for the opaque pixel, FF for the clear one.
    QRWriteColorIconData(clear, icon.map);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(clear.GetData()), size_t(clear.GetPosition())),
              Header(0, 2, 1, 4) + std::string("\x10\x40\x20\x50\x30\x60\0\xFF", 8));
}

namespace {

using PortTest::TPortKind;
using PortTest::TTarget;

} // namespace

TEST_F(QRUIImageTest, DrawsIntoPortsAsPixelMapsMasksAndOffscreens)
{
    // The mask's stored bytes FF and 0 mean coverage 0 and 255, so of its two pixels only the
    // right one is painted.
    OpenFile("port.rsr", {UImg(1, PlanarImage(2, 1, {0xFF0000FF, 0x00FFFFFF})),
                          UImg(2, Header(6, 2, 1, 1) + Packed(std::string("\xFF\x00", 2)))});
    for (TPortKind kind : {TPortKind::kSoft, TPortKind::kGraphics}) {
        TTarget target(4, 2, kind);
        TQRCountedPtr<TQRUIImage> image = Get(1), mask = Get(2);
        image->DrawToPort(target.Port(), {0, 0, 2, 1}, {0, 0, 2, 1}, 0, 0, nullptr, nullptr);
        EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(target.At(1, 0), PortTest::kWhitePixel);
        const TQRRGB48 green = {0, 0xFFFF, 0};
        mask->DrawToPort(target.Port(), {2, 1, 4, 2}, {0, 0, 2, 1}, 0, 0, nullptr, &green);
        EXPECT_EQ(target.At(2, 1), PortTest::kWhitePixel);
        EXPECT_EQ(target.At(3, 1) & 0xFFFFFF, 0x00FF00u);
        // Scaled into a larger rect, within the clip given.
        const TQRRect clip = {0, 1, 1, 2};
        image->DrawToPort(target.Port(), {0, 0, 4, 2}, {0, 0, 2, 1}, 0, 0, &clip, nullptr);
        EXPECT_EQ(target.At(0, 1) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(target.At(1, 1), PortTest::kWhitePixel);
    }
}

// Tiles go down in blocks of several copies: the picture must be the one a draw per copy gives,
// copies cut by the area's and the clip's edges included.
TEST_F(QRUIImageTest, TilesLaidInBlocksGiveTheCopyByCopyPicture)
{
    std::mt19937 random(3);
    std::vector<uint32> pixels(7 * 6);
    // About a third of the pixels are forced opaque and the rest keep a random alpha, so copying
    // and blending both take part.
    for (uint32& p : pixels)
        p = uint32(random()) | (random() % 3 == 0 ? 0xFF000000u : 0u);
    OpenFile("tiles.rsr", {UImg(1, PlanarImage(7, 6, pixels))});
    TQRCountedPtr<TQRUIImage> image = Get(1);
    ASSERT_TRUE(image);
    struct TCase {
        TQRRect tile, area, clip;
        float transparency;
    };
    // Copies are counted from the area's corner, not the clip's. In the third case the clip starts
    // at 41 in an area starting at 3 with tiles 3 wide: 38 = 12 * 3 + 2, so the first visible
    // column is the third of its copy. A block placed from the clip's edge would shift the
    // pattern.
    const std::vector<TCase> cases = {
        // A small area first, so that a kept block must grow for the next.
        {{2, 1, 5, 3}, {3, 2, 11, 6}, {0, 0, 160, 100}, 0},
        {{2, 1, 5, 3}, {3, 2, 150, 90}, {0, 0, 160, 100}, 0},
        {{2, 1, 5, 3}, {3, 2, 150, 90}, {41, 17, 133, 71}, 0.5f},
        {{0, 0, 1, 1}, {0, 0, 130, 3}, {5, 0, 160, 100}, 0},
        {{1, 0, 7, 6}, {10, 10, 90, 80}, {0, 30, 70, 100}, 0.25f},
        // A tile reaching past the image.
        {{5, 4, 9, 8}, {0, 0, 100, 100}, {0, 0, 160, 100}, 0},
    };
    const auto drawEveryCase = [&](const char* when) {
        for (TPortKind kind : {TPortKind::kSoft, TPortKind::kGraphics}) {
            for (size_t i = 0; i < cases.size(); ++i) {
                SCOPED_TRACE(testing::Message() << when << ", case " << i);
                const TCase& c = cases[i];
                TTarget tiled(160, 100, kind), single(160, 100, kind);
                image->DrawTiles(tiled.Port(), c.area, c.tile, 0, c.transparency, c.clip, nullptr);
                DrawCopyByCopy(*image.Get(), single.Port(), c.area, c.tile, 0, c.transparency, c.clip);
                EXPECT_EQ(tiled.Pixels(), single.Pixels());
                // Two untouched targets would be equal as well, so something must have been drawn.
                EXPECT_GT(tiled.CountChanged(), 0);
            }
        }
    };
    drawEveryCase("first draw");
    // The blocks are kept from draw to draw: none may outlive the pixels it was made of, nor be
    // confused with another tile's once more tiles were drawn than are kept.
    drawEveryCase("drawn again");
    // The pixels are changed in place, with no call that tells the image about it, so the next
    // draw has to notice by itself that its kept blocks are out of date. The alpha bytes stay as
    // they were.
    TQRPixelMap& held = *image->GetPixelMap();
    for (int32 y = 0; y < held.height; ++y)
        for (int32 x = 0; x < held.width; ++x)
            held.Row32(y)[x] ^= 0x00A5C3E1u;
    drawEveryCase("after the pixels changed");
    // Twelve different tiles, each one pixel wide and two high, none of them used by the cases
    // above, to push those cases' blocks out of the store before they are drawn again.
    for (int32 t = 0; t < 12; ++t) {
        TTarget scratch(40, 40);
        image->DrawTiles(scratch.Port(), {0, 0, 40, 40}, {t % 6, t / 6, t % 6 + 1, t / 6 + 2}, 0, 0, {0, 0, 40, 40},
                         nullptr);
    }
    drawEveryCase("after many other tiles");
}

// A block that cannot be made leaves the tile drawn copy by copy, and nothing half made is kept
// for the next draw; a long tile's block stays small. Each allocation of the first draw fails in
// turn, on a newly decoded image.
TEST_F(QRUIImageTest, TilesWhoseBlockCannotBeMadeDrawCopyByCopyNowAndLater)
{
    std::mt19937 random(9);
    std::vector<uint32> pixels(4 * 90);
    for (uint32& p : pixels)
        p = uint32(random()) | 0xFF000000u;
    TQRResourceFile& file = OpenFile("failing.rsr", {UImg(1, PlanarImage(4, 90, pixels))});
    const TQRRect area = {3, 2, 150, 100}, clip = {0, 0, 160, 110};
    // The second tile spans the full 90 rows, so the area's 98 rows take one whole copy and 8 rows
    // of another.
    const TQRRect tiles[] = {{1, 1, 4, 3}, {1, 0, 3, 90}};
    for (TPortKind kind : {TPortKind::kSoft, TPortKind::kGraphics}) {
        for (const TQRRect& tile : tiles) {
            TTarget single(160, 110, kind);
            // The expected picture is made before any allocation is set to fail.
            DrawCopyByCopy(*Get(1).Get(), single.Port(), area, tile, 0, 0, clip);
            bool failed = true;
            // Round n lets the nth allocation of the first draw fail. The loop ends with the first
            // round in which the draw needs fewer than n allocations, so every one of them has had
            // its turn; 64 only guards against running on.
            for (uint32 nth = 1; failed && nth < 64; ++nth) {
                SCOPED_TRACE(testing::Message() << "tile " << tile.Height() << ", allocation " << nth);
                // Without this the lookup would return the image of the previous round, whose kept
                // blocks would spare the draw its allocations.
                QRForgetUIImage(file.GetRegistryIndex(), 1);
                TQRCountedPtr<TQRUIImage> image = Get(1);
                ASSERT_TRUE(image);
                {
                    TTarget first(160, 110, kind);
                    // Armed only after the image and the target exist, so that the count starts
                    // with the draw itself.
                    QRMemMgr::FailAllocation(nth);
                    try {
                        image->DrawTiles(first.Port(), area, tile, 0, 0, clip, nullptr);
                    } catch (const TQRException&) {
                    }
                    // The result is read before the failure is switched off on the next line.
                    failed = QRMemMgr::AllocationFailed();
                    QRMemMgr::FailAllocation(0);
                    // A draw that threw may have stopped partway, so its picture is compared only
                    // when nothing failed.
                    if (!failed) {
                        EXPECT_EQ(first.Pixels(), single.Pixels());
                    }
                }
                TTarget again(160, 110, kind);
                // Same image, memory available again: anything half made and kept by the first
                // draw would show in this picture.
                image->DrawTiles(again.Port(), area, tile, 0, 0, clip, nullptr);
                EXPECT_EQ(again.Pixels(), single.Pixels());
            }
            // Still true here would mean that the loop stopped at its cap and some allocations
            // were not tried.
            EXPECT_FALSE(failed);
        }
    }
}

// A tile of alpha 0 everywhere changes nothing when blended as it is; with a transfer function
// it still draws what a draw per copy gives.
TEST_F(QRUIImageTest, ClearTilesGiveTheCopyByCopyPicture)
{
    std::mt19937 random(5);
    std::vector<uint32> pixels(6 * 4);
    // The first 12 pixels, the upper two of four rows, get alpha 0 but keep random colours, so a
    // draw that overlooks the alpha changes the target. The lower rows are opaque.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32(random()) & 0x00FFFFFFu) | (i < 12 ? 0u : 0xFF000000u);
    OpenFile("clear.rsr", {UImg(1, PlanarImage(6, 4, pixels))});
    TQRCountedPtr<TQRUIImage> image = Get(1);
    ASSERT_TRUE(image);
    struct TCase {
        TQRRect tile;
        int32 transferKind;
        float transparency;
        bool changes;
    };
    // The same two clear rows appear with transfer kinds 0, 1 and 3. Leaving out a clear tile is
    // allowed for kind 0 only, because the other two still change the target. The last case pairs
    // clear row 1 with opaque row 2.
    const TCase cases[] = {
        {{0, 0, 6, 2}, 0, 0, false},      {{1, 0, 3, 1}, 0, 0.5f, false},
        {{0, 0, 6, 2}, 1, 0, true},       {{0, 0, 6, 2}, 3, 0.25f, true},
        // One opaque row is enough to draw.
        {{0, 1, 6, 3}, 0, 0, true},
    };
    const TQRRect area = {3, 2, 70, 40}, clip = {0, 0, 80, 50};
    for (TPortKind kind : {TPortKind::kSoft, TPortKind::kGraphics}) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(i);
            const TCase& c = cases[i];
            TTarget tiled(80, 50, kind, {0, 0}, 0xFF3070B0u), single(80, 50, kind, {0, 0}, 0xFF3070B0u);
            image->DrawTiles(tiled.Port(), area, c.tile, c.transferKind, c.transparency, clip, nullptr);
            DrawCopyByCopy(*image.Get(), single.Port(), area, c.tile, c.transferKind, c.transparency, clip);
            EXPECT_EQ(tiled.Pixels(), single.Pixels());
            EXPECT_EQ(tiled.CountChanged() > 0, c.changes);
        }
    }
}

TEST_F(QRUIImageTest, ImagesFromOffscreensCopyThePixelsAndKeepTheirFirstTint)
{
    TTarget source(3, 2);
    source.Fill(0xFF808080);
    source.Put(0, 0, 0x40202020);
    // Set before the image is made, so that the tint is applied during creation: grey 128 becomes
    // 255, 90, 90 as it does for images from files.
    QRSetThemeColor(5, {65535, 0, 0});
    TQRCountedPtr<TQRUIImage> image;
    QRNewUIImage(*source.offscreen, true, image, 5);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBounds(), (TQRRect{0, 0, 3, 2}));
    EXPECT_TRUE(image->HasAlpha());
    EXPECT_EQ(image->GetFileIndex(), -1);
    // An image without a file has index -1 and is not entered in the cache, so no lookup can find
    // it; only its holders keep it alive.
    EXPECT_EQ(QRFindCachedResource(kQRTypeUIImage, image->GetID(), -1), nullptr);
    EXPECT_TRUE(image->IsTinted());
    EXPECT_EQ(Pixel(image, 2, 1), 0xFFFF5A5Au);
    // A copy: the source changes on, the image does not.
    source.Put(2, 1, 0xFF000000);
    EXPECT_EQ(Pixel(image, 2, 1), 0xFFFF5A5Au);
    // Nothing to decode again: the first tint stays.
    QRSetThemeColor(5, {65535, 65535, 65535});
    EXPECT_EQ(Pixel(image, 2, 1), 0xFFFF5A5Au);
    EXPECT_TRUE(image->HitTestPixel({0, 0}));

    TQRCountedPtr<TQRUIImage> plain;
    QRNewUIImage(plain, *source.offscreen, false, -1);
    EXPECT_FALSE(plain->IsTinted());
    // Black, because the source pixel was overwritten since the first image was made; this one
    // copies the current state.
    EXPECT_EQ(Pixel(plain, 2, 1), 0xFF000000u);
    TQROffscreen* shadow = plain->CreateShadow(1, {0, 0, 0});
    ASSERT_NE(shadow, nullptr);
    // Size 1 adds 4 to each dimension, room for the shadow to spread beyond the image. The
    // returned offscreen belongs to the caller, who has to release it.
    EXPECT_EQ(shadow->GetWidth(), 3 + 4);
    EXPECT_EQ(shadow->GetHeight(), 2 + 4);
    shadow->Release();
}

TEST_F(QRUIImageTest, WithoutMemoryForItsPixelsAnImageDecodesIntoAnOffscreen)
{
    TQRCountedPtr<TQRUIImage> made;
    // Adopt takes over the reference that comes with new instead of adding one, so the image is
    // freed when the pointer goes.
    made.Adopt(new TQRUIImage(1, -1));
    TQRUIImage& image = *made.Get();
    ASSERT_FALSE(image.IsLoaded());
    const std::string bytes = PlanarImage(2, 2, kFourPixels);
    TQRBinaryStream stream;
    stream.InitOnBuffer(bytes.data(), int32(bytes.size()), kQRStreamRead);
    // Armed right before the decode and switched off right after, so the failure hits the first
    // allocation the decode makes, not the set-up or the checks.
    QRMemMgr::FailAllocation(1);
    EXPECT_GT(image.Decode(stream), 0);
    QRMemMgr::FailAllocation(0);
    ASSERT_TRUE(image.IsLoaded());
    TQRPixelMap* map = image.GetPixelMap();
    ASSERT_NE(map, nullptr);
    // An owner shows that the pixels live in another object and not in memory of the image's own.
    // The pixels and hit tests must still match those of an ordinary decode.
    EXPECT_NE(map->owner, nullptr);
    for (int32 k = 0; k < 4; ++k)
        EXPECT_EQ(map->Row32(k / 2)[k % 2], kFourPixels[size_t(k)]);
    EXPECT_FALSE(image.HitTestPixel({1, 0}));
    EXPECT_TRUE(image.HitTestPixel({1, 1}));
}

TEST_F(QRUIImageTest, ShadowsOfImages)
{
    OpenFile("shadow.rsr", {UImg(1, PlanarImage(2, 2, kFourPixels)), UImg(2, Header(6, 1, 1, 1) + Packed(std::string(1, char(0))))});
    TQRCountedPtr<TQRUIImage> image = Get(1);
    TQROffscreen* shadow = QRCreateShadowImage(*image.Get(), {0xFFFF, 0, 0}, 2);
    ASSERT_NE(shadow, nullptr);
    // Size 2 adds 8 to the width of 2, in line with the 4 added for size 1 in the test above.
    EXPECT_EQ(shadow->GetWidth(), 10);
    EXPECT_EQ(shadow->GetPixelMap()->Row32(4)[4] & 0xFFFFFF, 0xFF0000u);
    EXPECT_GT(shadow->GetPixelMap()->Row32(4)[4] >> 24, 0u);
    shadow->Release();
    TQROffscreen* mask = QRCreateShadowMask(*image.Get(), 2);
    ASSERT_NE(mask, nullptr);
    // Eight bits per pixel: a shadow mask holds no colour, unlike the 32-bit shadow image before
    // it.
    EXPECT_EQ(mask->GetPixelMap()->depth, 8);
    mask->Release();
    TQRCountedPtr<TQRUIImage> packed = Get(2);
    ASSERT_TRUE(packed);
    // A packed mask has no pixel map, and asking it for a shadow gives null, so callers have to
    // check the result before using it.
    EXPECT_EQ(packed->CreateShadow(2, {0, 0, 0}), nullptr);
}
