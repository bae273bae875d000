// What the visual editor asks of the windows that serve every open editor at once (the part
// editor window, the part palette, the font palette), of its hierarchy window and of the
// Part ID dialog. The editor reaches them only through these interfaces: each answers
// nothing here, and the items that build those windows install the real ones.
#pragma once

#include "GWLeafPart.h"
#include "QRArray.h"
#include "QRCountedPtr.h"

class IGWHandler;
class TGWWindoidPart;
class TQRFontSpec;
class TVLWindowPartEditorInterface;

// Message an editor broadcasts to its listeners; its hierarchy window answers by writing
// itself (an IVLPartHierarchyView*) into the out pointer that comes as the data.
constexpr int32 kVLMsgFindHierarchy = 20003;

// The hierarchy window of one editor, as the editor drives it.
class IVLPartHierarchyView {
public:
    // The window itself: listeners, title, bounds, showing and closing.
    virtual TGWWindoidPart& GetWindoid() = 0;
    // Rebuilds the rows from the tree; null shows nothing.
    virtual void ShowTree(TGWLeafPart* root) = 0;
    // The collapsed nodes, kept across a rebuild.
    virtual void GetCollapsed(TQRPtrArray<TGWLeafPart>& out) = 0;
    virtual void SetCollapsed(const TQRPtrArray<TGWLeafPart>& list) = 0;
    virtual void ClearSelection() = 0;
    // The part goes into the window's own selection, or out of it when it is there.
    virtual void ToggleSelection(TGWLeafPart* part) = 0;

protected:
    ~IVLPartHierarchyView() = default;
};

// The part editor window with the property panel of an editor's part.
class TVLPartEditorWindowService {
public:
    virtual ~TVLPartEditorWindowService() = default;
    // Builds the window when there is none, and shows it.
    virtual void Show() {}
    virtual bool IsShown() { return false; }
    // The panel of the part for the editor in the shown window, or in a new one.
    virtual void ShowPanelFor(TGWLeafPart* part, TVLWindowPartEditorInterface& editor)
    {
        (void)part;
        (void)editor;
    }
    // The shown window reloads its panel from the part it shows.
    virtual void ReloadPanel() {}
    // The shown window lets go of its panel (its editor went inactive).
    virtual void DropPanel() {}
    // The shown window forgets the editor (it is closing).
    virtual void ForgetEditor(TVLWindowPartEditorInterface& editor) { (void)editor; }
};

// The part palette, from which parts are dragged into editors.
class TVLPartPaletteService {
public:
    virtual ~TVLPartPaletteService() = default;
    // Builds the palette when there is none; with toggle a visible palette hides, else it
    // shows.
    virtual void Show(bool toggle) { (void)toggle; }
    virtual bool IsVisible() { return false; }
};

// The font palette, whose font choice the editor applies to its selection.
class TVLFontPaletteService {
public:
    virtual ~TVLFontPaletteService() = default;
    // Builds the palette (the editor listening to it) when there is none, and shows it.
    virtual void Show(TVLWindowPartEditorInterface& editor) { (void)editor; }
    // The shown palette's handler, null when it is hidden or missing.
    virtual IGWHandler* GetShown() { return nullptr; }
    // The shown palette displays the style of the editor's selection, and serves that editor.
    virtual void ShowStyle(IGWHandler& editor, const TQRFontSpec& style)
    {
        (void)editor;
        (void)style;
    }
    // Whether the palette's font is for the editor: it shows that editor's selection.
    virtual bool Serves(IGWHandler& editor)
    {
        (void)editor;
        return true;
    }
    // The editor no longer listens to the palette.
    virtual void RemoveListener(TVLWindowPartEditorInterface& editor) { (void)editor; }
};

// Makes the hierarchy windows of the editors.
class TVLHierarchyService {
public:
    virtual ~TVLHierarchyService() = default;
    // A new, hidden hierarchy window; null when none can be made.
    virtual IVLPartHierarchyView* Open() { return nullptr; }
};

// The Part ID dialog.
class TVLPartIDService {
public:
    virtual ~TVLPartIDService() = default;
    // The id the user gives, offered the ids of the tree; false (id left as it was) when
    // cancelled.
    virtual bool AskPartID(TGWLeafPart& root, TQRFourCC& id)
    {
        (void)root;
        (void)id;
        return false;
    }
};

// The service in force: the installed one, else one that answers nothing. Defined for the five
// services above.
template <class TService>
TService& VLService() noexcept;
// Installs the service (null: back to none); the caller keeps it alive while it is installed.
template <class TService>
void VLInstallService(TService* service) noexcept;
