/*
 * Runs the open, save and folder choosers against a scripted user instead of a real dialog. A test
 * queues answers and calls a dialog function; that function hands its request to the registered
 * provider, which records what would be shown, plays the next answer, calls back for a changed
 * filter or a confirmed name, and returns the result. The test then compares the recorded
 * requests, the logged callbacks, the returned type and the path in the file object. Remembered
 * dialog state outlives a single call, so the fixture resets it after each test.
 */
#include "QRFileDialog.h"

#include "QRDialogProvider.h"
#include "QRFile.h"
#include "common/QRResourceTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

constexpr TQRFourCC kResource = 'RSRC';
constexpr TQRFourCC kText = 'TEXT';

std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// Answers in order, as a user would give them; records what each chooser showed.
class TAnswering : public TQRDialogProvider {
public:
    struct TAnswer {
        bool cancel = false;
        std::string path;
        // Another filter chosen (the name box holding typedName, when given, at that moment);
        // -1 keeps the preselected one; kUnknown for a chooser that cannot tell.
        int32 filter = -1;
        std::string typedName;
        bool optionsChecked = true;
    };
    static constexpr int32 kUnknown = -2;

    static TAnswer Cancel() { return {true, "", -1, "", true}; }
    static TAnswer Choose(std::string path, int32 filter = -1, std::string typedName = "", bool options = true)
    {
        return Choose(std::move(path), filter, std::move(typedName), options);
    }

    // Holds copies of the request as it stood when the chooser appeared. The changed fields stay
    // empty unless the answer picks a filter.
    struct TShown {
        TQRFileDialogKind kind;
        std::string title, folder, name, extension;
        std::vector<TQRFileFilter> filters;
        int32 filterIndex;
        TQROptionsBox box;
        // After a change of filter.
        std::string changedName, changedExtension;
        TQROptionsBox changedBox;
    };

    // The provider is a single global pointer, so the destructor clears it to keep later dialogs
    // from reaching a dead object.
    TAnswering() { QRSetDialogProvider(this); }
    ~TAnswering() override { QRSetDialogProvider(nullptr); }

    // Each pass of the loop is one chooser on screen. It ends with a cancel or an accepted name; a
    // refused name goes round again and uses up the next answer, so one dialog call can add
    // several entries to shown.
    TQRFileDialogResult Run(const TQRFileDialogRequest& request) override
    {
        for (;;) {
            // Recorded before the answer is looked at, so cancelled choosers count too.
            shown.push_back({request.kind, request.title, request.folder, request.name, request.defaultExtension,
                             request.filters, request.filterIndex, request.options, {}, {}, {}});
            // Running out of answers acts as a cancel, which also keeps a name that is refused
            // repeatedly from looping forever.
            if (answers.empty())
                return {};
            TAnswer answer = answers.front();
            answers.pop_front();
            if (answer.cancel)
                return {};
            // The result starts with the preselected filter, which stands unless the answer says
            // otherwise.
            TQRFileDialogResult result{true, answer.path, request.filterIndex, answer.optionsChecked};
            if (answer.filter >= 0) {
                TShown& s = shown.back();
                // The callback rewrites these recorded fields in place, so they must first hold
                // what the name box and the request hold at that moment. For example, changedName
                // goes in as "report.rsr" and comes out as "report.txt" when the text filter is
                // chosen.
                s.changedName = answer.typedName.empty() ? request.name : answer.typedName;
                s.changedExtension = request.defaultExtension;
                s.changedBox = request.options;
                request.typeChanged(answer.filter, s.changedExtension, s.changedName, s.changedBox);
                result.filterIndex = answer.filter;
            } else if (answer.filter == kUnknown) {
                // A negative index tells the dialog code that the chosen filter is not known, so
                // it has to work the type out from the name.
                result.filterIndex = -1;
            }
            if (request.nameConfirmed && !request.nameConfirmed(result.path))
                continue;
            return result;
        }
    }

    std::deque<TAnswer> answers;
    std::vector<TShown> shown;
};

TAnswering::TAnswer Cancel()
{
    return {true, "", -1, "", true};
}

TAnswering::TAnswer Choose(std::string path, int32 filter = -1, std::string typedName = "", bool options = true)
{
    return {false, std::move(path), filter, std::move(typedName), options};
}

// Serves as the user data of both callbacks: the answers they are to give, and one log for both so
// that their relative order can be checked.
struct TCallbacks {
    int32 acceptAnswer = kQROptionsAccepted;
    int32 typeAnswer = kQROptionsBoxEnabled;
    std::vector<std::string> calls;
    bool confirmAnswer = true;
};

// Logs the code and the type as text, such as "options 2 RSRC", before answering. The accept code
// gets acceptAnswer; any other code gets typeAnswer, which sets the state of the box.
int32 Options(int32 code, TQRFileTypeList*, TQRFourCC type, void* data)
{
    auto* c = static_cast<TCallbacks*>(data);
    TQRString15 name;
    name.AssignType(type, true);
    c->calls.push_back("options " + std::to_string(code) + " " + Text(name));
    return code == kQROptionsAccept ? c->acceptAnswer : c->typeAnswer;
}

bool Confirm(int32 code, const TQRString& name, void* data)
{
    auto* c = static_cast<TCallbacks*>(data);
    c->calls.push_back("confirm " + std::to_string(code) + " " + Text(name));
    return c->confirmAnswer;
}

class QRFileDialogTest : public QRResourceTest::TScratch {
protected:
    void SetUp() override
    {
        TScratch::SetUp();
        // A 'STR#' resource is a big-endian 16-bit count followed by strings that each start with
        // a length byte. Here the count is 2, the first string is "one", and the second becomes
        // the label of the open chooser's combined filter.
        std::string strings = {0, 2, 3, 'o', 'n', 'e'};
        std::string all = "All readable files";
        strings += char(all.size()) + all;
        fStrings = QRResourceTest::Open(MakeFile("dta.rsr", {{'STR#', kQROpenDialogStrings, 0, std::nullopt, strings}}),
                                        false);
        // The order fixes the filter indices the tests use: resource is 0 and text is 1 when
        // saving, and each is one higher when opening, where the combined filter comes first.
        AddType(kResource, "Resource file", {"rsr"});
        AddType(kText, "Text", {"txt", "doc"});
        QRNewFile(fFile);
        fFile->SetFullPath(TQRHeapString("/data/report.rsr"), false);
    }
    void TearDown() override
    {
        fStrings.reset();
        // The state of the options boxes and the last folder are kept between dialogs, and would
        // otherwise carry over into the next test.
        QRResetFileDialogs();
        TScratch::TearDown();
    }

    void AddType(TQRFourCC type, const char* name, std::vector<std::string> extensions)
    {
        TQRFileTypeEntry entry;
        entry.SetType(type);
        entry.name.AssignCString(name);
        // Each extension is converted in two steps, from text to a code and from that to the form
        // the list stores.
        for (const std::string& e : extensions)
            entry.AddExtension(QRExtensionToListCode(QRExtensionToCode(e.c_str())));
        fTypes.Add(entry);
    }

    // Returns false on a cancel or a refused accept. With no callbacks the function pointer is
    // null too, which gives a disabled options box.
    bool Open(TQRFourCC& type, TCallbacks* callbacks = nullptr)
    {
        return QROpenFileDialog(TQRHeapString("Open"), fFile.Get(), &fTypes, type, callbacks ? Options : nullptr,
                                callbacks);
    }
    // As Open, with the same object also receiving the name confirmations.
    bool Save(TQRFourCC& type, TCallbacks* callbacks = nullptr)
    {
        return QRSaveFileDialog(TQRHeapString("Save"), TQRHeapString("Save As:"), fFile.Get(), &fTypes, type,
                                callbacks ? Options : nullptr, callbacks, callbacks ? Confirm : nullptr, callbacks);
    }
    std::string Path() const { return Text(fFile->GetPathText()); }

    std::unique_ptr<TQRResourceFile> fStrings;
    TQRFileTypeList fTypes;
    TQRCountedPtr<TQRFileBase> fFile;
    TAnswering fUser;
};

// Flattens each filter to one string, the label, a bar and the patterns, so that a whole list can
// be compared at once.
std::vector<std::string> Displays(const std::vector<TQRFileFilter>& filters)
{
    std::vector<std::string> out;
    for (const TQRFileFilter& f : filters) {
        std::string patterns;
        for (const std::string& p : f.patterns)
            patterns += " " + p;
        out.push_back(f.display + " |" + patterns);
    }
    return out;
}

TEST_F(QRFileDialogTest, FiltersOfTheTypeList)
{
    fUser.answers = {Cancel(), Cancel()};
    TQRFourCC type = kText;
    EXPECT_FALSE(Save(type));
    EXPECT_FALSE(Open(type));
    ASSERT_EQ(fUser.shown.size(), 2u);
    EXPECT_EQ(Displays(fUser.shown[0].filters),
              (std::vector<std::string>{"Resource file (*.rsr) | *.rsr", "Text (*.txt;*.doc) | *.txt *.doc"}));
    EXPECT_EQ(Displays(fUser.shown[1].filters),
              (std::vector<std::string>{"All readable files (*.rsr;*.txt;*.doc) | *.rsr *.txt *.doc",
                                        "Resource file (*.rsr) | *.rsr", "Text (*.txt;*.doc) | *.txt *.doc"}));
    // The type preselects its filter, proposes the file's name with its extension and sets
    // the default extension; the box is shown checked and, without a callback, disabled.
    const auto& save = fUser.shown[0];
    EXPECT_EQ(save.kind, TQRFileDialogKind::kSave);
    EXPECT_EQ(save.title, "Save");
    EXPECT_EQ(save.folder, "/data/");
    EXPECT_EQ(save.filterIndex, 1);
    // The file is report.rsr, but the type passed in is text, so the proposed name takes that
    // type's first extension.
    EXPECT_EQ(save.name, "report.txt");
    EXPECT_EQ(save.extension, "txt");
    EXPECT_TRUE(save.box.shown && save.box.checked);
    EXPECT_FALSE(save.box.enabled);
    // Text is index 1 when saving and 2 here, moved up by the combined filter.
    EXPECT_EQ(fUser.shown[1].filterIndex, 2);
    // Cancelled: the file and the type are as they were.
    EXPECT_EQ(Path(), "/data/report.rsr");
    EXPECT_EQ(type, kText);
}

TEST_F(QRFileDialogTest, ChangingTheTypeRewritesTheNameAndTheBox)
{
    TCallbacks callbacks;
    callbacks.typeAnswer = kQROptionsBoxDisabled;
    // The first answer keeps the proposed name. The second types "archive.backup", whose ending
    // belongs to no listed type, so the new extension is added after it instead of replacing it.
    fUser.answers = {Choose("/data/report.txt", 1), Choose("/data/archive.backup.txt", 1, "archive.backup")};
    TQRFourCC type = kResource;
    ASSERT_TRUE(Save(type, &callbacks));
    EXPECT_EQ(fUser.shown[0].name, "report.rsr");
    EXPECT_EQ(fUser.shown[0].changedName, "report.txt");
    EXPECT_EQ(fUser.shown[0].changedExtension, "txt");
    EXPECT_FALSE(fUser.shown[0].changedBox.enabled);
    EXPECT_EQ(type, kText);
    EXPECT_EQ(Path(), "/data/report.txt");
    ASSERT_TRUE(Save(type, &callbacks));
    EXPECT_EQ(fUser.shown[1].changedName, "archive.backup.txt");
    // Code 2 comes when the chooser is set up and again when the filter changes, and code 1 when
    // the choice is accepted. The second save starts from the type the first one returned, so its
    // setup call already says TEXT.
    EXPECT_EQ(callbacks.calls, (std::vector<std::string>{"options 2 RSRC", "options 2 TEXT", "options 1 TEXT",
                                                         "options 2 TEXT", "options 2 TEXT", "options 1 TEXT"}));
}

TEST_F(QRFileDialogTest, AnyTypeIsPreselectedAndReturnedAndTheLastFilterGivesTheLastType)
{
    fUser.answers = {Choose("/data/notes.txt"), Choose("/data/out.doc", 1)};
    TQRFourCC type = kQRTypeAnyFile;
    ASSERT_TRUE(Open(type));
    // Any file selects the combined filter at index 0, and no name is proposed.
    EXPECT_EQ(fUser.shown[0].filterIndex, 0);
    EXPECT_EQ(fUser.shown[0].name, "");
    EXPECT_EQ(type, kQRTypeAnyFile);
    EXPECT_EQ(Path(), "/data/notes.txt");
    type = kResource;
    ASSERT_TRUE(Save(type));
    EXPECT_EQ(type, kText);
    EXPECT_EQ(Path(), "/data/out.doc");
}

TEST_F(QRFileDialogTest, TheOptionsBoxAcceptsOrFailsAndIsRemembered)
{
    TCallbacks callbacks;
    // Differs from kQROptionsAccepted, so the options step fails the whole call after a file was
    // chosen, leaving the path and type as they were.
    callbacks.acceptAnswer = 1;
    fUser.answers = {Choose("/data/a.rsr")};
    TQRFourCC type = kResource;
    EXPECT_FALSE(Open(type, &callbacks));
    EXPECT_EQ(Path(), "/data/report.rsr");
    EXPECT_EQ(type, kResource);

    callbacks.acceptAnswer = kQROptionsAccepted;
    fUser.answers = {Choose("/data/b.rsr")};
    EXPECT_TRUE(Open(type, &callbacks));
    EXPECT_EQ(Path(), "/data/b.rsr");
    // Unchecked now, so the next run shows it unchecked and does not ask.
    fUser.answers = {Choose("/data/c.rsr", -1, "", false), Choose("/data/d.rsr")};
    callbacks.calls.clear();
    EXPECT_TRUE(Open(type, &callbacks));
    EXPECT_TRUE(Open(type, &callbacks));
    EXPECT_FALSE(fUser.shown.back().box.checked);
    // The first run logs its setup alone, because the box came back unchecked. The second is shown
    // unchecked, but its answer checks the box again, so it logs both setup and acceptance.
    EXPECT_EQ(callbacks.calls, (std::vector<std::string>{"options 2 RSRC", "options 2 RSRC", "options 1 RSRC"}));
    // The save chooser's box is its own.
    fUser.answers = {Cancel()};
    Save(type);
    EXPECT_TRUE(fUser.shown.back().box.checked);
}

TEST_F(QRFileDialogTest, ANameToShowAgainEndsOnceAcceptedOrCancelled)
{
    // A name that is nothing but an extension is refused and the chooser appears again, within the
    // same call.
    fUser.answers = {Choose("/data/.rsr"), Choose("/data/good.rsr")};
    TQRFourCC type = kResource;
    ASSERT_TRUE(Save(type));
    EXPECT_EQ(fUser.shown.size(), 2u);
    EXPECT_EQ(Path(), "/data/good.rsr");
    fUser.answers = {Choose("/data/.rsr"), Cancel(), Choose("/data/never.rsr")};
    EXPECT_FALSE(Save(type));
    // Two choosers from the first save and two from this one, which the cancel ended; the answer
    // behind the cancel stays in the queue.
    EXPECT_EQ(fUser.shown.size(), 4u);
    EXPECT_EQ(fUser.answers.size(), 1u);
    EXPECT_EQ(Path(), "/data/good.rsr");
}

TEST_F(QRFileDialogTest, ConfirmingANameWithoutAProperExtension)
{
    TCallbacks callbacks;
    // A one-letter extension asks the callback, and the one-button alert accepts the name.
    fUser.answers = {Choose("/data/odd.r")};
    TQRFourCC type = kResource;
    ASSERT_TRUE(Save(type, &callbacks));
    EXPECT_EQ(Path(), "/data/odd.r");
    // The confirmations fall between setup and acceptance: three codes in turn for the same name,
    // each answered with true.
    EXPECT_EQ(callbacks.calls, (std::vector<std::string>{"options 2 RSRC", "confirm 1 /data/odd.r",
                                                         "confirm 2 /data/odd.r", "confirm 3 /data/odd.r",
                                                         "options 1 RSRC"}));
    // Wildcards and proper extensions pass without asking.
    callbacks.calls.clear();
    // The extension is as short as before; the question mark is what skips the confirmation.
    fUser.answers = {Choose("/data/what?.r")};
    ASSERT_TRUE(Save(type, &callbacks));
    EXPECT_EQ(callbacks.calls, (std::vector<std::string>{"options 2 RSRC", "options 1 RSRC"}));
}

TEST_F(QRFileDialogTest, AChooserThatCannotTellTheFilter)
{
    // The four answers are used up in order by the one open and three saves below.
    fUser.answers = {Choose("/data/x.txt", TAnswering::kUnknown), Choose("/data/plain", TAnswering::kUnknown),
                     Choose("/data/y.doc", TAnswering::kUnknown), Choose("/data/z.bin", TAnswering::kUnknown)};
    TQRFourCC type = kResource;
    ASSERT_TRUE(Open(type));
    // An open without a known filter reports any file, although the resource type was preselected
    // and the name ends in txt.
    EXPECT_EQ(type, kQRTypeAnyFile);
    // A name without an extension gets the preselected one; a known extension names its type;
    // an unknown one keeps the preselected type.
    type = kResource;
    ASSERT_TRUE(Save(type));
    EXPECT_EQ(Path(), "/data/plain.rsr");
    EXPECT_EQ(type, kResource);
    ASSERT_TRUE(Save(type));
    EXPECT_EQ(type, kText);
    // The save before changed the type to text, so it is set back to make resource the preselected
    // one again.
    type = kResource;
    ASSERT_TRUE(Save(type));
    EXPECT_EQ(Path(), "/data/z.bin");
    EXPECT_EQ(type, kResource);
}

TEST_F(QRFileDialogTest, MatchingTypesOfTheChosenFile)
{
    fUser.answers = {Choose("/data/n.doc")};
    TQRFourCC type = kQRTypeAnyFile;
    TQRFileTypeList matching;
    ASSERT_TRUE(QROpenFileDialogMatching(TQRHeapString(""), fFile.Get(), &fTypes, type, matching, nullptr, nullptr));
    // The doc extension is the second one of the text type, so matching looks beyond an entry's
    // first extension.
    ASSERT_EQ(matching.GetCount(), 1u);
    EXPECT_EQ(matching.GetAt(0).GetType(), kText);
    EXPECT_EQ(fUser.shown[0].title, "");
}

TEST_F(QRFileDialogTest, FoldersEndWithTheSeparatorAndAreProposedAgain)
{
    fUser.answers = {Choose("/data"), Cancel(), Choose("/other/")};
    TQRHeapString path("unchanged");
    ASSERT_TRUE(QRBrowseForFolder(TQRHeapString("Select the output folder"), path));
    // The missing separator is added here, while "/other/" below already has one and does not get
    // a second.
    EXPECT_EQ(Text(path), "/data/");
    EXPECT_EQ(fUser.shown[0].kind, TQRFileDialogKind::kFolder);
    EXPECT_EQ(fUser.shown[0].folder, "");
    EXPECT_FALSE(QRBrowseForFolder(TQRHeapString("again"), path));
    EXPECT_EQ(Text(path), "/data/");
    EXPECT_EQ(fUser.shown[1].folder, "/data/");
    ASSERT_TRUE(QRBrowseForFolder(TQRHeapString("again"), path));
    EXPECT_EQ(Text(path), "/other/");
    // The cancel in between did not disturb the remembered folder.
    EXPECT_EQ(fUser.shown[2].folder, "/data/");
}

TEST_F(QRFileDialogTest, NoProviderIsACancel)
{
    // Takes away the provider that fUser registered when the fixture was built; both kinds of
    // dialog must then return false and leave the file alone.
    QRSetDialogProvider(nullptr);
    TQRFourCC type = kResource;
    TQRHeapString path;
    EXPECT_FALSE(Open(type));
    EXPECT_FALSE(QRBrowseForFolder(TQRHeapString(""), path));
    EXPECT_EQ(Path(), "/data/report.rsr");
}

} // namespace
