// The part id dialog loaded from the built data file and run modally on the layer window with
// scripted steps: the ids it lists for a tree, what choosing, typing, OK and Cancel give back,
// the load it needs, and its picture.
#include "VLModalDialogTestSupport.h"

#include "VLPartEditorClasses.h"
#include "VLPartEditorServices.h"
#include "VLPartIDDialog.h"

#include "GWEditTextPart.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "GWTextPopupPart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;

// A part of the tree: its id and its children (a node when it has any).
struct TIDSpec {
    // An id of 0 stands for a part without an id: the list tests expect such parts to be left out
    // while their children are still listed.
    TQRFourCC id;
    std::vector<TIDSpec> children = {};
};

// Builds from the bottom up: each child is a finished subtree before it is added. The counted
// pointer the recursive call returns lives to the end of the AddChild statement, so from then on
// the tree has to hold the child itself.
TQRCountedPtr<TGWLeafPart> BuildIDTree(const TIDSpec& spec)
{
    TQRCountedPtr<TGWLeafPart> part;
    if (spec.children.empty()) {
        TQRCountedPtr<TGWStaticTextPart> leaf;
        TGWStaticTextPart::Create(leaf);
        part = leaf.Get();
    } else {
        TQRCountedPtr<TGWNodePart> node;
        TGWNodePart::Create(node);
        for (const TIDSpec& child : spec.children)
            node->AddChild(BuildIDTree(child).Get());
        part = node.Get();
    }
    // Set after both branches, so a leaf and a node get their id the same way and a node may carry
    // 0 as well.
    part->SetID(spec.id);
    return part;
}

class VLPartIDDialogTest : public TModalDialogFixture {
protected:
    // The framework is set up first and the editor classes are registered on top of it. The class
    // test further down resets the registry and leaves this second registration out.
    void SetUp() override
    {
        TModalDialogFixture::SetUp();
        RegisterPartEditorClasses();
    }

public:
    // The popup's item texts.
    std::vector<std::string> Items()
    {
        std::vector<std::string> texts;
        auto* popup = Part<TGWTextPopupPart>(kVLPartIDPopup);
        // The null test sits in the loop condition, so a dialog without the popup gives an empty
        // list instead of a crash.
        for (int32 i = 0; popup && i < popup->CountItems(); ++i) {
            TQRString255 text;
            popup->GetItemText(i, text);
            texts.emplace_back(text.Buffer());
        }
        return texts;
    }
    // Works only from inside a script step, while the dialog is up: the field is used without a
    // null test.
    std::string Field()
    {
        TQRString255 text;
        Part<TGWEditTextPart>(kVLPartIDField)->GetStringValue(text);
        return text.Buffer();
    }
    void Type(const char* text) { Part<TGWEditTextPart>(kVLPartIDField)->SetStringValue(TQRHeapString(text)); }
    // The user's choice of the popup's item.
    void Choose(int32 index)
    {
        auto* popup = Part<TGWTextPopupPart>(kVLPartIDPopup);
        // The index is set before the activation is sent, so whoever handles it finds the new
        // choice in the popup. Sent first, it would report the old one.
        popup->SetChosenIndex(index, false);
        popup->NotifyActivated();
    }

protected:
    // The dialog asked over the tree with the steps; what it answered.
    int32 Ask(TGWLeafPart& root, const TQRScript& script)
    {
        // VLAskPartID returns only when the modal dialog ends, so the script has to hold its
        // steps, a closing key among them, before this call.
        return Run(script, [&]() { return VLAskPartID(root); });
    }
};

TEST_F(VLPartIDDialogTest, ListsEveryIdOfTheTreeDepthFirstInTheFieldsOwnForm)
{
    struct TCase {
        const char* what;
        TIDSpec tree;
        std::vector<std::string> items;
        // The fill leaves the last listed id in the field, so a list ending in -7 leaves "-7".
        // With nothing listed the field stays empty.
        std::string fieldAfterFill;
    };
    // In the first tree the inner node has id 0 and gets no item, but its children 5 and 'Titl'
    // do. 0x41424320 is 1094861600; its last byte is 0x20, or 32, just below 33, so it is shown as
    // a number. The id with the 0x80 byte is converted by the test itself, because the value of a
    // multi-character constant is up to the compiler.
    const std::vector<TCase> cases = {
        {"parts before their children, children in order, an id used twice listed twice",
         {'root', {{'Titl'}, {0, {{5}, {'Titl'}}}, {TQRFourCC(-7)}}},
         {"'root'", "'Titl'", "5", "'Titl'", "-7"},
         "-7"},
        {"codes with characters outside 33-127 are numbers", {0, {{TQRFourCC(0x41424320)}, {'ab\x80z'}}},
         {"1094861600", std::to_string(int32('ab\x80z'))}, std::to_string(int32('ab\x80z'))},
        {"a tree whose ids are all 0 lists nothing and keeps the field's default", {0, {{0}, {0, {{0}}}}}, {}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TQRCountedPtr<TGWLeafPart> root = BuildIDTree(c.tree);
        std::vector<std::string> listed;
        std::string field;
        TQRScript script;
        // The step runs while the dialog is up and copies what it sees into variables outside it.
        // After Ask returns the dialog's parts can no longer be asked.
        When(script, [&]() {
            listed = Items();
            field = Field();
        });
        script.Key("Escape");
        // The field may hold an id at this moment, -7 in the first case, and Escape still has to
        // answer 0.
        EXPECT_EQ(Ask(*root.Get(), script), 0) << "cancelled";
        EXPECT_EQ(listed, c.items);
        EXPECT_EQ(field, c.fieldAfterFill);
        root->Detach();
    }
}

TEST_F(VLPartIDDialogTest, AChoiceOrATypedIdIsWhatOkGivesAndCancelGivesNothing)
{
    // The popup's items for this tree are 0 'root', 1 'Titl', 2 the number 5, 3 the inner 'Titl'
    // and 4 the number -7. The indexes passed to Choose below count in this order.
    TQRCountedPtr<TGWLeafPart> root = BuildIDTree({'root', {{'Titl'}, {0, {{5}, {'Titl'}}}, {TQRFourCC(-7)}}});
    struct TCase {
        const char* what;
        // Empty for the case that leaves the dialog as the fill made it.
        std::function<void(VLPartIDDialogTest&)> act;
        const char* key;
        int32 answer;
        // The field's text after the action and before the key. Cancel therefore expects 'Titl'
        // here although its answer is 0.
        std::string field;
    };
    // A number in quotes, '-7', is read as the number. -2147483648 is the edge of the range: its
    // digits alone do not fit in an int32, so reading them as a positive value first and negating
    // it would not work.
    const std::vector<TCase> cases = {
        {"the first item chosen", [](VLPartIDDialogTest& t) { t.Choose(0); }, "Return", int32('root'), "'root'"},
        {"a code chosen", [](VLPartIDDialogTest& t) { t.Choose(1); }, "Return", int32('Titl'), "'Titl'"},
        {"a number chosen", [](VLPartIDDialogTest& t) { t.Choose(2); }, "Return", 5, "5"},
        {"a negative number chosen", [](VLPartIDDialogTest& t) { t.Choose(4); }, "Return", -7, "-7"},
        {"a code typed",
         [](VLPartIDDialogTest& t) {
             t.Part<TGWEditTextPart>(kVLPartIDField)->SetStringValue(TQRHeapString("'Titl'"));
         },
         "Return", int32('Titl'), "'Titl'"},
        {"a negative number typed and edited", [](VLPartIDDialogTest& t) { t.Type("'-7'"); }, "Return", -7, "'-7'"},
        {"the lowest id typed", [](VLPartIDDialogTest& t) { t.Type("-2147483648"); }, "Return", INT32_MIN,
         "-2147483648"},
        {"a number typed",
         [](VLPartIDDialogTest& t) { t.Part<TGWEditTextPart>(kVLPartIDField)->SetStringValue(TQRHeapString("1234")); },
         "Return", 1234, "1234"},
        {"the last id the fill left", nullptr, "Return", -7, "-7"},
        {"cancelled after a choice", [](VLPartIDDialogTest& t) { t.Choose(1); }, "Escape", 0, "'Titl'"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string field;
        TQRScript script;
        When(script, [&]() {
            if (c.act)
                c.act(*this);
            field = Field();
        });
        script.Key(c.key);
        const int32 answer = Ask(*root.Get(), script);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(field, c.field);
        // The editor selects the first part with the answer.
        if (answer == int32('Titl')) {
            TQRCountedPtr<IGWPart> found;
            root->CopyPartByID(TQRFourCC(answer), found);
            ASSERT_TRUE(found);
            // 'Titl' is in the tree twice, and the lookup has to give the outer one, the root's
            // first child. The cast holds because a root with children is built as a node.
            EXPECT_EQ(found->GetLeafPart(), static_cast<TGWNodePart*>(root.Get())->GetChildAt(0));
        }
    }
    EXPECT_TRUE(AlertTexts().empty());
    root->Detach();
}

TEST_F(VLPartIDDialogTest, TheEditorsServiceAsksOverTheTreeItIsGiven)
{
    // What 22008 calls: the dialog filled from the tree, a typed code the answer, Cancel none.
    TQRCountedPtr<TGWLeafPart> root = BuildIDTree({'root', {{'Titl'}, {5}}});
    // The same question through the service, which returns whether there is an answer and puts the
    // id in an out parameter, so Cancel and an id of 0 can be told apart.
    TVLPartIDService& service = VLService<TVLPartIDService>();
    std::vector<std::string> listed;
    TQRScript typed;
    When(typed, [&]() {
        listed = Items();
        Type("'Titl'");
    });
    typed.Key("Return");
    TQRFourCC id = 0;
    EXPECT_TRUE(Run(typed, [&]() { return int32(service.AskPartID(*root.Get(), id)); }));
    EXPECT_EQ(id, TQRFourCC('Titl'));
    EXPECT_EQ(listed, (std::vector<std::string>{"'root'", "'Titl'", "5"}));
    TQRScript cancelled;
    When(cancelled, [&]() { Choose(2); });
    cancelled.Key("Escape");
    // Item 2 is the number 5, while id still holds 'Titl' from the first question. Either 5 or 0
    // written on Cancel would show in the next check.
    EXPECT_FALSE(Run(cancelled, [&]() { return int32(service.AskPartID(*root.Get(), id)); }));
    EXPECT_EQ(id, TQRFourCC('Titl')) << "left as it was";
    root->Detach();
}

TEST_F(VLPartIDDialogTest, LoadsAsItsOwnClassOnlyForTheQuestionAndAnswersNothingWithoutIt)
{
    // Compared before and after the question: making the dialog must leave the class's flags in
    // the registry as they were.
    const std::vector<bool> plain = {false, true};
    EXPECT_EQ(CreatableFlags(kVLPartIDDialogClassName), plain);
    // Read for editing, the resource is a plain dialogoid.
    TQRCountedPtr<TGWLeafPart> other;
    TGWPartRegistry::LoadPart(kGWTypeDialog, kVLPartIDDialogID, &other, false);
    ASSERT_TRUE(other);
    EXPECT_STREQ(other->GetClassName(), kGWDialogoidPartClassName);
    other->Detach();

    TQRCountedPtr<TGWLeafPart> root = BuildIDTree({'root', {{'Titl'}}});
    std::string modalClass;
    TQRScript script;
    When(script, [&]() { modalClass = fLayer->GetModalPart()->GetClassName(); });
    script.Key("Return");
    // Nothing is chosen or typed. Return takes the id the fill left in the field, which is the
    // last one, 'Titl'.
    EXPECT_EQ(Ask(*root.Get(), script), int32('Titl'));
    EXPECT_EQ(modalClass, kVLPartIDDialogClassName);
    EXPECT_EQ(CreatableFlags(kVLPartIDDialogClassName), plain);

    // Without the class's own registrar the dialog cannot be made: 0, no dialog left, no alert.
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    // The class name is known again, but only as a substitute that makes a plain dialogoid, which
    // cannot ask the question.
    GWRegisterSubstitute<TGWDialogoidPart>(kVLPartIDDialogClassName, true);
    const uint32 windows = GWCountBaseWindows();
    // Called without a script because no dialog may come up. One that did would find no key to
    // close it.
    EXPECT_EQ(VLAskPartID(*root.Get()), 0);
    EXPECT_EQ(GWCountBaseWindows(), windows);
    EXPECT_EQ(fLayer->GetModalPart(), nullptr);
    EXPECT_TRUE(AlertTexts().empty());

    // A dialog of the class without its parts fails to fill.
    TQRCountedPtr<TVLPartIDDialog> bare;
    // Create makes the object without reading its resource, so it has neither the popup nor the
    // field that the fill needs.
    TVLPartIDDialog::Create(bare);
    try {
        bare->FillFromTree(*root.Get());
        ADD_FAILURE() << "no failure";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
    EXPECT_EQ(bare->GetPartID(), 0);
    bare->Detach();
    root->Detach();
}

TEST_F(VLPartIDDialogTest, APictureOfTheDialogWithItsList)
{
    TQRCountedPtr<TGWLeafPart> root = BuildIDTree({'root', {{'Titl'}, {'OkBt'}, {42}}});
    TQRScript script;
    When(script, [&]() {
        // The fill leaves 42 in the field. Choosing item 1 replaces it with 'Titl', the answer
        // expected when the dialog ends.
        Choose(1);
        fLayer->Invalidate();
        // Draws at once, because the step runs inside the modal loop and the pixels are read right
        // after it.
        fLayer->DrawPending();
        Shoot("part-id-dialog");
        EXPECT_TRUE(HasInk(*Part<TGWEditTextPart>(kVLPartIDField), 2, 50)) << "the chosen id in the field";
        EXPECT_TRUE(HasInk(*Part<TGWTextPopupPart>(kVLPartIDPopup), 4, 60)) << "the popup shows its item";
        // The OK button of the dialog, not the part of the tree with the same id.
        TGWLeafPart* ok = Part<TGWLeafPart>(kGWOKButtonID);
        // A failed ASSERT leaves only this step. The script goes on to Return, so the dialog still
        // closes.
        ASSERT_NE(ok, nullptr);
        TQRPoint size;
        ok->GetSize(size);
        // A light title on the darker face.
        bool face = false, title = false;
        // Looks at the middle half of one row: on a button 80 wide, x runs from 20 to 59, clear of
        // the borders.
        for (int32 x = size.x / 4; x < size.x * 3 / 4; ++x) {
            // The shift binds tighter than the mask, so this is the second lowest byte, the green
            // one: 0x3A72C8 gives 0x72. Values from 0xC0 to 0xF0, as on a smoothed letter edge,
            // count neither as face nor as title.
            const uint32 green = PixelOf(*ok, x, size.y / 2) >> 8 & 0xFF;
            face = face || green < 0xC0;
            title = title || green > 0xF0;
        }
        EXPECT_TRUE(face && title) << "the OK button with its title";
    });
    script.Key("Return");
    EXPECT_EQ(Ask(*root.Get(), script), int32('Titl'));
    root->Detach();
}

} // namespace
