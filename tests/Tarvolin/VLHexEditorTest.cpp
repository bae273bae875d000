// The hex editor: the default descriptor, its window over one buffer shown by both display
// parts, the twin and the selection text kept in step, one history for the edits of both parts
// counted against the last take, and the bytes saved as they are shown.
#include "VLEditorProgramFixture.h"

#include "GWStaticTextPart.h"
#include "QRMemMgr.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "VLHexEditor.h"

#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;

constexpr TQRFourCC kUnknownType = 'ABCD';
constexpr int16 kResourceID = 128;

std::string Ascending(int32 count)
{
    std::string bytes;
    for (int32 i = 0; i < count; ++i)
        bytes += char(uint8(i));
    return bytes;
}

// Bytes with no period, so that a piece of a copy put in the wrong place shows.
std::string Scrambled(size_t count)
{
    std::string bytes(count, '\0');
    uint32 seed = 2463534242u;
    for (char& b : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        b = char(uint8(seed));
    }
    return bytes;
}

class VLHexEditorTest : public TEditorProgramFixture {
protected:
    void SetUp() override
    {
        TEditorProgramFixture::SetUp();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        QRAddFontFile(*FontFile(QR_MONO_FONT).Get(), fFonts->fFonts);
        VLRegisterEditorDescriptors();
    }
    void TearDown() override
    {
        fWindow = nullptr;
        TEditorProgramFixture::TearDown();
        fFonts.reset();
    }

    // The resource's file opened on the layer and the resource's editor opened, drawn once so
    // that the parts measured their rows.
    TVLHexWindow& Open(const std::string& bytes, TQRFourCC type = kUnknownType, int32 choice = kVLEditorOwn)
    {
        fPath = MakeFile("bytes.rsr", {{type, kResourceID, bytes}});
        fDocument = &OpenOnLayer(fPath);
        fEntry = FindEntry(fDocument->GetRoot(), type, kResourceID);
        EXPECT_NE(fEntry, nullptr);
        EXPECT_EQ(fEntry->OpenEditor(fDocument, fDocument->GetRoot().GetResourceFile(), choice), kQRNoError);
        auto* editor = dynamic_cast<TVLHexEditor*>(fEntry->GetEditor());
        EXPECT_NE(editor, nullptr) << "the hex editor";
        fWindow = editor ? editor->GetHexWindow() : nullptr;
        EXPECT_TRUE(fWindow);
        fLayer->DrawPending();
        fApplication->RunQueue();
        return *fWindow.Get();
    }
    TVLBinaryDisplayPart& Hex() { return *fWindow->GetHexPart(); }
    TVLBinaryDisplayPart& Text() { return *fWindow->GetTextPart(); }
    int32 Count() { return fEntry->GetEditor()->GetChangeCount(); }
    std::string Bytes()
    {
        const TVLByteBuffer& buffer = fWindow->GetBuffer();
        return std::string(reinterpret_cast<const char*>(buffer.bytes), buffer.length);
    }
    std::string SelectionText() { return fWindow->GetSelectionText()->GetText().Buffer(); }
    static std::vector<uint32> Selection(const TVLBinaryDisplayPart& part)
    {
        uint32 start = 0, end = 0;
        part.GetSelection(start, end);
        return {start, end};
    }
    // Keys into the part as the target; what they post runs after each, as between events.
    void Type(TVLBinaryDisplayPart& part, const std::string& keys)
    {
        SetCurrentTarget(&part);
        for (char c : keys) {
            TQREvent event{};
            event.number = kQREventKeyDown;
            event.charCode = int16(uint8(c));
            part.HandleKeyDown(event);
            fApplication->RunQueue();
        }
    }
    // Undo or redo as the Edit menu gives it to the part.
    void Step(TVLBinaryDisplayPart& part, int32 command)
    {
        part.DoCommand(command);
        fApplication->RunQueue();
    }
    std::string Saved()
    {
        int32 size = -1;
        uint8* data = fWindow->GetResourceData(size);
        EXPECT_NE(data, nullptr) << "a block, also for no bytes";
        std::string bytes(reinterpret_cast<const char*>(data), size_t(size));
        QRMemMgr::Free(data);
        return bytes;
    }
    // A press on one byte's cell, which posts the part's tracker; the queue then runs it while
    // the mouse moves to another byte's cell and lets go.
    void Drag(TVLBinaryDisplayPart& part, int64 from, int64 to)
    {
        auto centre = [&](int64 offset) {
            TQRPoint p = part.PointOf(offset);
            return TQRPoint{p.x + int32(part.GetCharWidth() / 2), p.y + part.GetRowHeight() / 2};
        };
        const TQRPoint local = centre(from);
        TQRPoint a = local;
        TQRPoint b = centre(to);
        part.LocalToScreenPoint(a);
        part.LocalToScreenPoint(b);
        QRShim::MSG message;
        while (QRShim::PeekMessage(message, nullptr, QRShim::WM_MOUSEFIRST, QRShim::WM_MOUSELAST, QRShim::PM_REMOVE)) {
        }
        fBackEnd->MoveMouse(a);
        fBackEnd->Button(QRShim::TQRMouseButton::kLeft, true);
        EXPECT_EQ(part.TakeClick(local, 0), kGWClickTaken);
        TQRScript script;
        for (int32 step = 1; step <= 4; ++step)
            script.Move(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4).Wait(2);
        fBackEnd->SetScript(script.Up());
        fApplication->RunQueue();
        EXPECT_TRUE(fBackEnd->Finish());
    }

    // The first screen as it shows now.
    std::vector<uint32> Picture()
    {
        std::vector<uint32> pixels;
        int32 width = 0, height = 0;
        EXPECT_TRUE(fBackEnd->ComposeScreen(0, pixels, width, height));
        return pixels;
    }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    std::string fPath;
    TVLDocument* fDocument = nullptr;
    TVLDBResource* fEntry = nullptr;
    TQRCountedPtr<TVLHexWindow> fWindow;
};

TEST_F(VLHexEditorTest, TheDefaultDescriptorServesEveryTypeWithoutAnEditorOfItsOwn)
{
    TVLEditorDescriptor* descriptor = VLFindEditorDescriptor(kUnknownType);
    EXPECT_EQ(descriptor, VLGetDefaultEditorDescriptor());
    EXPECT_NE(dynamic_cast<TVLHexEditorDescriptor*>(descriptor), nullptr);
    EXPECT_TRUE(descriptor->HandlesType(kVLTypeAny));
    EXPECT_FALSE(descriptor->CanCreate()) << "the new-resource dialog never offers this code";
    EXPECT_FALSE(descriptor->NeedsDocumentResources());
    int32 size = -1;
    uint8* data = descriptor->NewResourceData(size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size_t(size)), std::string(2, '\0'));
    QRMemMgr::Free(data);

    // A kind with an editor of its own opens here when the user asks for its bytes.
    TVLHexWindow& window = Open(std::string("\x00\x01\x01x", 4), 'STR#', kVLEditorHex);
    EXPECT_EQ(Bytes(), std::string("\x00\x01\x01x", 4));
    EXPECT_STREQ(window.GetClassName(), kVLHexWindowClassName);
    TQRHeapString title;
    VLMakeEditorTitle(*fEntry, title);
    TQRHeapString shown;
    window.CopyTitle(shown);
    EXPECT_STREQ(shown.Buffer(), title.Buffer());
}

TEST_F(VLHexEditorTest, TheBytesOpenIntoOneBufferShownByBothPartsAndSaveAsTheyWere)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"four letters", "ABCD"},
        {"no bytes", ""},
        {"every byte value", Ascending(256)},
        {"many rows", std::string(100000, '\x5A') + Ascending(7)},
        {"enough bytes for the copy to be split", Scrambled(kQRSplitCopyThreshold + 262144 * 3 + 17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVLHexWindow& window = Open(c.bytes);
        EXPECT_EQ(Hex().GetData(), &window.GetBuffer()) << "no copy of the part's own";
        EXPECT_EQ(Text().GetData(), &window.GetBuffer());
        EXPECT_EQ(Hex().GetMode(), kVLBinaryHex);
        EXPECT_EQ(Text().GetMode(), kVLBinaryText);
        EXPECT_EQ(Selection(Hex()), (std::vector<uint32>{0, 0}));
        EXPECT_EQ(Selection(Text()), (std::vector<uint32>{0, 0}));
        EXPECT_EQ(SelectionText(), "0, 0");
        EXPECT_EQ(Saved(), c.bytes);
        EXPECT_EQ(Count(), 0);
        fDocument->CloseAllWindows();
        fApplication->RunQueue();
    }
    // What the two columns show of the first row.
    TVLHexWindow& window = Open("ABCD");
    TQRString255 row;
    VLFormatBinaryRow(kVLBinaryHex, window.GetBuffer().bytes, 4, row);
    EXPECT_STREQ(row.Buffer(), "4142 4344");
    VLFormatBinaryRow(kVLBinaryText, window.GetBuffer().bytes, 4, row);
    EXPECT_STREQ(row.Buffer(), "ABCD");
    EXPECT_EQ(Hex().GetBytesPerRow(), Text().GetBytesPerRow()) << "the two columns' rows line up";
}

TEST_F(VLHexEditorTest, EditsAndSelectionsInEitherPartShowInTheTwinAndTheSelectionText)
{
    Open("");
    Type(Hex(), "7E");
    EXPECT_EQ(Bytes(), "\x7E");
    EXPECT_EQ(SelectionText(), "1, 1");
    EXPECT_EQ(Selection(Text()), (std::vector<uint32>{1, 1}));
    Type(Text(), "Hi there");
    EXPECT_EQ(Bytes(), "\x7EHi there");
    EXPECT_EQ(Selection(Hex()), (std::vector<uint32>{9, 9}));
    EXPECT_EQ(SelectionText(), "9, 9");

    // A mouse drag in one part selects the same bytes in the other.
    Drag(Text(), 1, 3);
    EXPECT_EQ(Selection(Text()), (std::vector<uint32>{1, 4}));
    EXPECT_EQ(Selection(Hex()), (std::vector<uint32>{1, 4}));
    EXPECT_EQ(SelectionText(), "1, 4");
    Drag(Hex(), 5, 2);
    EXPECT_EQ(Selection(Hex()), (std::vector<uint32>{2, 6}));
    EXPECT_EQ(Selection(Text()), (std::vector<uint32>{2, 6}));
    EXPECT_EQ(SelectionText(), "2, 6");

    // Typing over the selection in the twin replaces the same bytes.
    Type(Text(), "-");
    EXPECT_EQ(Bytes(), "\x7EH-ere");
    EXPECT_EQ(Saved(), "\x7EH-ere");
}

TEST_F(VLHexEditorTest, UndoInEitherPartWalksTheEditsOfBothAndCountsBackToClean)
{
    Open("ABCD");
    SetCurrentTarget(&Text());
    Text().Select(4, 4, true, true);
    Type(Text(), "xyz");
    EXPECT_EQ(Count(), 1) << "three typed letters are one step";
    Hex().Select(0, 0, true, true);
    Type(Hex(), "FF");
    EXPECT_EQ(Bytes(), "\xFF" "ABCDxyz");
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(fWindow->GetPartsHistory().GetHistoryCount(), 2u) << "one history for both parts";

    Step(Text(), kGWCmdUndo);
    EXPECT_EQ(Bytes(), "ABCDxyz") << "the hex edit, undone from the other part";
    Step(Hex(), kGWCmdUndo);
    EXPECT_EQ(Bytes(), "ABCD");
    EXPECT_EQ(Count(), 0);
    for (TVLBinaryDisplayPart* part : {&Hex(), &Text()}) {
        const std::vector<uint32> selection = Selection(*part);
        EXPECT_LE(selection[1], 4u) << "no selection past the undone length";
    }
    Step(Hex(), kGWCmdRedo);
    Step(Text(), kGWCmdRedo);
    EXPECT_EQ(Bytes(), "\xFF" "ABCDxyz");
    EXPECT_EQ(Count(), 2);

    // An undo that shrinks the buffer under the twin's caret, then typing in the twin: the
    // bytes go inside the buffer (the sanitizer run checks the writes).
    Step(Hex(), kGWCmdUndo);
    Step(Hex(), kGWCmdUndo);
    Text().Select(4, 4, true, true);
    Type(Text(), "q");
    Step(Text(), kGWCmdUndo);
    EXPECT_EQ(Bytes(), "ABCD");
    Type(Hex(), "12");
    EXPECT_EQ(Bytes().size(), 5u);
    EXPECT_EQ(Saved(), Bytes());
}

TEST_F(VLHexEditorTest, TheSharedHistoryCountsEveryStepAwayFromTheLastTakeAndBackTowardIt)
{
    Open("ABCD");
    Type(Text(), "a");
    Type(Hex(), "B");
    int32 size = 0;
    QRMemMgr::Free(fEntry->GetEditor()->TakeResourceData(size));
    EXPECT_EQ(size, 6) << "a letter and a byte from one hex digit";
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(fWindow->GetPartsHistory().GetHistoryCount(), 2u) << "the edits stay undoable after the take";
    // The steps from the take, in alternating parts, and the count after each.
    const struct {
        const char* step;
        int32 count;
    } steps[] = {
        {"undo", 1},   // away, behind the take
        {"undo", 2},
        {"redo", 1},   // toward
        {"redo", 0},   // at the take again
        {"redo", 0},   // nothing to redo
        {"edit", 1},   // ahead of it
        {"undo", 0},
        {"undo", 1},   // behind it
        {"edit", 2},   // cuts the take off: every step is a change from now on
        {"undo", 3},
        {"redo", 4},
    };
    int32 i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << i << " " << s.step);
        TVLBinaryDisplayPart& part = i++ % 2 ? Hex() : Text();
        if (std::string(s.step) == "edit") {
            part.EndTypingRun();
            Type(part, "C");
        } else {
            Step(part, std::string(s.step) == "undo" ? kGWCmdUndo : kGWCmdRedo);
        }
        EXPECT_EQ(Count(), s.count);
    }

    // A revert empties both histories: nothing is left to undo.
    fEntry->GetEditor()->Revert();
    EXPECT_EQ(fWindow->GetPartsHistory().GetHistoryCount(), 0u);
    EXPECT_EQ(Count(), 0);
    const std::string reverted = Bytes();
    Step(Hex(), kGWCmdUndo);
    EXPECT_EQ(Bytes(), reverted);
    EXPECT_EQ(Count(), 0);
}

TEST_F(VLHexEditorTest, AWindowWithoutOneOfItsThreePartsDoesNotOpen)
{
    TQRResource* stored = nullptr;
    ASSERT_EQ(QRGetResource(kGWTypeWindow, kVLHexWindowID, &stored, true), kQRNoError);
    const std::string tree(reinterpret_cast<const char*>(stored->data), size_t(stored->size));
    stored->Release();
    // Any other load of the window gets a plain windoid.
    TQRCountedPtr<TGWLeafPart> plain;
    TGWPartRegistry::LoadPart(kGWTypeWindow, kVLHexWindowID, &plain, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(dynamic_cast<TVLHexWindow*>(plain.Get()), nullptr);
    EXPECT_NE(dynamic_cast<TGWWindoidPart*>(plain.Get()), nullptr);
    plain->Detach();

    for (TQRFourCC id : {kVLPartHexDisplay, kVLPartTextDisplay, kVLPartSelectionText}) {
        SCOPED_TRACE(testing::Message() << std::string(reinterpret_cast<const char*>(&id), 4));
        // The part's id renamed, in a copy of the window ahead of the data file.
        std::string lacking = tree;
        const std::string from = "PIDT " + std::to_string(int32(id));
        const size_t at = lacking.find(from);
        ASSERT_NE(at, std::string::npos);
        lacking.replace(at, from.size(), "PIDT " + std::to_string(int32('Othr')));
        const std::string path = MakeFile("lacking.rsr", {{kGWTypeWindow, kVLHexWindowID, lacking}});
        RestoreResourceChainTop chain;
        auto file = QRResourceTest::Open(path, false);
        ASSERT_TRUE(file->IsOnChain());
        TVLDocument& document = OpenOnLayer(MakeFile("bytes.rsr", {{kUnknownType, kResourceID, "ABCD"}}));
        TVLDBResource* entry = FindEntry(document.GetRoot(), kUnknownType, kResourceID);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->OpenEditor(&document, document.GetRoot().GetResourceFile(), kVLEditorOwn), kQRErrInternal);
        EXPECT_EQ(entry->GetEditor(), nullptr) << "the editor does not open";
        document.CloseAllWindows();
        fDocuments.pop_back();
        fApplication->RunQueue();
    }
}

TEST_F(VLHexEditorTest, TheWindowShowsRowNumbersBothColumnsTheSelectionAndTheTwinsOutline)
{
    Open(Ascending(200));
    SetCurrentTarget(&Hex());
    Hex().Select(2, 6, true, true);
    fWindow->Activate(true);
    fLayer->DrawPending();
    WriteShot("hex-window");
    auto pixel = [&](TVLBinaryDisplayPart& part, TQRPoint local) {
        part.LocalToScreenPoint(local);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(local, rgb));
        return rgb;
    };
    const int32 rowHeight = Hex().GetRowHeight();
    EXPECT_EQ(pixel(Hex(), {kVLBinaryDividerX, rowHeight * 2 + 2}), 0x000000u) << "the divider";
    EXPECT_EQ(pixel(Hex(), {kVLBinaryDividerX + 1, rowHeight * 2 + 2}), 0xFFFFFFu);
    const TQRPoint from = Hex().PointOf(2);
    const TQRPoint to = Hex().PointOf(6);
    EXPECT_EQ(pixel(Hex(), {from.x + 1, 0}), 0x0000FFu) << "the target's selection is filled";
    EXPECT_EQ(pixel(Hex(), {to.x - 1, 0}), 0x0000FFu);
    EXPECT_EQ(pixel(Hex(), {to.x + 2, 0}), 0xFFFFFFu);
    const TQRPoint a = Text().PointOf(2);
    const TQRPoint b = Text().PointOf(6);
    EXPECT_EQ(pixel(Text(), {a.x, 0}), 0x0000FFu) << "the twin's outline";
    EXPECT_EQ(pixel(Text(), {b.x - 1, rowHeight - 1}), 0x0000FFu);
    EXPECT_EQ(pixel(Text(), {a.x + 2, rowHeight - 2}), 0xFFFFFFu);
    EXPECT_EQ(SelectionText(), "2, 6");
}

// The window repaints only what a change touches: new bytes, an edit or an undo in one part,
// a selection. Each step's picture must be the one a repaint of the whole window gives.
TEST_F(VLHexEditorTest, WhatAChangeRepaintsIsWhatAWholeRepaintShows)
{
    Open(Ascending(200));
    const std::string many = std::string(3000, 'Q') + Ascending(256);
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"more bytes, more rows", [&] { fWindow->SetResourceData(reinterpret_cast<const uint8*>(many.data()), int32(many.size())); }},
        {"no bytes", [&] { fWindow->SetResourceData(nullptr, 0); }},
        {"fewer bytes than a page", [&] { fWindow->SetResourceData(reinterpret_cast<const uint8*>("ABCDEFGHIJ"), 10); }},
        {"a drag in the characters", [&] { Drag(Text(), 2, 5); }},
        {"typing over it in hex, the twin shifts", [&] { Type(Hex(), "1234"); }},
        {"a typing run in the characters", [&] { Type(Text(), "xyz"); }},
        {"the run undone from hex", [&] { Step(Hex(), kGWCmdUndo); }},
        {"backspace in hex", [&] { Type(Hex(), "\b\b"); }},
        {"a selection from code", [&] { Hex().Select(1, 7, true, true); }},
    };
    fWindow->Activate(true);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        fApplication->RunQueue();
        fLayer->DrawPending();
        const std::vector<uint32> repainted = Picture();
        fWindow->Invalidate();
        fLayer->DrawPending();
        const std::vector<uint32> whole = Picture();
        ASSERT_EQ(repainted.size(), whole.size());
        size_t differing = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differing += repainted[i] != whole[i];
        EXPECT_EQ(differing, 0u) << "pixels left stale";
    }
    WriteShot("hex-window-repainted");
}

} // namespace
