// The part editor window: one drawer for the whole program, docked at the right of the desktop,
// that shows the property panel of one part of one visual editor and turns the panel's edits
// into undoable property commands of that editor, at Apply or, with auto-apply, at every change.
#pragma once

#include "GWCommand.h"
#include "GWDrawerPart.h"

#include <memory>

class TGWCheckboxPart;
class TGWNodePart;
class TGWStaticTextPart;
class TVLPartEditorPlugin;
class TVLPropertyEditorAccess;
class TVLWindowPartEditorInterface;

constexpr int16 kVLPartEditorWindowID = 12004;
constexpr int32 kVLCmdDetachPart = 31011;
// Anyone asks which editor the window shows: the editor is written into the data, a
// TVLWindowPartEditorInterface** (null when none).
constexpr int32 kVLMsgShownPartEditor = 20016;
// The side of the layer window the window docks at.
constexpr int32 kVLPartEditorWindowDockSide = 4;

constexpr TQRFourCC kVLPartPanelHolderID = 'IntL';
constexpr TQRFourCC kVLPartNameID = 'PNam';
constexpr TQRFourCC kVLPartInfoID = 'PInf';
constexpr TQRFourCC kVLAutoApplyID = 'AApl';
constexpr TQRFourCC kVLApplyButtonID = 'AppI';
constexpr TQRFourCC kVLRevertButtonID = 'RvrI';

// Detaches a panel the window let go of after the current event, when its controls are no
// longer in use. Not undoable.
class TVLDetachPartCommand final : public TGWCommand {
public:
    TVLDetachPartCommand(TGWCommandHandler* owner, TGWLeafPart& part);
    ~TVLDetachPartCommand() override;
    void Do() override;
    TGWLeafPart* GetPart() const noexcept { return fPart.Get(); }

private:
    TQRCountedPtr<TGWLeafPart> fPart;
    bool fDone = false;
};

class TVLPartEditorWindow : public TGWDrawerPart {
public:
    // Auto-apply from the program preference.
    TVLPartEditorWindow();
    ~TVLPartEditorWindow() override;
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TVLPartEditorWindow>& out);

    const char* GetClassName() const override;
    // The sub-parts by id; a missing one throws 0x80010005. The checkbox shows auto-apply.
    void AfterRead(TQRStream& stream) override;

    // The panel of the part's plug-in (or the container or leaf panel) for the editor; the
    // same part of the same editor only reloads. A panel that cannot be built leaves what was
    // shown; no plug-in at all clears the window. Always false.
    bool ShowEditorForPart(TGWLeafPart* part, TVLWindowPartEditorInterface* editor);
    // The controls from the shown part again.
    void ReloadPanel();
    void SetPanel(TVLPartEditorPlugin* panel);
    // The panel leaves the window (detached after the current event); nothing shown.
    void ClearEditor();
    void ForgetEditor(TVLWindowPartEditorInterface* editor);
    // The panel's values as a property command, posted to the editor, which performs it and
    // keeps it for undo. Nothing without a panel or when the panel refuses its values.
    void Apply();

    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // The panel is let go with the window.
    void Detach() override;

    TVLPartEditorPlugin* GetPanel() const noexcept { return fPanel.Get(); }
    TGWLeafPart* GetTarget() const noexcept { return fTarget.Get(); }
    TVLWindowPartEditorInterface* GetEditor() const noexcept { return fEditor.Get(); }
    bool IsAutoApply() const noexcept { return fAutoApply != 0; }
    bool IsUpdating() const noexcept { return fUpdating != 0; }
    TGWStaticTextPart* GetNameText() const noexcept { return fName.Get(); }
    TGWStaticTextPart* GetInfoText() const noexcept { return fInfo.Get(); }
    TGWCheckboxPart* GetAutoApplyBox() const noexcept { return fAutoApplyBox.Get(); }
    TGWNodePart* GetPanelHolder() const noexcept { return fHolder.Get(); }

private:
    // The panel's controls from the target, the updating flag set meanwhile (cleared also
    // when the load throws).
    void LoadPanel();
    void AutoApplyChanged();

    uint8 fUpdating = 0;
    uint8 fAutoApply = 0;
    TQRCountedPtr<TGWNodePart> fHolder;
    TQRCountedPtr<TGWStaticTextPart> fName;
    TQRCountedPtr<TGWStaticTextPart> fInfo;
    TQRCountedPtr<TGWCheckboxPart> fAutoApplyBox;
    TQRCountedPtr<TVLPartEditorPlugin> fPanel;
    TQRCountedPtr<TGWLeafPart> fTarget;
    TQRCountedPtr<TVLWindowPartEditorInterface> fEditor;
    // What the panel sees of the editor, for the panel's life.
    std::unique_ptr<TVLPropertyEditorAccess> fAccess;
};

// 'Wind' 12004 with the window's own class switched on; 0x80010005 when it makes no such window.
void OpenPartEditorWindow(TQRCountedPtr<TVLPartEditorWindow>& out);
// The program's window, built, docked at the right and as high as the usable desktop when there
// is none yet, and shown.
TVLPartEditorWindow* VLShowPartEditorWindow();
// Shows a support drawer docked at the side, in the free state at the frame the dock gave it;
// with fill as high or wide as the usable desktop. Undocked without a layer window.
void VLShowDocked(TGWDrawerPart& drawer, int32 side, bool fill);
// The program's window when it exists and is shown, else null.
TVLPartEditorWindow* VLGetShownPartEditorWindow() noexcept;
// The window the visual editors use, and its closing at quit.
void VLInstallPartEditorWindow();
// Closes the program's window and forgets it.
void VLClosePartEditorWindow() noexcept;
// The class's own registrar (not creatable); its substitute follows it.
void VLRegisterPartEditorWindow();
