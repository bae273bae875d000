// The fixture of the visual part editor's tests: a resource file with one tree opened in the
// headless program, with fake support windows that record what the editor asks of them.
#pragma once

#include "VLEditorProgramFixture.h"

#include "editors/VLPartTreeSupport.h"

#include "GWApplication.h"
#include "GWMenu.h"
#include "GWMenuBar.h"
#include "QRMenuBase.h"
#include "GWWindoidPart.h"
#include "QRMemMgr.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"
#include "VLPartEditorServices.h"
#include "VLWindowPartEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace VLPartEditorTest {

using namespace VLDocumentTest;
using VLPartTreeTest::BuildTree;
using VLPartTreeTest::TPartSpec;

// Open writes the resource under this id and looks it up again with the same id.
constexpr int16 kTreeID = 500;

// The hierarchy window of one editor, recording what the editor asks of it.
class TFakeHierarchy final : public TGWWindoidPart, public IVLPartHierarchyView {
public:
    TGWWindoidPart& GetWindoid() override { return *this; }
    // The count tells a second showing of the same root from no call at all, which the pointer
    // alone could not.
    void ShowTree(TGWLeafPart* root) override
    {
        shownRoot = root;
        ++treesShown;
    }
    void GetCollapsed(TQRPtrArray<TGWLeafPart>& out) override { out.Assign(collapsed); }
    // What the editor stores here is what GetCollapsed hands back later. A test can also fill the
    // list beforehand to play a user who has folded parts.
    void SetCollapsed(const TQRPtrArray<TGWLeafPart>& list) override
    {
        collapsed.Assign(list);
        ++collapsedSet;
    }
    void ClearSelection() override { selected.clear(); }
    // Keeps the parts in the order they were selected, and a second toggle removes the part:
    // toggling A, B, A leaves only B.
    void ToggleSelection(TGWLeafPart* part) override
    {
        auto found = std::find(selected.begin(), selected.end(), part);
        if (found == selected.end())
            selected.push_back(part);
        else
            selected.erase(found);
    }
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        // The answer is written through data, which must point to an IVLPartHierarchyView pointer.
        // Once closed, the message still counts as handled but data stays untouched, so the asker
        // keeps its initial value.
        if (type == kVLMsgFindHierarchy) {
            if (!closed)
                *static_cast<IVLPartHierarchyView**>(data) = this;
            return true;
        }
        return TGWWindoidPart::HandleMessage(type, sender, data);
    }
    void Close() override
    {
        // Set before the base class closes, so a search that arrives during the closing already
        // finds no hierarchy.
        closed = true;
        TGWWindoidPart::Close();
    }

    // The root and the selected parts are borrowed pointers that keep nothing alive. Compare them
    // while the tree exists.
    TGWLeafPart* shownRoot = nullptr;
    int32 treesShown = 0;
    int32 collapsedSet = 0;
    TQRPtrArray<TGWLeafPart> collapsed;
    std::vector<TGWLeafPart*> selected;
    bool closed = false;
};

// Every support window at once, recording the editor's calls.
class TFakeSupport final : public TVLPartEditorWindowService,
                           public TVLPartPaletteService,
                           public TVLFontPaletteService,
                           public TVLHierarchyService,
                           public TVLPartIDService {
public:
    // One object fills five service slots, and the template argument picks both the slot and the
    // base class it is reached through. A new support service needs a line here and another in the
    // destructor.
    TFakeSupport()
    {
        VLInstallService<TVLPartEditorWindowService>(this);
        VLInstallService<TVLPartPaletteService>(this);
        VLInstallService<TVLFontPaletteService>(this);
        VLInstallService<TVLHierarchyService>(this);
        VLInstallService<TVLPartIDService>(this);
        fontPalette = GWTest::NewCounted<TGWCommandHandler>();
    }
    // Empties the slots so that none is left pointing to a destroyed object. It does so whatever
    // is installed at that moment.
    ~TFakeSupport() override
    {
        VLInstallService<TVLPartEditorWindowService>(nullptr);
        VLInstallService<TVLPartPaletteService>(nullptr);
        VLInstallService<TVLFontPaletteService>(nullptr);
        VLInstallService<TVLHierarchyService>(nullptr);
        VLInstallService<TVLPartIDService>(nullptr);
    }

    // Part editor window.
    void Show() override { editorWindowShown = true; }
    bool IsShown() override { return editorWindowShown; }
    // Parts are appended in call order, so the latest panel request is at the back.
    void ShowPanelFor(TGWLeafPart* part, TVLWindowPartEditorInterface&) override { panels.push_back(part); }
    void ReloadPanel() override { ++reloads; }
    void DropPanel() override { ++drops; }
    void ForgetEditor(TVLWindowPartEditorInterface& editor) override { forgotten = &editor; }
    // Part palette.
    void Show(bool toggle) override
    {
        ++paletteShows;
        // With toggle the palette flips, otherwise it ends up visible. Two calls with true from
        // the start leave it hidden with paletteShows at 2.
        paletteVisible = toggle ? !paletteVisible : true;
    }
    bool IsVisible() override { return paletteVisible; }
    // Font palette.
    void Show(TVLWindowPartEditorInterface&) override { fontPaletteShown = true; }
    // Null until the editor has asked for the font palette; after that, the same handler each
    // time.
    IGWHandler* GetShown() override { return fontPaletteShown ? fontPalette.Get() : nullptr; }
    void ShowStyle(IGWHandler& editor, const TQRFontSpec&) override
    {
        ++stylesShown;
        styledEditor = &editor;
    }
    bool Serves(IGWHandler&) override { return servesEditor; }
    void RemoveListener(TVLWindowPartEditorInterface& editor) override { unlistened = &editor; }
    // Hierarchy.
    IVLPartHierarchyView* Open() override
    {
        // Each opening makes a fresh hierarchy and drops the hold on the one before. The counted
        // pointer keeps the current one alive after its Close, so a test can still read its closed
        // flag.
        hierarchy = GWTest::NewCounted<TFakeHierarchy>();
        return hierarchy.Get();
    }
    // Part ID dialog.
    bool AskPartID(TGWLeafPart& root, TQRFourCC& id) override
    {
        // The root is recorded before the answer is chosen, so a refused dialog is noticed too. An
        // empty partID plays the cancelled dialog and leaves id as it was.
        askedRoot = &root;
        if (!partID)
            return false;
        id = *partID;
        return true;
    }

    bool editorWindowShown = false;
    std::vector<TGWLeafPart*> panels;
    int32 reloads = 0;
    int32 drops = 0;
    TVLWindowPartEditorInterface* forgotten = nullptr;
    int32 paletteShows = 0;
    bool paletteVisible = false;
    bool fontPaletteShown = false;
    TQRCountedPtr<TGWCommandHandler> fontPalette;
    int32 stylesShown = 0;
    IGWHandler* styledEditor = nullptr;
    // Clear it to play a font palette that does not serve the editor.
    bool servesEditor = true;
    TGWLeafPart* askedRoot = nullptr;
    TVLWindowPartEditorInterface* unlistened = nullptr;
    TQRCountedPtr<TFakeHierarchy> hierarchy;
    std::optional<TQRFourCC> partID;
};

// A windoid at (30, 40) holding a node of two leaves.
inline TPartSpec WindowSpec()
{
    return {"TGWWindoidPart",
            'wind',
            {30, 40, 250, 200},
            {{"TGWNodePart",
              'node',
              {5, 5, 150, 100},
              {{"TGWStaticTextPart", 'sta1', {2, 2, 60, 18}}, {"TGWTextButtonPart", 'btn1', {2, 30, 60, 50}}}}}};
}

inline std::string TextOf(const TPartSpec& spec, bool shown = true)
{
    GWTest::TTree tree = BuildTree(spec);
    // The flag is set before the writing, so it becomes part of the bytes; the tree itself ends
    // with this function.
    tree->SetShown(shown, false);
    return GWTest::WrittenPart(*tree.Get());
}


// The application's menu bar while it lives, the one before it afterwards.
class TMenuBarScope {
public:
    // fBefore is filled before the body runs, so it holds the earlier bar and not the new one.
    // Being counted, it also keeps that bar alive until it is put back.
    TMenuBarScope() : fBefore(QRCurrentMenuBar()) { GWCreateMenuBar(true, bar); }
    // The body runs before the members are destroyed, so the old bar is current again by the time
    // this scope lets go of its own.
    ~TMenuBarScope() { QRSetMenuBar(fBefore.Get()); }
    TGWMenu& Menu() { return *static_cast<TGWMenu*>(bar.Get()); }
    TQRCountedPtr<TQRMenuBase> bar;

private:
    TQRCountedPtr<TQRMenuBase> fBefore;
};

// Tests call OpenWindow when the opening must succeed, and Open when the result code itself
// matters. The other helpers work on fWindow and need one of these first.
class VLWindowPartEditorTest : public TEditorProgramFixture {
protected:
    void SetUp() override
    {
        TEditorProgramFixture::SetUp();
        RegisterPartEditorClasses();
        // Registering the font palette and the part id dialog installs the real ones: the fakes
        // take their places again.
        fRealFontPalette = &VLService<TVLFontPaletteService>();
        // Must be read before the fakes are installed below, which overwrite the slot. Tests that
        // need the real dialog reach it through this pointer.
        fRealPartID = &VLService<TVLPartIDService>();
        VLInstallService<TVLFontPaletteService>(&fSupport);
        VLInstallService<TVLPartIDService>(&fSupport);
        // Earlier tests may have destroyed the plug-ins with their editor descriptors.
        VLResetPluginDescriptors();
        VLRegisterEditorDescriptors();
        // Its clipboard only: the fixture's application goes on running the queue.
        fClipboardOwner.Adopt(new TGWApplication);
        GWSetCurrentApplication(fApplication.get());
    }
    void TearDown() override
    {
        // The window goes first, while the document, the application and the fake services it may
        // call still exist.
        fWindow = nullptr;
        fClipboardOwner = nullptr;
        // Set again after the clipboard's application is released, so the base teardown runs with
        // the fixture's own as the current one.
        GWSetCurrentApplication(fApplication.get());
        TEditorProgramFixture::TearDown();
        VLResetPluginDescriptors();
    }

    // The file with the resource, its document on the layer, and the open code of its editor.
    int32 Open(TQRFourCC type, const std::string& bytes, const char* file = "tree.rsr")
    {
        // Kept so that a test can compare the bytes it opened with what Saved returns.
        fBytes = bytes;
        fPath = MakeFile(file, {{type, kTreeID, bytes}});
        fDocument = &OpenOnLayer(fPath);
        fEntry = FindEntry(fDocument->GetRoot(), type, kTreeID);
        EXPECT_NE(fEntry, nullptr);
        const int32 code = fEntry->OpenEditor(fDocument, fDocument->GetRoot().GetResourceFile(), kVLEditorOwn);
        // Runs the work that the opening put in the queue, before the editor is looked at.
        fApplication->RunQueue();
        // With no editor, or one of another kind, fWindow becomes null and the code is still
        // returned, so a refused opening can be tested.
        auto* editor = dynamic_cast<TVLWindowPartEditor*>(fEntry->GetEditor());
        fWindow = editor ? editor->GetPartWindow() : nullptr;
        return code;
    }
    TVLWindowPartEditorInterface& OpenWindow(TQRFourCC type, const std::string& bytes,
                                             const char* file = "tree.rsr")
    {
        EXPECT_EQ(Open(type, bytes, file), kQRNoError);
        EXPECT_TRUE(fWindow);
        return *fWindow.Get();
    }
    // The window's bytes as a save takes them.
    std::string Saved()
    {
        int32 size = 0;
        uint8* data = fWindow->GetResourceData(size);
        std::string bytes = Bytes(data, size);
        // The buffer belongs to the caller and comes from the program's memory manager. It is
        // freed there, after its contents have been copied.
        QRMemMgr::Free(data);
        return bytes;
    }
    // Looks the part up from the current root on each call, so a test can ask again after an edit
    // instead of holding on to an old reference.
    TGWLeafPart& Part(TQRFourCC id)
    {
        IGWPart* part = fWindow->GetRoot()->FindPartByID(id);
        EXPECT_NE(part, nullptr);
        return *part->GetLeafPart();
    }
    void Command(int32 command)
    {
        // The window must accept the command. The queue then runs, so what the command posted is
        // done before the test checks anything.
        EXPECT_TRUE(fWindow->DoCommand(command)) << command;
        fApplication->RunQueue();
    }
    // The ids come in the selection's own order, unsorted, so comparisons depend on the order of
    // selecting.
    std::vector<TQRFourCC> SelectedIDs()
    {
        std::vector<TQRFourCC> ids;
        for (uint32 i = 0; i < fWindow->GetSelection().GetCount(); ++i)
            ids.push_back(fWindow->GetSelection().At(i).GetPart()->GetID());
        return ids;
    }
    // The part's bounds in the editor window's coordinates.
    void RootBoundsOf(TGWLeafPart& part, TQRRect& out)
    {
        part.GetBoundsInRoot(out);
        // Converts in place: out holds root coordinates after the first call and the window's own
        // after this one.
        fWindow->RootToLocalRect(out);
    }
    // The index fits the descriptor list as it stands now, so ask again after a reset. An unknown
    // name records a failure, and the 0 returned then is no match.
    uint32 PluginIndex(const char* displayName)
    {
        const TQRArray<TVLPluginDescriptor*>& list = VLGetPluginDescriptors();
        for (uint32 i = 0; i < list.GetCount(); ++i)
            if (std::string(list[i]->GetDisplayName().Buffer()) == displayName)
                return i;
        ADD_FAILURE() << displayName;
        return 0;
    }

    // Declared first, so it is destroyed after the other members and its services are still
    // installed when fWindow is released.
    TFakeSupport fSupport;
    TVLFontPaletteService* fRealFontPalette = nullptr;
    TVLPartIDService* fRealPartID = nullptr;
    TQRCountedPtr<TGWApplication> fClipboardOwner;
    std::string fBytes;
    std::string fPath;
    // The document and the entry are borrowed, unlike the counted window below, and are replaced
    // by each Open.
    TVLDocument* fDocument = nullptr;
    TVLDBResource* fEntry = nullptr;
    TQRCountedPtr<TVLWindowPartEditorInterface> fWindow;
};

} // namespace VLPartEditorTest
