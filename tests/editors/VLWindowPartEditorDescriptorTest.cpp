// The descriptors of 'Wind', 'Dlog' and 'Node': their rows in the type-code registry, the
// bytes of a new resource of each kind read back, the quit steps they run once and without
// letting anything out, and the registrations that decide which class a part read for editing
// gets.
#include "VLPartTreeSupport.h"
#include "VLWindowPartEditor.h"
#include "VLWindowPartEditorDescriptor.h"

#include "gwf/GWAlertRecorder.h"

#include "GWDialogoidPart.h"
#include "GWWindoidPart.h"
#include "QRException.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace VLPartTreeTest;

// Registers the editor descriptors before each test and destroys them after it, so a test finds
// the registry filled and can destroy and register again itself, as the quit test does.
class VLPartTreeDescriptors : public TPartEditorTest {
protected:
    void SetUp() override
    {
        TPartEditorTest::SetUp();
        VLRegisterEditorDescriptors();
    }
    void TearDown() override
    {
        VLDestroyEditorDescriptors();
        // The steps are a global that outlives the test, and lambdas installed by a test point
        // into its locals. They are cleared only after the descriptors are destroyed, since that
        // is the call that runs them.
        VLPartEditorQuitSteps() = {};
        TPartEditorTest::TearDown();
    }
    // The bytes of a new resource of the kind.
    std::string NewResource(TQRFourCC code)
    {
        int32 size = -1;
        uint8* data = VLFindEditorDescriptor(code)->NewResourceData(size);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_NE(data, nullptr);
        // The text is copied out before the buffer goes back to QRMemMgr; the caller owns what
        // NewResourceData returns.
        std::string text = Text(data, size);
        QRMemMgr::Free(data);
        return text;
    }
};

// The value of each field of the text, first occurrence of its tag, as written.
std::map<std::string, std::string> Fields(const std::string& text)
{
    std::map<std::string, std::string> fields;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline splits at the line feed only, so a line ended by CR LF still carries its CR,
        // which would otherwise become part of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(' ');
        const size_t space = line.find(' ', start);
        if (start == std::string::npos || space == std::string::npos)
            continue;
        // "  PPsT 50,50" has start 2 and space 6, giving the tag "PPsT" and the value "50,50". The
        // value runs to the end of the line, further spaces included, and emplace leaves an
        // earlier entry for the same tag alone.
        fields.emplace(line.substr(start, space - start), line.substr(space + 1));
    }
    return fields;
}

TEST_F(VLPartTreeDescriptors, TheThreeRowsAreThePartEditorsAndBuildThePlugIns)
{
    const struct {
        TQRFourCC code;
        uint32 row;
    } rows[] = {{'Dlog', 3}, {'Node', 6}, {'Wind', 9}};
    for (const auto& r : rows) {
        TVLEditorDescriptor* descriptor = VLGetEditorDescriptorAt(r.row);
        EXPECT_EQ(VLFindEditorDescriptor(r.code), descriptor);
        EXPECT_NE(dynamic_cast<TVLWindowPartEditorDescriptor*>(descriptor), nullptr) << r.row;
        EXPECT_TRUE(descriptor->NeedsDocumentResources());
        EXPECT_TRUE(descriptor->CanCreate());
        // Declared before the editor, so it is destroyed after it: the editor keeps a pointer to
        // this entry, as the address comparison below checks.
        TVLDBResource entry(r.code, 128, 128, 0, 0, nullptr, nullptr, false);
        TQRCountedPtr<TVLEditor> editor;
        descriptor->OpenEditor(nullptr, entry, TQRHeapString("x"), editor);
        EXPECT_NE(dynamic_cast<TVLWindowPartEditor*>(editor.Get()), nullptr) << "the visual editor of the entry";
        EXPECT_EQ(editor ? editor->GetEntry() : nullptr, &entry);
    }
    // Counted after all three editors have been opened, so a second or third round of building
    // that added to the list would show as a higher total.
    EXPECT_EQ(VLGetPluginDescriptors().GetCount(), 28u) << "built once by the first of the three";
}

TEST_F(VLPartTreeDescriptors, NewResourcesAreAWindowADialogAndAnEmptyNodeThatReadBack)
{
    // The fields that 'Wind' and 'Dlog' have in common; the node is not checked for them.
    const std::map<std::string, std::string> record = {
        {"WndT", "1"}, {"Clos", "1"}, {"Resz", "1"}, {"Flt", "0"},  {"Togl", "0"}, {"Zoom", "0"},
        {"Dock", "0"}, {"ClkS", "0"}, {"Titl", "\"\""}, {"SzSt", "1"}, {"Dokd", "0"}, {"IniV", "0"},
    };
    // The corners in Bnds follow from place and size: 50 + 200 = 250 for the window and 100 + 300
    // = 400 for the dialog.
    const struct {
        TQRFourCC code;
        const char* className;
        std::map<std::string, std::string> fields;
        bool window;
    } cases[] = {
        {'Wind', kGWWindoidPartClassName,
         {{"PPsT", "50,50"}, {"PSzT", "200,200"}, {"Bnds", "50,50,250,250"}, {"GrwS", "12"}}, true},
        {'Dlog', kGWDialogoidPartClassName,
         {{"PPsT", "100,100"}, {"PSzT", "300,300"}, {"Bnds", "100,100,400,400"}, {"GrwS", "0"}}, true},
        {'Node', kGWNodePartClassName, {{"PPsT", "0,0"}, {"PSzT", "200,200"}, {"CInN", "1"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        const std::string text = NewResource(c.code);
        std::map<std::string, std::string> expected = c.fields;
        expected["ClsN"] = Quoted(c.className);
        expected["RClN"] = Quoted(c.className);
        // insert leaves existing keys alone, so a value given by the case itself would win over
        // the shared one.
        if (c.window)
            expected.insert(record.begin(), record.end());
        const std::map<std::string, std::string> fields = Fields(text);
        for (const auto& [tag, value] : expected) {
            auto found = fields.find(tag);
            // One expectation per tag, so a single run reports every field that differs. The end
            // test comes first because a missing tag has no value to look at.
            EXPECT_TRUE(found != fields.end() && found->second == value)
                << tag << " is " << (found == fields.end() ? "missing" : found->second) << ", not " << value;
        }
        EXPECT_EQ(fields.count("Chld"), 0u) << "no parts inside";
        TTree tree = ReadPartText(text);
        ASSERT_TRUE(tree);
        EXPECT_STREQ(tree->GetClassName(), c.className);
    }
}

// The support windoids at quit as the steps see them: one palette, changed.
struct TQuitWorld {
    bool paletteOpen = true;
    bool fontPaletteOpen = true;
    bool editorWindowOpen = true;
    bool failWrite = false;
    std::vector<std::string> steps;

    // The lambdas capture this world by pointer, so it must stay alive until the descriptors have
    // been destroyed.
    void Install()
    {
        TVLPartEditorQuitSteps& s = VLPartEditorQuitSteps();
        // Changed is tied to open: once the palette has been closed, another pass through the
        // steps would find nothing to write.
        s.paletteChanged = [this] { return paletteOpen; };
        s.writePalette = [this] {
            // Recorded before the throw, so a failed write leaves the same trace as one that
            // succeeds.
            steps.push_back("write");
            if (failWrite)
                QR_THROW(kQRErrDiskFull);
        };
        s.closePartPalette = [this] { Close(paletteOpen, "close palette"); };
        s.closeFontPalette = [this] { Close(fontPaletteOpen, "close font palette"); };
        s.closePartEditorWindow = [this] { Close(editorWindowOpen, "close editor window"); };
    }
    void Close(bool& open, const char* step)
    {
        // Only a close that changes something is recorded; closing what is already shut leaves no
        // entry.
        if (open)
            steps.push_back(step);
        open = false;
    }
};

TEST_F(VLPartTreeDescriptors, QuitWritesAChangedPaletteOnceClosesTheWindoidsAndLetsNoFailureOut)
{
    for (bool failWrite : {false, true}) {
        SCOPED_TRACE(failWrite ? "the write fails" : "the write succeeds");
        // Quit steps run once per registration, so each pass needs fresh descriptors. The old ones
        // go before the new world is installed, which keeps their end out of its list.
        VLDestroyEditorDescriptors();
        VLResetPluginDescriptors();
        VLRegisterEditorDescriptors();
        TQuitWorld world;
        world.failWrite = failWrite;
        world.Install();
        TGWAlertRecorder alerts;
        VLDestroyEditorDescriptors();
        // The same list is expected in both passes: a write that throws must not keep the three
        // closes from running.
        EXPECT_EQ(world.steps, (std::vector<std::string>{"write", "close palette", "close font palette",
                                                         "close editor window"}));
        // An ASSERT, since the checks below index the first alert.
        ASSERT_EQ(alerts.alerts.size(), failWrite ? 1u : 0u);
        if (failWrite) {
            EXPECT_EQ(alerts.alerts[0].listID, kGWAlertStrings);
            EXPECT_EQ(alerts.alerts[0].index, kGWAlertErrorReport);
            // The throw sits in the writePalette lambda above, so the report carries this source
            // file's name; renaming the file means changing this string.
            EXPECT_NE(alerts.alerts[0].texts[0].find("VLWindowPartEditorDescriptorTest"), std::string::npos)
                << "the report names where it failed";
        }
        EXPECT_EQ(VLGetPluginDescriptors().GetCount(), 0u);
    }
}

// A window class of the program's own, loaded by name from resources.
class TOwnWindoid final : public TGWWindoidPart {
public:
    static void Create(TQRCountedPtr<TOwnWindoid>& out) { out.Adopt(new TOwnWindoid); }
    // Differs from the plain windoid's name, which is how ClassRead tells which of the two classes
    // was built.
    const char* GetClassName() const override { return "TVLTestOwnWindoid"; }
};

std::string WindoidText(const char* registryName)
{
    TQRCountedPtr<TGWWindoidPart> windoid;
    TGWWindoidPart::Create(windoid);
    TTree tree(TQRCountedPtr<TGWLeafPart>(windoid.Get()));
    std::string text = WrittenPart(*tree.Get());
    const std::string plain = Quoted(kGWWindoidPartClassName);
    // Only the first quoted occurrence is replaced, and the rest stays as a plain windoid wrote
    // it. If the name were absent, find would give npos and replace would throw std::out_of_range.
    text.replace(text.find(plain), plain.size(), Quoted(registryName));
    return text;
}

std::string ClassRead(const std::string& text)
{
    TTree tree = ReadPartText(text);
    // The name is copied into the returned string before the tree goes; no part gives an empty
    // string.
    return tree ? tree->GetClassName() : "";
}

TEST_F(VLPartTreeDescriptors, ADoubledNameReadsAsItsSubstituteUnlessItsOwnLoadSwitchesTheFlags)
{
    // Two registrations under one name: the class itself with false, the plain windoid as
    // substitute with true. The one given true answers an ordinary read.
    GWRegisterPart<TOwnWindoid>("TVLTestOwnWindoid", false);
    GWRegisterSubstitute<TGWWindoidPart>("TVLTestOwnWindoid", true);
    const std::string text = WindoidText("TVLTestOwnWindoid");
    EXPECT_EQ(ClassRead(text), kGWWindoidPartClassName) << "any read gets the plain windoid";
    {
        TGWRegistryGuard own("TVLTestOwnWindoid", true);
        EXPECT_EQ(ClassRead(text), "TVLTestOwnWindoid") << "the class's own load gets the class";
    }
    EXPECT_EQ(ClassRead(text), kGWWindoidPartClassName);
    try {
        TGWRegistryGuard own("TVLTestOwnWindoid", true);
        // Half the text makes the read throw while the guard is alive, so its destructor has to
        // restore the flags during unwinding.
        ReadPartText(text.substr(0, text.size() / 2));
        ADD_FAILURE() << "half a tree reads";
    } catch (const TQRException&) {
    }
    EXPECT_EQ(ClassRead(text), kGWWindoidPartClassName) << "both flags come back when the load throws";
    EXPECT_TRUE(TGWPartRegistry::Find("TVLTestOwnWindoid", true)->IsSubstitute());

    // The part editor's own support windows and rows read as framework parts.
    const struct {
        const char* name;
        const char* makes;
    } doubled[] = {
        {"TVLWindowPartEditorInterface", kGWWindoidPartClassName}, {"TVLPartIDDialog", kGWDialogoidPartClassName},
        {"TVLPartEditorWindow", kGWWindoidPartClassName},          {"TVLPartHierarchyWindow", kGWWindoidPartClassName},
        {"TVLFontPalette", kGWWindoidPartClassName},               {"TVLImageInfoNode", kGWNodePartClassName},
        {"TVLColumnInfoNode", kGWNodePartClassName},
    };
    for (const auto& d : doubled) {
        SCOPED_TRACE(d.name);
        TGWPartRegistrar* registrar = TGWPartRegistry::Find(d.name, true);
        ASSERT_NE(registrar, nullptr);
        EXPECT_TRUE(registrar->IsSubstitute());
        TQRCountedPtr<TGWLeafPart> made;
        // Calls the create function directly, so this checks what the registration builds without
        // any part text.
        registrar->GetCreateFunction()(made);
        TTree tree(made);
        EXPECT_STREQ(tree->GetClassName(), d.makes);
    }
    // Reading for editing, a platform window's name gives a windoid.
    {
        // The reverse of the guards above: this name ordinarily gives its own class, and false
        // switches the substitute in for the block.
        TGWRegistryGuard editing("TGWWindow", false);
        EXPECT_EQ(ClassRead(WindoidText("TGWWindow")), kGWWindoidPartClassName);
    }
    // After the block the name leads to its own class again, where the doubled names above lead to
    // a substitute.
    EXPECT_FALSE(TGWPartRegistry::Find("TGWWindow", true)->IsSubstitute());
}

} // namespace
