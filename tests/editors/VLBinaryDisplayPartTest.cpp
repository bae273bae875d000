/*
 * Drives a hex part and an ASCII part that show one shared byte buffer and record into one shared
 * edit history. Both report to a host, which counts the changes, copies the selection to the other
 * part and formats it as text. Load must come before measurements or keys, because a first drawing
 * measures the font and the queue then runs the layout commands. Keys act on the buffer and post
 * commands, so the helpers run the queue after them. The row model, with its formatting, hit
 * testing and buffer edits, is tested on its own without a window.
 */
#include "VLBinaryDisplayPart.h"
#include "VLEditorParts.h"
#include "VLHexEditor.h"

#include "GWPartRegistry.h"
#include "GWEditTextPart.h"
#include "GWScrollPart.h"
#include "QRClipboard.h"
#include "QRMemMgr.h"
#include "QRScript.h"

#include "graphics/FontTestSupport.h"
#include "gwf/GWImageControlTestSupport.h"
#include "VLCodecTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace GWTest;
using VLCodecTest::Hex;

// Stands where the hex window stands for its two parts: counts their changes as the editor
// document would, keeps the twin in step and writes the selection text.
class TTwinHost final : public TGWNodePart {
public:
    // The sender decides the direction of the copy. Messages other than the three binary ones go
    // on to the base class.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type != kVLMsgBinaryEdited && type != kVLMsgBinaryUndone && type != kVLMsgBinarySelected)
            return TGWNodePart::HandleMessage(type, sender, data);
        heard.push_back(type);
        // An edit counts up, an undo counts down and a selection leaves the count alone. A redo
        // has to arrive as an edit for the count to rise again.
        changes += type == kVLMsgBinaryEdited ? 1 : type == kVLMsgBinaryUndone ? -1 : 0;
        // The hex pointer is cast to the handler base first, so that both sides of the comparison
        // are the same kind of pointer. A sender that is not the hex part is taken to be the ASCII
        // part.
        TVLBinaryDisplayPart* from = sender == static_cast<IGWHandler*>(hex) ? hex : text;
        VLSyncBinaryTwin(*from, from == hex ? *text : *hex);
        uint32 start = 0, end = 0;
        from->GetSelection(start, end);
        VLFormatSelectionText(start, end, selection);
        return true;
    }

    // Plain pointers filled in by the fixture, which holds the counted references to both parts.
    TVLBinaryDisplayPart* hex = nullptr;
    TVLBinaryDisplayPart* text = nullptr;
    int32 changes = 0;
    std::vector<int32> heard;
    TQRHeapString selection;
};

// Builds the host, the two parts and their history for each test. The parts point at fBuffer, so
// the fixture has to outlive their use of it and controls when its bytes are freed.
class TBinaryDisplayTest : public TControlWindowTest {
protected:
    void SetUp() override
    {
        TControlWindowTest::SetUp();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        // The font has to be added before the parts exist and measure their text with it.
        QRAddFontFile(*FontFile(QR_MONO_FONT).Get(), fFonts->fFonts);
        fHost = Add<TTwinHost>(*fWindow.Get(), {0, 0, 320, 240});
        fHistory.Adopt(new TGWCommandHandler);
        // The history passes on to the queue, so what it does not handle itself can be run later
        // by RunQueue.
        fHistory->SetNextHandler(fQueue.Get());
        fHex = AddDisplay({0, 0, 200, 120}, kVLBinaryHex, 'HexD');
        fText = AddDisplay({200, 0, 320, 120}, kVLBinaryText, 'AscD');
        // The host can sync the parts only once it knows both, so this comes after both displays
        // are made.
        fHost->hex = fHex.Get();
        fHost->text = fText.Get();
    }
    void TearDown() override
    {
        // The parts let go of the buffer first, then the references are dropped, and the bytes are
        // freed after the window is gone. The fonts go last because drawing depends on them.
        fHex->SetData(nullptr);
        fText->SetData(nullptr);
        fHex = nullptr;
        fText = nullptr;
        fHost = nullptr;
        fHistory->Detach();
        fHistory = nullptr;
        TControlWindowTest::TearDown();
        QRMemMgr::Free(fBuffer.bytes);
        fFonts.reset();
    }

    // A display part alone in a scroll part of the bounds, both parts sharing one history.
    TQRCountedPtr<TVLBinaryDisplayPart> AddDisplay(const TQRRect& bounds, int32 mode, TQRFourCC id)
    {
        // The part sits inside a scroll part inside the host. Its own bounds start at 0, 0 because
        // they are relative to the scroll part.
        auto scroll = Add<TGWScrollPart>(*fHost.Get(), bounds);
        auto part = Add<TVLBinaryDisplayPart>(*scroll.Get(), {0, 0, bounds.Width(), bounds.Height()}, id);
        part->SetMode(mode);
        part->SetEditHistory(fHistory.Get());
        return part;
    }

    // The bytes in the one buffer, shown by both parts, measured by a first drawing whose
    // layout commands then run, as the window's first update does.
    void Load(const std::string& bytes)
    {
        QRMemMgr::Free(fBuffer.bytes);
        fBuffer.bytes = static_cast<uint8*>(QRMemMgr::Allocate(bytes.size()));
        // An empty load skips the copy, as memcpy must not be given a null pointer even for zero
        // bytes.
        if (!bytes.empty())
            std::memcpy(fBuffer.bytes, bytes.data(), bytes.size());
        // Capacity equals length, so the first byte typed has to make the buffer grow.
        fBuffer.length = fBuffer.capacity = uint32(bytes.size());
        fHex->SetData(&fBuffer);
        fText->SetData(&fBuffer);
        DrawWindow();
        fQueue->RunQueue();
        // Measuring and selecting during the load already send messages; clearing them lets a test
        // count just its own.
        fHost->heard.clear();
        fHost->changes = 0;
    }
    std::string Bytes() const
    {
        return std::string(reinterpret_cast<const char*>(fBuffer.bytes), fBuffer.length);
    }
    static std::vector<uint32> Selection(const TVLBinaryDisplayPart& part)
    {
        uint32 start = 0, end = 0;
        part.GetSelection(start, end);
        return {start, end};
    }
    // Calls the part's handler directly and returns whether it took the key. The queue is not run
    // here, so a caller that needs the posted commands must run it.
    bool Key(TVLBinaryDisplayPart& part, int16 key, bool shift = false)
    {
        TQREvent event{};
        event.number = kQREventKeyDown;
        event.charCode = key;
        event.modifiers[kQRModifierShift] = shift;
        return part.HandleKeyDown(event);
    }
    // Types into the part as its target; posted edit commands run after each key, as the
    // application's queue runs them between events.
    void Type(TVLBinaryDisplayPart& part, const std::string& keys)
    {
        SetCurrentTarget(&part);
        for (char c : keys) {
            // Going through uint8 keeps high codes positive: 200 stays 200, where a signed char
            // would give -56.
            Key(part, int16(uint8(c)));
            fQueue->RunQueue();
        }
    }
    // Sends a menu command such as undo, redo or paste, without making the part the target.
    void Command(TVLBinaryDisplayPart& part, int32 command)
    {
        part.DoCommand(command);
        fQueue->RunQueue();
    }
    // The local centre of the byte's cell.
    TQRPoint CellCentre(const TVLBinaryDisplayPart& part, int64 offset) const
    {
        const TQRPoint p = part.PointOf(offset);
        // A byte takes two digits in hex mode and one character in text mode, so the centre is one
        // character in for hex and half a character in for text.
        const float cell = part.GetMode() == kVLBinaryHex ? 2 * part.GetCharWidth() : part.GetCharWidth();
        return {p.x + int32(cell / 2), p.y + part.GetRowHeight() / 2};
    }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    // The one buffer behind both parts; an edit in either changes these bytes for both.
    TVLByteBuffer fBuffer;
    TQRCountedPtr<TTwinHost> fHost;
    TQRCountedPtr<TGWCommandHandler> fHistory;
    TQRCountedPtr<TVLBinaryDisplayPart> fHex;
    TQRCountedPtr<TVLBinaryDisplayPart> fText;
};

TEST_F(TBinaryDisplayTest, TheDisplayFontIsTheShippedMonospaceFace)
{
    TQRHeapString name;
    fHex->GetDisplayFont().GetName(name);
    EXPECT_STREQ(name.Buffer(), "DejaVu Sans Mono");
    EXPECT_EQ(fHex->GetDisplayFont().GetSize(), 10);
    // The widths below are known only after the drawing that Load does.
    Load("A");
    EXPECT_GT(fHex->GetCharWidth(), 4.0f);
    EXPECT_GT(fHex->GetRowHeight(), 8);
    EXPECT_FLOAT_EQ(fHex->GetCharWidth(), fText->GetCharWidth());
}

// The fuzz program's input for a case: the bytes, then its script (HexBufferFuzz.cpp).
std::string FuzzInput(const std::string& bytes, int32 mode, uint32 start, uint32 end, const std::vector<int16>& keys)
{
    // Lengths and offsets are stored high byte first in 16 bits, so they must stay below 65536.
    // For "ab" in text mode, caret 1 and key Z the result is 00 02 61 62 80 83 00 01 00 01 5A 81
    // 82.
    std::string input{char(bytes.size() >> 8), char(bytes.size())};
    input += bytes;
    if (mode == kVLBinaryText)
        input += '\x80';
    input += {'\x83', char(start >> 8), char(start), char(end >> 8), char(end)};
    for (int16 key : keys)
        input += char(key);
    return input + "\x81\x82";
}

// Keys from a caret or a selection: the bytes after them and the selection.
TEST_F(TBinaryDisplayTest, TypingTable)
{
    // A first hex digit inserts a byte with that digit in its high half and leaves the caret
    // before it; the second fills the low half and steps over it. So '4' gives 40 with the caret
    // at 0, and '4', 'a' gives 4A with the caret at 1. Key 8 removes backwards and 127 forwards,
    // and either removes a selection whole.
    const struct {
        const char* name;
        int32 mode;
        std::string bytes;
        uint32 start, end;
        std::vector<int16> keys;
        std::string after;
        std::vector<uint32> selection;
    } cases[] = {
        {"two digits", kVLBinaryHex, "", 0, 0, {'7', 'E'}, Hex("7E"), {1, 1}},
        {"lower case digits", kVLBinaryHex, "", 0, 0, {'4', 'a'}, Hex("4A"), {1, 1}},
        {"one digit: caret stays before", kVLBinaryHex, "", 0, 0, {'4'}, Hex("40"), {0, 0}},
        {"digits replace a selection", kVLBinaryHex, Hex("00 01 02 03"), 1, 3, {'F', 'F'}, Hex("00 FF 03"), {2, 2}},
        {"digits insert before a byte", kVLBinaryHex, Hex("00 01"), 1, 1, {'9', '9'}, Hex("00 99 01"), {2, 2}},
        {"backspace removes a selection", kVLBinaryHex, Hex("00 01 02 03"), 1, 3, {8}, Hex("00 03"), {1, 1}},
        {"backspace at 0", kVLBinaryHex, Hex("00 01"), 0, 0, {8}, Hex("00 01"), {0, 0}},
        {"backspace after a byte", kVLBinaryHex, Hex("00 01 02"), 2, 2, {8}, Hex("00 02"), {1, 1}},
        {"delete at the end", kVLBinaryHex, Hex("00 01"), 2, 2, {127}, Hex("00 01"), {2, 2}},
        {"delete before the last byte", kVLBinaryHex, Hex("00 01"), 1, 1, {127}, Hex("00"), {1, 1}},
        {"delete a selection", kVLBinaryText, Hex("41 42 43"), 0, 2, {127}, Hex("43"), {0, 0}},
        {"not a hex digit", kVLBinaryHex, Hex("00"), 0, 0, {'g', ' '}, Hex("00"), {0, 0}},
        {"characters and line ends", kVLBinaryText, "", 0, 0, {'a', ' ', '~', 13, 10}, "a ~\r\n", {5, 5}},
        {"characters replace a selection", kVLBinaryText, "abcd", 1, 3, {'Z'}, "aZd", {2, 2}},
        {"control and high codes are not typed", kVLBinaryText, "ab", 1, 1, {9, 127 + 1, 200}, "ab", {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.bytes);
        TVLBinaryDisplayPart& part = c.mode == kVLBinaryHex ? *fHex.Get() : *fText.Get();
        part.Select(c.start, c.end, true, false);
        // Codes are narrowed to char here and widened through uint8 in Type, so 128 and 200 reach
        // the part unchanged.
        Type(part, std::string(c.keys.begin(), c.keys.end()));
        EXPECT_EQ(Bytes(), c.after);
        EXPECT_EQ(Selection(part), c.selection);
        // Holds after growing and shrinking alike: the buffer must never claim more bytes than it
        // has room for.
        EXPECT_LE(fBuffer.length, fBuffer.capacity);
        // Gives the fuzz program the same starting bytes, selection and keys as this case.
        QRWriteFuzzSeed("HexBufferFuzz", c.name, FuzzInput(c.bytes, c.mode, c.start, c.end, c.keys));
    }
}

TEST_F(TBinaryDisplayTest, ArrowsClampInSignedArithmetic)
{
    Load(std::string(40, 'x'));
    // The row length follows from the measured font, so the up and down cases are computed from
    // it. It must be above 1, or offset 1 would not lie in row 0.
    const int32 row = fHex->GetBytesPerRow();
    ASSERT_GT(row, 1);
    // Keys 28 to 31 are left, right, up and down. A plain arrow moves from the start of the
    // selection and leaves a caret, so left from 5 to 9 gives 4. With shift the end moves and
    // stops at the start. With 12 bytes per row, up from 1 would be -11 and becomes 0; down from
    // 39 would be 51 and becomes 40. Unsigned offsets would wrap instead.
    const struct {
        const char* name;
        uint32 start, end;
        int16 key;
        bool shift;
        std::vector<uint32> selection;
    } cases[] = {
        {"left at 0", 0, 0, 28, false, {0, 0}},
        {"left", 5, 5, 28, false, {4, 4}},
        {"left from a selection", 5, 9, 28, false, {4, 4}},
        {"right at the end", 40, 40, 29, false, {40, 40}},
        {"right", 5, 9, 29, false, {6, 6}},
        {"up in row 0", 1, 1, 30, false, {0, 0}},
        {"up", uint32(row + 1), uint32(row + 1), 30, false, {1, 1}},
        {"down past the end", 39, 39, 31, false, {40, 40}},
        {"down", 1, 1, 31, false, {uint32(row + 1), uint32(row + 1)}},
        {"shift left from a caret", 5, 5, 28, true, {5, 5}},
        {"shift left shrinks", 5, 9, 28, true, {5, 8}},
        {"shift right grows", 5, 5, 29, true, {5, 6}},
        {"shift up stops at the start", 5, 7, 30, true, {5, 5}},
        {"shift down stops at the end", 5, 7, 31, true, {5, uint32(std::min(40, 7 + row))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fHex->Select(c.start, c.end, true, false);
        // An arrow that cannot move any further is still taken.
        EXPECT_TRUE(Key(*fHex.Get(), c.key, c.shift));
        EXPECT_EQ(Selection(*fHex.Get()), c.selection);
    }
    EXPECT_EQ(Bytes(), std::string(40, 'x'));
}

TEST_F(TBinaryDisplayTest, TheTwinFollowsSelectionsAndEdits)
{
    Load("ABCDEFGH");
    // The host writes this text only when a message arrives, so loading has already reported a
    // caret at 0.
    EXPECT_STREQ(fHost->selection.Buffer(), "0, 0");
    // Selecting bytes 1 to 3 with the mouse in the ASCII part.
    DragPosted(*fText.Get(), {CellCentre(*fText.Get(), 1), CellCentre(*fText.Get(), 2), CellCentre(*fText.Get(), 3)});
    // The end is exclusive: dragging over bytes 1, 2 and 3 selects 1 to 4.
    EXPECT_EQ(Selection(*fText.Get()), (std::vector<uint32>{1, 4}));
    EXPECT_EQ(Selection(*fHex.Get()), (std::vector<uint32>{1, 4}));
    EXPECT_STREQ(fHost->selection.Buffer(), "1, 4");

    // And the other way round.
    DragPosted(*fHex.Get(), {CellCentre(*fHex.Get(), 6), CellCentre(*fHex.Get(), 5)});
    // A drag to the left is put in order: from byte 6 back to byte 5 both bytes are selected, 5 to
    // 7.
    EXPECT_EQ(Selection(*fText.Get()), (std::vector<uint32>{5, 7}));
    EXPECT_STREQ(fHost->selection.Buffer(), "5, 7");

    // A click in the row numbers is taken and changes nothing.
    fHex->Select(2, 2, true, false);
    EXPECT_EQ(fHex->TakeClick({5, 2}, 0), kGWClickTaken);
    // Zero commands run, so the click posted nothing either.
    EXPECT_EQ(fQueue->RunQueue(), 0);
    EXPECT_EQ(Selection(*fHex.Get()), (std::vector<uint32>{2, 2}));

    // An edit in one part is the twin's buffer too, and moves the twin's caret.
    Type(*fHex.Get(), "30");
    EXPECT_EQ(Bytes(), "AB0CDEFGH");
    EXPECT_EQ(fText->GetData(), &fBuffer);
    EXPECT_EQ(Selection(*fText.Get()), (std::vector<uint32>{3, 3}));
    EXPECT_STREQ(fHost->selection.Buffer(), "3, 3");
}

TEST_F(TBinaryDisplayTest, ARunOfTypingIsOneStepCountedOnceAndUndoneToZero)
{
    Load("xy");
    fText->Select(1, 1, true, false);
    Type(*fText.Get(), "abc");
    EXPECT_EQ(Bytes(), "xabcy");
    EXPECT_EQ(fHistory->GetHistoryCount(), 1u);
    // The three letters share one step, so the host hears one edit and not three.
    EXPECT_EQ(fHost->changes, 1);

    Command(*fText.Get(), kGWCmdUndo);
    EXPECT_EQ(Bytes(), "xy");
    EXPECT_EQ(Selection(*fText.Get()), (std::vector<uint32>{1, 1})) << "the caret where the run began";
    EXPECT_EQ(Selection(*fHex.Get()), (std::vector<uint32>{1, 1}));
    EXPECT_EQ(fHost->changes, 0);

    Command(*fText.Get(), kGWCmdRedo);
    EXPECT_EQ(Bytes(), "xabcy");
    EXPECT_EQ(Selection(*fText.Get()), (std::vector<uint32>{4, 4}));
    EXPECT_EQ(fHost->changes, 1);

    // An arrow ends the run: the next letter opens a step of its own. A backspace closes the
    // run it is in, so the one after it is a step again.
    Key(*fText.Get(), 28);
    Type(*fText.Get(), "d");
    // The caret is at 4 after the redo, the arrow moves it to 3 and 'd' makes "xabdcy". The first
    // backspace removes the 'd' within the same step; the second removes 'b' as a step of its own,
    // giving "xacy" and three steps in total.
    Type(*fText.Get(), std::string(2, char(8)));
    EXPECT_EQ(Bytes(), "xacy");
    EXPECT_EQ(fHistory->GetHistoryCount(), 3u);
    EXPECT_EQ(fHost->changes, 3);
    Command(*fText.Get(), kGWCmdUndo);
    EXPECT_EQ(Bytes(), "xabcy");
    Command(*fText.Get(), kGWCmdUndo);
    EXPECT_EQ(Bytes(), "xabcy") << "typing d and its backspace were one step";
}

// One history over the one buffer: undo from either part steps back through the edits of both.
TEST_F(TBinaryDisplayTest, UndoAndRedoCrossBetweenTheParts)
{
    Load(Hex("10 20 30"));
    fText->Select(3, 3, true, false);
    Type(*fText.Get(), "A");
    fHex->Select(0, 0, true, false);
    Type(*fHex.Get(), "FF");
    EXPECT_EQ(Bytes(), Hex("FF 10 20 30 41"));

    Command(*fHex.Get(), kGWCmdUndo);
    EXPECT_EQ(Bytes(), Hex("10 20 30 41"));
    // This step was typed in the ASCII part, yet the hex part takes it back, because the history
    // belongs to the buffer and not to a part.
    Command(*fHex.Get(), kGWCmdUndo);
    EXPECT_EQ(Bytes(), Hex("10 20 30"));
    // Two edits and two undos cancel out, whichever part they came from.
    EXPECT_EQ(fHost->changes, 0);
    Command(*fText.Get(), kGWCmdRedo);
    Command(*fText.Get(), kGWCmdRedo);
    EXPECT_EQ(Bytes(), Hex("FF 10 20 30 41"));
    EXPECT_EQ(fHost->changes, 2);
}

// The twin's caret past the end of a buffer that an undo shrank: its next edit stays inside.
TEST_F(TBinaryDisplayTest, EditsAfterAnUndoThatShrankTheBufferStayInside)
{
    Load("");
    Type(*fText.Get(), std::string(30, 'q'));
    // Puts the hex caret at the very end, so that the undo below leaves it beyond an empty buffer
    // unless the host brings it back to 0.
    fHex->Select(30, 30, true, false);
    Command(*fText.Get(), kGWCmdUndo);
    EXPECT_EQ(fBuffer.length, 0u);
    EXPECT_EQ(Selection(*fHex.Get()), (std::vector<uint32>{0, 0}));
    Type(*fHex.Get(), "12");
    // After "12" the caret stands behind the one byte, so delete finds nothing and the backspace
    // then empties the buffer. Neither key waits for the queue to change the bytes.
    Key(*fHex.Get(), 127);
    Key(*fHex.Get(), 8);
    EXPECT_EQ(Bytes(), "");
    Type(*fHex.Get(), "AB");
    EXPECT_EQ(Bytes(), Hex("AB"));

    // Without the twin kept in step, the part's own clamp still holds.
    Load("");
    Type(*fText.Get(), "abcdef");
    Command(*fText.Get(), kGWCmdUndo);
    // The selection is set to 6 in a buffer of length 0, as a stale caret would be. The digit must
    // go in at 0 and give 70, its high half filled.
    fHex->Select(6, 6, true, false);
    Type(*fHex.Get(), "7");
    EXPECT_EQ(Bytes(), Hex("70"));
}

TEST_F(TBinaryDisplayTest, PasteInsertsTheClipboardBytesAndKeepsTheRunOpen)
{
    Load("<>");
    QRShim::HWND owner{};
    // Thirty bytes: ten digits, nineteen letters and a final E9, which shows whether translation
    // took place. Pasted at 1, they leave the caret at 31.
    const std::string thirty = "0123456789abcdefghijklmnopqrs\xE9";
    ASSERT_EQ(QRPutClipboardText(TQRHeapString(thirty.c_str()), owner), kQRNoError);
    fText->Select(1, 1, true, false);
    // Needed here because Command, unlike Type, does not set the target.
    SetCurrentTarget(fText.Get());
    Command(*fText.Get(), kGWCmdPaste);
    EXPECT_EQ(Bytes(), "<" + thirty + ">");
    EXPECT_EQ(Selection(*fText.Get()), (std::vector<uint32>{31, 31}));
    EXPECT_TRUE(fText->IsTypingRunOpen());
    // The paste leaves the run open, so this letter joins its step and a single undo removes both.
    Type(*fText.Get(), "!");
    Command(*fText.Get(), kGWCmdUndo);
    EXPECT_EQ(Bytes(), "<>") << "paste and typing were one step";

    // Through the character-set table, native to file.
    VLCodecTest::TSwappingCharsetTable table;
    // The undo above restored "<>", so the paste starts from the same place; with the table in
    // force the last byte comes out as C9.
    fText->Select(1, 1, true, false);
    Command(*fText.Get(), kGWCmdPaste);
    EXPECT_EQ(Bytes().substr(1, 30), "0123456789abcdefghijklmnopqrs\xC9");
}

TEST(VLBinaryRowModel, BytesPerRowStaysBetweenOneAndWhatARowTextHolds)
{
    // Two hex bytes take five characters, four digits and a space, so at width 6 a pair needs 30.
    // At 215 wide, 195 remain beside the row numbers and 2 * 195 / 30 gives 13. Text mode takes
    // one character for a byte, so 120 / 6 is 20. Results below 1 are raised to 1, large ones stop
    // at the row maximum, and a character width of 0 gives 0.
    const struct {
        int32 mode, width;
        float charWidth;
        int32 expected;
    } cases[] = {
        {kVLBinaryHex, 200, 6.0f, 12},  // 2 * 180 / 30
        {kVLBinaryHex, 215, 6.0f, 13},  // odd counts are fine
        {kVLBinaryHex, 21, 6.0f, 1},    // narrower than a byte
        {kVLBinaryHex, 5, 6.0f, 1},     // narrower than the row numbers
        {kVLBinaryHex, 100000, 6.0f, kVLBinaryMaxHexRow},
        {kVLBinaryText, 120, 6.0f, 20},
        {kVLBinaryText, 3, 6.0f, 1},
        {kVLBinaryText, 0, 6.0f, 1},
        {kVLBinaryText, 100000, 6.0f, kVLBinaryMaxTextRow},
        {kVLBinaryHex, 200, 0.0f, 0},   // not measured
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(VLBinaryBytesPerRow(c.mode, c.width, c.charWidth), c.expected);
    }
}

TEST(VLBinaryRowModel, RowTexts)
{
    // Hex digits are grouped in pairs of bytes, with a space between groups but none at the end.
    // In text mode 1F and DA are shown as dots, while 7F, 80 and D9 pass through as they are.
    const struct {
        int32 mode;
        std::string bytes;
        std::string text;
    } cases[] = {
        {kVLBinaryHex, Hex("12 34 56"), "1234 56"},
        {kVLBinaryHex, Hex("00 FF"), "00FF"},
        {kVLBinaryHex, Hex("AB CD EF 01"), "ABCD EF01"},
        {kVLBinaryHex, "", ""},
        {kVLBinaryText, Hex("1F DA 41 20 D9 7F 80"), "..A \xD9\x7F\x80"},
    };
    for (const auto& c : cases) {
        TQRString255 text;
        VLFormatBinaryRow(c.mode, reinterpret_cast<const uint8*>(c.bytes.data()), int32(c.bytes.size()), text);
        // Built from the stored length, so the comparison covers the exact bytes and not just
        // those up to a zero.
        EXPECT_EQ(std::string(text.Buffer(), size_t(text.GetByteLength())), c.text);
    }
    const std::string widest(kVLBinaryMaxHexRow, '\xAA');
    TQRString255 text;
    VLFormatBinaryRow(kVLBinaryHex, reinterpret_cast<const uint8*>(widest.data()), kVLBinaryMaxHexRow, text);
    // Two digits for a byte and one space between pairs: four bytes would give 8 + 2 - 1 = 9, as
    // in "ABCD EF01". The widest row must still fit the 255 bytes of the string type.
    EXPECT_EQ(text.GetByteLength(), 2 * kVLBinaryMaxHexRow + kVLBinaryMaxHexRow / 2 - 1);
    EXPECT_LE(text.GetByteLength(), 255);
}

TEST(VLBinaryRowModel, ColumnsAndPointsAgree)
{
    const float w = 6.0f;
    // In hex mode a column starts at 12 per byte plus 6 for each full pair before it: column 3 is
    // 36 + 6 = 42. The x values leave out the row number margin.
    const struct {
        int32 mode;
        int64 column;
        int32 x;
    } columns[] = {
        {kVLBinaryHex, 0, 0}, {kVLBinaryHex, 1, 12}, {kVLBinaryHex, 2, 30}, {kVLBinaryHex, 3, 42},
        {kVLBinaryText, 0, 0}, {kVLBinaryText, 3, 18},
    };
    for (const auto& c : columns) {
        EXPECT_EQ(VLBinaryColumnX(c.mode, c.column, w), c.x);
        // The middle of the cell is the byte again, in row 2 of 8 bytes per row.
        const int32 left = c.mode == kVLBinaryHex ? kVLBinaryHexTextLeft : 0;
        // The margin is added back for hex because hit testing works in part coordinates. With y
        // at 32 and rows 13 high the point is in row 2, so the offset is 2 * 8 = 16 plus the
        // column.
        const TQRPoint centre = {left + c.x + (c.mode == kVLBinaryHex ? 6 : 3), 2 * 13 + 6};
        EXPECT_EQ(VLBinaryOffsetAt(c.mode, centre, 8, w, 13), 16 + c.column) << c.mode << " " << c.column;
    }
    // A point left of the text gives a negative offset, so the result has to be signed and the
    // caller has to bring it into range.
    EXPECT_LT(VLBinaryOffsetAt(kVLBinaryText, {-50, 0}, 8, w, 13), 0) << "not clamped here";
}

TEST(VLBinaryRowModel, InsertAndRemoveClampTheirOffsets)
{
    TVLByteBuffer buffer;
    const uint8 abc[] = {'a', 'b', 'c'};
    ASSERT_TRUE(VLInsertBytes(buffer, 0, abc, 3));
    EXPECT_EQ(buffer.capacity, 20u) << "grows in steps of 20";
    // Insert offsets are brought into range: 99 appends, making "abca", and -5 puts the 'c' in
    // front, making "cabca".
    ASSERT_TRUE(VLInsertBytes(buffer, 99, abc, 1));
    ASSERT_TRUE(VLInsertBytes(buffer, -5, abc + 2, 1));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.bytes), buffer.length), "cabca");
    const std::string many(41, 'm');
    ASSERT_TRUE(VLInsertBytes(buffer, 2, reinterpret_cast<const uint8*>(many.data()), 41));
    // The length becomes 5 + 41 = 46, and the capacity rounds up to the next multiple of 20.
    EXPECT_EQ(buffer.capacity, 60u);
    EXPECT_EQ(buffer.length, 46u);
    VLRemoveBytes(buffer, 2, 41);
    // Removal differs from insertion: 4 + 2 reaches past the length of 5 and -1 lies before the
    // start, so both calls leave the bytes alone instead of being trimmed to fit.
    VLRemoveBytes(buffer, 4, 2);
    VLRemoveBytes(buffer, -1, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.bytes), buffer.length), "cabca") << "past the end: nothing";
    VLRemoveBytes(buffer, 4, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.bytes), buffer.length), "cabc");
    // The struct is filled directly here, so the test has to free its bytes.
    QRMemMgr::Free(buffer.bytes);
}

TEST(VLHexEditorModel, SelectionText)
{
    TQRHeapString text;
    VLFormatSelectionText(12, 12, text);
    EXPECT_STREQ(text.Buffer(), "12, 12");
    // The largest uint32 must print as an unsigned number; a signed format would show -1.
    VLFormatSelectionText(0, 4294967295u, text);
    EXPECT_STREQ(text.Buffer(), "0, 4294967295");
}

TEST_F(TBinaryDisplayTest, ThePartIsAsTallAsItsRowsOrItsParent)
{
    Load(std::string(100, 'z'));
    const float w = fText->GetCharWidth();
    const int32 rowHeight = fText->GetRowHeight();
    // Sixteen bytes per row in the ASCII part.
    const int32 width = int32(16 * w) + 1;
    // A hundred bytes at sixteen per row fill six rows and part of a seventh, so the part needs 7
    // row heights. It takes the parent's height when that is greater. The extra pixel of width
    // keeps the cut to int32 from losing the sixteenth byte.
    for (int32 parentHeight : {40, 200}) {
        SCOPED_TRACE(parentHeight);
        fText->GetParent()->SetBounds({200, 0, 200 + width, parentHeight}, true, false);
        fText->SetBounds({0, 0, width, 10}, true, false);
        ASSERT_EQ(fText->GetBytesPerRow(), 16);
        fText->Relayout(0);
        TQRPoint size;
        fText->GetSize(size);
        EXPECT_EQ(size.y, std::max(7 * rowHeight, parentHeight));
    }
    // The last four bytes are in row 7, which the scroll part reaches.
    EXPECT_EQ(fText->PointOf(96).y, 6 * rowHeight);
    auto* scroll = static_cast<TGWScrollPart*>(fText->GetParent());
    scroll->SetBounds({200, 0, 200 + width, 40}, true, false);
    fText->Relayout(0);
    // The request goes far beyond the content and is stopped where the bottom of the last row
    // meets the bottom of the 40 high scroll part.
    EXPECT_TRUE(scroll->ScrollBy({0, 1000}, false));
    TQRPoint origin;
    fText->GetRootOrigin(origin);
    EXPECT_EQ(origin.y, 40 - 7 * rowHeight) << "scrolled to the last row";

    // Too narrow for one cell: one byte per row, and the keys still work.
    fHex->SetBounds({0, 0, 8, 120}, true, false);
    EXPECT_EQ(fHex->GetBytesPerRow(), 1);
    fHex->Select(3, 3, true, false);
    // With one byte per row, down moves by a single byte, from 3 to 4.
    EXPECT_TRUE(Key(*fHex.Get(), 31));
    EXPECT_EQ(Selection(*fHex.Get()), (std::vector<uint32>{4, 4}));
    DrawWindow();
}

TEST_F(TBinaryDisplayTest, OpeningEmptyAndTakingBackUneditedBytes)
{
    Load("");
    EXPECT_EQ(Selection(*fHex.Get()), (std::vector<uint32>{0, 0}));
    EXPECT_FALSE(Key(*fText.Get(), 200)) << "a key no part takes goes on";
    std::string all;
    // Holds each byte value once, so a value damaged by showing or moving over it would be
    // noticed.
    for (int32 b = 0; b < 256; ++b)
        all += char(b);
    Load(all);
    Key(*fHex.Get(), 29);
    Key(*fHex.Get(), 31, true);
    EXPECT_EQ(Bytes(), all);
    // Moving and extending the selection must not open a step in the history.
    EXPECT_EQ(fHistory->GetHistoryCount(), 0u);

    // A part without a buffer draws its field and takes no keys.
    fHex->SetData(nullptr);
    // The digit would be taken if there were a buffer to put it in.
    EXPECT_FALSE(Key(*fHex.Get(), '4'));
    DrawWindow();
}

// The hex part is the target with bytes 1 to 3 selected (filled), the ASCII twin shows the same
// range outlined; row numbers, both columns and the divider.
TEST_F(TBinaryDisplayTest, DrawsRowsSelectionAndTwinOutline)
{
    // With four letters and sixty further bytes there are enough rows for the third to hold text
    // in both columns, which the checks at the end need.
    std::string bytes = "ABCD";
    for (int32 b = 0; b < 60; ++b)
        bytes += char(0x30 + b);
    Load(bytes);
    SetCurrentTarget(fHex.Get());
    // The range ends before offset 3, so the filled cells are those of bytes 1 and 2.
    fHex->Select(1, 3, true, true);
    DrawWindow();
    const std::string shot = WriteShot("binary-display");
    SCOPED_TRACE(shot);

    const int32 rowHeight = fHex->GetRowHeight();
    // The divider, in the port's pen, beside the row numbers.
    EXPECT_EQ(PixelOf(*fHex.Get(), {kVLBinaryDividerX, rowHeight * 3 + 2}), 0x000000u);
    EXPECT_EQ(PixelOf(*fHex.Get(), {kVLBinaryDividerX + 1, rowHeight * 3 + 2}), 0xFFFFFFu);
    // The fill of the target's selection, on the row's top line where no glyph reaches.
    const TQRPoint from = fHex->PointOf(1);
    const TQRPoint to = fHex->PointOf(3);
    // PointOf(3) is the left edge of the first byte after the range, so one pixel before it is
    // still filled and two pixels after it is not.
    EXPECT_EQ(PixelOf(*fHex.Get(), {from.x + 1, 0}), 0x0000FFu);
    EXPECT_EQ(PixelOf(*fHex.Get(), {to.x - 1, 0}), 0x0000FFu);
    EXPECT_EQ(PixelOf(*fHex.Get(), {from.x - 2, 0}), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(*fHex.Get(), {to.x + 2, 0}), 0xFFFFFFu);
    // The twin's outline: its frame's corners, white inside on the top line's row below.
    const TQRPoint a = fText->PointOf(1);
    const TQRPoint b = fText->PointOf(3);
    EXPECT_EQ(PixelOf(*fText.Get(), {a.x, 0}), 0x0000FFu);
    EXPECT_EQ(PixelOf(*fText.Get(), {b.x - 1, rowHeight - 1}), 0x0000FFu);
    // White inside the frame proves that the twin draws an outline and not a fill.
    EXPECT_EQ(PixelOf(*fText.Get(), {a.x + 2, rowHeight - 2}), 0xFFFFFFu);
    // Text is drawn in both columns: some dark pixel in the first row of each.
    auto inked = [&](TVLBinaryDisplayPart& part, int32 left, int32 right, int32 row) {
        for (int32 x = left; x < right; ++x)
            for (int32 y = row * rowHeight; y < (row + 1) * rowHeight; ++y)
                if ((PixelOf(part, {x, y}) & 0xFF) < 0x60)
                    return true;
        return false;
    };
    // Stops short of the divider, whose black line would otherwise be taken for a digit.
    EXPECT_TRUE(inked(*fHex.Get(), 0, kVLBinaryDividerX - 1, 2)) << "row number 3";
    EXPECT_TRUE(inked(*fHex.Get(), fHex->PointOf(2 * fHex->GetBytesPerRow()).x, 190, 2)) << "hex row 3";
    EXPECT_TRUE(inked(*fText.Get(), 0, 100, 2)) << "ASCII row 3";
}

// A caret blinks on the idle steps while the window is active: on for 32 ticks, off for 32.
TEST_F(TBinaryDisplayTest, TheCaretBlinks)
{
    Load("abc");
    SetCurrentTarget(fText.Get());
    fText->Select(1, 1, true, false);
    fWindow->SetActive(true);
    ASSERT_TRUE(fText->IsActive());
    // Advances the clock by 16 for a tick and gives the part one idle step, since the caret
    // changes on idle steps.
    auto after = [&](uint32 ticks) {
        fBackEnd->Sleep(16 * ticks);
        fText->DoIdle(kGWIdleThrottled);
        return fText->IsCaretOn();
    };
    // Eighty ticks are more than a whole period of 64, so the state left by earlier drawing no
    // longer matters.
    after(80); // a new period starts
    EXPECT_TRUE(after(1));
    // Forty ticks carry it past the 32 for which the caret is on.
    EXPECT_FALSE(after(40));
    // Together with the ticks before, 1 + 40 + 30 = 71, the period of 64 is over and the caret is
    // on again.
    after(30);
    EXPECT_TRUE(after(0));
    fText->DoIdle(kGWIdleEnd);
    EXPECT_FALSE(after(40)) << "ending the idle phase changes nothing";

    // Not over a range.
    fText->Select(0, 2, true, false);
    after(80);
    // One tick into a new period a caret would be on, as shown above; the selected range keeps it
    // off.
    EXPECT_FALSE(after(1));
}

TEST(VLEditorParts, TheDisplayPartIsRegisteredCreatable)
{
    // The registry is shared by the whole program, so it is cleared before the test and again
    // after it to keep these registrations away from other tests.
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    VLRegisterEditorParts();
    TGWPartRegistrar* registrar = TGWPartRegistry::Find(kVLBinaryDisplayPartClassName, true);
    ASSERT_NE(registrar, nullptr);
    TQRCountedPtr<TGWLeafPart> made;
    // The create function hands the part back through the counted pointer, which releases it at
    // the end of the test.
    registrar->GetCreateFunction()(made);
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), kVLBinaryDisplayPartClassName);
    TGWPartRegistry::Reset();
}

} // namespace
