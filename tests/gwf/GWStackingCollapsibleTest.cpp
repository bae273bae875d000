// Stacking parts and collapsible parts: the column and its size, streams that restack once and
// keep their tags, the area a removed child leaves, the header's layout, clicks that open and
// close, the reveal request, the column position and the selection.
#include "GWCollapsiblePart.h"
#include "GWContainerTestSupport.h"
#include "GWPartStreamSupport.h"
#include "GWStackingPart.h"
#include "QRFontSpec.h"
#include "QRPort.h"

#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

using namespace GWTest;

namespace {

int32 gRestacks = 0;

// Counts its restacks; read through the registry in the stacking part's place.
class TCountingStack final : public TGWStackingPart {
public:
    static void Create(TQRCountedPtr<TCountingStack>& out) { out.Adopt(new TCountingStack); }
    void Restack() override
    {
        if (!IsRestackSuspended())
            ++gRestacks;
        TGWStackingPart::Restack();
    }
};

class GWStackingPartTest : public TContainerTest {
protected:
    // A stack in the window at (10, 20) with three children 40 wide, of heights 10, 20, 30.
    TQRCountedPtr<TGWStackingPart> Stack(std::vector<TQRCountedPtr<TGWLeafPart>>& children)
    {
        TQRCountedPtr<TGWStackingPart> stack;
        TGWStackingPart::New(stack);
        stack->SetFillParentWidth(false);
        stack->SetBounds({10, 20, 50, 30}, false, false);
        fWindow->AddChild(stack.Get());
        for (int32 h : {10, 20, 30})
            children.push_back(Add(*stack.Get(), {0, 0, 40, h}));
        return stack;
    }
};

class GWCollapsiblePartTest : public TContainerTest {
protected:
    TQRCountedPtr<TGWCollapsiblePart> Collapsible(TGWNodePart& parent, const char* title, bool withContent)
    {
        TQRCountedPtr<TGWCollapsiblePart> part;
        TGWCollapsiblePart::New(part);
        part->SetFillParentWidth(false);
        parent.AddChild(part.Get());
        TQRCountedPtr<TGWLeafPart> content;
        if (withContent) {
            content.Adopt(new TGWLeafPart);
            content->SetBounds({0, 0, 120, 40}, false, false);
        }
        part->Setup(TQRString255(title), content.Get(), kGWExpanded);
        return part;
    }
    static TQRPoint IconPoint(TGWCollapsiblePart& part)
    {
        return part.GetIconRect().GetCenter();
    }
};

} // namespace

// ---- Stacking --------------------------------------------------------------------------------

// Children of heights 10, 20 and 30 with the gap 2 sit at 2, 14 and 36 in a part 68 high; a
// hidden child takes no room, and adding a child again changes nothing.
TEST_F(GWStackingPartTest, ShownChildrenStackWithTheGapAndTheSizeHoldsThem)
{
    std::vector<TQRCountedPtr<TGWLeafPart>> children;
    auto stack = Stack(children);
    EXPECT_EQ(BoundsOf(*children[0].Get()), (TQRRect{0, 2, 40, 12}));
    EXPECT_EQ(BoundsOf(*children[1].Get()), (TQRRect{0, 14, 40, 34}));
    EXPECT_EQ(BoundsOf(*children[2].Get()), (TQRRect{0, 36, 40, 66}));
    EXPECT_EQ(BoundsOf(*stack.Get()), (TQRRect{10, 20, 50, 88}));

    stack->AddChild(children[0].Get());
    EXPECT_EQ(stack->GetChildAt(0), children[0].Get());
    EXPECT_EQ(stack->GetChildCount(), 3u);

    children[1]->SetShown(false, true);
    children[0]->SetSize({30, 10}, false, true);
    EXPECT_EQ(BoundsOf(*children[2].Get()), (TQRRect{0, 14, 40, 44}));
    EXPECT_EQ(BoundsOf(*stack.Get()), (TQRRect{10, 20, 50, 66}));

    stack->SetLeftMargin(5);
    EXPECT_EQ(BoundsOf(*children[0].Get()), (TQRRect{5, 2, 35, 12}));
    EXPECT_EQ(BoundsOf(*stack.Get()), (TQRRect{10, 20, 55, 66}));
}

// With fill parent width the column is at least as wide as its parent, and follows it.
TEST_F(GWStackingPartTest, FillParentWidthTakesTheParentsWidth)
{
    auto holder = Add<TGWNodePart>(*fWindow.Get(), {0, 0, 200, 150});
    TQRCountedPtr<TGWStackingPart> stack;
    TGWStackingPart::New(stack);
    holder->AddChild(stack.Get());
    Add(*stack.Get(), {0, 0, 40, 10});
    EXPECT_EQ(BoundsOf(*stack.Get()).Width(), 200);
    holder->SetBounds({0, 0, 260, 150}, false, true);
    EXPECT_EQ(BoundsOf(*stack.Get()).Width(), 260);
    stack->SetFillParentWidth(false);
    EXPECT_EQ(BoundsOf(*stack.Get()).Width(), 40);
}

// A stack read from a stream restacks once, after reading; 'Tree' is written only when on and
// reads back.
TEST_F(GWStackingPartTest, AReadStackRestacksOnceAndKeepsItsTreeLines)
{
    std::vector<TQRCountedPtr<TGWLeafPart>> children;
    auto stack = Stack(children);
    const std::string plain = WrittenPart(*stack.Get());
    EXPECT_EQ(plain.find("Tree"), std::string::npos);
    stack->SetTreeLines(true);
    const std::string text = WrittenPart(*stack.Get());
    ASSERT_NE(text.find("Tree"), std::string::npos);
    EXPECT_TRUE(QRWriteFuzzSeed("PartStreamFuzz", "stacking-tree-lines", text));

    GWRegisterSubstitute<TCountingStack>(kGWStackingPartClassName, true);
    TGWRegistryGuard guard(kGWStackingPartClassName, false);
    gRestacks = 0;
    TTree read = ReadPartText(text);
    ASSERT_TRUE(read);
    auto* copy = dynamic_cast<TCountingStack*>(read.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(gRestacks, 1);
    EXPECT_TRUE(copy->GetTreeLines());
    ASSERT_EQ(copy->GetChildCount(), 3u);
    EXPECT_EQ(BoundsOf(*copy->GetChildAt(2)), (TQRRect{0, 36, 40, 66}));
    const std::string again = WrittenPart(*copy);
    EXPECT_EQ(WrittenPart(*ReadPartText(again).Get()), again);
}

// Removing a child of a stack inside a stack invalidates the inner stack's old area in the
// window, the first ancestor that is no stacking part.
TEST_F(GWStackingPartTest, ARemovedChildsAreaIsInvalidatedAboveTheStacks)
{
    TQRCountedPtr<TGWStackingPart> outer;
    TGWStackingPart::New(outer);
    outer->SetFillParentWidth(false);
    outer->SetBounds({10, 20, 60, 30}, false, false);
    fWindow->AddChild(outer.Get());
    TQRCountedPtr<TGWStackingPart> inner;
    TGWStackingPart::New(inner);
    inner->SetFillParentWidth(false);
    outer->AddChild(inner.Get());
    Add(*inner.Get(), {0, 0, 40, 10});
    auto removed = Add(*inner.Get(), {0, 0, 40, 30});
    const TQRRect before = RootBoundsOf(*inner.Get());
    fWindow->invalidated.clear();
    inner->RemoveChild(removed.Get());
    EXPECT_NE(std::find(fWindow->invalidated.begin(), fWindow->invalidated.end(), before), fWindow->invalidated.end());
    EXPECT_EQ(BoundsOf(*inner.Get()).Height(), 14);
    EXPECT_EQ(BoundsOf(*outer.Get()).Height(), 18);
}

// ---- Collapsible -----------------------------------------------------------------------------

// The header's boxes from the disclosure image and the font: the icon and the title centred on
// the taller of the two, the header row 16 high.
TEST_F(GWCollapsiblePartTest, TheHeaderIsMeasuredFromTheImageAndTheFont)
{
    auto part = Collapsible(*fWindow.Get(), "Layers", true);
    TQRFontSpec font;
    font.SetStandardIndex(2);
    TQRFontInfo info;
    QRGetTextMetrics(font, info);
    const int32 fh = info.ascent + info.descent;
    const int32 h = std::max(9, fh);
    EXPECT_EQ(part->GetIconRect(), (TQRRect{0, h / 2 - 4, 9, h / 2 - 4 + 9}));
    const int32 tw = QRMeasureText(TQRString255("Layers"), font);
    EXPECT_EQ(part->GetTitleRect(), (TQRRect{11, h / 2 - fh / 2, 11 + tw, h / 2 - fh / 2 + fh}));
    TQRRect header;
    TQRRect title;
    part->GetHeaderRects(header, title);
    EXPECT_EQ(header.Height(), 16);
    EXPECT_EQ(header.right, 11 + tw);
    // The content lies below the header, and the part holds both.
    EXPECT_EQ(part->GetContentRect(), (TQRRect{0, header.bottom, 120, header.bottom + 40}));
    EXPECT_EQ(BoundsOf(*part.Get()).Height(), header.bottom + 40);

    part->LayoutHeader({0, 0, 200, 30});
    EXPECT_EQ(part->GetIconRect(), (TQRRect{2, 0, 16, 16}));
    EXPECT_EQ(part->GetTitleRect().left, 16);
    EXPECT_EQ(part->GetTitleRect().Width(), tw + 12);
}

// Clicks toggle only a collapsible part with content, on the icon or with a double click; the
// icon shows 11500 unless it can toggle.
TEST_F(GWCollapsiblePartTest, OnlyACollapsiblePartWithContentTogglesOnTheIconOrADoubleClick)
{
    struct TCase {
        bool content;
        bool collapsible;
        bool onIcon;
        int16 clicks;
        bool toggles;
        int16 image;
    };
    const TCase cases[] = {
        {true, true, true, 1, true, kGWDisclosureExpanded},   {true, true, false, 2, true, kGWDisclosureExpanded},
        {true, true, false, 1, false, kGWDisclosureExpanded}, {false, true, true, 1, false, kGWDisclosureNeutral},
        {false, true, false, 2, false, kGWDisclosureNeutral}, {true, false, true, 1, false, kGWDisclosureNeutral},
        {true, false, false, 2, false, kGWDisclosureNeutral},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content << c.collapsible << c.onIcon << c.clicks);
        auto part = Collapsible(*fWindow.Get(), "Section", c.content);
        part->SetCollapsible(c.collapsible);
        EXPECT_EQ(part->DisclosureImage(), c.image);
        const TQRPoint at = c.onIcon ? IconPoint(*part.Get()) : part->GetTitleRect().GetCenter();
        EXPECT_EQ(part->TakeClick(at, Clicks(c.clicks)), c.toggles ? kGWClickTaken : kGWClickNotTaken);
        EXPECT_EQ(part->GetState(), c.toggles ? kGWCollapsed : kGWExpanded);
        if (c.toggles) {
            EXPECT_EQ(part->DisclosureImage(), kGWDisclosureCollapsed);
            TQRCountedPtr<IGWPart> content;
            part->CopyContentPart(content);
            EXPECT_FALSE(content->GetLeafPart()->IsShownFlag());
            EXPECT_EQ(BoundsOf(*part.Get()).Height(), 16);
        }
        part->RemoveFromParent();
        part->Detach();
    }
}

// Expanding asks the handlers above to reveal the part, with its bounds in root coordinates;
// collapsing asks nothing.
TEST_F(GWCollapsiblePartTest, ExpandingAsksToRevealThePartInRootCoordinates)
{
    auto holder = HolderNode(*fWindow.Get(), {30, 40, 250, 200});
    auto part = Collapsible(*holder.Get(), "Details", true);
    part->SetPosition({5, 7}, false, false);
    EXPECT_EQ(part->TakeClick(IconPoint(*part.Get()), Clicks(1)), kGWClickTaken);
    EXPECT_EQ(holder->Count(kGWMsgRevealRect), 0);
    EXPECT_EQ(part->TakeClick(IconPoint(*part.Get()), Clicks(1)), kGWClickTaken);
    EXPECT_EQ(part->GetState(), kGWExpanded);
    ASSERT_EQ(holder->reveals.size(), 1u);
    EXPECT_EQ(holder->reveals[0], RootBoundsOf(*part.Get()));
    EXPECT_EQ(holder->reveals[0].left, 35);
    EXPECT_EQ(holder->reveals[0].top, 47);
}

// In the ruled styles the alternate part waits for a column position; once the handlers above
// give one it goes 5 pixels right of the column. Style 1 puts the content on the header row.
TEST_F(GWCollapsiblePartTest, TheAlternatePartWaitsForTheColumnInTheRuledStyles)
{
    auto holder = HolderNode(*fWindow.Get(), {0, 0, 300, 200});
    auto part = Collapsible(*holder.Get(), "Opacity", true);
    auto alternate = TQRCountedPtr<TGWLeafPart>();
    alternate.Adopt(new TGWLeafPart);
    alternate->SetBounds({0, 0, 30, 12}, false, false);
    part->SetHeaderStyle(kGWHeaderRuledColumn);
    part->SetAlternatePart(alternate.Get());
    part->SetState(kGWCollapsed, true);
    EXPECT_TRUE(part->IsAlternatePlacementPending());
    EXPECT_GT(holder->Count(kGWMsgColumnPosition), 0);

    TQRPoint screen = {80, 0};
    holder->LocalToScreenPoint(screen);
    holder->column = screen.x;
    part->SetHeaderStyle(kGWHeaderRuled);
    part->SetHeaderStyle(kGWHeaderRuledColumn);
    EXPECT_FALSE(part->IsAlternatePlacementPending());
    EXPECT_EQ(BoundsOf(*alternate.Get()).left, 85);
    TQRCountedPtr<IGWPart> content;
    part->CopyContentPart(content);
    TQRRect contentBounds;
    content->GetBoundsToParent(contentBounds);
    EXPECT_EQ(contentBounds.left, 80);
    // The ruled styles run the content rect to x 1000.
    EXPECT_EQ(part->GetContentRect().right, 1000);
}

// 'useC' takes the first child read as the content; 'colp' off is written and read back; the
// two tags of the part are kept across a round trip.
TEST_F(GWCollapsiblePartTest, TheStreamKeepsTheContentChoiceAndTheCollapsibleFlag)
{
    TQRCountedPtr<TGWCollapsiblePart> part;
    TGWCollapsiblePart::New(part);
    part->SetTitle(TQRString255("Stream"), false);
    Add(*part.Get(), {0, 0, 60, 30}, 'body');
    std::string text = WrittenPart(*part.Get());
    EXPECT_EQ(text.find("colp"), std::string::npos);
    const size_t useC = text.find("useC 0");
    ASSERT_NE(useC, std::string::npos) << text;
    text.replace(useC, 6, "useC 1");
    EXPECT_TRUE(QRWriteFuzzSeed("PartStreamFuzz", "collapsible-first-child", text));
    TTree read = ReadPartText(text);
    auto* copy = dynamic_cast<TGWCollapsiblePart*>(read.Get());
    ASSERT_NE(copy, nullptr);
    TQRCountedPtr<IGWPart> content;
    copy->CopyContentPart(content);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->GetID(), TQRFourCC('body'));
    EXPECT_TRUE(copy->GetTitle().Equals(TQRString255("Stream")));

    copy->SetCollapsible(false);
    const std::string off = WrittenPart(*copy);
    EXPECT_NE(off.find("colp 0"), std::string::npos) << off;
    TTree again = ReadPartText(off);
    EXPECT_FALSE(dynamic_cast<TGWCollapsiblePart*>(again.Get())->IsCollapsible());
    part->Detach();
}

// Clicks outside the icon flip a selectable part's selection; without Shift the owning list
// clears the others first. The list ignores indexes past its entries.
TEST_F(GWCollapsiblePartTest, SelectionFlipsAndTheListClearsTheOthersUnlessShiftIsHeld)
{
    TQRCountedPtr<TGWEditableCollapsibleListPart> list;
    TGWEditableCollapsibleListPart::New(list);
    fWindow->AddChild(list.Get());
    std::vector<TQRCountedPtr<TGWSelectableCollapsiblePart>> entries;
    for (const char* title : {"One", "Two", "Three"}) {
        TQRCountedPtr<TGWSelectableCollapsiblePart> entry;
        TGWSelectableCollapsiblePart::New(entry);
        list->AddChild(entry.Get());
        TQRCountedPtr<TGWLeafPart> content;
        content.Adopt(new TGWLeafPart);
        content->SetBounds({0, 0, 80, 20}, false, false);
        entry->Setup(TQRString255(title), content.Get(), kGWExpanded);
        list->AddEntry(entry.Get());
        entries.push_back(entry);
    }
    const uint32 shift = 1u << kQRModifierShift;
    const auto selected = [&] {
        std::vector<bool> out;
        for (auto& e : entries)
            out.push_back(e->IsSelected());
        return out;
    };
    const TQRPoint title = entries[0]->GetTitleRect().GetCenter();
    EXPECT_EQ(entries[0]->TakeClick(title, Clicks(1)), kGWClickTaken);
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, false}));
    entries[1]->TakeClick(title, Clicks(1));
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    entries[2]->TakeClick(title, Clicks(1) | shift);
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, true}));
    entries[2]->TakeClick(title, Clicks(1) | shift);
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    // The icon still opens and closes, leaving the selection alone.
    entries[1]->TakeClick(IconPoint(*entries[1].Get()), Clicks(1));
    EXPECT_EQ(entries[1]->GetState(), kGWCollapsed);
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    // No drag starts: the list answers no drag data.
    EXPECT_TRUE(fQueue->queued.empty());

    TQRCountedPtr<IGWPart> content;
    entries[2]->CopyContentPart(content);
    EXPECT_EQ(list->FindEntry(content.Get()), entries[2].Get());
    EXPECT_EQ(list->FindEntry(list.Get()), nullptr);
    list->ToggleEntry(2);
    EXPECT_EQ(entries[2]->GetState(), kGWCollapsed);
    list->SetEntryState(2, kGWExpanded);
    EXPECT_EQ(entries[2]->GetState(), kGWExpanded);
    list->ToggleEntry(3);
    list->SetEntryState(99, kGWCollapsed);
    EXPECT_EQ(entries[0]->GetState(), kGWExpanded);
    // The stacked entries follow the collapsed one.
    EXPECT_EQ(BoundsOf(*entries[2].Get()).top, BoundsOf(*entries[1].Get()).bottom + 2);
}
