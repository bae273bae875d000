// The editor bases: an editor's road from its entry's bytes through its window's edits back
// into the entry, when closing asks, revert, saving from an editor, where editor windows open,
// how a history counts after a take, and the list editor window over a kind of the tests'.
#include "VLEditorProgramFixture.h"

#include "gwf/GWLayerWindowFixture.h"

#include "GWListPart.h"
#include "GWPartRegistry.h"
#include "VLPreferences.h"

#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace {

using namespace VLDocumentTest;

// Drives editors over a real resource document: an entry's bytes are decoded into a window, edits
// are counted in the editor and passed on to the document, and a save, a take or a close puts
// bytes back into the entry. Two kinds are used, the byte-string editor of the shared support
// header and a list editor defined here, whose window is read from part text. Closes are posted,
// so the application's queue must run before their effects can be checked. The last tests play
// clicks and keys through an event loop and read the saved file back.
constexpr TQRFourCC kText = 'TEXT';
constexpr TQRFourCC kList = 'LIST';
constexpr TQRFourCC kListEntry = 'LEnt';
// The save-changes question's buttons, in the order the recorder answers them.
constexpr int32 kAnswerSave = 0;
constexpr int32 kAnswerCancel = 1;
constexpr int32 kAnswerDiscard = 2;

// ---- A list kind of the tests': one entry per line, its name the line -------------------------

constexpr const char* kListWindowClass = "TTestListWindow";

// A list editor whose resource is plain text, one line for each entry. The base keeps the entry
// nodes and the list rows; this class converts them to and from bytes, scripts the user's answer
// to an edit, and logs calls to the insert and remove overrides.
class TTestListWindow final : public TVLListEditorWindow {
public:
    TTestListWindow() : TVLListEditorWindow(kListEntry) {}
    static void Create(TQRCountedPtr<TTestListWindow>& out) { out.Adopt(new TTestListWindow); }
    // The same name must be registered with GWRegisterPart and stand as ClsN in the window text,
    // or reading that text does not make this class.
    const char* GetClassName() const override { return kListWindowClass; }

    // Replaces the content, so it can run again on a revert. "alpha\nbeta\ngamma\n" gives three
    // entries, as getline adds no empty one after the last newline; null data gives none.
    void SetResourceData(const uint8* data, int32 size) override
    {
        // Nodes and rows are two separate stores, and both must be emptied or the new entries
        // would land behind old ones.
        GetEntries().DeleteChildren();
        GetList()->RemoveRows(0, -1, false);
        std::istringstream lines(Bytes(data, size));
        for (std::string line; std::getline(lines, line);) {
            auto entry = NewEntry(nullptr);
            TQRHeapString name(line.c_str());
            entry->SetName(&name);
            // Ownership of the node moves to the window here; the name has to be set before, while
            // the pointer is still held.
            AppendEntry(std::move(entry));
        }
    }
    // Writes back the form that SetResourceData reads, with a newline after the last entry as
    // well. An entry without a name becomes an empty line.
    uint8* GetResourceData(int32& size) override
    {
        std::string bytes;
        for (uint32 i = 0; i < GetEntries().CountChildren(); ++i) {
            const TQRString* name = GetEntries().ChildAt(i)->GetName();
            bytes += std::string(name ? name->Buffer() : "") + "\n";
        }
        size = int32(bytes.size());
        return Block(bytes);
    }
    // The user's edit: the name given by the script, or cancelled.
    bool EditEntry(TVLDBNode& entry) override
    {
        // Counted before the cancel check, so a cancelled edit still shows that the user was
        // asked.
        ++edits;
        // An empty editName plays the user's cancel; false tells the base that nothing changed,
        // and no change is counted.
        if (editName.empty())
            return false;
        TQRHeapString name(editName.c_str());
        entry.SetName(&name);
        return true;
    }
    void InsertEntry(std::unique_ptr<TVLDBNode> entry, uint32 index) override
    {
        // Logged before the base runs, so that a test can tell a move made through this pair of
        // overrides from one that changes the tree directly.
        moves.push_back("insert " + std::to_string(index));
        TVLListEditorWindow::InsertEntry(std::move(entry), index);
    }
    std::unique_ptr<TVLDBNode> RemoveEntry(uint32 index) override
    {
        moves.push_back("remove " + std::to_string(index));
        return TVLListEditorWindow::RemoveEntry(index);
    }

    // Reads the nodes and not the rows on the screen, which is why tests compare the list's row
    // count separately.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (uint32 i = 0; i < GetEntries().CountChildren(); ++i) {
            const TQRString* name = GetEntries().ChildAt(i)->GetName();
            names.push_back(name ? name->Buffer() : "");
        }
        return names;
    }

    std::string editName;
    int32 edits = 0;
    std::vector<std::string> moves;
};

// A document windoid of 320 x 200 whose content node holds the list 'LEdt' (its id in decimal, as
// the compiler stores codes), which fills it.
std::string ListWindowText(bool insertionCursor)
{
    // The first half stops inside the List block, so that one more field can follow it. The id is
    // 'LEdt' as a number: 0x4C456474 is 1279616116.
    const std::string head = R"(PCls {
 ClsN "TTestListWindow"
 PExt ''''
 RClN "TGWWindoidPart"
 Wind {
  PInT {
   Shwn 0
   }
  PPsT 0,0
  PSzT 320,200
  PVrs 0
  ImgT {
   }
  tile 0
  DynS 0
  Chld {
   PCls {
    ClsN "TGWNodePart"
    PExt ''''
    RClN "TGWNodePart"
    Node {
     PPsT 0,0
     PSzT 320,200
     PVrs 0
     ImgT {
      }
     tile 0
     DynS 0
     Chld {
      PCls {
       ClsN "TGWListPart"
       PExt ''''
       RClN "TGWListPart"
       List {
        PIDT 1279616116
        PInT {
         CrID -1
         }
        PPsT 0,0
        PSzT 320,200
        Targ 1
        PVrs 0
)";
    // Closes the List block and the enclosing ones, then gives the window's own fields. Its braces
    // must match those opened in the first half.
    const std::string tail = R"(        }
       }
      }
     CInN 1
     }
    }
   }
  CInN 1
  WInf {
   WndT 3
   Clos 1
   Resz 1
   RLim 0,0,2147483647,2147483647
   Flt 0
   Togl 0
   Zoom 0
   Dock 0
   ClkS 0
   Titl "<<<>>>"
   Bnds 0,0,200,320
   SzSt 1
   Dokd 0
   GrwS 0
   IniV 0
   }
  WinL 'docu'
  CanD 0
  WVrs 1
  Ador 1
  }
 }
)";
    // The optional LCrs line becomes the last field of the List block. It turns on the insertion
    // point, which the tests see as the list being idle-enabled.
    return head + (insertionCursor ? "        LCrs 1\n" : "") + tail;
}

// An editor on the real base whose window comes from part text through the part registry instead
// of being constructed directly.
class TTestListEditor final : public TVLEditor {
public:
    TTestListEditor(TVLDBResource& entry, bool insertionCursor) : TVLEditor(&entry), fCursor(insertionCursor) {}
    // The downcast holds because MakeWindow below accepts no other window class.
    TTestListWindow* Window() const noexcept { return static_cast<TTestListWindow*>(GetWindow()); }

protected:
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override
    {
        TQRTextReader reader(ListWindowText(fCursor));
        TQRCountedPtr<TGWLeafPart> part;
        // The registry builds the whole tree from the class names in the text, so the window class
        // must have been registered before an editor opens.
        TGWPartRegistry::ReadPart(reader.stream, part);
        // A part of another class turns into null here and is reported by the next line, instead
        // of being used as a list window.
        out = dynamic_cast<TTestListWindow*>(part.Get());
        ASSERT_TRUE(out) << "the list window's text makes its class";
    }

private:
    bool fCursor;
};

// The descriptor of the list kind. It hands each new editor the insertion point setting and
// remembers the newest editor for the tests.
class TTestListDescriptor final : public TVLEditorDescriptor {
public:
    TTestListDescriptor() : TVLEditorDescriptor(kList) {}
    uint8* NewResourceData(int32& size) override
    {
        size = 0;
        // A new list has no bytes, yet Block allocates at least one, so the result is a real block
        // with size 0 and not null.
        return Block("");
    }
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString&, TQRCountedPtr<TVLEditor>& out) override
    {
        TQRCountedPtr<TGWOwner> previous(GetCurrentOwner());
        // The document is the current owner just while the editor is constructed. The previous
        // owner is held by a counted pointer meanwhile and put back afterwards.
        SetCurrentOwner(owner);
        TQRCountedPtr<TTestListEditor> editor;
        editor.Adopt(new TTestListEditor(entry, insertionCursor));
        SetCurrentOwner(previous.Get());
        last = editor;
        out = editor;
    }

    // A counted hold on the newest editor, so a test can still reach it after its window has
    // closed.
    TQRCountedPtr<TTestListEditor> last;
    // Read when an editor is opened; setting it later does not alter a window that is already
    // there.
    bool insertionCursor = false;
};

// ---- The fixture ---------------------------------------------------------------------------------

class VLEditorBases : public TDocumentFixture {
protected:
    void SetUp() override
    {
        TDocumentFixture::SetUp();
        fApplication->owner->SetNextHandler(fApplication.get());
        // Must come before the first list editor opens, since its window text names this class.
        GWRegisterPart<TTestListWindow>(kListWindowClass);
        // Both test kinds are made before the program's own rows, because the first descriptor of
        // a code wins the lookup. They go when the base fixture destroys the descriptor list, so
        // these pointers are not deleted here.
        fText = new TTestDescriptor(kText);
        fListKind = new TTestListDescriptor;
        VLRegisterEditorDescriptors();
        // The program is given a pointer to this member, so a test changes a preference by writing
        // to the record. TearDown must clear the pointer before the fixture is gone.
        VLSetPreferences(&fPreferences);
    }
    void TearDown() override
    {
        // Posted commands are delivered while the documents they concern still exist; the
        // documents are closed next and released after that.
        fApplication->RunQueue();
        for (auto& document : fDocuments)
            document->CloseAllWindows();
        fDocuments.clear();
        VLSetPreferences(nullptr);
        // The place of the next editor window is kept between openings. Without the reset the next
        // test would start where this one stopped.
        VLResetEditorStagger();
        // Set just in tests that called StartLayer; the others run without a screen window.
        if (fLayer)
            GWTest::StopLayerWindow(fClient, fLayer);
        TDocumentFixture::TearDown();
    }

    // A resource file with two text resources and a list, opened in its document.
    TVLDocument& OpenSample()
    {
        // The file is written again on each call, so a loop starts each case from the same bytes
        // even after an earlier case saved over them.
        fPath = MakeFile("editors.rsr", {{kText, 128, "stored"}, {kText, 129, "other"}, {kList, 200, "alpha\nbeta\ngamma\n"}});
        fDocuments.push_back(OpenDocument(fPath));
        TVLDocument& document = *fDocuments.back().Get();
        document.RegisterOpenDocument();
        return document;
    }
    TVLDBResource& Entry(TVLDocument& document, TQRFourCC type, int32 id)
    {
        TVLDBResource* entry = FindEntry(document.GetRoot(), type, id);
        EXPECT_NE(entry, nullptr);
        return *entry;
    }
    // The entry's editor, opened as a double click opens it.
    TTestEditor& OpenText(TVLDocument& document, int32 id)
    {
        TVLDBResource& entry = Entry(document, kText, id);
        EXPECT_EQ(entry.OpenEditor(&document, document.GetRoot().GetResourceFile(), kVLEditorOwn), kQRNoError);
        // The descriptor's newest editor, hence the one the call above has just opened.
        return *fText->last.Get();
    }
    TTestListWindow& OpenList(TVLDocument& document, int32 id = 200)
    {
        TVLDBResource& entry = Entry(document, kList, id);
        EXPECT_EQ(entry.OpenEditor(&document, document.GetRoot().GetResourceFile(), kVLEditorOwn), kQRNoError);
        return *fListKind->last->Window();
    }
    // The close box: the question when the rule asks, then the posted close.
    void CloseByUser(TVLEditor& editor)
    {
        editor.GetWindow()->DispatchCommand(kGWCmdClose);
        fApplication->RunQueue();
    }
    void StartLayer(const std::vector<TQRRect>& screens)
    {
        // One monitor for each rectangle, so a test decides the screen on which windows are
        // placed.
        auto backEnd = std::make_unique<QRShim::TQRHeadlessBackEnd>(GWTest::ScreensOf(screens));
        QRShim::QRShimStart(backEnd.get());
        // The new back end is started first; this assignment then destroys the old one, which is
        // no longer in use.
        fBackEnd = std::move(backEnd);
        const std::string failure = GWTest::StartLayerWindow(kQRInitialScreenMask, 0, fClient, fLayer);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    TTestDescriptor* fText = nullptr;
    TTestListDescriptor* fListKind = nullptr;
    TVLPreferencesRecord fPreferences;
    std::string fPath;
    std::vector<TQRCountedPtr<TVLDocument>> fDocuments;
    std::unique_ptr<TQRPlatformWindow> fClient;
    TQRCountedPtr<TGWDesktopWindow> fLayer;
};

TEST_F(VLEditorBases, AnEditorDecodesOnceCountsItsFirstEditInTheDocumentAndClosesAsTheAnswerSays)
{
    const struct {
        const char* what;
        int32 rule;
        std::optional<int32> answer;  // none: no question is expected
        bool closes;
        const char* bytesAfter;       // the entry's bytes; null: none in memory
    } cases[] = {
        {"asks, save", kVLEditorCloseAsks, kAnswerSave, true, "edited twice"},
        {"asks, discard", kVLEditorCloseAsks, kAnswerDiscard, true, nullptr},
        {"asks, cancel", kVLEditorCloseAsks, kAnswerCancel, false, nullptr},
        {"keeps without asking", kVLEditorCloseKeeps, std::nullopt, true, "edited twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fPreferences.editorCloseRule = c.rule;
        TVLDocument& document = OpenSample();
        TTestEditor& editor = OpenText(document, 128);
        // Keeps the editor alive past its close, when the checks below still ask for its window
        // and its registration.
        TQRCountedPtr<TTestEditor> held(&editor);
        TVLDBResource& entry = Entry(document, kText, 128);
        EXPECT_EQ(editor.Window()->decodes, 1);
        EXPECT_EQ(editor.Content(), "stored") << "the entry's bytes";
        EXPECT_EQ(entry.GetData(), nullptr) << "the block read for the editor is freed";
        EXPECT_EQ(editor.GetChangeCount(), 0);
        EXPECT_EQ(document.GetChangeCount(), 0);

        editor.Window()->Edit("edited");
        EXPECT_EQ(editor.GetChangeCount(), 1);
        EXPECT_EQ(document.GetChangeCount(), 1) << "the first change reaches the resource document";
        editor.Window()->Edit("edited twice");
        EXPECT_EQ(editor.GetChangeCount(), 2);
        EXPECT_EQ(document.GetChangeCount(), 1) << "later ones do not";

        // Drops earlier alerts, so the count below covers this close alone.
        fAlerts.alerts.clear();
        // Tests whether an answer is set, not its value: kAnswerSave is 0 and still means that one
        // question is expected. No answer is queued for the case that must not ask.
        if (c.answer)
            fAlerts.answers.push_back(*c.answer);
        CloseByUser(editor);
        EXPECT_EQ(SaveQuestions(), c.answer ? 1 : 0);
        EXPECT_EQ(editor.GetWindow() != nullptr, !c.closes);
        EXPECT_EQ(entry.GetEditor() != nullptr, !c.closes);
        EXPECT_EQ(editor.IsRegistered(), !c.closes) << "the posted close command ran";
        // The entry holds bytes after a save or under the keeping rule. After a discard or a
        // cancel it still has none in memory, because the edits never left the window.
        if (c.bytesAfter)
            EXPECT_EQ(Bytes(entry.GetData(), entry.GetSize()), c.bytesAfter);
        else
            EXPECT_EQ(entry.GetData(), nullptr);
        if (!c.closes) {
            EXPECT_EQ(editor.GetChangeCount(), 2) << "cancel keeps the edits";
            // After a cancel the window is still open, so it is closed here before the next case
            // opens the sample again.
            editor.GetWindow()->Close();
        }
        fApplication->RunQueue();
        document.CloseAllWindows();
        fApplication->RunQueue();
        fDocuments.clear();
    }
}

TEST_F(VLEditorBases, AfterATakeClosingAsksNothingUntilTheNextEdit)
{
    // The editor's count and the document's part ways at the take: the editor has nothing left to
    // lose, while the file is still behind the entry. Closing looks at the editor's count and so
    // asks nothing.
    TVLDocument& document = OpenSample();
    TTestEditor& editor = OpenText(document, 128);
    TVLDBResource& entry = Entry(document, kText, 128);
    editor.Window()->Edit("applied");
    // Save a copy (1033) in an editor takes its bytes into the entry.
    editor.DispatchCommand(kGWCmdSaveCopy);
    fApplication->RunQueue();
    EXPECT_EQ(Bytes(entry.GetData(), entry.GetSize()), "applied");
    EXPECT_EQ(editor.GetChangeCount(), 0);
    EXPECT_EQ(document.GetChangeCount(), 1) << "the resource document keeps the change to save";

    // Together with the missing answer this makes any question during the close show up in the
    // count.
    fAlerts.alerts.clear();
    CloseByUser(editor);
    EXPECT_EQ(SaveQuestions(), 0);
    EXPECT_EQ(entry.GetEditor(), nullptr);
    EXPECT_EQ(Bytes(entry.GetData(), entry.GetSize()), "applied");
}

TEST_F(VLEditorBases, ClosingTellsTheResourceWindowWhichDropsANewEntryWhoseBytesWentNowhere)
{
    TVLDocument& document = OpenSample();
    TVLDBNode* type = document.GetRoot().FindChildByKind(kText);
    ASSERT_NE(type, nullptr);
    // A new resource: no bytes and not in the file; the editor counts the made bytes.
    type->AddChild(new TVLDBResource(kText, 300, 300, 0, 0, nullptr, nullptr, false));
    // The entry has no data, so the descriptor's new bytes are used. They count as one change
    // although nobody edited, which is why the close asks and an answer is queued below.
    TTestEditor& editor = OpenText(document, 300);
    EXPECT_EQ(editor.Content(), "new");
    EXPECT_EQ(editor.GetChangeCount(), 1);
    fAlerts.answers.push_back(kAnswerDiscard);
    CloseByUser(editor);
    EXPECT_EQ(FindEntry(document.GetRoot(), kText, 300), nullptr) << "'CDBE' reached the resource window";
    // Entries that have a stored copy must survive the removal of the new one.
    EXPECT_NE(FindEntry(document.GetRoot(), kText, 128), nullptr);
}

TEST_F(VLEditorBases, RevertReadsTheStoredCopyAgainAndLeavesNothingToUndo)
{
    TVLDocument& document = OpenSample();
    TTestEditor& editor = OpenText(document, 128);
    TVLDBResource& entry = Entry(document, kText, 128);
    // With no bytes in memory, the revert below can get its content only by reading the file
    // again.
    ASSERT_EQ(entry.GetData(), nullptr);
    editor.Window()->Edit("first");
    editor.Window()->Edit("second");
    editor.Revert();
    EXPECT_EQ(editor.Content(), "stored") << "the stored copy, not a null block";
    EXPECT_EQ(editor.GetChangeCount(), 0);
    EXPECT_EQ(entry.GetData(), nullptr) << "what revert read is freed again";
    EXPECT_EQ(editor.Window()->GetUndoCommand(), nullptr);
    // The history went with the edits; an old step run now would bring back reverted text and
    // upset the count.
    editor.Window()->UndoRedo(kGWCmdUndo);
    EXPECT_EQ(editor.Content(), "stored") << "an undo after revert does nothing";
    EXPECT_EQ(editor.GetChangeCount(), 0);

    // Bytes taken before: revert goes back to them.
    editor.Window()->Edit("taken");
    // Puts "taken" into the entry without writing the file. The next revert must stop at these
    // bytes and not go back to "stored".
    editor.DoFileCommand(kGWCmdSaveCopy);
    editor.Window()->Edit("dropped");
    editor.Revert();
    EXPECT_EQ(editor.Content(), "taken");
    EXPECT_EQ(Bytes(entry.GetData(), entry.GetSize()), "taken");
}

TEST_F(VLEditorBases, WithoutAnEntryTheEntryOperationsFail)
{
    TVLDBResource entry(kText, 5, 5, 0, 0, nullptr, nullptr, false);
    TEditorLog log;
    TQRCountedPtr<TTestEditor> editor;
    editor.Adopt(new TTestEditor(entry, log));
    editor->MakeWindows();
    // Held here because the editor lets go of its window in the last operation, which also
    // receives that window as its argument.
    TQRCountedPtr<TVLEditorWindow> window(editor->GetWindow());
    editor->ForgetEntry();
    // WindowClosed stands last: it drops the editor's window before it throws, and the check after
    // the loop looks at that state.
    const std::vector<std::function<void()>> operations = {
        [&] { editor->LoadContent(); },
        [&] { editor->DoFileCommand(kGWCmdSave); },
        [&] { editor->Revert(); },
        [&] { editor->WindowClosed(window.Get()); },
    };
    for (size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            operations[i]();
            ADD_FAILURE() << "no exception";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal);
            // The error code alone could come from elsewhere; the file name shows that the editor
            // itself refused.
            EXPECT_STREQ(e.GetFile(), "VLEditor");
        }
    }
    EXPECT_EQ(editor->GetWindow(), nullptr) << "the closed window is let go first";
    // The editor has already dropped the window, so the test detaches it before the last hold
    // ends.
    window->Detach();
}

TEST_F(VLEditorBases, SaveAndSaveAsInAnEditorSaveTheWholeResourceFile)
{
    for (int32 command : {kGWCmdSave, kGWCmdSaveAs}) {
        SCOPED_TRACE(command);
        TVLDocument& document = OpenSample();
        TTestEditor& first = OpenText(document, 128);
        first.Window()->Edit("one");
        TTestEditor& second = OpenText(document, 129);
        second.Window()->Edit("two");
        // Save As asks the chooser for a path; answering with the same file lets one read-back
        // serve both commands.
        if (command == kGWCmdSaveAs)
            fChooser.answers.push_back(fPath);
        // The command goes to the first editor, yet the second one's edit must reach the file too.
        EXPECT_TRUE(first.DispatchCommand(command));
        fApplication->RunQueue();
        std::vector<std::string> texts;
        for (const TRaw& raw : ContentsOf(fPath))
            if (raw.type == kText)
                texts.push_back(raw.data);
        EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"})) << "every editor's bytes";
        EXPECT_EQ(document.GetChangeCount(), 0);
        EXPECT_EQ(first.GetChangeCount(), 0);
        document.CloseAllWindows();
        fApplication->RunQueue();
        fDocuments.clear();
    }
}

TEST_F(VLEditorBases, AHistoryThatOutlivesATakeCountsEveryStepAwayFromItAndBackTowardIt)
{
    TVLDocument& document = OpenSample();
    TTestEditor& editor = OpenText(document, 128);
    TTestEditorWindow& window = *editor.Window();
    window.Edit("a");
    window.Edit("b");
    int32 size = 0;
    // The take marks the state after two steps as clean, and the count is then the distance from
    // it. Undoing to one step and to none gives 1 and 2; redoing both returns to 0. A new edit
    // made from one step replaces the taken state in the history, so no later step can reach it
    // and the count just rises: 2, 3, 4. The returned block belongs to the caller.
    QRMemMgr::Free(editor.TakeResourceData(size));
    // The steps from the take, and the count after each.
    const struct {
        const char* step;
        int32 count;
    } steps[] = {
        {"undo", 1},   // away, behind the take: a change, not a return
        {"undo", 2},
        {"redo", 1},   // toward
        {"redo", 0},   // at the take again: clean
        {"redo", 0},   // nothing to redo
        {"edit", 1},   // ahead of the take
        {"undo", 0},
        {"undo", 1},   // behind it
        {"edit", 2},   // cuts the take off: from now on every step is a change
        {"undo", 3},
        {"redo", 4},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (std::string(s.step) == "edit")
            window.Edit("x");
        else
            window.UndoRedo(std::string(s.step) == "undo" ? kGWCmdUndo : kGWCmdRedo);
        // Checked after each step, because a wrong direction can cancel itself out over an undo
        // and a redo.
        EXPECT_EQ(editor.GetChangeCount(), s.count);
    }
    EXPECT_GT(document.GetChangeCount(), 0) << "the resource document never looks clean with the edits";
}

TEST_F(VLEditorBases, EditorWindowsStaggerDownFromTheirStartAndStartNewColumns)
{
    // A narrow, tall screen: the columns start near the right edge; a short, wide one: where
    // the monitor ends.
    const struct {
        const char* what;
        TQRRect screen;
        std::vector<TQRPoint> places;
    } cases[] = {
        {"narrow",
         {0, 0, 700, 3000},
         {{50, 400}, {65, 430}, {80, 460}, {95, 490}, {110, 520}, {125, 550}, {140, 580}, {155, 610},
          // x 155 > 700 - 550: the next column at the base 80, which becomes 110
          {95, 430}, {110, 460}, {125, 490}, {140, 520}, {155, 550},
          // a column at 110; the base 140 > 700 - 580 starts again at 80
          {125, 430}, {140, 460}, {155, 490},
          {95, 430}}},
        {"short",
         {0, 0, 1280, 800},
         {{50, 400}, {65, 430}, {80, 460}, {95, 490}, {110, 520}, {125, 550}, {140, 580},
          // the window's bottom right corner would leave the monitor: the base column
          {80, 400}, {95, 430}}},
    };
    // Within a column each window opens 15 right of and 30 below the last. On the short screen the
    // eighth would open at y 610, and with its height of 200 it would end at 810, below 800; the
    // seventh at 580 ends at 780 and still fits.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartLayer({c.screen});
        // Back to the first place, 50,400, so that a case does not continue the columns of the one
        // before.
        VLResetEditorStagger();
        TVLDocument& document = OpenSample();
        TVLDBNode* type = document.GetRoot().FindChildByKind(kList);
        for (size_t i = 0; i < c.places.size(); ++i) {
            SCOPED_TRACE(i);
            // Each place needs an entry of its own, since it is the opening of another editor that
            // moves the stagger on.
            type->AddChild(new TVLDBResource(kList, int32(1000 + i), int32(1000 + i), 0, 2, Block("x\n"), nullptr, false));
            TTestListWindow& window = OpenList(document, int32(1000 + i));
            TQRRect frame;
            window.GetFrameRect(frame);
            EXPECT_EQ((TQRPoint{frame.left, frame.top}), c.places[i]);
            EXPECT_TRUE(window.IsShownFlag());
        }
        document.CloseAllWindows();
        fApplication->RunQueue();
        fDocuments.clear();
        // Stopped inside the loop because the next case starts a layer on a screen of another
        // size.
        GWTest::StopLayerWindow(fClient, fLayer);
    }
}

// ---- The list editor window ----------------------------------------------------------------------

TEST_F(VLEditorBases, NewEntriesGoAfterTheSelectionOrAtTheInsertionPointOrAtTheEndAndAreEditedAtOnce)
{
    const struct {
        const char* what;
        bool cursor;
        int32 selected;     // -1: none; selecting a row puts the insertion point before it
        // A selected row r gives r + 1 without the insertion point and r with it, so row 2 leads
        // to 3 in one case and to 2 in the other.
        int32 expectedRow;
    } cases[] = {
        {"no selection appends", false, -1, 3},
        {"row 2 selected inserts at 3", false, 2, 3},
        {"row 0 selected inserts at 1", false, 0, 1},
        {"the insertion point before row 2", true, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be set before the list opens, as the flag goes into the text the window is read
        // from.
        fListKind->insertionCursor = c.cursor;
        TVLDocument& document = OpenSample();
        TTestListWindow& window = OpenList(document);
        TGWListPart& list = *window.GetList();
        EXPECT_EQ(window.Names(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
        EXPECT_EQ(list.GetRowCount(), 3);
        if (c.selected >= 0)
            list.SetRowSelected(c.selected, true, false);
        // Makes sure that the window really has, or lacks, the insertion point that the case is
        // about.
        ASSERT_EQ(list.IsIdleEnabled(), c.cursor);
        // A name that is not empty lets the immediate edit succeed, which adds a second change to
        // that of the insertion.
        window.editName = "added";
        window.DispatchCommand(kVLCmdNewEntry);
        EXPECT_EQ(list.GetRowCount(), 4);
        EXPECT_EQ(window.edits, 1) << "the new entry is edited at once";
        EXPECT_EQ(window.Names()[size_t(c.expectedRow)], "added");
        // Starts at a value that is no row, so the check below shows that SelectedEntry filled it
        // in.
        int32 row = -1;
        EXPECT_EQ(window.SelectedEntry(row), window.GetEntries().ChildAt(uint32(c.expectedRow)));
        EXPECT_EQ(row, c.expectedRow);
        EXPECT_TRUE(window.GetEntries().ChildAt(uint32(c.expectedRow))->IsModified(kVLNodeModified));
        EXPECT_EQ(fListKind->last->GetChangeCount(), 2) << "the addition and the edit";
        // The document hears of the editor's first change and not of the second.
        EXPECT_EQ(document.GetChangeCount(), 1);
        document.CloseAllWindows();
        fApplication->RunQueue();
        fDocuments.clear();
    }
}

TEST_F(VLEditorBases, DeleteMoveAndEditKeysChangeTheListAndCountEachChange)
{
    TVLDocument& document = OpenSample();
    TTestListWindow& window = OpenList(document);
    TTestListEditor& editor = *fListKind->last.Get();
    TGWListPart& list = *window.GetList();
    // Sends a character code straight to the window's key handler, in an event whose other fields
    // are zero.
    auto key = [&](int16 code) {
        TQREvent event{};
        event.charCode = code;
        return window.HandleKeyDown(event);
    };

    // Drag row 0 below row 2: through the virtual pair, one change.
    window.moves.clear();
    TGWListNotification move;
    move.kind = kGWListMoveRow;
    move.row = 0;
    // The destination counts rows after the removal: alpha leaves beta and gamma, and inserting at
    // 2 puts it behind both.
    move.destination = 2;
    EXPECT_TRUE(window.HandleMessage(kGWMsgListRow, &list, &move));
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"beta", "gamma", "alpha"}));
    EXPECT_EQ(window.moves, (std::vector<std::string>{"remove 0", "insert 2"}));
    EXPECT_TRUE(list.IsRowSelected(2));
    EXPECT_EQ(editor.GetChangeCount(), 1);

    // Return edits the selected entry; a cancelled edit counts nothing.
    window.editName = "renamed";
    EXPECT_TRUE(key(13));
    EXPECT_EQ(window.Names()[2], "renamed");
    EXPECT_EQ(editor.GetChangeCount(), 2);
    // EditEntry now returns false, so the key is still handled but the count stays at 2.
    window.editName.clear();
    EXPECT_TRUE(key(3));
    EXPECT_EQ(editor.GetChangeCount(), 2);

    // Escape deletes like Backspace.
    for (int16 code : {27, 8}) {
        SCOPED_TRACE(code);
        // Clears the old selection first, so that one row is deleted each time: beta on the first
        // pass, gamma on the second, which leaves "renamed".
        list.SelectAll(false, false);
        list.SetRowSelected(0, true, false);
        const int32 before = editor.GetChangeCount();
        const size_t rows = window.Names().size();
        EXPECT_TRUE(key(code));
        EXPECT_EQ(window.Names().size(), rows - 1);
        EXPECT_EQ(list.GetRowCount(), int32(rows - 1));
        EXPECT_EQ(editor.GetChangeCount(), before + 1);
    }
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"renamed"}));
    // Nothing selected: the keys go on and nothing changes.
    list.SelectAll(false, false);
    EXPECT_TRUE(key(8));
    EXPECT_EQ(window.Names().size(), 1u);

    // The bytes the editor gives back follow the list.
    int32 size = 0;
    // The bytes are made from the entries at this moment, so they show the move, the rename and
    // both deletions. The caller frees the block.
    uint8* bytes = editor.TakeResourceData(size);
    EXPECT_EQ(Bytes(bytes, size), "renamed\n");
    QRMemMgr::Free(bytes);
}

TEST_F(VLEditorBases, ListRowsShowRightAlignedNumbersModifiedMarksNamesAndTheSelection)
{
    StartLayer({{0, 0, 1280, 800}});
    TVLDocument& document = OpenSample();
    TTestListWindow& window = OpenList(document);
    TGWListPart& list = *window.GetList();
    // One row for each look: row 0 plain, row 1 modified, row 2 selected.
    window.GetEntries().ChildAt(1)->SetModified(true);
    list.SetRowSelected(2, true, false);
    // The checks read pixels from the screen, so the changes above must be drawn before the first
    // probe.
    fLayer->Invalidate();
    fLayer->DrawPending();
    WriteShot("list-editor-rows");

    const TQRRGB48& color = list.GetBackColor();
    // Each channel has 16 bits and its high byte is the screen value, so 0xFFFF becomes 0xFF; the
    // three are packed as 0xRRGGBB.
    const uint32 back = uint32(color.red >> 8) << 16 | uint32(color.green >> 8) << 8 | uint32(color.blue >> 8);
    const uint32 hilite = 0x35359B;
    // Takes x and y relative to the row's cell, so the same columns can be checked in each row.
    auto pixel = [&](int32 row, int32 x, int32 y) {
        TQRRect cell;
        list.GetRowRect(row, cell);
        TQRPoint point = {cell.left + x, cell.top + y};
        list.LocalToScreenPoint(point);
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb));
        return rgb;
    };
    // Ink: any pixel of the span that is not the row's background.
    auto inked = [&](int32 row, int32 left, int32 right, uint32 ground) {
        TQRRect cell;
        list.GetRowRect(row, cell);
        // Leaves out the top and bottom pixel lines of the cell and stops at the first pixel that
        // differs from the ground.
        for (int32 x = left; x < right; ++x)
            for (int32 y = 1; y < cell.Height() - 1; ++y)
                if (pixel(row, x, y) != ground)
                    return true;
        return false;
    };
    // Row 2 is left out here because its ground is the selection colour; it is checked at the end.
    for (int32 row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(inked(row, 28, 42, back)) << "the number ends at 42";
        EXPECT_FALSE(inked(row, 42, 48, back)) << "nothing between the number and the name";
        EXPECT_TRUE(inked(row, 48, 80, back)) << "the name";
    }
    EXPECT_FALSE(inked(0, 0, 12, back)) << "row 0: a short number, no mark";
    // The columns 3 to 9 lie in the span that is empty in row 0, so ink here comes from the mark
    // and not from the number.
    EXPECT_TRUE(inked(1, 3, 10, back)) << "row 1: the modified mark";
    EXPECT_FALSE(inked(1, 0, 3, back)) << "the mark starts at 3";
    TQRRect cell;
    list.GetRowRect(2, cell);
    // Column 45 lies in the gap between the number, which ends at 42, and the name, which starts
    // at 48, so it shows the fill without any text.
    EXPECT_EQ(pixel(2, 45, cell.Height() / 2), hilite) << "the selected row is filled";
    EXPECT_TRUE(inked(2, 28, 42, hilite));
    EXPECT_TRUE(inked(2, 48, 80, hilite));
}

// ---- The whole program -----------------------------------------------------------------------

class VLEditorProgram : public TEditorProgramFixture {
protected:
    void SetUp() override
    {
        TEditorProgramFixture::SetUp();
        GWRegisterPart<TTestListWindow>(kListWindowClass);
        // Made before the program's rows, so that this kind answers for its code whatever they
        // handle.
        fListKind = new TTestListDescriptor;
        VLRegisterEditorDescriptors();
    }
    TQRPoint EditorRow(TTestListWindow& window, int32 row)
    {
        TQRRect cell;
        window.GetList()->GetRowRect(row, cell);
        // 60 pixels from the left is inside the name, which starts at 48, and half the height
        // keeps clear of the neighbouring rows.
        TQRPoint point = {cell.left + 60, (cell.top + cell.bottom) / 2};
        window.GetList()->LocalToScreenPoint(point);
        return point;
    }

    TTestListDescriptor* fListKind = nullptr;
};

TEST_F(VLEditorProgram, ADoubleClickedRowOpensItsEditorWhoseEditsTheSaveWritesIntoTheFile)
{
    const std::string path = MakeFile("program.rsr", {{kText, 128, "kept"}, {kList, 200, "alpha\nbeta\ngamma\n"}});
    TVLDocument& document = OpenOnLayer(path);
    TVLDBResource* entry = FindEntry(document.GetRoot(), kList, 200);
    ASSERT_NE(entry, nullptr);
    // Opens the editor by way of the event loop and the resource window, not by calling the entry
    // as the tests above do.
    Play(OpenByDoubleClick(document, kList, 200));
    ASSERT_NE(entry->GetEditor(), nullptr) << "the double click opened the editor";
    TTestListWindow& window = *fListKind->last->Window();
    EXPECT_TRUE(window.IsShownFlag());
    EXPECT_TRUE(window.IsActive()) << "the editor comes up in front of the window that was clicked";
    EXPECT_FALSE(document.GetWindow()->IsActive());
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"alpha", "beta", "gamma"}));

    // The user renames gamma in its row and deletes alpha with Backspace.
    window.editName = "GAMMA";
    // Both points are worked out before the script runs. That holds because the rename moves no
    // row and the deletion comes last.
    const TQRPoint gamma = EditorRow(window, 2);
    const TQRPoint alpha = EditorRow(window, 0);
    TQRScript edits;
    // The double click reaches EditEntry, which takes the name set above. The single click then
    // selects alpha, the row that Backspace removes.
    edits.Click(gamma.x, gamma.y, 2).Settle().Click(alpha.x, alpha.y).Settle().Key("backspace").Settle();
    Play(std::move(edits));
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"beta", "GAMMA"}));
    fLayer->DrawPending();
    WriteShot("list-editor-program");
    // A rename and a deletion are two changes in the editor, but the document counts the first
    // alone.
    EXPECT_EQ(document.GetChangeCount(), 1);

    std::map<TQRFourCC, std::string> stored;
    for (const TRaw& raw : SaveAndReadBack(document, path))
        stored[raw.type] = raw.data;
    // Each type has one resource here, so a map by type is enough and file order does not matter.
    // The text entry was never opened and must come through the save unchanged.
    EXPECT_EQ(stored, (std::map<TQRFourCC, std::string>{{kList, "beta\nGAMMA\n"}, {kText, "kept"}}));
}

// A queued command holds its application: the run's application, left current, lived on in
// the next test, where the windows' posts reached it with the previous test's queue.
TEST_F(VLEditorProgram, AScriptRunEndsWithItsApplicationAndLeavesTheOnesBeforeItCurrent)
{
    const std::string path = MakeFile("first.rsr", {{kList, 200, "alpha\n"}});
    // Taken before any script runs; the two globals are compared separately, as either could be
    // left pointing at the run's application.
    TGWApplication* const before = GetApplication();
    IGWApplication* const currentBefore = GWGetCurrentApplication();
    TVLDocument& document = OpenOnLayer(path);
    Play(OpenByDoubleClick(document, kList, 200));
    ASSERT_NE(FindEntry(document.GetRoot(), kList, 200)->GetEditor(), nullptr) << "the double click opened the editor";
    EXPECT_EQ(GetApplication(), before);
    EXPECT_EQ(GWGetCurrentApplication(), currentBefore);

    document.CloseAllWindows();
    // Runs what the closing posted in the fixture's own queue, before a second document is opened.
    fApplication->RunQueue();
    TVLDocument& second = OpenOnLayer(MakeFile("second.rsr", {{kList, 201, "beta\n"}}));
    // A second run shows that clicks and posted commands still arrive after the first run's
    // application has ended.
    Play(OpenByDoubleClick(second, kList, 201));
    EXPECT_NE(FindEntry(second.GetRoot(), kList, 201)->GetEditor(), nullptr);
    EXPECT_EQ(GetApplication(), before);
}

} // namespace
