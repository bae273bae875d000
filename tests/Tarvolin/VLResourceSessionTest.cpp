// A whole session on a file the resource compiler made: listed by type, info, new (with and
// without its dialog), duplicate, cut, copy, paste into a second document, clear, save, save as
// through the scripted chooser, revert, and a save that fails to write. After each save the
// file, read back through the core, holds what the window showed. The same file read-only
// shows the lock and offers no save.
#include "VLModalDialogTestSupport.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWImagePart.h"
#include "GWListPart.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "GWStaticTextPart.h"
#include "QRMenu.h"
#include "RCCommands.h"
#include "RCResourceIO.h"
#include "VLDialogs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace QRResourceTest {

void PrintTo(const TRaw& raw, std::ostream* out)
{
    const char chars[5] = {char(raw.type >> 24), char(raw.type >> 16), char(raw.type >> 8), char(raw.type), 0};
    *out << chars << " " << raw.id << " " << int(raw.attributes) << " " << raw.name.value_or("-") << " " << raw.data;
}

} // namespace QRResourceTest

namespace {

using namespace VLDocumentTest;

// A dozen types of 25 resources each; 'TEXT' takes every other id, so that 129 is free, and
// 'STR#' starts at 129 (the compiler checks 128 as a list of file names).
constexpr TQRFourCC kTypes[] = {'STR#', 'TEXT', 'ICON', 'PICT', 'DATA', 'CODE',
                                'snd ', 'BNDL', 'FREF', 'vers', 'ALRT', 'DITL'};
constexpr int32 kPerType = 25;

std::string Code(TQRFourCC type)
{
    const char chars[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    return chars;
}

// What a file or a window holds: (type, id) to attributes without the changed bit, name and
// bytes.
using TModel = std::map<std::pair<TQRFourCC, int32>, TRaw>;

// The entries in which the two differ, one a line; empty when they agree.
std::string Diff(const TModel& got, const TModel& want)
{
    std::ostringstream out;
    auto show = [&](const char* side, const TRaw& raw) {
        out << side << " ";
        QRResourceTest::PrintTo(raw, &out);
        out << "\n";
    };
    for (const auto& [key, raw] : got) {
        auto other = want.find(key);
        if (other == want.end() || !(other->second == raw))
            show("got", raw);
    }
    for (const auto& [key, raw] : want) {
        auto other = got.find(key);
        if (other == got.end() || !(other->second == raw))
            show("want", raw);
    }
    return out.str();
}

class VLResourceSession : public TModalDialogFixture {
protected:
    void SetUp() override
    {
        TModalDialogFixture::SetUp();
        fApplication->owner->SetNextHandler(fApplication.get());
        fStrings = new TTestDescriptor('STR#');
        VLRegisterEditorDescriptors();
    }
    void TearDown() override
    {
        for (auto& document : fDocuments)
            document->CloseAllWindows();
        fDocuments.clear();
        if (fBar)
            QRRegisterMenu(fBar.Get(), false);
        VLGetResourceScrap().clear();
        TModalDialogFixture::TearDown();
    }

    // The sources of the session's file, compiled; the model of what it holds.
    std::string Compile(const std::string& leaf, TModel& model)
    {
        const std::string folder = At(leaf + ".src");
        std::filesystem::create_directories(folder);
        std::ofstream source(folder + "/session.dsrc");
        const char* flags[] = {"", " purgeable", " preload protected", " protected", " attributes 0x30"};
        const uint8 bits[] = {0, 0x20, 0x0C, 0x08, 0x30};
        for (TQRFourCC type : kTypes) {
            for (int32 i = 0; i < kPerType; ++i) {
                const int16 id = int16(type == 'TEXT' ? 128 + 2 * i : type == 'STR#' ? 129 + i : 128 + i);
                std::string bytes = Code(type) + std::to_string(id);
                std::string hex;
                for (unsigned char c : bytes) {
                    char pair[3];
                    std::snprintf(pair, sizeof pair, "%02X", c);
                    hex += pair;
                }
                const bool named = i % 3 != 2;
                const std::string name = "Item " + std::to_string(i);
                source << "resource '" << Code(type) << "' " << id << (named ? " name \"" + name + "\"" : "")
                       << flags[i % 5] << " hex\n" << hex << "\n";
                model[{type, id}] = {type, id, bits[i % 5], named ? std::optional<std::string>(name) : std::nullopt,
                                     bytes};
            }
        }
        source.close();
        TRCDiagnostics diagnostics;
        std::vector<TRCSourceResource> sources;
        EXPECT_TRUE(RCCompileFolder(folder, diagnostics, sources))
            << (diagnostics.GetMessages().empty() ? "" : diagnostics.GetMessages()[0]);
        std::vector<TRCResource> resources(sources.begin(), sources.end());
        std::string error;
        const std::string path = At(leaf);
        EXPECT_TRUE(RCWriteResourceFile(path, resources, error)) << error;
        return path;
    }
    TModel FileModel(const std::string& path)
    {
        TModel model;
        for (const TRaw& r : ContentsOf(path))
            model[{r.type, r.id}] = r;
        return model;
    }
    // What the window's tree shows: ids, attributes and names; bytes from the entry, or from
    // the document's file under the stored id.
    TModel WindowModel(TVLWindow& window)
    {
        TModel model;
        TVLRootNode& root = window.GetRoot();
        for (uint32 t = 0; t < root.CountChildren(); ++t) {
            TVLDBNode* type = root.ChildAt(t);
            for (uint32 i = 0; i < type->CountChildren(); ++i) {
                auto* entry = static_cast<TVLDBResource*>(type->ChildAt(i));
                bool loaded = false, created = false;
                EXPECT_EQ(entry->LoadData(root.GetResourceFile(), loaded, created), kQRNoError);
                TRaw raw{entry->GetKind(), int16(entry->GetID()), uint8(entry->GetAttributes() & ~kVLAttrChanged),
                         entry->GetName() ? std::optional<std::string>(GWTest::Text(*entry->GetName())) : std::nullopt,
                         Bytes(entry->GetData(), entry->GetSize())};
                entry->DropLoadedData(loaded, created);
                model[{raw.type, raw.id}] = raw;
            }
        }
        return model;
    }
    void SetText(TQRFourCC id, const char* text) { Part<TGWEditTextPart>(id)->SetStringValue(TQRHeapString(text)); }
    bool Command(TGWListPart* target, int32 command)
    {
        EXPECT_TRUE(target->BecomeTarget());
        return target->DispatchCommand(command);
    }
    // The program's menu bar, registered, for the enabling as the user would see it.
    void LoadMenuBar()
    {
        QRNewMenu(fBar, true);
        ASSERT_EQ(fBar->LoadMenuBar(128, 0), kQRNoError);
        QRRegisterMenu(fBar.Get(), true);
    }
    bool EnabledFrom(TGWListPart* target, int32 command)
    {
        EXPECT_TRUE(target->BecomeTarget());
        QRDisableAllMenus();
        target->UpdateMenus();
        return QRIsMenuCommandEnabled(command);
    }
    TVLDocument& Open(const std::string& path)
    {
        fDocuments.push_back(OpenDocument(path));
        return *fDocuments.back().Get();
    }
    void Draw()
    {
        fLayer->Invalidate();
        fLayer->DrawPending();
    }
    // Whether anything but the list's background lies in the columns of the row.
    bool Inked(TGWListPart* list, int32 row, int32 left, int32 right)
    {
        const TQRRGB48& color = list->GetBackColor();
        const uint32 back = uint32(color.red >> 8) << 16 | uint32(color.green >> 8) << 8 | uint32(color.blue >> 8);
        TQRRect cell;
        list->GetRowRect(row, cell);
        for (int32 x = left; x < right; ++x)
            for (int32 y = 2; y < cell.Height() - 2; ++y)
                if (PixelOf(*list, cell.left + x, cell.top + y) != back)
                    return true;
        return false;
    }

    TTestDescriptor* fStrings = nullptr;
    std::vector<TQRCountedPtr<TVLDocument>> fDocuments;
    TQRCountedPtr<TQRMenuBase> fBar;
};

TEST_F(VLResourceSession, AScriptedSessionEditsTwoDocumentsAndEverySaveHoldsWhatTheWindowShowed)
{
    TModel model;
    const std::string path = Compile("session.rsr", model);
    ASSERT_EQ(model.size(), 300u);
    ASSERT_EQ(FileModel(path), model) << "the compiler wrote the sources";
    TVLDocument& document = Open(path);
    TVLWindow& window = *document.GetWindow();

    // Listed by type: twelve types in case-insensitive order, the first one's rows shown.
    ASSERT_EQ(window.GetTypeList()->GetRowCount(), 12);
    std::vector<std::string> order;
    for (uint32 t = 0; t < window.GetRoot().CountChildren(); ++t)
        order.push_back(Code(window.GetRoot().ChildAt(t)->GetKind()));
    EXPECT_EQ(order, (std::vector<std::string>{"ALRT", "BNDL", "CODE", "DATA", "DITL", "FREF", "ICON", "PICT",
                                               "snd ", "STR#", "TEXT", "vers"}));
    EXPECT_EQ(GWTest::Text(window.GetTypeCount()->GetText()), "12");
    EXPECT_EQ(window.GetResourceList()->GetRowCount(), kPerType);
    EXPECT_EQ(Diff(WindowModel(window), model), "");
    Draw();
    Shoot("session-opened");
    EXPECT_TRUE(Inked(window.GetTypeList(), 0, 16, 50)) << "the first type's code";
    EXPECT_TRUE(Inked(window.GetResourceList(), 0, 172, 200)) << "the first resource's name";

    // Info on 'STR#' 131: a new id, name and the protected bit; the row moves to its id.
    SelectResources(window, 'STR#', {131});
    TQRScript info;
    When(info, [&]() {
        SetText(kVLPartResourceID, "5000");
        SetText(kVLPartInfoName, "Renamed");
        Part<TGWCheckboxPart>(kVLPartProtected)->SetBoolValue(true, true);
        Draw();
        Shoot("session-info-dialog");
    });
    info.Key("Return");
    EXPECT_TRUE(Run(info, [&]() { return window.GetResourceList()->DispatchCommand(kVLCmdResourceInfo); }));
    TRaw renamed = model[{'STR#', 131}];
    model.erase({'STR#', 131});
    renamed.id = 5000;
    renamed.name = "Renamed";
    renamed.attributes |= 0x08;
    model[{'STR#', 5000}] = renamed;
    EXPECT_EQ(window.GetResourceList()->IsRowSelected(kPerType - 1), true) << "the last row now";

    // New with the resource list the target: 'STR#' at its first free id, no dialog, its editor open.
    const int32 opened = fStrings->opened;
    EXPECT_TRUE(Command(window.GetResourceList(), kVLCmdNewResource));
    ASSERT_NE(FindEntry(window.GetRoot(), 'STR#', 128), nullptr);
    EXPECT_NE(FindEntry(window.GetRoot(), 'STR#', 128)->GetEditor(), nullptr);
    EXPECT_EQ(fStrings->opened, opened + 1);
    model[{'STR#', 128}] = {'STR#', 128, 0, std::nullopt, "new"};

    // New with the type list the target: the dialog, and a code no descriptor serves, which the
    // hex editor opens on its new content. One more descriptor makes the types more than the
    // list's height holds: its bar shows and scrolls the last row into view.
    new TTestDescriptor('XTRA');
    TQRScript created;
    When(created, [&]() {
        SetText(kVLPartNewTypeCode, "zzzz");
        SetText(kVLPartResourceID, "300");
        SetText(kVLPartNewName, "Fresh");
        Part<TGWCheckboxPart>(kVLPartPurgeable)->SetBoolValue(true, true);
        Draw();
        Shoot("session-new-dialog");
        TGWListPart& list = *Part<TGWListPart>(kVLPartNewTypeList);
        TGWScrollPart& scroll = *Part<TGWScrollPart>('RKSc');
        TGWScrollbarPart& bar = *Part<TGWScrollbarPart>('RKBr');
        ASSERT_EQ(list.GetRowCount(), 20);
        TQRRect last, shown;
        list.GetRowRect(19, last);
        scroll.GetBounds(shown);
        EXPECT_LT(shown.bottom, last.bottom) << "the last row starts out of view";
        EXPECT_TRUE(bar.IsShownFlag());
        EXPECT_NE(PixelOf(bar, 8, 126), 0xEDEDEDu) << "the bar is drawn";
        scroll.ScrollBy({0, last.bottom}, true);
        Draw();
        Shoot("session-new-dialog-scrolled");
        scroll.GetBounds(shown);
        EXPECT_GE(shown.bottom, last.bottom) << "scrolled, the last row shows whole";
        EXPECT_LE(shown.top, last.top);
        bool ink = false;
        for (int32 x = last.left + 2; x < last.left + 40; ++x)
            for (int32 y = last.top + 1; y < last.bottom - 1; ++y)
                ink = ink || PixelOf(list, x, y) < 0x404040u;
        EXPECT_TRUE(ink) << "the last row's code is drawn";
    });
    created.Key("Return");
    EXPECT_TRUE(Run(created, [&]() { return Command(window.GetTypeList(), kVLCmdNewResource); }));
    ASSERT_NE(FindEntry(window.GetRoot(), 'zzzz', 300), nullptr);
    EXPECT_EQ(GWTest::Text(window.GetTypeCount()->GetText()), "13");
    TVLEditorDescriptor* hex = VLFindEditorDescriptor(kVLTypeAny);
    ASSERT_EQ(VLFindEditorDescriptor('zzzz'), hex);
    int32 size = 0;
    uint8* fresh = hex->NewResourceData(size);
    model[{'zzzz', 300}] = {'zzzz', 300, 0x20, std::string("Fresh"), Bytes(fresh, size)};
    QRMemMgr::Free(fresh);

    // Duplicate 'TEXT' 128 into the free 129.
    SelectResources(window, 'TEXT', {128});
    EXPECT_TRUE(Command(window.GetResourceList(), kVLCmdDuplicate));
    TRaw copy = model[{'TEXT', 128}];
    copy.id = 129;
    model[{'TEXT', 129}] = copy;

    // Cut two icons and paste them into a second, untitled document; then copy three pictures
    // and paste them there too.
    TModel second;
    TVLDocument& other = *fDocuments.emplace_back([] {
        TQRCountedPtr<TVLDocument> untitled;
        TVLDocument::New(nullptr, untitled);
        return untitled;
    }()).Get();
    TVLWindow& otherWindow = *other.GetWindow();
    // Beside the first, so that both can be photographed and probed.
    otherWindow.SetFramePosition({560, 80});
    SelectResources(window, 'ICON', {128, 129});
    EXPECT_TRUE(Command(window.GetResourceList(), kGWCmdCut));
    EXPECT_TRUE(Command(otherWindow.GetResourceList(), kGWCmdPaste));
    for (int32 id : {128, 129}) {
        second[{'ICON', id}] = model[{'ICON', id}];
        model.erase({'ICON', id});
    }
    SelectResources(window, 'PICT', {128, 129, 130});
    EXPECT_TRUE(Command(window.GetResourceList(), kGWCmdCopy));
    EXPECT_TRUE(Command(otherWindow.GetResourceList(), kGWCmdPaste));
    for (int32 id : {128, 129, 130})
        second[{'PICT', id}] = model[{'PICT', id}];

    // Clear one resource.
    SelectResources(window, 'DATA', {128});
    EXPECT_TRUE(Command(window.GetResourceList(), kVLCmdClear));
    model.erase({'DATA', 128});
    EXPECT_EQ(Diff(WindowModel(window), model), "");
    EXPECT_EQ(Diff(WindowModel(otherWindow), second), "");
    SelectResources(window, 'STR#', {});
    window.ClientSelect();
    Draw();
    Shoot("session-edited");
    TGWListPart* rows = window.GetResourceList();
    EXPECT_TRUE(Inked(rows, 0, 1, 23)) << "the new 'STR#' 128 with its editor: a state image";
    EXPECT_FALSE(Inked(rows, 1, 1, 23)) << "untouched: none";
    EXPECT_TRUE(Inked(rows, kPerType, 1, 23)) << "the renamed resource, modified";

    // Save: the file holds what the window showed.
    document.DoFileCommand(kGWCmdSave);
    EXPECT_EQ(document.GetChangeCount(), 0);
    EXPECT_EQ(Diff(FileModel(path), model), "");
    EXPECT_EQ(Diff(WindowModel(window), model), "");

    // Save as for the untitled one, answered by the back end's chooser.
    const std::string otherPath = At("second.rsr");
    QRSetDialogProvider(fBackEndChooser);
    fBackEnd->SetScript(TQRScript().Answer("save", otherPath.c_str()));
    // The script's answer is queued once the back end is asked for a message.
    QRShim::MSG message;
    QRShim::PeekMessage(message, nullptr, 0, 0, QRShim::PM_REMOVE);
    other.DoFileCommand(kGWCmdSave);
    EXPECT_TRUE(fBackEnd->Finish());
    QRSetDialogProvider(&fChooser);
    EXPECT_EQ(other.GetChangeCount(), 0);
    ASSERT_NE(other.GetRoot().GetFile(), nullptr);
    EXPECT_EQ(GWTest::Text(other.GetRoot().GetFile()->GetPathText()), otherPath);
    EXPECT_EQ(Diff(FileModel(otherPath), second), "");

    // Revert brings back what the last save wrote.
    SelectResources(window, 'DATA', {129});
    EXPECT_TRUE(Command(window.GetResourceList(), kVLCmdClear));
    document.Revert();
    EXPECT_EQ(Diff(WindowModel(window), model), "");
    EXPECT_EQ(document.GetChangeCount(), 0);

    // A save whose write fails: its alert, the file unchanged, the entries still modified.
    SelectResources(window, 'DATA', {130});
    EXPECT_TRUE(Command(window.GetResourceList(), kVLCmdDuplicate));
    TVLDBResource* duplicate = FindEntry(window.GetRoot(), 'DATA', 153);
    ASSERT_NE(duplicate, nullptr);
    const std::string before = QRResourceTest::ReadBytes(path);
    const size_t alerts = fAlerts.alerts.size();
    QRInjectFileFault(TQRFileFault::kWrite, 1, EIO);
    document.DoFileCommand(kGWCmdSave);
    QRInjectFileFault(TQRFileFault::kWrite, 0, 0);
    ASSERT_EQ(fAlerts.alerts.size(), alerts + 1);
    EXPECT_EQ(AlertTexts().back().rfind("Save failed with errror# ", 0), 0u) << AlertTexts().back();
    EXPECT_EQ(QRResourceTest::ReadBytes(path), before);
    EXPECT_TRUE(duplicate->IsModified(0));
    EXPECT_TRUE(window.GetRoot().IsModified(0));
    EXPECT_GT(document.GetChangeCount(), 0);
    Draw();
    uint32 row = 0;
    ASSERT_TRUE(window.GetSelectedTypeNode()->IndexOf(duplicate, row));
    EXPECT_TRUE(Inked(window.GetResourceList(), int32(row), 1, 23)) << "its row still shows it modified";
}

TEST_F(VLResourceSession, InfoKeepsTheOldIdWhenTheNewOneIsTakenAndRunsOncePerSelectedRow)
{
    TVLDocument& document = Open(MakeFile("info.rsr", {{'STR#', 200, "a", "First", 0x40 | 0x20},
                                                       {'STR#', 201, "b", "Second"},
                                                       {'STR#', 202, "c", "Third"}}));
    TVLWindow& window = *document.GetWindow();
    SelectResources(window, 'STR#', {200, 202});
    const int32 changes = document.GetChangeCount();
    // The first row's dialog asks for 201, which 'Second' has; the second row's is cancelled.
    TQRScript script;
    std::vector<int32> shown;
    When(script, [&]() {
        shown.push_back(Part<TGWEditTextPart>(kVLPartResourceID)->GetIntValue());
        SetText(kVLPartResourceID, "201");
        SetText(kVLPartInfoName, "first");
        Part<TGWCheckboxPart>(kVLPartLocked)->SetBoolValue(true, true);
    });
    script.Key("Return");
    When(script, [&]() { shown.push_back(Part<TGWEditTextPart>(kVLPartResourceID)->GetIntValue()); },
         [&]() { return !fAlerts.alerts.empty(); });
    script.Key("Escape");
    EXPECT_TRUE(Run(script, [&]() { return window.GetResourceList()->DispatchCommand(kVLCmdResourceInfo); }));
    EXPECT_EQ(shown, (std::vector<int32>{200, 202}));
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"Not a unique ID."}));
    TVLDBResource* first = FindEntry(window.GetRoot(), 'STR#', 200);
    ASSERT_NE(first, nullptr) << "the old id stays";
    EXPECT_EQ(GWTest::Text(*first->GetName()), "first") << "a change of case is a change";
    EXPECT_EQ(first->GetAttributes() & ~kVLAttrChanged, 0x40 | 0x20 | 0x10) << "the bit without a box stays";
    EXPECT_TRUE(first->IsModified(0));
    EXPECT_EQ(GWTest::Text(*FindEntry(window.GetRoot(), 'STR#', 201)->GetName()), "Second");
    EXPECT_FALSE(FindEntry(window.GetRoot(), 'STR#', 202)->IsModified(0)) << "cancelled";
    EXPECT_EQ(document.GetChangeCount(), changes + 1);
}

TEST_F(VLResourceSession, TheSameFileReadOnlyShowsTheLockAndOffersNoChange)
{
    TModel model;
    const std::string path = Compile("locked.rsr", model);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string before = QRResourceTest::ReadBytes(path);
    LoadMenuBar();
    fAlerts.answers = {1};
    TVLDocument& document = Open(path);
    TVLWindow& window = *document.GetWindow();
    ASSERT_TRUE(window.GetRoot().IsReadOnly());
    EXPECT_EQ(window.GetLockImage()->GetImageID(), kVLLockImage);
    EXPECT_EQ(Diff(WindowModel(window), model), "");

    SelectResources(window, 'STR#', {129, 130});
    VLGetResourceScrap().push_back({'STR#', 1, 0, TQRString255(""), TQROwnedBlock(Block("x")), 1});
    FindEntry(window.GetRoot(), 'STR#', 129)->SetModified(true);
    document.CountChange(kVLChangeAdd);
    for (int32 command : {kGWCmdSave, kGWCmdCut, kGWCmdPaste, kVLCmdClear, kVLCmdDuplicate, kVLCmdNewResource})
        EXPECT_FALSE(EnabledFrom(window.GetResourceList(), command)) << command;
    for (int32 command : {kGWCmdCopy, kVLCmdResourceInfo, kVLCmdExportStrings})
        EXPECT_TRUE(EnabledFrom(window.GetResourceList(), command)) << command;
    EXPECT_TRUE(window.HandleMessage(kGWMsgActivated, window.FindPartByID(kVLPartSave)->GetLeafPart(), nullptr));
    fApplication->RunQueue();
    EXPECT_EQ(QRResourceTest::ReadBytes(path), before);

    Draw();
    Shoot("session-read-only");
    TGWImagePart* lock = window.GetLockImage();
    TQRPoint size;
    lock->GetSize(size);
    std::set<uint32> colours;
    for (int32 x = 0; x < size.x; ++x)
        for (int32 y = 0; y < size.y; ++y)
            colours.insert(PixelOf(*lock, x, y));
    EXPECT_GT(colours.size(), 2u) << "the lock is drawn";
}

} // namespace
