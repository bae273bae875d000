// The wheel in the layer window: a scripted turn reaches the part under the mouse in the
// frontmost windoid there, through the application, and a scroll part inside scrolls by it;
// its linked bar follows. The windoids are read from a part stream, as the program's are.
#include "GWLayerWindowFixture.h"
#include "GWPartRegistry.h"
#include "GWPartStreamSupport.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "GWWindoidAdornments.h"
#include "GWWindoidPart.h"
#include "QRScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

class GWScrollWindoidTest : public TLayerWindowTest {
protected:
    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
    }
    void TearDown() override
    {
        fWindoids.clear();
        TLayerWindowTest::TearDown();
        TGWPartRegistry::Reset();
    }

    // A floating windoid of the bounds, read from a stream and brought to the front, holding a
    // scroll part over tall content, with a vertical bar beside it linked both ways; framed, in
    // its content part, under its frame parts.
    struct TScrolled {
        TQRCountedPtr<TGWScrollPart> scroll;
        TQRCountedPtr<TGWScrollbarPart> bar;
    };
    TScrolled Windoid(const TQRRect& bounds, bool framed = false)
    {
        const std::string text = std::string("PCls {\n ClsN \"TGWWindoidPart\"\n PExt ''''\n") +
                                 " RClN \"TGWWindoidPart\"\n Wind {\n  PPsT " + std::to_string(bounds.left) + "," +
                                 std::to_string(bounds.top) + "\n  PSzT " + std::to_string(bounds.Width()) + "," +
                                 std::to_string(bounds.Height()) +
                                 "\n  CInN 0\n  WInf {\n   IniV 1\n   }\n  WinL flot\n  WVrs 1\n" +
                                 (framed ? "  HFrm 1\n  Ador 1\n" : "") + "  }\n }\n";
        fWindoids.push_back(ReadPartText(text));
        auto* windoid = dynamic_cast<TGWWindoidPart*>(fWindoids.back().Get());
        EXPECT_TRUE(windoid);
        if (!windoid)
            return {};
        // The first showing places a windoid as it likes; the test wants it where it said.
        windoid->Show(true, true);
        windoid->SetBounds(bounds, false, false);
        TScrolled made;
        const TQRFourCC scrollID = 'scr0' + TQRFourCC(fWindoids.size());
        const TQRFourCC barID = 'bar0' + TQRFourCC(fWindoids.size());
        TGWNodePart& parent = framed ? *windoid->GetContentPart() : *windoid;
        made.scroll = Add<TGWScrollPart>(parent, {10, 30, 150, 130}, scrollID);
        Add<TGWLeafPart>(*made.scroll.Get(), {0, 0, 140, 1000}, 0);
        made.bar = Add<TGWScrollbarPart>(parent, {150, 30, 166, 130}, barID);
        Link(made.scroll->GetLinkedParts(), barID);
        Link(made.bar->GetLinkedParts(), scrollID);
        made.scroll->UpdateContentBounds(true);
        return made;
    }
    template <class TPart>
    static TQRCountedPtr<TPart> Add(TGWNodePart& parent, const TQRRect& bounds, TQRFourCC id)
    {
        TQRCountedPtr<TPart> part;
        part.Adopt(new TPart);
        part->SetID(id);
        part->SetBounds(bounds, false, false);
        parent.AddChild(part.Get());
        return part;
    }
    static void Link(TGWPartSupport& support, TQRFourCC id)
    {
        TQRArray<TQRFourCC> list;
        list.SetGrowth(4);
        list.Append(id);
        support.Assign(list);
    }
    static TQRPoint Screen(TGWLeafPart& part, TQRPoint local)
    {
        part.LocalToScreenPoint(local);
        return local;
    }

    // Each read windoid is detached when the test ends.
    std::vector<TTree> fWindoids;
};

TEST_F(GWScrollWindoidTest, TheWheelScrollsThePartUnderTheMouseInTheFrontmostWindoid)
{
    TScrolled back = Windoid({100, 100, 300, 260});
    TScrolled front = Windoid({180, 120, 380, 280});
    ASSERT_TRUE(back.scroll && front.scroll);
    Redraw();
    // Where the two scroll parts overlap on the screen, and where only the back one lies.
    const TQRPoint both = Screen(*front.scroll.Get(), {20, 40});
    const TQRPoint backOnly = Screen(*back.scroll.Get(), {20, 40});
    TQRPoint inBack = both;
    back.scroll->ScreenToLocalPoint(inBack);
    TQRRect backBounds;
    back.scroll->GetBounds(backBounds);
    ASSERT_TRUE(backBounds.Contains(inBack)) << inBack.x << "," << inBack.y;
    struct TCase {
        TQRPoint at;
        int32 notches;
        int32 front, back;  // the positions after it
    };
    const TCase cases[] = {
        {both, -3, 120, 0},  // the frontmost windoid's part, 40 a notch
        {backOnly, -1, 120, 40},
        {both, 1, 80, 40},
        {{700, 500}, -5, 80, 40},  // the desktop: nothing
    };
    for (const TCase& c : cases) {
        RunScript(Script().Move(c.at.x, c.at.y).Wheel(c.notches).Settle());
        EXPECT_EQ(front.scroll->GetScrollPosition().y, c.front) << c.at.x << "," << c.at.y;
        EXPECT_EQ(back.scroll->GetScrollPosition().y, c.back) << c.at.x << "," << c.at.y;
    }
    // The bars followed their parts.
    EXPECT_EQ(front.bar->GetCurrentValue(), 80);
    EXPECT_EQ(back.bar->GetCurrentValue(), 40);
}

TEST_F(GWScrollWindoidTest, AFramedWindoidsBevelLeavesTheWheelToThePartsInside)
{
    TScrolled framed = Windoid({100, 100, 300, 260}, true);
    ASSERT_TRUE(framed.scroll);
    // The frame lies over the content: above it in the windoid's children, and as large.
    TGWWindoidPart& windoid = *dynamic_cast<TGWWindoidPart*>(fWindoids.back().Get());
    std::vector<std::string> classes;
    for (uint32 i = 0; i < windoid.GetChildCount(); ++i)
        classes.emplace_back(windoid.GetChildAt(i)->GetClassName());
    const auto content = std::find(classes.begin(), classes.end(), windoid.GetContentPart()->GetClassName());
    ASSERT_NE(std::find(content, classes.end(), kGWFrameAdornmentClassName), classes.end());
    Redraw();
    const TQRPoint inside = Screen(*framed.scroll.Get(), {20, 40});
    RunScript(Script().Move(inside.x, inside.y).Wheel(-2).Settle());
    EXPECT_EQ(framed.scroll->GetScrollPosition().y, 80) << "the frame over the content does not take it";
    EXPECT_EQ(framed.bar->GetCurrentValue(), 80);
}

TEST_F(GWScrollWindoidTest, WhileAWindoidRunsModallyOnlyItTakesTheWheel)
{
    TScrolled back = Windoid({100, 100, 300, 260});
    TScrolled front = Windoid({400, 120, 600, 280});
    ASSERT_TRUE(back.scroll && front.scroll);
    Redraw();
    fLayer->SetModalPart(fWindoids.back().Get());
    const TQRPoint inBack = Screen(*back.scroll.Get(), {20, 40});
    const TQRPoint inFront = Screen(*front.scroll.Get(), {20, 40});
    RunScript(Script().Move(inBack.x, inBack.y).Wheel(-2).Settle());
    EXPECT_EQ(back.scroll->GetScrollPosition().y, 0) << "the part behind the modal windoid stays";
    RunScript(Script().Move(inFront.x, inFront.y).Wheel(-2).Settle());
    EXPECT_EQ(front.scroll->GetScrollPosition().y, 80);
    fLayer->ClearModalPart();
    RunScript(Script().Move(inBack.x, inBack.y).Wheel(-1).Settle());
    EXPECT_EQ(back.scroll->GetScrollPosition().y, 40);
}

} // namespace
