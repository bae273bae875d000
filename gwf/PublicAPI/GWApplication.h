// The framework's application: the handler at the top of every chain. It owns the command
// queue and runs the program from the opening of the data file to the tear-down: start-up,
// the main loop with its event dispatch and idle step, the commands every chain passes up,
// the menu bar and its dynamic menus. The program derives its own class from it and names its
// data file, texts and file types.
#pragma once

#include "GWApplicationInterface.h"
#include "GWClipboard.h"
#include "GWDocument.h"
#include "GWOwner.h"
#include "GWFileServices.h"
#include "GWLeafPart.h"
#include "GWPreferences.h"
#include "QRArray.h"
#include "QRCountedPtr.h"
#include "QRFile.h"
#include "QRFileDialog.h"
#include "QRPlatformEvent.h"
#include "QRString.h"

#include <deque>
#include <memory>
#include <vector>

class TQRException;
class TQRFileTypeList;
class TQRMenuBase;
class TQRPlatformWindow;
class TQRResourceFile;
class TQRTimer;

// Command numbers of the application.
constexpr int32 kGWCmdOpenRecent = 1043;
constexpr int32 kGWCmdWindowFirst = 1061;
constexpr int32 kGWCmdMaximizedWindows = 1069;
constexpr int32 kGWCmdPreferences = 1701;
constexpr int32 kGWCmdResetPreferences = 1702;
constexpr int32 kGWCmdWindowItems = 3221;
constexpr int32 kGWCmdLinkItems = 3421;
constexpr int32 kGWCmdHelpItems = 3450;
// Links stop where the help items start.
constexpr int32 kGWMaxLinks = kGWCmdHelpItems - kGWCmdLinkItems;

// Menus and string lists of the application.
constexpr int16 kGWMenuBarID = 128;
// Documents are saved as this type unless they choose another.
constexpr TQRFourCC kGWDefaultFileType = 'TEXT';
constexpr int16 kGWPlatformMenuBarID = 256;
constexpr int16 kGWFrameworkMenuID = 10000;
constexpr int16 kGWLinksMenuID = 10001;
constexpr int16 kGWHelpMenuID = 10002;
constexpr int16 kGWWindowMenuID = 8;
constexpr int32 kGWFrameworkMenuDynamicCommand = 10041;
constexpr int16 kGWUndoStrings = 10001;
constexpr int16 kGWLinkStrings = 10011;
constexpr int16 kGWHelpStrings = 10012;
constexpr int16 kGWSupportStrings = 10014;

// Memory levels of CheckMemory.
constexpr int32 kGWMemoryStartLevel = 8;
constexpr uint32 kGWMemoryNeededAtStart = 20000000;
constexpr uint32 kGWMemoryLow = 5000000;
constexpr uint32 kGWMemoryVeryLow = 2500000;
// Ticks between low-memory alerts, and the snooze the first button gives.
constexpr int32 kGWLowMemoryInterval = 1800;
constexpr int32 kGWLowMemorySnooze = 7200;
// The splash closes by itself after this many ticks.
constexpr uint32 kGWSplashTicks = 360;
// A low memory figure at start.
constexpr int32 kGWErrLowMemoryAtStart = -30003;

// The event kind of the posted hover refresh.
constexpr int32 kGWEventHoverRefresh = 26;
// The message the menu bar's minimize button sends.
constexpr int32 kGWMsgMinimizeFrame = 9;
// The menu bar's minimize button: its activation, relayed out of its windoid, is the only one
// that minimizes the frame.
constexpr TQRFourCC kGWMinimizeButtonID = 'MnzW';
// The parts of the splash and the about box that show the version and the credits.
constexpr TQRFourCC kGWPartVersion = 'VerT';
constexpr TQRFourCC kGWPartCredits = 'Cred';
// The key colours of the colour scheme that the preferences apply.
constexpr int32 kGWPreferenceKeyColors = 6;

// A colour as the preferences dialog edits it: channels from 0 to 1.
struct TGWColorChannels {
    float red = 0;
    float green = 0;
    float blue = 0;
};

// The owner at the top of every chain: the windows that no document owns are its own, and it
// keeps the saved placements of most windows.
class TGWApplication : public TGWOwner, public IGWApplication {
public:
    // Becomes the current application; makes its clipboard.
    TGWApplication();
    // Closes the data file; stops being the current application.
    ~TGWApplication() override;

    // Start-up, run and tear-down; answers the exit status: 0 after a quit (or when CanRun
    // refused), 1 when the start-up failed, which is written as one line to standard error.
    virtual int32 Run();

    // IGWApplication.
    TGWCommandHandler* GetApplicationHandler() override { return this; }
    void SetUndoRedoText(int32 undoNumber, int32 redoNumber, TGWCommand* undo, TGWCommand* redo) override;
    void RemoveQueuedCommands(TGWHandler* handler) override;
    void NewDocument(TQRCountedPtr<IGWDocument>& out, int32 command) override;
    void OpenDocument(TQRCountedPtr<IGWDocument>& out, int32 command, TQRFileBase* file, TQRFourCC fileType,
                      bool show, bool asCopy) override;
    void SetLastOpenFolder(TQRFileBase& folder) override;
    void SetQuitFlag(bool quit) override { fQuitFlag = quit; }
    TGWOwner* GetApplicationOwner() override { return this; }
    void GetApplicationText(int32 selector, TQRString& out) override { GetAppString(selector, out); }
    void GetLastOpenFolder(TQRString& out) override;
    TQRFourCC GetDefaultDocumentType() override { return kGWDefaultFileType; }
    // The documents from the last, then the application's own windows from the last, each
    // asked whether it may close and closed; the first refusal stops it (false). The
    // preferences are written either way.
    bool Quit() override;
    void LoadDialog() override;
    void MakeMenuBarWindoid() override;
    void UpdateAllWindows() override;
    void RunModalLoop(bool* done, TQRPlatformWindow* modalWindow) override;

    // The owner's operations; the Window menu follows. A window removed takes the tracked
    // window with it when it is that one, and the queued messages aimed at its platform window.
    void AddWindow(TGWBaseWindow* window) override;
    void RemoveWindow(TGWBaseWindow* window) override;
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    bool DoCommand(int32 command) override;
    void SetupMenus() override;
    // Queues the message by priority, unless it is not postable.
    void PostCommand(std::unique_ptr<TQRMessage> message) override;
    void Detach() override;

    // The run loop's callback: the event, then the queue; nothing escapes.
    static void EventCallback(TQRMessage* event, void* application);
    void ProcessEvent(TQREvent& event);
    // The menu bar's keys, the behaviours, then DispatchEvent; answers changesMenus.
    virtual bool HandleEvent(TQREvent& event);
    virtual void DispatchEvent(TQREvent& event);

    // The queue.
    virtual void RunQueuedCommands();
    virtual void RunNextCommand();
    uint32 CountQueued() const noexcept { return uint32(fQueue.size()); }
    TQRMessage* GetQueued(uint32 index) const noexcept { return fQueue[index].get(); }
    // Drops every queued message unperformed. A queued command holds the application, so an
    // application that ends with commands queued is freed only once they are dropped.
    void DisposeQueue() noexcept;

    // Idle and memory.
    virtual void IdleHandlers(int32 phase);
    virtual int16 GetIdleFrequency(bool all);
    // The level: at start 8 below 20,000,000 free bytes; later 10 below 2,500,000, 9 below
    // 5,000,000; else 0.
    virtual int32 CheckMemory(bool atStart);
    virtual void LowMemoryAlert(int32 level);

    // The error alert of a failure; null for a failure that is not a TQRException.
    virtual void ReportError(const TQRException* exception);
    virtual void Beep(uint32 ticks);

    // Keys, windows, mouse.
    // Keys the run loop delivers: from the current target along its chain.
    virtual void HandleKeyDownEvent(TQREvent& event);
    virtual void HandleKeyUpEvent(TQREvent& event);
    virtual void HandleWindowEvent(TQREvent& event);
    virtual void HandleMouseMoved(TQREvent& event);
    virtual void HandleWheel(TQREvent& event);
    virtual void HandleOtherEvent(TQREvent& event);
    // Dropped or handed-over files: an open command for each that a type can be chosen for.
    virtual void OpenFiles(TQREvent& event);
    virtual void TrackHover(TQRPlatformWindow* window, const TQRPoint& screenPoint, uint32 modifiers);
    virtual void UpdateToolTip(const TQRPoint* screenPoint, bool atOnce);
    virtual void PostHoverRefresh();
    void RefreshHover();

    // Activation.
    bool IsActive() override { return fActive; }
    virtual void SetActive(bool active, bool flag);
    virtual void ActiveChanged();
    virtual void ActivateApplication(TQREvent& event);
    // The event's screen point holds the new screen size; every shown window follows its edge
    // binding from the old screen to the new one.
    virtual void ArrangeWindows(TQREvent& event);
    // Shown only while the layer window exists; made on the first showing.
    void ShowCornerWindow(bool show);

    // The framework's windows.
    virtual void InvalidateWindows(bool all);
    // The window that holds the current target (with documentWindow, its document window),
    // asked along the target's chain; none when no handler answers.
    virtual void GetFrontWindow(TQRCountedPtr<TGWLeafPart>& out, bool documentWindow);
    virtual void GetFirstWindow(TQRCountedPtr<TGWLeafPart>& out);
    // The key under which the application keeps its own window's state: none.
    virtual TQRFourCC GetWindowStateKey() { return 0; }
    // A document windoid that becomes active asks for the menu bar to be rebuilt while this
    // is set (from construction on).
    bool WantsDocumentActivation() const noexcept { return fDocumentActivation; }
    virtual void DocumentActivated();

    // File types and dialogs.
    // The types the open dialog offers for a command: 'FTYP' 1000 here. No list: 0x80010005.
    virtual void GetOpenFileTypes(int32 command, TQRFileTypeList* list);
    // The open types of 1002 become the process-wide list; a failure is ignored.
    void LoadOpenFileTypes();
    // The list of the command's types and the type to preselect: the command's default type,
    // unless the list has no entry of it ('****' then).
    virtual void GetFileTypeFor(int32 command, TQRFileTypeList& list, TQRFourCC& type);
    virtual void SetDefaultFileType(int32 command, TQRFourCC type);
    virtual TQRFourCC GetDefaultFileType(int32 command);
    // The file the open dialog chose for the command, and the type to open it as; none when
    // nothing was chosen or no type fits. The type the dialog ended on becomes the command's
    // default type.
    virtual void ShowOpenDialog(int32 command, TQRCountedPtr<TQRFileBase>& file, TQRFourCC& type,
                                const TQRString& title);
    // The save dialog; a chosen file's folder becomes the last save folder, and '****' becomes
    // the chosen file's own type.
    virtual bool SaveFileDialog(TQRFileBase* file, TQRFileTypeList* list, TQRFourCC& type,
                                TQRFileDialogOptionsProc options, void* optionsData, TQRFileDialogConfirmProc confirm,
                                void* confirmData);
    // The type to open a file as, from the types that match it; false for none.
    virtual bool ChooseFileType(int32 command, const TQRFileTypeList& types, TQRFourCC& type);
    // The options of the file dialogs: code 1 answers 2 and asks for one more call after the
    // type was chosen; other codes answer 1.
    virtual int32 FileDialogHook(int32 code, int32 command, TQRFileTypeList* list, TQRFourCC type, bool final,
                                 bool& wantFinal);
    // A new file object in the last open folder.
    virtual void NewFileObject(int32 command, TQRCountedPtr<TQRFileBase>& out);
    // The document for the command and the file (none for a new document); the program makes
    // it. None here.
    virtual void OpenFile(TQRCountedPtr<TGWDocument>& out, int32 command, TQRFileBase* file, TQRFourCC type);
    virtual bool CanOpen(int32, TQRFileBase*) { return true; }

    // The clipboard, or none once it was let go.
    IGWClipboard* GetClipboard() noexcept { return fClipboard.Get(); }
    void ReleaseClipboard() noexcept { fClipboard = nullptr; }

    // Menus.
    virtual void UpdateMenusIfNeeded();
    void InvalidateMenus() noexcept override { fMenusDirty = true; }
    bool AreMenusDirty() const noexcept { return fMenusDirty; }
    virtual void InstallMenuBar();
    virtual void LoadMenuBar(TQRCountedPtr<TQRMenuBase>& out);
    // A framework menu unless the menus are native, a platform menu otherwise.
    void NewMenu(bool menuBar, TQRCountedPtr<TQRMenuBase>& out);
    virtual void LoadMenus(TQRMenuBase& menuBar);
    virtual void RemoveMenuBar();
    virtual void BuildWindowsMenu();
    // The Window menu's items are made again at the next menu update.
    void InvalidateWindowMenu();
    virtual void BuildLinksMenu();
    virtual void BuildHelpMenu();
    virtual void GetLinks(TQRArray<TQRHeapString>& out);
    virtual void GetHelpEntries(TQRArray<TQRHeapString>& out);
    virtual void OpenLink(int32 command);
    virtual void HelpMenuCommand(int32 command);
    virtual void PostMenuBarCommand();

    // The splash and the about box.
    virtual int16 GetSplashID(bool variant) { return variant ? 10501 : 10500; }
    void CloseSplash();
    bool HasSplash() const noexcept { return bool(fSplashWindow); }
    uint32 GetSplashStart() const noexcept { return fSplashStart; }
    // The version text into the window's 'VerT'; the program adds its credits.
    virtual void PrepareAboutBox(TGWLeafPart& window);
    // The 'str ' or 'in32' value of the window's part with the id; null stands for the
    // splash. Nothing without the window or the part.
    virtual void SetPartText(TGWLeafPart* window, TQRFourCC partID, const TQRString& text);
    virtual void SetPartNumber(TGWLeafPart* window, TQRFourCC partID, int32 number);

    // Texts and version.
    // 1: the application's name; 0: the first support-folder name. Empty here.
    virtual void GetAppString(int32 selector, TQRString& out);
    virtual void GetVersion(int32& major, int32& minor, int32& fix, uint8& stage, int32& build);
    // "major.minor", and ".fix" when fix is not 0.
    virtual void GetVersionString(TQRString& out);
    virtual void GetDefaultWindowBounds(TQRRect& out);
    virtual int32 GetDefaultWindowKind() { return 2; }

    // The recent files, newest first.
    const TGWRecentFiles& GetRecentFiles() const noexcept { return fPreferences.recentFiles; }
    void AddRecentFile(TQRFileBase& file, TQRFourCC type) override;
    void RemoveRecentFile(TQRFileBase& file) override;
    // The last folders: a copy, the Documents folder or the application's folder without one.
    void GetLastOpenFolder(TQRCountedPtr<TQRFileBase>& out);
    void GetLastSaveFolder(TQRCountedPtr<TQRFileBase>& out);
    // Kept only when the file's folder exists.
    void SetLastSaveFolder(TQRFileBase& folder);

    // The preferences: the record as read and to be written, its file, the support folders.
    TGWPreferencesRecord& GetPreferences() noexcept { return fPreferences; }
    TGWPreferencesFile& GetPreferencesFile() noexcept { return fPreferencesFile; }
    // Support folder 0, 1 or 2, made on the first request for its index.
    TQRFileBase& GetSupportFolder(int32 index);
    // True only when the preferences file was read whole.
    bool ReadPreferencesFile();
    // The whole 'MApP' record.
    virtual void WriteAppPreferences(TQRStream& stream);
    virtual void ReadAppPreferences(TQRStream& stream);
    // The preferences file becomes the defaults file (an empty file without one); a damaged
    // file is kept beside it when keepOld is set.
    virtual void RestoreDefaultPreferences(bool keepOld);
    bool WillSavePreferences() const noexcept { return fSavePreferences; }
    // The preferences take effect: the menu bar is rebuilt, the corner window follows its
    // flag, the undo limit, the screen mask, the key colours, the theme colours and the
    // layer window's background follow the record.
    virtual void ApplyPreferences();
    // The key colours the preferences apply; read from the colour scheme with the record.
    TGWColorChannels* GetKeyColors() noexcept { return fKeyColors; }
    // The interface font of the index: 0 regular, 1 italic, beside the executable; false past
    // the last.
    virtual bool GetInterfaceFontFile(TQRCountedPtr<TQRFileBase>& out, int32 index);
    int32 GetRecentFilesFirstItem() const noexcept { return fRecentFilesFirstItem; }

    // State the tests and the run look at.
    bool IsQuitting() noexcept override { return fQuitFlag; }
    bool IsRunning() const noexcept { return fRunning; }
    int32 GetCommandDepth() const noexcept { return fCommandDepth; }
    int32 GetIdleState() const noexcept { return fIdleState; }
    int32 GetLowMemoryInterval() const noexcept { return fLowMemoryInterval; }
    int32 GetLinkItemsEnd() const noexcept { return fLinkItemsEnd; }
    int32 GetHelpItemsEnd() const noexcept { return fHelpItemsEnd; }
    TQRMenuBase* GetPlatformMenu() const noexcept { return fPlatformMenu.Get(); }
    bool IsFullScreen() const noexcept { return fFullScreen; }
    // The platform window a tracker last ran in; its closing forgets it.
    TQRPlatformWindow* GetTrackedWindow() const noexcept { return fTrackedWindow; }
    void SetTrackedWindow(TQRPlatformWindow* window) noexcept { fTrackedWindow = window; }
    void SetShowToolTips(bool show) noexcept { fPreferences.settings.showToolTips = show; }
    void SetFullScreen(bool fullScreen) noexcept { fFullScreen = fullScreen; }

    // The eight theme colours from the colour scheme.
    static void ApplyThemeColors();

protected:
    // Start-up steps and hooks, in the order the run calls them.
    virtual bool CanRun() { return true; }
    // Where the data file lies: beside the executable, named after it with the extension "dta".
    virtual void GetDataFileSpec(TQRCountedPtr<TQRFileBase>& out);
    virtual void OpenDataFile();
    virtual void LoadCharsetTable();
    // Hooks of the preferences: read, written back when asked, applied at start-up.
    virtual void LoadPreferences();
    virtual void SavePreferencesFile();
    virtual void ApplyStartupPreferences();
    // The program's own tags of the preferences: written after the framework's, and offered
    // every tag read before the framework sees it (true when taken).
    virtual void WriteProgramPreferences(TQRStream&) {}
    virtual bool ReadProgramPreference(TQRFourCC, TQRStream&) { return false; }
    // The screen mask in use, which the program keeps in its own record.
    virtual int32 GetCurrentScreenMask() { return fPreferences.settings.screenMask; }
    virtual bool WantsNewDocumentAtStart() { return fPreferences.settings.newDocumentAtStart; }
    virtual void CreateFrameWindow();
    virtual void CreateBehaviors();
    virtual void RegisterInterfaceFonts();
    virtual void OpenSplash();
    virtual void InitHandlers();
    virtual void MainLoop();
    virtual void EventLoop();
    virtual void Shutdown();
    virtual void ShowPreferences();
    virtual void ResetPreferencesDialog();
    // Whether a command's low-memory guard holds.
    bool IsMemoryLow() const noexcept { return fLowMemoryInterval > 0; }

private:
    struct TStartStep;
    // The record's hooks lead to the application and the framework's windows.
    class TPreferencesRecord final : public TGWPreferencesRecord {
    public:
        explicit TPreferencesRecord(TGWApplication& application) : fApplication(application) {}

    protected:
        void WriteProgramTags(TQRStream& stream) override { fApplication.WriteProgramPreferences(stream); }
        bool ReadProgramTag(TQRFourCC tag, TQRStream& stream) override
        {
            return fApplication.ReadProgramPreference(tag, stream);
        }
        void WriteWindowStates(TQRStream& stream) override { fApplication.WriteWindowStates(stream); }
        bool ReadWindowStates(TQRFourCC tag, TQRStream& stream) override
        {
            return fApplication.ReadWindowStateTag(tag, stream);
        }
        bool IsMaximized() override;
        void SetMaximized(bool maximized) override;
        void SetRestoreWindowPositions(bool restore) override;
        int32 GetCurrentScreenMask() override { return fApplication.GetCurrentScreenMask(); }

    private:
        TGWApplication& fApplication;
    };

    // Runs one step of the start-up; a failure names the step on standard error.
    template <class TWork>
    void StartStep(const char* name, TWork work);
    // Coalesces, then inserts by priority; the message stays the caller's when it throws.
    void Queue(std::unique_ptr<TQRMessage>& message);
    void DisposeQueued(std::unique_ptr<TQRMessage> message) noexcept;
    void FillMenuBar(TQRMenuBase& menuBar);
    void UpdateRecentFileItems();
    bool DoRecentFileCommand(int32 command);
    // Inserts the entries' texts into the menu with commands from first; answers the end.
    int32 BuildEntryMenu(int16 menuID, int32 first, const TQRArray<TQRHeapString>& entries);
    void TearDown();
    void ReadKeyColors();
    void ReportSafely(const TQRException* exception) noexcept;
    uint32 AvailableMemory();

    std::deque<std::unique_ptr<TQRMessage>> fQueue;
    std::vector<std::unique_ptr<TQRResourceFile>> fDataFiles;
    std::unique_ptr<TQRPlatformWindow> fFrameClient;
    TQRCountedPtr<TGWClipboard> fClipboard;
    std::unique_ptr<TQRTimer> fSplashTimer;
    uint32 fSplashStart = 0;
    TQRCountedPtr<TGWLeafPart> fSplashWindow;
    TGWDefaultFileTypes fDefaultFileTypes;
    TGWScreenSize fScreenSize;
    TGWColorChannels fKeyColors[kGWPreferenceKeyColors];
    TQRCountedPtr<TQRMenuBase> fPlatformMenu;
    TPreferencesRecord fPreferences{*this};
    TGWPreferencesFile fPreferencesFile;
    TGWSupportFolders fSupportFolders;
    bool fSavePreferences = true;
    int32 fRecentFilesFirstItem = -1;
    int32 fLowMemoryInterval = -1;
    uint32 fLastLowMemoryAlert = 0;
    int32 fLowMemorySnooze = 0;
    bool fQuitFlag = false;
    int32 fIdleState = 2;
    int32 fCommandDepth = 1;
    bool fActive = true;
    bool fMenusDirty = true;
    bool fFillingMenuBar = false;
    int16 fMenuBarID = kGWMenuBarID;
    int16 fExtraMenuID = -1;
    bool fUseMenuBarWindoid = true;
    bool fHasMinimizeButton = false;
    int32 fWindowItemsEnd = kGWCmdWindowItems;
    int32 fLinkItemsEnd = kGWCmdLinkItems;
    int32 fHelpItemsEnd = kGWCmdHelpItems;
    bool fPreferencesNeedSaving = false;
    bool fWantIdle = false;
    bool fThreadsReady = false;
    bool fFullScreen = true;
    bool fNativeMenus = false;
    bool fReporting = false;
    bool fAlerting = false;
    bool fRunning = false;
    bool fHoverRefreshPending = false;
    bool fDocumentActivation = true;
    bool fMemoryRead = false;
    uint32 fMemoryTick = 0;
    uint32 fMemoryFigure = 0;
    TQRPlatformWindow* fTrackedWindow = nullptr;
};

// The current application, or null; the application's constructor sets it to itself.
TGWApplication* GetApplication() noexcept;
void CopyApplication(TQRCountedPtr<TGWApplication>& out);
void SetApplication(TGWApplication* application) noexcept;

// Makes the program's application (its own function), runs it and lets it go; answers the
// exit status of the run.
using TGWApplicationFactory = void (*)(TQRCountedPtr<TGWApplication>& out);
int32 GWApplicationMainRun(TGWApplicationFactory factory);

// Idle steps since the last hover refresh (0 to 8).
extern int32 GWIdleCount;

// Title placeholders "<<<...>>>": an empty text is all placeholder (start 0, rest 0); without
// "<<<" start is -1 and the answer false; without ">>>" the placeholder runs to the end. Both
// markers leave the text; rest is the number of characters outside the placeholder.
bool GWFindTitlePlaceholder(TQRString& text, int32& start, int32& restLength);
// False for start -1. Rest 0: the whole text becomes the replacement; otherwise the
// placeholder's characters at start are replaced.
bool GWReplaceTitlePlaceholder(TQRString& text, const TQRString& replacement, int32 start, int32 restLength);
// Every '&' goes.
void StripMnemonics(TQRString& text);
// A path of at most n characters stays. With keepFirst the first component (halved when that
// leaves fewer than 4 characters for the rest) and "..." stay, then whole leading components
// of the rest go until it fits; without a separator left, just enough characters go.
void GWShortenPath(TQRString& text, int32 n, bool keepFirst);
// A link or help entry: the menu text before the last '{', the target after the last '}'; each
// is the whole entry without its mark.
void GWSplitMenuEntry(const TQRString& entry, TQRString& menuText, TQRString& target);
