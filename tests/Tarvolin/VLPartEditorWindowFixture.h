// The whole program with the part editor window installed beside a visual editor: a tree opened
// from its document on the layer, the window's panel and controls, the editor's commands, and
// the panel driver, for the tests of the window and of every plug-in's panel.
#pragma once

#include "VLEditorProgramFixture.h"
#include "VLPanelDriver.h"
#include "VLPartTreeComparer.h"

#include "GWApplication.h"
#include "GWApplicationInterface.h"
#include "GWStaticTextPart.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"
#include "VLPartEditorServices.h"
#include "VLPartEditorWindow.h"
#include "VLPreferences.h"
#include "VLWindowPartEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace VLPanelTest {

using namespace VLDocumentTest;

constexpr int16 kPartTreeID = 500;

class TPartEditorWindowFixture : public TEditorProgramFixture {
protected:
    void SetUp() override
    {
        TEditorProgramFixture::SetUp();
        RegisterPartEditorClasses();
        VLResetPluginDescriptors();
        VLRegisterEditorDescriptors();
        VLSetPreferences(&fPreferences);
        VLInstallPartEditorWindow();
    }
    void TearDown() override
    {
        fEditor = nullptr;
        VLClosePartEditorWindow();
        // Its end frees the open files, as at the program's end: before the fixture's own.
        fQueueOwner = nullptr;
        GWSetCurrentApplication(fApplication.get());
        VLInstallService<TVLPartEditorWindowService>(nullptr);
        TEditorProgramFixture::TearDown();
        VLSetPreferences(nullptr);
        VLResetPluginDescriptors();
    }

    // The tree's editor, opened from its document on the layer.
    TVLWindowPartEditorInterface& OpenEditor(TQRFourCC type, const std::string& text)
    {
        fPath = MakeFile("tree.rsr", {{type, kPartTreeID, text}});
        fDocument = &OpenOnLayer(fPath);
        TVLDBResource* entry = FindEntry(fDocument->GetRoot(), type, kPartTreeID);
        EXPECT_NE(entry, nullptr);
        EXPECT_EQ(entry->OpenEditor(fDocument, fDocument->GetRoot().GetResourceFile(), kVLEditorOwn), kQRNoError);
        fApplication->RunQueue();
        auto* editor = dynamic_cast<TVLWindowPartEditor*>(entry->GetEditor());
        fEditor = editor ? editor->GetPartWindow() : nullptr;
        EXPECT_TRUE(fEditor);
        return *fEditor.Get();
    }
    TGWLeafPart& Part(TQRFourCC id)
    {
        IGWPart* part = fEditor->GetRoot()->FindPartByID(id);
        EXPECT_NE(part, nullptr);
        return *part->GetLeafPart();
    }
    TVLPartEditorWindow& Window()
    {
        TVLPartEditorWindow* window = VLGetShownPartEditorWindow();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // Selects the part in the editor; the window follows.
    void Select(TQRFourCC id)
    {
        fEditor->SelectPart(&Part(id), true);
        fEditor->UpdatePartEditorWindow();
        fApplication->RunQueue();
    }
    TGWLeafPart& Control(TQRFourCC id)
    {
        IGWPart* control = Window().GetPanel()->FindPartByID(id);
        EXPECT_NE(control, nullptr) << id;
        return *control->GetLeafPart();
    }
    // A click on the window's own part of the id, as the control sends it.
    void Press(TQRFourCC id)
    {
        IGWPart* part = Window().FindPartByID(id);
        ASSERT_NE(part, nullptr) << id;
        Window().HandleMessage(kGWMsgActivated, part->GetLeafPart(), nullptr);
        fApplication->RunQueue();
    }
    void Command(int32 command)
    {
        EXPECT_TRUE(fEditor->DoCommand(command)) << command;
        fApplication->RunQueue();
    }
    std::string Tree()
    {
        TQRCountedPtr<TGWLeafPart> root(fEditor->GetRoot());
        return GWTest::WrittenPart(*root.Get());
    }
    // The paths of the parts that differ between two trees, each once.
    static std::set<std::string> Changed(const std::string& a, const std::string& b)
    {
        std::set<std::string> paths;
        for (const std::string& line : VLPartTreeTest::ChangedParts(a, b))
            paths.insert(line.substr(2));
        return paths;
    }
    int32 XOf(TQRFourCC id)
    {
        TQRPoint position;
        Part(id).GetPosition(position);
        return position.x;
    }
    std::string NameShown() { return Window().GetNameText()->GetText().Buffer(); }
    VLPanelTest::TPanelDriver Driver()
    {
        return VLPanelTest::TPanelDriver([this](TQRScript script) { Play(std::move(script)); }, *fBackEnd);
    }
    // Every row of the table through the driver, on the part of the id; the table is made once
    // the part's panel is shown.
    void Run(TQRFourCC id, const std::function<std::vector<TPanelDriver::TStep>()>& table)
    {
        Select(id);
        ASSERT_EQ(Window().GetTarget(), &Part(id));
        Driver().ExpectSetUndoneAndRedone(
            table(), [this, id]() -> TGWLeafPart& { return Part(id); }, [this](int32 command) { Command(command); });
    }

    TVLPreferencesRecord fPreferences;
    TQRCountedPtr<TGWApplication> fQueueOwner;
    std::string fPath;
    TVLDocument* fDocument = nullptr;
    TQRCountedPtr<TVLWindowPartEditorInterface> fEditor;
};

} // namespace VLPanelTest
