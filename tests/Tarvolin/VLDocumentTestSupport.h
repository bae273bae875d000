// What the registry, tree and document tests share: an editor kind of the tests' own whose
// window is a byte string, its descriptor, a save chooser that answers from a script, and a
// fixture with the application fake, the alert recorder, the data file, the part classes and
// a scratch folder of resource files made with the core.
#pragma once

#include "common/QRResourceTestSupport.h"
#include "gwf/GWDocumentTestSupport.h"

#include "GWPartRegistry.h"
#include "QRDialogProvider.h"
#include "QRFileTypeList.h"
#include "QRMemMgr.h"
#include "VLDatabase.h"
#include "VLDocument.h"
#include "VLEditor.h"
#include "GWCommandHandler.h"
#include "QRException.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace VLDocumentTest {

using QRResourceTest::TRaw;

inline std::string Bytes(const uint8* data, int32 size)
{
    return data ? std::string(reinterpret_cast<const char*>(data), size_t(size)) : std::string();
}

inline uint8* Block(const std::string& bytes)
{
    auto* block = static_cast<uint8*>(QRMemMgr::Allocate(std::max<size_t>(bytes.size(), 1)));
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// What a test editor saw and did, kept after the editor is gone.
struct TEditorLog {
    std::vector<std::string> steps;
    TQRResourceFile* headDuringLoad = nullptr;
    int32 activations = 0;
};

// The test kind's window: its content is the bytes as they stand. Edits are undoable
// commands of the window that count their changes through it.
class TTestEditorWindow final : public TVLEditorWindow {
public:
    void SetResourceData(const uint8* data, int32 size) override
    {
        if (failDecode)
            throw TQRException(kQRErrIO);
        content = Bytes(data, size);
        ++decodes;
    }
    uint8* GetResourceData(int32& size) override
    {
        size = int32(content.size());
        return Block(content);
    }
    // The content replaced by an undoable step.
    void Edit(const std::string& text, int32 number = 31000)
    {
        auto* step = new TEditStep(*this, text, number);
        if (!PerformCommand(step))
            delete step;
    }
    // Undo (1101) or redo (1102) of the current step, as the menu runs it.
    void UndoRedo(int32 number)
    {
        TGWUndoRedoCommand command(number, this);
        PerformCommand(&command);
    }

    std::string content;
    bool failDecode = false;
    int32 decodes = 0;

private:
    class TEditStep final : public TGWCommand {
    public:
        TEditStep(TTestEditorWindow& window, const std::string& text, int32 number)
            : TGWCommand(number, &window, true, true, &window), fWindow(window), fOther(text)
        {
        }
        void Do() override { std::swap(fWindow.content, fOther); }
        void Undo() override { Do(); }
        void Redo() override { Do(); }

    private:
        TTestEditorWindow& fWindow;
        std::string fOther;
    };
};

// The test kind's editor, on the real bases; it logs its steps and fails when asked.
class TTestEditor final : public TVLEditor {
public:
    TTestEditor(TVLDBResource& entry, TEditorLog& log) : TVLEditor(&entry), fLog(log) {}

    void MakeWindows() override
    {
        fLog.steps.push_back("windows");
        if (failMakeWindows)
            throw TQRException(kQRErrInternal);
        TVLEditor::MakeWindows();
    }
    void LoadContent() override
    {
        fLog.headDuringLoad = QRGetResourceChainHead();
        fLog.steps.push_back("load");
        TVLEditor::LoadContent();
    }
    void Activate(bool active) override
    {
        ++fLog.activations;
        TVLEditor::Activate(active);
    }
    void CloseAllWindows() override
    {
        fLog.steps.push_back("close");
        TVLEditor::CloseAllWindows();
    }

    TTestEditorWindow* Window() const noexcept { return static_cast<TTestEditorWindow*>(GetWindow()); }
    // The window's content; the window must be there.
    std::string& Content() const noexcept { return Window()->content; }

    bool failMakeWindows = false;
    bool failLoad = false;

protected:
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override
    {
        TQRCountedPtr<TTestEditorWindow> window;
        window.Adopt(new TTestEditorWindow);
        window->failDecode = failLoad;
        out = window.Get();
    }

private:
    TEditorLog& fLog;
};

// A kind of the tests' own: "new <code>" as new bytes, texts split at zero bytes.
class TTestDescriptor final : public TVLEditorDescriptor {
public:
    TTestDescriptor(TQRFourCC code, bool needsDocumentResources = false)
        : TVLEditorDescriptor(code), fNeeds(needsDocumentResources)
    {
    }

    uint8* NewResourceData(int32& size) override
    {
        std::string bytes = "new";
        size = int32(bytes.size());
        return Block(bytes);
    }
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString&, TQRCountedPtr<TVLEditor>& out) override
    {
        ++opened;
        if (makesNone)
            return;
        TQRCountedPtr<TGWOwner> previous(GetCurrentOwner());
        SetCurrentOwner(owner);
        TQRCountedPtr<TTestEditor> editor;
        editor.Adopt(new TTestEditor(entry, log));
        SetCurrentOwner(previous.Get());
        editor->failMakeWindows = failMakeWindows;
        editor->failLoad = failLoad;
        last = editor;
        out = editor;
    }
    void GetStrings(const uint8* data, int32 size, TQRStringArray& list) override
    {
        std::string bytes = Bytes(data, size);
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\0', start);
            if (end == std::string::npos)
                end = bytes.size();
            list.Append(TQRHeapString(bytes.substr(start, end - start).c_str()));
            start = end + 1;
        }
    }
    void PutStrings(uint8*& data, int32& size, TQRStringArray& list) override
    {
        std::string bytes;
        for (uint32 i = 0; i < list.GetCount(); ++i)
            bytes += std::string(list[i].Buffer()) + std::string(1, '\0');
        QRMemMgr::Free(data);
        data = Block(bytes);
        size = int32(bytes.size());
    }
    bool NeedsDocumentResources() override { return fNeeds; }

    TEditorLog log;
    TQRCountedPtr<TTestEditor> last;
    int32 opened = 0;
    bool makesNone = false;
    bool failMakeWindows = false;
    bool failLoad = false;

private:
    bool fNeeds;
};

// Save choosers answer a path (or nullopt to cancel) from the script, in order.
class TScriptedChooser final : public TQRDialogProvider {
public:

    TQRFileDialogResult Run(const TQRFileDialogRequest& request) override
    {
        requests.push_back(request);
        TQRFileDialogResult result;
        if (answers.empty())
            return result;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        result.chosen = answer.has_value();
        result.path = answer.value_or("");
        result.filterIndex = 0;
        return result;
    }

    std::deque<std::optional<std::string>> answers;
    std::vector<TQRFileDialogRequest> requests;
};

// A resource to put into a fixture file.
struct TFixtureResource {
    TQRFourCC type;
    int16 id;
    std::string data;
    const char* name = nullptr;
    uint8 attributes = 0;
};

class TDocumentFixture : public GWTest::TDocumentTest {
protected:
    void SetUp() override
    {
        GWTest::TDocumentTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        VLRegisterCoreParts();
        OpenData();
        ASSERT_EQ(QRLoadFileTypes(11000, *QRGetFileTypes()), kQRNoError);
        std::string pattern = (std::filesystem::temp_directory_path() / "vldoc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = std::filesystem::canonical(pattern).string() + "/";
        fBackEndChooser = QRGetDialogProvider();
        QRSetDialogProvider(&fChooser);
    }
    void TearDown() override
    {
        QRSetDialogProvider(nullptr);
        QRMemMgr::FailAllocation(0);
        for (TQRFileFault fault : {TQRFileFault::kRead, TQRFileFault::kWrite, TQRFileFault::kSync,
                                   TQRFileFault::kRename, TQRFileFault::kCreate, TQRFileFault::kInfo})
            QRInjectFileFault(fault, 0, 0);
        GWReleaseOpenDocuments();
        VLResetDocumentFiles();
        VLDestroyEditorDescriptors();
        QRFreeFileTypes();
        TGWPartRegistry::Reset();
        std::error_code ignored;
        std::filesystem::permissions(fRoot, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(fRoot, ignored);
        GWTest::TDocumentTest::TearDown();
    }

    std::string At(const std::string& leaf) const { return fRoot + leaf; }

    // A resource file written through the core.
    std::string MakeFile(const std::string& leaf, const std::vector<TFixtureResource>& resources)
    {
        std::string path = At(leaf);
        TQRCountedPtr<TQRFileBase> file = QRResourceTest::FileObject(path);
        EXPECT_EQ(QRCreateResourceFile(file.Get(), kQRCreatorTarvolin, kQRTypeResourceFile, true), kQRNoError);
        {
            RestoreResourceChainTop chain;
            TQRResourceFile resourceFile(file.Get(), true, false);
            EXPECT_TRUE(resourceFile.IsOnChain());
            for (const TFixtureResource& r : resources)
                EXPECT_EQ(QRResourceTest::Add(resourceFile, r.type, r.id, r.data, r.name, r.attributes), kQRNoError);
            EXPECT_EQ(resourceFile.Close(), kQRNoError);
        }
        return path;
    }

    // What the file holds, read back through the core.
    std::vector<TRaw> ContentsOf(const std::string& path)
    {
        RestoreResourceChainTop chain;
        auto file = QRResourceTest::Open(path, false);
        EXPECT_TRUE(file->IsOnChain());
        return QRResourceTest::Contents(*file);
    }

    TQRCountedPtr<TVLDocument> OpenDocument(const std::string& path)
    {
        TQRCountedPtr<TVLDocument> document;
        TQRCountedPtr<TQRFileBase> file = QRResourceTest::FileObject(path);
        TVLDocument::New(file.Get(), document);
        return document;
    }

    std::vector<std::string> AlertTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& alert : fAlerts.alerts)
            texts.push_back(alert.texts.empty() ? "" : alert.texts[0]);
        return texts;
    }

    // How many times the save-changes question was asked.
    int32 SaveQuestions() const
    {
        int32 n = 0;
        for (const auto& alert : fAlerts.alerts)
            n += alert.kind == TGWAlertRecorder::TKind::kButtons && alert.listID == kGWSaveQuestionStrings;
        return n;
    }
    // The screen as NAME.png in "gwf-shots" beside the test program.
    void WriteShot(const std::string& name)
    {
        const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gwf-shots";
        std::filesystem::create_directories(folder);
        fBackEnd->SetShotFolder(folder.string());
        std::string failure;
        EXPECT_TRUE(fBackEnd->WriteShot(name, failure)) << failure;
    }

    std::string fRoot;
    TScriptedChooser fChooser;
    // The headless back end's, answering from its script.
    TQRDialogProvider* fBackEndChooser = nullptr;
};

// The documents a test opens are closed after it.
class TOpenDocumentsFixture : public TDocumentFixture {
protected:
    void TearDown() override
    {
        for (auto& document : fDocuments)
            document->CloseAllWindows();
        fDocuments.clear();
        TDocumentFixture::TearDown();
    }
    TVLDocument& Open(const std::string& path)
    {
        fDocuments.push_back(OpenDocument(path));
        return *fDocuments.back().Get();
    }
    TVLDocument& Untitled()
    {
        TQRCountedPtr<TVLDocument> document;
        TVLDocument::New(nullptr, document);
        fDocuments.push_back(document);
        return *document.Get();
    }

    std::vector<TQRCountedPtr<TVLDocument>> fDocuments;
};

// The creatable flag of each registrar of the class name, in registration order.
inline std::vector<bool> CreatableFlags(const char* name)
{
    TQRArray<TGWPartRegistrar*> registrars;
    registrars.SetGrowth(4);
    TGWPartRegistry::FindAll(TQRString255(name), registrars);
    std::vector<bool> creatable;
    for (uint32 i = 0; i < registrars.GetCount(); ++i)
        creatable.push_back(registrars[i]->IsCreatable());
    return creatable;
}

// The entry of (type, id) in the root, or null.
inline TVLDBResource* FindEntry(TVLDBNode& root, TQRFourCC type, int32 id)
{
    TVLDBNode* node = root.FindChildByKind(type);
    for (uint32 i = 0; node && i < node->CountChildren(); ++i) {
        auto* entry = static_cast<TVLDBResource*>(node->ChildAt(i));
        if (entry->GetID() == id)
            return entry;
    }
    return nullptr;
}

} // namespace VLDocumentTest
