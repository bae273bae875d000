/*
 * Tests the byte codec for a TGWBody skin and the display part on which rectangles are zoomed,
 * selected, dragged and drawn over an image. The codec tests send a skin through Encoded and
 * Decoded and compare both the skin and the bytes of a second encoding, since either comparison
 * could miss what the other catches. The display tests build a small window in which a host part
 * stands above the display and logs the notices that climb to it, so they can check what was told,
 * in which order and how often. The log is shared state: a test that compares it must first drop
 * what its own setup caused.
 */
#include "VLBodyPartEditor.h"
#include "VLBodyPartImageDisplay.h"
#include "VLEditorParts.h"

#include "GWPartRegistry.h"
#include "GWScrollPart.h"
#include "QRException.h"
#include "QROffscreen.h"
#include "QRSoftPort.h"
#include "QRUIImage.h"

#include "gwf/GWImageControlTestSupport.h"
#include "VLCodecTestSupport.h"
#include "support/VLCodecFuzzChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GWTest;

// Takes the bytes the encoder left before the stream's write position, so two results can be
// compared as plain strings.
std::string Encoded(TGWBody& body)
{
    return VLCodecTest::Written([&](TQRStream& stream) { VLEncodeBody(body, stream); });
}

// Starts from a null pointer, so whatever comes back was made by the decoder. Callers dereference
// the result without a check, which means a decode that does not throw has to supply a body, even
// for zero bytes.
TQRCountedPtr<TGWBody> Decoded(const std::string& bytes)
{
    TQRCountedPtr<TGWBody> body;
    VLDecodeBody(VLCodecTest::Data(bytes), VLCodecTest::Size(bytes), body);
    return body;
}

void ExpectSameSkin(TGWBody& a, TGWBody& b)
{
    EXPECT_TRUE(VLSameSkin(a, b));
}

// A skin with every field the editor shows away from its default.
TQRCountedPtr<TGWBody> FullSkin()
{
    TQRCountedPtr<TGWBody> body;
    TGWBody::Create(body);
    body->fTopLeftOffset = {-3, 4};
    body->fBottomRightOffset = {5, -6};
    // Each image differs from its neighbours, so two swapped images or fields would show. Image 2,
    // for example, gets id 20022, hit image 20100, transparency 0.5 and transfer kind 6, while the
    // others keep hit image 0.
    for (int32 i = 0; i < kGWBodyImageCount; ++i) {
        TQRImageRef& image = body->GetImage(i);
        image.SetImage(int16(20020 + i));
        image.SetHitImage(int16(i == 2 ? 20100 : 0));
        image.SetTransparency(0.25f * float(i));
        image.SetTransferKind(uint32(i * 3));
    }
    // The three slices bind different sets of edges, and their last values include 0 and 0xFFFF,
    // the two ends of a 16-bit number. One rectangle starts at a negative coordinate, so signs
    // have to survive as well.
    body->AddSlice(TGWBodySlice({}, {0, 0, 10, 10}, TGWEdgeBinding(true, true, false, false), 0x21));
    body->AddSlice(TGWBodySlice({}, {-5, 2, 40, 7}, TGWEdgeBinding(false, true, true, true), 0));
    body->AddSlice(TGWBodySlice({}, {1, 1, 2, 2}, TGWEdgeBinding(true, false, true, false), 0xFFFF));
    return body;
}

TEST(VLBodyCodec, ASkinInTheWritersFormDecodesAndEncodesToItsBytes)
{
    struct TCase {
        const char* name;
        TQRCountedPtr<TGWBody> body;
    };
    TQRCountedPtr<TGWBody> empty;
    TGWBody::Create(empty);
    // Far more text than a memory stream's first block.
    TQRCountedPtr<TGWBody> many = FullSkin();
    // Comes on top of the three slices of FullSkin, 203 in all. The bindings vary with i: slice 0
    // has its first and last flags set, slice 1 has neither.
    for (int32 i = 0; i < 200; ++i)
        many->AddSlice(TGWBodySlice({}, {i, i, i + 10, i + 20}, TGWEdgeBinding(i % 2 == 0, true, false, i % 3 == 0),
                                    uint16(i)));
    const TCase cases[] = {{"full", FullSkin()}, {"empty", empty}, {"many", many}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Encoded(*c.body.Get());
        QRWriteFuzzSeed("BodySkinFuzz", c.name, bytes);
        TQRCountedPtr<TGWBody> back = Decoded(bytes);
        ExpectSameSkin(*c.body.Get(), *back.Get());
        // Encoding again must give the same bytes, which also covers anything VLSameSkin might not
        // compare.
        EXPECT_EQ(Encoded(*back.Get()), bytes);
    }
    TQRCountedPtr<TGWBody> none = Decoded("");
    EXPECT_EQ(none->GetSliceCount(), 0u) << "no bytes are an empty skin";
}

TEST(VLBodyCodec, EveryCutOfARecordEitherReadsOrThrowsTheReadersCodeKeepingWhatWasThere)
{
    const std::string whole = Encoded(*FullSkin().Get());
    TQRCountedPtr<TGWBody> kept = FullSkin();
    TGWBody* const before = kept.Get();
    int32 thrown = 0;
    // Starts at 1 because zero bytes are a valid empty skin, and stops before the full size, which
    // is the uncut record. Only the size handed to the decoder shrinks; the buffer behind it stays
    // whole.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Both pointers share one body at first. Because kept goes on holding it, the body
        // outlives a decode that replaces decoded, and its address cannot be reused by a new body,
        // so comparing with before is reliable.
        TQRCountedPtr<TGWBody> decoded = kept;
        try {
            VLDecodeBody(VLCodecTest::Data(whole), int32(cut), decoded);
        } catch (const TQRException& e) {
            ++thrown;
            EXPECT_TRUE(e.GetCode() == kQRErrIO || e.GetCode() == kQRErrEndOfData) << std::hex << e.GetCode();
            EXPECT_EQ(decoded.Get(), before) << "a failed decode leaves the skin it was given";
        }
    }
    // Some cuts may decode without an error, but if none threw, the checks in the handler would
    // never have run.
    EXPECT_GT(thrown, 0);
}

class VLBodyDataFile : public TDataFileTest {};

TEST_F(VLBodyDataFile, EveryBodyOfTheDataFileKeepsItsSkinThroughTheCodec)
{
    const auto bodies = VLCodecTest::Resources(*fData.get(), kGWTypeBody);
    // Resources passes over entries that fail to load, so an empty list would otherwise let the
    // loop pass without testing anything.
    ASSERT_FALSE(bodies.empty());
    for (const auto& [id, bytes] : bodies) {
        SCOPED_TRACE(id);
        QRWriteFuzzSeed("BodySkinFuzz", "data-" + std::to_string(id), bytes);
        TQRCountedPtr<TGWBody> first = Decoded(bytes);
        // The stored bytes are not compared with this encoding, as they may spell the same skin in
        // another way. From the first encoding on, though, the form must be stable.
        const std::string once = Encoded(*first.Get());
        TQRCountedPtr<TGWBody> second = Decoded(once);
        ExpectSameSkin(*first.Get(), *second.Get());
        EXPECT_EQ(Encoded(*second.Get()), once);
    }
}

// ---- The display ------------------------------------------------------------------------------

// Where the window stands: hears the display's notifications.
class TDisplayHost final : public TGWNodePart {
public:
    // Logs the two rectangle messages and reports them as handled; others go on to the base part.
    // The type has to be tested before the cast, because data points to a TVLBodyRectNotice only
    // for these two messages.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type != kVLMsgBodyRectSelected && type != kVLMsgBodyRectChanged)
            return TGWNodePart::HandleMessage(type, sender, data);
        const auto* notice = static_cast<const TVLBodyRectNotice*>(data);
        heard.push_back({type, notice->index, notice->rect});
        return true;
    }
    struct THeard {
        int32 type;
        int32 index;
        TQRRect rect;
        // Lets whole logs be compared with EXPECT_EQ, so a missing, extra or reordered notice
        // fails the test.
        bool operator==(const THeard&) const = default;
    };
    std::vector<THeard> heard;
};

// Used by the test framework to print a log entry when a comparison fails. It stands in the same
// namespace as THeard so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const TDisplayHost::THeard& h)
{
    return out << h.type << " #" << h.index << " {" << h.rect.left << "," << h.rect.top << "," << h.rect.right << ","
               << h.rect.bottom << "}";
}

// The top byte is masked off before this is compared with pixels read from the window.
constexpr uint32 kImageColor = 0xFFC8D8E8;

// A plain image of the size, in a colour that no rectangle is drawn in.
TQRCountedPtr<TQRUIImage> PlainImage(int32 width, int32 height)
{
    TQRCountedPtr<TQROffscreen> source;
    source.Adopt(QRNewOffscreen(width, height, 32, 0, 0, true, true));
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x)
            source->GetPixelMap()->Row32(y)[x] = kImageColor;
    TQRCountedPtr<TQRUIImage> image;
    QRNewUIImage(*source.Get(), false, image);
    return image;
}

// Builds the chain window, host, scroll part, display, with a 60 by 40 image in the display. The
// host has to be an ancestor of the display to hear its notices.
class TBodyDisplayTest : public TControlWindowTest {
protected:
    void SetUp() override
    {
        TControlWindowTest::SetUp();
        VLRegisterEditorParts();
        fHost = Add<TDisplayHost>(*fWindow.Get(), {0, 0, 320, 240});
        auto scroll = Add<TGWScrollPart>(*fHost.Get(), {0, 0, 320, 240});
        // The 1 by 1 frame is only a start; the display takes its bounds from the image and the
        // zoom once an image is set.
        fDisplay = Add<TVLBodyPartImageDisplay>(*scroll.Get(), {0, 0, 1, 1}, 'BDsp');
        fImage = PlainImage(60, 40);
        TQRImageRef ref;
        ref.SetImageObject(fImage.Get());
        fDisplay->SetImageRef(ref);
    }
    // Drops the fixture's references to the parts and the image before the base class takes the
    // window down.
    void TearDown() override
    {
        fDisplay = nullptr;
        fHost = nullptr;
        fImage = nullptr;
        TControlWindowTest::TearDown();
    }
    // Inserts in order, so a rectangle's index is its place in the list, and then clears the log
    // so that a test sees only what it causes itself.
    void AddRects(const std::vector<TQRRect>& rects)
    {
        for (size_t i = 0; i < rects.size(); ++i)
            fDisplay->InsertRect(rects[i], int32(i));
        fHost->heard.clear();
    }
    // An index out of range fails the test here and yields an all-zero rectangle, not an
    // uninitialised one.
    TQRRect RectAt(int32 index)
    {
        TQRRect r{};
        EXPECT_TRUE(fDisplay->RectAt(index, r));
        return r;
    }
    TQRRect Bounds()
    {
        TQRRect r;
        fDisplay->GetBoundsToParent(r);
        return r;
    }

    TQRCountedPtr<TDisplayHost> fHost;
    TQRCountedPtr<TVLBodyPartImageDisplay> fDisplay;
    TQRCountedPtr<TQRUIImage> fImage;
};

TEST_F(TBodyDisplayTest, PointsAndHandlesFollowTheZoom)
{
    fDisplay->ZoomIn();
    EXPECT_EQ(fDisplay->GetZoom(), 2.0f);
    EXPECT_EQ(Bounds(), (TQRRect{0, 0, 120, 80})) << "twice the image";
    struct TPoint {
        TQRPoint view;
        TQRPoint image;
    };
    // Half up, then within the image widened by a pixel at the right and bottom.
    const TPoint points[] = {{{41, 21}, {21, 11}}, {{40, 20}, {20, 10}}, {{-9, -9}, {0, 0}},
                             {{500, 500}, {60, 40}}, {{119, 79}, {60, 40}}};
    // At zoom 2, view 41 is image 20.5 and becomes 21, while 40 is exactly 20. View 119 is 59.5
    // and becomes 60, one past the last pixel column, which a rectangle's exclusive right side
    // needs in order to cover the whole image.
    for (const TPoint& p : points)
        EXPECT_EQ(fDisplay->ToImage(p.view), p.image) << p.view.x << "," << p.view.y;
    EXPECT_EQ(fDisplay->ScaledRect({3, 4, 10, 12}), (TQRRect{6, 8, 20, 24}));

    struct THandle {
        TQRPoint point;
        int32 handle;
    };
    const TQRRect r = {10, 10, 50, 40};
    // The first four points lie two pixels in from a corner. The last is near the left side but
    // far from both corners, and it moves the rectangle: a side on its own is no handle.
    const THandle handles[] = {{{12, 12}, kVLBodyHandleTopLeft},     {{48, 12}, kVLBodyHandleTopRight},
                               {{12, 38}, kVLBodyHandleBottomLeft},  {{48, 38}, kVLBodyHandleBottomRight},
                               {{30, 25}, kVLBodyHandleMove},        {{15, 25}, kVLBodyHandleMove}};
    for (const THandle& h : handles)
        EXPECT_EQ(TVLBodyPartImageDisplay::HandleAt(r, h.point), h.handle) << h.point.x << "," << h.point.y;
}

TEST_F(TBodyDisplayTest, TheZoomStaysWithinItsLimitsAndTheBoundsFitTheImage)
{
    // Far more steps than the limit needs, so the surplus calls show that the zoom stays put once
    // it is reached.
    for (int32 i = 0; i < 40; ++i)
        fDisplay->ZoomIn();
    EXPECT_EQ(fDisplay->GetZoom(), kVLBodyMaxZoom);
    EXPECT_EQ(Bounds(), (TQRRect{0, 0, 60 * 32, 40 * 32}));
    // Twice as many steps as before, since the way down leads from the largest zoom past 1 to the
    // smallest.
    for (int32 i = 0; i < 80; ++i)
        fDisplay->ZoomOut();
    EXPECT_EQ(fDisplay->GetZoom(), kVLBodyMinZoom);
    EXPECT_EQ(Bounds(), (TQRRect{0, 0, 4, 3})) << "never zero-sized";

    // A huge image takes only the zoom that keeps it within the bounds' integers.
    auto wide = PlainImage(1 << 20, 1);
    TQRImageRef ref;
    ref.SetImageObject(wide.Get());
    fDisplay->SetImageRef(ref);
    for (int32 i = 0; i < 40; ++i)
        fDisplay->ZoomIn();
    // At zoom 32 this image would be 33,554,432 pixels wide. The test asks only that the width
    // stays within the limit, and the next check catches one that has wrapped round to zero or
    // below.
    EXPECT_LE(int64(Bounds().Width()), kVLBodyMaxScaledSide);
    EXPECT_GT(Bounds().Width(), 0);
}

TEST_F(TBodyDisplayTest, RectanglesAreInsertedRemovedAndSelectedWithoutLosingTheSelection)
{
    fDisplay->InsertRect({1, 1, 5, 5}, 3);
    EXPECT_EQ(fDisplay->GetRectCount(), 4) << "past the end grows the array";
    EXPECT_EQ(RectAt(0), (TQRRect{0, 0, 0, 0}));
    // Inserting at 0 shifts the rest up by one, so the rectangle put at 3 is now at 4 and the
    // array holds five.
    fDisplay->InsertRect({2, 2, 6, 6}, 0);
    EXPECT_EQ(RectAt(4), (TQRRect{1, 1, 5, 5}));

    fDisplay->SelectRect(4, false);
    EXPECT_TRUE(fHost->heard.empty());
    // Removing below the selection must lower the selected index with it, from 4 to 3, or the
    // selection would slip to another rectangle.
    fDisplay->RemoveRect(1);
    EXPECT_EQ(fDisplay->GetSelected(), 3) << "the same rectangle stays selected";
    EXPECT_EQ(RectAt(3), (TQRRect{1, 1, 5, 5}));
    // The selected last one goes: the selection moves onto the new last.
    fDisplay->RemoveRect(3);
    EXPECT_EQ(fDisplay->GetSelected(), 2);
    EXPECT_EQ(fDisplay->TakeClick({200, 200}, 0), kGWClickTaken) << "a click after it reads within the array";
    fQueue->RunQueue();
    // With the array empty the selected index is 0, not a negative marker, so the count has to be
    // checked before the index is used.
    while (fDisplay->GetRectCount() > 0)
        fDisplay->RemoveRect(0);
    EXPECT_EQ(fDisplay->GetSelected(), 0);
    EXPECT_EQ(fDisplay->TakeClick({10, 10}, 0), kGWClickNotTaken) << "no rectangles take no click";

    fDisplay->InsertRect({0, 0, 4, 4}, 0);
    fDisplay->InsertRect({0, 0, 8, 8}, 1);
    fHost->heard.clear();
    fDisplay->ReplaceRect(1, {0, 0, 8, 8}, true);
    fDisplay->ReplaceRect(9, {0, 0, 9, 9}, true);
    EXPECT_TRUE(fHost->heard.empty()) << "unchanged or out of range: nothing";
    fDisplay->ReplaceRect(1, {1, 1, 8, 8}, true);
    // The second call selects what is already selected and adds no notice. The one notice that is
    // sent carries the rectangle as it stands after the replacement.
    fDisplay->SelectRect(1, true);
    fDisplay->SelectRect(1, true);
    const std::vector<TDisplayHost::THeard> expected = {{kVLMsgBodyRectChanged, 1, {1, 1, 8, 8}},
                                                        {kVLMsgBodyRectSelected, 1, {1, 1, 8, 8}}};
    EXPECT_EQ(fHost->heard, expected);
}

TEST_F(TBodyDisplayTest, AClickKeepsTheSelectedRectangleElseTakesTheLastUnderIt)
{
    AddRects({{0, 0, 10, 10}, {20, 20, 50, 35}, {25, 5, 55, 25}});
    struct TClick {
        TQRPoint point;
        int32 selected;
    };
    const TClick clicks[] = {
        {{27, 22}, 2}, // in 1 and 2, neither selected: the later one
        {{22, 27}, 1}, // in 1 only
        {{30, 22}, 1}, // in 1 and 2 with 1 selected: it stays
        {{58, 38}, 1}, // outside every rectangle: the selection stays
    };
    // The clicks build on each other: each starts from the selection the one before it left, so
    // their order matters. The queue is run after each click so that its tracking has ended before
    // the selection is read.
    for (const TClick& c : clicks) {
        EXPECT_EQ(fDisplay->TakeClick(c.point, 0), kGWClickTaken);
        fQueue->RunQueue();
        EXPECT_EQ(fDisplay->GetSelected(), c.selected) << c.point.x << "," << c.point.y;
    }
    // Four clicks give only two notices, because the last two leave the selection where it was.
    const std::vector<TDisplayHost::THeard> expected = {{kVLMsgBodyRectSelected, 2, {25, 5, 55, 25}},
                                                        {kVLMsgBodyRectSelected, 1, {20, 20, 50, 35}}};
    EXPECT_EQ(fHost->heard, expected) << "a plain click changes no rectangle";
    EXPECT_EQ(fDisplay->GetHistoryCount(), 0u) << "nor leaves a step to undo";
}

TEST_F(TBodyDisplayTest, ADragAtZoomTwoMovesTheCornerAndUndoAndRedoTellTheWindow)
{
    AddRects({{2, 2, 12, 8}, {5, 5, 15, 15}});
    fDisplay->ZoomIn();
    // Selected without a notice, so the log compared below holds nothing but the drag's own
    // message.
    fDisplay->SelectRect(1, false);
    // The bottom-right corner of rectangle 1 lies at view (30, 30).
    DragPosted(*fDisplay.Get(), {{28, 28}, {35, 25}, {41, 21}});
    // The corner goes to the pointer's image point, not by the distance dragged: view (41, 21) is
    // (20.5, 10.5), rounded up to (21, 11). The two pixels between the grab point and the corner
    // are not kept.
    EXPECT_EQ(RectAt(1), (TQRRect{5, 5, 21, 11}));
    const std::vector<TDisplayHost::THeard> dragged = {{kVLMsgBodyRectChanged, 1, {5, 5, 21, 11}}};
    EXPECT_EQ(fHost->heard, dragged) << "the drag tells the window once, at its end";
    ASSERT_EQ(fDisplay->GetHistoryCount(), 1u);

    fHost->heard.clear();
    // Undo and redo each send a change notice with the rectangle they have just put back, so the
    // window can follow without asking.
    fDisplay->UndoRedo(kGWCmdUndo);
    EXPECT_EQ(RectAt(1), (TQRRect{5, 5, 15, 15}));
    fDisplay->UndoRedo(kGWCmdRedo);
    EXPECT_EQ(RectAt(1), (TQRRect{5, 5, 21, 11}));
    const std::vector<TDisplayHost::THeard> steps = {{kVLMsgBodyRectChanged, 1, {5, 5, 15, 15}},
                                                     {kVLMsgBodyRectChanged, 1, {5, 5, 21, 11}}};
    EXPECT_EQ(fHost->heard, steps);

    // Moving the whole of rectangle 0 by (6, 4) view pixels moves it by (3, 2).
    fHost->heard.clear();
    // The press must miss rectangle 1, which is selected and would keep the click. In view pixels
    // that one now starts at x = 10, so x = 9 is just outside it, while (9, 10) is within
    // rectangle 0 at {4, 4, 24, 16} and clear of its corner squares.
    DragPosted(*fDisplay.Get(), {{9, 10}, {12, 12}, {15, 14}});
    EXPECT_EQ(RectAt(0), (TQRRect{5, 4, 15, 10}));
    EXPECT_EQ(fDisplay->GetSelected(), 0);
}

TEST_F(TBodyDisplayTest, ACornerDraggedAcrossTheOppositeSideKeepsTheLastGoodRectangle)
{
    AddRects({{10, 10, 30, 30}});
    // The top-left corner, dragged past the right and bottom sides after a good step.
    DragPosted(*fDisplay.Get(), {{11, 11}, {20, 15}, {40, 40}});
    // The step to (20, 15) is accepted. The one to (40, 40) would put the left side past the right
    // one at 30, so it is dropped and the earlier result stands.
    EXPECT_EQ(RectAt(0), (TQRRect{20, 15, 30, 30}));
}

TEST_F(TBodyDisplayTest, DetachingEmptiesTheHistory)
{
    AddRects({{2, 2, 12, 8}});
    // Grabs the bottom-right corner, so there is one step in the history for the detach to clear.
    DragPosted(*fDisplay.Get(), {{11, 7}, {20, 20}});
    ASSERT_EQ(fDisplay->GetHistoryCount(), 1u);
    TQRCountedPtr<TVLBodyPartImageDisplay> display = fDisplay;
    display->Detach();
    // A step that held a reference to the display from within the display's own history would form
    // a cycle and keep the display alive.
    EXPECT_EQ(display->GetHistoryCount(), 0u) << "no step holds the display any more";
}

TEST_F(TBodyDisplayTest, TheDisplayDrawsNumberedRectanglesWithCornersTheSelectedOneRed)
{
    AddRects({{2, 2, 22, 17}, {30, 5, 55, 35}});
    fDisplay->ZoomIn();
    fDisplay->SelectRect(1, false);
    DrawWindow();
    const std::string shot = WriteShot("body-part-display");
    SCOPED_TRACE(shot);
    constexpr uint32 kRed = 0xFF0000u;
    constexpr uint32 kBlack = 0x000000u;
    const uint32 image = kImageColor & 0xFFFFFF;
    // Rectangle 0 at {4, 4, 44, 34}, black; rectangle 1 at {60, 10, 110, 70}, red.
    EXPECT_EQ(PixelOf(*fDisplay.Get(), {20, 4}), kBlack) << "top edge of the frame";
    EXPECT_EQ(PixelOf(*fDisplay.Get(), {4, 20}), kBlack) << "left edge of the frame";
    EXPECT_EQ(PixelOf(*fDisplay.Get(), {6, 6}), kBlack) << "a corner square, 5 pixels wide at every zoom";
    EXPECT_EQ(PixelOf(*fDisplay.Get(), {10, 10}), image) << "inside, past the square";
    EXPECT_EQ(PixelOf(*fDisplay.Get(), {85, 10}), kRed) << "the selected one's frame";
    // The square covers 105 to 109 across and 65 to 69 down, so (107, 67) is inside it and (104,
    // 64), checked next, is the first pixel diagonally beyond it.
    EXPECT_EQ(PixelOf(*fDisplay.Get(), {107, 67}), kRed) << "its bottom-right square";
    EXPECT_EQ(PixelOf(*fDisplay.Get(), {104, 64}), image);
    EXPECT_EQ(PixelOf(*fDisplay.Get(), {2, 2}), image) << "outside every rectangle";
    // The numbers, centred: some ink of the rectangle's colour near the middle of each.
    // Glyph edges are smoothed: ink is a pixel well on the way to the colour.
    auto dark = [](uint32 p) { return (p >> 16 & 0xFF) < 0x50 && (p >> 8 & 0xFF) < 0x50 && (p & 0xFF) < 0x50; };
    // The image colour has a red part of 0xC8, which passes the first test; its high green and
    // blue parts are what keep it from counting as red ink.
    auto red = [](uint32 p) { return (p >> 16 & 0xFF) > 0xB0 && (p >> 8 & 0xFF) < 0x50 && (p & 0xFF) < 0x50; };
    auto inked = [&](const TQRRect& r, auto ink) {
        for (int32 y = r.top; y < r.bottom; ++y)
            for (int32 x = r.left; x < r.right; ++x)
                if (ink(PixelOf(*fDisplay.Get(), {x, y})))
                    return true;
        return false;
    };
    // The boxes are centred on the rectangles, at (24, 19) and (85, 40), and stay clear of frames
    // and corner squares, so ink found in them can only come from the numbers, which are the index
    // plus one.
    EXPECT_TRUE(inked(TQRRect{16, 12, 32, 26}, dark)) << "the number 1";
    EXPECT_TRUE(inked(TQRRect{76, 30, 94, 50}, red)) << "the number 2";
    // A small patch with no red in it shows that the search can also come back empty.
    EXPECT_FALSE(inked(TQRRect{12, 12, 14, 14}, red));
}

TEST_F(TBodyDisplayTest, DrawingLeavesThePortsFontPenAndInkAsTheyWere)
{
    AddRects({{2, 2, 22, 17}});
    fDisplay->SelectRect(0, false);
    TQRCountedPtr<TQROffscreen> canvas;
    canvas.Adopt(QRNewOffscreen(80, 60, 32, 0, 0, true, true));
    TQRPortPtr portHolder;
    QRNewSoftPort(*canvas.Get(), portHolder);
    TQRPort& port = *portHolder.Get();
    TQRFontSpec font = QRGetStandardFont(7);
    port.SetFont(font);
    // Blue and green are neither the red nor the black the display draws with, so a colour it left
    // behind in the port would show up in the comparison.
    port.SetPenColor({0, 0, 0xFFFF});
    port.SetTextColor({0, 0xFFFF, 0});
    fDisplay->Draw(port, {0, 0, 80, 60});
    TQRFontSpec after;
    port.GetFont(after);
    TQRRGB48 pen{}, ink{};
    port.GetPenColor(pen);
    port.GetTextColor(ink);
    EXPECT_TRUE(after.Equals(font)) << "the next row would take the number's font";
    EXPECT_EQ(pen, (TQRRGB48{0, 0, 0xFFFF}));
    EXPECT_EQ(ink, (TQRRGB48{0, 0xFFFF, 0}));
}

} // namespace
