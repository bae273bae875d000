// The mapped-string editor: its descriptors, one row per text with its label and maximum, edits
// as undoable commands that reach the saved bytes, a field committed at closing, revert without
// stale rows, damaged resources that do not open, and a picture of the window.
#include "VLEditorProgramFixture.h"

#include "GWEditTextPart.h"
#include "GWStaticTextPart.h"
#include "MappedStringResEditor.h"
#include "QRException.h"
#include "QRMemMgr.h"

#include "editors/VLCodecTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VLDocumentTest;
using VLCodecTest::Counted;

constexpr int16 kResourceID = 128;

std::string I16(int32 v)
{
    return {char((v >> 8) & 0xFF), char(v & 0xFF)};
}

std::string I32(int32 v)
{
    return I16(v >> 16) + I16(v);
}

// A 'TBAR' tool of kind 1 (one image id) with the command and name.
std::string Tool(int32 command, const std::string& name)
{
    return I32(command) + Counted(name) + I16('A') + I16(-1) + I16(1) + I16(1) + I16(3001);
}

// The title, its value 2, then the tools.
std::string Toolbar(const std::string& title, const std::vector<std::string>& names)
{
    std::string bytes = Counted(title) + I16(2) + I16(int32(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        bytes += Tool(int32(100 + i), names[i]);
    return bytes;
}

const std::vector<std::string> kTools = {"Pointer", "Pencil", "Eraser"};

std::string Block(const uint8* data, int32 size)
{
    return std::string(reinterpret_cast<const char*>(data), size_t(size));
}

class VLMappedStringEditorTest : public TEditorProgramFixture {
protected:
    void SetUp() override
    {
        TEditorProgramFixture::SetUp();
        VLRegisterEditorDescriptors();
    }
    void TearDown() override
    {
        fWindow = nullptr;
        TEditorProgramFixture::TearDown();
    }

    // The resource's file opened on the layer; the error of opening its editor.
    int32 Open(TQRFourCC type, const std::string& bytes)
    {
        fType = type;
        fPath = MakeFile("mapped-" + std::to_string(fFiles++) + ".rsr", {{type, kResourceID, bytes}});
        fDocument = &OpenOnLayer(fPath);
        fEntry = FindEntry(fDocument->GetRoot(), type, kResourceID);
        EXPECT_NE(fEntry, nullptr);
        const int32 error = fEntry->OpenEditor(fDocument, fDocument->GetRoot().GetResourceFile(), kVLEditorOwn);
        auto* editor = dynamic_cast<TVLMappedStringEditor*>(fEntry->GetEditor());
        fWindow = editor ? editor->GetMappedWindow() : nullptr;
        return error;
    }
    TMappedStringResWindow& OpenWindow(TQRFourCC type, const std::string& bytes)
    {
        EXPECT_EQ(Open(type, bytes), kQRNoError);
        EXPECT_TRUE(fWindow);
        return *fWindow.Get();
    }
    uint32 RowCount() const { return fWindow->GetRows()->GetChildCount(); }
    TGWLeafPart& Row(uint32 i) const { return *fWindow->GetRows()->GetChildAt(i); }
    template <class T>
    T& PartOfRow(uint32 i, TQRFourCC id) const
    {
        IGWPart* part = Row(i).FindPartByID(id);
        T* found = part ? dynamic_cast<T*>(part->GetLeafPart()) : nullptr;
        EXPECT_NE(found, nullptr);
        return *found;
    }
    TGWEditTextPart& Field(uint32 i) const { return PartOfRow<TGWEditTextPart>(i, kVLPartMappedText); }
    std::string FieldText(uint32 i) const { return VLCodecTest::Text(Field(i).GetText()); }
    std::string Label(uint32 i) const { return VLCodecTest::Text(PartOfRow<TGWStaticTextPart>(i, kVLPartMappedLabel).GetText()); }
    // The user commits a text in a row's field, and the posted edit runs.
    void Commit(uint32 row, const std::string& text)
    {
        Field(row).SetStringValue(TQRHeapString(text.c_str()));
        Field(row).NotifyActivated();
        fApplication->RunQueue();
    }
    void UndoRedo(int32 command)
    {
        EXPECT_TRUE(fWindow->DispatchCommand(command));
        fApplication->RunQueue();
    }
    std::string Saved()
    {
        int32 size = 0;
        uint8* data = fWindow->GetResourceData(size);
        EXPECT_NE(data, nullptr);
        std::string bytes = data ? Block(data, size) : "";
        QRMemMgr::Free(data);
        return bytes;
    }
    int32 Changes() const { return fEntry->GetEditor()->GetChangeCount(); }

    TQRFourCC fType = 0;
    int32 fFiles = 0;
    std::string fPath;
    TVLDocument* fDocument = nullptr;
    TVLDBResource* fEntry = nullptr;
    TQRCountedPtr<TMappedStringResWindow> fWindow;
};

// Every mapped type has its own descriptor, whose new resource is the empty record; a new
// resource opens with no rows and saves as it was made.
TEST_F(VLMappedStringEditorTest, EachMappedTypeCreatesItsEmptyRecordAndOpensIt)
{
    using VLCodecTest::Hex;
    const struct {
        TQRFourCC type;
        std::string bytes;
    } cases[] = {
        {kVLTypeToolbar, Hex("00 00 00 00 00")},
        {kVLTypeTabSet, Hex("00 00")},
        {kVLTypeTabPanelSet, Hex("7F FF")},
        {kVLTypeFamilySet, Hex("00 00")},
        {kVLTypeRoom, Hex("00 FF FF FF FF 03 E8 00 00")},
        {kQRTypeMovi, Hex("00 00 00 00 00 00")},
        {kQRTypePMap, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TVLEditorDescriptor* descriptor = VLFindEditorDescriptor(c.type);
        ASSERT_NE(dynamic_cast<TVLMappedStringEditorDescriptor*>(descriptor), nullptr);
        EXPECT_TRUE(descriptor->CanCreate());
        EXPECT_FALSE(descriptor->NeedsDocumentResources());
        int32 size = -1;
        uint8* data = descriptor->NewResourceData(size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Block(data, size), c.bytes);
        QRMemMgr::Free(data);
    }
    // A new tab set has no texts.
    OpenWindow(kVLTypeTabSet, Hex("00 00"));
    EXPECT_EQ(RowCount(), 0u);
    EXPECT_EQ(Saved(), Hex("00 00"));
}

// Three tools: the title row and three tool rows with their labels, maxima and ids, the
// texts in the fields; unedited, the bytes come back as they were.
TEST_F(VLMappedStringEditorTest, AToolbarShowsItsTitleAndToolNamesAsRows)
{
    const std::string bytes = Toolbar("Drawing", kTools);
    OpenWindow(kVLTypeToolbar, bytes);
    ASSERT_EQ(RowCount(), 4u);
    const std::vector<std::string> labels = {"Tool Bar Title :", "    Tool Name :", "    Tool Name :", "    Tool Name :"};
    const std::vector<std::string> texts = {"Drawing", "Pointer", "Pencil", "Eraser"};
    for (uint32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Row(i).GetID(), TQRFourCC(kVLMappedFirstRowID + int32(i)));
        EXPECT_EQ(Label(i), labels[i]);
        EXPECT_EQ(FieldText(i), texts[i]);
        EXPECT_EQ(Field(i).GetInfo().maxLength, i == 0 ? 63 : 255);
    }
    TQRRect first, second;
    Row(0).GetBoundsToParent(first);
    Row(1).GetBoundsToParent(second);
    EXPECT_LT(first.bottom, second.top) << "stacked from the top";
    EXPECT_EQ(Saved(), bytes);
    EXPECT_EQ(Changes(), 0);
}

// An edit of the second tool's name is one undoable command: undo and redo change the field
// and the saved bytes, and the change count follows them back to zero.
TEST_F(VLMappedStringEditorTest, EditingAToolNameIsUndoneAndRedoneInTheFieldAndTheBytes)
{
    const std::string bytes = Toolbar("Drawing", kTools);
    OpenWindow(kVLTypeToolbar, bytes);
    const std::string edited = Toolbar("Drawing", {"Pointer", "Brush tool", "Eraser"});

    Commit(2, "Brush tool");
    EXPECT_EQ(Saved(), edited);
    EXPECT_EQ(Changes(), 1);
    EXPECT_EQ(fWindow->GetUndoCommand() ? fWindow->GetUndoCommand()->number : 0, kVLCmdMappedStringEdit);

    UndoRedo(kGWCmdUndo);
    EXPECT_EQ(FieldText(2), "Pencil");
    EXPECT_EQ(Saved(), bytes);
    EXPECT_EQ(Changes(), 0);

    UndoRedo(kGWCmdRedo);
    EXPECT_EQ(FieldText(2), "Brush tool");
    EXPECT_EQ(Saved(), edited);
    EXPECT_EQ(Changes(), 1);

    // A text longer than its row's maximum stays whole until the user edits it.
    const std::string longTitle(100, 't');
    OpenWindow(kVLTypeToolbar, Toolbar(longTitle, kTools));
    EXPECT_EQ(FieldText(0), longTitle);
    EXPECT_EQ(Saved(), Toolbar(longTitle, kTools));
}

// Resources whose texts make no rows are written back byte for byte.
TEST_F(VLMappedStringEditorTest, ResourcesWithoutTextsShowNoRowsAndSaveUnchanged)
{
    const struct {
        const char* name;
        TQRFourCC type;
        std::string bytes;
        uint32 rows;
    } cases[] = {
        {"prop version 2", kVLTypeTabPanelSet, I16(2) + I32(0x12345678), 0},
        {"prop version 9", kVLTypeTabPanelSet, I16(9), 0},
        {"no families", kVLTypeFamilySet, I16(0), 0},
        {"a room", kVLTypeRoom, Counted("Hall") + I16(1) + I16(2) + I16(3) + I16(4), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow(c.type, c.bytes);
        EXPECT_EQ(RowCount(), c.rows);
        EXPECT_EQ(Saved(), c.bytes);
        fWindow->Close();
        fApplication->RunQueue();
    }
}

// A field still being edited when the window closes gives its text up: the change is counted
// and saved, but there is nothing to undo.
TEST_F(VLMappedStringEditorTest, ClosingWhileAFieldIsEditedKeepsAndCountsTheChange)
{
    OpenWindow(kVLTypeToolbar, Toolbar("Drawing", kTools));
    fWindow->SetActive(true);
    TGWEditTextPart& field = Field(1);
    ASSERT_TRUE(field.BecomeTarget());
    fWindow->SetTargetHandler(&field);
    field.SelectAll(false);
    for (char c : std::string("Arrow"))
        EXPECT_TRUE(field.HandleKey(int16(c), {}));
    EXPECT_EQ(Changes(), 0) << "not committed yet";

    // The close asks nothing and saves into the entry, so the counted change is in the
    // resource document.
    EXPECT_TRUE(fWindow->CanClose());
    EXPECT_EQ(fWindow->GetTargetHandler(), fWindow.Get());
    EXPECT_GT(fDocument->GetChangeCount(), 0);
    EXPECT_EQ(Block(fEntry->GetData(), fEntry->GetSize()), Toolbar("Drawing", {"Arrow", "Pencil", "Eraser"}));
    fApplication->RunQueue();
    EXPECT_EQ(fWindow->GetHistoryCount(), 0u) << "nothing to undo";
    EXPECT_EQ(VLCodecTest::Text(fWindow->GetTexts()[1]), "Arrow");
    EXPECT_EQ(Saved(), Toolbar("Drawing", {"Arrow", "Pencil", "Eraser"}));
}

// Revert reads the stored bytes again: the old rows go, the new ones take the same ids, and
// undo afterwards changes nothing.
TEST_F(VLMappedStringEditorTest, RevertReplacesTheRowsAndLeavesNothingToUndo)
{
    const std::string bytes = Toolbar("Drawing", kTools);
    OpenWindow(kVLTypeToolbar, bytes);
    Commit(1, "Arrow");
    TVLEditor& editor = *fEntry->GetEditor();
    for (int32 round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        editor.Revert();
        ASSERT_EQ(RowCount(), 4u);
        EXPECT_EQ(FieldText(1), "Pointer");
        EXPECT_EQ(Row(3).GetID(), TQRFourCC(kVLMappedFirstRowID + 3));
        EXPECT_EQ(Saved(), bytes);
    }
    EXPECT_EQ(fWindow->GetUndoCommand(), nullptr);
    fWindow->SetText(1, TQRHeapString("Moved"));
    EXPECT_EQ(FieldText(1), "Moved") << "the row shown is the one the window changes";
    fWindow->SetText(4, TQRHeapString("past the rows"));
    EXPECT_EQ(fWindow->GetTexts().GetCount(), 4u);
}

// Counts beyond the bytes and records cut short are refused: the editor does not open.
TEST_F(VLMappedStringEditorTest, DamagedResourcesDoNotOpen)
{
    const struct {
        const char* name;
        TQRFourCC type;
        std::string bytes;
    } cases[] = {
        {"tools", kVLTypeToolbar, Counted("") + I16(0) + I16(32767) + Tool(1, "A")},
        {"tabs", kVLTypeTabSet, I16(32767) + I16(1) + Counted("") + I16(0)},
        {"families", kVLTypeFamilySet, I16(32767) + Counted("") + I16(32767)},
        {"file types", kQRTypeMovi, I32(0) + I16(32767) + I32('TEXT')},
        {"cut tool", kVLTypeToolbar, Toolbar("T", kTools).substr(0, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.type, c.bytes), kQRErrIO);
        EXPECT_EQ(fEntry->GetEditor(), nullptr);
    }
}

// The window as the user sees it: labels on the left, the texts in their fields on the right.
TEST_F(VLMappedStringEditorTest, TheWindowShowsLabelsAndFieldsRowByRow)
{
    OpenWindow(kVLTypeToolbar, Toolbar("Drawing", kTools));
    fLayer->DrawPending();
    WriteShot("mapped-string-window");
    // Dark ink inside the frame of a part between the two columns.
    auto inked = [&](TGWLeafPart& part, int32 from, int32 to) {
        TQRRect bounds;
        part.GetBoundsToParent(bounds);
        for (int32 y = 3; y < bounds.Height() - 3; ++y) {
            for (int32 x = from; x < to; ++x) {
                TQRPoint at = {bounds.left + x, bounds.top + y};
                part.GetParent()->LocalToScreenPoint(at);
                uint32 rgb = 0;
                EXPECT_TRUE(fBackEnd->ProbePixel(at, rgb));
                if ((rgb & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60)
                    return true;
            }
        }
        return false;
    };
    for (uint32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto& label = PartOfRow<TGWStaticTextPart>(i, kVLPartMappedLabel);
        EXPECT_TRUE(inked(label, 0, 100));
        EXPECT_TRUE(inked(Field(i), 2, 60));
        EXPECT_FALSE(inked(Field(i), 200, 320)) << "short texts leave the field's end blank";
    }
}

} // namespace
