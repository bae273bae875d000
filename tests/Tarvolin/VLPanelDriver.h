// Drives the property panel that the part editor window shows as a user does, with scripted
// input played through the program's event loop: clicks on boxes, radios, rows and buttons,
// typing that replaces a field's text, and items chosen in popups. Each action is played at
// once, on the control as it then lies on the screen (scrolled into the panel's view first), so
// actions that rebuild or move controls (rows added, fields opened) can follow one another. For
// the panel tests of every plug-in: with a value table, `ExpectSetUndoneAndRedone` checks the
// part after Do, Undo and Redo.
#pragma once

#include "VLPartEditorWindow.h"
#include "VLPropertyPanel.h"

#include "GWEditTextPart.h"
#include "GWNodePart.h"
#include "GWPopupMenuWindoid.h"
#include "GWScrollPart.h"
#include "GWStaticTextPart.h"
#include "GWTextPopupPart.h"
#include "QRScript.h"

#include "gwf/GWApplicationScript.h"
#include "gwf/GWPartStreamSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace VLPanelTest {

// The ids from the window or its panel down to a control: rows that repeat their controls' ids
// ('ImID' of each image row) are reached through the row's id.
using TControlPath = std::vector<TQRFourCC>;

class TPanelDriver {
public:
    // Plays a script through the program's event loop (the fixture's `Play`).
    using TPlayer = std::function<void(TQRScript)>;

    // The back end answers the script's waits for what the program shows (a popup's menu).
    TPanelDriver(TPlayer play, QRShim::TQRHeadlessBackEnd& backEnd) : fPlay(std::move(play)), fBackEnd(backEnd) {}

    static TVLPartEditorWindow& Window()
    {
        TVLPartEditorWindow* window = VLGetShownPartEditorWindow();
        EXPECT_NE(window, nullptr) << "the part editor window is shown";
        return *window;
    }
    // The control at the end of the path, searched in the panel's groups first, the last group
    // first (small ids such as 1 stand in several groups, and the panel itself has id 1), then
    // in the window's own parts.
    static TGWLeafPart* Find(const TControlPath& path)
    {
        TVLPartEditorPlugin* panel = Window().GetPanel();
        TGWLeafPart* part = panel;
        for (size_t i = 0; i < path.size() && part; ++i) {
            IGWPart* found = nullptr;
            if (i == 0 && panel)
                for (uint32 g = panel->GetChildCount(); g > 0 && !found; --g)
                    found = panel->GetChildAt(g - 1)->FindPartByID(path[i]);
            else
                found = part->FindPartByID(path[i]);
            if (!found && i == 0)
                found = Window().FindPartByID(path[i]);
            part = found ? found->GetLeafPart() : nullptr;
        }
        EXPECT_NE(part, nullptr) << "no control " << PathText(path);
        return part;
    }

    // A click on the control.
    void Click(const TControlPath& path)
    {
        TGWLeafPart* control = Reveal(path);
        if (!control)
            return;
        const TQRPoint at = ClickPoint(*control);
        TQRScript script;
        script.Settle().Click(at.x, at.y).Settle();
        fPlay(std::move(script));
    }
    // The field's text replaced by typing: a click into it, everything selected, the text typed
    // (a '\n' as Return) and, in a one-line field, Return to commit it (a multi-line field
    // commits when it loses the target, as at Apply).
    void Type(const TControlPath& path, const std::string& text)
    {
        TGWLeafPart* control = Reveal(path);
        auto* field = dynamic_cast<TGWEditTextPart*>(control);
        ASSERT_NE(field, nullptr) << PathText(path) << " is a field";
        const TQRPoint at = ClickPoint(*field);
        TGWTextInfo info;
        field->GetTextInfo(info);
        const bool multiLine = info.multiLine != 0;
        TQRScript script;
        script.Settle().Click(at.x, at.y).Settle();
        script.Key(multiLine ? "ctrl+end" : "end").Key(multiLine ? "shift+ctrl+home" : "shift+home");
        if (text.empty())
            script.Key("backspace");
        // Each '\n' is a Return, which starts a line in a multi-line field.
        for (size_t from = 0; from < text.size();) {
            const size_t end = std::min(text.find('\n', from), text.size());
            if (end > from)
                script.Type(text.substr(from, end - from).c_str());
            if (end < text.size())
                script.Key("return");
            from = end + 1;
        }
        if (!multiLine)
            script.Key("return");
        script.Settle();
        fPlay(std::move(script));
    }
    // The item chosen in the popup: a press on its face, the mouse onto the item's row once the
    // menu is open, and the release there.
    void Choose(const TControlPath& path, int32 item)
    {
        auto* popup = dynamic_cast<TGWTextPopupPart*>(Reveal(path));
        ASSERT_NE(popup, nullptr) << PathText(path) << " is a popup";
        TQRRect face;
        popup->GetFaceArea(face);
        popup->LocalToScreenRect(face);
        TGWMenu* menu = popup->GetMenu();
        auto open = [menu] {
            auto* shown = dynamic_cast<TGWPopupMenuWindoid*>(menu->GetPopup());
            return shown && shown->IsShown() ? shown : nullptr;
        };
        TQRScript script;
        script.Settle().Move((face.left + face.right) / 2, (face.top + face.bottom) / 2).Down();
        GWTest::Holds(fBackEnd, script, [open] { return open() != nullptr; });
        GWTest::Holds(fBackEnd, script, [this, open, item] {
            TGWPopupMenuWindoid* shown = open();
            if (!shown || item >= int32(shown->GetRows().size()))
                return false;
            TQRRect row;
            shown->GetRows()[size_t(item)]->GetBounds(row);
            shown->GetRows()[size_t(item)]->LocalToScreenRect(row);
            fBackEnd.MoveMouse({(row.left + row.right) / 2, (row.top + row.bottom) / 2});
            return true;
        });
        script.Wait(3).Up();
        GWTest::Holds(fBackEnd, script, [popup] { return !popup->IsPopupOpen(); });
        script.Settle();
        fPlay(std::move(script));
    }
    void Apply() { Click({kVLApplyButtonID}); }
    void Revert() { Click({kVLRevertButtonID}); }

    // What the control shows: a field's or a static text's text, else a box's state "0" or "1".
    static std::string Shown(const TControlPath& path)
    {
        TGWLeafPart* control = Find(path);
        if (!control)
            return "";
        if (dynamic_cast<TGWEditTextPart*>(control) || dynamic_cast<TGWStaticTextPart*>(control)) {
            TQRHeapString text;
            VLPanel::TextOf(control, text);
            return text.Buffer();
        }
        return VLPanel::BoolOf(control) ? "1" : "0";
    }

    // One row of a table: what the user does to the panel, and what the part then holds, read
    // from it (by default what the control shows once the window has loaded the panel from the
    // part again, as it does after every command).
    struct TStep {
        std::string what;
        std::function<void(TPanelDriver&)> input;
        std::string expected;
        std::function<std::string(TGWLeafPart&)> value = nullptr;
    };
    // The field's text typed; the part then holds it.
    static TStep Typed(const TControlPath& path, const std::string& text, const std::string& shown = "")
    {
        return {PathText(path) + " typed " + text, [path, text](TPanelDriver& d) { d.Type(path, text); },
                shown.empty() ? text : shown, [path](TGWLeafPart&) { return Shown(path); }};
    }
    // The box clicked, to the state it does not show now.
    static TStep Flipped(const TControlPath& path) { return Clicked(path, Shown(path) == "0"); }
    // The popup's item chosen; the part then holds what `value` reads of it.
    static TStep Chosen(const TControlPath& path, int32 item, const std::string& expected,
                        std::function<std::string(TGWLeafPart&)> value)
    {
        return {PathText(path) + " item " + std::to_string(item) + " chosen",
                [path, item](TPanelDriver& d) { d.Choose(path, item); }, expected, std::move(value)};
    }
    // The box clicked; the part then holds the state it shows.
    static TStep Clicked(const TControlPath& path, bool to)
    {
        return {PathText(path) + " clicked", [path](TPanelDriver& d) { d.Click(path); }, to ? "1" : "0",
                [path](TGWLeafPart&) { return Shown(path); }};
    }
    // Each row's input, Apply, the value checked; Undo gives the old value and the old stream
    // back, Redo the new value and stream; the row is then undone, so each starts from the part
    // as it was. `command` performs the editor's Undo and Redo.
    void ExpectSetUndoneAndRedone(const std::vector<TStep>& steps, const std::function<TGWLeafPart&()>& part,
                                  const std::function<void(int32)>& command)
    {
        for (const TStep& step : steps) {
            SCOPED_TRACE(step.what);
            const std::string before = GWTest::WrittenPart(part());
            const std::string old = step.value(part());
            step.input(*this);
            Apply();
            EXPECT_EQ(step.value(part()), step.expected) << "applied";
            const std::string applied = GWTest::WrittenPart(part());
            EXPECT_NE(applied, before) << "the part changed";
            command(kGWCmdUndo);
            EXPECT_EQ(step.value(part()), old) << "undone";
            EXPECT_EQ(GWTest::WrittenPart(part()), before) << "undone whole";
            command(kGWCmdRedo);
            EXPECT_EQ(step.value(part()), step.expected) << "redone";
            EXPECT_EQ(GWTest::WrittenPart(part()), applied) << "redone whole";
            command(kGWCmdUndo);
        }
    }

    static std::string PathText(const TControlPath& path)
    {
        std::string text;
        for (TQRFourCC id : path) {
            TQRString15 one;
            one.AssignType(int32(id), false);
            text += std::string(text.empty() ? "" : "/") + one.Buffer();
        }
        return text;
    }

private:
    // The control scrolled into the view of the panel's holder, as the user's wheel would.
    static TGWLeafPart* Reveal(const TControlPath& path)
    {
        TGWLeafPart* control = Find(path);
        if (!control)
            return nullptr;
        TQRRect bounds;
        control->GetBoundsInRoot(bounds);
        for (TGWNodePart* parent = control->GetParent(); parent; parent = parent->GetParent())
            if (auto* scroll = dynamic_cast<TGWScrollPart*>(parent))
                scroll->RevealRect(bounds, false, false);
        return control;
    }
    // Near the top left corner, where a checkbox's or radio's mark lies (their titles take
    // clicks only where the text is) and a field's first line, inside every other control too.
    static TQRPoint ClickPoint(TGWLeafPart& control)
    {
        TQRRect bounds;
        control.GetBounds(bounds);
        const int32 in = std::min({bounds.Width(), bounds.Height(), 16}) / 2;
        TQRPoint at = {bounds.left + in, bounds.top + in};
        control.LocalToScreenPoint(at);
        return at;
    }

    TPlayer fPlay;
    QRShim::TQRHeadlessBackEnd& fBackEnd;
};

} // namespace VLPanelTest
