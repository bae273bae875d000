// The component record editor: its descriptor and new record, records written back unedited
// byte for byte, each committed field counted, texts cut to their fields, and the records and
// forms it refuses to open.
#include "VLResourceEditorFixture.h"

#include "QRComponentRecord.h"
#include "VLCOMPEditor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace VLDocumentTest;

// Opens component records in the editor's form, edits them through its fields and compares what is
// saved with records encoded by the core. Record builds a record, Encoded turns it into bytes, and
// the fixture opens those bytes as a resource and finds fields by their part IDs. Most checks
// compare whole records, so a change to a field that was not edited fails them too. The refusal
// tests also check that a failed open leaves no editor behind.
constexpr int16 kComponentID = 128;

// The tail is put after the encoded record, to show that bytes the form does not know about are
// kept.
std::string Encoded(const TQRComponentRecord& record, const std::string& tail = "")
{
    TQRResourceStream stream;
    QRWriteComponentRecord(stream, record);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition())) + tail;
}

void Put(TQRString& field, const std::string& text)
{
    field.Assign(TQRHeapString(text.c_str()));
}

// The sub-family, version text and interface version are fixed here. The typing test relies on
// "Sub" having three characters, and -7 shows whether a sign is lost.
TQRComponentRecord Record(int32 family, int32 componentClass, const char* name, int32 version, const char* description)
{
    TQRComponentRecord r;
    r.family = family;
    r.componentClass = componentClass;
    Put(r.name, name);
    Put(r.subFamilyName, "Sub");
    r.version = version;
    Put(r.versionText, "1.2.3");
    Put(r.description, description);
    r.interfaceVersion = -7;
    return r;
}

class VLCOMPEditorTest
    : public TEditorWindowFixture<TVLCOMPEditor, &TVLCOMPEditor::GetCOMPWindow, kQRTypeComponent, kComponentID> {
protected:
    TGWEditTextPart& Field(TQRFourCC id)
    {
        // The part IDs and the window's fields share one order, so the index of an ID in the table
        // is also the index of its field.
        for (int32 i = 0; i < kVLCOMPFieldCount; ++i) {
            if (kVLPartCOMPFields[i] == id)
                return *fWindow->GetField(i);
        }
        // A reference has to be returned even for an unknown ID, so the failure is recorded and
        // the first field stands in.
        ADD_FAILURE() << "no field";
        return *fWindow->GetField(0);
    }
    std::string Shown(TQRFourCC id) { return Field(id).GetText().Buffer(); }
};

TEST_F(VLCOMPEditorTest, ANewRecordIs432ZeroBytesAndOpensWithZerosAndEmptyTexts)
{
    TVLEditorDescriptor* descriptor = VLFindEditorDescriptor(kQRTypeComponent);
    ASSERT_NE(dynamic_cast<TVLCOMPEditorDescriptor*>(descriptor), nullptr);
    EXPECT_TRUE(descriptor->CanCreate());
    EXPECT_FALSE(descriptor->NeedsDocumentResources());
    int32 size = 0;
    uint8* data = descriptor->NewResourceData(size);
    // Copied before the buffer is freed, as the bytes are needed again to open the editor and to
    // compare.
    const std::string fresh = Bytes(data, size);
    QRMemMgr::Free(data);
    // Built from a count, because a string literal would end at its first zero byte.
    ASSERT_EQ(fresh, std::string(432, '\0'));

    TVLCOMPWindow& window = Open(fresh);
    for (TQRFourCC id : {'fmly', 'clss', 'vers', 'apiV'})
        EXPECT_EQ(Field(id).GetIntValue(), 0) << int32(id);
    for (TQRFourCC id : {'name', 'subF', 'strV', 'blah'})
        EXPECT_EQ(Shown(id), "") << int32(id);
    EXPECT_EQ(Saved(window), fresh);
}

TEST_F(VLCOMPEditorTest, RecordsOpenedAndSavedWithoutEditsComeBackByteForByte)
{
    // The third member is the text expected in the family field. A code of printable characters is
    // shown in quotes; 0x41000542 has bytes below 32 and is shown as the number 1090520386.
    const struct {
        const char* what;
        std::string bytes;
        std::string family;
    } cases[] = {
        {"family 0, class 'ABCD'", Encoded(Record(0, 'ABCD', "Name", 3, "A description")), "0"},
        {"codes as four characters", Encoded(Record('appl', 'TRVL', "n", 1, "")), "'appl'"},
        {"bytes below 32 in a code", Encoded(Record(0x41000542, 0x1F1F1F1F, "x", 0, "d")), "1090520386"},
        {"negative numbers", Encoded(Record(-1, int32(0x80000000), "", -2147483647, "")), "-1"},
        {"texts at their maximum lengths",
         Encoded([] {
             // Each text fills its field: 63, 63, 31 and 254 + 1 = 255 characters. With a length
             // byte each that makes 64 + 64 + 32 + 256 = 416 bytes, and the four numbers add 16 to
             // reach 432.
             TQRComponentRecord r = Record('ABCD', 'EFGH', "", 9, "");
             Put(r.name, std::string(63, 'n'));
             Put(r.subFamilyName, std::string(63, 's'));
             Put(r.versionText, std::string(31, 'v'));
             Put(r.description, std::string(254, 'd') + "\r");
             return r;
         }()),
         "'ABCD'"},
        {"bytes after the record", Encoded(Record(1, 2, "t", 3, "u"), "tail\0bytes"), "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVLCOMPWindow& window = Open(c.bytes);
        EXPECT_EQ(Shown('fmly'), c.family);
        EXPECT_EQ(Saved(window), c.bytes);
        EXPECT_EQ(Changes(), 0);
        // The editor is closed and the queue run before the next case, so each record gets a new
        // window and a change count from zero.
        fEntry->GetEditor()->CloseAllWindows();
        fApplication->RunQueue();
    }
}

TEST_F(VLCOMPEditorTest, EachCommittedFieldCountsAChangeAndTextsAreCutToTheirFields)
{
    TVLCOMPWindow& window = Open(Encoded(Record('ABCD', 'EFGH', "Name", 5, "Old")));
    Commit(Field('name'), "Renamed");
    EXPECT_EQ(Changes(), 1);
    // Puts the original text back: changes are counted by commit and not by comparing with the
    // record as it was opened.
    Commit(Field('name'), "Name");
    EXPECT_EQ(Changes(), 2) << "changing back is another change";
    // Four more commits on four fields take the count from 2 to 6. The two long texts also count
    // once each, although they are cut.
    Commit(Field('vers'), "77");
    Commit(Field('fmly'), "'WXYZ'");
    Commit(Field('strV'), std::string(40, 'v'));
    Commit(Field('blah'), std::string(300, 'b'));
    EXPECT_EQ(Changes(), 6);
    EXPECT_FALSE(window.DoCommand(kGWCmdUndo)) << "nothing to undo";

    TQRComponentRecord expected = Record('WXYZ', 'EFGH', "Name", 77, "");
    // The 40 characters typed are cut to 31 and the 300 to 255, the most their fields hold.
    Put(expected.versionText, std::string(31, 'v'));
    Put(expected.description, std::string(255, 'b'));
    EXPECT_EQ(Saved(window), Encoded(expected));

    // A value being typed when the window closes is reported and saved.
    Focus(window, Field('subF'));
    // Puts the caret after the third character of "Sub", so the typed mark gives "Sub!". It is not
    // committed here, which leaves that to the close command.
    Field('subF').SetSelection(3, 3, 3);
    Type(Field('subF'), "!");
    EXPECT_TRUE(window.DoCommand(kGWCmdClose));
    fApplication->RunQueue();
    EXPECT_EQ(fEntry->GetEditor(), nullptr);
    Put(expected.subFamilyName, "Sub!");
    EXPECT_EQ(SaveAndReadBack(*fDocument, fPath)[0].data, Encoded(expected));
}

TEST_F(VLCOMPEditorTest, ALengthBytePastItsFieldIsClampedWithoutReadingTheNextField)
{
    std::string bytes = Encoded(Record(1, 2, "", 3, "desc"));
    // The name's length byte is at offset 8, after two 4-byte numbers. It claims 200 characters
    // where the field has room for 63, so reading on would run into the sub-family at offset 72.
    bytes[8] = char(200);
    for (int32 i = 9; i < 9 + 63; ++i)
        bytes[size_t(i)] = 'a';
    bytes[72] = char(2);
    bytes[73] = 'S';
    bytes[74] = 'F';
    TVLCOMPWindow& window = Open(bytes);
    EXPECT_EQ(Shown('name'), std::string(63, 'a'));
    EXPECT_EQ(Shown('subF'), "SF");
    // The saved record has to carry the clamped length 63 and not the 200 it was opened with.
    TQRComponentRecord expected = Record(1, 2, "", 3, "desc");
    Put(expected.name, std::string(63, 'a'));
    Put(expected.subFamilyName, "SF");
    EXPECT_EQ(Saved(window), Encoded(expected));
}

TEST_F(VLCOMPEditorTest, AShortRecordOrAFormLackingAFieldOpensNoEditor)
{
    // Nothing at all, the first number alone, and one byte less than the full 432.
    for (int32 size : {0, 4, 431}) {
        SCOPED_TRACE(size);
        const std::string bytes = Encoded(Record(1, 2, "n", 3, "d")).substr(0, size_t(size));
        OpenFile({{kQRTypeComponent, kComponentID, bytes}});
        EXPECT_EQ(OpenEditorOf(kQRTypeComponent, kComponentID), kQRErrIO);
        EXPECT_EQ(fEntry->GetEditor(), nullptr);
    }
    const std::string tree = DataResource(kGWTypeWindow, kVLCOMPWindowID);
    for (TQRFourCC id : kVLPartCOMPFields) {
        SCOPED_TRACE(int32(id));
        // The file holds a window of the same type and ID as the real form but without one part,
        // so each of the fields is missing once.
        const std::string path = MakeFile("lacking" + std::to_string(id) + ".rsr",
                                          {{kGWTypeWindow, kVLCOMPWindowID, WithoutPart(tree, id)}});
        // Declared before the file so that it is destroyed after it, once the file with the
        // incomplete form has been let go.
        RestoreResourceChainTop chain;
        auto file = QRResourceTest::Open(path, false);
        ASSERT_TRUE(file->IsOnChain());
        const std::string record = Encoded(Record(1, 2, "n", 3, "d"));
        OpenFile({{kQRTypeComponent, kComponentID, record}});
        EXPECT_EQ(OpenEditorOf(kQRTypeComponent, kComponentID), kQRErrInternal);
        EXPECT_EQ(fEntry->GetEditor(), nullptr);
        EXPECT_EQ(SaveAndReadBack(*fDocument, fPath)[0].data, record) << "the record stays as it was";
    }
}

TEST_F(VLCOMPEditorTest, TheFormShowsTheEightFields)
{
    TQRComponentRecord r = Record('TRVL', 'rsrc', "Resource editor", 0x01020304, "Edits the resources\rof its own files.");
    TVLCOMPWindow& window = Open(Encoded(r));
    window.SetActive(true);
    // The window is invalidated and drawn before probing, so the pixels show the form in its
    // active state.
    fLayer->Invalidate();
    fLayer->DrawPending();
    WriteShot("component-form");
    EXPECT_EQ(Shown('clss'), "'rsrc'");
    EXPECT_EQ(Shown('vers'), "16909060");
    // Looks for a dark pixel, with red, green and blue all below 0x60, in rows 2 to 17 of the part
    // between the two columns. The color starts as white, so a probe that gives nothing does not
    // count as text.
    auto inked = [&](TGWLeafPart& part, int32 left, int32 right) {
        TQRRect bounds;
        part.GetBounds(bounds);
        for (int32 y = 2; y < 18; ++y) {
            for (int32 x = left; x < right; ++x) {
                TQRPoint point = {x, y};
                part.LocalToScreenPoint(point);
                uint32 rgb = 0xFFFFFF;
                EXPECT_TRUE(fBackEnd->ProbePixel(point, rgb));
                if ((rgb >> 16) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(Field('name'), 3, 40)) << "the name's text";
    // Three letters end before column 40, so dark pixels from there to column 99 would mean text
    // drawn in the wrong place.
    EXPECT_FALSE(inked(Field('subF'), 40, 100)) << "\"Sub\" is short";
}

} // namespace
