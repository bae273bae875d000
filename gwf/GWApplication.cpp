// The application's life: construction, the start-up in its fixed order, the main loop, the
// tear-down, and the texts and version it answers.
#include "GWApplication.h"

#include "GWApplicationSupport.h"
#include "GWBehavior.h"
#include "GWBody.h"
#include "GWFrameworkCommands.h"
#include "GWFrameworkServices.h"
#include "GWLeafPart.h"
#include "GWPartRegistry.h"
#include "GWTypedValue.h"
#include "GWWindowMenuBehavior.h"
#include "QRCachedResource.h"
#include "QRColorScheme.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRFileTypeList.h"
#include "QRFontList.h"
#include "QRFrameWindow.h"
#include "QRMemMgr.h"
#include "QRMenuBase.h"
#include "QRPlatformWindow.h"
#include "QRPort.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRRunLoop.h"
#include "QRScreenList.h"
#include "QRSystemServices.h"
#include "QRThemeColors.h"
#include "QRThread.h"
#include "QRTimer.h"

#include <cstdio>

namespace {

// A bare pointer that holds no count. The constructor sets it and the destructor clears it, so it
// does not outlive the object.
TGWApplication* gApplication = nullptr;

constexpr TQRFourCC kTypeCharsetTable = 'TRSL';
constexpr int32 kCmdOpenDialogTypes = 1002;
// The scheme colours that become theme colours 0 to 7.
constexpr int32 kThemeSchemeColors[] = {3, 8, 13, 16, 17, 18, 1, 2};

// The start-up ends at the first failure; no alert can be shown yet, so the step and the code
// go to standard error.
void ReportStartFailure(const char* step, int32 code)
{
    std::fprintf(stderr, "Tarvolin: the start-up failed at %s (error 0x%08X)\n", step, uint32(code));
}

// The comparison is strict, so a call exactly kGWSplashTicks after the start leaves the splash for
// the next one. CloseSplash does not touch fSplashTimer, so the timer is not destroyed from inside
// its own callback.
bool SplashTimerCallback(TQRTimer*, void* data)
{
    auto* application = static_cast<TGWApplication*>(data);
    if (application->HasSplash() && QRTickCount() - application->GetSplashStart() > kGWSplashTicks)
        application->CloseSplash();
    return true;
}

} // namespace

// Counts idle steps between two hover refreshes; IdleHandlers raises it and sets it back to 0.
int32 GWIdleCount = 0;

TGWApplication* GetApplication() noexcept
{
    return gApplication;
}

// Gives the caller a counted hold, where GetApplication gives a bare pointer.
void CopyApplication(TQRCountedPtr<TGWApplication>& out)
{
    out = gApplication;
}

// Sets both records of the current application together, so they must not be changed separately.
void SetApplication(TGWApplication* application) noexcept
{
    gApplication = application;
    GWSetCurrentApplication(application);
}

// SetApplication comes last, so an exception from an earlier step leaves the global pointer as it
// was.
TGWApplication::TGWApplication() : fLastLowMemoryAlert(QRTickCount())
{
    fPreferences.settings.newDocumentAtStart = false;
    fPreferences.settings.undoLimit = GetUndoLimit();
    ReadKeyColors();
    TGWClipboard::New(fClipboard);
    SetApplication(this);
}

// Data files close in the reverse of their opening order. The global pointer is cleared only if it
// still names this object, so a later application is not disturbed.
TGWApplication::~TGWApplication()
{
    for (auto it = fDataFiles.rbegin(); it != fDataFiles.rend(); ++it)
        (*it)->Close();
    fDataFiles.clear();
    QRFreeOpenFileRegistry();
    QRFreeFileTypes();
    if (gApplication == this)
        SetApplication(nullptr);
    fPlatformMenu = nullptr;
    DisposeQueue();
}

// Runs one step of the start-up. A failure is reported under the step's name and thrown on, which
// lets Run stop at once.
template <class TWork>
void TGWApplication::StartStep(const char* name, TWork work)
{
    try {
        work();
    } catch (const TQRException& exception) {
        ReportStartFailure(name, exception.GetCode());
        throw;
    } catch (...) {
        ReportStartFailure(name, kQRErrFailed);
        throw;
    }
}

// Returns 1 when a start-up step fails. Returns 0 when CanRun declines, and also after the main
// loop, even one ended by an exception, since that has been reported by then.
int32 TGWApplication::Run()
{
    try {
        // The chain is reset before the data file opens, because OpenDataFile requires its file to
        // end up on that chain.
        StartStep("the resource chain", [] {
            QRResetResourceChain();
            QRInitThreads();
        });
        StartStep("the data file", [this] { OpenDataFile(); });
    } catch (...) {
        return 1;
    }
    if (!CanRun()) {
        QRFreeCharsetTable();
        return 0;
    }
    try {
        StartStep("the memory check", [this] {
            if (CheckMemory(true) != 0)
                throw TQRException(kGWErrLowMemoryAtStart, 0, "gwf/GWApplication", 1256);
        });
        LoadCharsetTable();
        LoadOpenFileTypes();
        // Loaded before the frame window is made, since CreateFrameWindow reads the background
        // flags from the preferences.
        StartStep("the preferences", [this] { LoadPreferences(); });
        ApplyThemeColors();
        StartStep("the frame window", [this] { CreateFrameWindow(); });
        StartStep("the behaviours", [this] { CreateBehaviors(); });
        OpenSplash();
        StartStep("the handlers", [this] { InitHandlers(); });
        StartStep("the menu bar", [this] { InstallMenuBar(); });
        // The second load takes in what ApplyStartupPreferences changed. The flag is cleared only
        // after the save, so a save that throws leaves it set.
        StartStep("the preferences", [this] {
            LoadPreferences();
            ApplyStartupPreferences();
            LoadPreferences();
            if (fPreferencesNeedSaving) {
                SavePreferencesFile();
                fPreferencesNeedSaving = false;
            }
        });
        StartStep("the menu bar", [this] { PostMenuBarCommand(); });
    } catch (...) {
        CloseSplash();
        return 1;
    }
    fRunning = true;
    // An exception that escapes the loop is reported here and goes no further, so TearDown still
    // runs.
    try {
        MainLoop();
    } catch (const TQRException& exception) {
        ReportSafely(&exception);
    } catch (...) {
        ReportSafely(nullptr);
    }
    TearDown();
    return 0;
}

// The order matters: the timer goes first so that its callback cannot run during the rest, and
// Detach lets go of windows and behaviours before Shutdown frees the lists and caches.
void TGWApplication::TearDown()
{
    fSplashTimer.reset();
    CloseSplash();
    RemoveMenuBar();
    Detach();
    Shutdown();
    // The windows closed on the way may have posted.
    DisposeQueue();
    QRFreeCharsetTable();
}

// The file joins fDataFiles only once it is on the chain; on any throw before that the unique_ptr
// frees it.
void TGWApplication::OpenDataFile()
{
    TQRCountedPtr<TQRFileBase> file;
    GetDataFileSpec(file);
    if (!file)
        throw TQRException(kQRErrNotFound);
    auto data = std::make_unique<TQRResourceFile>(file.Get(), false, false);
    // The file's own open error is preferred; kQRErrCannotOpen stands in when that is 0.
    if (!data->IsOnChain())
        throw TQRException(data->GetOpenError() ? data->GetOpenError() : kQRErrCannotOpen);
    data->KeepWholeFile();
    fDataFiles.push_back(std::move(data));
}

// The table is optional: if it cannot be found the start-up goes on without it. The hold taken by
// QRGetResource is released after loading.
void TGWApplication::LoadCharsetTable()
{
    TQRResource* table = nullptr;
    if (QRGetResource(kTypeCharsetTable, kQRCharsetTableID, &table, true) != kQRNoError || !table)
        return;
    QRLoadCharsetTable(table->data, table->size);
    table->Release();
}

// Runs early in Run and again from InitHandlers. A failure is swallowed, so it does not stop the
// start-up.
void TGWApplication::LoadOpenFileTypes()
{
    try {
        GetOpenFileTypes(kCmdOpenDialogTypes, QRGetFileTypes());
    } catch (const TQRException&) {
    }
}

// The position in the table is the theme colour and the entry is the scheme colour: theme colour 0
// takes scheme colour 3, and theme colour 7 takes scheme colour 2.
void TGWApplication::ApplyThemeColors()
{
    for (int32 i = 0; i < int32(std::size(kThemeSchemeColors)); ++i)
        QRSetThemeColor(i, QRGlobalColorScheme.GetColor(kThemeSchemeColors[i]));
}

// In the windowed case success is judged by the global QRFrameWindow. In the full-screen case the
// returned client is kept in fFrameClient, and the layer window is built on it.
void TGWApplication::CreateFrameWindow()
{
    TQRString255 name;
    GetAppString(1, name);
    if (!fFullScreen) {
        QRCreateFrameWindow(name, false);
        if (!QRFrameWindow)
            throw TQRException(kQRErrNoMemory);
        return;
    }
    QREnumerateScreens();
    fFrameClient.reset(QRCreateFrameWindow(name, true));
    if (!fFrameClient)
        throw TQRException(kQRErrNoMemory);
    // Window arrangement compares later screen sizes with the client's first one.
    TQRRect client;
    fFrameClient->GetContentRect(client);
    fScreenSize.Set(client.right - client.left, client.bottom - client.top);
    GWFrameworkServices().CreateLayerWindow(fFrameClient.get(), fPreferences.uiFlags.GetBackgroundFlags());
}

// Either factory may answer null, and that behaviour is then left out. Detach later takes out the
// same two by their IDs.
void TGWApplication::CreateBehaviors()
{
    QRInitCursorCache();
    RegisterInterfaceFonts();
    if (std::unique_ptr<TGWBehavior> tips = GWFrameworkServices().NewToolTipBehavior())
        AddBehavior(std::move(tips));
    if (std::unique_ptr<TGWBehavior> keys = GWFrameworkServices().NewToolbarKeysBehavior())
        AddBehavior(std::move(keys));
}

// The splash is a nicety: a failure to load or show it closes whatever exists and the start-up
// continues. The timer is made only once the splash is up.
void TGWApplication::OpenSplash()
{
    try {
        TGWPartRegistry::LoadPart(kGWTypeWindow, GetSplashID(false), &fSplashWindow, false);
        if (!fSplashWindow)
            return;
        PrepareAboutBox(*fSplashWindow.Get());
        GWFrameworkServices().ShowSplash(*fSplashWindow.Get());
    } catch (const TQRException&) {
        CloseSplash();
        return;
    }
    fSplashStart = QRTickCount();
    fSplashTimer = std::make_unique<TQRTimer>(kGWSplashTicks, SplashTimerCallback, this);
}

// May be called repeatedly, and without a splash. The pointer is moved out of the member first, so
// a nested call finds no splash, while the local hold keeps the window alive through Detach.
void TGWApplication::CloseSplash()
{
    if (TQRCountedPtr<TGWLeafPart> splash = std::move(fSplashWindow)) {
        GWFrameworkServices().CloseSplash(*splash.Get());
        splash->Detach();
    }
    QRPurgeUIImageCache(0, kQRCacheAllGroups, false);
}

void TGWApplication::PrepareAboutBox(TGWLeafPart& window)
{
    TQRString255 version;
    GetVersionString(version);
    SetPartText(&window, kGWPartVersion, version);
}

// A null window means the splash. If there is no splash, or no part has this ID, nothing happens.
void TGWApplication::SetPartText(TGWLeafPart* window, TQRFourCC partID, const TQRString& text)
{
    TGWLeafPart* in = window ? window : fSplashWindow.Get();
    if (IGWPart* part = in ? in->FindPartByID(partID) : nullptr)
        part->SetValue(&text, kGWTypeString, true, false);
}

void TGWApplication::SetPartNumber(TGWLeafPart* window, TQRFourCC partID, int32 number)
{
    TGWLeafPart* in = window ? window : fSplashWindow.Get();
    if (IGWPart* part = in ? in->FindPartByID(partID) : nullptr)
        part->SetValue(&number, kGWTypeLong, true, false);
}

void TGWApplication::InitHandlers()
{
    // The application is the end of the handler chain; the idle loops walk that chain until they
    // reach null.
    SetNextHandler(nullptr);
    LoadOpenFileTypes();
    // Added only when no behaviour has this ID yet, so an earlier one stays in place.
    if (!FindBehavior(kGWWindowMenuBehaviorID))
        AddBehavior(std::make_unique<TGWWindowMenuBehavior>(*this, kGWWindowMenuID));
}

void TGWApplication::MainLoop()
{
    fCommandDepth = 0;
    if (WantsNewDocumentAtStart()) {
        CloseSplash();
        // Posted, not run here, so the new document is made inside the event loop, after the
        // application has become active.
        PostCommand(std::make_unique<TGWNewDocumentCommand>(kGWCmdNewFirst));
    }
    SetActive(true, true);
    EventLoop();
    SetActive(false, true);
}

void TGWApplication::EventLoop()
{
    fIdleState = 0;
    // The loop watches fQuitFlag, so setting that flag is what ends it.
    QRRunEventLoop(EventCallback, this, &fQuitFlag, nullptr);
}

void TGWApplication::Detach()
{
    // These locals keep the two removed behaviours alive until the function ends, past
    // TGWOwner::Detach and the clearing of the target.
    std::unique_ptr<TGWBehavior> tips, keys;
    if (TGWBehavior* behavior = FindBehavior(kGWToolTipBehaviorID))
        tips = RemoveBehavior(behavior);
    if (TGWBehavior* behavior = FindBehavior(kGWToolbarKeysBehaviorID))
        keys = RemoveBehavior(behavior);
    TGWOwner::Detach();
    SetCurrentTarget(nullptr);
    fTrackedWindow = nullptr;
}

// The layer window was created on the frame client, so it is destroyed first, well before
// fFrameClient is reset.
void TGWApplication::Shutdown()
{
    if (fFullScreen)
        GWFrameworkServices().DestroyLayerWindow();
    QRFreeCursorCache();
    TGWBody::ForgetKeptSkins();
    QRFreeUIImageCache();
    GWFrameworkServices().FreeMenuItemGlobals();
    GWFrameworkServices().FreeWindowLists();
    QRFreeMenus();
    QRFreeGraphicsCaches();
    fFrameClient.reset();
    QRFreeScreenList();
    QRFreeWindowList();
    GWReleaseOpenDocuments();
    QRFreeApplicationPath();
    QRFreeFontList();
    GWFreeExecutableFile();
}

void TGWApplication::ShowPreferences() {}

void TGWApplication::LoadDialog()
{
    TQRCountedPtr<TGWLeafPart> dialog;
    TGWPartRegistry::LoadPart(kGWTypeDialog, GetSplashID(true), &dialog, false);
    if (!dialog)
        return;
    // Declared after the counted pointer, so it ends first, while dialog still holds the part.
    TGWDetachScope release(*dialog.Get());
    PrepareAboutBox(*dialog.Get());
    GWFrameworkServices().RunModalDialog(*dialog.Get());
}

void TGWApplication::UpdateAllWindows()
{
    GWFrameworkServices().UpdateAllWindows();
}

// True means the message was used up here. A sender that is null or no leaf part fails the cast
// and goes to TGWOwner.
bool TGWApplication::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // Every activated part's message reaches the application as this one; only the minimize
    // button's minimizes the frame.
    auto* part = dynamic_cast<TGWLeafPart*>(sender);
    if (type == kGWMsgMinimizeFrame && part && part->GetID() == kGWMinimizeButtonID) {
        QRMinimizeFrameWindow();
        return true;
    }
    return TGWOwner::HandleMessage(type, sender, data);
}

// Answers an empty string for any index; CreateFrameWindow asks for index 1 as the window's name.
void TGWApplication::GetAppString(int32, TQRString& out)
{
    out.SetByteLength(0);
}

void TGWApplication::GetVersion(int32& major, int32& minor, int32& fix, uint8& stage, int32& build)
{
    QRGetApplicationVersion(major, minor, fix, stage, build);
}

// A fix number of 0 is left out: 2, 1, 0 gives "2.1" and 2, 1, 3 gives "2.1.3". Stage and build
// are read but not shown.
void TGWApplication::GetVersionString(TQRString& out)
{
    int32 major = 0, minor = 0, fix = 0, build = 0;
    uint8 stage = 0;
    GetVersion(major, minor, fix, stage, build);
    TQRString15 number;
    out.SetByteLength(0);
    number.AssignNumber(major);
    out.Append(number);
    out.AppendChar('.');
    number.AssignNumber(minor);
    out.Append(number);
    if (fix != 0) {
        out.AppendChar('.');
        number.AssignNumber(fix);
        out.Append(number);
    }
}

void TGWApplication::GetDefaultWindowBounds(TQRRect& out)
{
    // The sides measure 640 (660 - 20) and 510 (530 - 20).
    out = {20, 20, 660, 530};
}

// The default target, current target and current owner are cleared before the last local hold is
// dropped, so they do not point at a destroyed application. A factory that delivers nothing gives
// status 1.
int32 GWApplicationMainRun(TGWApplicationFactory factory)
{
    TQRCountedPtr<TGWApplication> application;
    factory(application);
    if (!application)
        return 1;
    SetDefaultTarget(application.Get());
    SetCurrentOwner(application.Get());
    QRMemMgr::AllocateReserve();
    int32 status = application->Run();
    SetDefaultTarget(nullptr);
    SetCurrentTarget(nullptr);
    SetCurrentOwner(nullptr);
    application->ReleaseClipboard();
    application = nullptr;
    return status;
}
