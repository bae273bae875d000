// Editing a text field: keys and word moves, the character filter, undo and redo of typing,
// the clipboard, lines and their geometry, the caret blink, and the stream.
#include "GWEditTextTestSupport.h"

#include "GWClipboard.h"
#include "GWPartStreamSupport.h"
#include "GWScrollPart.h"
#include "GWSpinArrowsPart.h"
#include "QRColorScheme.h"
#include "QRPort.h"

#include "support/QRFuzzSeed.h"

using namespace GWTest;

namespace {

class GWEditTextEditingTest : public TEditTextTest {
protected:
    TQRCountedPtr<TGWEditTextPart> MultiLine(const TQRRect& bounds, const char* text)
    {
        auto field = Field(bounds);
        SetInfo(*field.Get(), [](TGWTextInfo& info) { info.multiLine = true; });
        field->SetStringValue(TQRHeapString(text));
        SetCurrentTarget(field.Get());
        return field;
    }
    uint32 Caret(const TGWEditTextPart& field) { return Selection(field)[1]; }
    void PutCaret(TGWEditTextPart& field, uint32 at) { field.SetSelection(at, at, at); }
    // What the clipboard's 'text' holds.
    std::string ClipboardText()
    {
        TQRCountedPtr<IGWFlavorData> data;
        if (fApplication->GetClipboard()->GetFlavor(kGWFlavorText, data, false) != kQRNoError || !data)
            return "<none>";
        return std::string(reinterpret_cast<const char*>(data->GetData()), size_t(data->GetSize()));
    }
    void PutOnClipboard(const char* text)
    {
        TQRCountedPtr<IGWFlavorData> data;
        TGWTextData::New(data, TQRHeapString(text));
        fApplication->GetClipboard()->SetFlavor(data.Get());
    }
};

} // namespace

TEST_F(GWEditTextEditingTest, LinesSplitOnCarriageReturnsOnly)
{
    struct TCase {
        const char* text;
        std::vector<std::pair<uint32, uint32>> lines;
    };
    const TCase cases[] = {
        {"", {{0, 0}}},
        {"a\r", {{0, 1}, {2, 2}}},
        {"\r\r", {{0, 0}, {1, 1}, {2, 2}}},
        {"ab\ncd", {{0, 5}}},
        {"one\rtwo", {{0, 3}, {4, 7}}},
    };
    auto field = Field({10, 10, 110, 60});
    for (const TCase& c : cases) {
        field->SetStringValue(TQRHeapString(c.text));
        std::vector<std::pair<uint32, uint32>> lines;
        uint32 start = 0, end = 0;
        for (uint32 n = 1; field->GetLine(n, start, end); ++n)
            lines.emplace_back(start, end);
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_FALSE(field->GetLine(0, start, end));
    }
    // Edits within a line and across lines leave the table a new split would make.
    const auto table = [](TGWEditTextPart& f) {
        std::vector<std::pair<uint32, uint32>> lines;
        uint32 start = 0, end = 0;
        for (uint32 n = 1; f.GetLine(n, start, end); ++n)
            lines.emplace_back(start, end);
        return lines;
    };
    auto multi = MultiLine({10, 70, 200, 200}, "ab\rcd\ref");
    struct TEdit {
        uint32 at;
        int16 key;
    };
    const TEdit edits[] = {{1, 'x'}, {4, kGWKeyBackspace}, {0, kGWKeyReturn}, {3, kGWKeyDelete},
                           {9, 'y'}, {5, kGWKeyBackspace}, {2, kGWKeyDelete}};
    for (const TEdit& e : edits) {
        multi->SetSelection(e.at, e.at, e.at);
        Key(*multi.Get(), e.key);
        const auto edited = table(*multi.Get());
        multi->RebuildLines(1);
        EXPECT_EQ(edited, table(*multi.Get())) << Text(*multi.Get());
    }

    // A line found from the back or the front is the same line.
    field->SetStringValue(TQRHeapString("a\rbb\rccc\rdddd"));
    const uint32 expected[] = {1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4};
    for (uint32 p = 0; p < 15; ++p) {
        uint32 start = 0, end = 0;
        EXPECT_EQ(field->FindLine(p, start, end), expected[p]) << p;
    }
}

// Home and End of the line, Control for the text; arrows with Shift extend, the edges collapse.
TEST_F(GWEditTextEditingTest, ArrowsHomeAndEndMoveTheCaret)
{
    auto field = MultiLine({10, 10, 200, 100}, "one two\rthree");
    struct TStep {
        int16 key;
        bool shift;
        bool control;
        std::vector<uint32> selection;
    };
    PutCaret(*field.Get(), 5);
    const TStep steps[] = {
        {kGWKeyHome, false, false, {0, 0, 0}},
        {kGWKeyRight, true, false, {0, 1, 1}},
        {kGWKeyRight, true, false, {0, 2, 2}},
        {kGWKeyLeft, false, false, {1, 1, 1}},
        {kGWKeyEnd, false, false, {7, 7, 7}},
        {kGWKeyEnd, false, true, {13, 13, 13}},
        {kGWKeyRight, false, false, {13, 13, 13}},
        {kGWKeyHome, true, false, {8, 8, 13}},
        {kGWKeyHome, true, true, {0, 0, 13}},
        // At 0 with a selection and no Shift: the selection collapses to the caret.
        {kGWKeyLeft, false, false, {0, 0, 0}},
        {kGWKeyLeft, false, false, {0, 0, 0}},
    };
    for (const TStep& s : steps) {
        EXPECT_TRUE(Key(*field.Get(), s.key, s.shift, s.control));
        EXPECT_EQ(Selection(*field.Get()), s.selection) << s.key;
    }
    // A single-line field moves up to 0 and down to the end; page keys go on.
    auto single = Field({10, 120, 200, 140});
    single->SetStringValue(TQRHeapString("abc"));
    SetCurrentTarget(single.Get());
    PutCaret(*single.Get(), 1);
    EXPECT_TRUE(Key(*single.Get(), kGWKeyDown));
    EXPECT_EQ(Caret(*single.Get()), 3u);
    EXPECT_TRUE(Key(*single.Get(), kGWKeyUp));
    EXPECT_EQ(Caret(*single.Get()), 0u);
    // What the field does not take goes on up the chain (where the window's Tab behaviour
    // may take Tab).
    EXPECT_FALSE(single->HandleKey(kGWKeyPageDown, {}));
    for (int16 key : {kGWKeyTab, kGWKeyEscape, kGWKeyFunction, int16(5), int16(6), int16(14), int16(17)})
        EXPECT_FALSE(single->HandleKey(key, {})) << key;
    // A letter with Control is a shortcut; with Control and Alt (AltGr) it is typed.
    EXPECT_FALSE(single->HandleKey('Q', {true, false, false}));
    EXPECT_EQ(Text(*single.Get()), "abc");
    EXPECT_TRUE(Key(*single.Get(), '@', false, true, true));
    EXPECT_EQ(Text(*single.Get()), "@abc");
}

TEST_F(GWEditTextEditingTest, WordMovesStopAtBlanksAndReturns)
{
    auto field = MultiLine({10, 10, 200, 100}, "ab  cd\r\tef gh");
    struct TCase {
        uint32 from;
        uint32 left;
        uint32 right;
    };
    const TCase cases[] = {
        {0, 0, 4}, {2, 0, 4}, {4, 0, 6}, {6, 4, 8}, {7, 4, 8}, {8, 7, 11}, {11, 8, 13}, {13, 11, 13}, {1, 0, 4},
    };
    for (const TCase& c : cases) {
        PutCaret(*field.Get(), c.from);
        Key(*field.Get(), kGWKeyLeft, false, true);
        EXPECT_EQ(Caret(*field.Get()), c.left) << "left from " << c.from;
        PutCaret(*field.Get(), c.from);
        Key(*field.Get(), kGWKeyRight, false, true);
        EXPECT_EQ(Caret(*field.Get()), c.right) << "right from " << c.from;
    }
    // With Alt, Control moves one character.
    PutCaret(*field.Get(), 2);
    Key(*field.Get(), kGWKeyRight, false, true, true);
    EXPECT_EQ(Caret(*field.Get()), 3u);
}

// Up and down keep the column through a short line; a page is the parent's height in lines.
TEST_F(GWEditTextEditingTest, UpDownKeepTheColumnAndPagesMoveByTheParent)
{
    auto field = MultiLine({10, 10, 300, 200}, "abcdefgh\rab\rabcdefgh");
    PutCaret(*field.Get(), 7);
    Key(*field.Get(), kGWKeyDown);
    EXPECT_EQ(Caret(*field.Get()), 11u);
    Key(*field.Get(), kGWKeyDown);
    EXPECT_EQ(Caret(*field.Get()), 19u);
    Key(*field.Get(), kGWKeyUp);
    Key(*field.Get(), kGWKeyUp);
    EXPECT_EQ(Caret(*field.Get()), 7u);

    std::string many;
    for (int32 i = 0; i < 100; ++i)
        many += "line\r";
    field->SetStringValue(TQRHeapString(many.c_str()));
    PutCaret(*field.Get(), 0);
    TQRPortPtr port;
    fWindow->CopyDrawingPort(port);
    const int32 page = 240 / field->GetLineHeight(*port.Get());
    Key(*field.Get(), kGWKeyPageDown);
    EXPECT_EQ(Caret(*field.Get()), uint32(page * 5));
    Key(*field.Get(), kGWKeyPageUp);
    EXPECT_EQ(Caret(*field.Get()), 0u);
    for (int32 i = 0; i < 100 / page + 1; ++i)
        Key(*field.Get(), kGWKeyPageDown);
    EXPECT_EQ(Caret(*field.Get()), uint32(many.size()));
}

TEST_F(GWEditTextEditingTest, TypingReplacesTheSelectionAndStopsAtTheMaximum)
{
    auto field = Field({10, 10, 200, 30});
    SetInfo(*field.Get(), [](TGWTextInfo& info) { info.maxLength = 3; });
    Type(*field.Get(), "abcd");
    EXPECT_EQ(Text(*field.Get()), "abc");
    EXPECT_EQ(Beeps(), 0u);
    field->SetSelection(1, 2, 2);
    Type(*field.Get(), "Z");
    EXPECT_EQ(Text(*field.Get()), "aZc");
    EXPECT_EQ(Selection(*field.Get()), (std::vector<uint32>{2, 2, 2}));
    Key(*field.Get(), kGWKeyBackspace);
    Key(*field.Get(), kGWKeyDelete);
    EXPECT_EQ(Text(*field.Get()), "a");
    // Enter in a single-line field types nothing; in a multi-line one it starts a line.
    EXPECT_FALSE(field->HandleKey(kGWKeyReturn, {}));
    auto multi = MultiLine({10, 40, 200, 100}, "ab");
    PutCaret(*multi.Get(), 1);
    Key(*multi.Get(), kGWKeyReturn);
    EXPECT_EQ(Text(*multi.Get()), "a\rb");
    EXPECT_EQ(multi->GetLineCount(), 2u);
}

// What numeric fields take: each refusal beeps once.
TEST_F(GWEditTextEditingTest, NumericFieldsFilterCharacters)
{
    struct TCase {
        int32 kind;
        bool units;
        const char* before;
        uint32 start;
        uint32 end;
        char typed;
        bool accepted;
    };
    const TCase cases[] = {
        {kGWTextKindInteger, false, "12", 2, 2, '.', false},
        {kGWTextKindInteger, false, "12", 2, 2, '+', false},
        {kGWTextKindInteger, false, "12", 0, 0, '-', true},
        {kGWTextKindInteger, false, "12", 1, 1, '-', false},
        {kGWTextKindInteger, false, "12", 2, 2, 'a', false},
        {kGWTextKindInteger, false, "12", 2, 2, '3', true},
        {kGWTextKindReal, false, "1", 1, 1, '.', true},
        {kGWTextKindReal, false, "1.5", 3, 3, '.', false},
        {kGWTextKindReal, false, "1.5", 1, 1, '.', false},
        {kGWTextKindReal, false, "1.5", 1, 2, '.', true},
        {kGWTextKindReal, false, "1.5", 0, 0, '+', false},
        {kGWTextKindReal, true, "1", 1, 1, 'c', true},
        {kGWTextKindCode, false, "", 0, 0, 'x', true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.typed);
        auto field = Field({10, 10, 200, 30}, c.kind);
        const bool units = c.units;
        SetInfo(*field.Get(), units ? [](TGWTextInfo& info) { info.units = true; } : [](TGWTextInfo&) {});
        field->SetStringValue(TQRHeapString(c.before));
        SetCurrentTarget(field.Get());
        field->SetSelection(c.start, c.end, c.end);
        const size_t beeps = Beeps();
        EXPECT_EQ(field->HandleKey(int16(uint8(c.typed)), {}), c.accepted);
        EXPECT_EQ(Beeps() - beeps, c.accepted ? 0u : 1u);
        field->RemoveFromParent();
    }
    // With ',' as the separator, '.' is refused and ',' taken.
    fBackEnd->SetDecimalSeparator(',');
    auto real = Field({10, 10, 200, 30}, kGWTextKindReal);
    Type(*real.Get(), "1.2,5");
    EXPECT_EQ(Text(*real.Get()), "12,5");
    fBackEnd->SetDecimalSeparator('.');
}

TEST_F(GWEditTextEditingTest, TypingIsUndoneAndRedone)
{
    MakeApplication();
    auto field = MultiLine({10, 10, 200, 100}, "");
    field->SetUndoable(true);
    Type(*field.Get(), "a");
    ASSERT_EQ(fQueue->RunQueue(), 1);
    EXPECT_EQ(field->GetEditCount(), 1);
    ASSERT_TRUE(field->DoCommand(kGWCmdUndo));
    fQueue->RunQueue();
    EXPECT_EQ(Text(*field.Get()), "");
    EXPECT_EQ(Selection(*field.Get()), (std::vector<uint32>{0, 0, 0}));
    EXPECT_EQ(field->GetEditCount(), 0);
    ASSERT_TRUE(field->DoCommand(kGWCmdRedo));
    fQueue->RunQueue();
    EXPECT_EQ(Text(*field.Get()), "a");
    EXPECT_EQ(Selection(*field.Get()), (std::vector<uint32>{1, 1, 1}));
    EXPECT_EQ(field->GetEditCount(), 1);
    TQRString255 name;
    field->GetUndoCommand()->GetName(name);
    EXPECT_STREQ(name.Buffer(), "Typing");

    // A paste of three characters: undo takes them out, redo selects them.
    PutOnClipboard("abc");
    ASSERT_TRUE(field->DoCommand(kGWCmdPaste));
    fQueue->RunQueue();
    EXPECT_EQ(Text(*field.Get()), "aabc");
    field->DoCommand(kGWCmdUndo);
    fQueue->RunQueue();
    EXPECT_EQ(Text(*field.Get()), "a");
    EXPECT_EQ(Selection(*field.Get()), (std::vector<uint32>{1, 1, 1}));
    field->DoCommand(kGWCmdRedo);
    fQueue->RunQueue();
    EXPECT_EQ(Selection(*field.Get()), (std::vector<uint32>{1, 4, 4}));
    // Setting a value clears the history.
    field->SetStringValue(TQRHeapString("new"));
    EXPECT_EQ(field->GetHistoryCount(), 0u);
    Type(*field.Get(), "x");
    fQueue->RunQueue();
    EXPECT_EQ(field->GetHistoryCount(), 1u);
    SetCurrentTarget(nullptr);
    EXPECT_EQ(field->GetHistoryCount(), 0u);
}

TEST_F(GWEditTextEditingTest, TheClipboardCarriesCRLFText)
{
    MakeApplication();
    auto field = MultiLine({10, 10, 200, 100}, "one\rtwo");
    EXPECT_FALSE(field->DoCommand(kGWCmdCopy));
    EXPECT_FALSE(field->DoCommand(kGWCmdCut));
    field->SetSelection(2, 5, 5);
    ASSERT_TRUE(field->DoCommand(kGWCmdCopy));
    EXPECT_EQ(ClipboardText(), "e\r\nt");
    ASSERT_TRUE(field->DoCommand(kGWCmdCut));
    EXPECT_EQ(Text(*field.Get()), "onwo");
    PutOnClipboard("x\r\ny\nz");
    ASSERT_TRUE(field->DoCommand(kGWCmdPaste));
    EXPECT_EQ(Text(*field.Get()), "onx\ry\rzwo");

    // A single-line field takes line breaks as spaces; a paste is not cut to the maximum.
    auto single = Field({10, 120, 200, 140});
    SetInfo(*single.Get(), [](TGWTextInfo& info) { info.maxLength = 3; });
    SetCurrentTarget(single.Get());
    ASSERT_TRUE(single->DoCommand(kGWCmdPaste));
    EXPECT_EQ(Text(*single.Get()), "x y z");
    EXPECT_EQ(Beeps(), 0u);
    // Full: the paste beeps and is refused.
    EXPECT_FALSE(single->DoCommand(kGWCmdPaste));
    EXPECT_EQ(Beeps(), 1u);

    // A letter in an integer field refuses the whole paste with one beep, as do two signs.
    auto integer = Field({10, 150, 200, 170}, kGWTextKindInteger);
    SetCurrentTarget(integer.Get());
    integer->SelectAll(false);
    for (const char* text : {"12a", "5-3", "1.2"}) {
        PutOnClipboard(text);
        const size_t beeps = Beeps();
        EXPECT_FALSE(integer->DoCommand(kGWCmdPaste)) << text;
        EXPECT_EQ(Beeps() - beeps, 1u) << text;
        EXPECT_EQ(Text(*integer.Get()), "0") << text;
    }
    PutOnClipboard("-42");
    EXPECT_TRUE(integer->DoCommand(kGWCmdPaste));
    EXPECT_EQ(Text(*integer.Get()), "-42");
    // Nothing to paste: a beep.
    fApplication->GetClipboard()->Clear();
    const size_t beeps = Beeps();
    EXPECT_FALSE(integer->DoCommand(kGWCmdPaste));
    EXPECT_EQ(Beeps() - beeps, 1u);
    EXPECT_EQ(Text(*integer.Get()), "-42");
}

// Geometry: a single line is centred, lines of a multi-line field start 2 pixels down; an
// empty right-justified field has its caret inside the right edge; clicks above and below.
TEST_F(GWEditTextEditingTest, LineBoxesCaretAndHitTesting)
{
    TQRPortPtr port;
    fWindow->CopyDrawingPort(port);
    auto single = Field({10, 10, 110, 40});
    const int32 lineHeight = single->GetLineHeight(*port.Get());
    TQRRect box;
    single->GetLineRect(*port.Get(), 1, box);
    TQRRect bounds;
    single->GetBounds(bounds);
    EXPECT_EQ(box.top, bounds.top + (30 / 2 - lineHeight / 2));
    EXPECT_EQ(box.Width(), 1);
    SetInfo(*single.Get(), [](TGWTextInfo& info) { info.justification = kGWTextJustifyRight; });
    SetCurrentTarget(single.Get());
    TQRPoint top, bottom;
    single->GetCaretLine(*port.Get(), top, bottom);
    EXPECT_EQ(top.x, bounds.right - 2 - 1 - 1);
    EXPECT_EQ(bottom.y, top.y + lineHeight - 1);

    auto multi = MultiLine({10, 50, 200, 150}, "ab\rcd");
    multi->GetBounds(bounds);
    multi->GetLineRect(*port.Get(), 2, box);
    EXPECT_EQ(box.top, bounds.top + lineHeight + 2);
    EXPECT_EQ(multi->PositionAt(*port.Get(), {bounds.left + 5, bounds.top}), 0u);
    EXPECT_EQ(multi->PositionAt(*port.Get(), {bounds.left + 5, bounds.bottom + 3}), 5u);
    EXPECT_EQ(multi->PositionAt(*port.Get(), {bounds.left + 5, bounds.top + 2 + 3 * lineHeight}), 5u);
    EXPECT_EQ(multi->PositionAt(*port.Get(), {bounds.right - 4, box.top + 1}), 5u);
    EXPECT_EQ(multi->PositionAt(*port.Get(), {bounds.left, box.top + 1}), 3u);
}

// Fitted to its text, a field counts one more line after a final CR and grows in its scroll
// part, which keeps the caret in view.
TEST_F(GWEditTextEditingTest, AFittedFieldGrowsInItsScrollPart)
{
    auto scroll = Add<TGWScrollPart>(*fWindow.Get(), {10, 10, 210, 110});
    auto field = Field({0, 0, 10, 10}, kGWTextKindText, scroll.Get());
    SetInfo(*field.Get(), [](TGWTextInfo& info) { info.multiLine = true; });
    field->SetFitToText(true);
    field->SetStringValue(TQRHeapString("a\r"));
    TQRPortPtr port;
    fWindow->CopyDrawingPort(port);
    const int32 lineHeight = field->GetLineHeight(*port.Get());
    EXPECT_EQ(field->GetFittedHeight(), 3 * lineHeight + 4);
    TQRPoint size;
    field->GetSize(size);
    EXPECT_EQ(size.x, 200);
    EXPECT_EQ(size.y, 100);
    std::string many;
    for (int32 i = 0; i < 40; ++i)
        many += "row\r";
    SetCurrentTarget(field.Get());
    field->SetStringValue(TQRHeapString(many.c_str()));
    field->GetSize(size);
    // 41 lines, the last empty, and one more for the final CR.
    EXPECT_EQ(size.y, 42 * lineHeight + 4);
    // The caret at the end is revealed: the scroll part has moved down.
    TQRRect visible;
    scroll->GetBounds(visible);
    EXPECT_GT(visible.top, 0);
    field->RemoveFromParent();
}

// The caret shows for the first 32 ticks of every 64, while the window is active.
TEST_F(GWEditTextEditingTest, TheCaretBlinksOnTheVirtualClock)
{
    auto field = Field({10, 10, 110, 30});
    SetCurrentTarget(field.Get());
    fWindow->SetActive(true);
    const uint64 start = fBackEnd->Now();
    std::vector<bool> shown;
    for (uint32 tick = 0; tick < 128; tick += 8) {
        fBackEnd->SetNow(start + uint64(tick) * 16);
        field->DoIdle(kGWIdleThrottled);
        shown.push_back(field->IsCaretShown());
    }
    // Tick 64 starts the next period without drawing.
    const std::vector<bool> expected = {true,  true, true, true, false, false, false, false,
                                        false, true, true, true, false, false, false, false};
    EXPECT_EQ(shown, expected);
    // Inactive, it stays as it was.
    fWindow->SetActive(false);
    fBackEnd->SetNow(start + 8 * 16 * 17);
    field->DoIdle(kGWIdleThrottled);
    EXPECT_FALSE(field->IsCaretShown());
}

TEST_F(GWEditTextEditingTest, TheStreamKeepsTheFieldAndItsRecord)
{
    auto field = Field({10, 10, 110, 30}, kGWTextKindReal);
    SetInfo(*field.Get(), [](TGWTextInfo& info) {
        info.rangeCheck = true;
        info.maximum = 50;
        info.decimals = 3;
        info.justification = kGWTextJustifyCenter;
    });
    field->SetStringValue(TQRHeapString("1.5"));
    field->SetNotifyAlways(true);
    const std::string written = WrittenPart(*field.Get());
    EXPECT_TRUE(QRWriteFuzzSeed("PartStreamFuzz", kGWEditTextPartClassName, written));
    EXPECT_EQ(written.find("ColB"), std::string::npos);
    EXPECT_NE(written.find("TMax"), std::string::npos);
    TTree copy = ReadPartText(written);
    ASSERT_TRUE(copy);
    auto* read = static_cast<TGWEditTextPart*>(copy.Get());
    EXPECT_STREQ(read->GetClassName(), kGWEditTextPartClassName);
    EXPECT_EQ(Text(*read), "1.5");
    EXPECT_EQ(read->GetInfo().maximum, 50.0f);
    EXPECT_EQ(read->GetInfo().decimals, 3);
    EXPECT_FLOAT_EQ(read->GetCommittedValue(), 1.5f);
    // Read parts are of the current format.
    std::string current = written;
    current.replace(current.find("PVrs 0"), 6, "PVrs 1");
    EXPECT_EQ(WrittenPart(*read), current);

    // A custom black background is written; decimals from a file are bounded.
    field->SetBackground({{0, 0, 0}, 0});
    std::string custom = WrittenPart(*field.Get());
    EXPECT_NE(custom.find("ColB"), std::string::npos);
    const size_t at = custom.find("TDec 3");
    ASSERT_NE(at, std::string::npos);
    custom.replace(at, 6, "TDec 200");
    TTree bounded = ReadPartText(custom);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(static_cast<TGWEditTextPart*>(bounded.Get())->GetInfo().decimals, 15);
}

namespace {

// Records the field's state when the hook that ends each target change runs.
class THookedField final : public TGWEditTextPart {
public:
    void TargetChangeDone(bool becameTarget) override { calls.push_back({becameTarget, GetEditCount(), IsCurrentTarget()}); }
    struct TCall {
        bool became;
        int32 editCount;
        bool target;
        bool operator==(const TCall&) const = default;
    };
    std::vector<TCall> calls;
};

} // namespace

// The hook runs after the field has done its part: on losing the target, after the commit.
TEST_F(GWEditTextEditingTest, TheTargetChangeHookRunsLast)
{
    auto field = Add<THookedField>(*fWindow.Get(), {10, 10, 110, 30});
    Type(*field.Get(), "7");
    SetCurrentTarget(nullptr);
    using TCall = THookedField::TCall;
    EXPECT_EQ(field->calls, (std::vector<TCall>{{true, 0, true}, {false, 0, false}}));
    EXPECT_EQ(field->GetEditCount(), 0);
}

// Alt held while the field is the target shows its spin arrows beside it; letting go hides
// them. Fields with 'ASSB' show them when loading finishes; text, code and multi-line fields
// read from a stream never do. Detaching lets them go.
TEST_F(GWEditTextEditingTest, SpinArrowsFollowAltAndLoading)
{
    auto field = Field({10, 10, 110, 30}, kGWTextKindReal);
    SetCurrentTarget(field.Get());
    fBackEnd->Key(0x12, true);
    field->DoIdle(kGWIdleThrottled);
    ASSERT_NE(field->GetSpinArrows(), nullptr);
    TQRRect arrows, bounds;
    field->GetSpinArrows()->GetBoundsToParent(arrows);
    field->GetBoundsToParent(bounds);
    EXPECT_EQ(arrows.left, bounds.right);
    EXPECT_EQ(arrows.top, bounds.top - (arrows.Height() - bounds.Height()) / 2);
    EXPECT_EQ(field->GetSpinArrows()->GetEditText(), field.Get());
    fBackEnd->Key(0x12, false);
    field->DoIdle(kGWIdleThrottled);
    EXPECT_EQ(field->GetSpinArrows(), nullptr);
    SetCurrentTarget(nullptr);

    field->SetSpinArrowsAlways(true);
    field->FinishLoading();
    ASSERT_NE(field->GetSpinArrows(), nullptr);
    TQRCountedPtr<TGWSpinArrowsPart> kept(field->GetSpinArrows());
    field->Detach();
    EXPECT_EQ(field->GetSpinArrows(), nullptr);
    EXPECT_EQ(kept->GetEditText(), nullptr);

    for (int32 kind : {kGWTextKindText, kGWTextKindCode}) {
        auto other = Field({10, 40, 110, 60}, kind);
        TTree read = ReadPartText(WrittenPart(*other.Get()));
        ASSERT_TRUE(read);
        auto* copy = static_cast<TGWEditTextPart*>(read.Get());
        fWindow->AddChild(copy);
        copy->ShowSpinArrows();
        EXPECT_EQ(copy->GetSpinArrows(), nullptr) << kind;
        copy->RemoveFromParent();
        other->RemoveFromParent();
    }
}

// Outside a window tree a field draws and frames its own bounds.
TEST_F(GWEditTextEditingTest, AFieldWithoutAParentDraws)
{
    TQRCountedPtr<TGWEditTextPart> field;
    TGWEditTextPart::New(field);
    field->SetBounds({0, 0, 60, 20}, false, false);
    field->SetStringValue(TQRHeapString("alone"));
    TQRPortPtr port;
    fWindow->CopyDrawingPort(port);
    field->Draw(*port.Get(), {0, 0, 60, 20});
    TQRRGB48 frame;
    ASSERT_TRUE(port->GetPixel(frame, 0, 10));
    EXPECT_EQ(RGBOf(frame), RGBOf(QRGlobalColorScheme.GetColor(4)));
    field->Detach();
}
