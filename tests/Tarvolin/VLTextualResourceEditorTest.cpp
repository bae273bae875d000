// The textual editor: any resource opened as the text before its first zero byte and saved as
// that text and one zero byte, its changes counted once and counted back, revert, find, the
// resource document staying modified after the editor's bytes were taken, and a window that
// lacks one of its parts.
#include "VLResourceEditorFixture.h"

#include "QRColorScheme.h"
#include "VLStringEditor.h"
#include "VLTextualResourceEditor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace VLDocumentTest;

// The cases open a resource's bytes in the textual editor, change the text through its field and
// buttons, and check three places in turn: the editor's change count, the bytes held by the
// resource's entry, and the file after the document's own save. Taking the editor's bytes updates
// the entry only; the file follows when the document is saved. The fixture template supplies the
// window, the entry and the document, and the helpers here read the text, press the find button
// and describe the selection.
constexpr TQRFourCC kData = 'DATA';
constexpr int16 kDataID = 300;

class VLTextualResourceEditorTest
    : public TEditorWindowFixture<TVLTextualResourceEditor, &TVLTextualResourceEditor::GetTextualWindow, kData, kDataID,
                                  kVLEditorTextual> {
protected:
    TGWEditTextPart& Text() { return *fWindow->GetTextField(); }
    std::string Shown() { return Text().GetText().Buffer(); }
    void Find(const std::string& needle)
    {
        fWindow->GetFindField()->SetStringValue(TQRHeapString(needle.c_str()));
        // Pressing the button, not calling a find method, puts the window's handling of the button
        // under test as well.
        Press(*fWindow.Get(), kVLPartFindButton);
    }
    std::string Selected()
    {
        uint32 start = 0, caret = 0, end = 0;
        Text().GetSelection(start, caret, end);
        EXPECT_EQ(caret, end) << "the caret at the end";
        return std::to_string(start) + "-" + std::to_string(end);
    }
};

TEST_F(VLTextualResourceEditorTest, TheTextEndsAtTheFirstZeroAndIsSavedWithOneZero)
{
    // The textual editor is registered under a type of its own, not under the types of the
    // resources it opens; the cases below use it for two different types.
    TVLEditorDescriptor* descriptor = VLFindEditorDescriptor(kVLTypeTextualEditor);
    ASSERT_NE(dynamic_cast<TVLTextualEditorDescriptor*>(descriptor), nullptr);
    EXPECT_FALSE(descriptor->CanCreate()) << "the new-resource dialog never offers it";
    EXPECT_FALSE(descriptor->NeedsDocumentResources());
    int32 size = 0;
    // The buffer belongs to the caller and is given back with QRMemMgr::Free.
    uint8* data = descriptor->NewResourceData(size);
    EXPECT_EQ(Bytes(data, size), std::string(2, '\0'));
    QRMemMgr::Free(data);

    const struct {
        const char* what;
        TQRFourCC type;
        std::string bytes;
        std::string shown;
        std::string saved;
    } cases[] = {
        {"bytes after the zero", kData, {0x48, 0x69, 0, 0x41}, "Hi", {0x48, 0x69, 0}},
        {"a new string list", kVLTypeStringList, {0, 0}, "", {0}},
        {"no zero at all", kData, "abc", "abc", {'a', 'b', 'c', 0}},
        {"high bytes as they stand", kData, "\xC4\xFF\x80", "\xC4\xFF\x80", {'\xC4', '\xFF', '\x80', 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whatever follows the first zero is lost on saving: the four bytes 'H', 'i', 0, 'A' are
        // shown as "Hi" and saved as three. A text without a zero gains one, so "abc" becomes four
        // bytes, and a new string list's two zeros become one.
        TVLTextualResourceEditorInterface& window = Open(c.bytes, {}, c.type);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Changes(), 0);
        EXPECT_EQ(Saved(window), c.saved);
        // The editor is closed and the queue run before the next case opens another resource in
        // the same fixture.
        fEntry->GetEditor()->CloseAllWindows();
        fApplication->RunQueue();
    }
}

TEST_F(VLTextualResourceEditorTest, AChangeIsCountedOnceAndBackWhenTheTextIsTheLoadedOneAgain)
{
    TVLTextualResourceEditorInterface& window = Open("abc");
    Focus(window, Text());
    // The caret goes to the end so that typed keys append and the two backspaces below take away
    // exactly the "d" and the "e".
    Text().SetSelection(3, 3, 3);
    Type(Text(), "d");
    EXPECT_EQ(Changes(), 1);
    EXPECT_GT(fDocument->GetChangeCount(), 0) << "the resource document hears the first change";
    Type(Text(), "e");
    EXPECT_EQ(Changes(), 1) << "counted once";
    Type(Text(), std::string(2, char(kGWKeyBackspace)));
    EXPECT_EQ(Changes(), 0) << "back to the loaded text";

    // Revert puts the loaded text back and counts the change back at once.
    Type(Text(), "xyz");
    EXPECT_EQ(Changes(), 1);
    Press(window, kVLPartRevertText);
    EXPECT_EQ(Shown(), "abc");
    EXPECT_EQ(Changes(), 0);
    Press(window, kVLPartRevertText);
    EXPECT_EQ(Changes(), 0) << "nothing to count back";

    // Taking the bytes makes the text the loaded one; the resource document stays modified
    // until its own save.
    Text().SetSelection(3, 3, 3);
    Type(Text(), "!");
    EXPECT_EQ(Changes(), 1);
    // Sent to the editor, this command puts the bytes into the entry. The document's file is
    // written only by SaveAndReadBack at the end of the case.
    fEntry->GetEditor()->DoFileCommand(kGWCmdSave);
    EXPECT_EQ(Changes(), 0);
    // Length 5 takes in the literal's terminating zero, which the editor adds on saving.
    EXPECT_EQ(Bytes(fEntry->GetData(), fEntry->GetSize()), std::string("abc!", 5));
    EXPECT_EQ(window.GetLoadedText().Buffer(), std::string("abc!"));
    EXPECT_GT(fDocument->GetChangeCount(), 0);
    Type(Text(), std::string(1, char(kGWKeyBackspace)));
    EXPECT_EQ(Changes(), 1) << "a change from the taken text";
    Press(window, kVLPartRevertText);
    EXPECT_EQ(Shown(), "abc!");
    EXPECT_EQ(Changes(), 0);
    EXPECT_EQ(SaveAndReadBack(*fDocument, fPath)[0].data, std::string("abc!", 5));
}

TEST_F(VLTextualResourceEditorTest, ClosingWithAnUncountedDifferenceSavesIt)
{
    TVLTextualResourceEditorInterface& window = Open("abc");
    // A value set without a report from the field, as a paste without notification leaves it.
    Text().SetStringValue(TQRHeapString("abcd"));
    EXPECT_EQ(Changes(), 0);
    // With a count of 0 the close cannot go by the count; it has to compare the text with the
    // loaded one to notice the added "d".
    EXPECT_TRUE(window.DoCommand(kGWCmdClose));
    fApplication->RunQueue();
    EXPECT_EQ(fEntry->GetEditor(), nullptr);
    EXPECT_EQ(Bytes(fEntry->GetData(), fEntry->GetSize()), std::string("abcd", 5));
}

TEST_F(VLTextualResourceEditorTest, FindSelectsTheNextOccurrenceAfterTheSelectionWithoutWrapping)
{
    // The words start at 0, 4, 8, 12 and 16. A search starts at the end of the selection, and a
    // match right there counts. From 7 "two" is found at 12-15, and from 15 there is none left, so
    // the selection stays empty at 15.
    Open("one two one two one");
    const struct {
        const char* what;
        uint32 from;
        std::string needle;
        std::string selected;
    } cases[] = {
        {"the first after the start", 0, "two", "4-7"},
        {"the next one", 7, "two", "12-15"},
        {"no wrap-around", 15, "two", "15-15"},
        {"case matters", 0, "One", "0-0"},
        {"empty does nothing", 3, "", "3-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Text().SetSelection(c.from, c.from, c.from);
        Find(c.needle);
        EXPECT_EQ(Selected(), c.selected);
    }
    // A second find goes on from the found text.
    Text().SetSelection(0, 0, 0);
    Find("one");
    // The first press selected 0-3, so this one searches from 3 and reaches the "one" at 8.
    Find("one");
    EXPECT_EQ(Selected(), "8-11");
    EXPECT_EQ(Changes(), 0);
}

TEST_F(VLTextualResourceEditorTest, AWindowLackingOneOfItsPartsOpensNoEditor)
{
    const std::string tree = DataResource(kGWTypeWindow, kVLTextualWindowID);
    // One window file is built per missing part, named after the part's number, so no round
    // overwrites another's file.
    for (TQRFourCC id : {kVLPartText, kVLPartFindText, kVLPartRevertText}) {
        SCOPED_TRACE(int32(id));
        const std::string path = MakeFile("lacking" + std::to_string(id) + ".rsr",
                                          {{kGWTypeWindow, kVLTextualWindowID, WithoutPart(tree, id)}});
        // Comes before the file object so that it is destroyed after it, at the end of each round.
        RestoreResourceChainTop chain;
        auto file = QRResourceTest::Open(path, false);
        ASSERT_TRUE(file->IsOnChain());
        // The document is opened with the lacking window already on the chain, so the editor finds
        // that one.
        OpenFile({{kData, kDataID, "text"}});
        EXPECT_EQ(OpenEditorOf(kData, kDataID, kVLEditorTextual), kQRErrInternal);
        EXPECT_EQ(fEntry->GetEditor(), nullptr);
        // A refused editor must not have touched the entry: the text is saved without the zero
        // that the editor would have added.
        EXPECT_EQ(SaveAndReadBack(*fDocument, fPath)[0].data, "text") << "the resource stays as it was";
    }
}

TEST_F(VLTextualResourceEditorTest, TheWindowShowsTheFoundTextSelected)
{
    TVLTextualResourceEditorInterface& window = Open("Strings of a resource\rshown as text\rone line each");
    window.SetActive(true);
    ASSERT_TRUE(Text().BecomeTarget());
    Text().SetSelection(0, 0, 0);
    Find("as text");
    // The first line with its return takes 22 bytes and "shown " takes 6, so "as text" covers 28
    // to 35.
    ASSERT_EQ(Selected(), "28-35");
    SetCurrentTarget(&Text());
    fLayer->Invalidate();
    fLayer->DrawPending();
    WriteShot("textual-editor-find");
    TQRPortPtr port;
    window.CopyDrawingPort(port);
    TQRRect line;
    Text().GetLineRect(*port.Get(), 2, line);
    const TQRRGB48 ink = QRGlobalColorScheme.GetColor(16);
    const uint32 hilite = uint32(ink.red >> 8) << 16 | uint32(ink.green >> 8) << 8 | uint32(ink.blue >> 8);
    // Counts the pixels of the highlight colour between two x positions over the full height of
    // the line, since an outline covers too few pixels to be hit by a single probe.
    auto count = [&](int32 left, int32 right) {
        int32 n = 0;
        for (int32 y = line.top; y < line.bottom; ++y) {
            for (int32 x = left; x < right; ++x) {
                TQRPoint point = {x, y};
                Text().LocalToScreenPoint(point);
                uint32 rgb = 0;
                EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb));
                n += rgb == hilite;
            }
        }
        return n;
    };
    // The test's window is not the front one: the selection is outlined.
    const int32 width = line.right - line.left;
    EXPECT_GT(count(line.left, line.left + width), 40) << "the selection on the second line";
    // The first 30 pixels lie within "shown", before the selection begins, so no part of the
    // outline may fall there.
    EXPECT_EQ(count(line.left, line.left + 30), 0) << "\"shown\" is not selected";
}

} // namespace
