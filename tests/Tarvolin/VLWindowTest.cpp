// The resource document's window: loaded as its own class only by the document, what opening
// a file shows in it, how it grows to its types, where it is placed on the layer window, and
// how it ends.
#include "VLDocumentTestSupport.h"

#include "gwf/GWLayerWindowFixture.h"

#include "GWImagePart.h"
#include "GWListPart.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace VLDocumentTest;

constexpr TQRFourCC kText = 'TEXT';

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
        for (auto& document : fDocuments)
            document->CloseAllWindows();
        fDocuments.clear();
        if (fLayer)
            GWTest::StopLayerWindow(fClient, fLayer);
        TDocumentFixture::TearDown();
    }
    TVLDocument& Open(const std::string& path)
    {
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
        for (int32 t = 0; t < types; ++t)
            resources.push_back({TQRFourCC('TY00' + ((t / 10) << 8) + t % 10), 1, "x"});
        return MakeFile(leaf, resources);
    }
    void StartLayer()
    {
        const std::string failure = GWTest::StartLayerWindow(kQRInitialScreenMask, 0, fClient, fLayer);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    std::vector<TQRCountedPtr<TVLDocument>> fDocuments;
    std::unique_ptr<TQRPlatformWindow> fClient;
    TQRCountedPtr<TGWDesktopWindow> fLayer;
};

TEST_F(VLWindow, OnlyTheDocumentLoadsItsOwnClassAndTheFlagsComeBackAfterEveryLoad)
{
    auto flags = [] {
        TQRArray<TGWPartRegistrar*> registrars;
        registrars.SetGrowth(4);
        TGWPartRegistry::FindAll(TQRString255(kVLWindowClassName), registrars);
        std::vector<bool> creatable;
        for (uint32 i = 0; i < registrars.GetCount(); ++i)
            creatable.push_back(registrars[i]->IsCreatable());
        return creatable;
    };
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
    static_cast<TGWWindoidPart*>(other.Get())->Close();

    // A file that cannot be opened leaves no window behind, and the flags as they were.
    const uint32 windows = GWCountBaseWindows();
    std::string damaged = At("damaged.rsr");
    QRResourceTest::WriteBytes(damaged, "not a resource file");
    EXPECT_THROW(OpenDocument(damaged), TQRException);
    EXPECT_EQ(GWCountBaseWindows(), windows);
    EXPECT_EQ(flags(), plain);
    EXPECT_EQ(VLCountDocumentFiles(), 1u);
    EXPECT_TRUE(fApplication->queue.empty()) << "the document that was not made posts no close";
}

TEST_F(VLWindow, OpeningShowsTheTypesTheFirstTypesResourcesTheCountAndTheLock)
{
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
        EXPECT_EQ(window.GetTypeList()->IsRowSelected(0), c.types > 0);
        EXPECT_EQ(window.GetSelectedType(), c.types > 0 ? 0 : -1);
        EXPECT_EQ(RowCount(window.GetResourceList()), c.firstTypeRows);
        EXPECT_EQ(GWTest::Text(window.GetTypeCount()->GetText()), std::to_string(c.types));
        EXPECT_EQ(window.GetLockImage()->GetImageID(), c.lockImage);
        EXPECT_EQ(window.GetTargetHandler(), window.GetTypeList()) << "the type list takes the keys";
    }

    TQRCountedPtr<TVLDocument> untitled;
    TVLDocument::New(nullptr, untitled);
    fDocuments.push_back(untitled);
    TVLWindow& empty = *untitled->GetWindow();
    EXPECT_EQ(TitleOf(empty), GWTest::Text(untitled->GetNameText()));
    EXPECT_EQ(RowCount(empty.GetTypeList()), 0);
    EXPECT_EQ(GWTest::Text(empty.GetTypeCount()->GetText()), "0");
}

TEST_F(VLWindow, SelectingATypeShowsItsResourcesAndNoSelectionEmptiesTheList)
{
    TVLWindow& window = WindowOf(
        MakeFile("types.rsr", {{'AAAA', 1, "a"}, {'BBBB', 1, "b"}, {'BBBB', 2, "c"}, {'BBBB', 3, "d"}}));
    ASSERT_EQ(RowCount(window.GetResourceList()), 1);
    window.GetResourceList()->SetRowSelected(0, true, false);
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
    TVLWindow& few = WindowOf(FileOfTypes("few.rsr", 3));
    TQRRect frame;
    few.GetFrameRect(frame);
    TQRPoint box;
    few.FindPartByID(kVLPartTypeBox)->GetSize(box);
    const int32 pitch = few.GetTypeList()->GetPitch();
    ASSERT_GT(pitch, 0);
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

TEST_F(VLWindow, WindowsStepAcrossTheLayerAndStartANewColumnWhereTheMonitorEnds)
{
    StartLayer();
    const std::string path = FileOfTypes("stagger.rsr", 1);
    TQRRect monitor;
    fLayer->GetMonitorRect(monitor, {0, 0});
    ASSERT_FALSE(monitor.IsEmpty());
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
    TQRCountedPtr<TVLDocument> document = OpenDocument(path);
    ASSERT_TRUE(document);
    document->RegisterOpenDocument();
    document->MakeWindows();
    TQRCountedPtr<TVLWindow> window(document->GetWindow());
    EXPECT_TRUE(window->IsShownFlag());
    TVLDBResource* entry = FindEntry(document->GetRoot(), kText, 128);
    ASSERT_EQ(entry->OpenEditor(document.Get(), document->GetRoot().GetResourceFile(), kVLEditorOwn), kQRNoError);
    kind->last->content = "edited";
    kind->last->CountChange(31000);

    window->Close();
    EXPECT_EQ(document->GetWindow(), nullptr);
    EXPECT_EQ(entry->GetEditor(), nullptr);
    EXPECT_EQ(Bytes(entry->GetData(), entry->GetSize()), "edited") << "the editor's changes reach the entry";
    EXPECT_EQ(VLCountDocumentFiles(), 0u);
    EXPECT_EQ(QRResourceTest::ReadBytes(path), before) << "closing writes nothing";
    // The document closes once the posted command runs.
    ASSERT_FALSE(fApplication->queue.empty());
    fApplication->RunQueue();
    EXPECT_FALSE(document->IsRegistered());
}

} // namespace
