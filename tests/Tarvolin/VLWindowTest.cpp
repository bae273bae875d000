// The resource document's window: loaded as its own class only by the document, what opening
// a file shows in it, how it grows to its types, where it is placed on the layer window, and
// how it ends.
#include "VLDocumentTestSupport.h"

#include "gwf/GWLayerWindowFixture.h"

#include "GWImagePart.h"
#include "GWListPart.h"
#include "GWPartRegistry.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "GWStaticTextPart.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace {

using namespace VLDocumentTest;

constexpr TQRFourCC kText = 'TEXT';

// Copies the title out of the fixed 255-character buffer, so the result stays valid after the
// window closes.
std::string TitleOf(TGWBaseWindow& window)
{
    TQRString255 title;
    window.CopyTitle(title);
    return title.Buffer();
}

int32 RowCount(TGWListPart* list)
{
    return list->GetRowCount();
}

// Fixture for the window tests. A test opens files through Open or WindowOf, which park the
// documents in fDocuments so that TearDown can close their windows. A test that draws or checks
// positions on the layer calls StartLayer first; the others run without a layer window.
class VLWindow : public TDocumentFixture {
protected:
    void SetUp() override
    {
        TDocumentFixture::SetUp();
        // What documents post reaches the application's queue.
        fApplication->owner->SetNextHandler(fApplication.get());
    }
    void TearDown() override
    {
        // The order matters: the windows close while their documents, the layer window and the
        // application from the base fixture still exist. Then the document references go, then the
        // layer if one was started, and the base fixture comes down last.
        for (auto& document : fDocuments)
            document->CloseAllWindows();
        fDocuments.clear();
        if (fLayer)
            GWTest::StopLayerWindow(fClient, fLayer);
        TDocumentFixture::TearDown();
    }
    TVLDocument& Open(const std::string& path)
    {
        // The returned reference is to the document, not to the vector's element. A later Open may
        // make the vector reallocate its counted pointers, but the document stays where it is.
        fDocuments.push_back(OpenDocument(path));
        return *fDocuments.back().Get();
    }
    TVLWindow& WindowOf(const std::string& path)
    {
        TVLWindow* window = Open(path).GetWindow();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // A file of the types, one resource each.
    std::string FileOfTypes(const std::string& leaf, int32 types)
    {
        std::vector<TFixtureResource> resources;
        // Builds the codes by adding to the last two characters of 'TY00': for t = 37, 3 goes to
        // the tens character and 7 to the units, giving 'TY37'. The codes are distinct and ascend
        // with t.
        for (int32 t = 0; t < types; ++t)
            resources.push_back({TQRFourCC('TY00' + ((t / 10) << 8) + t % 10), 1, "x"});
        return MakeFile(leaf, resources);
    }
    // Returns nothing because ASSERT_TRUE can only be used in a function returning void. A test
    // that needs the layer calls this before it opens documents, so that their windows come up on
    // it.
    void StartLayer()
    {
        const std::string failure = GWTest::StartLayerWindow(kQRInitialScreenMask, 0, fClient, fLayer);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    // Keeps opened documents alive for the whole test and is the list TearDown closes windows
    // from. A document held outside it must be closed by its test.
    std::vector<TQRCountedPtr<TVLDocument>> fDocuments;
    // Filled by StartLayer together with fLayer. A null fLayer means that no layer was started,
    // and TearDown then skips stopping it.
    std::unique_ptr<TQRPlatformWindow> fClient;
    TQRCountedPtr<TGWDesktopWindow> fLayer;
};

TEST_F(VLWindow, OnlyTheDocumentLoadsItsOwnClassAndTheFlagsComeBackAfterEveryLoad)
{
    // Reads the flags anew at each call, so the one expected value can be checked before a load,
    // after a successful load and after a failed one.
    auto flags = [] { return CreatableFlags(kVLWindowClassName); };
    const std::vector<bool> plain = {false, true};
    ASSERT_EQ(flags(), plain);

    TVLDocument& document = Open(MakeFile("sample.rsr", {{kText, 128, "a"}}));
    TVLWindow* window = document.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetClassName(), kVLWindowClassName);
    ASSERT_EQ(document.GetWindowCount(), 1u);
    EXPECT_EQ(document.GetWindowAt(0), window);
    EXPECT_EQ(window->GetOwner(), &document);
    EXPECT_EQ(&document.GetRoot(), &window->GetRoot()) << "the window holds the tree";
    for (uint32 i = 0; i < kVLStateImages.size(); ++i)
        EXPECT_NE(window->GetStateImage(i), nullptr) << i;
    for (uint32 i = 0; i < kVLAttributeImages.size(); ++i)
        EXPECT_NE(window->GetAttributeImage(i), nullptr) << i;
    EXPECT_EQ(flags(), plain);

    // Any other load of the resource makes a plain windoid.
    TQRCountedPtr<TGWLeafPart> other;
    TGWPartRegistry::LoadPart(kGWTypeWindow, kVLWindowID, &other, false);
    ASSERT_TRUE(other);
    EXPECT_EQ(dynamic_cast<TVLWindow*>(other.Get()), nullptr);
    EXPECT_NE(dynamic_cast<TGWWindoidPart*>(other.Get()), nullptr);
    // Closed here so that this extra window is gone from the test before the window count below is
    // taken as the baseline.
    static_cast<TGWWindoidPart*>(other.Get())->Close();

    // A file that cannot be opened leaves no window behind, and the flags as they were.
    const uint32 windows = GWCountBaseWindows();
    std::string damaged = At("damaged.rsr");
    QRResourceTest::WriteBytes(damaged, "not a resource file");
    EXPECT_THROW(OpenDocument(damaged), TQRException);
    EXPECT_EQ(GWCountBaseWindows(), windows);
    EXPECT_EQ(flags(), plain);
    // The one file counted is sample.rsr, whose document is still open; the damaged file must not
    // add a second.
    EXPECT_EQ(VLCountDocumentFiles(), 1u);
    EXPECT_TRUE(fApplication->queue.empty()) << "the document that was not made posts no close";
}

TEST_F(VLWindow, OpeningShowsTheTypesTheFirstTypesResourcesTheCountAndTheLock)
{
    // The resources are written out of order on purpose. 'BODY' stands fourth in the file but is
    // expected as the first type, so the resource list shows its single resource and not the two
    // of 'ICON' or the three of 'TEXT'.
    const std::string sample = MakeFile("sample.rsr", {{'ICON', 5, "i"},
                                                       {kText, 130, "c"},
                                                       {kText, 128, "a"},
                                                       {'BODY', 1, "b"},
                                                       {'ICON', 6, "j"},
                                                       {kText, 129, "b"}});
    const std::string locked = MakeFile("locked.rsr", {{kText, 1, "a"}});
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    const struct {
        const char* what;
        std::string path;
        int32 types;
        int32 firstTypeRows;
        int16 lockImage;
    } cases[] = {
        {"three types, 'BODY' first", sample, 3, 1, 0},
        {"no resources", MakeFile("empty.rsr", {}), 0, 0, 0},
        {"read-only", locked, 1, 1, kVLLockImage},
    };
    fAlerts.answers = {1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVLWindow& window = WindowOf(c.path);
        EXPECT_EQ(TitleOf(window), c.path);
        EXPECT_EQ(RowCount(window.GetTypeList()), c.types);
        // The file without resources is the edge case: with no row 0 to select, the type list has
        // no selection, GetSelectedType gives -1 and the resource list stays empty.
        EXPECT_EQ(window.GetTypeList()->IsRowSelected(0), c.types > 0);
        EXPECT_EQ(window.GetSelectedType(), c.types > 0 ? 0 : -1);
        EXPECT_EQ(RowCount(window.GetResourceList()), c.firstTypeRows);
        EXPECT_EQ(GWTest::Text(window.GetTypeCount()->GetText()), std::to_string(c.types));
        EXPECT_EQ(window.GetLockImage()->GetImageID(), c.lockImage);
        EXPECT_EQ(window.GetTargetHandler(), window.GetTypeList()) << "the type list takes the keys";
    }

    // A document made without a file has no path to show, so its window takes the title from the
    // document's own name text. It goes into fDocuments by hand because Open, which would do that,
    // needs a path.
    TQRCountedPtr<TVLDocument> untitled;
    TVLDocument::New(nullptr, untitled);
    fDocuments.push_back(untitled);
    TVLWindow& empty = *untitled->GetWindow();
    EXPECT_EQ(TitleOf(empty), GWTest::Text(untitled->GetNameText()));
    EXPECT_EQ(RowCount(empty.GetTypeList()), 0);
    EXPECT_EQ(GWTest::Text(empty.GetTypeCount()->GetText()), "0");
}

// Opening fills the resource list once, in its own order: the window it leaves must be a fixed
// point of the full removal and insertion sequence and of a revert, in bounds, bars and pixels.
TEST_F(VLWindow, OpeningLeavesTheListsAsTheFullRemoveAndInsertSequenceWould)
{
    StartLayer();
    std::vector<TFixtureResource> longType;
    for (int16 id = 1; id <= 60; ++id)
        longType.push_back({kText, id, "x"});
    longType.push_back({'ICON', 1, "i"});
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"no types", MakeFile("none.rsr", {})},
        {"one type", FileOfTypes("one.rsr", 1)},
        {"many types, the window grown", FileOfTypes("many.rsr", 40)},
        {"a first type whose list scrolls", MakeFile("long.rsr", longType)},
    };
    // Everything the comparison looks at: the bounds of each part, the values of the scroll bars
    // and scroll parts, and sampled pixels. The three vectors are filled in a fixed walking order,
    // so the defaulted equality also notices a part that was added, lost or moved in the tree.
    struct TState {
        std::vector<TQRRect> bounds;
        std::vector<int32> bars;
        std::vector<uint32> pixels;
        bool operator==(const TState&) const = default;
    };
    auto snapshot = [&](TVLWindow& window) {
        TState state;
        std::vector<TGWLeafPart*> parts = {&window};
        // A breadth-first walk that appends children to the vector it is running over. It has to
        // go by index, since push_back may reallocate and would invalidate iterators.
        for (size_t i = 0; i < parts.size(); ++i) {
            TQRRect bounds;
            parts[i]->GetBoundsToParent(bounds);
            state.bounds.push_back(bounds);
            // A scroll bar adds three numbers and a scroll part two, with no marker between them.
            // That is enough because both snapshots walk the same window, so equal trees give
            // equal sequences.
            if (auto* bar = dynamic_cast<TGWScrollbarPart*>(parts[i]))
                state.bars.insert(state.bars.end(), {bar->GetMinimum(), bar->GetMaximum(), bar->GetCurrentValue()});
            if (auto* scroll = dynamic_cast<TGWScrollPart*>(parts[i]))
                state.bars.insert(state.bars.end(), {scroll->GetScrollPosition().x, scroll->GetScrollPosition().y});
            if (auto* node = dynamic_cast<TGWNodePart*>(parts[i]))
                for (uint32 c = 0; c < node->GetChildCount(); ++c)
                    parts.push_back(node->GetChildAt(c));
        }
        // Repaints the whole layer before probing, so the pixels show what the parts would draw
        // now and do not depend on which areas the steps before had invalidated.
        fLayer->Invalidate();
        fLayer->DrawPending();
        TQRRect frame;
        window.GetFrameRect(frame);
        // Probes every third pixel both ways, about one in nine, which keeps the repeated
        // snapshots affordable.
        for (int32 y = frame.top; y < frame.bottom; y += 3)
            for (int32 x = frame.left; x < frame.right; x += 3) {
                // Off the screen (a grown window's foot) probes nothing, the same both times.
                uint32 rgb = 0;
                // A failed probe is stored as ~0u, which differs from a colour in the 0x00RRGGBB
                // form that the row tests below compare with, so a point off the screen is not
                // mistaken for black.
                state.pixels.push_back(fBackEnd->ProbePixel({x, y}, rgb) ? rgb : ~0u);
            }
        return state;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVLWindow& window = WindowOf(c.path);
        const TState opened = snapshot(window);
        TGWListPart* types = window.GetTypeList();
        TGWListPart* resources = window.GetResourceList();
        const int32 typeRows = types->GetRowCount();
        const int32 resourceRows = resources->GetRowCount();
        // A count of -1 takes the rows from 0 to the end. The same number is inserted again, and
        // since new rows come unselected, the first one has to be selected again to match the
        // state after opening.
        types->RemoveRows(0, -1, false);
        ASSERT_EQ(types->InsertRows(0, typeRows, false), 0);
        if (typeRows > 0)
            types->SetRowSelected(0, true, false);
        types->Invalidate();
        resources->RemoveRows(0, -1, true);
        // The second removal meets a list that is already empty and must leave it unharmed; with a
        // file without types both removals do.
        resources->RemoveRows(0, -1, false);
        ASSERT_EQ(resources->InsertRows(0, resourceRows, false), 0);
        resources->Invalidate();
        EXPECT_TRUE(snapshot(window) == opened);
        window.Revert();
        EXPECT_TRUE(snapshot(window) == opened) << "a revert shows the lists afresh";
        if (typeRows > 0) {
            // Clearing the selection and calling SelectType empties the resource list; selecting
            // row 0 and calling it again fills it from nothing. With no types there is no row to
            // do this with, hence the condition.
            types->SetRowSelected(0, false, false);
            window.SelectType();
            types->SetRowSelected(0, true, false);
            window.SelectType();
            EXPECT_TRUE(snapshot(window) == opened) << "the type chosen again into the emptied list";
        }
    }
}

TEST_F(VLWindow, SelectingATypeShowsItsResourcesAndNoSelectionEmptiesTheList)
{
    TVLWindow& window = WindowOf(
        MakeFile("types.rsr", {{'AAAA', 1, "a"}, {'BBBB', 1, "b"}, {'BBBB', 2, "c"}, {'BBBB', 3, "d"}}));
    ASSERT_EQ(RowCount(window.GetResourceList()), 1);
    // Selects a row of the old type's list first, so that the check after the switch can tell
    // whether a selection leaks from the old rows to the new ones.
    window.GetResourceList()->SetRowSelected(0, true, false);
    // SetRowSelected changes only the list; the window follows when SelectType is called. Row 0 is
    // not cleared here, yet clearing row 1 below leaves no selection at all, so the type list
    // keeps a single row selected.
    window.GetTypeList()->SetRowSelected(1, true, false);
    window.SelectType();
    EXPECT_EQ(window.GetSelectedType(), 1);
    EXPECT_EQ(RowCount(window.GetResourceList()), 3);
    EXPECT_FALSE(window.GetResourceList()->IsRowSelected(0)) << "the new rows come unselected";
    window.GetTypeList()->SetRowSelected(1, false, false);
    window.SelectType();
    EXPECT_EQ(window.GetSelectedType(), -1);
    EXPECT_EQ(RowCount(window.GetResourceList()), 0);
}

TEST_F(VLWindow, ManyTypesGrowTheWindowByWhatTheirRowsNeedBeyondTheirContainer)
{
    // Three rows are taken to fit the container, so this window gives the size without growth that
    // the larger one is measured against.
    TVLWindow& few = WindowOf(FileOfTypes("few.rsr", 3));
    TQRRect frame;
    few.GetFrameRect(frame);
    TQRPoint box;
    few.FindPartByID(kVLPartTypeBox)->GetSize(box);
    const int32 pitch = few.GetTypeList()->GetPitch();
    ASSERT_GT(pitch, 0);
    // Five rows more than fit whole, so growth is certain whatever the resource's sizes are. With
    // a box of 100 and a pitch of 16 this gives 6 + 5 = 11 types; their rows need 176, so the
    // window must grow by 76.
    const int32 types = box.y / pitch + 5;

    TVLWindow& many = WindowOf(FileOfTypes("many.rsr", types));
    TQRRect grown;
    many.GetFrameRect(grown);
    EXPECT_EQ(grown.Width(), frame.Width());
    EXPECT_EQ(grown.Height(), frame.Height() + pitch * types - box.y);
    TQRPoint grownBox;
    many.FindPartByID(kVLPartTypeBox)->GetSize(grownBox);
    EXPECT_EQ(grownBox.y, pitch * types) << "the container follows the window";
}

TEST_F(VLWindow, ALongResourceListScrollsInItsScrollPartAndItsBarFollows)
{
    StartLayer();
    std::vector<TFixtureResource> resources;
    for (int16 id = 1; id <= 60; ++id)
        resources.push_back({kText, id, "x"});
    TVLWindow& window = WindowOf(MakeFile("long.rsr", resources));
    TGWListPart* list = window.GetResourceList();
    // The parts are looked up by ID and then cast, so the assertions below fail both when a part
    // has the wrong class and when the resource gives the ID to something else.
    auto* scroll = dynamic_cast<TGWScrollPart*>(window.FindPartByID('RScr')->GetLeafPart());
    auto* bar = dynamic_cast<TGWScrollbarPart*>(window.FindPartByID('RBar')->GetLeafPart());
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(bar, nullptr);
    TQRPoint listSize, scrollSize;
    list->GetSize(listSize);
    scroll->GetSize(scrollSize);
    // The list part is as tall as its 60 rows and the scroll part shows a piece of it. With a
    // pitch of 16 and a scroll part 200 high, the list is 960 high and the bar runs to 760.
    EXPECT_EQ(listSize.y, 60 * list->GetPitch());
    ASSERT_GT(listSize.y, scrollSize.y);
    EXPECT_EQ(bar->GetMaximum(), listSize.y - scrollSize.y) << "the bar spans what lies outside";
    // Rows count from 0, so 59 is the last. Its lower edge is the list's lower edge, so revealing
    // it must scroll to the very end, and the bar's value must arrive at its maximum.
    list->RevealRow(59, false);
    EXPECT_EQ(scroll->GetScrollPosition().y, listSize.y - scrollSize.y) << "the last row is shown";
    EXPECT_EQ(bar->GetCurrentValue(), listSize.y - scrollSize.y);
}

TEST_F(VLWindow, WindowsStepAcrossTheLayerAndStartANewColumnWhereTheMonitorEnds)
{
    StartLayer();
    const std::string path = FileOfTypes("stagger.rsr", 1);
    TQRRect monitor;
    fLayer->GetMonitorRect(monitor, {0, 0});
    ASSERT_FALSE(monitor.IsEmpty());
    // The model of the placement that the loop runs beside the real windows: the first window at
    // (20, 80), each next one 15 right and 30 down. base holds the left edge of the next column,
    // which moves 30 right with each column.
    TQRPoint expected = {20, 80};
    int32 base = 50;
    bool newColumn = false;
    // Down the first column to the monitor's bottom, and two windows into the next.
    for (int32 i = 0; i < monitor.Height() / 30 + 2; ++i) {
        SCOPED_TRACE(i);
        TVLWindow& window = WindowOf(path);
        EXPECT_TRUE(window.IsShownFlag());
        TQRRect frame;
        window.GetFrameRect(frame);
        // With windows 300 high and a monitor bottom at 768, the window with i = 12 starts at 440
        // and ends at 740, which fits. The next would start at 470 and end at 770, so it goes to
        // (50, 80) and base becomes 80. The height comes from the window itself because the
        // resource decides it.
        if (expected.y + frame.Height() > monitor.bottom) {
            // The bottom right corner would leave the monitor: the next column, from the top.
            expected = {base, 80};
            base += 30;
            newColumn = true;
        }
        EXPECT_EQ((TQRPoint{frame.left, frame.top}), expected);
        expected = {expected.x + 15, expected.y + 30};
    }
    EXPECT_TRUE(newColumn) << "the windows reached the monitor's bottom";
}

TEST_F(VLWindow, ClosingTheWindowClosesTheEditorsKeepsTheirChangesAndClosesTheFile)
{
    auto* kind = new TTestDescriptor(kText);
    VLRegisterEditorDescriptors();
    std::string path = MakeFile("editor.rsr", {{kText, 128, "old"}});
    std::string before = QRResourceTest::ReadBytes(path);
    // Held in a local and not in fDocuments, because this test closes the document itself and
    // checks it to the end, after the window is gone.
    TQRCountedPtr<TVLDocument> document = OpenDocument(path);
    ASSERT_TRUE(document);
    document->RegisterOpenDocument();
    document->MakeWindows();
    // The window holds the tree, and entry is still read after Close, when the document has
    // already let go of its window. This reference keeps both alive until then.
    TQRCountedPtr<TVLWindow> window(document->GetWindow());
    EXPECT_TRUE(window->IsShownFlag());
    TVLDBResource* entry = FindEntry(document->GetRoot(), kText, 128);
    ASSERT_EQ(entry->OpenEditor(document.Get(), document->GetRoot().GetResourceFile(), kVLEditorOwn), kQRNoError);
    // The edit exists only in the editor at this point; nothing hands it to the entry before the
    // window closes.
    kind->last->Content() = "edited";
    kind->last->CountChange(31000);

    window->Close();
    EXPECT_EQ(document->GetWindow(), nullptr);
    EXPECT_EQ(entry->GetEditor(), nullptr);
    EXPECT_EQ(Bytes(entry->GetData(), entry->GetSize()), "edited") << "the editor's changes reach the entry";
    EXPECT_EQ(VLCountDocumentFiles(), 0u);
    // The entry now has the edited bytes in memory while the file keeps the old ones: closing the
    // window collects the changes but is not a save.
    EXPECT_EQ(QRResourceTest::ReadBytes(path), before) << "closing writes nothing";
    // The document closes once the posted command runs.
    ASSERT_FALSE(fApplication->queue.empty());
    // Closing the window does not unregister the document on the spot. It posts a command, so the
    // document stays registered until the queue has run.
    fApplication->RunQueue();
    EXPECT_FALSE(document->IsRegistered());
}

TEST_F(VLWindow, SizesShowBytesBelowTenKibibytesThenWholeUnitsWithTheirSuffix)
{
    // The cases sit on both sides of each step. Bytes run up to 10239, and 10240 is the first size
    // shown in K. Units are cut off, not rounded: (1 << 20) - 1 is one byte short of 1024K and
    // reads "1023K". The unit M starts at 1 << 20 and G at 1 << 30.
    const struct {
        int32 size;
        const char* text;
    } cases[] = {{0, "0"},         {10239, "10239"},      {10240, "10K"},         {20 * 1024, "20K"},
                 {(1 << 20) - 1, "1023K"}, {1 << 20, "1M"}, {(1 << 30) - 1, "1023M"}, {1 << 30, "1G"}};
    // The rows format with the suffixes their window read once: the same texts.
    TVLSizeSuffixes suffixes;
    VLLoadSizeSuffixes(suffixes);
    for (const auto& c : cases) {
        TQRHeapString text;
        VLFormatSize(c.size, text);
        EXPECT_EQ(GWTest::Text(text), c.text) << c.size;
        TQRHeapString read;
        VLFormatSize(c.size, suffixes, read);
        EXPECT_EQ(GWTest::Text(read), c.text) << c.size;
    }
}

TEST_F(VLWindow, TheListsMessagesSelectTypesOpenEditorsAndDropNewEntriesWhoseEditorsClosedEmpty)
{
    auto* kind = new TTestDescriptor('BBBB');
    VLRegisterEditorDescriptors();
    TVLDocument& document = Open(
        MakeFile("messages.rsr", {{'AAAA', 1, "a"}, {'BBBB', 1, "b"}, {'BBBB', 2, "c"}, {'BBBB', 3, "d"}}));
    TVLWindow& window = *document.GetWindow();
    TGWListPart* resources = window.GetResourceList();
    window.GetTypeList()->SetRowSelected(1, true, false);
    // The message from the type list does what the other tests do by calling SelectType: it reads
    // the list's selection and refills the resource list. A null payload is fine for it.
    EXPECT_TRUE(window.HandleMessage(kGWMsgActivated, window.GetTypeList(), nullptr));
    EXPECT_EQ(window.GetSelectedType(), 1);
    ASSERT_EQ(RowCount(resources), 3);
    // This message counts as handled although it brings neither a sender nor data.
    EXPECT_TRUE(window.HandleMessage(kVLMsgIgnored, nullptr, nullptr));

    TGWListNotification click;
    click.kind = kGWListDoubleClick;
    // Rows count from 0 and follow the IDs, so row 1 is 'BBBB' 2, the entry looked up below.
    click.row = 1;
    ASSERT_TRUE(window.HandleMessage(kGWMsgListRow, resources, &click));
    EXPECT_EQ(kind->opened, 1);
    EXPECT_NE(FindEntry(document.GetRoot(), 'BBBB', 2)->GetEditor(), nullptr) << "the double-clicked row";
    click.row = 7;
    // Row 7 lies outside the three rows, as after a click below the last one. The result is not
    // checked, only that no further editor was opened.
    window.HandleMessage(kGWMsgListRow, resources, &click);
    EXPECT_EQ(kind->opened, 1) << "no row, no editor";

    // A new entry without bytes goes with its row when its editor closes; one in the file stays.
    TVLDBNode* type = window.GetSelectedTypeNode();
    ASSERT_NE(type, nullptr);
    // An entry with no data and a size of 0, the state of a resource just created and never
    // filled.
    auto* fresh = new TVLDBResource('BBBB', 4, 4, 0, 0, nullptr, nullptr, false);
    type->AddChild(fresh);
    // Adding the node to the tree does not touch the list, so the matching row is inserted by
    // hand. Child 3 and row 3 must stay in step, because the list's rows stand for the type's
    // children.
    ASSERT_EQ(resources->InsertRows(3, 1, false), kQRNoError);
    TEditorLog log;
    // The same message goes out for an entry that came from the file and for the fresh one. Four
    // children and four rows must become three, with 'BBBB' 4 gone and 'BBBB' 1 kept.
    for (TVLDBResource* entry : {FindEntry(document.GetRoot(), 'BBBB', 1), fresh}) {
        TQRCountedPtr<TTestEditor> editor;
        editor.Adopt(new TTestEditor(*entry, log));
        EXPECT_TRUE(window.HandleMessage(kVLMsgEditorClosed, nullptr, editor.Get()));
    }
    EXPECT_EQ(type->CountChildren(), 3u);
    EXPECT_EQ(RowCount(resources), 3);
    EXPECT_EQ(FindEntry(document.GetRoot(), 'BBBB', 4), nullptr);
    EXPECT_NE(FindEntry(document.GetRoot(), 'BBBB', 1), nullptr);

    // Rows 0 and 2 leave a gap on purpose, so the result shows that selected rows are mapped one
    // by one to IDs 1 and 3, in row order.
    std::vector<TVLDBResource*> selected;
    resources->SetRowSelected(0, true, false);
    resources->SetRowSelected(2, true, false);
    window.GetSelectedEntries(selected);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0]->GetID(), 1);
    EXPECT_EQ(selected[1]->GetID(), 3);
}

TEST_F(VLWindow, RowsShowTypesCountsSizesStatesAttributesIdsAndNames)
{
    StartLayer();
    TVLDocument& document = Open(MakeFile("rows.rsr", {{'ICON', 5, "i"},
                                                       {'STR#', 128, "abc", "Greeting", 0x20 | 0x08},
                                                       {'STR#', 129, std::string(20 * 1024, 'x'), "Large", 0x40}}));
    TVLWindow& window = *document.GetWindow();
    // 'ICON' is the first row of the type list and 'STR#' the second. Selecting the second fills
    // the resource list with 128 in row 0 and 129 in row 1, the rows probed below.
    window.GetTypeList()->SetRowSelected(0, false, false);
    window.GetTypeList()->SetRowSelected(1, true, false);
    window.SelectType();
    FindEntry(document.GetRoot(), 'STR#', 128)->SetModified(true);
    fLayer->Invalidate();
    fLayer->DrawPending();
    // The pictures go to a folder beside the running test program, found through /proc/self/exe,
    // so the working directory does not matter. The folder is created before WriteShot needs it.
    fBackEnd->SetShotFolder((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots").string());
    std::filesystem::create_directories(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots");
    std::string failure;
    EXPECT_TRUE(fBackEnd->WriteShot("resource-window-rows", failure)) << failure;

    TGWListPart* resources = window.GetResourceList();
    const TQRRGB48& color = resources->GetBackColor();
    // Reduces the 16-bit channels to the 0x00RRGGBB form that ProbePixel returns by keeping the
    // high byte of each: 0x7777 becomes 0x77. The type rows are compared with this colour too, so
    // both lists have to share their background.
    const uint32 back = uint32(color.red >> 8) << 16 | uint32(color.green >> 8) << 8 | uint32(color.blue >> 8);
    auto pixel = [&](TGWListPart* list, int32 row, int32 x, int32 y) {
        TQRRect cell;
        list->GetRowRect(row, cell);
        TQRPoint point = {cell.left + x, cell.top + y};
        list->LocalToScreenPoint(point);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb));
        return rgb;
    };
    // Tells whether any pixel in the columns from left up to, but not including, right differs
    // from the background. The two topmost and two lowest pixel lines of the row are left out, so
    // that the lines along its edges do not count as content.
    auto inked = [&](TGWListPart* list, int32 row, int32 left, int32 right) {
        TQRRect cell;
        list->GetRowRect(row, cell);
        for (int32 x = left; x < right; ++x)
            for (int32 y = 2; y < cell.Height() - 2; ++y)
                if (pixel(list, row, x, y) != back)
                    return true;
        return false;
    };
    TQRRect cell;
    resources->GetRowRect(0, cell);
    const int32 middle = cell.Height() / 2;
    for (int32 row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_NE(pixel(resources, row, 24, middle), back) << "the frame's left side";
        EXPECT_NE(pixel(resources, row, 70, middle), back) << "the divider";
        EXPECT_TRUE(inked(resources, row, 72, 108)) << "the size";
        EXPECT_TRUE(inked(resources, row, 110, 166)) << "the id";
        EXPECT_TRUE(inked(resources, row, 172, 200)) << "the name";
    }
    // Only entry 128 was marked as modified, so the same columns must be inked in row 0 and blank
    // in row 1.
    EXPECT_TRUE(inked(resources, 0, 1, 23)) << "modified: the state image";
    EXPECT_FALSE(inked(resources, 1, 1, 23)) << "unmodified: no state image";
    // The attribute slots: 0x40 at 26, 0x20 at 44, 0x08 at 62.
    EXPECT_FALSE(inked(resources, 0, 26, 34));
    // Row 0 carries 0x20 | 0x08, so its slots at 44 and 62 are inked and the one at 26 is blank;
    // row 1 carries 0x40 and shows the reverse for 26 and 44. The range for the slot at 62 stops
    // before 69, because the divider at 70 would count as ink.
    EXPECT_TRUE(inked(resources, 0, 44, 52));
    EXPECT_TRUE(inked(resources, 0, 62, 69));
    EXPECT_TRUE(inked(resources, 1, 26, 34));
    EXPECT_FALSE(inked(resources, 1, 44, 52));
    TGWListPart* types = window.GetTypeList();
    for (int32 row : {0, 1}) {
        EXPECT_TRUE(inked(types, row, 16, 50)) << "the type's code, row " << row;
        EXPECT_TRUE(inked(types, row, 60, 70)) << "the count, row " << row;
    }

    // A row drawn in the ids' own font leaves the port's font as it found it, so that the next
    // row's size and name are not drawn in it.
    new TTestDescriptor('STR#');
    VLRegisterEditorDescriptors();
    TQRPortPtr port;
    // The rows are drawn straight into the back buffer's port by sending the list's draw message
    // by hand. That way the port's state can be set before one row and compared right after it.
    fLayer->GetBackBuffer()->CopyPort(port);
    for (TGWListPart* list : {types, resources}) {
        TQRFontSpec before;
        before.SetStandardIndex(0);
        port->SetFont(before);
        TGWListNotification row;
        row.kind = kGWListDrawRow;
        row.row = 1;
        row.port = port;
        list->GetRowRect(1, row.rect);
        // Three colours that differ from each other, so a value that was not restored, or was
        // restored from the wrong one, shows up in the comparisons after the row.
        const TQRRGB48 pen = {0x1111, 0x2222, 0x3333}, fill = {0x4444, 0x5555, 0x6666}, erase = {0x7777, 0x8888, 0x9999};
        port->SetPenColor(pen);
        port->SetFillColor(fill);
        port->SetBackColor(erase);
        TQRRect clip;
        port->GetClipBounds(clip);
        ASSERT_TRUE(window.HandleMessage(kGWMsgListRow, list, &row));
        const char* what = list == types ? "a type row" : "a resource row";
        TQRFontSpec after;
        port->GetFont(after);
        EXPECT_EQ(after.GetStandardIndex(), 0) << what;
        // Nor its colours and clip, which the list's next row and its erase go on with.
        TQRRGB48 kept;
        port->GetPenColor(kept);
        EXPECT_EQ(kept, pen) << what;
        port->GetFillColor(kept);
        EXPECT_EQ(kept, fill) << what;
        port->GetBackColor(kept);
        EXPECT_EQ(kept, erase) << what;
        TQRRect clipAfter;
        port->GetClipBounds(clipAfter);
        EXPECT_EQ(clipAfter, clip) << what;
    }
}

// A save takes new bytes into rows that nothing else redraws: the shown size and the state image
// must follow it at once.
TEST_F(VLWindow, ASaveRedrawsTheSizesAndStatesOfItsRows)
{
    // The layer is needed because this test judges the redraw by pixels on the screen.
    StartLayer();
    TVLDocument& document = Open(MakeFile("saved.rsr", {{'STR#', 128, "abc", "Greeting"}}));
    TVLWindow& window = *document.GetWindow();
    TVLDBResource* entry = FindEntry(document.GetRoot(), 'STR#', 128);
    ASSERT_NE(entry, nullptr);
    TGWListPart* resources = window.GetResourceList();
    // Reads the pixels of row 0 between two columns. The order is the same at each call, so two
    // results can be compared as they are.
    auto cellPixels = [&](int32 left, int32 right) {
        TQRRect cell;
        resources->GetRowRect(0, cell);
        std::vector<uint32> pixels;
        for (int32 x = left; x < right; ++x)
            for (int32 y = 2; y < cell.Height() - 2; ++y) {
                TQRPoint point = {cell.left + x, cell.top + y};
                resources->LocalToScreenPoint(point);
                uint32 rgb = 0;
                EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb));
                pixels.push_back(rgb);
            }
        return pixels;
    };
    // An edit counted: the row shows the state image and the size in the file.
    entry->SetModified(true);
    fLayer->Invalidate();
    fLayer->DrawPending();
    // The columns are those of the test above: 1 to 23 for the state image and 72 to 108 for the
    // size. Both are read before the save as the picture that must change.
    const std::vector<uint32> modifiedState = cellPixels(1, 23);
    const std::vector<uint32> sizeBefore = cellPixels(72, 108);

    // The save takes the new bytes (as it takes an open editor's) and nothing else draws.
    const std::string bytes(20 * 1024, 'x');
    // The entry has not loaded its bytes, so there is no old block for SetData to replace. Size
    // and data are set separately and must agree; 20 * 1024 bytes turn the shown "3" into "20K".
    ASSERT_EQ(entry->GetData(), nullptr);
    entry->SetData(VLCopyBytes(bytes.data(), int32(bytes.size())));
    entry->SetSize(int32(bytes.size()));
    document.DoFileCommand(kGWCmdSave);
    EXPECT_FALSE(document.GetRoot().IsModified(0));
    // There is deliberately no Invalidate before this call. It draws only what the save itself has
    // invalidated, so if the save forgot the row, both comparisons below would find the old
    // pixels.
    fLayer->DrawPending();
    EXPECT_NE(cellPixels(1, 23), modifiedState) << "the state image goes with the save";
    EXPECT_NE(cellPixels(72, 108), sizeBefore) << "the saved size";
}

TEST_F(VLWindow, ReturnOpensTheSelectedResourcesWithTheEditorTheModifierKeysChoose)
{
    const struct {
        bool control, alt;
        int32 choice;
    } keys[] = {{false, false, kVLEditorOwn}, {true, false, kVLEditorTextual}, {false, true, kVLEditorHex},
                {true, true, kVLEditorTextual}};
    // The last case shows the precedence: with both keys down, Control decides and Alt is ignored.
    for (const auto& k : keys) {
        fBackEnd->Key(QRShim::VK_CONTROL, k.control);
        fBackEnd->Key(QRShim::VK_MENU, k.alt);
        EXPECT_EQ(VLModifierEditorChoice(), k.choice) << k.control << k.alt;
    }
    // Both keys are released before the editors are opened below, where the choice must fall on
    // the editor of the type itself.
    fBackEnd->Key(QRShim::VK_CONTROL, false);
    fBackEnd->Key(QRShim::VK_MENU, false);

    auto* kind = new TTestDescriptor('BBBB');
    VLRegisterEditorDescriptors();
    TVLDocument& document =
        Open(MakeFile("keys.rsr", {{'BBBB', 1, "a"}, {'BBBB', 2, "b"}, {'BBBB', 3, "c"}}));
    TVLWindow& window = *document.GetWindow();
    TQREvent key;
    key.charCode = 13;
    EXPECT_FALSE(window.HandleKeyDown(key)) << "the type list is the target: the key goes on";
    // The window takes the key only while the resource list is the target. With the type list as
    // target the same key was refused above, so this has to succeed first.
    ASSERT_TRUE(window.GetResourceList()->BecomeTarget());
    window.GetResourceList()->SetRowSelected(0, true, false);
    window.GetResourceList()->SetRowSelected(2, true, false);
    for (int16 code : {int16(13), int16(3)}) {
        key.charCode = code;
        EXPECT_TRUE(window.HandleKeyDown(key)) << code;
    }
    // The first key opens editors for rows 0 and 2. The second finds both open, so the count stays
    // at 2 instead of going to 4.
    EXPECT_EQ(kind->opened, 2) << "the second key brings the open editors forward";
    EXPECT_NE(FindEntry(document.GetRoot(), 'BBBB', 1)->GetEditor(), nullptr);
    EXPECT_EQ(FindEntry(document.GetRoot(), 'BBBB', 2)->GetEditor(), nullptr);
    EXPECT_NE(FindEntry(document.GetRoot(), 'BBBB', 3)->GetEditor(), nullptr);
}

} // namespace

namespace {

using namespace VLDocumentTest;

// Adds nothing to the fixture; TEST_F uses the class name as the suite name, so its test runs
// under a name of its own.
class VLWindowBackground : public VLWindow {};

// The window's background fills only what its lists leave: drawn so, the window shows what it
// showed when the background filled all of it and the lists painted over it.
TEST_F(VLWindowBackground, TheBackgroundSkipsTheListsAndTheWindowLooksAsWhenItFilledThem)
{
    StartLayer();
    TVLDocument& document = Open(MakeFile("background.rsr", {{'ICON', 5, "i"}, {'STR#', 128, "abc", "Greeting", 0}}));
    TVLWindow& window = *document.GetWindow();
    // The first solid colour part in the tree, under the window's adornments.
    std::function<TGWLeafPart*(TGWLeafPart&)> find = [&](TGWLeafPart& part) -> TGWLeafPart* {
        // Depth first, testing a part before its children, so the first match in tree order wins.
        // The name is compared exactly, so a part of a derived class with its own class name is
        // passed over.
        if (std::string(part.GetClassName()) == "TGWSolidColorPart")
            return &part;
        if (auto* node = dynamic_cast<TGWNodePart*>(&part))
            for (uint32 i = 0; i < node->GetChildCount(); ++i)
                if (TGWLeafPart* found = find(*node->GetChildAt(i)))
                    return found;
        return nullptr;
    };
    TGWLeafPart* background = find(window);
    ASSERT_NE(background, nullptr);
    TGWListPart* lists[] = {window.GetTypeList(), window.GetResourceList()};
    TQRRect bounds;
    // The window's area in screen coordinates. draw probes all of it, and the index calculation at
    // the end relies on the same rectangle.
    window.GetBounds(bounds);
    window.LocalToScreenRect(bounds);
    // Repaints everything and reads every pixel line by line from the top left. Unlike the
    // snapshot of the lists test, a probe that fails is an error here, so the window must lie
    // wholly on the screen.
    auto draw = [&] {
        fLayer->Invalidate();
        fLayer->DrawPending();
        std::vector<uint32> pixels;
        for (int32 y = bounds.top; y < bounds.bottom; ++y)
            for (int32 x = bounds.left; x < bounds.right; ++x) {
                uint32 rgb = 0;
                EXPECT_TRUE(fBackEnd->ProbePixel({x, y}, rgb));
                pixels.push_back(rgb);
            }
        return pixels;
    };
    // Asks the background for the rectangles it draws in and tells whether any of them overlaps a
    // list. The visible part of each list must not be empty, or the answer "no overlap" would
    // prove nothing.
    auto drawingMeetsLists = [&] {
        std::unique_ptr<TQRArray<TQRRect>> rects = background->GetRegionRects(false);
        EXPECT_TRUE(rects);
        bool meets = false;
        for (TGWListPart* list : lists) {
            TQRRect visible;
            list->GetVisibleRect(visible);
            EXPECT_FALSE(visible.IsEmpty());
            for (uint32 i = 0; rects && i < rects->GetCount(); ++i) {
                // A copy, so that intersecting does not alter the array while the second list
                // still has to be checked against it.
                TQRRect r = (*rects)[i];
                meets = meets || r.Intersect(visible);
            }
        }
        return meets;
    };

    const std::vector<uint32> skipping = draw();
    EXPECT_FALSE(drawingMeetsLists());
    fBackEnd->SetShotFolder((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots").string());
    std::filesystem::create_directories(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots");
    std::string failure;
    EXPECT_TRUE(fBackEnd->WriteShot("resource-window-background", failure)) << failure;

    // A list that is not opaque no longer excuses the background from painting beneath it, so this
    // brings back the full fill. The first picture had to be taken before this switch.
    for (TGWListPart* list : lists)
        list->SetOpaque(false);
    const std::vector<uint32> filling = draw();
    EXPECT_TRUE(drawingMeetsLists());
    // The pictures are compared index by index below, so unequal lengths have to end the test
    // here.
    ASSERT_EQ(skipping.size(), filling.size());
    int32 differing = 0;
    for (size_t i = 0; i < skipping.size(); ++i)
        differing += skipping[i] != filling[i];
    EXPECT_EQ(differing, 0);
    // Under the lists and along their edges the pixels are the lists', not the background's.
    const uint32 back = [&] {
        const TQRRGB48& c = lists[0]->GetBackColor();
        return uint32(c.red >> 8) << 16 | uint32(c.green >> 8) << 8 | uint32(c.blue >> 8);
    }();
    for (TGWListPart* list : lists) {
        TQRRect r;
        list->GetBounds(r);
        list->LocalToScreenRect(r);
        const int32 width = bounds.Width();
        // Two lower corners and a point near the middle of the lower edge, where a gap between
        // list and background would show first. Right and bottom lie just outside the rectangle,
        // hence the - 1.
        for (TQRPoint p : {TQRPoint{r.left, r.bottom - 1}, TQRPoint{r.right - 1, r.bottom - 1},
                           TQRPoint{(r.left + r.right) / 2, r.bottom - 2}}) {
            // The pixels are stored line by line, so with bounds starting at (100, 50) and a width
            // of 300, the point (110, 52) is at 2 * 300 + 10 = 610.
            EXPECT_EQ(skipping[size_t((p.y - bounds.top) * width + p.x - bounds.left)], back)
                << p.x << "," << p.y;
        }
    }
}

} // namespace
