// Tool entries: which image each kind draws in which pass and state, at which transparency,
// the corner mark, geometry, keys and alternates, and the cache of derived images.
#include "GWToolbarTestSupport.h"
#include "QRPolygon.h"
#include "QROffscreen.h"
#include "QRPort.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace GWTest;

namespace {

// Records what an entry draws: each image (by its pixels) with its transparency, and the
// shapes.
class TRecordingPort final : public TQRPort {
public:
    // One recorded draw. The pixel pointer serves only as the image's identity: tests compare it
    // with PixelsOf and never read through it.
    struct TDraw {
        const void* pixels;
        float transparency;
        TQRRect destination;
    };
    void DrawPixelMap(const TQRPixelMap& map, const TQRRect&, const TQRRect& destination, const TQRRect&,
                      TQRBlitter* blitter, bool, bool) override
    {
        // A draw without a blitter is noted as transparency 0, the same as a blitter that is fully
        // opaque, so the tables below write 0 for both.
        draws.push_back({map.data, blitter ? blitter->transparency : 0.0f, destination});
    }
    void DrawOffscreen(TQROffscreenBase& source, const TQRRect& sourceRect, const TQRRect& destination,
                       const TQRRect& clip, TQRBlitter* blitter, bool smooth, bool hasAlpha) override
    {
        // Offscreen sources go through the same recording, so draws keeps one list in drawing
        // order whichever of the two calls an entry uses.
        DrawPixelMap(*source.GetPixelMap(), sourceRect, destination, clip, blitter, smooth, hasAlpha);
    }
    void FillOval(const TQRRect&, const TQRRGB48&) override { shapes.push_back("fill oval"); }
    void FrameOval(const TQRRect&) override { shapes.push_back("frame oval"); }
    // A polygon is kept as its number of points, which is enough to tell how many were drawn and
    // of what form.
    void FramePoly(const TQRPolygon& polygon) override { marks.push_back(polygon.CountPoints()); }

    std::vector<TDraw> draws;
    std::vector<std::string> shapes;
    std::vector<int32> marks;
};

// Null when the reference has no image or the image has no pixel map.
const void* PixelsOf(const TQRImageRef& ref)
{
    return ref.GetImage() && ref.GetImage()->GetPixelMap() ? ref.GetImage()->GetPixelMap()->data : nullptr;
}

// The flags that give each drawing state: hover, down, inactive.
struct TFlags {
    bool hover, down, inactive;
};
// The row index is the state number: 0 is hover with down, 1 hover, 2 down, 3 neither, 4 inactive
// with down, 5 inactive. The tables in the tests are in this order too, and Drawn checks each row
// it uses against StateOf.
constexpr TFlags kStateFlags[kGWToolStateCount] = {{true, true, false},  {true, false, false},
                                                   {false, true, false}, {false, false, false},
                                                   {false, true, true},  {false, false, true}};

class GWToolEntryTest : public TToolbarTest {
protected:
    void SetUp() override
    {
        TToolbarTest::SetUp();
        Open({});
    }
    // Makes an entry with one tool of command 1, placed at 100,100 in its own size. The ids fill
    // the record's image slots from the first; the slots after them stay unset, which is how a
    // test asks for derived images. There must not be more ids than slots.
    TQRCountedPtr<TGWToolEntry> Entry(int32 kind, std::vector<int16> ids, bool shadow = false)
    {
        TGWToolRecord record;
        record.command = 1;
        record.kind = kind;
        record.shadow = shadow;
        for (size_t i = 0; i < ids.size(); ++i)
            record.images[i].SetImage(ids[i]);
        TQRCountedPtr<TGWToolEntry> entry;
        TGWToolEntry::New(entry);
        entry->AddTool(record);
        entry->SetEnabled(true);
        // The size is asked of the entry itself, so this comes after AddTool.
        entry->SetBounds({100, 100, 100 + entry->GetWidth(false), 100 + entry->GetHeight(false)});
        // Kept so that TearDown can detach the entry even when a test ends early on a failed
        // ASSERT.
        fEntries.push_back(entry);
        return entry;
    }
    // What one pass draws in the state.
    std::vector<TRecordingPort::TDraw> Drawn(TGWToolEntry& entry, int32 pass, int32 state, TRecordingPort* into = nullptr)
    {
        TQRCountedPtr<TRecordingPort> port;
        port.Adopt(new TRecordingPort);
        const TFlags& f = kStateFlags[state];
        EXPECT_EQ(entry.StateOf(f.hover, f.down, f.inactive), state);
        // Without a port from the caller, each call records into a fresh one. With one, the
        // records add up over the calls, and the returned list holds the earlier draws too.
        TRecordingPort& target = into ? *into : *port.Get();
        // The false before the inactive flag is the permission for the corner mark, so nothing
        // drawn through here has one; the corner mark test calls Draw itself.
        entry.Draw(target, kQRHugeRect, *entry.GetShownTool(), entry.GetBounds(), pass, f.hover, f.down, false,
                   f.inactive);
        return target.draws;
    }
    void TearDown() override
    {
        // The entries are detached and released while the toolbar fixture is still up.
        for (auto& entry : fEntries)
            entry->Detach();
        fEntries.clear();
        TToolbarTest::TearDown();
    }

    std::vector<TQRCountedPtr<TGWToolEntry>> fEntries;
};

TEST_F(GWToolEntryTest, APlainToolDrawsTheImageOfEachStateOverItsShadow)
{
    auto entry = Entry(kGWToolPlain, {1, 2, 3, 4, 5, 6}, true);
    const TGWToolInfo& tool = *entry->GetShownTool();
    // Image slot by state: hover with down (0) takes slot 4, which is id 5, and the plain up state
    // (3) takes slot 0, which is id 1.
    const int32 image[kGWToolStateCount] = {4, 1, 3, 0, 5, 2};
    for (int32 state = 0; state < kGWToolStateCount; ++state) {
        SCOPED_TRACE(state);
        const auto shadow = Drawn(*entry.Get(), 0, state);
        // Only the four active states cast a shadow; the two inactive ones draw nothing in pass 0.
        ASSERT_EQ(shadow.size(), state < kGWToolDisabledDown ? 1u : 0u);
        if (!shadow.empty()) {
            EXPECT_EQ(shadow[0].pixels, PixelsOf(tool.derived[0]));
            EXPECT_FLOAT_EQ(shadow[0].transparency, 0.3f);
        }
        // With an image of its own for each state, the tool needs no glow, so the middle passes
        // stay empty.
        EXPECT_TRUE(Drawn(*entry.Get(), 1, state).empty());
        EXPECT_TRUE(Drawn(*entry.Get(), 2, state).empty());
        const auto face = Drawn(*entry.Get(), 3, state);
        ASSERT_EQ(face.size(), 1u);
        EXPECT_EQ(face[0].pixels, PixelsOf(tool.images[image[state]]));
        EXPECT_EQ(face[0].destination, entry->GetBounds());
    }
}

TEST_F(GWToolEntryTest, APlainToolWithOnlyItsFirstImageGlowsAndFadesWhenDisabled)
{
    auto entry = Entry(kGWToolPlain, {1}, true);
    const TGWToolInfo& tool = *entry->GetShownTool();
    // One cached glow serves hover and down; the shadow is another.
    EXPECT_EQ(tool.derived[1].GetImage(), tool.derived[2].GetImage());
    // Two cached images: the shadow in derived[0] and the glow, whose two uses are derived[1] and
    // derived[2].
    ASSERT_EQ(GWToolImageCache().size(), 2u);
    EXPECT_EQ(GWToolImageCache()[1].uses, 2);
    const void* glow = PixelsOf(tool.derived[1]);
    const void* face = PixelsOf(tool.images[0]);
    struct TExpected {
        const void* pass2;
        float glowTransparency;
        const void* pass3;
        float faceTransparency;
    };
    // By state: down, with or without hover, shows the glow in place of the face; hover alone puts
    // a half transparent glow under the full face; up shows the face alone; the inactive states
    // fade the face to 0.7. A null pointer means that the pass draws nothing.
    const TExpected expected[kGWToolStateCount] = {
        {glow, 0.0f, nullptr, 0}, {glow, 0.5f, face, 0}, {glow, 0.0f, nullptr, 0},
        {nullptr, 0, face, 0},    {nullptr, 0, face, 0.7f}, {nullptr, 0, face, 0.7f}};
    for (int32 state = 0; state < kGWToolStateCount; ++state) {
        SCOPED_TRACE(state);
        const auto glows = Drawn(*entry.Get(), 2, state);
        ASSERT_EQ(glows.size(), expected[state].pass2 ? 1u : 0u);
        if (!glows.empty()) {
            EXPECT_EQ(glows[0].pixels, glow);
            EXPECT_FLOAT_EQ(glows[0].transparency, expected[state].glowTransparency);
        }
        const auto faces = Drawn(*entry.Get(), 3, state);
        ASSERT_EQ(faces.size(), expected[state].pass3 ? 1u : 0u);
        if (!faces.empty()) {
            EXPECT_FLOAT_EQ(faces[0].transparency, expected[state].faceTransparency);
        }
    }
    // The glow is centred on the image.
    const TQRRect all = entry->GetRect(false, true);
    // Left plus right is twice the centre, so 20 puts the centre at 10, the middle of the 20 pixel
    // image, however wide the glow is.
    EXPECT_EQ(all.left + all.right, 20);
    EXPECT_EQ(all.top + all.bottom, 20);
}

TEST_F(GWToolEntryTest, TheOtherKindsFadeByStateInTheirPasses)
{
    // One image of one kind: the pass that draws it, its slot in the tool's images, and its
    // transparency by state. The badge has two rows, as its background goes in pass 1 and its icon
    // in pass 3, where only the icon fades in the up state.
    struct TCase {
        int32 kind;
        std::vector<int16> ids;
        int32 pass;
        int32 image;
        float transparency[kGWToolStateCount];
    };
    const TCase cases[] = {
        {kGWToolRound, {1}, 1, 0, {0, 0, 0, 0.6f, 0.7f, 0.7f}},
        {kGWToolDisc, {1}, 3, 0, {0, 0, 0, 0.5f, 0.7f, 0.7f}},
        {kGWToolBadge, {kLargeImage, kSmallImage}, 1, 0, {0, 0, 0, 0, 0.7f, 0.7f}},
        {kGWToolBadge, {kLargeImage, kSmallImage}, 3, 1, {0, 0, 0, 0.4f, 0.7f, 0.7f}},
        {kGWToolGlowing, {1}, 3, 0, {0, 0, 0, 0.5f, 0.85f, 0.85f}},
        {kGWToolFading, {1}, 3, 0, {0, 0.3f, 0, 0.5f, 0.7f, 0.7f}},
    };
    for (const TCase& c : cases) {
        auto entry = Entry(c.kind, c.ids);
        const TGWToolInfo& tool = *entry->GetShownTool();
        for (int32 state = 0; state < kGWToolStateCount; ++state) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " pass " << c.pass << " state " << state);
            const auto draws = Drawn(*entry.Get(), c.pass, state);
            // The image is searched for by its pixels, since a pass may draw others beside it.
            auto found = std::find_if(draws.begin(), draws.end(),
                                      [&](const auto& d) { return d.pixels == PixelsOf(tool.images[c.image]); });
            ASSERT_NE(found, draws.end());
            EXPECT_FLOAT_EQ(found->transparency, c.transparency[state]);
        }
    }
    // The badge's icon is centred on its background.
    auto badge = Entry(kGWToolBadge, {kLargeImage, kSmallImage});
    const auto icon = Drawn(*badge.Get(), 3, kGWToolUp);
    ASSERT_EQ(icon.size(), 1u);
    // The entry starts at 100 and the background is 24 pixels wide, so an icon of 12 pixels begins
    // at 100 + (24 - 12) / 2 = 106 and ends at 118.
    EXPECT_EQ(icon[0].destination, (TQRRect{106, 106, 118, 118}));
    // A fading tool's image is drawn with chop 10.
    EXPECT_EQ(Entry(kGWToolFading, {1})->GetShownTool()->images[0].GetTransferKind(), 10u);
}

TEST_F(GWToolEntryTest, RoundAndDiscToolsDrawTheirShapes)
{
    auto round = Entry(kGWToolRound, {1});
    TQRCountedPtr<TRecordingPort> port;
    port.Adopt(new TRecordingPort);
    // The port is passed in because Drawn returns only the images; the shapes are read from the
    // port afterwards.
    Drawn(*round.Get(), 1, kGWToolDown, port.Get());
    EXPECT_EQ(port->shapes, (std::vector<std::string>{"fill oval", "frame oval"}));
    // A round tool's extras are two pixels all round.
    EXPECT_EQ(round->GetRect(true, false), (TQRRect{-2, -2, 22, 22}));

    auto disc = Entry(kGWToolDisc, {1});
    // A new recorder, so that the round tool's shapes are not counted with the disc's.
    port.Adopt(new TRecordingPort);
    Drawn(*disc.Get(), 1, kGWToolUp, port.Get());
    Drawn(*disc.Get(), 1, kGWToolDown, port.Get());
    // The first oval is from the up state, which has no ring; the fill and the frame after it are
    // from the down state.
    EXPECT_EQ(port->shapes, (std::vector<std::string>{"fill oval", "fill oval", "frame oval"}));
    const TGWToolInfo& tool = *disc->GetShownTool();
    ASSERT_NE(tool.derived[0].GetImage(), nullptr);
    const auto shadows = Drawn(*disc.Get(), 0, kGWToolUp);
    ASSERT_EQ(shadows.size(), 2u);
    EXPECT_FLOAT_EQ(shadows[0].transparency, 0.5f);
    EXPECT_FLOAT_EQ(shadows[1].transparency, 0.3f);
    // The shadow stands 6 pixels off the disc; the ring ends 6 pixels past it.
    const TQRRect all = disc->GetRect(true, true);
    EXPECT_EQ(all.left, -6);
    EXPECT_EQ(all.right, 26);
}

TEST_F(GWToolEntryTest, TheCornerMarkNeedsAlternatesAndRoom)
{
    auto set = Entry(kGWToolPlain, {1});
    TGWToolRecord second;
    second.command = 2;
    second.images[0].SetImage(2);
    set->AddTool(second);
    for (bool allowed : {true, false}) {
        TQRCountedPtr<TRecordingPort> port;
        port.Adopt(new TRecordingPort);
        // The passes share one recorder, so the four polygons of four points expected below are
        // the total for the whole entry.
        for (int32 pass = 0; pass < kGWToolPassCount; ++pass)
            set->Draw(*port.Get(), kQRHugeRect, *set->GetShownTool(), set->GetBounds(), pass, false, false, allowed,
                      false);
        EXPECT_EQ(port->marks, allowed ? std::vector<int32>(4, 4) : std::vector<int32>{});
    }
    // The mark is allowed here too, but a tool without alternates gets none.
    auto single = Entry(kGWToolPlain, {1});
    TQRCountedPtr<TRecordingPort> port;
    port.Adopt(new TRecordingPort);
    single->Draw(*port.Get(), kQRHugeRect, *single->GetShownTool(), single->GetBounds(), 3, false, false, true, false);
    EXPECT_TRUE(port->marks.empty());
}

TEST_F(GWToolEntryTest, SetsCycleFindKeysAndShareTheirDerivedImages)
{
    auto set = Entry(kGWToolPlain, {1});
    // The added tools get the keys 'c' and 'd' ('a' plus the command). Only command 3 has a menu
    // command of its own, 900; command 2 counts as selectable.
    for (int32 command : {2, 3}) {
        TGWToolRecord record;
        record.command = command;
        record.key = int16('a' + command);
        record.menuCommand = command == 3 ? 900 : kGWSelectableTool;
        record.images[0].SetImage(int16(command));
        set->AddTool(record);
    }
    ASSERT_EQ(set->CountTools(), 3);
    EXPECT_EQ(set->GetAlternate(0)->command, 1);
    // The shown tool's copy counts its images once more.
    EXPECT_EQ(GWToolImageCache().size(), 3u);
    // The first tool's glow is used twice by the tool, for hover and down, and twice more by the
    // shown copy: 4.
    EXPECT_EQ(GWToolImageCache()[0].uses, 4);
    EXPECT_TRUE(set->HasCommand(2, false));
    // Command 2 is found with either flag, command 3, which has the menu command 900, only with
    // true.
    EXPECT_FALSE(set->HasCommand(3, false));
    EXPECT_TRUE(set->HasCommand(3, true));

    // From command 1 the set steps to 2 and 3 and then wraps round to 1.
    for (int32 expected : {2, 3, 1}) {
        set->NextAlternate();
        EXPECT_EQ(set->GetCommand(), expected);
    }
    // A full cycle leaves the count as it was: each step gives back the uses of the copy it
    // replaces.
    EXPECT_EQ(GWToolImageCache()[0].uses, 4);

    int32 command = 0, menuCommand = 0;
    set->SetEnabled(true);
    // The key is found although its tool is not the one shown, and the tool's menu command comes
    // back with it.
    EXPECT_TRUE(set->FindKey('d', command, menuCommand));
    EXPECT_EQ(command, 3);
    EXPECT_EQ(menuCommand, 900);
    // The first tool was given no key, and key 0 must not match it. Letters are matched by case,
    // and a disabled entry answers to no key.
    EXPECT_FALSE(set->FindKey(0, command, menuCommand));
    EXPECT_FALSE(set->FindKey('D', command, menuCommand));
    set->SetEnabled(false);
    EXPECT_FALSE(set->FindKey('d', command, menuCommand));

    // The cache empties only when the last user is gone, so both references, the fixture's and the
    // local one, are dropped after Detach. With fEntries empty, TearDown does not detach the entry
    // again.
    set->Detach();
    fEntries.clear();
    set = nullptr;
    EXPECT_TRUE(GWToolImageCache().empty());
}

} // namespace
