// What the property panel tests share: a panel made through its plug-in descriptor from the data
// file, a handler that performs and undoes its commands, and the controls set as the user
// commits them.
#pragma once

#include "VLPartTreeSupport.h"
#include "VLPropertyPanel.h"

#include "GWCollapsiblePart.h"
#include "GWCommandHandler.h"
#include "GWTypedValue.h"

#include "gwf/GWAlertRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VLPropertyPanelTest {

using namespace VLPartTreeTest;

// An editor as the commands see it: a root, the read placement of the root, and a count of
// hierarchy refreshes.
class TFakeEditor final : public IVLPropertyEditor {
public:
    explicit TFakeEditor(TGWCommandHandler& handler) : fHandler(handler) {}
    TGWCommandHandler* GetPropertyCommandHandler() override { return &fHandler; }
    TGWLeafPart* GetEditedRoot() override { return root; }
    void GetReadPlacement(TQRPoint& position, bool& shown) override
    {
        position = readPosition;
        shown = readShown;
    }
    void SetReadPlacement(const TQRPoint& position, bool shown) override
    {
        readPosition = position;
        readShown = shown;
    }
    void RefreshHierarchyKeepingState() override { ++refreshes; }
    void LoadAsEditorReads(const std::function<void()>& load) override
    {
        ++editorLoads;
        load();
    }

    TGWLeafPart* root = nullptr;
    TQRPoint readPosition = {0, 0};
    bool readShown = true;
    int32 refreshes = 0;
    int32 editorLoads = 0;

private:
    TGWCommandHandler& fHandler;
};

class TPropertyPanelTest : public TPartEditorTest {
protected:
    void SetUp() override
    {
        TPartEditorTest::SetUp();
        VLBuildPluginDescriptors();
        TGWLeafPart::Create(fHandler);
    }
    void TearDown() override
    {
        if (fPanel)
            fPanel->Detach();
        fPanel = nullptr;
        fHandler->Detach();
        fHandler = nullptr;
        TPartEditorTest::TearDown();
    }

public:
    // The panel of the class's plug-in, made as the part editor window makes it.
    TVLPartEditorPlugin& Panel(const char* className)
    {
        TVLPluginDescriptor* descriptor = VLFindPluginDescriptor(className);
        EXPECT_TRUE(descriptor) << className;
        if (fPanel)
            fPanel->Detach();
        fPanel = nullptr;
        descriptor->NewPanel(1, fPanel);
        EXPECT_TRUE(fPanel);
        return *fPanel.Get();
    }

    // The titles of the panel's groups, in stacking order.
    static std::vector<std::string> GroupTitles(TVLPartEditorPlugin& panel)
    {
        std::vector<std::string> titles;
        for (uint32 i = 0; i < panel.GetChildCount(); ++i) {
            auto* group = dynamic_cast<TGWCollapsiblePart*>(panel.GetChildAt(i));
            titles.push_back(group ? group->GetTitle().Buffer() : "(not a group)");
        }
        return titles;
    }

    // The control of the id in the panel's groups, the last group first: small ids such as 1
    // stand in several groups, and the panel itself has id 1.
    TGWLeafPart& ControlOf(TQRFourCC id)
    {
        IGWPart* found = nullptr;
        for (uint32 i = fPanel->GetChildCount(); i > 0 && !found; --i)
            found = fPanel->GetChildAt(i - 1)->FindPartByID(id);
        EXPECT_TRUE(found) << "control " << id;
        return *found->GetLeafPart();
    }
    template <class T>
    T& ControlAs(TQRFourCC id)
    {
        auto* control = dynamic_cast<T*>(&ControlOf(id));
        EXPECT_TRUE(control) << "control " << id;
        return *control;
    }
    void SetInt(TQRFourCC id, int32 value) { VLPanel::ShowInt(&ControlOf(id), value); }
    void SetBool(TQRFourCC id, bool value) { VLPanel::ShowBool(&ControlOf(id), value); }
    void SetText(TQRFourCC id, const char* text) { VLPanel::ShowText(&ControlOf(id), TQRHeapString(text)); }
    void SetReal(TQRFourCC id, float value) { VLPanel::ShowReal(&ControlOf(id), value); }
    void SetColor(TQRFourCC id, const TQRRGB48& color) { VLPanel::ShowColor(&ControlOf(id), color); }
    int32 IntOf(TQRFourCC id) { return VLPanel::IntOf(&ControlOf(id)); }
    bool BoolOf(TQRFourCC id) { return VLPanel::BoolOf(&ControlOf(id)); }
    std::string TextOf(TQRFourCC id)
    {
        TQRHeapString text;
        VLPanel::TextOf(&ControlOf(id), text);
        return text.Buffer();
    }

    // The panel's command for the part, as the part editor window makes it; none when the panel
    // refused its values.
    std::unique_ptr<TVLPropertyCommand> MakeCommand(TGWLeafPart& part, IVLPropertyEditor* editor = nullptr)
    {
        std::unique_ptr<TVLPropertyCommand> command;
        fPanel->MakePropertyCommand(part, fHandler.Get(), command);
        if (command && editor)
            command->SetEditor(editor);
        return command;
    }
    // Performs the panel's command into the handler's history; false when none was made.
    bool Apply(TGWLeafPart& part, IVLPropertyEditor* editor = nullptr)
    {
        std::unique_ptr<TVLPropertyCommand> command = MakeCommand(part, editor);
        if (!command)
            return false;
        EXPECT_TRUE(fHandler->PerformCommand(command.get()));
        command.release();
        return true;
    }
    void Undo() { EXPECT_TRUE(fHandler->UndoRedo(kGWCmdUndo)); }
    void Redo() { EXPECT_TRUE(fHandler->UndoRedo(kGWCmdRedo)); }

    TQRCountedPtr<TVLPartEditorPlugin> fPanel;
    TQRCountedPtr<TGWLeafPart> fHandler;
};

// One property set through the panel: the control's new value, what the part shows of it, and
// what it must show once applied.
struct TPropertyCase {
    const char* name;
    std::function<void(TPropertyPanelTest&)> set;
    std::function<std::string(TGWLeafPart&)> value;
    std::string expected;
};

// Each case on a freshly loaded panel: the apply gives the expected value, undo the former one,
// redo the expected one again; a last undo leaves the part as it was for the next case.
inline void ExpectRoundTrips(TPropertyPanelTest& test, TGWLeafPart& part, const std::vector<TPropertyCase>& cases,
                             IVLPropertyEditor* editor = nullptr)
{
    for (const TPropertyCase& c : cases) {
        SCOPED_TRACE(c.name);
        test.fPanel->LoadFromPart(part);
        const std::string before = c.value(part);
        ASSERT_NE(before, c.expected) << "the case changes nothing";
        c.set(test);
        ASSERT_TRUE(test.Apply(part, editor));
        EXPECT_EQ(c.value(part), c.expected);
        test.Undo();
        EXPECT_EQ(c.value(part), before);
        test.Redo();
        EXPECT_EQ(c.value(part), c.expected);
        test.Undo();
    }
}

inline std::string Str(int64_t value)
{
    return std::to_string(value);
}

} // namespace VLPropertyPanelTest
