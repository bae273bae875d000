/*
 * Builds file type resources byte by byte and checks how a TQRFileTypeList reads, searches and
 * matches them. Entry makes one record, Resource puts the count in front of the records, and Read
 * sends the bytes through a resource stream into a list. Two tests work on the global list from
 * QRGetFileTypes, which outlives a test, so they end with QRFreeFileTypes to leave no entries
 * behind. The last test loads the same bytes from a resource file on disk.
 */
#include "QRResourceTestSupport.h"

#include "QRFileTypeList.h"
#include "QRStream.h"

#include <gtest/gtest.h>

using namespace QRResourceTest;

namespace {

class FileTypes : public TScratch {};

// One 'FTYP' entry as stored.
std::string Entry(TQRFourCC type, const std::string& name, const std::vector<uint32>& extensions,
                  uint16 ignored = 0)
{
    // The layout is the type, the name with its zero byte, a counted block of ignored longs, then
    // the counted extensions. A reader that does not step over the ignored block would take its
    // filler for the extension count.
    std::string bytes;
    Append32(bytes, uint32(type));
    bytes += name;
    bytes += '\0';
    Append16(bytes, ignored);
    for (uint16 i = 0; i < ignored; ++i)
        Append32(bytes, 0x3F3F3F3F);
    Append16(bytes, uint32(extensions.size()));
    for (uint32 code : extensions)
        Append32(bytes, code);
    return bytes;
}

// A negative count stores the real number of entries, high byte first, so four entries begin with
// the bytes 0 and 4. A count of 0 or more is stored as given, even where it disagrees with the
// entries that follow.
std::string Resource(const std::vector<std::string>& entries, int16 count = -1)
{
    uint16 n = count < 0 ? uint16(entries.size()) : uint16(count);
    std::string bytes = {char(n >> 8), char(n)};
    for (const std::string& e : entries)
        bytes += e;
    return bytes;
}

void Read(const std::string& bytes, TQRFileTypeList& list)
{
    TQRResourceStream stream(static_cast<const void*>(bytes.data()), int32(bytes.size()));
    QRReadFileTypes(stream, list);
}

std::string Name(const TQRFileTypeEntry& entry)
{
    return std::string(entry.name.Buffer(), size_t(entry.name.GetByteLength()));
}

TEST_F(FileTypes, ReadingNormalisesAndDropsDuplicates)
{
    // Reading lowers the case and clears the fourth character, so 'RSR ' and 'rsr ' both become
    // 0x72737200 and count once, while 'html' is kept as 'htm' and a zero byte.
    TQRFileTypeList list;
    Read(Resource({Entry('rsr ', "Resource file", {'RSR ', 'rsr ', 'html'}, 2),
                   Entry('Text', "Text", {'TXT ', 'A B '}),
                   Entry('rsr ', "Second resource entry", {'zzz '}),
                   Entry('long', std::string(32, 'L'), {'lng '})}),
         list);
    ASSERT_EQ(list.GetCount(), 3u);
    const TQRFileTypeEntry& rsr = list.GetAt(0);
    EXPECT_EQ(Name(rsr), "Resource file");
    EXPECT_EQ(rsr.extensions.GetCount(), 2u) << "the same extension once";
    EXPECT_EQ(rsr.GetExtension(0), int32(0x72737200));
    EXPECT_EQ(rsr.GetExtension(1), int32(0x68746D00));
    // An index past the last extension answers 0 instead of failing.
    EXPECT_EQ(rsr.GetExtension(2), 0);
    // 65536 cut to 16 bits is 0, so this asks for the first extension again.
    EXPECT_EQ(rsr.GetExtension(65536), rsr.GetExtension(0)) << "the index is taken as 16 bits";
    // The blank rule tests the third character, then the second, each on its own.
    EXPECT_EQ(list.GetAt(1).GetExtension(0), int32(0x74787400));
    EXPECT_EQ(list.GetAt(1).GetExtension(1), int32(0x61006200));
    EXPECT_EQ(list.FindByType('rsr ')->extensions.GetCount(), 2u) << "the first entry for a type stays";
    // The stored name has 32 characters and 31 of them are kept.
    EXPECT_EQ(Name(list.GetAt(2)), std::string(31, 'L'));
    EXPECT_EQ(list.GetAt(2).GetExtension(0), int32(0x6C6E6700)) << "read right after the zero byte";
}

TEST_F(FileTypes, ShortResourcesDropTheIncompleteEntry)
{
    const std::string first = Entry('aaaa', "A", {'aaa '});
    const std::string whole = Resource({first, Entry('bbbb', "B", {'bbb ', 'ccc '})});
    // The first entry takes 14 bytes (4 type, 2 name, 2 ignored count, 2 extension count, 4
    // extension), so a cut below 16 leaves nothing. From 16 up to 33 bytes the first entry stays,
    // and the second is dropped even when one of its two extensions is complete.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        TQRFileTypeList list;
        Read(whole.substr(0, cut), list);
        EXPECT_EQ(list.GetCount(), cut < 2 + first.size() ? 0u : 1u) << "cut at " << cut;
    }
    TQRFileTypeList list;
    Read(whole, list);
    EXPECT_EQ(list.GetCount(), 2u);
    // The stored count decides: with 0 the entry behind it is not read.
    TQRFileTypeList none;
    Read(Resource({Entry('aaaa', "A", {})}, 0), none);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST_F(FileTypes, MatchingFilesAgainstTheList)
{
    TQRFileTypeList list;
    Read(Resource({Entry('rsr ', "Resource file", {'rsr '}),
                   Entry('Text', "Text", {'txt ', 'doc '}),
                   Entry('Note', "Notes", {'txt '}),
                   Entry('HTML', "Web page", {'htm '})}),
         list);
    // Collects the matching types in list order, which the comparisons below depend on.
    auto matching = [&](const char* leaf, TQRFourCC type) {
        TQRFileTypeList out;
        list.FindMatching(FileObject(Path(leaf)).Get(), type, out);
        std::vector<TQRFourCC> types;
        for (uint32 i = 0; i < out.GetCount(); ++i)
            types.push_back(out.GetAt(i).type);
        return types;
    };
    EXPECT_EQ(matching("doc.txt", kQRTypeAnyFile), (std::vector<TQRFourCC>{'Text', 'Note'}));
    // A type found in the list wins over the file's extension; the unlisted 'none' below falls
    // back to matching by extension.
    EXPECT_EQ(matching("doc.txt", 'rsr '), std::vector<TQRFourCC>{'rsr '});
    EXPECT_EQ(matching("doc.txt", 'none'), (std::vector<TQRFourCC>{'Text', 'Note'}));
    EXPECT_EQ(matching("page.html", kQRTypeAnyFile), std::vector<TQRFourCC>{'HTML'});
    EXPECT_TRUE(matching("page.png", kQRTypeAnyFile).empty());

    // The searched code is shortened like a stored one, so 'html' finds the entry listed under
    // 'htm '.
    EXPECT_EQ(list.FindByExtension('html'), list.FindByType('HTML'));
    EXPECT_TRUE(list.FindByType('HTML')->HasExtension('html'));
    EXPECT_EQ(list.FindByType('none'), nullptr);
    EXPECT_TRUE(list.HasSingleCreator());
    EXPECT_FALSE(QRIsDialogFileType(0));
}

TEST_F(FileTypes, TheGlobalListAnswersFileObjects)
{
    Read(Resource({Entry('HTML', "Web page", {'htm '}), Entry('Text', "Text", {'txt '})}), *QRGetFileTypes());
    TQRCountedPtr<TQRFileBase> page = FileObject(Path("page.html"));
    int32 type = 0;
    EXPECT_EQ(page->GetFileType(type), kQRNoError);
    EXPECT_EQ(type, 'HTML');
    // Listed under its three characters, the extension stays as it is.
    EXPECT_EQ(page->SetFileType('HTML'), kQRNoError);
    TQRHeapString name;
    page->GetName(name);
    EXPECT_STREQ(name.Buffer(), "page.html");
    // The name changes only when its extension does not belong to the new type; it then takes the
    // one listed for 'Text'.
    EXPECT_EQ(page->SetFileType('Text'), kQRNoError);
    page->GetName(name);
    EXPECT_STREQ(name.Buffer(), "page.txt");
    QRFreeFileTypes();
    // With the list freed there is no entry left to derive a type from.
    EXPECT_EQ(page->GetFileType(type), kQRErrIO);
}

TEST_F(FileTypes, CreatorGroupsOfTheGlobalList)
{
    TQRFileTypeList* global = QRGetFileTypes();
    // Both entries carry the same extension and differ in type and creator, so only the creator
    // can tell them apart below.
    TQRFileTypeEntry a, b;
    a.type = 'aaaa';
    a.creator = 'ONE ';
    a.AddExtension(0x61616100);
    b.type = 'bbbb';
    b.creator = 'TWO ';
    b.AddExtension(0x61616100);
    global->Add(a);
    EXPECT_FALSE(QRIsDialogFileType('ONE ')) << "one creator makes no group";
    global->Add(b);
    EXPECT_TRUE(QRIsDialogFileType('TWO '));
    EXPECT_FALSE(QRIsDialogFileType('aaaa'));
    TQRFileTypeList out;
    // 'TWO ' is a creator, not a type. It narrows the match to that creator's entries, although
    // 'aaaa' lists the same extension.
    global->FindMatching(FileObject(Path("x.aaa")).Get(), 'TWO ', out);
    ASSERT_EQ(out.GetCount(), 1u);
    EXPECT_EQ(out.GetAt(0).type, 'bbbb');
    QRFreeFileTypes();
    // The list is asked for anew because the pointer in global must not be used after the free.
    // The second QRFreeFileTypes clears up after this call.
    EXPECT_EQ(QRGetFileTypes()->GetCount(), 0u);
    QRFreeFileTypes();
}

TEST_F(FileTypes, LoadingThroughTheChain)
{
    std::string path = Path("types.rsr");
    WriteBytes(path, BuildRaw({{kQRTypeFileTypes, kQRFileTypesOpen, 0, std::nullopt, Resource({Entry('rsr ', "Resource file", {'rsr '})})}}));
    // The variable keeps the file open while the loads below look for its resource.
    auto file = Open(path, false);
    TQRFileTypeList list;
    // The file holds only the kQRFileTypesOpen resource, so another id reports an error and adds
    // nothing to the list.
    EXPECT_EQ(QRLoadFileTypes(kQRFileTypesResourceSave, list), kQRErrResourceNotFound);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(QRLoadFileTypes(kQRFileTypesOpen, list), kQRNoError);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(Name(list.GetAt(0)), "Resource file");
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);
}

} // namespace
