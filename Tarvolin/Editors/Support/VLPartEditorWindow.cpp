/*
 * Runs the single window that shows a property panel for one selected part and sends its changes
 * to that part's editor as commands. ShowEditorForPart picks a descriptor by class, builds a
 * panel, puts it in the holder and loads it from the part; Apply goes the other way and posts a
 * command to the editor. The panel, target, editor and access object belong together and are
 * dropped together by ClearEditor or Detach. Visual editors reach the window through the service
 * object, and gWindow holds it from first use until the program closes it.
 */
#include "VLPartEditorWindow.h"

#include "GWApplication.h"
#include "GWCheckboxPart.h"
#include "GWDesktopWindow.h"
#include "GWFrameworkServices.h"
#include "GWMessages.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "QRException.h"
#include "QRResourceChain.h"
#include "VLDocument.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"
#include "VLPartEditorServices.h"
#include "VLPartLookup.h"
#include "VLPreferences.h"
#include "VLPropertyEditorAccess.h"
#include "VLPropertyPanel.h"
#include "VLWindowPartEditor.h"
#include "VLWindowPartEditorDescriptor.h"

#include <new>

namespace {

constexpr const char* kSource = "Editors\\Support\\VLPartEditorWindow";

TQRCountedPtr<TVLPartEditorWindow> gWindow;

// The chain the program's own windows load with: the one the editor's document recorded for
// its dialogs, never the document's file that an editor of a part tree puts at the head.
TQRResourceFile* ProgramChainOf(TVLWindowPartEditorInterface* editor)
{
    // The way leads from the editor to its owning document and on to that one's parent document; a
    // break at any step falls back to the current head of the chain.
    auto* owner = editor ? dynamic_cast<TGWDocument*>(editor->GetOwner()) : nullptr;
    auto* document = owner ? dynamic_cast<TVLDocument*>(owner->GetParentOwner()) : nullptr;
    if (document && document->GetWindow())
        return document->GetWindow()->GetDataChain();
    return QRGetResourceChainHead();
}

TVLPluginDescriptor* DescriptorFor(TGWLeafPart& part)
{
    // A class without a descriptor of its own gets the general one for containers or for leaves.
    // The result is null when that is not registered either.
    if (TVLPluginDescriptor* own = VLFindPluginDescriptor(part.GetClassName()))
        return own;
    return VLFindPluginDescriptor(part.IsContainer() ? "TGWNodePart" : "TGWLeafPart");
}

// Raises the flag while a panel is being filled, and lowers it on every exit, exceptions included.
// HandleMessage reads it to tell filling from a user's change.
class TUpdatingScope {
public:
    explicit TUpdatingScope(uint8& flag) noexcept : fFlag(flag) { fFlag = 1; }
    ~TUpdatingScope() { fFlag = 0; }
    TUpdatingScope(const TUpdatingScope&) = delete;
    TUpdatingScope& operator=(const TUpdatingScope&) = delete;

private:
    uint8& fFlag;
};

// The part editor window as the visual editors reach it.
class TWindowService final : public TVLPartEditorWindowService {
public:
    void Show() override { VLShowPartEditorWindow(); }
    bool IsShown() override { return VLGetShownPartEditorWindow() != nullptr; }
    void ShowPanelFor(TGWLeafPart* part, TVLWindowPartEditorInterface& editor) override
    {
        TVLPartEditorWindow* window = VLGetShownPartEditorWindow();
        if (!window)
            window = VLShowPartEditorWindow();
        if (window)
            window->ShowEditorForPart(part, &editor);
    }
    void ReloadPanel() override
    {
        if (TVLPartEditorWindow* window = VLGetShownPartEditorWindow())
            window->ReloadPanel();
    }
    void DropPanel() override
    {
        // Tests gWindow and not the shown window: a hidden window still holds its panel and
        // editor, and must let go of them too.
        if (gWindow)
            gWindow->ClearEditor();
    }
    void ForgetEditor(TVLWindowPartEditorInterface& editor) override
    {
        if (gWindow)
            gWindow->ForgetEditor(&editor);
    }
};

TWindowService gService;

} // namespace

// ---- The detach command -------------------------------------------------------------------------

TVLDetachPartCommand::TVLDetachPartCommand(TGWCommandHandler* owner, TGWLeafPart& part)
    : TGWCommand(kVLCmdDetachPart, owner, false, false, nullptr), fPart(&part)
{
}

// A queue dropped at quit deletes the command without running it: the panel is detached all
// the same, or it would keep itself alive.
TVLDetachPartCommand::~TVLDetachPartCommand()
{
    if (!fDone)
        fPart->Detach();
}

void TVLDetachPartCommand::Do()
{
    // Set before the call, so that the destructor does not detach a second time, even when Detach
    // throws.
    fDone = true;
    fPart->Detach();
}

// ---- The window ---------------------------------------------------------------------------------

TVLPartEditorWindow::TVLPartEditorWindow()
{
    const TVLPreferencesRecord* preferences = VLGetPreferences();
    // Without a preferences record auto-apply starts switched off.
    fAutoApply = preferences && preferences->partEditorAutoApply ? 1 : 0;
}

TVLPartEditorWindow::~TVLPartEditorWindow() = default;

void TVLPartEditorWindow::Create(TQRCountedPtr<TVLPartEditorWindow>& out)
{
    auto* window = new (std::nothrow) TVLPartEditorWindow;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLPartEditorWindow::GetClassName() const
{
    return kVLPartEditorWindowClassName;
}

void TVLPartEditorWindow::AfterRead(TQRStream& stream)
{
    TGWDrawerPart::AfterRead(stream);
    fHolder = VLRequiredPart<TGWNodePart>(*this, kVLPartPanelHolderID, kSource, 114);
    fName = VLRequiredPart<TGWStaticTextPart>(*this, kVLPartNameID, kSource, 116);
    fInfo = VLRequiredPart<TGWStaticTextPart>(*this, kVLPartInfoID, kSource, 118);
    fAutoApplyBox = VLRequiredPart<TGWCheckboxPart>(*this, kVLAutoApplyID, kSource, 120);
    fAutoApplyBox->SetBoolValue(fAutoApply != 0, true);
}

bool TVLPartEditorWindow::ShowEditorForPart(TGWLeafPart* part, TVLWindowPartEditorInterface* editor)
{
    if (!part)
        return false;
    // The same part with the same editor keeps its panel and only reloads the values, which
    // replaces entries not yet applied.
    if (part == fTarget.Get() && editor == fEditor.Get()) {
        ReloadPanel();
        return false;
    }
    TVLPluginDescriptor* descriptor = DescriptorFor(*part);
    if (!descriptor) {
        ClearEditor();
        return false;
    }
    // The new panel is built before the old one is cleared, so a failure in NewPanel, or an empty
    // result, leaves the old panel in place. A part with no descriptor, by contrast, empties the
    // window above.
    try {
        TQRCountedPtr<TVLPartEditorPlugin> panel;
        {
            // The panel's groups are the program's: from its data file, read by the plain reader.
            RestoreResourceChainTop chain(ProgramChainOf(editor));
            // Both scopes cover only the building of the panel; clearing the old one and loading
            // the part come after they have ended.
            TGWReaderFactoryScope reader(nullptr);
            descriptor->NewPanel(1, panel);
        }
        if (!panel)
            return false;
        ClearEditor();
        SetPanel(panel.Get());
        fTarget = part;
        fEditor = editor;
        // ClearEditor has already taken the old access object away from the old panel. The new
        // panel gets a plain pointer, so fAccess must live as long as the panel may use it.
        fAccess = editor ? std::make_unique<TVLPropertyEditorAccess>(*editor) : nullptr;
        panel->SetEditor(fAccess.get());
        // Stays raised to the end of the try block, so control messages sent while the values go
        // in do not trigger an automatic Apply.
        TUpdatingScope updating(fUpdating);
        panel->LoadFromPart(*part);
        fName->SetText(part->GetRegistryName());
        TQRHeapString text;
        descriptor->GetPartText(*part, text);
        fInfo->SetText(text);
    } catch (const TQRException&) {
        // The previous content stays.
    }
    return false;
}

void TVLPartEditorWindow::LoadPanel()
{
    if (!fPanel || !fTarget)
        return;
    // Revert and reload also write into the controls, and with auto-apply on each change would
    // otherwise post a command.
    TUpdatingScope updating(fUpdating);
    fPanel->LoadFromPart(*fTarget.Get());
}

void TVLPartEditorWindow::ReloadPanel()
{
    LoadPanel();
}

void TVLPartEditorWindow::SetPanel(TVLPartEditorPlugin* panel)
{
    fHolder->AddChild(panel);
    fPanel = panel;
    panel->InvalidateAll();
}

void TVLPartEditorWindow::ClearEditor()
{
    if (fHolder && fHolder->GetChildCount() > 0) {
        // The counted local keeps the panel alive once it has left the holder, until it is
        // detached or handed to the command. The detaching is posted because the call may come
        // from an event that one of the panel's own controls is still handling.
        TQRCountedPtr<TGWLeafPart> child(fHolder->GetChildAt(0));
        child->InvalidateAll();
        child->RemoveFromParent();
        // Without an application no event is under way, and a panel left attached would keep
        // itself alive.
        if (TGWApplication* application = GetApplication())
            application->PostCommand(std::make_unique<TVLDetachPartCommand>(this, *child.Get()));
        else
            child->Detach();
    }
    if (fName)
        fName->SetText(TQRHeapString());
    if (fInfo)
        fInfo->SetText(TQRHeapString());
    // The panel holds a plain pointer to the access object, so it is told to forget it before
    // fAccess is released below.
    if (fPanel)
        fPanel->SetEditor(nullptr);
    fPanel = nullptr;
    fTarget = nullptr;
    fEditor = nullptr;
    fAccess = nullptr;
}

void TVLPartEditorWindow::ForgetEditor(TVLWindowPartEditorInterface* editor)
{
    // Another editor's closing leaves the panel alone; only the editor shown here empties the
    // window.
    if (editor && editor == fEditor.Get())
        ClearEditor();
}

void TVLPartEditorWindow::Apply()
{
    if (!fPanel || !fTarget || !fEditor)
        return;
    // Invalidated before and after the command is made, which covers both areas should that step
    // alter the part's extent.
    fTarget->InvalidateAll();
    std::unique_ptr<TVLPropertyCommand> command;
    fPanel->MakePropertyCommand(*fTarget.Get(), fEditor.Get(), command);
    fTarget->InvalidateAll();
    // The panel may give no command, and then nothing is posted to the editor.
    if (!command)
        return;
    // Must come before the post, since the move leaves the local pointer empty.
    command->SetEditor(fEditor.Get());
    fEditor->PostCommand(std::move(command));
}

void TVLPartEditorWindow::AutoApplyChanged()
{
    // Kept in the window for HandleMessage and in the preferences, from which the constructor
    // takes it for the next window.
    fAutoApply = fAutoApplyBox->GetBoolValue() ? 1 : 0;
    if (TVLPreferencesRecord* preferences = VLGetPreferences())
        preferences->partEditorAutoApply = fAutoApply != 0;
}

bool TVLPartEditorWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    // A query answered in place: data points to the caller's editor pointer, which receives the
    // editor shown, or null when there is none. It counts as handled even without data.
    if (type == kVLMsgShownPartEditor) {
        if (data)
            *static_cast<TVLWindowPartEditorInterface**>(data) = fEditor.Get();
        return true;
    }
    auto* part = dynamic_cast<TGWLeafPart*>(sender);
    // The order of the tests matters: the auto-apply box and the two buttons are singled out
    // first, so ticking the box or reverting does not itself apply. Any other control applies only
    // with auto-apply on and no filling under way. The window's own activation is left to the base
    // class.
    if (type == kGWMsgActivated && part && part != this) {
        if (part == fAutoApplyBox.Get()) {
            AutoApplyChanged();
        } else if (part->GetID() == kVLRevertButtonID) {
            LoadPanel();
        } else if (part->GetID() == kVLApplyButtonID) {
            Apply();
        } else if (fAutoApply && !fUpdating) {
            Apply();
        }
        return true;
    }
    return TGWDrawerPart::HandleMessage(type, sender, data);
}

void TVLPartEditorWindow::Detach()
{
    // The same order as in ClearEditor: the panel lets go of the access object first, then the
    // object is released.
    if (fPanel)
        fPanel->SetEditor(nullptr);
    fPanel = nullptr;
    fTarget = nullptr;
    fEditor = nullptr;
    fAccess = nullptr;
    fHolder = nullptr;
    fName = nullptr;
    fInfo = nullptr;
    fAutoApplyBox = nullptr;
    TGWDrawerPart::Detach();
}

// ---- The program's window -----------------------------------------------------------------------

void OpenPartEditorWindow(TQRCountedPtr<TVLPartEditorWindow>& out)
{
    VLLoadOwnPart(kVLPartEditorWindowClassName, kGWTypeWindow, kVLPartEditorWindowID, out, kSource, __LINE__);
}

TVLPartEditorWindow* VLShowPartEditorWindow()
{
    // Three cases: no window yet, so one is loaded and docked; a hidden one, which is shown again
    // where it is; a shown one, which is returned unchanged.
    if (!gWindow) {
        TQRCountedPtr<TVLPartEditorWindow> window;
        OpenPartEditorWindow(window);
        VLShowDocked(*window.Get(), kVLPartEditorWindowDockSide, true);
        // Stored only after loading and docking have succeeded; if either throws, gWindow stays
        // empty and the next call starts afresh.
        gWindow = window;
    } else if (!gWindow->IsShownFlag()) {
        gWindow->SetShown(true, true);
    }
    return gWindow.Get();
}

void VLShowDocked(TGWDrawerPart& drawer, int32 side, bool fill)
{
    // Shown before it docks: showing a docked drawer toggles it.
    drawer.Show(true, false);
    // Without a layer window there is nothing to dock to, and the drawer just stays shown.
    if (!GWGetLayerWindow())
        return;
    drawer.AllowDockAt(side);
    drawer.Dock(side);
    // Our free state keeps the frame the dock gave.
    drawer.SetFill(fill);
    drawer.SetState(kGWDrawerFree);
    drawer.ReapplyState();
    TQRRect frame;
    drawer.GetFrameRect(frame);
    // Measured after the state is reapplied, so the docked size matches the frame the drawer ended
    // up with.
    drawer.SetDockedSize({frame.Width(), frame.Height()});
}

TVLPartEditorWindow* VLGetShownPartEditorWindow() noexcept
{
    return gWindow && gWindow->IsShownFlag() ? gWindow.Get() : nullptr;
}

void VLClosePartEditorWindow() noexcept
{
    // Taken out of gWindow first, so code that asks for the window while it is closing finds none.
    TQRCountedPtr<TVLPartEditorWindow> window(std::move(gWindow));
    if (!window)
        return;
    // The panel goes with the window's tree, at once: at quit no queue runs after this.
    try {
        // If Destroy throws, the window is at least detached, and the exception does not leave
        // this noexcept function.
        window->Destroy();
    } catch (const TQRException&) {
        window->Detach();
    }
}

void VLInstallPartEditorWindow()
{
    // Makes the window reachable for the visual editors and enters its closing among the quit
    // steps; the window itself is not built until someone shows it.
    VLInstallService<TVLPartEditorWindowService>(&gService);
    VLPartEditorQuitSteps().closePartEditorWindow = VLClosePartEditorWindow;
}

void VLRegisterPartEditorWindow()
{
    GWRegisterPart<TVLPartEditorWindow>(kVLPartEditorWindowClassName, false);
}
