// The steps the part palette's and the hierarchy window's tests share: the program's palette with
// its file in a private folder, and a visual editor opened in the headless program with its real
// hierarchy window, its rows, and mouse drags played through the program's event loop.
#pragma once

#include "VLEditorProgramFixture.h"
#include "VLPartTreeComparer.h"

#include "editors/VLPartTreeSupport.h"

#include "GWApplication.h"
#include "GWCommandHandler.h"
#include "QRResourceChain.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"
#include "VLPartEditorServices.h"
#include "VLPartHierarchyPart.h"
#include "VLPartHierarchyWindow.h"
#include "VLPartPalette.h"
#include "VLPartSelection.h"
#include "VLWindowPartEditor.h"
#include "VLWindowPartEditorDescriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace VLPartSupportTest {

using namespace VLDocumentTest;

// The program's part palette, its file in the folder, while the scope lives; afterwards no
// palette, no palette service and no quit steps.
class TPaletteScope {
public:
    explicit TPaletteScope(const std::string& folder)
    {
        VLInstallPartPalette();
        VLSetPartPaletteFolder(folder.c_str());
    }
    ~TPaletteScope()
    {
        VLClosePartPalette();
        VLSetPartPaletteFolder(nullptr);
        VLInstallService<TVLPartPaletteService>(nullptr);
        VLPartEditorQuitSteps() = TVLPartEditorQuitSteps();
    }
    TPaletteScope(const TPaletteScope&) = delete;
    TPaletteScope& operator=(const TPaletteScope&) = delete;
};

inline std::vector<TGWLeafPart*> PaletteParts(TVLPartPalette& palette)
{
    std::vector<TGWLeafPart*> parts;
    for (uint32 i = 0; i < palette.GetList()->GetChildCount(); ++i)
        parts.push_back(palette.GetList()->GetChildAt(i));
    return parts;
}

// Records what the hierarchy window tells its listeners.
class THierarchyListener final : public TGWCommandHandler {
public:
    struct TMessage {
        int32 type;
        std::vector<TQRFourCC> parts;
        TQRFourCC target = 0;
        int32 flag = -1;
    };
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        TMessage message = {type, {}};
        if (type == kVLMsgSelectParts && data)
            message.parts = IDs(*static_cast<TQRPtrArray<TGWLeafPart>*>(data));
        if (type == kVLMsgReorderParts && data) {
            const auto& request = *static_cast<TVLReorderRequest*>(data);
            message.parts = IDs(*request.parts);
            message.target = request.target->GetID();
            message.flag = request.flag;
        }
        if (type == kVLMsgSelectParts || type == kVLMsgReorderParts || type == kVLMsgHierarchyClosed)
            log.push_back(message);
        return TGWCommandHandler::HandleMessage(type, sender, data);
    }
    static std::vector<TQRFourCC> IDs(const TQRPtrArray<TGWLeafPart>& parts)
    {
        std::vector<TQRFourCC> ids;
        for (uint32 i = 0; i < parts.GetCount(); ++i)
            ids.push_back(parts[i]->GetID());
        return ids;
    }
    std::vector<int32> Types() const
    {
        std::vector<int32> types;
        for (const TMessage& m : log)
            types.push_back(m.type);
        return types;
    }

    std::vector<TMessage> log;
};

using TRows = std::vector<std::pair<TQRFourCC, int32>>;

// A visual editor of one tree in the headless program, with the program's hierarchy window.
class THierarchyFixture : public TEditorProgramFixture {
protected:
    static constexpr int16 kTreeID = 500;
    static constexpr int32 kRow = kVLHierarchyRowHeight;

    void SetUp() override
    {
        TEditorProgramFixture::SetUp();
        RegisterPartEditorClasses();
        VLResetPluginDescriptors();
        VLRegisterEditorDescriptors();
        VLInstallPartHierarchyWindow();
        fListener.Adopt(new THierarchyListener);
    }
    void TearDown() override
    {
        if (fHierarchyWindow)
            fHierarchyWindow->RemoveListener(fListener.Get());
        fHierarchyWindow = nullptr;
        fEditor = nullptr;
        TEditorProgramFixture::TearDown();
        VLInstallService<TVLHierarchyService>(nullptr);
        VLResetPluginDescriptors();
    }

    // The tree's editor, opened from its document on the layer.
    TVLWindowPartEditorInterface& OpenEditor(const std::string& text)
    {
        fPath = MakeFile("tree.rsr", {{kGWTypeWindow, kTreeID, text}});
        fDocument = &OpenOnLayer(fPath);
        fEntry = FindEntry(fDocument->GetRoot(), kGWTypeWindow, kTreeID);
        EXPECT_NE(fEntry, nullptr);
        EXPECT_EQ(fEntry->OpenEditor(fDocument, fDocument->GetRoot().GetResourceFile(), kVLEditorOwn), kQRNoError);
        fApplication->RunQueue();
        TakeEditor();
        return *fEditor.Get();
    }
    // The tree's editor, opened as the user opens it: a double click on its row.
    TVLWindowPartEditorInterface& OpenEditorByDoubleClick(const char* file, const std::string& text)
    {
        fPath = MakeFile(file, {{kGWTypeWindow, kTreeID, text}});
        fDocument = &OpenOnLayer(fPath);
        PlayHere(OpenByDoubleClick(*fDocument, kGWTypeWindow, kTreeID));
        fEntry = FindEntry(fDocument->GetRoot(), kGWTypeWindow, kTreeID);
        EXPECT_NE(fEntry, nullptr);
        TakeEditor();
        return *fEditor.Get();
    }
    void TakeEditor()
    {
        auto* editor = fEntry ? dynamic_cast<TVLWindowPartEditor*>(fEntry->GetEditor()) : nullptr;
        fEditor = editor ? editor->GetPartWindow() : nullptr;
        ASSERT_TRUE(fEditor);
    }
    // The editor's hierarchy window, with the test's listener; opened by command 22012 unless
    // the editor has one.
    TVLPartHierarchyWindow& OpenHierarchy()
    {
        if (!fEditor->FindHierarchyWindow()) {
            EXPECT_TRUE(fEditor->DoCommand(kVLCmdShowHierarchy));
            fApplication->RunQueue();
        }
        return TakeHierarchy();
    }
    TVLPartHierarchyWindow& TakeHierarchy()
    {
        IVLPartHierarchyView* view = fEditor->FindHierarchyWindow();
        EXPECT_NE(view, nullptr);
        fHierarchyWindow = view ? dynamic_cast<TVLPartHierarchyWindow*>(&view->GetWindoid()) : nullptr;
        EXPECT_TRUE(fHierarchyWindow);
        fHierarchyWindow->AddListener(fListener.Get());
        return *fHierarchyWindow.Get();
    }
    TVLPartHierarchyPart& Outline()
    {
        TVLPartHierarchyPart* outline = fHierarchyWindow->GetHierarchy();
        EXPECT_NE(outline, nullptr);
        return *outline;
    }
    TGWLeafPart& Part(TQRFourCC id)
    {
        IGWPart* part = fEditor->GetRoot()->FindPartByID(id);
        EXPECT_NE(part, nullptr) << VLPartTreeTest::IDText(id);
        return *part->GetLeafPart();
    }
    int32 RowOf(TQRFourCC id)
    {
        int32 row = -1;
        int32 depth = -1;
        Outline().RowOfPart(&Part(id), row, depth);
        return row;
    }
    // The screen point over the row's name, dy below the row's top.
    TQRPoint RowPoint(TQRFourCC id, int32 dy)
    {
        TQRPoint point = {kVLHierarchyNameX + 2 * kVLHierarchyIndent + 8, RowOf(id) * kRow + dy};
        Outline().LocalToScreenPoint(point);
        return point;
    }
    std::vector<TQRFourCC> SelectedInEditor()
    {
        std::vector<TQRFourCC> ids;
        for (uint32 i = 0; i < fEditor->GetSelection().GetCount(); ++i)
            ids.push_back(fEditor->GetSelection().At(i).GetPart()->GetID());
        return ids;
    }
    std::vector<TQRFourCC> SelectedInOutline()
    {
        TQRPtrArray<TGWLeafPart> selected;
        Outline().GetSelected(selected);
        return THierarchyListener::IDs(selected);
    }
    // The ids of the rows from the top, each with its depth.
    TRows Rows()
    {
        TRows rows;
        int32 depth = 0;
        for (int32 row = 0; TGWLeafPart* part = Outline().PartAtRow(row, depth); ++row)
            rows.emplace_back(part->GetID(), depth);
        return rows;
    }
    // The script through an application's loop; the fixture's application is the current one
    // again after it, so that what is posted later is run by its queue and freed with it.
    void PlayHere(TQRScript script)
    {
        Play(std::move(script));
        GWSetCurrentApplication(fApplication.get());
    }
    // Pressed at one screen point, moved in six steps to the other and let go there, through
    // the program's loop.
    void Drag(const TQRPoint& from, const TQRPoint& to)
    {
        TQRScript script;
        script.Move(from.x, from.y).Down().Wait(2);
        PlayHere(MoveInSteps(script, from, to).Up().Settle());
    }
    // The same drag for a press that posts to the documents' application (on an editor window,
    // on a title bar), pressed as the layer window takes a press: the press is played with the
    // moves, and what it posts runs while they go on.
    void DragPosting(const TQRPoint& from, const TQRPoint& to)
    {
        TQRScript script;
        MoveInSteps(script, from, to).Wait(2).Up();
        EXPECT_EQ(GWTest::PressWithScript(*fBackEnd, *fLayer.Get(), from, script, [this] { fApplication->RunQueue(); }) & 1,
                  1);
    }
    static TQRScript& MoveInSteps(TQRScript& script, const TQRPoint& from, const TQRPoint& to)
    {
        for (int32 step = 1; step <= 6; ++step)
            script.Move(from.x + (to.x - from.x) * step / 6, from.y + (to.y - from.y) * step / 6).Wait(2);
        return script;
    }
    std::string Tree() { return GWTest::WrittenPart(*fEditor->GetRoot()); }

    std::string fPath;
    TVLDocument* fDocument = nullptr;
    TVLDBResource* fEntry = nullptr;
    TQRCountedPtr<TVLWindowPartEditorInterface> fEditor;
    TQRCountedPtr<TVLPartHierarchyWindow> fHierarchyWindow;
    TQRCountedPtr<THierarchyListener> fListener;
};

} // namespace VLPartSupportTest
