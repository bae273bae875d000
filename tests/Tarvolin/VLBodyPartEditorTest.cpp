// The skin editor: its descriptor, the slice names, the window's fields, list rows and display
// rectangles kept on the same slices through edits, drags, deletions and row moves, and the
// skin read back as it was written.
#include "VLResourceEditorFixture.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWTextPopupPart.h"
#include "QRPlatformEvent.h"
#include "QRResourceChain.h"
#include "VLBodyPartEditor.h"
#include "VLBodyPartImageDisplay.h"

#include "graphics/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;

// Drives the skin editor through its window parts as a user would and checks three views of the
// same slices against each other: the list rows, the edit fields and the display's rectangles.
// SampleSkin builds a skin, OpenSkin puts it in a document with its images and opens the window,
// and the fixture's helpers then press, commit and drag. Saved decodes what the window would
// write, so a test can compare the stored slices with what the parts show. The helpers work on
// fWindow, so a skin has to be opened before they are called.
constexpr int16 kSkinID = 3000;
constexpr int16 kWideImage = 20020;
constexpr int16 kSmallImage = 20021;

// The stream's position after writing is the record's length. Building the string from pointer and
// length keeps zero bytes, so two skins can be compared whole.
std::string Encoded(TGWBody& body)
{
    TQRResourceStream stream;
    VLEncodeBody(body, stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
}

// The body must not depend on data once it is decoded, because Saved frees the buffer before its
// caller looks at the body.
TQRCountedPtr<TGWBody> Decoded(const uint8* data, int32 size)
{
    TQRCountedPtr<TGWBody> body;
    VLDecodeBody(data, size, body);
    return body;
}

// Three slices and four images, every field away from its default; the transparency is one
// that percent steps do not hold.
std::string SampleSkin()
{
    TQRCountedPtr<TGWBody> body;
    TGWBody::Create(body);
    // Four different numbers with mixed signs, so a swapped coordinate or a lost sign shows up in
    // a comparison.
    body->fTopLeftOffset = {-3, 4};
    body->fBottomRightOffset = {5, -6};
    // Image 1 is the small one and the others are wide, and image 2 alone has a hit image. The
    // transfer kinds come out as 0, 3, 6 and 9, so fields read from the wrong image give a wrong
    // number.
    for (int32 i = 0; i < kGWBodyImageCount; ++i) {
        TQRImageRef& image = body->GetImage(i);
        image.SetImage(i == 1 ? kSmallImage : kWideImage);
        image.SetHitImage(i == 2 ? kSmallImage : 0);
        // Image 0 gets 1/3, which is 33.33 percent and would change if it went through a whole
        // percent. The others get 0.25, 0.5 and 0.75.
        image.SetTransparency(i == 0 ? 1.0f / 3 : 0.25f * float(i));
        image.SetTransferKind(uint32(i * 3));
    }
    // Rectangles are left, top, right, bottom. The functions are 0x21 (bits 0 and 5, "Move &
    // Title"), none, and 0x402, where bit 1 is "Resize left" and bit 10 has no name but still has
    // to survive a save.
    body->AddSlice(TGWBodySlice({}, {2, 2, 22, 17}, TGWEdgeBinding(true, true, false, false), 0x21));
    body->AddSlice(TGWBodySlice({}, {30, 5, 55, 35}, TGWEdgeBinding(false, true, true, true), 0));
    body->AddSlice(TGWBodySlice({}, {10, 20, 40, 38}, TGWEdgeBinding(true, false, true, false), 0x402));
    return Encoded(*body.Get());
}

std::string SliceName(uint16 flags)
{
    TQRHeapString name;
    VLBodySliceName(flags, name);
    return name.Buffer();
}

// The template arguments tie the shared fixture to this editor: how to get its window, and the
// type and ID of the resource to open.
class VLBodyPartEditorTest
    : public TEditorWindowFixture<TVLBodyPartEditor, &TVLBodyPartEditor::GetBodyWindow, kGWTypeBody, kSkinID> {
protected:
    // The skin's file, with the skin's two images, opened on the layer, and the skin's editor opened.
    TVLBodyPartWindow& OpenSkin(const std::string& skin)
    {
        // The IDs are those SampleSkin refers to. The widths, 60 and 30, are what the tests expect
        // of the display at zoom 1, so changing a size here means changing those checks.
        return Open(skin, {{kQRTypeUIImage, kWideImage, ImageTest::GreyImage(60, 40, 200)},
                           {kQRTypeUIImage, kSmallImage, ImageTest::GreyImage(30, 20, 120)}});
    }
    TVLBodyPartImageDisplay& Display() { return *fWindow->GetDisplay(); }
    // The user commits a number in a field.
    void Commit(TQRFourCC id, int32 value)
    {
        // The value goes in before the activation, because the activation is what makes the window
        // take over what the field holds.
        auto& field = Part<TGWEditTextPart>(id);
        field.SetIntValue(value);
        field.NotifyActivated();
    }
    // Unlike Commit, this makes no NotifyActivated call, so tests that read the slice afterwards
    // depend on SetBoolValue itself reaching the window.
    void Check(TQRFourCC id, bool on) { Part<TGWCheckboxPart>(id).SetBoolValue(on, true); }
    void Press(TQRFourCC id) { Part<TGWLeafPart>(id).NotifyActivated(); }
    int32 Field(TQRFourCC id) { return Part<TGWEditTextPart>(id).GetIntValue(); }
    TQRRect RectAt(int32 index)
    {
        // Starts as zeros so that a failed lookup does not return uninitialized numbers. EXPECT is
        // needed here since ASSERT cannot be used in a function that returns a value.
        TQRRect r{};
        EXPECT_TRUE(Display().RectAt(index, r));
        return r;
    }
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> names;
        for (uint32 i = 0; i < fWindow->GetEntries().CountChildren(); ++i)
            names.push_back(fWindow->GetEntries().ChildAt(i)->GetName()->Buffer());
        return names;
    }
    int32 SelectedRow()
    {
        // Starts at -1, which is no row, so a selection that was never reported cannot pass for
        // row 0.
        int32 row = -1;
        fWindow->SelectedEntry(row);
        return row;
    }
    void SelectRow(int32 row)
    {
        // A window with slices opens with row 0 selected. Clearing the selection first leaves the
        // given row as the only one.
        fWindow->GetList()->SelectAll(false, true);
        fWindow->GetList()->SetRowSelected(row, true, true);
    }
    // The window's skin as it would be saved.
    TQRCountedPtr<TGWBody> Saved()
    {
        // The caller owns the buffer that GetResourceData returns, so it is freed here once the
        // body has been decoded from it.
        int32 size = 0;
        uint8* data = fWindow->GetResourceData(size);
        EXPECT_NE(data, nullptr);
        TQRCountedPtr<TGWBody> body = Decoded(data, size);
        QRMemMgr::Free(data);
        return body;
    }
    // A press at the first view point of the display, which posts the drag; the queue then
    // runs it while the mouse moves to the second and lets go.
    void DragInDisplay(const TQRPoint& from, const TQRPoint& to)
    {
        // LocalToScreenPoint converts in place, so copies are converted: the mouse needs screen
        // points while TakeClick below still needs the view point.
        TQRPoint a = from;
        TQRPoint b = to;
        Display().LocalToScreenPoint(a);
        Display().LocalToScreenPoint(b);
        QRShim::MSG message;
        // Mouse messages left from earlier steps are thrown away, or the queue would run them
        // together with this drag.
        while (QRShim::PeekMessage(message, nullptr, QRShim::WM_MOUSEFIRST, QRShim::WM_MOUSELAST, QRShim::PM_REMOVE)) {
        }
        // The pointer and button are put in place before TakeClick, so the mouse state agrees with
        // the press when the drag starts.
        fBackEnd->MoveMouse(a);
        fBackEnd->Button(QRShim::TQRMouseButton::kLeft, true);
        EXPECT_EQ(Display().TakeClick(from, 0), kGWClickTaken);
        TQRScript script;
        // Multiplying before dividing makes step 4 land exactly on the end point despite integer
        // division. From (3, 3) to (7, 6) the offsets are (1, 0), (2, 1), (3, 2) and (4, 3).
        for (int32 step = 1; step <= 4; ++step)
            script.Move(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4).Wait(2);
        // The script has to be in place before RunQueue, since the posted drag reads the mouse
        // moves and the release while it runs there.
        fBackEnd->SetScript(script.Up());
        fApplication->RunQueue();
        EXPECT_TRUE(fBackEnd->Finish());
        for (const std::string& failure : fBackEnd->GetFailures())
            ADD_FAILURE() << failure;
    }
};

TEST_F(VLBodyPartEditorTest, SlicesAreNamedByTheirFunctionBitsInBitOrder)
{
    struct TCase {
        uint16 flags;
        std::string name;
    };
    // The ten names belong to bits 0 to 9, so 0x3FF lists them all. Bits 10 to 15 add nothing:
    // 0xFC00 reads as no function and 0xFC21 as 0x21.
    const TCase cases[] = {
        {0, "No function"},
        {0x21, "Move & Title"},
        {0x20, "Title"},
        {0x10, "Resize bottom"},
        {0x3FF, "Move & Resize left & Resize top & Resize right & Resize bottom & Title & Minimize & Maximize & "
                "Resize & Close"},
        {0xFC00, "No function"},
        {0xFC21, "Move & Title"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SliceName(c.flags), c.name) << std::hex << c.flags;
}

TEST_F(VLBodyPartEditorTest, ANewSkinIsAnEmptyRecordThatOpensWithoutRowsAndGetsTheFirstSliceFromNew)
{
    TVLEditorDescriptor* descriptor = VLFindEditorDescriptor(kGWTypeBody);
    ASSERT_NE(dynamic_cast<TVLBodyPartEditorDescriptor*>(descriptor), nullptr);
    EXPECT_TRUE(descriptor->CanCreate());
    EXPECT_FALSE(descriptor->NeedsDocumentResources());
    int32 size = 0;
    uint8* data = descriptor->NewResourceData(size);
    // The expected bytes come from a freshly created body with nothing set, so the test needs no
    // byte table that would have to follow the format.
    TQRCountedPtr<TGWBody> empty;
    TGWBody::Create(empty);
    const std::string bytes(reinterpret_cast<const char*>(data), size_t(size));
    QRMemMgr::Free(data);
    EXPECT_EQ(bytes, Encoded(*empty.Get()));

    TVLBodyPartWindow& window = OpenSkin(bytes);
    EXPECT_EQ(window.GetEntries().CountChildren(), 0u);
    EXPECT_EQ(window.GetList()->GetRowCount(), 0);
    EXPECT_EQ(Display().GetRectCount(), 0);
    // Taken before the press, as the test asks only that the count grows and not by how much.
    const int32 counted = fEntry->GetEditor()->GetChangeCount();

    Press(kVLPartBodyNewSlice);
    EXPECT_EQ(RowNames(), std::vector<std::string>{"No function"});
    EXPECT_EQ(SelectedRow(), 0);
    ASSERT_EQ(Display().GetRectCount(), 1);
    EXPECT_EQ(RectAt(0), (TQRRect{0, 0, 10, 10}));
    EXPECT_EQ(Field('SRht'), 10);
    EXPECT_TRUE(Part<TGWCheckboxPart>(kVLPartBodyNoFunction).GetBoolValue());
    EXPECT_GT(fEntry->GetEditor()->GetChangeCount(), counted);
    const TQRCountedPtr<TGWBody> saved = Saved();
    ASSERT_EQ(saved->GetSliceCount(), 1u);
    EXPECT_EQ(saved->GetSlice(0).fSource, (TQRRect{0, 0, 10, 10}));
}

TEST_F(VLBodyPartEditorTest, AnUneditedSkinIsWrittenAsItWasRead)
{
    const std::string skin = SampleSkin();
    TVLBodyPartWindow& window = OpenSkin(skin);
    // The third slice holds 0x402, and only its bit 1 has a name.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Move & Title", "No function", "Resize left"}));
    EXPECT_EQ(SelectedRow(), 0) << "the first row is selected and shown";
    EXPECT_EQ(Field('STop'), 2);
    EXPECT_EQ(Field('SRht'), 22);
    EXPECT_EQ(Display().GetRectCount(), 3);
    EXPECT_EQ(Field(kVLPartBodyImageID), kWideImage);
    int32 size = 0;
    uint8* data = window.GetResourceData(size);
    ASSERT_NE(data, nullptr);
    // Comparing the whole record also covers what the window does not show exactly, such as the
    // unnamed bit 10 and the transparency of 1/3.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(size)), skin);
    QRMemMgr::Free(data);
    // Committing the image fields without touching the transparency keeps it unrounded.
    const float transparency = Saved()->GetImage(0).GetTransparency();
    // Checks the sample itself: if the transparency were a whole percent, the comparison below
    // would pass even with rounding.
    EXPECT_NE(transparency * 100, std::round(transparency * 100));
    // The ID stays the same, so a difference afterwards can only come from the other image fields
    // being stored along with it.
    Commit(kVLPartBodyImageID, kWideImage);
    EXPECT_EQ(Saved()->GetImage(0).GetTransparency(), transparency);
}

TEST_F(VLBodyPartEditorTest, SliceFieldsCommitIntoTheSelectedSliceAndItsRectangle)
{
    OpenSkin(SampleSkin());
    SelectRow(1);
    EXPECT_EQ(Display().GetSelected(), 1) << "the row selects its rectangle";
    EXPECT_EQ(Field('SLft'), 30);

    const int32 before = fEntry->GetEditor()->GetChangeCount();
    Commit('STop', 8);
    Commit('SRht', 50);
    // Slice 1 starts with (false, true, true, true). This box sets the first value, which makes
    // all four true in the saved slice.
    Check('ConL', true);
    EXPECT_EQ(RectAt(1), (TQRRect{30, 8, 50, 35}));
    EXPECT_GT(fEntry->GetEditor()->GetChangeCount(), before);

    // Functions: checked boxes give the bits, "no function" wins over them.
    Check(kVLPartBodyNoFunction, false);
    Check('FcMv', true);
    Check('FcCl', true);
    EXPECT_EQ(RowNames()[1], "Move & Close");
    Check(kVLPartBodyNoFunction, true);
    EXPECT_EQ(RowNames()[1], "No function");

    const TQRCountedPtr<TGWBody> saved = Saved();
    EXPECT_EQ(saved->GetSlice(1).fSource, (TQRRect{30, 8, 50, 35}));
    EXPECT_TRUE(saved->GetSlice(1).fConstraint == TGWEdgeBinding(true, true, true, true));
    EXPECT_EQ(saved->GetSlice(1).fFunctions, 0);
    EXPECT_EQ(saved->GetSlice(0).fSource, (TQRRect{2, 2, 22, 17})) << "the other slices stay";
    EXPECT_EQ(saved->GetSlice(2).fFunctions, 0x402);
}

TEST_F(VLBodyPartEditorTest, TheImageChoiceShowsThatImageAndItsFieldsStoreIntoIt)
{
    OpenSkin(SampleSkin());
    auto& choice = Part<TGWTextPopupPart>(kVLPartBodyImageChoice);
    EXPECT_EQ(choice.CountItems(), 4);
    EXPECT_EQ(Part<TGWTextPopupPart>(kVLPartBodyTransfer).CountItems(), 11);
    // The index is set without a notice and the activation is sent by hand, so the window sees one
    // choice, as from a user.
    choice.SetChosenIndex(2, false);
    choice.NotifyActivated();
    EXPECT_EQ(fWindow->GetShownImage(), 2);
    EXPECT_EQ(Field(kVLPartBodyImageID), kWideImage);
    EXPECT_EQ(Field(kVLPartBodyHitImageID), kSmallImage);
    // SampleSkin gave image 2 a transparency of 0.5 and the transfer kind 2 * 3 = 6.
    EXPECT_FLOAT_EQ(Part<TGWEditTextPart>(kVLPartBodyTransparency).GetRealValue(), 50);
    EXPECT_EQ(Part<TGWTextPopupPart>(kVLPartBodyTransfer).GetChosenIndex(), 6);

    auto& transparency = Part<TGWEditTextPart>(kVLPartBodyTransparency);
    // Past the top of the range on purpose: 150 percent has to be stored as 1.0 and not as 1.5.
    transparency.SetRealValue(150);
    transparency.NotifyActivated();
    Commit(kVLPartBodyImageID, kSmallImage);
    // The popup has 11 items, so 10 is the last valid index.
    Part<TGWTextPopupPart>(kVLPartBodyTransfer).SetChosenIndex(10, false);
    Part<TGWTextPopupPart>(kVLPartBodyTransfer).NotifyActivated();
    TQRRect bounds;
    Display().GetBoundsToParent(bounds);
    EXPECT_EQ(bounds.Width(), 30) << "the display shows the new image";

    const TQRCountedPtr<TGWBody> saved = Saved();
    EXPECT_EQ(saved->GetImage(2).GetImageID(), kSmallImage);
    EXPECT_FLOAT_EQ(saved->GetImage(2).GetTransparency(), 1.0f) << "clamped to 100 percent";
    EXPECT_EQ(saved->GetImage(2).GetTransferKind(), 10u);
    EXPECT_EQ(saved->GetImage(0).GetImageID(), kWideImage) << "only the chosen image changes";
    // An offset field only stores the image fields: the offsets pass through.
    Commit('OffL', 99);
    EXPECT_EQ(Saved()->fTopLeftOffset, (TQRPoint{-3, 4}));
}

TEST_F(VLBodyPartEditorTest, ADragInTheDisplayChangesThatSlicesFieldsAndUndoTellsTheWindow)
{
    OpenSkin(SampleSkin());
    // At zoom 2 the view points are twice the image points, which shows whether the drag converts
    // back to image terms.
    Press(kVLPartBodyZoomIn);
    EXPECT_EQ(Display().GetZoom(), 2.0f);
    SelectRow(1);
    const int32 before = fEntry->GetEditor()->GetChangeCount();
    // Rectangle 1's bottom-right corner lies at view (110, 70); to (41 * 2, 21 * 2) in image terms.
    DragInDisplay({108, 68}, {84, 44});
    EXPECT_EQ(RectAt(1), (TQRRect{30, 5, 42, 22}));
    EXPECT_EQ(Field('SBtm'), 22);
    EXPECT_EQ(Field('SRht'), 42);
    EXPECT_GT(fEntry->GetEditor()->GetChangeCount(), before);

    // Undo goes to the display and not to the window, so the field and the saved slice are right
    // only if the display reports the restored rectangle.
    Display().UndoRedo(kGWCmdUndo);
    EXPECT_EQ(Saved()->GetSlice(1).fSource, (TQRRect{30, 5, 55, 35}));
    EXPECT_EQ(Field('SRht'), 55);
    Display().UndoRedo(kGWCmdRedo);
    EXPECT_EQ(Saved()->GetSlice(1).fSource, (TQRRect{30, 5, 42, 22}));

    // A click on another rectangle selects its row.
    TQRPoint inside = {30, 60};
    Display().LocalToScreenPoint(inside);
    TQRScript click;
    click.Settle().Click(inside.x, inside.y).Settle();
    Play(std::move(click));
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(Field('STop'), 20);
}

TEST_F(VLBodyPartEditorTest, AMovedRowKeepsItsRectangleSoADragChangesOnlyThatSlice)
{
    OpenSkin(SampleSkin());
    // Taking row 0 out and putting it last turns the order 0, 1, 2 into 1, 2, 0. The selection has
    // to follow the moved row.
    fWindow->MoveEntry(0, 2);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"No function", "Resize left", "Move & Title"}));
    EXPECT_EQ(SelectedRow(), 2);
    EXPECT_EQ(RectAt(2), (TQRRect{2, 2, 22, 17})) << "the rectangle moved with its row";
    EXPECT_EQ(Display().GetSelected(), 2);
    EXPECT_EQ(Field('SRht'), 22);

    // The top-left corner of rectangle 3 (slice "Move & Title") dragged to image point (7, 6).
    DragInDisplay({3, 3}, {7, 6});
    const TQRCountedPtr<TGWBody> saved = Saved();
    ASSERT_EQ(saved->GetSliceCount(), 3u);
    EXPECT_EQ(saved->GetSlice(0).fSource, (TQRRect{30, 5, 55, 35}));
    EXPECT_EQ(saved->GetSlice(1).fSource, (TQRRect{10, 20, 40, 38}));
    EXPECT_EQ(saved->GetSlice(2).fSource, (TQRRect{7, 6, 22, 17}));
    EXPECT_EQ(saved->GetSlice(2).fFunctions, 0x21);
    // And a field commit lands in the same slice.
    Commit('SBtm', 30);
    EXPECT_EQ(Saved()->GetSlice(2).fSource, (TQRRect{7, 6, 22, 30}));
    EXPECT_EQ(Saved()->GetSlice(1).fSource, (TQRRect{10, 20, 40, 38}));
}

TEST_F(VLBodyPartEditorTest, DeletingTheLastSelectedSliceLeavesAValidSelectionAndClicksReadNothingPast)
{
    OpenSkin(SampleSkin());
    // The last row is chosen because its index, 2, is no longer valid once two slices are left.
    SelectRow(2);
    Press(kVLPartBodyDeleteSlice);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Move & Title", "No function"}));
    EXPECT_EQ(Display().GetRectCount(), 2);
    EXPECT_LT(Display().GetSelected(), 2);
    // The point lies outside the 60 by 40 image and on no rectangle. The click is still taken, and
    // running the queue lets its posted part work on the shortened list.
    EXPECT_EQ(Display().TakeClick({200, 150}, 0), kGWClickTaken);
    fApplication->RunQueue();
    // Deletes row 0 twice, as the remaining slice moves up to row 0 after the first deletion.
    for (int32 i = 0; i < 2; ++i) {
        SelectRow(0);
        Press(kVLPartBodyDeleteSlice);
    }
    EXPECT_EQ(Display().GetRectCount(), 0);
    EXPECT_EQ(Display().TakeClick({10, 10}, 0), 0) << "no rectangle: no drag";
    EXPECT_EQ(Saved()->GetSliceCount(), 0u);
}

TEST_F(VLBodyPartEditorTest, RepeatedZoomStopsAtTheLimits)
{
    OpenSkin(SampleSkin());
    // Far more presses than needed, so the limit is what stops the zoom. The way down takes twice
    // as many because it crosses the whole range.
    for (int32 i = 0; i < 40; ++i)
        Press(kVLPartBodyZoomIn);
    EXPECT_LE(Display().GetZoom(), kVLBodyMaxZoom);
    TQRRect bounds;
    Display().GetBoundsToParent(bounds);
    // The width is cut to a whole number, so the expected value has to be cut the same way.
    EXPECT_EQ(bounds.Width(), int32(60 * Display().GetZoom()));
    for (int32 i = 0; i < 80; ++i)
        Press(kVLPartBodyZoomOut);
    EXPECT_EQ(Display().GetZoom(), kVLBodyMinZoom);
    Display().GetBoundsToParent(bounds);
    EXPECT_GT(bounds.Width(), 0);
}

TEST_F(VLBodyPartEditorTest, DisplayNoticesWithoutDataOrEntryFailAndBadTextDoesNotOpen)
{
    OpenSkin(SampleSkin());
    IGWHandler* display = fWindow->GetDisplay();
    // Index 7 is past the three slices of the sample.
    TVLBodyRectNotice beyond{7, {0, 0, 1, 1}};
    struct TCase {
        int32 type;
        void* data;
    };
    for (const TCase& c : {TCase{kVLMsgBodyRectSelected, nullptr}, TCase{kVLMsgBodyRectChanged, nullptr},
                           TCase{kVLMsgBodyRectSelected, &beyond}, TCase{kVLMsgBodyRectChanged, &beyond}}) {
        try {
            fWindow->HandleMessage(c.type, display, c.data);
            // Reached only when HandleMessage returns normally, which here counts as a failure.
            ADD_FAILURE() << c.type;
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal);
        }
    }

    // A damaged record: the editor does not open and nothing is left of it.
    const std::string path = MakeFile("bad.rsr", {{kGWTypeBody, kSkinID, "Body {\n Slce {\n Rect 1,2"}});
    TVLDocument& document = OpenOnLayer(path);
    TVLDBResource* entry = FindEntry(document.GetRoot(), kGWTypeBody, kSkinID);
    ASSERT_NE(entry, nullptr);
    // Any error code will do. What matters is that the entry holds no editor after the failed
    // open.
    EXPECT_NE(entry->OpenEditor(&document, document.GetRoot().GetResourceFile(), kVLEditorOwn), kQRNoError);
    EXPECT_EQ(entry->GetEditor(), nullptr);
}

TEST_F(VLBodyPartEditorTest, TheWindowAtZoomTwoShowsTheImageFieldsAndNumberedRectangles)
{
    OpenSkin(SampleSkin());
    Press(kVLPartBodyZoomIn);
    // Selecting row 1 gives its frame the selection color, so rectangle 0 can show the plain black
    // one.
    SelectRow(1);
    fLayer->DrawPending();
    WriteShot("body-part-window");
    // The point is taken by value because the conversion to screen terms overwrites it.
    auto pixel = [&](TQRPoint local) {
        Display().LocalToScreenPoint(local);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(local, rgb));
        return rgb;
    };
    // Rectangle 0 at {4, 4, 44, 34} black, rectangle 1 at {60, 10, 110, 70} red.
    EXPECT_EQ(pixel({85, 10}), 0xFF0000u) << "the selected frame";
    EXPECT_EQ(pixel({20, 4}), 0x000000u) << "a black frame";
    EXPECT_EQ(pixel({6, 6}), 0x000000u) << "a corner square";
    // (2, 2) lies outside the rectangles, so it gives the bare image's color to compare with,
    // without fixing what that color is.
    const uint32 image = pixel({2, 2});
    EXPECT_NE(image, 0xFF0000u);
    EXPECT_NE(image, 0x000000u);
    EXPECT_EQ(pixel({10, 10}), image) << "the image inside, past the square";
}

} // namespace
