/*
 * Checks resource files at three levels: the chain of open files that a lookup walks from newest
 * to oldest, the edits made to one file's map through resource handles, and the registry that
 * remembers files by index after they close. Most tests build a file's bytes from a list of
 * entries, open it, act on it, and compare either the live map or the bytes left on disk after
 * closing. The chain head, the fallback provider, the character table and the registry are global,
 * so the order in which files and scopes are opened and closed is part of what is tested. Handles
 * are counted and may outlive their file.
 */
#include "QRResourceTestSupport.h"

#include "QRException.h"
#include "QRMemMgr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

using namespace QRResourceTest;

namespace {

constexpr TQRFourCC kText = 'TEXT';
constexpr TQRFourCC kIcon = 'ICON';

class ResourceChain : public TScratch {};
class ResourceMapEdits : public TScratch {};
class ResourceRegistry : public TScratch {};

// Builds the data of a string list: a count of two bytes, high byte first, then for each item one
// length byte and its text. {"ab", "cde"} becomes 0, 2, 2, 'a', 'b', 3, 'c', 'd', 'e', nine bytes
// in all. An item can hold at most 255 bytes, as its length has to fit one byte.
std::string StringList(const std::vector<std::string>& items)
{
    std::string bytes = {char(items.size() >> 8), char(items.size())};
    for (const std::string& item : items)
        bytes += char(item.size()) + item;
    return bytes;
}

// Takes the stored length instead of looking for a terminator, so a wrong length shows up in the
// comparison.
std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// Counts the lookups that get as far as the provider and leaves the answer to the base class,
// which finds nothing in these tests.
class TCountingProvider : public TQRResourceProvider {
public:
    int32 GetResource(TQRFourCC type, int16 id, TQRResource** handle, bool load) override
    {
        ++asked;
        return TQRResourceProvider::GetResource(type, id, handle, load);
    }
    int asked = 0;
};

// Installs a provider for the length of a block. The end of the scope sets the global to null and
// does not put back an earlier provider, so scopes must not be nested. Declare it after the
// provider it points to, so that it is destroyed first and the global does not outlive the object.
class TProviderScope {
public:
    explicit TProviderScope(TQRResourceProvider* provider) { QRFallbackResourceProvider = provider; }
    ~TProviderScope() { QRFallbackResourceProvider = nullptr; }
};

TEST_F(ResourceChain, NewerFilesComeFirstAndTheProviderLast)
{
    // An entry reads: type, id, attributes, name, data. std::nullopt means that the resource has
    // no name at all, which is kept apart from a name with no text.
    auto data = Open(MakeFile("Tarvolin.dta", {{kText, 1, 0, std::nullopt, "data"}, {kText, 2, 0, std::nullopt, "only data"}}), false);
    auto document = Open(MakeFile("doc.rsr", {{kText, 1, 0, std::nullopt, "document"}}));
    ASSERT_EQ(QRGetResourceChainHead(), document.get());
    EXPECT_EQ(document->GetNext(), data.get());

    TQRResource* resource = nullptr;
    ASSERT_EQ(QRGetResource(kText, 1, &resource, true), kQRNoError);
    EXPECT_EQ(Data(resource), "document");
    resource->Release();
    ASSERT_EQ(QRGetResource(kText, 2, &resource, true), kQRNoError);
    EXPECT_EQ(Data(resource), "only data");
    EXPECT_EQ(resource->GetFile(), data.get());
    resource->Release();
    // The top lookup stops at the head: id 2 is in the older file only, so it is not found, and
    // the output pointer is cleared.
    EXPECT_EQ(QRGetTopResource(kText, 2, &resource, true), kQRErrResourceNotFound);
    EXPECT_EQ(resource, nullptr);

    TCountingProvider provider;
    TProviderScope scope(&provider);
    EXPECT_EQ(QRGetResource(kText, 3, &resource, true), kQRErrResourceNotFound);
    EXPECT_EQ(provider.asked, 1);
    // The count stays at 1, as a lookup limited to the top file does not go on to the provider
    // either.
    EXPECT_EQ(QRGetTopResource(kText, 3, &resource, true), kQRErrResourceNotFound);
    EXPECT_EQ(provider.asked, 1);
}

TEST_F(ResourceChain, ReadErrorsDoNotStopTheWalkAndOnlyNotFoundReachesTheProvider)
{
    // A block whose length runs past the end of its file.
    std::string broken = BuildRaw({{kText, 5, 0, std::nullopt, "xy"}});
    // The blocks start at offset 256 with a length word of four bytes, so byte 259 is the last
    // byte of the first block's length.
    broken[259] = char(0x7F);
    WriteBytes(Path("broken.rsr"), broken);
    TCountingProvider provider;
    TProviderScope scope(&provider);
    TQRResource* resource = nullptr;
    {
        auto good = Open(MakeFile("good.rsr", {{kText, 5, 0, std::nullopt, "good"}}), false);
        auto head = Open(Path("broken.rsr"), false);
        // The head fails to read its block, yet the walk goes on and the older file answers.
        ASSERT_EQ(QRGetResource(kText, 5, &resource, true), kQRNoError);
        EXPECT_EQ(Data(resource), "good");
        resource->Release();
    }
    {
        auto oldest = Open(MakeFile("other.rsr", {{kIcon, 1, 0, std::nullopt, ""}}), false);
        auto head = Open(Path("broken.rsr"), false);
        // The code of the last file asked is the one that counts: here the oldest file has no such
        // resource, so the head's read error is replaced by "not found" and the provider gets its
        // turn.
        EXPECT_EQ(QRGetResource(kText, 5, &resource, true), kQRErrResourceNotFound);
        EXPECT_EQ(provider.asked, 1);
    }
    {
        auto oldest = Open(Path("broken.rsr"), false);
        auto head = Open(Path("other.rsr"), false);
        // With the files the other way round the read error comes last, so it is returned and the
        // provider is not asked; its count is still 1 from the block before.
        EXPECT_EQ(QRGetResource(kText, 5, &resource, true), kQRErrIO);
        EXPECT_EQ(resource, nullptr);
        EXPECT_EQ(provider.asked, 1);
    }
    QRResetResourceChain();
    EXPECT_EQ(QRGetResource(kText, 5, &resource, true), kQRErrResourceNotFound);
}

TEST_F(ResourceChain, IndexedStrings)
{
    // The list ends up claiming three items, of which the third has a length byte of 10 and no
    // text behind it. Items 1 and 2 stay intact.
    std::string cut = StringList({"one", "two"});
    cut += char(10);  // a third item that the data cuts short
    cut[1] = 3;
    auto older = Open(MakeFile("older.rsr", {{'STR#', 7, 0, std::nullopt, StringList({"x", "y", "z"})},
                                             {'STR#', 8, 0, std::nullopt, StringList({"older only"})}}), false);
    // The last item's length byte claims one byte more than is left, or exactly what is left.
    std::string oneShort = StringList({"ab", "cde"});
    // The last item still claims 3 bytes but only "cd" is left, one short.
    oneShort.pop_back();
    auto newer = Open(MakeFile("newer.rsr", {{'STR#', 7, 0, std::nullopt, StringList({"one", "two"})},
                                             {'STR#', 9, 0, std::nullopt, cut},
                                             {'STR#', 10, 0, std::nullopt, oneShort},
                                             {'STR#', 11, 0, std::nullopt, StringList({"ab", "cde"})}}), false);
    TQRString255 s("unchanged");
    // Items are numbered from 1, so 0 is out of range like any number past the count.
    EXPECT_EQ(QRGetIndString(s, 7, 0), kQRErrResourceNotFound);
    EXPECT_EQ(QRGetIndString(s, 7, 3), kQRErrResourceNotFound) << "a short list does not ask older files";
    EXPECT_EQ(QRGetIndString(s, 9, 3), kQRErrResourceNotFound);
    EXPECT_EQ(QRGetIndString(s, 6, 1), kQRErrResourceNotFound);
    EXPECT_EQ(QRGetIndString(s, 10, 2), kQRErrResourceNotFound);
    // None of the five failed calls touched the target string.
    EXPECT_EQ(Text(s), "unchanged");
    // An item before the damaged one can still be read, since the list is walked only as far as
    // the item asked for.
    ASSERT_EQ(QRGetIndString(s, 10, 1), kQRNoError);
    EXPECT_EQ(Text(s), "ab");
    ASSERT_EQ(QRGetIndString(s, 11, 2), kQRNoError);
    EXPECT_EQ(Text(s), "cde");
    ASSERT_EQ(QRGetIndString(s, 7, 2), kQRNoError);
    EXPECT_EQ(Text(s), "two");
    ASSERT_EQ(QRGetIndString(s, 8, 1), kQRNoError);
    EXPECT_EQ(Text(s), "older only");
    // Asked directly, a file looks in its own map and does not go on down the chain, where list 8
    // would be found.
    EXPECT_EQ(newer->GetIndString(s, 8, 1, true), kQRErrResourceNotFound);

    // The item's length is one byte whatever the target's capacity.
    TQRString1023 wide;
    ASSERT_EQ(QRGetIndString(wide, 9, 2), kQRNoError);
    EXPECT_EQ(Text(wide), "two");
    TQRString15 narrow;
    ASSERT_EQ(QRGetIndString(narrow, 8, 1), kQRNoError);
    EXPECT_EQ(Text(narrow), "older only");

    int32 count = 0;
    EXPECT_EQ(QRCountIndStrings(&count, 7), kQRNoError);
    // The count comes from the newest file that has the list: 2, not the 3 items of the older one.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(QRCountIndStrings(&count, 8), kQRNoError);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(QRCountIndStrings(&count, 6), kQRErrResourceNotFound);
}

TEST_F(ResourceChain, StringsAreTranslatedToTheNativeCharacterSet)
{
    // A table whose file-to-native half turns 'a' into 'e' (stored transposed).
    uint8 table[514] = {};
    // Both halves start as the identity. The entry for byte b sits at 16 * low nibble + high
    // nibble, so 'a', which is 0x61, is at 16 * 1 + 6 = 22 in its half.
    for (int b = 0; b < 256; ++b) {
        table[16 * (b & 15) + (b >> 4)] = uint8(b);
        table[256 + 16 * (b & 15) + (b >> 4)] = uint8(b);
    }
    table[16 * ('a' & 15) + ('a' >> 4)] = 'e';
    ASSERT_EQ(QRLoadCharsetTable(table, sizeof table), kQRNoError);
    auto file = Open(MakeFile("strings.rsr", {{'STR#', 1, 0, std::nullopt, StringList({"cat"})}}), false);
    TQRString255 s;
    EXPECT_EQ(QRGetIndString(s, 1, 1), kQRNoError);
    // The table is global, so it is freed as soon as the string has been read. The check above is
    // an EXPECT, which lets this line run even when it fails.
    QRFreeCharsetTable();
    EXPECT_EQ(Text(s), "cet");
}

TEST_F(ResourceChain, ErrorTexts)
{
    // No file is open yet, so there is no list to take a text from and the string keeps what it
    // had.
    TQRString255 s("kept");
    QRErrorText(kQRErrNotFound, s);
    EXPECT_EQ(Text(s), "kept");

    std::vector<std::string> items;
    // Each item carries its own number, so the text that comes back tells which entry of list -128
    // the code was mapped to.
    for (int i = 1; i <= 32; ++i)
        items.push_back("item " + std::to_string(i));
    auto file = Open(MakeFile("errors.rsr", {{'STR#', -128, 0, std::nullopt, StringList(items)}}), false);
    QRErrorText(kQRErrNotFound, s);
    EXPECT_EQ(Text(s), "item 16");
    QRErrorText(int32(0x80010099), s);
    EXPECT_EQ(Text(s), "item 31");
}

TEST_F(ResourceChain, HeadScopesAndClosingOutOfOrder)
{
    auto base = Open(MakeFile("base.rsr", {{kText, 1, 0, std::nullopt, "base"}}), false);
    std::unique_ptr<TQRResourceFile> d, e;
    {
        // Opening d makes it the head; the end of the scope puts base back, and d stays open with
        // base as its next file.
        RestoreResourceChainTop scope;
        d = Open(MakeFile("d.rsr", {{kText, 2, 0, std::nullopt, "d"}}), false);
    }
    EXPECT_EQ(QRGetResourceChainHead(), base.get());
    {
        // This form also makes d the head at once, so e is opened on top of d and not on top of
        // base.
        RestoreResourceChainTop scope(d.get());
        e = Open(MakeFile("e.rsr", {{kText, 3, 0, std::nullopt, "e"}}), false);
        EXPECT_EQ(e->GetNext(), d.get());
    }
    EXPECT_EQ(QRGetResourceChainHead(), base.get());
    // Neither d nor e can be reached from the head; closing d must still repoint e.
    d.reset();
    // The chain was e, d, base; with d closed e has to point past it, or the next walk from e
    // would follow a pointer to a deleted file.
    EXPECT_EQ(e->GetNext(), base.get());
    // Walking from e now reaches base, which shows that the repaired link is usable, while the
    // resource of the closed d is gone.
    RestoreResourceChainTop scope(e.get());
    TQRResource* resource = nullptr;
    ASSERT_EQ(QRGetResource(kText, 1, &resource, true), kQRNoError);
    EXPECT_EQ(Data(resource), "base");
    resource->Release();
    EXPECT_EQ(QRGetResource(kText, 2, &resource, true), kQRErrResourceNotFound);

    // A scope whose saved head closes puts back the file that was below it.
    {
        RestoreResourceChainTop inner;
        e.reset();
        EXPECT_EQ(QRGetResourceChainHead(), base.get());
        // The head is set to null to prove that the scope's end writes it. The scope saved e,
        // which has closed since, so what it puts back must be base.
        QRSetResourceChainHead(nullptr);
    }
    EXPECT_EQ(QRGetResourceChainHead(), base.get());
}

// A listing reads what a handle would tell, from the map or from a handle that is out, without
// making one: names (copied and pointed at), attributes and block lengths as stored, and what
// was changed since.
TEST_F(ResourceMapEdits, TheListingTellsWhatAHandleWould)
{
    auto file = Open(MakeFile("list.rsr", {{kText, 1, 0, "one", "a"},
                                           {kText, 2, 0x20, std::nullopt, "bbbb"},
                                           {kText, 3, kQRResProtected, "", ""}}));
    // Four sources of a listing are covered: a renamed entry, an unnamed one, one whose name has
    // no text, and an added one that has no block in the file yet.
    TQRResource* added = NewResource(kText, 4, "new", "named");
    ASSERT_EQ(file->AddResource(added), kQRNoError);
    TQRResource* renamed = nullptr;
    ASSERT_EQ(file->GetResource(kText, 1, &renamed, false), kQRNoError);
    const TQRString255 name("renamed");
    ASSERT_EQ(renamed->SetInfo(1, &name), kQRNoError);

    const int32 count = file->CountResources(kText);
    ASSERT_EQ(count, 4);
    // Indexes are numbered from 1 within a type, so the loop includes count itself.
    for (int32 index = 1; index <= count; ++index) {
        SCOPED_TRACE(index);
        TQRResourceFile::TListing listing;
        TQRHeapString listed;
        ASSERT_EQ(file->GetIndListing(kText, index, listing, &listed), kQRNoError);
        TQRResource* handle = nullptr;
        ASSERT_EQ(file->GetIndResource(kText, index, &handle, false), kQRNoError);
        int16 id = 0;
        TQRHeapString handleName;
        handle->GetInfo(&id, nullptr, &handleName);
        int32 size = -1;
        ASSERT_EQ(file->GetDiskSize(handle, &size), kQRNoError);
        EXPECT_EQ(listing.id, id);
        EXPECT_EQ(listing.attributes, handle->GetAttributes());
        EXPECT_EQ(listing.named, handle->IsNamed());
        EXPECT_EQ(Text(listed), Text(handleName));
        // The name pointer has to be valid for the unnamed resource 2 as well; its text is then
        // simply empty.
        ASSERT_NE(listing.nameBytes, nullptr);
        EXPECT_EQ(std::string(listing.nameBytes, size_t(listing.nameLength)), Text(handleName));
        EXPECT_EQ(listing.size, size);
        handle->Release();
    }
    TQRResourceFile::TListing listing;
    ASSERT_EQ(file->GetIndListing(kText, 1, listing, nullptr), kQRNoError);
    // The new name does not affect the size, which is still the one byte of "a". Passing null for
    // the name string is allowed when only the listing is wanted.
    EXPECT_EQ(listing.size, 1);
    EXPECT_EQ(file->GetIndListing(kText, 5, listing, nullptr), kQRErrResourceNotFound);
    EXPECT_EQ(file->GetIndListing(kIcon, 1, listing, nullptr), kQRErrResourceNotFound);
    renamed->Release();
    added->Release();
}

// A type's listings at once are the listings one by one, as read and with changes pending: a
// rename and new bits through a handle, an added resource, a removed one, a type gone with its
// only resource, a damaged length word (the error of that listing ends the type's), and one id
// twice in a damaged map. A vector that held other listings before answers the same as a new one.
TEST_F(ResourceMapEdits, ATypesListingsAtOnceAreItsListingsOneByOne)
{
    const std::vector<TRaw> base = {{kText, 1, 0, "one", "a"},
                                    {kText, 2, 0x20, std::nullopt, "bbbb"},
                                    {kText, 3, kQRResProtected, "", ""},
                                    {kIcon, -5, 0, "icon", "xyz"}};
    auto damagedWord = [&] {
        std::string bytes = BuildRaw(base);
        // The first block takes 4 + 1 bytes, so offset 256 + 5 is the length word of resource 2.
        // Its claim runs past the end of the file, while resources 1 and 3 are left whole.
        Poke32(bytes, 256 + 5, 0x7FFFFFF0);
        return bytes;
    };
    using TEdit = std::function<void(TQRResourceFile&, std::vector<TQRResource*>&)>;
    // Gets a handle without loading data and notes it in held, so that the loop can release it
    // after the listings have been compared. It uses EXPECT because gtest's fatal checks cannot be
    // used in a function that returns a value.
    auto handle = [](TQRResourceFile& file, TQRFourCC type, int16 id, std::vector<TQRResource*>& held) {
        TQRResource* h = nullptr;
        EXPECT_EQ(file.GetResource(type, id, &h, false), kQRNoError);
        held.push_back(h);
        return h;
    };
    // Each case is a starting file plus an optional edit; a null edit leaves an empty
    // std::function, which the loop tests before it calls.
    const struct {
        const char* what;
        std::string bytes;
        TEdit edit;
    } cases[] = {
        {"as read", BuildRaw(base), nullptr},
        {"renamed with new bits", BuildRaw(base),
         [&](TQRResourceFile& file, std::vector<TQRResource*>& held) {
             TQRResource* h = handle(file, kText, 1, held);
             const TQRString255 name("renamed");
             EXPECT_EQ(h->SetInfo(9, &name), kQRNoError);
             EXPECT_EQ(h->SetAttributes(0x40), kQRNoError);
         }},
        {"added", BuildRaw(base),
         [](TQRResourceFile& file, std::vector<TQRResource*>&) { EXPECT_EQ(Add(file, kText, 4, "new", "n"), kQRNoError); }},
        {"removed", BuildRaw(base),
         [&](TQRResourceFile& file, std::vector<TQRResource*>& held) {
             EXPECT_EQ(file.RemoveResource(handle(file, kText, 2, held)), kQRNoError);
         }},
        {"a type gone with its only resource", BuildRaw(base),
         [&](TQRResourceFile& file, std::vector<TQRResource*>& held) {
             EXPECT_EQ(file.RemoveResource(handle(file, kIcon, -5, held)), kQRNoError);
         }},
        {"a damaged length word", damagedWord(), nullptr},
        {"one id twice", BuildRaw({{kText, 2, 0, "b1", "x"}, {kText, 1, 0, "a", ""}, {kText, 2, 0, "b2", "yy"}}), nullptr},
    };
    const std::string path = Path("bulk.rsr");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        auto file = Open(path);
        ASSERT_TRUE(file->IsOnChain());
        std::vector<TQRResource*> held;
        if (c.edit)
            c.edit(*file, held);
        // Every field gets a value that the entries do not have, so a field left unwritten in a
        // reused vector stands out.
        TQRResourceFile::TListing junk;
        junk.id = 77;
        junk.attributes = 0xFF;
        junk.named = true;
        junk.size = 99;
        junk.nameBytes = "junk";
        junk.nameLength = 4;
        // Eight entries are more than any type here has, so the call has to shrink the vector as
        // well as overwrite it. The same vector then goes from type to type with the last answers
        // in it.
        std::vector<TQRResourceFile::TListing> reused(8, junk);
        for (TQRFourCC type : {kText, kIcon, TQRFourCC('none')}) {
            SCOPED_TRACE(type);
            std::vector<TQRResourceFile::TListing> all;
            const int32 code = file->GetListings(type, all);
            EXPECT_EQ(file->GetListings(type, reused), code);
            ASSERT_EQ(reused.size(), all.size());
            for (size_t k = 0; k < all.size(); ++k) {
                SCOPED_TRACE(k);
                EXPECT_EQ(reused[k].id, all[k].id);
                EXPECT_EQ(reused[k].attributes, all[k].attributes);
                EXPECT_EQ(reused[k].named, all[k].named);
                EXPECT_EQ(reused[k].size, all[k].size);
                EXPECT_EQ(std::string(reused[k].nameBytes ? reused[k].nameBytes : "", size_t(reused[k].nameLength)),
                          std::string(all[k].nameBytes ? all[k].nameBytes : "", size_t(all[k].nameLength)));
            }
            const int32 count = file->CountResources(type);
            // True for the type that is in no file, and for 'ICON' in the case that removed its
            // only resource.
            if (count == 0) {
                EXPECT_EQ(code, kQRErrResourceNotFound);
                continue;
            }
            // The vector has an entry for every resource of the type even when the call returns an
            // error.
            ASSERT_EQ(all.size(), size_t(count));
            int32 firstError = kQRNoError;
            // The loop ends with the first listing that fails. In the damaged file that is index
            // 2, so the entry for resource 3 is not compared one by one.
            for (int32 index = 1; index <= count && firstError == kQRNoError; ++index) {
                SCOPED_TRACE(index);
                TQRResourceFile::TListing one;
                firstError = file->GetIndListing(type, index, one, nullptr);
                const TQRResourceFile::TListing& listed = all[size_t(index - 1)];
                // Id, attributes and name come from the map, so they must agree even for the entry
                // whose length could not be read.
                EXPECT_EQ(listed.id, one.id);
                EXPECT_EQ(listed.attributes, one.attributes);
                EXPECT_EQ(listed.named, one.named);
                EXPECT_EQ(std::string(listed.nameBytes, size_t(listed.nameLength)),
                          std::string(one.nameBytes, size_t(one.nameLength)));
                // A size means something only when the length word was read without an error.
                if (firstError == kQRNoError) {
                    EXPECT_EQ(listed.size, one.size);
                }
            }
            EXPECT_EQ(code, firstError);
        }
        // The handles are given back before the file closes at the end of this pass; the next pass
        // writes the same path anew.
        for (TQRResource* h : held)
            h->Release();
    }
}

// A file object that gives no views: the lengths are read word by word.
class TFileWithoutViews : public TQRFile {
public:
    // Refusing each view makes the caller fall back to plain reads, which are inherited unchanged.
    int32 View(uint64, uint64, TQRFileView&) override { return kQRErrNotImplemented; }
};

// Blocks of 0, 1, 5000 and 70,000 bytes spread the length words over pages, none at a page's start.
std::vector<TRaw> SpreadBlocks()
{
    // With the data at offset 300 the length words lie at 300, 304, 309, 5313 and 75317, as each
    // block takes 4 bytes plus its data. The ids run across both types, so id 5 is the fourth
    // 'TEXT' resource.
    return {{kText, 1, 0, "", ""},
            {kText, 2, 0, "a", "x"},
            {kText, 3, 0, std::nullopt, std::string(5000, 'b')},
            {kIcon, 4, 0, "odd name", std::string(70000, 'c')},
            {kText, 5, 0, std::nullopt, "last"}};
}

// The first listing takes every block's length in one pass; whether the file gives a view, gives
// none or fails to, each size is its block's, and a word whose block runs past the end of the
// file is reported by that resource's listing alone. After a save the sizes are the new ones.
TEST_F(ResourceMapEdits, TheListingsSizesAreEachBlocksInEveryWayOfReadingThem)
{
    const std::vector<TRaw> set = SpreadBlocks();
    std::string bytes = BuildRaw(set, {.dataOffset = 300});
    const std::string path = Path("sizes.rsr");
    // The third way uses a file that does offer views and makes a read fail while the lengths are
    // taken.
    const struct {
        const char* how;
        bool views;
        bool viewFails;
    } ways[] = {{"a view", true, false}, {"no views", false, false}, {"a failed view", true, true}};
    const struct {
        TQRFourCC type;
        int32 index;
        int32 size;
    } expected[] = {{kText, 1, 0}, {kText, 2, 1}, {kText, 3, 5000}, {kText, 4, 4}, {kIcon, 1, 70000}};
    for (bool damaged : {false, true}) {
        // The third block's word claims more than the file holds.
        std::string file = bytes;
        if (damaged)
            Poke32(file, 300 + 4 + 4 + 1, 0x7FFFFFF0);
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.how) + (damaged ? ", damaged" : ""));
            WriteBytes(path, file);
            TQRCountedPtr<TQRFileBase> object;
            if (way.views)
                QRNewFile(object);
            else
                QRNewCounted<TFileWithoutViews>(object);
            object->SetFullPath(TQRHeapString(path.c_str()), false);
            TQRResourceFile resources(object.Get(), true, false);
            ASSERT_TRUE(resources.IsOnChain());
            // The fault is armed after the file has been opened, so that it hits the reading of
            // the lengths and not the opening itself. The sizes must come out right all the same.
            if (way.viewFails)
                QRInjectFileFault(TQRFileFault::kRead, 1, EIO);
            for (const auto& e : expected) {
                SCOPED_TRACE(e.size);
                TQRResourceFile::TListing listing;
                const int32 code = resources.GetIndListing(e.type, e.index, listing, nullptr);
                // The sizes differ from one another, so 5000 is enough to pick out the damaged
                // block. The entries after it are still checked, as one bad word must not spoil
                // the others.
                if (damaged && e.size == 5000) {
                    EXPECT_EQ(code, kQRErrIO);
                    continue;
                }
                ASSERT_EQ(code, kQRNoError);
                EXPECT_EQ(listing.size, e.size);
            }
            // Disarms the fault, so that the fetch and the save below run on normal reads in all
            // three ways.
            QRInjectFileFault(TQRFileFault::kRead, 0, 0);
            if (damaged)
                continue;
            EXPECT_EQ(Fetch(resources, kIcon, 4), set[3].data);
            TQRResource* changed = nullptr;
            ASSERT_EQ(resources.GetResource(kText, 2, &changed, true), kQRNoError);
            // The data pointer and the size are plain fields and have to be changed together.
            // MarkChanged must come before Release: it keeps the handle with the file until Update
            // has written it. Only the length matters here, so the added bytes are not filled.
            changed->data = static_cast<uint8*>(QRMemMgr::Reallocate(changed->data, 300));
            changed->size = 300;
            ASSERT_EQ(changed->MarkChanged(), kQRNoError);
            changed->Release();
            ASSERT_EQ(resources.Update(nullptr), kQRNoError);
            TQRResourceFile::TListing listing;
            // The size before the save was 1. Getting 300 shows that lengths gathered earlier are
            // not handed out once the file has been rewritten, and the large block checks that its
            // neighbours still match.
            ASSERT_EQ(resources.GetIndListing(kText, 2, listing, nullptr), kQRNoError);
            EXPECT_EQ(listing.size, 300);
            ASSERT_EQ(resources.GetIndListing(kIcon, 1, listing, nullptr), kQRNoError);
            EXPECT_EQ(listing.size, 70000);
        }
    }
}

// A file cut short while the length words are read through a view answers as the words read one
// by one answer for a file cut at that moment: the lengths that are still there, and the error for
// a word that is gone, one listing at a time or a type at once; never a crash.
TEST_F(ResourceMapEdits, AFileCutShortDuringTheLengthPassListsAsItsWordsReadOneByOne)
{
    // The cut falls inside the 70,000-byte block: the last 'TEXT' word lies behind it.
    const std::vector<TRaw> set = SpreadBlocks();
    // This is 35317: the large block's length word at 5313 and 30000 bytes of its data stay, while
    // the last length word at 75317 is lost. The large block therefore still lists as 70000 bytes.
    const uint64 cut = 300 + 4 + 5 + 5004 + 4 + 30000;
    const std::string path = Path("cut.rsr");
    const struct {
        TQRFourCC type;
        int32 index;
        int32 code;
        int32 size;
    } expected[] = {{kText, 1, kQRNoError, 0},    {kText, 2, kQRNoError, 1},     {kText, 3, kQRNoError, 5000},
                    {kText, 4, kQRErrIO, 0},      {kIcon, 1, kQRNoError, 70000}};
    for (bool views : {true, false}) {
        for (bool atOnce : {false, true}) {
            SCOPED_TRACE(std::string(views ? "a view" : "no views") + (atOnce ? ", a type at once" : ""));
            WriteBytes(path, BuildRaw(set, {.dataOffset = 300}));
            TQRCountedPtr<TQRFileBase> object;
            QRNewCounted<TFileCutAtView>(object, views, cut);
            // The path is set before the resource file is built on the object, which opens it
            // through that path.
            object->SetFullPath(TQRHeapString(path.c_str()), false);
            TQRResourceFile resources(object.Get(), false, false);
            ASSERT_TRUE(resources.IsOnChain());
            std::vector<TQRResourceFile::TListing> text;
            std::vector<TQRResourceFile::TListing> icon;
            if (atOnce) {
                // The type's call reports the error of its fourth entry, yet the first three
                // entries are filled in and are read from this vector below.
                EXPECT_EQ(resources.GetListings(kText, text), kQRErrIO);
                ASSERT_EQ(resources.GetListings(kIcon, icon), kQRNoError);
                ASSERT_EQ(icon.size(), 1u);
                EXPECT_EQ(icon[0].size, 70000);
            }
            for (const auto& e : expected) {
                SCOPED_TRACE(e.size);
                // These three were already listed at once. The lost fourth entry and the icon are
                // asked for singly as well, and must give the same answer as before.
                if (atOnce && e.type == kText && e.index < 4) {
                    EXPECT_EQ(text[size_t(e.index - 1)].size, e.size);
                    continue;
                }
                TQRResourceFile::TListing listing;
                ASSERT_EQ(resources.GetIndListing(e.type, e.index, listing, nullptr), e.code);
                if (e.code == kQRNoError) {
                    EXPECT_EQ(listing.size, e.size);
                }
            }
            // Proves that the cut really took place; without it the earlier checks would say
            // nothing about a file that shrinks.
            EXPECT_EQ(std::filesystem::file_size(path), cut);
        }
    }
}

TEST_F(ResourceMapEdits, AddingResources)
{
    auto file = Open(MakeFile("add.rsr", {{kText, 1, 0, "t", "a"}, {kIcon, 1, 0, std::nullopt, "b"}}));
    TQRResource* resource = NewResource('NEW ', 5, "new", "named");
    ASSERT_EQ(file->AddResource(resource), kQRNoError);
    int32 diskSize = 0;
    EXPECT_EQ(file->GetDiskSize(resource, &diskSize), kQRNoError) << "no block yet: the handle's size";
    EXPECT_EQ(diskSize, 3);
    // A refused add must not harm the handle: it still belongs to the file from the first add and
    // keeps its changed mark.
    EXPECT_EQ(file->AddResource(resource), kQRErrResourceExists) << "the same handle";
    EXPECT_FALSE(resource->IsDetached());
    EXPECT_EQ(resource->GetAttributes(), kQRResChanged);
    resource->Release();
    EXPECT_EQ(Add(*file, kText, 1, "duplicate"), kQRErrResourceExists);

    // A handle owned by another file is not detached either.
    auto other = Open(MakeFile("other.rsr", {{kText, 9, 0, std::nullopt, ""}}));
    TQRResource* foreign = nullptr;
    ASSERT_EQ(other->GetResource(kText, 9, &foreign, true), kQRNoError);
    EXPECT_EQ(file->AddResource(foreign), kQRErrResourceExists);
    foreign->Release();

    TQRFourCC third = 0;
    // Types are numbered from 1 in the order in which they came into the map, so the added type is
    // third, and 0 and 4 are out of range.
    ASSERT_EQ(file->GetIndType(&third, 3), kQRNoError);
    EXPECT_EQ(third, 'NEW ');
    EXPECT_EQ(file->GetIndType(&third, 4), kQRErrResourceNotFound);
    EXPECT_EQ(file->GetIndType(&third, 0), kQRErrResourceNotFound);
    EXPECT_EQ(Contents(*file), (std::vector<TRaw>{{kText, 1, 0, "t", "a"}, {kIcon, 1, 0, std::nullopt, "b"}, {'NEW ', 5, 0, "named", "new"}}));
    file.reset();
    // Closing the file writes the pending changes. The result is compared byte for byte with a
    // file built from the same three entries, so the layout has to match as well as the content.
    EXPECT_EQ(ReadBytes(Path("add.rsr")), BuildRaw({{kText, 1, 0, "t", "a"}, {kIcon, 1, 0, std::nullopt, "b"}, {'NEW ', 5, 0, "named", "new"}}));
}

TEST_F(ResourceMapEdits, AddingWithoutMemoryLeavesTheMap)
{
    auto file = Open(MakeFile("memory.rsr", {{kText, 1, 0, std::nullopt, "a"}}));
    TQRResource* resource = NewResource(kIcon, 2, "b");
    // The icon would bring a new type into the map, and the allocation this needs is made to fail.
    QRMemMgr::FailAllocation(1, true);
    const int32 error = file->AddResource(resource);
    // Failures are switched off before the checks, so that a later call does not fail in place of
    // the one under test.
    QRMemMgr::FailAllocation(0);
    EXPECT_EQ(error, kQRErrResourceMemory);
    EXPECT_TRUE(resource->IsDetached());
    EXPECT_EQ(file->CountTypes(), 1);
    resource->Release();
    EXPECT_FALSE(file->IsMapChanged());
}

TEST_F(ResourceMapEdits, RemovingTheOnlyResourceOfTheFirstType)
{
    auto file = Open(MakeFile("remove.rsr", {{kText, 1, 0, std::nullopt, "a"}, {kIcon, 1, 0, std::nullopt, "b"}, {kIcon, 2, 0, std::nullopt, "c"}}));
    TQRResource* resource = nullptr;
    ASSERT_EQ(file->GetResource(kText, 1, &resource, true), kQRNoError);
    // Detaching takes the entry out of the map while the handle lives on by itself. The type goes
    // too, as this was its only resource.
    ASSERT_EQ(resource->Detach(), kQRNoError);
    EXPECT_TRUE(resource->IsDetached());
    EXPECT_EQ(resource->GetFile(), nullptr);
    EXPECT_EQ(Data(resource), "a") << "a detached handle keeps its data";
    // Detaching a second time does nothing and is not an error.
    EXPECT_EQ(resource->Detach(), kQRNoError);
    resource->Release();
    EXPECT_EQ(file->CountTypes(), 1);
    EXPECT_EQ(file->CountResources(kText), 0);
    EXPECT_TRUE(file->IsMapChanged());
    file.reset();
    // The saved file has no trace of the removed type: it equals one built from the two icons
    // alone.
    EXPECT_EQ(ReadBytes(Path("remove.rsr")), BuildRaw({{kIcon, 1, 0, std::nullopt, "b"}, {kIcon, 2, 0, std::nullopt, "c"}}));
}

TEST_F(ResourceMapEdits, RenamingKeepsTheNamedFlag)
{
    auto file = Open(MakeFile("names.rsr", {{kText, 1, 0, "medium", ""}, {kText, 2, 0, std::nullopt, ""}, {kText, 3, 0, "", ""}}));
    // Gives a resource a new id and name through a handle that was fetched without its data, since
    // a rename touches only the map.
    auto rename = [&](int16 id, int16 newID, const char* name) {
        TQRResource* resource = nullptr;
        ASSERT_EQ(file->GetResource(kText, id, &resource, false), kQRNoError);
        TQRString255 text(name);
        EXPECT_EQ(resource->SetInfo(newID, &text), kQRNoError);
        resource->Release();
    };
    rename(1, 1, "short");
    rename(1, 10, "a much longer name than before");
    rename(2, 2, "");   // stays unnamed
    rename(3, 3, "");   // stays named, with no text
    // The entry that went from id 1 to id 10 keeps its place at the front; a new id does not
    // reorder the type.
    EXPECT_EQ(Contents(*file), (std::vector<TRaw>{{kText, 10, 0, "a much longer name than before", ""},
                                                   {kText, 2, 0, std::nullopt, ""},
                                                   {kText, 3, 0, "", ""}}));
}

TEST_F(ResourceMapEdits, ProtectedEntriesRefuseChanges)
{
    auto file = Open(MakeFile("protected.rsr", {{kText, 1, kQRResProtected, "p", "data"}}));
    TQRResource* resource = nullptr;
    ASSERT_EQ(file->GetResource(kText, 1, &resource, true), kQRNoError);
    TQRString255 name("other");
    // The refusals differ in their code: taking the entry out reports that it is protected, while
    // renaming, marking and writing back report that it cannot be written.
    EXPECT_EQ(resource->Detach(), kQRErrResourceProtected);
    EXPECT_FALSE(resource->IsDetached());
    EXPECT_EQ(resource->SetInfo(2, &name), kQRErrResourceNotWritable);
    EXPECT_EQ(resource->MarkChanged(), kQRErrResourceNotWritable);
    EXPECT_EQ(resource->WriteBack(), kQRErrResourceNotWritable);
    // Attributes change without a check, so protection can be lifted.
    EXPECT_EQ(resource->SetAttributes(kQRResChanged | kQRResProtected), kQRNoError);
    // The changed bit is now set, but protection still wins over it.
    EXPECT_EQ(resource->WriteBack(), kQRErrResourceNotWritable);
    EXPECT_EQ(resource->SetAttributes(0), kQRNoError);
    EXPECT_EQ(resource->SetInfo(2, &name), kQRNoError);
    resource->Release();
    EXPECT_EQ(Contents(*file), (std::vector<TRaw>{{kText, 2, 0, "other", "data"}}));
}

TEST_F(ResourceMapEdits, HandlesAndTheirData)
{
    auto file = Open(MakeFile("handles.rsr", {{kText, 1, 0, std::nullopt, "abc"}, {kText, 2, 0, std::nullopt, "xyz"}}));
    TQRResource* bare = nullptr;
    ASSERT_EQ(file->GetResource(kText, 1, &bare, false), kQRNoError);
    // A handle fetched without loading has no data and size 0; the stored length has to be asked
    // for separately.
    EXPECT_EQ(bare->size, 0);
    EXPECT_EQ(bare->data, nullptr);
    int32 diskSize = 0;
    EXPECT_EQ(file->GetDiskSize(bare, &diskSize), kQRNoError);
    EXPECT_EQ(diskSize, 3);
    TQRResource* loaded = nullptr;
    ASSERT_EQ(file->GetResource(kText, 1, &loaded, true), kQRNoError);
    // A file has one handle per resource: the second request loads the data into the handle
    // already out, so bare sees it too, and the count goes to 2.
    EXPECT_EQ(loaded, bare);
    EXPECT_EQ(Data(bare), "abc");
    EXPECT_EQ(bare->GetRefCount(), 2);
    bare->Release();
    loaded->Release();

    // A changed handle outlives its last release, and a release is refused while it is changed.
    TQRResource* changed = nullptr;
    ASSERT_EQ(file->GetResource(kText, 2, &changed, true), kQRNoError);
    changed->data[0] = 'X';
    ASSERT_EQ(changed->MarkChanged(), kQRNoError);
    // The refused call did not take the caller's reference, so the Release that follows is still
    // owed.
    EXPECT_EQ(file->ReleaseResource(changed, true), kQRErrResourceNotWritable);
    changed->Release();
    TQRResource* again = nullptr;
    ASSERT_EQ(file->GetResource(kText, 2, &again, false), kQRNoError);
    // The same handle with its edited data comes back though its last reference was given up,
    // because dropping it would have lost the change before it was saved.
    EXPECT_EQ(again, changed);
    EXPECT_EQ(Data(again), "Xyz");
    again->Release();

    TQRResource* copy = nullptr;
    ASSERT_EQ(file->GetResource(kText, 1, &loaded, true), kQRNoError);
    // The clone has its own copy of id and data and belongs to no file, so it stays readable after
    // the original is released.
    copy = loaded->Clone();
    loaded->Release();
    EXPECT_TRUE(copy->IsDetached());
    EXPECT_EQ(copy->GetID(), 1);
    EXPECT_EQ(Data(copy), "abc");
    copy->Release();

    // A handle still held when its file closes becomes detached and keeps its data.
    TQRResource* held = nullptr;
    ASSERT_EQ(file->GetResource(kText, 1, &held, true), kQRNoError);
    file.reset();
    EXPECT_TRUE(held->IsDetached());
    EXPECT_EQ(Data(held), "abc");
    held->Release();
    auto reopened = Open(Path("handles.rsr"));
    // Closing saved the edit that was left pending above, even though no one held that handle any
    // more.
    EXPECT_EQ(Fetch(*reopened, kText, 2), "Xyz");
}

TEST_F(ResourceRegistry, EntriesFollowTheOpenInstances)
{
    std::string path = Path("shared.rsr");
    WriteBytes(path, BuildRaw({{kText, 1, 0, std::nullopt, "x"}}));
    auto first = Open(path, false);
    // The directory has to exist for the second path to resolve through it. Both spellings then
    // lead to one file and must share one registry entry.
    std::filesystem::create_directory(At("sub"));
    auto second = Open(At("./sub/../shared.rsr"), false);
    ASSERT_TRUE(second->IsOnChain());
    const int32 index = first->GetRegistryIndex();
    EXPECT_EQ(second->GetRegistryIndex(), index);
    bool wasOpen = false;
    // While both instances are open the entry answers with the one opened first.
    EXPECT_EQ(QRGetResourceFileByIndex(index, &wasOpen), first.get());
    EXPECT_TRUE(wasOpen);
    second.reset();
    EXPECT_EQ(QRGetResourceFileByIndex(index, &wasOpen), first.get());
    // Opened again so that another instance is there to take over when the first one closes.
    second = Open(path, false);
    first.reset();
    EXPECT_EQ(QRGetResourceFileByIndex(index, &wasOpen), second.get()) << "the other instance takes over";
    second.reset();

    // The entry outlives its instances. Asking for it now opens the file again, read-only and at
    // the head of the chain, and wasOpen tells the caller that this happened.
    TQRResourceFile* reopened = QRGetResourceFileByIndex(index, &wasOpen);
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(wasOpen);
    EXPECT_FALSE(reopened->IsReadWrite());
    EXPECT_EQ(QRGetResourceChainHead(), reopened);
    EXPECT_EQ(Fetch(*reopened, kText, 1), "x");
    // A file opened by the lookup belongs to the caller, who has to delete it.
    delete reopened;

    std::filesystem::remove(path);
    EXPECT_EQ(QRGetResourceFileByIndex(index, &wasOpen), nullptr);
    // Valid indexes run from 0 to the entry count minus 1, so -1 and the count itself both give
    // null.
    EXPECT_EQ(QRGetResourceFileByIndex(-1, &wasOpen), nullptr);
    EXPECT_EQ(QRGetResourceFileByIndex(QRCountResourceFileEntries(), &wasOpen), nullptr);

    // Freeing the registry at the end of a run leaves open files without an entry.
    auto last = Open(MakeFile("last.rsr", {}), false);
    QRFreeOpenFileRegistry();
    EXPECT_EQ(QRCountResourceFileEntries(), 0);
    // The open file's index is reset to -1, so closing it afterwards has no entry to update and
    // must not make a new one.
    EXPECT_EQ(last->GetRegistryIndex(), -1);
    last.reset();
    EXPECT_EQ(QRCountResourceFileEntries(), 0);
}

} // namespace
