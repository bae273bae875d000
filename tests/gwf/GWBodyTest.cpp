// Skins from small 'Body' sources served beside the data file, drawn with the data file's
// images through the software port.
#include "GWBody.h"

#include "GWLeafPart.h"
#include "QRBlitter.h"
#include "QRException.h"
#include "QROffscreen.h"
#include "QRPngWriter.h"
#include "QRPort.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRSoftPort.h"
#include "QRStream.h"
#include "QRUIImage.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Serves 'Body' sources by id, as a file on the chain would, under ids the data file leaves free.
class TBodySources final : public TQRResourceProvider {
public:
    TBodySources() { QRFallbackResourceProvider = this; }
    ~TBodySources() override { QRFallbackResourceProvider = nullptr; }
    int32 GetResource(TQRFourCC type, int16 id, TQRResource** handle, bool load) override
    {
        auto it = sources.find(id);
        if (type != kGWTypeBody || it == sources.end())
            return TQRResourceProvider::GetResource(type, id, handle, load);
        ++lookups;
        void* bytes = QRMemMgr::Allocate(it->second.size());
        std::memcpy(bytes, it->second.data(), it->second.size());
        *handle = new TQRResource(bytes, int32(it->second.size()), id, type, TQRHeapString());
        return kQRNoError;
    }
    std::map<int16, std::string> sources;
    int32 lookups = 0;
};

// A frame of nine slices over an image of w x h with corners of c: the corners stay, the
// edges stretch along, the middle stretches both ways (and is tiled).
std::string NineSlices(int16 image, int32 w, int32 h, int32 c, int32 middleFunctions)
{
    struct TSlice {
        int32 top, left, bottom, right;
        bool l, t, r, b;
        int32 functions;
    };
    const TSlice slices[] = {
        {0, 0, c, c, 1, 1, 0, 0, 1},         {0, c, c, w - c, 1, 1, 1, 0, 1},         {0, w - c, c, w, 0, 1, 1, 0, 1},
        {c, 0, h - c, c, 1, 1, 0, 1, 1},     {c, c, h - c, w - c, 1, 1, 1, 1, middleFunctions},
        {c, w - c, h - c, w, 0, 1, 1, 1, 1}, {h - c, 0, h, c, 1, 0, 0, 1, 1},
        {h - c, c, h, w - c, 1, 0, 1, 1, 1}, {h - c, w - c, h, w, 0, 0, 1, 1, 1},
    };
    std::string text = "Body {\r\n TLof " + std::to_string(c) + "," + std::to_string(c) + "\r\n BRof -" +
                       std::to_string(c) + ",-" + std::to_string(c) + "\r\n BImg {\r\n  Imag " +
                       std::to_string(image) + "\r\n }\r\n";
    for (const TSlice& s : slices) {
        text += " Slce {\r\n  Rect " + std::to_string(s.top) + "," + std::to_string(s.left) + "," +
                std::to_string(s.bottom) + "," + std::to_string(s.right) + "\r\n  Cstr {\r\n   SLft " +
                std::to_string(s.l) + "\r\n   SRig " + std::to_string(s.r) + "\r\n   STop " + std::to_string(s.t) +
                "\r\n   SBot " + std::to_string(s.b) + "\r\n  }\r\n  Func " + std::to_string(s.functions) +
                "\r\n }\r\n";
    }
    return text + "}\r\n";
}

// A bar of grips tiled along, with a close box at its right end drawn from the second image
// when pressed.
const char kGripBar[] = "Body {\r\n"
                        " BImg { Imag 13161 }\r\n"
                        " AImg { Imag 10101 }\r\n"
                        " Slce { Rect 0,0,8,8 Cstr { SLft 1 SRig 1 STop 1 } Func 1 }\r\n"
                        " Unkn 42\r\n"
                        "}\r\n";

class GWBodyTest : public ::testing::Test {
protected:
    void SetUp() override { fData = QROpenDataFile(); }
    void TearDown() override
    {
        fData.reset();
        QRResetResourceChain();
    }

    TQRCountedPtr<TGWBody> Loaded(int16 id)
    {
        TQRCountedPtr<TGWBody> body;
        TGWBody::Create(body);
        body->Load(id);
        return body;
    }
    // A canvas of the size, filled with the background.
    void NewCanvas(int32 width, int32 height)
    {
        fCanvas.Adopt(QRNewOffscreen(width, height, 32, 0, 0, true, true));
        ASSERT_TRUE(fCanvas && fCanvas->IsCreated());
        TQRBlitter().FillRect(*fCanvas->GetPixelMap(), nullptr, kBackground);
        QRNewSoftPort(*fCanvas.Get(), fPort);
    }
    uint32 Pixel(int32 x, int32 y) { return fCanvas->GetPixelMap()->Row32(y)[x]; }

    static constexpr uint32 kBackground = 0xFF203040;

    TBodySources fSources;
    std::unique_ptr<TQRResourceFile> fData;
    TQRCountedPtr<TQROffscreen> fCanvas;
    TQRPortPtr fPort;
};

// A 10 x 4 image whose column x is the colour 0xFF000000 | (x + 1) * 0x100000.
TQRCountedPtr<TQRUIImage> Columns()
{
    TQRCountedPtr<TQROffscreen> source;
    source.Adopt(QRNewOffscreen(10, 4, 32, 0, 0, true, true));
    for (int32 y = 0; y < 4; ++y)
        for (int32 x = 0; x < 10; ++x)
            source->GetPixelMap()->Row32(y)[x] = 0xFF000000u | uint32(x + 1) * 0x100000u;
    TQRCountedPtr<TQRUIImage> image;
    QRNewUIImage(*source.Get(), false, image);
    return image;
}

TEST_F(GWBodyTest, SlicesAreTiledWithTheirSourceWithinTheClip)
{
    TQRCountedPtr<TGWBody> body;
    TGWBody::Create(body);
    auto image = Columns();
    body->GetImage(0).SetImageObject(image.Get());
    body->AddSlice(TGWBodySlice({}, {0, 0, 10, 4}, TGWEdgeBinding(true, true, true, false), 1));
    // Neither drawn: no functions, and an empty source.
    body->AddSlice(TGWBodySlice({}, {0, 0, 10, 4}, TGWEdgeBinding(true, true, true, false), 0));
    body->AddSlice(TGWBodySlice({}, {5, 0, 5, 4}, TGWEdgeBinding(true, true, true, false), 2));
    body->GetSlice(2).fImageChoice = 9;
    body->Layout({0, 0, 25, 4});
    EXPECT_EQ(body->GetSlice(0).fLaidOut, (TQRRect{0, 0, 25, 4}));
    EXPECT_EQ(body->GetSlice(1).fLaidOut, (TQRRect{0, 0, 25, 4})) << "laid out all the same";

    NewCanvas(30, 6);
    body->Draw(*fPort.Get(), {0, 0, 30, 6});
    // Tiles of 10, 10 and 5.
    for (int32 x = 0; x < 25; ++x)
        EXPECT_EQ(Pixel(x, 1), 0xFF000000u | uint32(x % 10 + 1) * 0x100000u) << x;
    EXPECT_EQ(Pixel(25, 1), kBackground);
    EXPECT_EQ(Pixel(3, 4), kBackground);

    // Within a clip that starts inside the second tile, the tiles still line up.
    NewCanvas(30, 6);
    body->Draw(*fPort.Get(), {13, 0, 22, 6});
    EXPECT_EQ(Pixel(12, 1), kBackground);
    EXPECT_EQ(Pixel(13, 1), 0xFF000000u | 4u * 0x100000u);
    EXPECT_EQ(Pixel(21, 1), 0xFF000000u | 2u * 0x100000u);
    EXPECT_EQ(Pixel(22, 1), kBackground);

    // Hits: the slices under the point, right and bottom edges excluded; the one without
    // functions counts nothing.
    EXPECT_EQ(body->HitTest({0, 0}), 1);
    EXPECT_EQ(body->HitTest({24, 3}), 1);
    EXPECT_EQ(body->GetSlice(2).fLaidOut, (TQRRect{5, 0, 20, 4})) << "the empty source stretched";
    EXPECT_EQ(body->HitTest({10, 1}), 3);
    EXPECT_EQ(body->HitTest({25, 0}), 0);
    EXPECT_EQ(body->HitTest({0, 4}), 0);

    // Pressed areas take another image; a mask no slice shares changes nothing.
    body->SetSliceValue(4, 1);
    for (uint32 i = 0; i < body->GetSliceCount(); ++i)
        EXPECT_NE(body->GetSlice(i).fImageChoice, 1);
    body->SetSliceValue(1, 1);
    EXPECT_EQ(body->GetSlice(0).fImageChoice, 1);
    EXPECT_EQ(body->GetSlice(1).fImageChoice, kGWCurrentImage);
}

// Records the rects a body invalidates on it.
class TInvalidatedPart final : public TGWLeafPart {
public:
    void InvalidateRect(const TQRRect& rect) override { rects.push_back(rect); }
    std::vector<TQRRect> rects;
};

TEST_F(GWBodyTest, LayoutAndResizeWorkOnlyOnChange)
{
    fSources.sources[31005] = NineSlices(10000, 12, 12, 4, 8);
    auto body = Loaded(31005);
    ASSERT_EQ(body->GetSliceCount(), 9u);
    TQRRect layout;
    body->GetLayoutRect(layout);
    EXPECT_EQ(layout, (TQRRect{0, 0, 12, 12})) << "the current image's bounds";
    EXPECT_EQ(body->GetSlice(4).fLaidOut, (TQRRect{4, 4, 8, 8}));

    body->Layout({10, 20, 50, 40});
    EXPECT_EQ(body->GetSlice(0).fLaidOut, (TQRRect{10, 20, 14, 24}));
    EXPECT_EQ(body->GetSlice(4).fLaidOut, (TQRRect{14, 24, 46, 36}));
    EXPECT_EQ(body->GetSlice(8).fLaidOut, (TQRRect{46, 36, 50, 40}));
    EXPECT_EQ(body->HitTest({20, 30}), 8);

    // The same rect again, or a resize to the same size, does nothing.
    body->GetSlice(4).fLaidOut = {0, 0, 1, 1};
    body->Layout({10, 20, 50, 40});
    body->Resize({0, 0, 40, 20}, {5, 5, 45, 25}, nullptr);
    EXPECT_EQ(body->GetSlice(4).fLaidOut, (TQRRect{0, 0, 1, 1}));

    // A resize grows the layout by the change and invalidates the slices before and after.
    TQRCountedPtr<TInvalidatedPart> part;
    part.Adopt(new TInvalidatedPart);
    body->Resize({0, 0, 40, 20}, {0, 0, 50, 30}, part.Get());
    body->GetLayoutRect(layout);
    EXPECT_EQ(layout, (TQRRect{10, 20, 60, 50}));
    ASSERT_EQ(part->rects.size(), 18u);
    EXPECT_EQ(part->rects[4], (TQRRect{0, 0, 1, 1}));
    EXPECT_EQ(part->rects[13], (TQRRect{14, 24, 56, 46}));
    // Smaller than the image: laid out, but nothing invalidated.
    body->Resize({0, 0, 50, 30}, {0, 0, 5, 5}, part.Get());
    EXPECT_EQ(part->rects.size(), 18u);
    body->GetLayoutRect(layout);
    EXPECT_EQ(layout, (TQRRect{10, 20, 15, 25}));

    // The frame's offsets.
    TQRRect rect = {10, 20, 50, 60};
    body->Inset(rect);
    EXPECT_EQ(rect, (TQRRect{6, 16, 54, 64}));
    body->Outset(rect);
    EXPECT_EQ(rect, (TQRRect{10, 20, 50, 60}));
}

TEST_F(GWBodyTest, LoadingAndTheRecord)
{
    fSources.sources[31050] = kGripBar;
    auto body = Loaded(31050);
    EXPECT_EQ(fSources.lookups, 1);
    ASSERT_EQ(body->GetSliceCount(), 1u);
    EXPECT_EQ(body->GetImage(1).GetImageID(), 10101);
    body->Load(31050);
    EXPECT_EQ(fSources.lookups, 1) << "the loaded id is not read again";

    // A missing resource keeps the slices and takes the id.
    body->Load(31051);
    EXPECT_EQ(body->GetLoadedID(), 31051);
    EXPECT_EQ(body->GetSliceCount(), 1u);

    // Written and read back: the same record.
    fSources.sources[2012] = NineSlices(13090, 48, 48, 12, 1);
    auto frame = Loaded(2012);
    TQRMemoryStream first;
    frame->Write(first);
    std::string written(reinterpret_cast<const char*>(first.GetData()), size_t(first.GetPosition()));
    fSources.sources[2013] = written;
    auto again = Loaded(2013);
    TQRMemoryStream second;
    again->Write(second);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.GetData()), size_t(second.GetPosition())), written);
    EXPECT_EQ(again->fTopLeftOffset, (TQRPoint{12, 12}));
    EXPECT_EQ(again->GetSlice(8).fConstraint, TGWEdgeBinding(false, false, true, true));

    // A damaged record passes the reader's failure on.
    fSources.sources[2014] = "Body {\r\n Slce { Rect 1,2 }\r\n}\r\n";
    EXPECT_THROW(Loaded(2014), TQRException);
}

// A record with every kind of field: offsets, images with hit images, transparency and
// transfer kinds, slices, and a field no reader knows.
const char kEveryField[] = "Body {\r\n"
                           " TLof 2,3\r\n"
                           " BRof -2,-3\r\n"
                           " BImg { Imag 13161 Trns 0.25 }\r\n"
                           " AImg { Imag 10101 HitT 13090 Chop 2 }\r\n"
                           " CImg { Imag 10000 }\r\n"
                           " Slce { Rect 0,0,8,8 Cstr { SLft 1 SRig 1 STop 1 } Func 1 }\r\n"
                           " Slce { Rect 2,4,6,8 Cstr { SBot 1 } Func 6 }\r\n"
                           " Unkn { A 1 }\r\n"
                           "}\r\n";

// Everything a body shows of what it read: the record written again, the image objects and
// their settings, the laid-out slices, the layout, the unknown fields, and its drawing.
struct TBodyState {
    std::string record;
    std::vector<const void*> images;
    std::vector<std::string> settings;
    std::vector<TQRRect> laidOut;
    TQRRect layout;
    int32 unknownTags;
    std::vector<uint32> pixels;
    bool operator==(const TBodyState&) const = default;
};

TBodyState StateOf(TGWBody& body)
{
    TBodyState state;
    TQRMemoryStream written;
    body.Write(written);
    state.record.assign(reinterpret_cast<const char*>(written.GetData()), size_t(written.GetPosition()));
    for (int32 i = 0; i < kGWBodyImageCount; ++i) {
        const TQRImageRef& image = body.GetImage(i);
        state.images.push_back(image.GetImage());
        state.images.push_back(image.GetHitImage());
        state.settings.push_back(std::to_string(image.GetTransparency()) + " " + std::to_string(image.GetTransferKind()) +
                                 " " + std::to_string(image.GetUnknownTagCount()));
    }
    for (uint32 i = 0; i < body.GetSliceCount(); ++i)
        state.laidOut.push_back(body.GetSlice(i).fLaidOut);
    body.GetLayoutRect(state.layout);
    state.unknownTags = body.GetUnknownTagCount();
    TQRCountedPtr<TQROffscreen> canvas;
    canvas.Adopt(QRNewOffscreen(40, 30, 32, 0, 0, true, true));
    TQRBlitter().FillRect(*canvas->GetPixelMap(), nullptr, 0xFF102030);
    {
        TQRPortPtr port;
        QRNewSoftPort(*canvas.Get(), port);
        body.Layout({3, 4, 37, 26});
        body.Draw(*port.Get(), {0, 0, 40, 30});
    }
    for (int32 y = 0; y < 30; ++y)
        for (int32 x = 0; x < 40; ++x)
            state.pixels.push_back(canvas->GetPixelMap()->Row32(y)[x]);
    return state;
}

// Loads kept from an earlier load of the same bytes give what reading them gives: a second id
// with the same bytes is read afresh, as is every load after a change the kept result does not
// stand for.
TEST_F(GWBodyTest, KeptRecordsGiveWhatReadingGives)
{
    fSources.sources[31060] = kEveryField;
    fSources.sources[31061] = kEveryField;
    auto first = Loaded(31060);
    auto kept = Loaded(31060);
    auto read = Loaded(31061);
    const TBodyState expected = StateOf(*read.Get());
    EXPECT_EQ(StateOf(*first.Get()), expected);
    EXPECT_EQ(StateOf(*kept.Get()), expected);
    EXPECT_EQ(expected.unknownTags, 1);
    EXPECT_NE(expected.images[0], nullptr);

    // The slice offset and the current image are the body's own, taken after the record.
    auto prepared = [](TQRCountedPtr<TGWBody>& body) {
        TGWBody::Create(body);
        body->SetSliceOffset(2);
        body->SetCurrentImage(2);
    };
    TQRCountedPtr<TGWBody> offsetKept;
    prepared(offsetKept);
    offsetKept->Load(31060);
    TQRCountedPtr<TGWBody> offsetRead;
    prepared(offsetRead);
    fSources.sources[31062] = kEveryField;
    offsetRead->Load(31062);
    EXPECT_EQ(offsetKept->GetSlice(1).fLaidOut, (TQRRect{6, 4, 10, 8}));
    EXPECT_EQ(StateOf(*offsetKept.Get()), StateOf(*offsetRead.Get()));

    // Changed bytes under the id.
    fSources.sources[31060] = kGripBar;
    fSources.sources[31063] = kGripBar;
    EXPECT_EQ(StateOf(*Loaded(31060).Get()), StateOf(*Loaded(31063).Get()));
    EXPECT_EQ(Loaded(31060)->GetSliceCount(), 1u);
    fSources.sources[31060] = kEveryField;
    Loaded(31060);

    // Bodies that already hold what a record sets keep what this record lacks.
    struct TUsed {
        const char* name;
        void (*prepare)(TGWBody& body);
    };
    const TUsed used[] = {
        {"top left offset", [](TGWBody& body) { body.fTopLeftOffset = {7, 7}; }},
        {"bottom right offset", [](TGWBody& body) { body.fBottomRightOffset = {-7, 0}; }},
        {"an image", [](TGWBody& body) { body.GetImage(2).SetImage(10000); }},
        {"a hit image", [](TGWBody& body) { body.GetImage(0).SetHitImage(10101); }},
        {"an image's transparency", [](TGWBody& body) { body.GetImage(0).SetTransparency(0.5f); }},
        {"an image's transfer kind", [](TGWBody& body) { body.GetImage(0).SetTransferKind(3); }},
        {"an image's colour", [](TGWBody& body) { body.GetImage(0).SetColor({1, 2, 3}); }},
        {"an earlier record", [](TGWBody& body) { body.Load(31070); }},
        {"an earlier unknown field", [](TGWBody& body) { body.Load(31071); }},
    };
    const char partial[] = "Body {\r\n BImg { Imag 13161 }\r\n Slce { Rect 0,0,8,8 Func 1 }\r\n}\r\n";
    fSources.sources[31065] = partial;
    fSources.sources[31070] = "Body {\r\n OImg { Imag 10000 }\r\n}\r\n";
    fSources.sources[31071] = "Body {\r\n Othr 1\r\n}\r\n";
    // Each is compared with a read of the same bytes under an id never loaded before.
    int16 unread = 31080;
    for (const TUsed& c : used) {
        fSources.sources[unread] = partial;
        auto load = [&](int16 id) {
            TQRCountedPtr<TGWBody> body;
            TGWBody::Create(body);
            c.prepare(*body.Get());
            body->Load(id);
            const TQRImageRef& image = body->GetImage(0);
            return std::make_pair(StateOf(*body.Get()), std::to_string(body->fTopLeftOffset.x) + " " +
                                                            std::to_string(body->fBottomRightOffset.x) + " " +
                                                            std::to_string(image.GetColor().red));
        };
        Loaded(31065);
        EXPECT_EQ(load(31065), load(unread++)) << c.name;
    }

    // An image the record names that a lookup now gives as another object: here decoded
    // again once the cache forgot it; one an image, one a hit image only.
    struct TForgotten {
        int16 id;
        int32 ref;
        bool hit;
    };
    int16 reference = 31064;
    for (const TForgotten& c : {TForgotten{13161, 0, false}, TForgotten{13090, 1, true}}) {
        fSources.sources[reference] = kEveryField;
        auto of = [&](TGWBody& body) {
            const TQRImageRef& image = body.GetImage(c.ref);
            return c.hit ? image.GetHitImage() : image.GetImage();
        };
        Loaded(31060);
        const TQRUIImage* before = of(*Loaded(31060).Get());
        QRForgetUIImage(fData->GetRegistryIndex(), c.id);
        auto after = Loaded(31060);
        TQRCountedPtr<TQRUIImage> now;
        QRGetUIImage(c.id, now);
        EXPECT_NE(now.Get(), before) << c.id;
        EXPECT_EQ(of(*after.Get()), now.Get()) << c.id;
        EXPECT_EQ(StateOf(*after.Get()), StateOf(*Loaded(reference++).Get())) << c.id;
    }

    // With the whole image cache freed, the images are decoded again.
    fSources.sources[31067] = kEveryField;
    QRFreeUIImageCache();
    auto fresh = Loaded(31060);
    TQRCountedPtr<TQRUIImage> now;
    QRGetUIImage(10101, now);
    EXPECT_EQ(fresh->GetImage(1).GetImage(), now.Get());
    EXPECT_EQ(StateOf(*fresh.Get()), StateOf(*Loaded(31067).Get()));
}

TEST_F(GWBodyTest, SkinsAtSeveralSizes)
{
    fSources.sources[31005] = NineSlices(10000, 12, 12, 4, 1);
    fSources.sources[2012] = NineSlices(13090, 48, 48, 12, 1);
    fSources.sources[31050] = kGripBar;
    fSources.sources[10024] = NineSlices(13100, 64, 64, 16, 1);
    struct {
        int16 id;
        std::vector<TQRRect> places;
    } const skins[] = {
        {31005, {{10, 10, 40, 34}, {50, 10, 130, 50}, {140, 10, 300, 90}}},
        {2012, {{10, 100, 58, 148}, {70, 100, 170, 160}, {180, 100, 300, 220}}},
        {31050, {{10, 240, 50, 248}, {60, 240, 300, 248}}},
        {10024, {{10, 260, 140, 390}, {150, 260, 300, 330}}},
    };
    NewCanvas(310, 400);
    for (const auto& skin : skins) {
        auto body = Loaded(skin.id);
        for (const TQRRect& place : skin.places) {
            body->Layout(place);
            body->Draw(*fPort.Get(), {0, 0, 310, 400});
        }
    }
    // The grip bar pressed: drawn from its second image.
    auto pressed = Loaded(31050);
    pressed->SetSliceValue(1, 1);
    pressed->Layout({10, 252, 300, 260});
    pressed->Draw(*fPort.Get(), {0, 0, 310, 400});

    // Probes: the corners stay the image's, stretched middles take its middle, nothing is
    // drawn between the skins.
    TQRCountedPtr<TQRUIImage> checkbox;
    QRGetUIImage(10000, checkbox);
    ASSERT_TRUE(checkbox);
    const TQRPixelMap& box = *checkbox->GetPixelMap();
    EXPECT_EQ(Pixel(10, 10), box.Row32(0)[0]);
    EXPECT_EQ(Pixel(299, 89), box.Row32(11)[11]);
    // The checkbox is clear inside, so its stretched middle lets the background through.
    EXPECT_EQ(box.Row32(4)[4], 0u);
    EXPECT_EQ(Pixel(200, 50), kBackground);
    EXPECT_EQ(Pixel(45, 20), kBackground);
    EXPECT_EQ(Pixel(305, 395), kBackground);

    fPort.ReleaseAndClear();
    std::filesystem::path folder = std::filesystem::current_path() / "gwf-shots";
    std::filesystem::create_directories(folder);
    std::string path = (folder / "bodies.png").string();
    EXPECT_EQ(QRSavePNG(TQRHeapString(path.c_str()), *fCanvas->GetPixelMap(), false), kQRNoError) << path;
}

} // namespace
