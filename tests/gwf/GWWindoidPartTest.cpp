// The windoid in a headless window (whose origin is not screen (0, 0)), without a layer window:
// its part stream, the content adopted from a stream, the frame parts' order and fitting, the
// frame rectangle, clicks and adornment requests, showing, rendering into an offscreen, and
// shared windoids.
#include "GWMessages.h"
#include "GWPartRects.h"
#include "GWPartStreamSupport.h"
#include "GWTestWindow.h"
#include "GWWindoidAdornments.h"
#include "GWWindoidPart.h"
#include "GWWindoidTrackers.h"
#include "QRMemMgr.h"
#include "QROffscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GWTest;

// The body must end each of its lines with a newline, since the closing brace follows it directly.
// It lands inside the Wind record after CInN, so a test controls the order of the tags it passes.
std::string WindoidText(const std::string& body, const char* className = kGWWindoidPartClassName)
{
    const std::string name = className;
    return "PCls {\n ClsN \"" + name + "\"\n PExt ''''\n RClN \"" + name + "\"\n Wind {\n  CInN 1\n" + body + "  }\n }\n";
}

// Follows child order from index 0, so comparing the result checks how the children stack as well
// as which ones exist.
std::vector<std::string> ChildClasses(TGWNodePart& node)
{
    std::vector<std::string> names;
    for (uint32 i = 0; i < node.GetChildCount(); ++i)
        names.push_back(node.GetChildAt(i)->GetClassName());
    return names;
}

// Fills its area in its colour; may look at its windoid's regions while it draws.
class TFillPart final : public TGWLeafPart {
public:
    void Draw(TQRPort& port, const TQRRect& area) override
    {
        // Asking from inside Draw is the point: the answer shows what the windoid reports during
        // its own rendering, which a call before or after could not see. With no probe set the
        // part only fills.
        if (probe) {
            TQRRegion opaque;
            TQRRegion exposure;
            probe->ComputeRegions(opaque, exposure, nullptr);
            contributed = !opaque.IsEmpty() || !exposure.IsEmpty();
        }
        port.FillRect(area, kQRRed);
    }
    // A plain pointer that holds no reference, because the fill is added as a child of the same
    // windoid it asks.
    TGWWindoidPart* probe = nullptr;
    // Overwritten by each Draw that has a probe, so it tells about the latest one only. One
    // non-empty region, opaque or exposure, is enough to set it.
    bool contributed = false;
};

// A controller whose skin has a frame: 4 pixels at the sides and the bottom, 20 at the top.
class TFramedController final : public TGWWindowControllerPart {
public:
    // Has the signature GWRegisterPart needs to make the part by its class name while a stream is
    // read.
    static void Create(TQRCountedPtr<TFramedController>& out) { out.Adopt(new TFramedController); }
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        // Only the skin change is answered here; other messages keep the base class's behaviour.
        if (type != kGWMsgSkinChange)
            return TGWWindowControllerPart::HandleMessage(type, sender, data);
        // As the real one: it takes the skin's outer rectangle; the content keeps the old one.
        auto& change = *static_cast<TGWSkinChange*>(data);
        // The old bounds are read before SetBounds replaces them, since the other two rectangles
        // derive from them. From {0, 0, 200, 150} the content stays the same and the new bounds
        // are {-4, -20, 204, 154}, which gives insets of 4, 20, 4 and 4.
        GetBoundsToParent(change.oldBounds);
        change.content = change.oldBounds;
        change.newBounds = {change.oldBounds.left - 4, change.oldBounds.top - 20, change.oldBounds.right + 4,
                            change.oldBounds.bottom + 4};
        SetBounds(change.newBounds, false, false);
        return true;
    }
};

// Counts its first-show placements.
class TCountingWindoid final : public TGWWindoidPart {
public:
    TCountingWindoid(const TQRWindowInfo& info, int32 layer) : TGWWindoidPart(info, layer) {}
    void PlaceOnOpen() override
    {
        // Counts the call and then lets the real placement run, so the windoid behaves as it would
        // without the counter.
        ++placements;
        TGWWindoidPart::PlaceOnOpen();
    }
    int32 placements = 0;
};

// Runs each test in a window with a freshly filled part registry and no shared windoid records.
// Both are global, so they are cleared before and after a test; otherwise a class registered by
// one test or a family's place would reach the next.
class GWWindoidPartTest : public TWindowTest {
protected:
    void SetUp() override
    {
        TWindowTest::SetUp();
        // Emptied before the framework parts are registered, so the registry holds just those when
        // a test begins.
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        // Without storage, so that the first record needs some.
        std::vector<TGWSharedWindoidState>().swap(GWSharedWindoidStates());
    }
    void TearDown() override
    {
        // Swapping with an empty vector gives up the storage too, which clear() would not promise.
        std::vector<TGWSharedWindoidState>().swap(GWSharedWindoidStates());
        TGWPartRegistry::Reset();
        TWindowTest::TearDown();
    }

    // A windoid of the record's bounds in the test window.
    template <class T = TGWWindoidPart>
    TQRCountedPtr<T> Windoid(int32 layer, const TQRRect& bounds = {100, 100, 300, 250}, bool resizable = false)
    {
        // Makes a windoid with a close box that is not yet shown and whose frame parts are not yet
        // laid out. Tests that need the frame call LayoutFrameParts themselves, so until then the
        // bounds are the record's.
        TQRWindowInfo info;
        info.bounds = bounds;
        info.resizable = resizable ? 1 : 0;
        info.hasCloseBox = 1;
        TQRCountedPtr<T> windoid;
        windoid.Adopt(new T(info, layer));
        // Switched off before the windoid joins the window, so that tests can compare its bounds
        // with the exact numbers they pass.
        windoid->SetForceOnScreen(false);
        fWindow->AddChild(windoid.Get());
        return windoid;
    }

    // Made without a window record, so its bounds are set afterwards, once it is in the window.
    // The family is set first, since it decides which shared record the windoid uses when it is
    // shown or hidden.
    TQRCountedPtr<TGWSharedWindoidPart> Shared(TQRFourCC family, const TQRRect& bounds)
    {
        TQRCountedPtr<TGWSharedWindoidPart> windoid;
        TGWSharedWindoidPart::Create(windoid);
        windoid->SetFamily(family);
        windoid->SetForceOnScreen(false);
        fWindow->AddChild(windoid.Get());
        windoid->SetBounds(bounds, false, true);
        return windoid;
    }

    // The reference points into the tree, so the tree must outlive its use.
    static TGWWindoidPart& AsWindoid(const TTree& tree)
    {
        auto* windoid = dynamic_cast<TGWWindoidPart*>(tree.Get());
        EXPECT_NE(windoid, nullptr);
        return *windoid;
    }
};

// ---- Part stream -------------------------------------------------------------------------------

TEST_F(GWWindoidPartTest, TheLayerTagResetsTheAdornmentFlagsThatFollowIt)
{

    // A record body with the layer and adornment flags expected once it has been read.
    struct TCase {
        const char* body;
        int32 layer;
        bool titleBar;
        bool frame;
    };
    // The first two rows differ only in order: HTtl 0 after WinL holds, while before it the
    // floating layer's default turns the title bar on again. 1718382452 is 0x666C6F74, the code
    // 'flot' as a number. An unknown code gives the document layer. In the last row HFrm 1 turns
    // on a frame that the deco layer has off.
    const TCase cases[] = {
        {"  WinL flot\n  HTtl 0\n", kGWLayerFloating, false, false},
        {"  HTtl 0\n  WinL flot\n", kGWLayerFloating, true, false},
        {"  WinL 1718382452\n", kGWLayerFloating, true, false},
        {"  WinL zzzz\n", kGWLayerDocument, true, false},
        {"  WinT 3\n", kGWLayerDialog, true, true},
        {"  WinL deco\n  HFrm 1\n", kGWLayerDeco, false, true},
    };
    for (const TCase& c : cases) {
        TTree tree = ReadPartText(WindoidText(c.body));
        ASSERT_TRUE(tree) << c.body;
        TGWWindoidPart& windoid = AsWindoid(tree);
        EXPECT_EQ(windoid.GetLayer(), c.layer) << c.body;
        EXPECT_EQ(windoid.HasTitleBar(), c.titleBar) << c.body;
        EXPECT_EQ(windoid.HasFrame(), c.frame) << c.body;
    }
    // The number does not fit in 32 bits, so the read has to fail instead of wrapping round to
    // some layer.
    EXPECT_EQ(ReadFailure(WindoidText("  WinL 99999999999\n")), kQRErrIO);
}

TEST_F(GWWindoidPartTest, OnlyTagsThatDifferFromTheirDefaultsAreWritten)
{
    auto dialog = Windoid(kGWLayerDialog);
    const std::string written = WrittenPart(*dialog.Get());
    // A new dialog windoid still has its layer's defaults, so none of these tags may appear.
    for (const char* tag : {"HTtl", "HSdb", "HFrm", "HShd", "ACMv", "NorB"})
        EXPECT_EQ(written.find(tag), std::string::npos) << tag;
    // These fields are written even for an untouched windoid. The layer goes out as a number:
    // 1684828007 is 0x646C6F67, the code 'dlog'.
    for (const char* field : {"WinL 1684828007", "CanD 0", "WVrs 1", "Ador 1", "Cont 30"})
        EXPECT_NE(written.find(field), std::string::npos) << field;

    // Three values moved away from the dialog defaults, among them the frame, which is on for a
    // dialog, and the side bar, which is off. Each must now bring out its tag.
    dialog->SetClickMoveMode(0);
    dialog->SetHasFrame(false);
    dialog->SetHasSideBar(true);
    const std::string changed = WrittenPart(*dialog.Get());
    for (const char* field : {"ACMv 0", "HFrm 0", "HSdb 1"})
        EXPECT_NE(changed.find(field), std::string::npos) << field;

    // A layer number outside 0-5 writes as '****'.
    TTree odd = ReadPartText(WindoidText("  WinT 8\n"));
    // One '*' is 0x2A, so '****' is 0x2A2A2A2A, or 707406378.
    EXPECT_NE(WrittenPart(*odd.Get()).find("WinL 707406378"), std::string::npos);
}

TEST_F(GWWindoidPartTest, AWindoidReadFromAStreamDropsItsControllerAndShowsAsItsRecordSays)
{
    for (bool initiallyVisible : {false, true}) {
        // Only the initial visibility is given; it alone decides whether the windoid is shown
        // after the read.
        const std::string record = std::string("  WInf {\n   IniV ") + (initiallyVisible ? "1" : "0") + "\n   }\n";
        // 30 and 31 are the ids of the windoid's own content and controller. The text has no child
        // parts, so the content found below is the one the windoid made for itself.
        TTree tree = ReadPartText(WindoidText(record + "  WinL flot\n  WVrs 1\n  Cont 30\n  Cntr 31\n"));
        TGWWindoidPart& windoid = AsWindoid(tree);
        EXPECT_EQ(windoid.GetController(), nullptr);
        EXPECT_EQ(windoid.FindPartByID(kGWWindoidControllerID), nullptr);
        ASSERT_NE(windoid.GetContentPart(), nullptr);
        EXPECT_EQ(windoid.GetContentPart()->GetID(), kGWWindoidContentID);
        EXPECT_EQ(windoid.IsShownFlag(), initiallyVisible);
        EXPECT_EQ(windoid.GetZoomState(), kGWZoomNormal);
    }
}

TEST_F(GWWindoidPartTest, SkinIDsSurviveALoadAndSaveWhileTheRunningWindoidUsesNone)
{
    TTree tree = ReadPartText(WindoidText("  WinL docu\n  NorB 7\n  DokB 9\n"));
    TGWWindoidPart& windoid = AsWindoid(tree);
    // The ids read from the stream are kept apart from those in use: the running windoid answers
    // 0, while the stored 7 and 9 go out again on the next save.
    EXPECT_EQ(windoid.GetSkinID(kGWZoomNormal), 0);
    EXPECT_EQ(windoid.GetSkinID(kGWZoomDocked), 0);
    EXPECT_EQ(windoid.GetStoredSkinID(kGWZoomNormal), 7);
    const std::string written = WrittenPart(windoid);
    EXPECT_NE(written.find("NorB 7"), std::string::npos);
    EXPECT_NE(written.find("DokB 9"), std::string::npos);
    // No maximized skin was read or set, so its tag stays out.
    EXPECT_EQ(written.find("MaxB"), std::string::npos);

    // An id set at run time, unlike one read from a stream, is both in use and saved.
    windoid.SetSkinID(kGWZoomMaximized, 12);
    EXPECT_EQ(windoid.GetSkinID(kGWZoomMaximized), 12);
    EXPECT_NE(WrittenPart(windoid).find("MaxB 12"), std::string::npos);
}

TEST_F(GWWindoidPartTest, APartNamedAsTheContentBecomesTheContentAndKeepsEveryOtherChild)
{
    // The source has 'aaaa', 'node' and 'cccc' in its content, with 'bbbb' inside 'node'. Its text
    // is then edited so that Cont names 'node', which makes a part deep in the tree the content on
    // reading.
    auto source = Windoid(kGWLayerFloating);
    TGWNodePart& content = *source->GetContentPart();
    auto first = Add(content, {0, 0, 10, 10}, 'aaaa');
    TQRCountedPtr<TGWNodePart> named;
    TGWNodePart::CreateIn(content, 'node', {10, 10, 60, 60}, named);
    auto inner = Add(*named.Get(), {0, 0, 5, 5}, 'bbbb');
    auto last = Add(content, {20, 0, 30, 10}, 'cccc');
    std::string text = WrittenPart(*source.Get());
    const std::string contentField = "Cont 30";
    // Checked first, because replace would throw if the field were not found.
    ASSERT_NE(text.find(contentField), std::string::npos);
    text.replace(text.find(contentField), contentField.size(), "Cont " + std::to_string(int32('node')));

    TTree tree = ReadPartText(text);
    TGWWindoidPart& windoid = AsWindoid(tree);
    TGWNodePart* adopted = windoid.GetContentPart();
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->GetID(), TQRFourCC('node'));
    // The named part has moved up from inside the old content to be a direct child of the windoid.
    EXPECT_EQ(adopted->GetParent(), &windoid);
    std::vector<TQRFourCC> ids;
    for (uint32 i = 0; i < adopted->GetChildCount(); ++i)
        ids.push_back(adopted->GetChildAt(i)->GetID());
    // The adopted part's own child comes first, then the old content's other children in their
    // former order. Nothing the old content held is lost when it goes.
    EXPECT_EQ(ids, (std::vector<TQRFourCC>{'bbbb', 'aaaa', 'cccc'}));
    // The controller's id names no content: the windoid keeps its own.
    TTree odd = ReadPartText(WindoidText("  WinL flot\n  WVrs 1\n  Cont 31\n"));
    // Id 31 belongs to the controller, which is dropped after the read, so it must not end up as
    // the content.
    ASSERT_NE(AsWindoid(odd).GetContentPart(), nullptr);
    EXPECT_EQ(AsWindoid(odd).GetContentPart()->GetID(), kGWWindoidContentID);
    EXPECT_EQ(AsWindoid(odd).GetController(), nullptr);

    // Besides the frame parts only the adopted content: the old one is gone.
    EXPECT_EQ(ChildClasses(windoid), (std::vector<std::string>{kGWShadowAdornmentClassName, kGWNodePartClassName,
                                                                kGWTitleBarIconAdornmentClassName}));
}

TEST_F(GWWindoidPartTest, ALoadAndSaveKeepsTheWindoidsSizeWhateverItsFrameParts)
{
    // A dialog with a side bar has a shadow, frame, side bar and title bar around its content, so
    // its outer bounds differ clearly from the authored 200 by 120.
    const std::string authored = WindoidText("  PPsT 40,50\n  PSzT 200,120\n  WinL dlog\n  HSdb 1\n");
    TTree first = ReadPartText(authored);
    TGWWindoidPart& windoid = AsWindoid(first);
    // The authored size is the content's; the frame parts are added outside it.
    EXPECT_EQ(BoundsOf(*windoid.GetContentPart()).Width(), 200);
    EXPECT_EQ(BoundsOf(*windoid.GetContentPart()).Height(), 120);
    EXPECT_GT(windoid.GetChildCount(), 3u) << "frame parts laid out";
    const std::string written = WrittenPart(windoid);
    // Writing gives the authored place and size back, not the grown bounds. Otherwise the windoid
    // would grow by its frame with each load and save.
    EXPECT_NE(written.find("PPsT 40,50"), std::string::npos) << written;
    EXPECT_NE(written.find("PSzT 200,120"), std::string::npos) << written;
    TTree second = ReadPartText(written);
    // A second pass must give the same text and bounds, so that repeated saving cannot drift.
    EXPECT_EQ(WrittenPart(*second.Get()), written);
    EXPECT_EQ(BoundsOf(*second.Get()), BoundsOf(windoid));
}

TEST_F(GWWindoidPartTest, TheControllersSkinInsetsMoveTheContentAndGrowTheWindoid)
{
    // Must be registered before the text is read, since the reader finds the class by name.
    // TearDown clears it again.
    GWRegisterPart<TFramedController>("TFramedController");
    // The id 1668575852 is 0x6374726C, the code 'ctrl'; the Cntr field below uses the same number
    // to name this child as the controller.
    const std::string controller =
        "  Chld {\n   PCls {\n    ClsN \"TFramedController\"\n    PExt ''''\n    RClN \"TFramedController\"\n"
        "    SIPt {\n     PIDT 1668575852\n     PPsT 0,0\n     PSzT 200,150\n     CInN 1\n     }\n    }\n   }\n";
    TTree tree = ReadPartText(WindoidText("  PPsT 10,10\n  PSzT 200,150\n" + controller +
                                          "  WinL deco\n  WVrs 1\n  Cntr 1668575852\n"));
    TGWWindoidPart& windoid = AsWindoid(tree);
    // Asked as the normal state's skin came in, then dropped, and not left among the user's parts.
    EXPECT_EQ(windoid.GetController(), nullptr);
    EXPECT_EQ(windoid.FindPartByID('ctrl'), nullptr);
    // The insets of 4 and 20 move the content from {0, 0, 200, 150} inside the windoid, and the
    // windoid grows from {10, 10, 210, 160} by 4, 20, 4 and 4. The content keeps its place in the
    // window: 6 + 4 = 10 and -10 + 20 = 10.
    EXPECT_EQ(BoundsOf(*windoid.GetContentPart()), (TQRRect{4, 20, 204, 170}));
    EXPECT_EQ(BoundsOf(windoid), (TQRRect{6, -10, 214, 164}));

    // Without a skin the insets are zero and nothing moves.
    auto plain = Windoid(kGWLayerDeco, {10, 10, 210, 160});
    // The deco layer has no shadow, frame or title bar, so a change here could come only from the
    // skin.
    plain->SetSkinState(kGWZoomNormal);
    EXPECT_EQ(BoundsOf(*plain.Get()), (TQRRect{10, 10, 210, 160}));
    EXPECT_EQ(BoundsOf(*plain->GetContentPart()), (TQRRect{0, 0, 200, 150}));
}

// ---- Frame parts ---------------------------------------------------------------------------------

TEST_F(GWWindoidPartTest, FramePartsStackShadowResizerContentFrameSideBarTitleBar)
{
    const std::string shadow = kGWShadowAdornmentClassName;
    const std::string resizer = kGWResizerAdornmentClassName;
    const std::string controller = kGWWindowControllerPartClassName;
    const std::string content = kGWNodePartClassName;
    const std::string frame = kGWFrameAdornmentClassName;
    const std::string title = kGWTitleBarIconAdornmentClassName;
    struct TCase {
        int32 layer;
        // The expected children of a windoid that is not resizable, from the back to the front.
        std::vector<std::string> plain;
    };
    const TCase cases[] = {
        {kGWLayerDeco, {controller, content}},
        {kGWLayerTool, {controller, content}},
        {kGWLayerDocument, {shadow, controller, content, title}},
        {kGWLayerFloating, {shadow, controller, content, title}},
        {kGWLayerDialog, {shadow, controller, content, frame, title}},
        {kGWLayerMenu, {shadow, controller, content}},
    };
    for (const TCase& c : cases) {
        for (bool resizable : {false, true}) {
            auto windoid = Windoid(c.layer, {100, 100, 300, 250}, resizable);
            windoid->LayoutFrameParts();
            std::vector<std::string> expected = c.plain;
            // The resizer goes directly above the shadow, or to the very back where there is none.
            // A resizable deco windoid thus expects resizer, controller, content.
            if (resizable)
                expected.insert(expected.begin() + (expected[0] == shadow ? 1 : 0), resizer);
            EXPECT_EQ(ChildClasses(*windoid.Get()), expected) << c.layer << " " << resizable;
        }
    }
    auto sided = Windoid(kGWLayerDialog);
    // No LayoutFrameParts call follows: setting the side bar is enough to put the frame parts in
    // place.
    sided->SetHasSideBar(true);
    EXPECT_EQ(ChildClasses(*sided.Get()), (std::vector<std::string>{shadow, controller, content, frame,
                                                                     kGWSideBarAdornmentClassName, title}));
}

// Worked through: the title bar covers {99, 74, 301, 100}, and with the content that makes {99,
// 74, 301, 250}. Moved by 7 and grown by 16 it gives the shadow {90, 65, 324, 273}, which holds
// all the rest and so becomes the windoid's bounds.
TEST_F(GWWindoidPartTest, FittingGrowsTheWindoidAroundItsFramePartsWhileEveryChildKeepsItsPlace)
{
    auto windoid = Windoid(kGWLayerDocument, {100, 100, 300, 250});
    // Taken before the layout, to show that the windoid grows outwards while its content stays
    // still on the screen.
    const TQRRect content = FrameOf(*windoid.Get());
    windoid->LayoutFrameParts();
    EXPECT_EQ(FrameOf(*windoid.Get()), content);
    // The title bar 26 high and one wider on each side; the shadow around it moved by (7, 7)
    // and grown by 16.
    EXPECT_EQ(BoundsOf(*windoid.Get()), (TQRRect{100 - 1 - 9, 100 - 26 - 9, 300 + 1 + 23, 250 + 23}));
    TQRRect title = BoundsOf(*windoid->GetTitleBar());
    windoid->LocalToScreenRect(title);
    EXPECT_EQ(title, (TQRRect{content.left - 1, content.top - 26, content.right + 1, content.top}));

    // Child places are relative to the windoid, so they would shift if a second fitting moved its
    // origin. Fitting an already fitted windoid must change nothing.
    std::vector<TQRRect> before;
    for (uint32 i = 0; i < windoid->GetChildCount(); ++i)
        before.push_back(BoundsOf(*windoid->GetChildAt(i)));
    const TQRRect bounds = BoundsOf(*windoid.Get());
    windoid->FitToFrameParts(true);
    EXPECT_EQ(BoundsOf(*windoid.Get()), bounds);
    for (uint32 i = 0; i < windoid->GetChildCount(); ++i)
        EXPECT_EQ(BoundsOf(*windoid->GetChildAt(i)), before[i]) << i;
}

TEST_F(GWWindoidPartTest, TheFrameRectangleIsTheContentOnTheScreen)
{
    // Without frame parts the content fills the windoid; with them it lies inside. The frame
    // rectangle must mean the content in both cases.
    for (bool framed : {false, true}) {
        auto windoid = Windoid(kGWLayerDialog, {10, 10, 110, 90});
        if (framed)
            windoid->LayoutFrameParts();
        const TQRRect wanted = {400, 300, 600, 420};
        windoid->SetFrameRect(wanted, true, true);
        EXPECT_EQ(FrameOf(*windoid.Get()), wanted) << framed;
        // Left and top are the smaller coordinates.
        windoid->SetFrameRect({250, 230, 150, 130}, true, true);
        // The corners come in swapped, and the result is the same area in order: {150, 130, 250,
        // 230}.
        EXPECT_EQ(FrameOf(*windoid.Get()), (TQRRect{150, 130, 250, 230})) << framed;
        // The window lies at (100, 80) on the screen.
        TQRRect content = BoundsOf(*windoid->GetContentPart());
        TQRPoint origin;
        windoid->GetPosition(origin);
        // The windoid's position plus the content's offset inside it is a window coordinate: 150 -
        // 100 = 50 across and 130 - 80 = 50 down.
        EXPECT_EQ(origin.x + content.left, 150 - kWindowRect.left) << framed;
        EXPECT_EQ(origin.y + content.top, 130 - kWindowRect.top) << framed;
    }
}

// ---- Clicks and adornment requests -------------------------------------------------------------

TEST_F(GWWindoidPartTest, AClickOnTheContentMovesTheWindoidAsItsModeAndLayerSay)
{
    const uint32 alt = 1u << kQRModifierOption;
    for (int32 mode : {0, 1, 2}) {
        for (int32 layer : {kGWLayerDeco, kGWLayerDocument}) {
            for (bool withAlt : {false, true}) {
                auto windoid = Windoid(layer);
                windoid->SetClickMoveMode(mode);
                // Mode 0 never moves. Mode 1 moves any layer but deco on a plain click, and deco
                // with the modifier. Mode 2 needs the modifier on both layers.
                const bool moves = mode != 0 && ((mode == 1 && layer != kGWLayerDeco) || withAlt);
                const int32 answer = windoid->TakeClick({50, 50}, withAlt ? alt : 0);
                EXPECT_EQ(answer, moves ? kGWClickTaken : kGWClickNotTaken) << mode << layer << withAlt;
                // Stops the test on a wrong count, because the next lines take the front of the
                // queue.
                ASSERT_EQ(fQueue->queued.size(), moves ? 1u : 0u) << mode << layer << withAlt;
                if (moves) {
                    auto* tracker = dynamic_cast<TGWWindoidMoveTracker*>(fQueue->queued.front().get());
                    ASSERT_NE(tracker, nullptr);
                    EXPECT_EQ(tracker->GetWindoid(), windoid.Get());
                }
                // Each round counts from an empty queue.
                fQueue->queued.clear();
            }
        }
    }
    // Outside the content nothing moves.
    auto windoid = Windoid(kGWLayerDocument);
    // The windoid is 200 wide, so x = 250 lies beyond its content, though a plain click on a
    // document would move it.
    EXPECT_EQ(windoid->TakeClick({250, 50}, 0), kGWClickNotTaken);
    EXPECT_TRUE(fQueue->queued.empty());
}

TEST_F(GWWindoidPartTest, AdornmentRequestsResizeZoomCloseAndMove)
{
    auto windoid = Windoid(kGWLayerFloating, {100, 100, 300, 250}, true);
    windoid->Show(true, false);
    auto request = [&](int32 kind, int32 edges = 0) {
        TGWAdornmentRequest payload = {kind, edges, 250, 200, 0};
        // The payload lives on the stack for the length of the call. The answer says only that the
        // message was handled, not that it had an effect.
        return windoid->HandleMessage(kGWMsgAdornmentAction, nullptr, &payload);
    };
    EXPECT_TRUE(request(kGWAdornResize, 10));
    // A resize request changes no bounds by itself; it queues a tracker that carries the requested
    // edges.
    ASSERT_EQ(fQueue->queued.size(), 1u);
    auto* resize = dynamic_cast<TGWWindoidResizeTracker*>(fQueue->queued.front().get());
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->GetEdges(), 10);
    fQueue->queued.clear();

    // The order matters: restoring comes last, so the windoid must be back in its normal state,
    // shown and at its first bounds for the checks that follow.
    const std::pair<int32, int32> zooms[] = {
        {kGWAdornMinimize, kGWZoomMinimized}, {kGWAdornMaximize, kGWZoomMaximized}, {kGWAdornRestore, kGWZoomNormal}};
    for (const auto& [kind, state] : zooms) {
        EXPECT_TRUE(request(kind)) << kind;
        EXPECT_EQ(windoid->GetZoomState(), state) << kind;
    }
    EXPECT_TRUE(windoid->IsShownFlag()) << "the normal state shows it again";
    EXPECT_EQ(BoundsOf(*windoid.Get()), (TQRRect{100, 100, 300, 250}));

    EXPECT_TRUE(request(kGWAdornMove));
    ASSERT_EQ(fQueue->queued.size(), 1u);
    EXPECT_NE(dynamic_cast<TGWWindoidMoveTracker*>(fQueue->queued.front().get()), nullptr);
    fQueue->queued.clear();

    // Kinds past 5 and an empty payload are answered and ignored.
    EXPECT_TRUE(request(6));
    // A missing payload counts as handled too, and must leave the queue and the zoom state alone.
    EXPECT_TRUE(windoid->HandleMessage(kGWMsgAdornmentAction, nullptr, nullptr));
    EXPECT_TRUE(fQueue->queued.empty());
    EXPECT_EQ(windoid->GetZoomState(), kGWZoomNormal);

    // Without an owner the close box hides.
    EXPECT_TRUE(request(kGWAdornClose));
    EXPECT_FALSE(windoid->IsShownFlag());

    // The same resize request as above, so only the resizable flag can make the difference.
    auto fixed = Windoid(kGWLayerFloating, {100, 100, 300, 250}, false);
    TGWAdornmentRequest payload = {kGWAdornResize, 10, 250, 200, 0};
    EXPECT_TRUE(fixed->HandleMessage(kGWMsgAdornmentAction, nullptr, &payload));
    EXPECT_TRUE(fQueue->queued.empty()) << "a windoid that is not resizable";
}

TEST_F(GWWindoidPartTest, AMoveTrackerMovesTheWindoidWithTheMouse)
{
    auto windoid = Windoid(kGWLayerFloating, {100, 100, 300, 250});
    const TQRRect frame = FrameOf(*windoid.Get());
    // Driven directly instead of through the queue, so the test supplies the mouse points itself.
    TGWWindoidMoveTracker tracker(windoid.Get(), {10, 10});
    TQRPoint anchor = {200, 200};
    TQRPoint previous = anchor;
    TQRPoint current = anchor;
    // The begin phase has all three points equal, so the tracker starts with no movement.
    tracker.TrackMouse(kGWTrackBegin, anchor, previous, current, true);
    // From (200, 200) to (230, 215) is a move of (30, 15), which the frame must follow exactly.
    current = {230, 215};
    tracker.TrackMouse(kGWTrackMove, anchor, previous, current, true);
    TQRRect moved = frame;
    moved.Offset(30, 15);
    EXPECT_EQ(FrameOf(*windoid.Get()), moved);
}

// ---- Showing ---------------------------------------------------------------------------------------

TEST_F(GWWindoidPartTest, TheFirstShowPlacesTheWindoidOnceAndShowingWithActivationBringsItForward)
{
    // Added first, so it starts behind the other one, and only showing with activation may change
    // that.
    auto back = Windoid<TCountingWindoid>(kGWLayerFloating);
    auto front = Windoid<TCountingWindoid>(kGWLayerFloating);
    // Shown, hidden and shown again: the second show must not place the windoid anew, or it would
    // lose its position.
    back->Show(true, false);
    back->Show(false, false);
    back->Show(true, false);
    EXPECT_EQ(back->placements, 1);
    EXPECT_FALSE(back->IsFrontmost());
    back->Show(true, true);
    EXPECT_TRUE(back->IsFrontmost());
    EXPECT_EQ(front->placements, 0);

    // The part interface's hide goes through the windoid's show, which keeps a document
    // windoid hidden.
    auto document = Windoid(kGWLayerDocument);
    document->Show(true, false);
    document->SetShown(false, false);
    EXPECT_FALSE(document->IsShownFlag());
    // The document comes back through SyncVisibility alone, with no further Show.
    document->SyncVisibility();
    EXPECT_TRUE(document->IsShownFlag());
}

TEST_F(GWWindoidPartTest, ADocumentShownWhileDocumentsAreMaximizedBecomesTheVisibleOne)
{
    // This state is global and the fixture does not reset it, so the test turns it off again at
    // the end.
    GWSetDocumentWindoidsMaximized(true, nullptr);
    auto floating = Windoid(kGWLayerFloating);
    // A floating windoid must not become the maximized document, even when it is the only one
    // shown.
    floating->Show(true, false);
    EXPECT_EQ(GWGetMaximizedDocumentWindoid(0), nullptr);
    auto document = Windoid(kGWLayerDocument);
    document->Show(true, false);
    EXPECT_EQ(GWGetMaximizedDocumentWindoid(0), document.Get());
    // The test's own pointer still refers to the windoid, so closing it, and not the last release,
    // is what must clear the maximized document.
    document->Close();
    EXPECT_EQ(GWGetMaximizedDocumentWindoid(0), nullptr) << "a destroyed windoid is not kept";
    GWSetDocumentWindoidsMaximized(false, nullptr);
    EXPECT_FALSE(GWAreDocumentWindoidsMaximized());
}

// ---- Rendering into an offscreen -----------------------------------------------------------------

TEST_F(GWWindoidPartTest, RenderingGivesAPictureTransparentOutsideTheWindoid)
{
    auto windoid = Windoid(kGWLayerDocument, {40, 60, 140, 140});
    windoid->LayoutFrameParts();
    TQRCountedPtr<TFillPart> fill;
    fill.Adopt(new TFillPart);
    // The size of the content. The child is placed in the content's coordinates, not the
    // windoid's: otherwise it would colour the picture's (0, 0), which has to stay transparent.
    fill->SetBounds({0, 0, 100, 80}, false, false);
    fill->probe = windoid.Get();
    windoid->AddChild(fill.Get());
    windoid->Show(true, false);
    const TQRRect bounds = BoundsOf(*windoid.Get());
    const TQRRect content = BoundsOf(*windoid->GetContentPart());

    TQRCountedPtr<TQROffscreen> picture;
    windoid->RenderToOffscreen(false, picture);
    ASSERT_TRUE(picture);
    TQRPixelColor pixel = {};
    picture->GetPixel(0, 0, pixel);
    EXPECT_EQ(pixel.alpha, 0) << "the shadow's corner";
    // The middle of the content, moved by the content's offset because this picture starts at the
    // windoid's top-left corner, shadow included.
    picture->GetPixel(content.left + 50, content.top + 40, pixel);
    EXPECT_EQ(pixel.red, 255);
    EXPECT_EQ(pixel.alpha, 255);
    EXPECT_FALSE(fill->contributed) << "no regions while it renders";
    EXPECT_FALSE(windoid->IsRenderingOffscreen());
    EXPECT_EQ(BoundsOf(*windoid.Get()), bounds);

    // Without the shadow the picture is the rest, the content one solid block.
    windoid->RenderToOffscreen(true, picture);
    ASSERT_TRUE(picture);
    TQRRect title = BoundsOf(*windoid->GetTitleBar());
    // Without the shadow the picture spans the title bar and the content: 102 wide, and 26 + 80 =
    // 106 high.
    EXPECT_EQ(picture->GetWidth(), title.Width());
    EXPECT_EQ(picture->GetHeight(), content.bottom - title.top);
    // The picture now starts at the title bar's corner, so the content's offset is (1, 26) and its
    // middle is at (51, 66). No red there shows that the fill was not drawn.
    picture->GetPixel(content.left - title.left + 50, content.top - title.top + 40, pixel);
    EXPECT_EQ(pixel.red, 0);
    EXPECT_EQ(pixel.alpha, 255);
    // Rendering without the shadow must leave the shadow and the content shown as they were
    // before.
    EXPECT_TRUE(windoid->GetShadow()->IsShownFlag());
    EXPECT_TRUE(windoid->GetContentPart()->IsShownFlag());
}

TEST_F(GWWindoidPartTest, ARenderingThatFailsPutsEverythingBack)
{
    auto windoid = Windoid(kGWLayerDocument, {40, 60, 140, 140});
    windoid->LayoutFrameParts();
    windoid->Show(true, false);
    const TQRRect bounds = BoundsOf(*windoid.Get());
    int32 failures = 0;
    // Makes the first allocation fail, then the second and so on, so that each point where the
    // rendering needs memory is tried in turn. The limit of 200 only keeps the loop finite.
    for (uint32 nth = 1; nth < 200; ++nth) {
        // A new pointer for each round, so that a picture from an earlier one cannot hide a
        // missing result.
        TQRCountedPtr<TQROffscreen> picture;
        QRMemMgr::FailAllocation(nth);
        bool failed = false;
        try {
            windoid->RenderToOffscreen(true, picture);
        } catch (const TQRException&) {
            failed = true;
        }
        // Read before the hook is disarmed; the checks after that run with allocation working
        // again.
        const bool hookFired = QRMemMgr::AllocationFailed();
        QRMemMgr::FailAllocation(0);
        // The rendering finished with fewer than nth allocations, so there are no failure points
        // left to try.
        if (!hookFired)
            break;
        failures += failed ? 1 : 0;
        EXPECT_FALSE(windoid->IsRenderingOffscreen()) << nth;
        EXPECT_FALSE(TGWLayerDrawingState::IsHeld()) << nth;
        EXPECT_EQ(BoundsOf(*windoid.Get()), bounds) << nth;
        EXPECT_TRUE(windoid->GetShadow()->IsShownFlag()) << nth;
        EXPECT_TRUE(windoid->GetContentPart()->IsShownFlag()) << nth;
        // A failed allocation need not end in an exception, but a picture must be there exactly
        // when none was thrown.
        EXPECT_EQ(bool(picture), !failed) << nth;
    }
    // Guards against an empty pass, in which no allocation failure ever reached the caller.
    EXPECT_GT(failures, 0);
}

// ---- Shared windoids -----------------------------------------------------------------------------

TEST_F(GWWindoidPartTest, MembersOfAFamilyShareOnePlace)
{
    auto first = Shared('tbar', {10, 10, 110, 60});
    auto second = Shared('tbar', {200, 200, 240, 300});
    auto other = Shared('othr', {300, 20, 350, 70});
    // A reference to the whole vector stays valid when it grows; one to an element might not, so
    // the elements are indexed afresh each time.
    std::vector<TGWSharedWindoidState>& states = GWSharedWindoidStates();

    // Never shown, then hidden: no record.
    first->Show(false, false);
    EXPECT_TRUE(states.empty());

    first->Show(true, false);
    ASSERT_EQ(states.size(), 1u);
    // Moves a shown member without touching the record; only hiding it below stores the new place.
    first->SetPosition({50, 60}, false, false);
    first->Show(true, false);
    EXPECT_EQ(states[0].position, (TQRPoint{10, 10})) << "showing a shown member changes nothing";
    first->Show(false, false);
    EXPECT_EQ(states[0].position, (TQRPoint{50, 60}));
    // Hiding a member twice must not disturb the record, which the next show reads.
    first->Show(false, false);

    second->Show(true, false);
    // The height and width stay 100 and 40, so only the top-left corner comes from the record left
    // by the first member.
    EXPECT_EQ(BoundsOf(*second.Get()), (TQRRect{50, 60, 90, 160})) << "its own size at the family's place";

    // Its family has no record yet, so it keeps its own place and adds a second record without
    // changing the first.
    other->Show(true, false);
    EXPECT_EQ(BoundsOf(*other.Get()), (TQRRect{300, 20, 350, 70}));
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].position, (TQRPoint{50, 60}));

    // A hidden member's state is the family's latest place.
    states[0].position = {5, 6};
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    first->WriteState(stream);
    // The hidden member takes the position (5, 6) from the record and keeps its own size of 100 by
    // 50.
    EXPECT_EQ(BoundsOf(*first.Get()), (TQRRect{5, 6, 105, 56}));
    // A shown one writes its own into the record first.
    second->WriteState(stream);
    // The second member is still shown at (50, 60), so its place replaces the (5, 6) in the
    // record.
    EXPECT_EQ(states[0].position, (TQRPoint{50, 60}));
}

TEST_F(GWWindoidPartTest, ARecordThatCannotBeAddedLeavesNoneAndReportsNothing)
{
    auto windoid = Shared('tbar', {10, 10, 110, 60});
    // Marked as placed, because hiding a windoid that was never shown adds no record and the
    // allocation would not be reached.
    windoid->SetPlaced(true);
    // The fixture left the vector without storage, so adding the first record has to allocate, and
    // that is the call that fails.
    QRMemMgr::FailAllocation(1, true);
    EXPECT_NO_THROW(windoid->SyncSharedState(false, true));
    QRMemMgr::FailAllocation(0);
    EXPECT_TRUE(GWSharedWindoidStates().empty());
    // The same call succeeds once memory is available, so the earlier failure left nothing behind
    // that blocks it.
    windoid->SyncSharedState(false, true);
    EXPECT_EQ(GWSharedWindoidStates().size(), 1u);
}

// ---- Registration ----------------------------------------------------------------------------------

TEST_F(GWWindoidPartTest, WindoidClassesAreRegisteredAndTheWindowNameHasAWindoidSubstitute)
{
    TTree plain = ReadPartText(WindoidText("  WinL tool\n"));
    EXPECT_STREQ(plain->GetClassName(), kGWWindoidPartClassName);
    TTree shared = ReadPartText(WindoidText("  WinL tool\n  Faml tbar\n", kGWSharedWindoidPartClassName));
    auto* member = dynamic_cast<TGWSharedWindoidPart*>(shared.Get());
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetFamily(), TQRFourCC('tbar'));
    EXPECT_NE(WrittenPart(*member).find("Faml tbar"), std::string::npos);

    TQRArray<TGWPartRegistrar*> registrars;
    registrars.SetGrowth(2);
    TGWPartRegistry::FindAll(TQRString255("TGWWindow"), registrars);
    // One name has two registrars, found in this order: the real window class, then the windoid
    // that can stand in for it.
    ASSERT_EQ(registrars.GetCount(), 2u);
    EXPECT_TRUE(registrars[0]->IsCreatable());
    EXPECT_TRUE(registrars[1]->IsSubstitute());
    EXPECT_FALSE(registrars[1]->IsCreatable());
    TQRCountedPtr<TGWLeafPart> made;
    // The substitute is not marked creatable, yet its create function works and gives a windoid.
    registrars[1]->GetCreateFunction()(made);
    EXPECT_NE(dynamic_cast<TGWWindoidPart*>(made.Get()), nullptr);
    made->Detach();
}

} // namespace
