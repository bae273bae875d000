// What the framework's tests share: a headless shim for the virtual clock and the platform
// menus, handlers and commands that count their instances and record what reaches them, and
// an application that queues posted commands until the test runs them.
#pragma once

#include "GWAlertRecorder.h"
#include "GWApplicationInterface.h"
#include "GWBehavior.h"
#include "GWCommand.h"
#include "GWCommandHandler.h"
#include "GWFrameworkServices.h"
#include "GWOwner.h"
#include "QRCachedResource.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRFile.h"
#include "QRHeadlessBackEnd.h"
#include "QRMenuBase.h"
#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRRunLoop.h"
#include "QRShimBackEnd.h"
#include "QRThemeColors.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GWTest {

// Live objects of the counting classes below.
inline int32 gLiveHandlers = 0;
inline int32 gLiveCommands = 0;

// Records the messages, keys and commands that reach it; answers messages of the types in
// takes.
class THandler : public TGWCommandHandler {
public:
    explicit THandler(const char* name = "") : fName(name) { ++gLiveHandlers; }
    ~THandler() override { --gLiveHandlers; }

    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        messages.push_back(type);
        senders.push_back(sender);
        (void)data;
        for (int32 taken : takes) {
            if (taken == type)
                return true;
        }
        return false;
    }
    bool HandleKeyDown(TQREvent& event) override
    {
        ++keyDowns;
        return TGWCommandHandler::HandleKeyDown(event);
    }
    bool DoCommand(int32 command) override
    {
        commands.push_back(command);
        return TGWCommandHandler::DoCommand(command);
    }
    void TargetChanged(bool becameTarget) override
    {
        targetChanges.push_back(becameTarget);
        TGWCommandHandler::TargetChanged(becameTarget);
    }
    int32 GetResignRefusal() override { return refusal; }
    void CountChange(int32 command) override { changes.push_back(command); }
    void CommandPerformed(int32 command) override { performed.push_back(command); }
    bool DoIdle(int32 phase) override
    {
        idles.push_back(phase);
        return idleAnswer;
    }
    void SetupMenus() override
    {
        menuSetups.push_back(fName);
        TGWCommandHandler::SetupMenus();
    }

    std::string fName;
    std::vector<int32> takes;
    std::vector<int32> messages;
    std::vector<IGWHandler*> senders;
    std::vector<bool> targetChanges;
    std::vector<int32> commands;
    std::vector<int32> changes;
    std::vector<int32> performed;
    std::vector<int32> idles;
    std::vector<std::string> menuSetups;
    int32 keyDowns = 0;
    int32 refusal = 0;
    bool idleAnswer = false;
};

// Made with one reference, which the holder releases.
inline TQRCountedPtr<THandler> NewHandler(const char* name = "")
{
    TQRCountedPtr<THandler> handler;
    handler.Adopt(new THandler(name));
    return handler;
}

// A command whose steps write into a shared log and may throw.
class TCommand : public TGWCommand {
public:
    TCommand(int32 number, TGWCommandHandler* owner, bool canUndo = true, TGWHandler* context = nullptr,
             const char* name = "")
        : TGWCommand(number, owner, canUndo, context != nullptr, context), fName(name)
    {
        ++gLiveCommands;
    }
    ~TCommand() override { --gLiveCommands; }

    void Do() override
    {
        fRan = true;
        Step("do", doFailure);
    }
    void Undo() override { Step("undo", undoFailure); }
    void GetName(TQRString& out) override { out.AssignCString(fName.c_str()); }
    bool CanUndo() override { return fRan && !undoableAfterDo ? false : TGWCommand::CanUndo(); }

    // Thrown by the step when set.
    std::unique_ptr<TQRException> doFailure;
    std::unique_ptr<TQRException> undoFailure;
    std::vector<std::string>* log = nullptr;
    // Run during Do, before any failure.
    std::function<void()> duringDo;
    bool undoableAfterDo = true;

private:
    void Step(const char* what, const std::unique_ptr<TQRException>& failure)
    {
        if (log)
            log->push_back(std::string(what) + " " + std::to_string(number));
        if (duringDo && what[0] == 'd')
            duringDo();
        if (failure)
            throw *failure;
    }

    std::string fName;
    bool fRan = false;
};

class TDocument final : public IGWDocument {
public:
    int32 QueryInterface(const TQRInterfaceID&, void**) override { return kQRErrNoInterface; }
    int32 AddRef() override { return ++fRefs; }
    int32 Release() override
    {
        int32 refs = --fRefs;
        if (refs == 0)
            delete this;
        return refs;
    }
    void GetName(TQRString& out) override { out.AssignCString("Untitled"); }
    void SetName(const TQRString&) override {}
    int32 GetChangeCount() override { return changeCount; }
    void SetChangeCount(int32 count) override { changeCount = count; }
    bool IsTemporary() override { return false; }
    void SetTemporary(bool) override {}
    void Close() override { ++closes; }

    int32 changeCount = 5;
    int32 closes = 0;

private:
    int32 fRefs = 1;
};

// The top of the chains: queues what is posted, runs it on request, and records what the
// framework asks of the application.
class TApplication final : public THandler, public IGWApplication {
public:
    TApplication() : THandler("application") { GWSetCurrentApplication(this); }
    ~TApplication() override
    {
        for (TQRMessage* message : queue)
            GWDisposeMessage(std::unique_ptr<TQRMessage>(message));
        GWSetCurrentApplication(nullptr);
    }

    void PostCommand(std::unique_ptr<TQRMessage> message) override { queue.push_back(message.release()); }
    // Runs every queued message as the application's queue does: Process, then dispose.
    void RunQueue()
    {
        while (!queue.empty()) {
            std::unique_ptr<TQRMessage> message(queue.front());
            queue.pop_front();
            message->Process();
            GWDisposeMessage(std::move(message));
        }
    }

    TGWCommandHandler* GetApplicationHandler() override { return this; }
    void SetUndoRedoText(int32 undoNumber, int32 redoNumber, TGWCommand*, TGWCommand*) override
    {
        undoRedoTexts.push_back({undoNumber, redoNumber});
    }
    void RemoveQueuedCommands(TGWHandler* handler) override { removedFor.push_back(handler); }
    void NewDocument(TQRCountedPtr<IGWDocument>& out, int32 command) override
    {
        newDocuments.push_back(command);
        out.Adopt(new TDocument);
        document = out;
    }
    void OpenDocument(TQRCountedPtr<IGWDocument>& out, int32 command, TQRFileBase*, TQRFourCC fileType, bool show,
                      bool asCopy) override
    {
        opened.push_back({command, fileType, show, asCopy});
        out.Adopt(new TDocument);
    }
    void SetLastOpenFolder(TQRFileBase& folder) override { lastFolders.push_back(folder.GetPathText().Buffer()); }
    void SetQuitFlag(bool quit) override { quitFlags.push_back(quit); }
    bool IsActive() override { return active; }
    bool Quit() override
    {
        if (quitFailure)
            throw TQRException(quitFailure);
        return quitAnswer;
    }
    void LoadDialog() override { ++aboutBoxes; }
    void MakeMenuBarWindoid() override { ++menuBars; }
    void UpdateAllWindows() override { ++windowUpdates; }
    // The nested loop with a callback that does what the application's does for windows and
    // keys: keys to the current target, window events to their framework window.
    void RunModalLoop(bool* done, TQRPlatformWindow* modalWindow) override
    {
        ++modalLoops;
        QRRunEventLoop(&TApplication::ModalEvent, this, done, modalWindow);
    }
    static void ModalEvent(TQRMessage* message, void*)
    {
        auto* event = dynamic_cast<TQREvent*>(message);
        if (!event)
            return;
        TGWHandler* target = GetCurrentTarget();
        if (event->number == kQREventKeyDown && target) {
            if (!event->modifiers[kQRModifierControl] || !target->DispatchCommandKey(*event))
                target->DispatchKeyDown(*event);
        } else if (!GWFrameworkServices().HandleWindowEvent(*event) && event->number == kQREventUpdate &&
                   event->target) {
            TQRRect area;
            event->target->BeginUpdate(area);
            event->target->EndUpdate();
        }
    }
    TGWOwner* GetApplicationOwner() override { return owner.Get(); }
    void InvalidateMenus() override { ++menuInvalidations; }
    bool IsQuitting() override { return quitting; }
    void GetApplicationText(int32 selector, TQRString& out) override
    {
        out.AssignCString(selector == 1 ? name.c_str() : "");
    }
    void GetLastOpenFolder(TQRString& out) override { out.AssignCString(lastFolder.c_str()); }
    TQRFourCC GetDefaultDocumentType() override { return defaultType; }
    void AddRecentFile(TQRFileBase& file, TQRFourCC type) override
    {
        recentFiles.push_back({file.GetPathText().Buffer(), type});
    }
    void RemoveRecentFile(TQRFileBase& file) override { removedRecentFiles.push_back(file.GetPathText().Buffer()); }

    struct TOpen {
        int32 command;
        TQRFourCC type;
        bool show;
        bool asCopy;
    };
    std::deque<TQRMessage*> queue;
    int32 modalLoops = 0;
    std::vector<std::pair<int32, int32>> undoRedoTexts;
    std::vector<TGWHandler*> removedFor;
    std::vector<int32> newDocuments;
    TQRCountedPtr<IGWDocument> document;
    std::vector<TOpen> opened;
    std::vector<std::string> lastFolders;
    std::vector<bool> quitFlags;
    bool quitAnswer = true;
    bool active = true;
    int32 quitFailure = 0;
    int32 aboutBoxes = 0;
    int32 menuBars = 0;
    int32 windowUpdates = 0;
    // What owners and documents ask.
    TQRCountedPtr<TGWOwner> owner;
    int32 menuInvalidations = 0;
    bool quitting = false;
    std::string name;
    std::string lastFolder;
    TQRFourCC defaultType = 'TEXT';
    std::vector<std::pair<std::string, TQRFourCC>> recentFiles;
    std::vector<std::string> removedRecentFiles;
};

// Each test runs on its own headless shim, its clock in ticks, with no targets left over.
// An application's start tints the interface with the scheme's theme colours, for the rest of
// the process: tests that start one put the untinted state back for the tests after them.
class TThemeColorsSnapshot {
public:
    TThemeColorsSnapshot() : fScheme(QRGlobalColorScheme) { fColors.Assign(QRThemeColors()); }
    ~TThemeColorsSnapshot()
    {
        QRGlobalColorScheme = fScheme;
        QRThemeColors().Assign(fColors);
        // Cached images keep the tint they were made with.
        QRFreeUIImageCache();
    }
    TThemeColorsSnapshot(const TThemeColorsSnapshot&) = delete;
    TThemeColorsSnapshot& operator=(const TThemeColorsSnapshot&) = delete;

private:
    TQRColorScheme fScheme;
    TQRArray<TQRThemeColor> fColors;
};

class TFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fBackEnd = std::make_unique<QRShim::TQRHeadlessBackEnd>();
        // Ample memory, whatever the machine has left: below 5 MB the idle step's low-memory
        // alert would come up in the middle of a test.
        fBackEnd->SetMemoryStatus(1ull << 33, 1ull << 32);
        QRShim::QRShimStart(fBackEnd.get());
        SetTick(1000);
    }
    void TearDown() override
    {
        SetDefaultTarget(nullptr);
        SetCurrentTarget(nullptr);
        SetUndoLimit(16);
        QRFreeMenus();
        QRShim::QRShimShutdown();
        fBackEnd.reset();
        EXPECT_EQ(gLiveCommands, 0) << "commands leaked";
    }

    void SetTick(uint64 tick) { fBackEnd->SetNow(tick * 16); }

    TThemeColorsSnapshot fTheme;
    std::unique_ptr<QRShim::TQRHeadlessBackEnd> fBackEnd;
};

} // namespace GWTest
