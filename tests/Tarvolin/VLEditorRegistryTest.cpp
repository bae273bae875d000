// The type-code registry: its twenty rows, lookup, the creatable codes, the class each code
// gives, the end at quit, descriptors of the tests' own, and the document factories.
#include "VLDocumentTestSupport.h"

#include "MappedStringResEditor.h"
#include "VLApplication.h"
#include "VLBodyPartEditor.h"
#include "VLCOMPEditor.h"
#include "VLFileTypeEditor.h"
#include "VLHexEditor.h"
#include "VLMenuEditor.h"
#include "VLMenubarEditor.h"
#include "VLStringEditor.h"
#include "VLTextualResourceEditor.h"
#include "VLUIImageEditor.h"
#include "VLWindowPartEditorDescriptor.h"

#include <gtest/gtest.h>

#include <iterator>
#include <typeindex>

namespace {

using namespace VLDocumentTest;

// Checks the registry that maps a four-character type code to the descriptor opening its editors,
// and the two factories that pick a document by file type. The registry tests work on one global
// descriptor list: each test fills it itself and the fixture empties it afterwards, so none may
// rely on rows left by another. This table gives the codes in registration order, and the class
// table further down runs parallel to it, so an index means the same row in both. The factory test
// installs recorders that note each call in gMade and uninstalls them before its last checks.
constexpr TQRFourCC kRows[] = {kVLTypeAny, 'Body', 'CMNU', 'Dlog', 'MBAR', 'MENU', 'Node',
                               'STR#',     'UImg', 'Wind', kVLTypeTextual, 'FTYP', 'TABS', 'TBAR',
                               'COMP',     'Prop', 'DBoo', 'Room', 'movi', 'PMap'};

// Turns a code into its four letters through the string class, so that lists and failure messages
// can be read: the integer 'keep' comes back as "keep".
std::string Code(TQRFourCC code)
{
    TQRHeapString text;
    text.AssignType(int32(code), true);
    return text.Buffer();
}

class VLEditorRegistry : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too. A descriptor enters the global list when it is constructed,
    // so one left behind would shift the indexes and counts of the next test.
    void TearDown() override { VLDestroyEditorDescriptors(); }
};

TEST_F(VLEditorRegistry, TheTwentyRowsAnswerTheirCodesAndTheRestFallsToTheDefault)
{
    VLRegisterEditorDescriptors();
    // Fatal on purpose: the loop below indexes twenty rows and must not run on a shorter list.
    ASSERT_EQ(VLCountEditorDescriptors(), 20u);
    for (uint32 i = 0; i < 20; ++i) {
        SCOPED_TRACE(Code(kRows[i]));
        TVLEditorDescriptor* row = VLGetEditorDescriptorAt(i);
        EXPECT_TRUE(row->HandlesType(kRows[i]));
        // The same pointer must come back, which also shows that no earlier row claims this code.
        EXPECT_EQ(VLFindEditorDescriptor(kRows[i]), row);
        bool partTree = kRows[i] == 'Dlog' || kRows[i] == 'Node' || kRows[i] == 'Wind';
        EXPECT_EQ(row->NeedsDocumentResources(), partTree);
        // The catch-all row and the textual row stand for no single new resource type, so neither
        // can be created.
        EXPECT_EQ(row->CanCreate(), kRows[i] != kVLTypeAny && kRows[i] != kVLTypeTextual);
    }
    TVLEditorDescriptor* hex = VLGetEditorDescriptorAt(0);
    EXPECT_EQ(VLGetDefaultEditorDescriptor(), hex);
    // Unknown codes, and a known one in another case, are the hex editor's.
    const struct {
        TQRFourCC code;
        // Row 10 is the kVLTypeTextual entry of kRows, counted from 0; the other four codes must
        // reach the default in row 0.
        TVLEditorDescriptor* expected;
    } lookups[] = {{'ABCD', hex}, {'str#', hex}, {'wind', hex}, {0, hex}, {'TREd', VLGetEditorDescriptorAt(10)}};
    for (const auto& lookup : lookups)
        EXPECT_EQ(VLFindEditorDescriptor(lookup.code), lookup.expected) << Code(lookup.code);

    TQRArray<int32> creatable;
    creatable.SetGrowth(8);
    creatable.Append(int32('keep'));
    VLGetCreatableTypes(creatable);
    std::vector<std::string> codes;
    for (uint32 i = 0; i < creatable.GetCount(); ++i)
        codes.push_back(Code(TQRFourCC(creatable[i])));
    // Eighteen codes follow "keep": the twenty rows less kVLTypeAny and kVLTypeTextual, still in
    // registration order.
    EXPECT_EQ(codes, (std::vector<std::string>{"keep", "Body", "CMNU", "Dlog", "MBAR", "MENU", "Node", "STR#",
                                               "UImg", "Wind", "FTYP", "TABS", "TBAR", "COMP", "Prop", "DBoo",
                                               "Room", "movi", "PMap"}))
        << "appended after what the array held";
}

TEST_F(VLEditorRegistry, EveryCodeGivesItsEditorsDescriptorClass)
{
    VLRegisterEditorDescriptors();
    // Seven codes share this class: TABS, TBAR, Prop, DBoo, Room, movi and PMap.
    const std::type_index mapped = typeid(TVLMappedStringEditorDescriptor);
    const std::type_index classes[] = {
        typeid(TVLHexEditorDescriptor),     typeid(TVLBodyPartEditorDescriptor), typeid(TVLCMNUEditorDescriptor),
        typeid(TVLDialogEditorDescriptor),  typeid(TVLMenubarEditorDescriptor),  typeid(TVLMenuEditorDescriptor),
        typeid(TVLPartReaderDescriptor),    typeid(TVLStringEditorDescriptor),   typeid(TVLUIImageEditorDescriptor),
        typeid(TVLWindowPartEditorDescriptor), typeid(TVLTextualEditorDescriptor), typeid(TVLFileTypeEditorDescriptor),
        mapped,                             mapped,                              typeid(TVLCOMPEditorDescriptor),
        mapped,                             mapped,                              mapped,
        mapped,                             mapped};
    // A row added to one table alone stops the build here instead of letting the loop read past
    // the shorter one.
    static_assert(std::size(classes) == std::size(kRows));
    for (size_t i = 0; i < std::size(kRows); ++i) {
        TVLEditorDescriptor* row = VLFindEditorDescriptor(kRows[i]);
        // typeid needs the dereferenced object; applied to the pointer it would give the base
        // pointer type for each row.
        EXPECT_EQ(std::type_index(typeid(*row)), classes[i]) << Code(kRows[i]);
    }
}

TEST_F(VLEditorRegistry, AfterQuitNoDescriptorIsLeftAndLookupsFailLoudly)
{
    VLRegisterEditorDescriptors();
    VLDestroyEditorDescriptors();
    EXPECT_EQ(VLCountEditorDescriptors(), 0u);
    EXPECT_EQ(VLGetDefaultEditorDescriptor(), nullptr);
    // With the list empty there is no default to fall back on, so the lookup throws instead of
    // returning null. The code is checked in the handler, which a bare check for a throw would not
    // do.
    try {
        VLFindEditorDescriptor('STR#');
        ADD_FAILURE() << "a lookup after quit must not answer";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrInternal);
    }
    // Registering again works from an empty list.
    VLRegisterEditorDescriptors();
    EXPECT_EQ(VLCountEditorDescriptors(), 20u);
}

TEST_F(VLEditorRegistry, TheFirstDescriptorOfACodeWinsAndEachLeavesTheListWhenDeleted)
{
    // Made before the twenty rows, so it takes index 0 and they take 1 to 20. The default must
    // still be the row at index 1, not simply the head of the list.
    auto* own = new TTestDescriptor('TEST');
    VLRegisterEditorDescriptors();
    auto* later = new TTestDescriptor('TEST');
    EXPECT_EQ(VLFindEditorDescriptor('TEST'), own);
    EXPECT_EQ(VLGetDefaultEditorDescriptor(), VLGetEditorDescriptorAt(1)) << "the first registered row";
    // The deleted descriptor takes itself off the list: 22 entries become 21, and the second one
    // for the code now answers.
    delete own;
    EXPECT_EQ(VLFindEditorDescriptor('TEST'), later);
    EXPECT_EQ(VLCountEditorDescriptors(), 21u);

    // The texts of an entry's bytes, and new texts back into the entry.
    TVLDBResource entry('TEST', 1, 1, 0, 6, Block(std::string("ab\0cd\0", 6)), nullptr, false);
    TQRStringArray texts;
    texts.SetGrowth(4);
    // The six bytes split at their zeros into "ab" and "cd"; the closing zero adds no empty third
    // text.
    later->GetResourceStrings(entry, texts);
    ASSERT_EQ(texts.GetCount(), 2u);
    EXPECT_STREQ(texts[1].Buffer(), "cd");
    texts[1].AssignCString("xyz");
    // The new block is "ab" and "xyz", each with its zero: 3 + 4 = 7 bytes, so the entry's size
    // must change along with its data.
    later->PutResourceStrings(entry, texts);
    EXPECT_EQ(Bytes(entry.GetData(), entry.GetSize()), std::string("ab\0xyz\0", 7));
}

// ---- Document factories --------------------------------------------------------------------

std::vector<std::string> gMade;

// Records which factory ran and whether it was handed a file, then makes a plain document so that
// the caller has a result to test.
void RecordFactory(const char* kind, TQRFileBase* file, TQRCountedPtr<TGWDocument>& out)
{
    gMade.push_back(std::string(kind) + (file ? " file" : " none"));
    out.Adopt(new TGWDocument);
}

TEST(VLDocumentFactories, TextFilesGoToTheTextFactoryEverythingElseToTheResourceOne)
{
    VLSetDocumentFactories({[](TQRFileBase* f, TQRCountedPtr<TGWDocument>& o) { RecordFactory("text", f, o); },
                            [](TQRFileBase* f, TQRCountedPtr<TGWDocument>& o) { RecordFactory("resource", f, o); }});
    TQRCountedPtr<TQRFileBase> file;
    // One file object serves all the cases, because the type is passed beside it and not read from
    // it.
    QRNewFile(file);
    const struct {
        bool withFile;
        TQRFourCC type;
        // The match is exact in case, so 'text' goes to the resource factory, and without a file
        // even 'Text' does.
        const char* expected;
    } cases[] = {{true, 'Text', "text file"},         {true, 'rsr ', "resource file"}, {true, '****', "resource file"},
                 {true, 'text', "resource file"},     {false, 0, "resource none"},     {false, 'Text', "resource none"}};
    for (const auto& c : cases) {
        gMade.clear();
        TQRCountedPtr<TGWDocument> document;
        VLMakeDocument(c.withFile ? file.Get() : nullptr, c.type, document);
        EXPECT_TRUE(document);
        EXPECT_EQ(gMade, std::vector<std::string>{c.expected}) << Code(c.type);
    }
    // Until a factory is installed, no document.
    VLSetDocumentFactories({});
    // A fresh pointer, so that a document from the loop above cannot pass for a result of these
    // calls.
    TQRCountedPtr<TGWDocument> document;
    VLMakeDocument(file.Get(), 'Text', document);
    EXPECT_FALSE(document);
    VLMakeDocument(nullptr, 0, document);
    EXPECT_FALSE(document);
}

} // namespace
