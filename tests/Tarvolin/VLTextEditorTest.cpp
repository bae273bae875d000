// The plain text document: its window from the data file, reading up to a zero byte, writing the
// text alone, counting so that the document is modified exactly while the text differs from
// the file's, find, the character set both ways, and a window without its fields.
#include "VLDocumentTestSupport.h"

#include "gwf/GWLayerWindowFixture.h"

#include "GWEditTextPart.h"
#include "GWScrollPart.h"
#include "QRColorScheme.h"
#include "VLTextEditor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

using namespace VLDocumentTest;

// The cases drive a text document as the application would: they write notes.txt, open it through
// the fixture's Open, type keys into the window's field and save, then compare the text, the
// change count and the file's bytes. Edits and commands are posted, so the helpers run the
// application's queue before anything is checked. Open leaves the caret at the end of the text,
// and the typing cases rely on that. The last two cases also start a layer window, because they
// look at scrolling and at drawn pixels.
constexpr int32 kAnswerCancel = 1;

class VLTextDocumentTest : public TDocumentFixture {
protected:
    void SetUp() override
    {
        // The owner passes on to the application what it does not handle. Open links the document
        // to the owner, so a command can travel from the document to the owner and then to the
        // application.
        TDocumentFixture::SetUp();
        fApplication->owner->SetNextHandler(fApplication.get());
    }
    void TearDown() override
    {
        // Posted work runs while the document and its windows still exist; then the windows close
        // and the reference goes. The character set table is shared by the whole program, so it is
        // freed here lest a later test read its text through it. The layer is stopped only where a
        // test started one.
        fApplication->RunQueue();
        if (fDocument)
            fDocument->CloseAllWindows();
        fDocument = nullptr;
        QRFreeCharsetTable();
        if (fLayer)
            GWTest::StopLayerWindow(fClient, fLayer);
        TDocumentFixture::TearDown();
    }

    // The file written with the bytes and opened as the application opens a document.
    TVLTextDocument& Open(const std::string& bytes)
    {
        fPath = At("notes.txt");
        QRResourceTest::WriteBytes(fPath, bytes);
        TQRCountedPtr<TQRFileBase> file = QRResourceTest::FileObject(fPath);
        TVLTextDocument::New(file.Get(), fDocument);
        EXPECT_TRUE(fDocument);
        // As the application opens it.
        fDocument->SetNextHandler(fApplication->owner.Get());
        fDocument->OpenFile(kGWCmdOpenFirst, false);
        fDocument->MakeWindows();
        fDocument->ShowWindows();
        fDocument->RegisterOpenDocument();
        // Puts an empty selection after the last byte, so that typed keys append: "line" and a
        // typed 's' give "lines".
        const uint32 end = uint32(Field().GetText().GetByteLength());
        Field().SetSelection(end, end, end);
        return *fDocument.Get();
    }
    TGWEditTextPart& Field() { return *fDocument->GetWindow()->GetTextField(); }
    std::string Text()
    {
        // Built from the byte length and not from a terminating zero, so a stray zero in the text
        // would show up in a comparison.
        TQRHeapString text;
        fDocument->GetWindow()->GetText(text);
        return std::string(text.Buffer(), size_t(text.GetByteLength()));
    }
    // A key typed into the text field, as the window's target gets it; the edit it posts runs.
    void Type(int16 key)
    {
        TQREvent event{};
        event.charCode = key;
        Field().HandleKeyDown(event);
        fApplication->RunQueue();
    }
    void Type(const std::string& text)
    {
        // The step through uint8 keeps high bytes positive: 0xE9 is passed as 233, where a signed
        // char would give -23.
        for (char c : text)
            Type(int16(uint8(c)));
    }
    void Save()
    {
        fDocument->DoFileCommand(kGWCmdSave);
        fApplication->RunQueue();
    }

    std::string fPath;
    TQRCountedPtr<TVLTextDocument> fDocument;
    std::unique_ptr<TQRPlatformWindow> fClient;
    TQRCountedPtr<TGWDesktopWindow> fLayer;
};

TEST_F(VLTextDocumentTest, TheTextEndsAtTheFirstZeroByteAndSavingWritesItAlone)
{
    // The explicit length 7 keeps the zero and the "def" behind it in the file; the literal alone
    // would end at the zero.
    TVLTextDocument& document = Open(std::string("abc\0def", 7));
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(document.GetChangeCount(), 0);
    ASSERT_EQ(AlertTexts().size(), 1u) << "the cut is told at open";
    EXPECT_NE(AlertTexts()[0].find("zero byte"), std::string::npos);
    // Saving needs a change; the text with the end cut off is not one the user made.
    Type('!');
    Type(kGWKeyBackspace);
    Save();
    // Typing and deleting left the text equal to the loaded one, so the count is back at 0 and the
    // first Save had nothing to write. Setting the count by hand makes the second Save write the
    // three bytes "abc", with no zero after them.
    document.SetChangeCount(1);
    Save();
    EXPECT_EQ(QRResourceTest::ReadBytes(fPath), "abc");
    EXPECT_EQ(document.GetChangeCount(), 0);

    // The window's title holds the file's name.
    TQRString255 title;
    document.GetWindow()->CopyTitle(title);
    EXPECT_NE(std::string(title.Buffer()).find("notes.txt"), std::string::npos) << title.Buffer();
}

TEST_F(VLTextDocumentTest, TheDocumentIsModifiedExactlyWhileTheTextDiffersFromTheFile)
{
    TVLTextDocument& document = Open("line");
    Type('s');
    EXPECT_EQ(Text(), "lines");
    EXPECT_EQ(document.GetChangeCount(), 1);
    Type('!');
    EXPECT_EQ(document.GetChangeCount(), 1) << "one change while it differs";
    Type(kGWKeyBackspace);
    Type(kGWKeyBackspace);
    EXPECT_EQ(Text(), "line");
    EXPECT_EQ(document.GetChangeCount(), 0) << "typed and deleted: nothing counted";

    // After a save the next edit counts again, and closing asks.
    Type(" one");
    Save();
    EXPECT_EQ(QRResourceTest::ReadBytes(fPath), "line one");
    EXPECT_EQ(document.GetChangeCount(), 0);
    Type('2');
    EXPECT_EQ(document.GetChangeCount(), 1);
    // Alerts from earlier steps are dropped so that SaveQuestions counts this close alone. The
    // answer is queued before the command, since the question is put while the close runs.
    fAlerts.alerts.clear();
    fAlerts.answers.push_back(kAnswerCancel);
    document.GetWindow()->DispatchCommand(kGWCmdClose);
    fApplication->RunQueue();
    EXPECT_EQ(SaveQuestions(), 1);
    ASSERT_NE(document.GetWindow(), nullptr) << "cancel keeps the window";
    Type(kGWKeyBackspace);
    EXPECT_EQ(document.GetChangeCount(), 0) << "back to what was saved";

    // After a revert too.
    Type("xyz");
    // The text compared against is now what the save wrote, "line one", and not the "line" the
    // document was opened with.
    document.Revert();
    EXPECT_EQ(Text(), "line one");
    EXPECT_EQ(document.GetChangeCount(), 0);
    Type('3');
    EXPECT_EQ(document.GetChangeCount(), 1);
}

TEST_F(VLTextDocumentTest, AFailedSaveLeavesTheFileAsItWasAndTheDocumentModified)
{
    for (TQRFileFault fault : {TQRFileFault::kWrite, TQRFileFault::kRename}) {
        SCOPED_TRACE(int(fault));
        TVLTextDocument& document = Open("before");
        Type('!');
        // Armed after Open, which writes notes.txt itself, so that the fault is there for the
        // save.
        QRInjectFileFault(fault, 1, EIO);
        // The save may report its failure by throwing. The case does not depend on it: what counts
        // is that the file still holds "before" and that the change is still counted.
        try {
            fDocument->DoFileCommand(kGWCmdSave);
        } catch (const TQRException&) {
        }
        QRInjectFileFault(fault, 0, 0);
        EXPECT_EQ(QRResourceTest::ReadBytes(fPath), "before");
        EXPECT_EQ(document.GetChangeCount(), 1);
        size_t files = 0;
        for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(fRoot))
            ++files;
        EXPECT_EQ(files, 1u) << "no temporary file is left";
        // The text that was not saved still counts against the file's.
        Type(kGWKeyBackspace);
        EXPECT_EQ(document.GetChangeCount(), 0);
        Type('?');
        Save();
        EXPECT_EQ(QRResourceTest::ReadBytes(fPath), "before?");
        // The windows must be closed before the reference is dropped and the next round's Open
        // puts a new document in its place.
        fDocument->CloseAllWindows();
        fDocument = nullptr;
    }
}

TEST_F(VLTextDocumentTest, FindSelectsTheNextMatchAfterTheSelectionCaseSensitiveWithoutWrapping)
{
    // The words start at 0, 4, 8, 12 and 16. From 0 "two" is found at 8, past the capitalised
    // "Two" at 4; from 11 it is found at 16; from 17 the last match has already begun, so nothing
    // is found. "one" from 3 gives 12, not the one at 0.
    Open("one Two two one two");
    TGWEditTextPart& find = *fDocument->GetWindow()->GetFindField();
    const struct {
        const char* needle;
        uint32 selectionEnd;  // before the find
        int32 found;          // -1: the selection stays
    } cases[] = {
        {"two", 0, 8},
        {"two", 11, 16},
        {"two", 17, -1},   // no wrap
        {"Two", 0, 4},     // case matters
        {"TWO", 0, -1},
        {"", 0, -1},
        {"one", 3, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.needle) + " from " + std::to_string(c.selectionEnd));
        find.SetStringValue(TQRHeapString(c.needle));
        Field().SetSelection(c.selectionEnd, c.selectionEnd, c.selectionEnd);
        fDocument->GetWindow()->Find();
        uint32 start = 0, caret = 0, end = 0;
        Field().GetSelection(start, caret, end);
        const uint32 length = uint32(std::strlen(c.needle));
        // Without a match both ends must still be where SetSelection put them, so a failed find
        // does not lose the user's place.
        if (c.found < 0) {
            EXPECT_EQ(start, c.selectionEnd);
            EXPECT_EQ(end, c.selectionEnd);
        } else {
            EXPECT_EQ(start, uint32(c.found));
            EXPECT_EQ(end, uint32(c.found) + length);
            EXPECT_EQ(caret, end) << "the caret at the end";
        }
    }
    EXPECT_EQ(fDocument->GetChangeCount(), 0) << "finding changes nothing";
}

TEST_F(VLTextDocumentTest, EveryByteButZeroOpensAndSavesUnchangedWithAndWithoutACharsetTable)
{
    std::string all;
    for (int32 b = 1; b < 256; ++b)
        all += char(b);
    // A bijective table: each byte from 0x80 on trades places with its neighbour (the program's
    // own texts, plain ASCII, pass through it too). 27 is the table's mark for a byte spelled
    // out in its list, so the list gives 27 back as itself.
    std::vector<uint8> table(512, 0);
    // Two tables of 256 bytes follow each other, one per direction, each indexed with the low half
    // of the byte as row and the high half as column. Byte 0xE9 sits at 16 * 9 + 14 = 158 and
    // holds 0xE8. Since x ^ 1 undoes itself, the same content serves both directions.
    for (int32 d = 0; d < 2; ++d)
        for (int32 x = 0; x < 256; ++x)
            table[size_t(256 * d + 16 * (x % 16) + x / 16)] = uint8(x < 0x80 ? x : x ^ 1);
    for (int32 d = 0; d < 2; ++d)
        table.insert(table.end(), {3, 27, 27, 0});
    // The round without a table has to come first, because a loaded table stays in force until
    // TearDown frees it.
    for (bool withTable : {false, true}) {
        SCOPED_TRACE(withTable ? "table" : "no table");
        if (withTable) {
            ASSERT_EQ(QRLoadCharsetTable(table.data(), int32(table.size())), kQRNoError);
        }
        TVLTextDocument& document = Open(all);
        EXPECT_EQ(Text().size(), 255u);
        // The text starts with byte 1, so byte b stands at index b - 1.
        EXPECT_EQ(uint8(Text()[0xE9 - 1]), withTable ? 0xE8 : 0xE9) << "the text is in the native set";
        document.SetChangeCount(1);
        Save();
        EXPECT_EQ(QRResourceTest::ReadBytes(fPath), all);
        fDocument->CloseAllWindows();
        fDocument = nullptr;
    }
}

TEST_F(VLTextDocumentTest, AWindowWithoutItsFieldsMakesNoDocument)
{
    // A window of the class with the find field alone, ahead of the data file.
    const std::string tree = "PCls {\r\n ClsN \"TVLTextEditorWindow\"\r\n PExt ''''\r\n RClN \"TGWWindoidPart\"\r\n"
                             " Wind {\r\n  PVrs 0\r\n  Chld {\r\n   PCls {\r\n    ClsN \"TGWNodePart\"\r\n"
                             "    PExt ''''\r\n    RClN \"TGWNodePart\"\r\n    Node {\r\n     PVrs 0\r\n"
                             "     Chld {\r\n      PCls {\r\n       ClsN \"TGWEditTextPart\"\r\n       PExt ''''\r\n"
                             "       RClN \"TGWEditTextPart\"\r\n       ETxt {\r\n        PIDT 1179940980\r\n"
                             "        PVrs 0\r\n        }\r\n       }\r\n      }\r\n     CInN 1\r\n     }\r\n"
                             "    }\r\n   }\r\n  CInN 1\r\n  WVrs 1\r\n  }\r\n }\r\n";
    const std::string path = MakeFile("lacking.rsr", {{kGWTypeWindow, kVLTextEditorWindowID, tree}});
    // Declared before the file object, so it is destroyed after it, when the file has already been
    // released.
    RestoreResourceChainTop chain;
    auto file = QRResourceTest::Open(path, false);
    // The window is looked up along the chain, so the case means something only if this file is on
    // it.
    ASSERT_TRUE(file->IsOnChain());
    QRResourceTest::WriteBytes(At("a.txt"), "text");
    TQRCountedPtr<TQRFileBase> text = QRResourceTest::FileObject(At("a.txt"));
    try {
        TVLTextDocument::New(text.Get(), fDocument);
        ADD_FAILURE() << "a document was made";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
        // The source name in the exception shows that the refusal comes from the text editor's own
        // check and not from some other internal error on the way.
        EXPECT_STREQ(e.GetFile(), "Core/VLTextEditor");
    }
    EXPECT_FALSE(fDocument);
}

TEST_F(VLTextDocumentTest, ALongFileGrowsTheFieldInItsScrollPartWhichFollowsAFind)
{
    const std::string failure = GWTest::StartLayerWindow(kQRInitialScreenMask, 0, fClient, fLayer);
    ASSERT_TRUE(failure.empty()) << failure;
    std::string text;
    // 300 lines, each closed by a return, make the field several times as high as the view it
    // scrolls in.
    for (int32 i = 1; i <= 300; ++i)
        text += "line " + std::to_string(i) + "\r";
    Open(text);
    EXPECT_EQ(Text(), text) << "the whole file";
    auto* scroll = dynamic_cast<TGWScrollPart*>(Field().GetParent());
    ASSERT_NE(scroll, nullptr);
    TQRRect field, view;
    Field().GetBounds(field);
    scroll->GetBounds(view);
    EXPECT_GT(field.Height(), 5 * view.Height()) << "the field holds every line";
    // Open left the caret at the end; moving it to the start has to bring the scroll part back to
    // the top and also makes the find begin there.
    Field().SetSelection(0, 0, 0);
    EXPECT_LT(scroll->GetScrollPosition().y, 20) << "the caret at the start shows the first line";
    fDocument->GetWindow()->GetFindField()->SetStringValue(TQRHeapString("line 299"));
    fDocument->GetWindow()->Find();
    uint32 start = 0, caret = 0, end = 0;
    Field().GetSelection(start, caret, end);
    EXPECT_EQ(start, uint32(text.find("line 299")));
    // The match is on the last line but one of a field higher than five views, so showing it takes
    // a scroll of more than four.
    EXPECT_GT(scroll->GetScrollPosition().y, 4 * view.Height()) << "scrolled to the found line";
}

TEST_F(VLTextDocumentTest, TheWindowAfterAFindShowsTheFoundTextSelected)
{
    const std::string failure = GWTest::StartLayerWindow(kQRInitialScreenMask, 0, fClient, fLayer);
    ASSERT_TRUE(failure.empty()) << failure;
    Open("The quick brown fox\rjumps over the lazy dog\rand the fox runs on");
    TVLTextEditorWindow& window = *fDocument->GetWindow();
    window.GetFindField()->SetStringValue(TQRHeapString("fox"));
    // The first "fox" starts at 16 and the selection stands at 20, the start of the second line,
    // so the find must pass it over. The lines before the third take 20 and 24 bytes, and "and the
    // " takes 8 more: 52.
    Field().SetSelection(20, 20, 20);
    window.Find();
    uint32 start = 0, caret = 0, end = 0;
    Field().GetSelection(start, caret, end);
    ASSERT_EQ(start, 52u) << "the second fox, on the third line";
    window.SetActive(true);
    SetCurrentTarget(&Field());
    fLayer->Invalidate();
    fLayer->DrawPending();
    WriteShot("text-document-find");

    TQRPortPtr port;
    window.CopyDrawingPort(port);
    TQRRect selection;
    const uint32 from = start, to = end;
    // Lines are numbered from 1 here. With the two offsets the rectangle covers just the selected
    // part of the line; without them it covers the whole line, and the comparison below needs
    // both.
    Field().GetLineRect(*port.Get(), 3, selection, &from, &to);
    TQRRect line;
    Field().GetLineRect(*port.Get(), 3, line);
    const TQRRGB48 ink = QRGlobalColorScheme.GetColor(16);
    // Colour components have 16 bits and a probed pixel has 8 per component, so the high byte of
    // each is packed as 0xRRGGBB.
    const uint32 hilite = uint32(ink.red >> 8) << 16 | uint32(ink.green >> 8) << 8 | uint32(ink.blue >> 8);
    auto probe = [&](int32 x, int32 y) {
        TQRPoint point = {x, y};
        Field().LocalToScreenPoint(point);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb));
        return rgb;
    };
    EXPECT_GT(selection.left, line.left) << "the selection starts inside the line";
    EXPECT_EQ(probe(selection.left + 2, selection.top), hilite) << "the found text is selected";
    EXPECT_NE(probe(line.left + 1, selection.top), hilite) << "the text before it is not";
    EXPECT_NE(probe(selection.right + 3, selection.top), hilite) << "nor the text after it";
    // The target is cleared before TearDown closes the window that holds the field.
    SetCurrentTarget(nullptr);
}

} // namespace
