/*
 * Exercises a reference to an image and an optional separate hit image, both named by resource id,
 * which also carries a transparency and a transfer kind. The tests open small resource files, set
 * or read ids, and then compare the written tokens, equality, reference counts, hits and drawn
 * pixels. An id whose file is not open yet stays pending, so it matters in these tests whether a
 * file is opened before or after an id is set or drawn.
 */
#include "QRImageRef.h"
#include "QROffscreen.h"
#include "QRStream.h"

#include "ImageTestSupport.h"
#include "PortTestSupport.h"
#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ImageTest;

namespace {

std::string Body(TQRImageRef& ref)
{
    TQRMemoryStream stream;
    ref.WriteBody(stream);
    return QRWrittenText(stream);
}

// Reading changes only what the tokens name: a second block with just Trns and Chop leaves the ids
// of the first in place. The braces have to come from the caller's text, since WriteBody writes
// none.
void Read(TQRImageRef& ref, const std::string& text)
{
    TQRTextReader reader(text);
    ref.ReadBlock(reader.stream);
}

class QRImageRefTest : public TImageScratch {};

} // namespace

TEST_F(QRImageRefTest, APendingIdIsKeptWrittenAndLoadedOnceItsFileIsThere)
{
    TQRImageRef ref;
    EXPECT_EQ(ref.SetImage(5), nullptr);
    EXPECT_EQ(ref.GetImageID(), 5);
    // Starts non-zero, so that the zero rectangle below can only come from GetBounds.
    TQRRect bounds = {1, 1, 1, 1};
    ref.GetBounds(bounds);
    EXPECT_EQ(bounds, kQRZeroRect);
    EXPECT_EQ(Body(ref), "Imag 5\r\n");

    OpenFile("later.rsr", {UImg(5, GreyImage(3, 2, 7))});
    // Setting the same id again must retry the load, although the id itself does not change.
    ASSERT_NE(ref.SetImage(5), nullptr);
    ref.GetBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{0, 0, 3, 2}));
    EXPECT_EQ(ref.GetImageID(), 5);

    // Id 0 releases the image and forgets a pending id; nothing is written then.
    ref.SetHitImage(77);
    EXPECT_EQ(ref.GetHitImageID(), 77);
    EXPECT_EQ(Body(ref), "Imag 5\r\nHitT 77\r\n");
    ref.SetImage(0);
    ref.SetHitImage(0);
    EXPECT_EQ(ref.GetImage(), nullptr);
    EXPECT_EQ(ref.GetImageID(), 0);
    EXPECT_EQ(ref.GetHitImageID(), 0);
    EXPECT_EQ(Body(ref), "");
}

TEST_F(QRImageRefTest, TransparencyAndTransferKindAreWrittenOnlyWhenSet)
{
    OpenFile("read.rsr", {UImg(5, GreyImage(1, 1, 7)), UImg(6, GreyImage(1, 1, 8))});
    TQRImageRef ref;
    Read(ref, "{ Imag 5 HitT 6 }");
    EXPECT_EQ(ref.GetTransparency(), 0.0f);
    EXPECT_EQ(ref.GetTransferKind(), 0u);
    EXPECT_EQ(Body(ref), "Imag 5\r\nHitT 6\r\n");

    Read(ref, "{ Trns 0.25 Chop 3 }");
    EXPECT_EQ(Body(ref), "Imag 5\r\nHitT 6\r\nTrns 0.25\r\nChop 3\r\n");
    TQRImageRef again;
    Read(again, "{\r\n" + Body(ref) + "}\r\n");
    EXPECT_TRUE(again.Equals(ref));

    // Transparencies from files stay within 0 to 1.
    for (const auto& [text, expected] : {std::pair{"7", 1.0f}, {"-2", 0.0f}, {"nan", 0.0f}}) {
        // 7 is cut to 1 and -2 to 0. The nan row skips the reading, so there the setter alone
        // turns NaN into 0.
        ref.SetTransparency(std::nanf(""));
        if (std::string(text) != "nan")
            Read(ref, std::string("{ Trns ") + text + " }");
        EXPECT_EQ(ref.GetTransparency(), expected) << text;
    }
}

TEST_F(QRImageRefTest, EqualityAndCopies)
{
    OpenFile("equal.rsr", {UImg(5, GreyImage(1, 1, 7)), UImg(6, GreyImage(1, 1, 8))});
    TQRImageRef a, b;
    a.SetImage(5);
    b.SetImage(5);
    EXPECT_TRUE(a.Equals(b));
    // Colours and pending ids do not count.
    b.SetColor({1, 2, 3});
    b.SetHitImage(99);
    EXPECT_TRUE(a.Equals(b));
    b.SetHitImage(6);
    EXPECT_FALSE(a.Equals(b));
    b.SetHitImage(0);
    b.SetTransferKind(2);
    EXPECT_FALSE(a.Equals(b));
    b.SetTransferKind(0);
    b.SetTransparency(0.5f);
    EXPECT_FALSE(a.Equals(b));

    a.SetHitImage(6);
    // Others may hold these images too, so the checks compare with the counts taken here: one more
    // for the copy, two with the assigned reference, and back again when both leave the scope.
    const int32 imageCount = a.GetImage()->GetRefCount(), hitCount = a.GetHitImage()->GetRefCount();
    {
        TQRImageRef copy(a);
        EXPECT_TRUE(copy.Equals(a));
        EXPECT_EQ(a.GetImage()->GetRefCount(), imageCount + 1);
        EXPECT_EQ(a.GetHitImage()->GetRefCount(), hitCount + 1);
        TQRImageRef assigned;
        assigned.Assign(a);
        EXPECT_EQ(a.GetImage()->GetRefCount(), imageCount + 2);
    }
    EXPECT_EQ(a.GetImage()->GetRefCount(), imageCount);
    EXPECT_EQ(a.GetHitImage()->GetRefCount(), hitCount);

    a.SetImageObject(b.GetImage());
    EXPECT_EQ(a.GetImage(), b.GetImage());
    a.SetImageObject(nullptr);
    EXPECT_EQ(a.GetImageID(), 0);
}

TEST_F(QRImageRefTest, TheHitImageDecidesHits)
{
    OpenFile("hits.rsr", {UImg(1, PlanarImage(2, 1, {0x00FFFFFF, 0xFF000000})),
                          UImg(2, PlanarImage(2, 1, {0xFF000000, 0x00FFFFFF}))});
    TQRImageRef ref;
    EXPECT_FALSE(ref.HitTest({0, 0}));
    ref.SetImage(1);
    // With no hit image set the image itself decides: its left pixel has alpha 0 and its right one
    // alpha 255. Image 2 is the reverse, so it swaps both answers.
    EXPECT_FALSE(ref.HitTest({0, 0}));
    EXPECT_TRUE(ref.HitTest({1, 0}));
    ref.SetHitImage(2);
    EXPECT_TRUE(ref.HitTest({0, 0}));
    EXPECT_FALSE(ref.HitTest({1, 0}));
    EXPECT_FALSE(ref.HitTest({2, 0}));
    TQRRect bounds;
    ref.GetHitImageBounds(bounds);
    EXPECT_EQ(bounds, (TQRRect{0, 0, 2, 1}));
}

TEST_F(QRImageRefTest, DrawingLoadsAPendingImageAndUsesTheReferencesSettings)
{
    PortTest::TTarget target(4, 2);
    TQRImageRef ref;
    ref.SetImage(9);
    ref.Draw(target.Port(), {0, 0, 2, 1}, nullptr);
    EXPECT_EQ(ref.CreateShadow(1, {0, 0, 0}), nullptr);
    OpenFile("late.rsr", {UImg(9, PlanarImage(2, 1, {0xFF0000FF, 0xFF00FF00}))});
    // Draw does not retry; DrawImage does.
    ref.Draw(target.Port(), {0, 0, 2, 1}, nullptr);
    EXPECT_EQ(target.CountChanged(), 0);
    ref.DrawImage(target.Port(), {0, 0, 2, 1}, {0, 0, 2, 1}, nullptr);
    EXPECT_EQ(target.At(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(target.At(1, 0) & 0xFFFFFF, 0x00FF00u);

    // Half transparent, into the second row, only as far as the clip.
    ref.SetTransparency(0.5f);
    const TQRRect clip = {0, 1, 1, 2};
    ref.Draw(target.Port(), {0, 1, 2, 2}, &clip);
    const uint32 blended = target.At(0, 1);
    // Blue at half strength over white keeps blue at 0xFF and brings green from 0xFF down to about
    // 0x80; the tolerances leave room for rounding.
    EXPECT_NEAR(int32(blended & 0xFF), 0xFF, 1);
    EXPECT_NEAR(int32((blended >> 8) & 0xFF), 0x80, 2);
    EXPECT_EQ(target.At(1, 1), PortTest::kWhitePixel);

    TQROffscreen* shadow = ref.CreateShadow(1, {0, 0, 0});
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetWidth(), 6);
    shadow->Release();
}
