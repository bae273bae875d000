#include "QRResourceTestSupport.h"

#include "QRException.h"
#include "QRMemMgr.h"
#include "QRProgress.h"
#include "support/QRAllocationSweep.h"
#include "support/QRFuzzSeed.h"
#include "support/QRGuardedBytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace QRResourceTest;

namespace {

constexpr TQRFourCC kText = 'TEXT';
constexpr TQRFourCC kIcon = 'ICON';
constexpr const char* kFuzzProgram = "QRResourceFileFuzz";

const std::string kEmptyFile = Hex("00000100 00000100 00000000 0000001E") + std::string(240, '\0') +
                               Hex("00000100 00000100 00000000 0000001E 00000000 0000 0000 001C 001E FFFF");

class ResourceFileFormat : public TScratch {};
class ResourceFileSave : public TScratch {};

// Three resources of two types, with names, attributes and an empty block.
std::vector<TRaw> SmallSet()
{
    return {{kText, 128, 0x20, "a", "hi"}, {kText, 129, 0, std::nullopt, ""}, {kIcon, -1, 0x0C, "bc", Hex("01020304")}};
}

TEST_F(ResourceFileFormat, EmptyFileIsExactly286Bytes)
{
    std::string path = Create("empty.rsr");
    EXPECT_EQ(ReadBytes(path), kEmptyFile);
    QRWriteFuzzSeed(kFuzzProgram, "empty", kEmptyFile);

    // A longer file in the way ends at 286 bytes too.
    WriteBytes(path, std::string(1000, 'x'));
    Create("empty.rsr");
    EXPECT_EQ(ReadBytes(path), kEmptyFile);

    // The extension is set before the file is made, so the object and the disk agree.
    TQRCountedPtr<TQRFileBase> bare = FileObject(Path("bare"));
    ASSERT_EQ(QRCreateResourceFile(bare.Get(), kQRCreatorTarvolin, kQRTypeResourceFile), kQRNoError);
    EXPECT_EQ(ReadBytes(Path("bare.rsr")), kEmptyFile);
    TQRResourceFile reopened(bare.Get(), true, false);
    EXPECT_TRUE(reopened.IsOnChain());

    // Asked to, the path keeps its own extension: the file made is the file named, no other.
    TQRCountedPtr<TQRFileBase> kept = FileObject(Path("kept.rsr"));
    ASSERT_EQ(QRCreateResourceFile(kept.Get(), kQRCreatorTarvolin, 'dta ', true), kQRNoError);
    EXPECT_EQ(ReadBytes(Path("kept.rsr")), kEmptyFile);
    EXPECT_EQ(kept->GetPathText().Buffer(), Path("kept.rsr"));
    EXPECT_FALSE(std::filesystem::exists(Path("kept.dta")));
}

TEST_F(ResourceFileFormat, RemovingEverythingWritesTheEmptyFileAgain)
{
    std::string path = Create("doc.rsr");
    {
        auto file = Open(path);
        Add(*file, kText, 1, "one", "first");
        Add(*file, kIcon, 2, "two");
        ASSERT_EQ(file->Update(nullptr), kQRNoError);
    }
    auto file = Open(path);
    for (TQRFourCC type : {kText, kIcon}) {
        TQRResource* resource = nullptr;
        ASSERT_EQ(file->GetIndResource(type, 1, &resource, false), kQRNoError);
        ASSERT_EQ(resource->Detach(), kQRNoError);
        resource->Release();
    }
    ASSERT_EQ(file->Update(nullptr), kQRNoError);
    EXPECT_EQ(ReadBytes(path), kEmptyFile);
}

TEST_F(ResourceFileFormat, GoldenStringList)
{
    std::string path = Create("strings.rsr");
    {
        auto file = Open(path);
        ASSERT_EQ(Add(*file, kQRTypeStringList, -128, Hex("0001 03 616263")), kQRNoError);
    }
    const std::string expected =
        Hex("00000100 0000010A 0000000A 00000032") + std::string(240, '\0') + Hex("00000006 0001 03 616263") +
        Hex("00000100 0000010A 0000000A 00000032 00000000 0000 0000 001C 0032"
            "0000 53545223 0000 000A  FF80 FFFF 00 000000 00000000");
    EXPECT_EQ(ReadBytes(path).size(), 316u);
    EXPECT_EQ(ReadBytes(path), expected);
    QRWriteFuzzSeed(kFuzzProgram, "string-list", expected);
}

TEST_F(ResourceFileFormat, GoldenTwoTypesWithNamesAndAttributes)
{
    std::string path = Create("two.rsr");
    {
        auto file = Open(path);
        for (const TRaw& r : SmallSet())
            ASSERT_EQ(Add(*file, r.type, r.id, r.data, r.name ? r.name->c_str() : nullptr, r.attributes), kQRNoError);
    }
    // Names "a", "bc" and none: name offsets 0, 2 and -1; the changed bit is never stored.
    const std::string expected =
        Hex("00000100 00000112 00000012 00000057") + std::string(240, '\0') +
        Hex("00000002 6869  00000000  00000004 01020304") +
        Hex("00000100 00000112 00000012 00000057 00000000 0000 0000 001C 0052"
            "0001 54455854 0001 0012 49434F4E 0000 002A"
            "0080 0000 20 000000 00000000  0081 FFFF 00 000006 00000000"
            "FFFF 0002 0C 00000A 00000000"
            "01 61 02 62 63");
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(BuildRaw(SmallSet()), expected);
    QRWriteFuzzSeed(kFuzzProgram, "two-types", expected);

    // The same names in one type: map length 30 + 8 + 36 + 5.
    std::string one = Create("one.rsr");
    {
        auto file = Open(one);
        Add(*file, kText, 1, "", "a");
        Add(*file, kText, 2, "", "bc");
        Add(*file, kText, 3, "");
    }
    const std::string bytes = ReadBytes(one);
    const std::string map = bytes.substr(256 + 12);
    ASSERT_EQ(map.size(), 79u);
    EXPECT_EQ(map.substr(12, 4), Hex("0000004F"));
    EXPECT_EQ(map.substr(40, 2) + map.substr(52, 2) + map.substr(64, 2), Hex("0000 0002 FFFF"));
    EXPECT_EQ(map.substr(74), Hex("01 61 02 62 63"));
}

TEST_F(ResourceFileFormat, RoundTripKeepsIdsNamesAttributesAndBytes)
{
    std::vector<TRaw> set = {
        {kText, 1, 0x04, "preloaded", "abc"},
        {kText, -32768, 0x08, std::nullopt, std::string("\0\1\2", 3)},
        {kText, 32767, 0x20 | 0x80 | 0x01, "", ""},  // a name of zero length, unknown bits
        {kIcon, 0, 0, std::string("\xE9t\xE9\0x", 5), std::string(70000, '\x7F')},
        {'STR#', 5, 0x40, std::nullopt, "z"},
    };
    std::string path = Create("round.rsr");
    {
        auto file = Open(path);
        for (const TRaw& r : set)
            ASSERT_EQ(Add(*file, r.type, r.id, r.data, nullptr, r.attributes), kQRNoError);
        // Names go in through SetInfo and SetNamed, as the program's save does it.
        for (const TRaw& r : set) {
            TQRResource* resource = nullptr;
            ASSERT_EQ(file->GetResource(r.type, r.id, &resource, false), kQRNoError);
            if (r.name) {
                TQRString255 name(r.name->data(), int32(r.name->size()));
                ASSERT_EQ(resource->SetInfo(r.id, &name), kQRNoError);
                resource->SetNamed(true);
            }
            resource->Release();
        }
        EXPECT_EQ(Contents(*file), set);
    }
    auto reopened = Open(path, false, true);
    ASSERT_TRUE(reopened->IsOnChain());
    EXPECT_EQ(Contents(*reopened), set);
}

TEST_F(ResourceFileFormat, ReadsEveryLayoutAndSavesItCompact)
{
    const std::vector<TRaw> set = SmallSet();
    const struct {
        const char* what;
        TRawLayout layout;
    } layouts[] = {
        {"data area at 512 with gaps", {512, 3, false, false, 0}},
        {"map before the data", {256, 0, true, false, 0}},
        {"names in reverse order", {256, 0, false, true, 0}},
        {"bytes in the reserved area", {256, 0, false, false, 0xEE}},
        {"all of these", {700, 17, true, true, 0xA5}},
    };
    int n = 0;
    for (const auto& c : layouts) {
        SCOPED_TRACE(c.what);
        std::string path = Path("foreign" + std::to_string(n) + ".rsr");
        const std::string original = BuildRaw(set, c.layout);
        WriteBytes(path, original);
        QRWriteFuzzSeed(kFuzzProgram, "layout" + std::to_string(n++), original);
        {
            auto file = Open(path);
            ASSERT_TRUE(file->IsOnChain());
            EXPECT_EQ(Contents(*file), set);
            EXPECT_FALSE(file->IsMapChanged());
        }
        EXPECT_EQ(ReadBytes(path), original) << "nothing changed, nothing written";
        {
            auto file = Open(path);
            ASSERT_EQ(file->WriteFile(nullptr), kQRNoError);
            EXPECT_EQ(Contents(*file), set) << "the open map describes the new file";
        }
        EXPECT_EQ(ReadBytes(path), BuildRaw(set));
    }
}

// A valid file, and what damage to each of its fields answers.
TEST_F(ResourceFileFormat, DamagedFilesAreRefusedUntouched)
{
    std::vector<TRaw> set = SmallSet();
    for (TRaw& r : set)
        r.attributes |= kQRResPreload;
    const std::string valid = BuildRaw(set);
    // Positions in the valid file: map at 274 (type list at 302, reference lists at 320),
    // name list at 356.
    constexpr size_t kMap = 274, kTypeList = kMap + 28, kRefs = kTypeList + 18;
    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        int32 code;
    } cases[] = {
        {"under 256 bytes", [](std::string& s) { s.resize(255); }, kQRErrEndOfData},
        {"map length 27", [&](std::string& s) { Poke32(s, 12, 27); }, kQRErrIO},
        // A map that runs past the end of the file is end of data; other bad maps are bad data.
        {"map offset past the end", [&](std::string& s) { Poke32(s, 4, uint32(s.size())); }, kQRErrEndOfData},
        {"map length one past the end", [&](std::string& s) { Poke32(s, 12, 0x58); }, kQRErrEndOfData},
        {"huge map length", [&](std::string& s) { Poke32(s, 12, 0xFFFFFFF0); }, kQRErrEndOfData},
        {"cut inside the data area", [](std::string& s) { s.resize(262); }, kQRErrEndOfData},
        {"cut inside the map", [](std::string& s) { s.resize(kRefs + 5); }, kQRErrEndOfData},
        {"type-list offset past the map", [&](std::string& s) { Poke16(s, kMap + 24, 0x57); }, kQRErrIO},
        {"negative type-list offset", [&](std::string& s) { Poke16(s, kMap + 24, 0x8000); }, kQRErrIO},
        {"name-list offset past the map", [&](std::string& s) { Poke16(s, kMap + 26, 0x58); }, kQRErrIO},
        {"type count too large", [&](std::string& s) { Poke16(s, kTypeList, 9); }, kQRErrIO},
        {"reference count too large", [&](std::string& s) { Poke16(s, kTypeList + 6, 7); }, kQRErrIO},
        {"reference list outside the map", [&](std::string& s) { Poke16(s, kTypeList + 16, 0x50); }, kQRErrIO},
        {"negative reference-list offset", [&](std::string& s) { Poke16(s, kTypeList + 8, 0xFFF0); }, kQRErrIO},
        {"name outside the name list", [&](std::string& s) { Poke16(s, kRefs + 2, 5); }, kQRErrIO},
        {"name running past the map", [&](std::string& s) { s[kRefs + 36 + 2] = char(0x40); }, kQRErrIO},
        {"negative name offset", [&](std::string& s) { Poke16(s, kRefs + 2, 0xFFFE); }, kQRErrIO},
        {"data offset past the end", [&](std::string& s) { Poke32(s, kRefs + 4, 0x0CFFFFF0); }, kQRErrIO},
        {"data offset + 4 past the end", [&](std::string& s) { Poke32(s, kRefs + 24 + 4, 0x0C000000 | uint32(s.size() - 256 - 3)); }, kQRErrIO},
        {"negative block length", [&](std::string& s) { Poke32(s, 256, 0x80000000); }, kQRErrIO},
        {"block length past the end", [&](std::string& s) { Poke32(s, 256, 0x7FFFFFFF); }, kQRErrIO},
        {"block length one too many", [&](std::string& s) { Poke32(s, 256 + 10, uint32(s.size() - 256 - 10 - 3)); }, kQRErrIO},
    };
    std::string path = Path("damaged.rsr");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = valid;
        c.damage(bytes);
        WriteBytes(path, bytes);
        {
            auto file = Open(path, true, true);
            EXPECT_FALSE(file->IsOnChain());
            EXPECT_EQ(file->GetOpenError(), c.code);
            EXPECT_EQ(QRGetResourceChainHead(), nullptr);
            EXPECT_EQ(file->CountTypes(), 0);
        }
        EXPECT_EQ(ReadBytes(path), bytes);
    }

    // Without preload the bad block is found when it is read: no handle, nothing else lost.
    std::string bytes = valid;
    Poke32(bytes, 256, 0x80000000);
    WriteBytes(path, bytes);
    auto file = Open(path, false, false);
    ASSERT_TRUE(file->IsOnChain());
    TQRResource* resource = nullptr;
    EXPECT_EQ(file->GetResource(kText, 128, &resource, true), kQRErrIO);
    EXPECT_EQ(resource, nullptr);
    EXPECT_EQ(Fetch(*file, kIcon, -1), Hex("01020304"));
}

// Blocks whose edges fall just before, on and just after the ends of every read-ahead are
// their bytes, read in file order (runs), backwards and hopping about, and preloaded.
TEST_F(ResourceFileFormat, BlocksAreTheirBytesInEveryOrderOfReading)
{
    const int32 sizes[] = {1, 4087, 4088, 4089, 3, 8200, 20000, 65530, 65536, 70000, 0, 12};
    std::vector<TRaw> set;
    for (int32 i = 0; i < int32(std::size(sizes)); ++i) {
        std::string bytes(size_t(sizes[i]), '\0');
        for (size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = char(b * 13 + size_t(i) * 7 + b / 509);
        set.push_back({kText, int16(i + 1), uint8(i % 2 ? kQRResPreload : 0), std::nullopt, bytes});
    }
    const std::string path = Path("runs.rsr");
    WriteBytes(path, BuildRaw(set));
    const int32 n = int32(set.size());
    std::vector<int32> forwards, backwards, hopping;
    for (int32 i = 0; i < n; ++i) {
        forwards.push_back(i);
        backwards.push_back(n - 1 - i);
        hopping.push_back((i * 5) % n);
    }
    for (const auto& order : {forwards, backwards, hopping}) {
        for (bool preload : {false, true}) {
            auto file = Open(path, false, preload);
            ASSERT_TRUE(file->IsOnChain());
            for (int32 i : order) {
                SCOPED_TRACE(i);
                EXPECT_EQ(Fetch(*file, kText, int16(i + 1)), set[size_t(i)].data);
            }
        }
    }
}

// A map of one type with one named resource, as Parse takes it; the caller cuts or pokes it.
std::string OneNameMap(const std::string& name)
{
    std::string map = Hex("00000100 00000000 00000000 00000000 00000000 0000 0000 001C 0032"
                          "0000 54455854 0000 000A  0001 0000 00 000000 00000000");
    map += char(name.size());
    map += name;
    return map;
}

// Parses map bytes that end at an unreadable page: a read one byte past the map faults in
// every build.
int32 ParseGuarded(const std::string& map, size_t mapLength)
{
    TQRGuardedBytes bytes(map.substr(0, mapLength));
    TQRResourceFileHeader header;
    header.dataOffset = 256;
    header.mapLength = uint32(mapLength);
    TQRResourceMap parsed;
    return parsed.Parse(header, bytes.Get(), 1 << 20);
}

TEST_F(ResourceFileFormat, MapBoundariesOneByteEachWay)
{
    const std::string map = OneNameMap("abc");
    EXPECT_EQ(ParseGuarded(map, map.size()), kQRNoError);
    // The name's last byte one past the map.
    EXPECT_EQ(ParseGuarded(map, map.size() - 1), kQRErrIO);
    // The name's length byte one past the map.
    EXPECT_EQ(ParseGuarded(map, map.size() - 4), kQRErrIO);
    // An empty name right at the end of the map, and its length byte one past it.
    const std::string empty = OneNameMap("");
    EXPECT_EQ(ParseGuarded(empty, empty.size()), kQRNoError);
    EXPECT_EQ(ParseGuarded(empty, empty.size() - 1), kQRErrIO);
    // The type list one byte short: its one entry ends a byte past the map.
    std::string types = map;
    Poke16(types, 26, 28);
    EXPECT_EQ(ParseGuarded(types, 28 + 2 + 8 - 1), kQRErrIO);
    // The reference list one byte short.
    EXPECT_EQ(ParseGuarded(types, 28 + 2 + 8 + 12 - 1), kQRErrIO);
    // The type count word itself one byte past the map.
    EXPECT_EQ(ParseGuarded(types, 28 + 1), kQRErrIO);
}

TEST_F(ResourceFileFormat, SingleByteDamageNeverReadsOutOfBounds)
{
    const std::string valid = BuildRaw(SmallSet(), {300, 2, false, false, 0});
    std::string path = Path("flipped.rsr");
    for (size_t at = 0; at < valid.size(); ++at)
        for (uint8 flip : {0x01, 0x80, 0xFF}) {
            std::string bytes = valid;
            bytes[at] = char(bytes[at] ^ flip);
            WriteBytes(path, bytes);
            auto file = Open(path, true, true);
            if (file->IsOnChain())
                Contents(*file);
            file.reset();
            ASSERT_EQ(ReadBytes(path), bytes) << "at " << at;
        }
}

TEST_F(ResourceFileSave, RemovedAndRenamedResourcesLeaveNoTrace)
{
    std::string path = Create("trace.rsr");
    {
        auto file = Open(path);
        Add(*file, kText, 1, "SECRETDATA", "SECRETNAME");
        Add(*file, kText, 2, "kept", "OLDNAME");
    }
    ASSERT_NE(ReadBytes(path).find("SECRETDATA"), std::string::npos);
    {
        auto file = Open(path);
        TQRResource* resource = nullptr;
        ASSERT_EQ(file->GetResource(kText, 1, &resource, false), kQRNoError);
        ASSERT_EQ(resource->Detach(), kQRNoError);
        resource->Release();
        ASSERT_EQ(file->GetResource(kText, 2, &resource, false), kQRNoError);
        TQRString255 name("new");
        ASSERT_EQ(resource->SetInfo(2, &name), kQRNoError);
        resource->Release();
        // A rename alone does not mark the file; the removal does.
        ASSERT_EQ(file->Update(nullptr), kQRNoError);
    }
    const std::string bytes = ReadBytes(path);
    for (const char* gone : {"SECRETDATA", "SECRETNAME", "OLDNAME"})
        EXPECT_EQ(bytes.find(gone), std::string::npos) << gone;
    auto file = Open(path);
    EXPECT_EQ(Contents(*file), (std::vector<TRaw>{{kText, 2, 0, "new", "kept"}}));
}

TEST_F(ResourceFileSave, FieldLimitsRefuseTheWriteAndKeepEverything)
{
    const struct {
        const char* what;
        std::function<void(TQRResourceFile&)> fill;
        bool fits;
    } cases[] = {
        {"2727 references fit the map", [](TQRResourceFile& f) { for (int i = 0; i < 2727; ++i) Add(f, kText, int16(i), ""); }, true},
        {"2728 push the name list past 32767", [](TQRResourceFile& f) { for (int i = 0; i < 2728; ++i) Add(f, kText, int16(i), ""); }, false},
        {"128 long names fit", [](TQRResourceFile& f) { for (int i = 0; i < 128; ++i) Add(f, kText, int16(i), "", std::string(255, 'n').c_str()); }, true},
        {"a 129th name starts past 32767", [](TQRResourceFile& f) { for (int i = 0; i < 129; ++i) Add(f, kText, int16(i), "", std::string(255, 'n').c_str()); }, false},
        {"data area of 0xFFFFFF bytes", [](TQRResourceFile& f) { Add(f, kText, 1, std::string(0xFFFFFF - 4, 'd')); }, true},
        {"one 16 MiB block", [](TQRResourceFile& f) { Add(f, kText, 1, std::string(16 << 20, 'd')); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Create("limits.rsr");
        auto file = Open(path);
        c.fill(*file);
        const int32 count = file->CountResources(kText);
        EXPECT_EQ(file->Update(nullptr), c.fits ? kQRNoError : kQRErrIO);
        EXPECT_EQ(file->CountResources(kText), count);
        if (!c.fits) {
            EXPECT_EQ(ReadBytes(path), kEmptyFile);
            EXPECT_EQ(Listing(), std::vector<std::string>{"limits.rsr"});
            TQRResource* first = nullptr;
            ASSERT_EQ(file->GetIndResource(kText, 1, &first, false), kQRNoError);
            EXPECT_TRUE(first->GetAttributes() & kQRResChanged) << "still to be written";
            first->Release();
            // Nothing to write any more: the close is clean.
            while (file->CountResources(kText) > 0) {
                ASSERT_EQ(file->GetIndResource(kText, 1, &first, false), kQRNoError);
                first->Detach();
                first->Release();
            }
            EXPECT_EQ(file->Update(nullptr), kQRNoError);
        }
        file.reset();
        std::filesystem::remove(path);
    }
}

TEST_F(ResourceFileSave, AppendedBlockPastTheDataLimitIsRefused)
{
    std::string path = Path("big.rsr");
    WriteBytes(path, BuildRaw(SmallSet()));
    std::filesystem::resize_file(path, 256 + 0xFFFFFF);
    auto file = Open(path);
    ASSERT_TRUE(file->IsOnChain());
    TQRResource* resource = nullptr;
    ASSERT_EQ(file->GetResource(kText, 128, &resource, true), kQRNoError);
    ASSERT_EQ(resource->MarkChanged(), kQRNoError);
    EXPECT_EQ(resource->WriteBack(), kQRErrIO);
    EXPECT_EQ(std::filesystem::file_size(path), 256u + 0xFFFFFF);
    EXPECT_TRUE(resource->GetAttributes() & kQRResChanged);
    resource->Release();
}

TEST_F(ResourceFileSave, EntriesWithoutABlockAreWrittenFromTheirHandles)
{
    std::string path = Create("blocks.rsr");
    {
        auto file = Open(path);
        Add(*file, kText, 1, "");                 // a new resource of 0 bytes
        Add(*file, kText, 2, "released before");  // its handle's last reference is gone
        ASSERT_EQ(file->Update(nullptr), kQRNoError);
        TQRResource* resource = nullptr;
        ASSERT_EQ(file->GetResource(kText, 2, &resource, true), kQRNoError);
        // Emptied in memory: the old bytes must not come back.
        QRMemMgr::Free(resource->data);
        resource->data = nullptr;
        resource->size = 0;
        ASSERT_EQ(resource->MarkChanged(), kQRNoError);
        resource->Release();
        Add(*file, kText, 3, "new");
    }
    auto file = Open(path);
    EXPECT_EQ(Fetch(*file, kText, 1), "");
    EXPECT_EQ(Fetch(*file, kText, 2), "");
    EXPECT_EQ(Fetch(*file, kText, 3), "new");
}

TEST_F(ResourceFileSave, ClosingWithoutUpdateDropsPendingChanges)
{
    std::string path = Create("pending.rsr");
    {
        auto file = Open(path);
        Add(*file, kText, 1, "kept");
    }
    const std::string before = ReadBytes(path);
    for (bool updates : {false, true}) {
        auto file = Open(path);
        file->SetUpdatesOnClose(updates);
        Add(*file, kText, 2, "pending");
        EXPECT_EQ(file->Close(), kQRNoError);
        auto reopened = Open(path);
        EXPECT_EQ(Fetch(*reopened, kText, 1), "kept");
        EXPECT_EQ(Fetch(*reopened, kText, 2), updates ? std::optional<std::string>("pending") : std::nullopt);
        if (!updates) {
            EXPECT_EQ(ReadBytes(path), before);
        }
    }
}

TEST_F(ResourceFileSave, WriteResourceAppendsAndLeavesTheFileMapIntact)
{
    std::string path = Create("append.rsr");
    {
        auto file = Open(path);
        Add(*file, kText, 1, "old bytes");
    }
    const std::string before = ReadBytes(path);
    auto file = Open(path);
    TQRResource* resource = nullptr;
    ASSERT_EQ(file->GetResource(kText, 1, &resource, true), kQRNoError);
    EXPECT_EQ(resource->WriteBack(), kQRErrResourceNotWritable) << "not marked changed";
    resource->data[0] = 'N';
    ASSERT_EQ(resource->MarkChanged(), kQRNoError);
    // The length word goes out, the bytes meet a full disk: no partial block stays behind.
    QRInjectFileFault(TQRFileFault::kWrite, 2, ENOSPC);
    EXPECT_EQ(resource->WriteBack(), kQRErrDiskFull);
    QRInjectFileFault(TQRFileFault::kWrite, 0, 0);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(resource->GetAttributes() & kQRResChanged) << "still to be written";
    ASSERT_EQ(resource->WriteBack(), kQRNoError);
    int32 diskSize = 0;
    EXPECT_EQ(file->GetDiskSize(resource, &diskSize), kQRNoError);
    EXPECT_EQ(diskSize, 9);
    resource->Release();

    const std::string after = ReadBytes(path);
    EXPECT_EQ(after.substr(0, before.size()), before) << "the file's own map still reads the old block";
    EXPECT_EQ(after.substr(before.size()), Hex("00000009") + "Nld bytes");
    EXPECT_EQ(Fetch(*file, kText, 1), "Nld bytes");
    EXPECT_TRUE(file->IsMapChanged());
    file.reset();
    EXPECT_EQ(ReadBytes(path), BuildRaw({{kText, 1, 0, std::nullopt, "Nld bytes"}}));
}

// A file object whose opens fail on demand, the open after a save among them.
class TFlakyFile : public TQRFile {
public:
    int32 Open() override
    {
        if (failures > 0) {
            --failures;
            return kQRErrNotFound;
        }
        return TQRFile::Open();
    }
    int32 failures = 0;
};

TEST_F(ResourceFileSave, TheOpenAfterASaveIsRetriedOnceThenEveryAccessAnswersItsCode)
{
    const std::string path = MakeFile("flaky.rsr", {{kText, 1, 0, std::nullopt, "first"}, {kText, 2, 0, std::nullopt, "second"}});
    TQRCountedPtr<TFlakyFile> object;
    QRNewCounted<TFlakyFile>(object);
    object->SetFullPath(TQRHeapString(path.c_str()), false);
    TQRResourceFile file(object.Get(), true, false);
    ASSERT_TRUE(file.IsOnChain());

    // One failure: the retry opens the new file.
    Add(file, kIcon, 3, "third");
    object->failures = 1;
    ASSERT_EQ(file.Update(nullptr), kQRNoError);
    EXPECT_EQ(Fetch(file, kText, 1), "first");
    const std::vector<TRaw> saved = {{kText, 1, 0, std::nullopt, "first"}, {kText, 2, 0, std::nullopt, "second"},
                                     {kIcon, 3, 0, std::nullopt, "third"}};
    EXPECT_EQ(ReadBytes(path), BuildRaw(saved));

    // Two: the save has happened, and from then on every read and write of the file answers
    // the open's code instead of touching a closed file.
    TQRResource* held = nullptr;
    ASSERT_EQ(file.GetResource(kText, 1, &held, true), kQRNoError);
    Add(file, kIcon, 4, "fourth");
    object->failures = 2;
    EXPECT_EQ(file.Update(nullptr), kQRNoError);
    const std::string written = ReadBytes(path);
    EXPECT_EQ(written, BuildRaw({saved[0], saved[1], saved[2], {kIcon, 4, 0, std::nullopt, "fourth"}}));
    EXPECT_EQ(Data(held), "first") << "what is in memory stays";
    TQRResource* resource = nullptr;
    EXPECT_EQ(file.GetResource(kText, 2, &resource, true), kQRErrNotFound);
    EXPECT_EQ(resource, nullptr);
    ASSERT_EQ(held->MarkChanged(), kQRNoError);
    EXPECT_EQ(held->WriteBack(), kQRErrNotFound);
    // The next save needs the document's bytes: refused, and the file stays as written.
    EXPECT_EQ(file.Update(nullptr), kQRErrNotFound);
    held->Release();
    EXPECT_EQ(file.Close(), kQRErrNotFound);
    EXPECT_EQ(ReadBytes(path), written);
    EXPECT_EQ(Listing(), std::vector<std::string>{"flaky.rsr"});
}

// The references held to a file object.
int32 References(TQRFileBase* file)
{
    const int32 count = file->AddRef();
    file->Release();
    return count - 1;
}

// stat(2) without allocating: usable while allocations are made to fail.
int64 FileSize(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? int64(info.st_size) : -1;
}

TEST_F(ResourceFileSave, EveryAllocationFailureOfOpenReadSaveAndClose)
{
    // Allocation n fails (or n and every one after it) while a small file is opened, read
    // whole, changed, saved and closed. Whatever fails: no crash, no leak, the file object
    // released and closed, no temporary file, and on disk the old file or the new one, the
    // new one exactly when the save said so.
    const std::vector<TRaw> before = SmallSet();
    std::vector<TRaw> after = before;
    after.push_back({kIcon, 7, 0, std::nullopt, "added"});
    const std::string oldBytes = BuildRaw(before);
    const std::string newBytes = BuildRaw(after);
    ASSERT_NE(oldBytes.size(), newBytes.size());
    const std::string path = Path("doc.rsr");
    TQRCountedPtr<TQRFileBase> object;
    int32 update = -1, close = -1;
    int64 sizeAfterUpdate = -1;
    int32 wrongReads = 0;
    bool added = false;
    const uint32 attempts = QRSweepAllocationFailures(
        true,
        [&] {
            WriteBytes(path, oldBytes);
            QRFreeOpenFileRegistry();
            object = FileObject(path);
            update = close = -1;
            sizeAfterUpdate = -1;
            wrongReads = 0;
            added = false;
        },
        [&] {
            TQRResourceFile file(object.Get(), true, false);
            if (!file.IsOnChain())
                return;
            for (const TRaw& r : before) {
                TQRResource* resource = nullptr;
                if (file.GetResource(r.type, r.id, &resource, true) != kQRNoError)
                    continue;
                wrongReads += resource->size != int32(r.data.size()) ||
                              (!r.data.empty() && std::memcmp(resource->data, r.data.data(), r.data.size()) != 0);
                resource->Release();
            }
            added = Add(file, kIcon, 7, "added") == kQRNoError;
            update = file.Update(nullptr);
            sizeAfterUpdate = FileSize(path);
            close = file.Close();
        },
        [&](bool complete) {
            EXPECT_EQ(wrongReads, 0);
            // Without the added resource there is nothing to save.
            const std::string& saved = added ? newBytes : oldBytes;
            if (update != -1) {
                EXPECT_EQ(sizeAfterUpdate, int64(update == kQRNoError ? saved.size() : oldBytes.size())) << update;
            }
            const std::string bytes = ReadBytes(path);
            EXPECT_TRUE(bytes == oldBytes || bytes == saved);
            if (close == kQRNoError) {
                EXPECT_EQ(bytes, saved);
            }
            if (complete) {
                EXPECT_EQ(bytes, newBytes);
            }
            EXPECT_EQ(Listing(), std::vector<std::string>{"doc.rsr"});
            EXPECT_EQ(References(object.Get()), 1);
            EXPECT_FALSE(object->IsOpen());
            EXPECT_EQ(QRGetResourceChainHead(), nullptr);
        });
    EXPECT_GT(attempts, 50u);
}

TEST_F(ResourceFileSave, FailedSavesLeaveTheDocumentAndTheMap)
{
    const std::string big(100000, 'b');  // read from the document during the save, past any read-ahead
    const struct {
        const char* what;
        TQRFileFault fault;
        int error;
        int32 code;
    } cases[] = {
        {"reading the document", TQRFileFault::kRead, EIO, kQRErrIO},
        {"writing the temporary file", TQRFileFault::kWrite, EIO, kQRErrIO},
        {"a full disk", TQRFileFault::kWrite, ENOSPC, kQRErrDiskFull},
        {"a full quota", TQRFileFault::kWrite, EDQUOT, kQRErrDiskFull},
        {"flushing it to disk", TQRFileFault::kSync, EIO, kQRErrIO},
        {"renaming it over the document", TQRFileFault::kRename, EIO, kQRErrIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Path("doc.rsr");
        WriteBytes(path, BuildRaw({{kText, 1, 0, "big", big}}));
        const std::string before = ReadBytes(path);
        auto file = Open(path);
        Add(*file, kIcon, 2, "new", "added");
        const std::vector<TRaw> contents = {{kText, 1, 0, "big", big}, {kIcon, 2, 0, "added", "new"}};
        QRInjectFileFault(c.fault, 1, c.error);
        EXPECT_EQ(file->Update(nullptr), c.code);
        QRInjectFileFault(c.fault, 0, 0);
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(Listing(), std::vector<std::string>{"doc.rsr"}) << "no temporary file left";
        EXPECT_EQ(Contents(*file), contents);
        // Nothing was lost: the next save goes through.
        ASSERT_EQ(file->Update(nullptr), kQRNoError);
        EXPECT_EQ(ReadBytes(path), BuildRaw(contents));
        file.reset();
        std::filesystem::remove(path);
    }
}

class TRecordingProgress : public TQRProgress {
public:
    int32 Show(uint32 n) override
    {
        shown.push_back(n);
        return 0;
    }
    std::vector<uint32> shown;
};

TEST_F(ResourceFileSave, ReportsProgress)
{
    std::string path = Create("progress.rsr");
    auto file = Open(path);
    Add(*file, kText, 1, "a");
    Add(*file, kIcon, 1, "b");
    Add(*file, 'STR#', 1, "c");
    TRecordingProgress progress;
    ASSERT_EQ(file->Update(&progress), kQRNoError);
    EXPECT_STREQ(progress.text.Buffer(), "Writing resource file");
    EXPECT_EQ(progress.total, 100u);
    EXPECT_EQ(progress.shown, (std::vector<uint32>{0, 25, 50, 58, 66, 75, 83, 91, 100}));
}

TEST_F(ResourceFileSave, ReadOnlyDocumentsAreNeverWritten)
{
    std::string path = Create("locked.rsr");
    chmod(path.c_str(), 0444);
    EXPECT_EQ(Open(path, true)->GetOpenError(), kQRErrAccessDenied);
    {
        auto file = Open(path, false);
        ASSERT_TRUE(file->IsOnChain());
        Add(*file, kText, 1, "x");
        EXPECT_EQ(file->Update(nullptr), kQRErrAccessDenied);
        EXPECT_EQ(file->WriteFile(nullptr), kQRErrAccessDenied);
        EXPECT_EQ(file->CountResources(kText), 1);
    }
    EXPECT_EQ(ReadBytes(path), kEmptyFile);
    EXPECT_EQ(Listing(), std::vector<std::string>{"locked.rsr"});

    // Writable on disk but opened read-only: the same.
    std::string other = Create("plain.rsr");
    auto file = Open(other, false);
    Add(*file, kText, 1, "x");
    EXPECT_EQ(file->Update(nullptr), kQRErrAccessDenied);
    file.reset();
    EXPECT_EQ(ReadBytes(other), kEmptyFile);
}

TEST_F(ResourceFileSave, LinkedDocumentStaysALinkAndKeepsItsPermissions)
{
    std::string target = Create("target.rsr");
    chmod(target.c_str(), 0640);
    std::filesystem::create_symlink("target.rsr", Path("link.rsr"));
    {
        auto file = Open(Path("link.rsr"));
        ASSERT_TRUE(file->IsOnChain());
        Add(*file, kText, 7, "through the link");
        ASSERT_EQ(file->Update(nullptr), kQRNoError);
        EXPECT_EQ(Fetch(*file, kText, 7), "through the link");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.rsr")));
    EXPECT_EQ(ReadBytes(target), BuildRaw({{kText, 7, 0, std::nullopt, "through the link"}}));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"link.rsr", "target.rsr"}));
}

} // namespace

namespace {

// The data file kept whole: after the one read every block comes from memory, so that a read
// failing from then on is never met; a read-write file is not kept and meets it.
TEST_F(ResourceFileFormat, AFileKeptWholeReadsEveryBlockFromTheOneRead)
{
    std::vector<TRaw> set;
    for (int16 id = 1; id <= 40; ++id)
        set.push_back({kText, id, 0, std::nullopt, std::string(size_t(id) * 300, char('a' + id % 26))});
    const std::string path = Path("whole.rsr");
    WriteBytes(path, BuildRaw(set));
    for (bool readWrite : {false, true}) {
        SCOPED_TRACE(readWrite ? "read-write" : "read-only");
        auto file = Open(path, readWrite);
        file->KeepWholeFile();
        ASSERT_EQ(Fetch(*file, kText, 1), set[0].data);
        QRInjectFileFault(TQRFileFault::kRead, 1, EIO);
        int32 failed = 0;
        for (const TRaw& r : set) {
            const std::optional<std::string> bytes = Fetch(*file, r.type, r.id);
            if (!bytes) {
                ++failed;
                continue;
            }
            EXPECT_EQ(bytes, r.data) << r.id;
        }
        QRInjectFileFault(TQRFileFault::kRead, 0, 0);
        EXPECT_EQ(failed, readWrite ? 1 : 0) << "the injected fault";
    }

    // A whole read that fails, for want of memory or of the file, leaves the file read as ever.
    for (bool memory : {true, false}) {
        SCOPED_TRACE(memory ? "no memory" : "a failed read");
        auto file = Open(path, false);
        file->KeepWholeFile();
        if (memory)
            QRMemMgr::FailAllocation(1);
        else
            QRInjectFileFault(TQRFileFault::kRead, 1, EIO);
        for (const TRaw& r : set)
            EXPECT_EQ(Fetch(*file, r.type, r.id), r.data) << r.id;
        QRMemMgr::FailAllocation(0);
        QRInjectFileFault(TQRFileFault::kRead, 0, 0);
    }
}

// A resource of a file kept whole stays loaded when its last holder lets it go, and every getter
// is given the file's bytes whatever a holder wrote into them; a holder that changed its size has
// it loaded afresh. A file not kept whole, and a file above it on the chain, are read as ever.
TEST_F(ResourceFileFormat, AResourceOfAFileKeptWholeIsGivenAgainWithTheFilesBytes)
{
    const std::vector<TRaw> set = {{kText, 1, 0, "one", std::string(900, 'a')}, {kText, 2, 0, std::nullopt, "bc"},
                                   {kIcon, 3, 0, std::nullopt, ""}};
    const std::string path = Path("kept.rsr");
    WriteBytes(path, BuildRaw(set));
    struct TCase {
        const char* name;
        bool readWrite;
        bool keepWhole;
        bool kept;
    };
    const TCase cases[] = {{"kept whole", false, true, true},
                           {"read-only, not kept", false, false, false},
                           {"read-write", true, true, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = Open(path, c.readWrite);
        if (c.keepWhole)
            file->KeepWholeFile();
        for (const TRaw& r : set) {
            TQRResource* first = nullptr;
            ASSERT_EQ(file->GetResource(r.type, r.id, &first, true), kQRNoError);
            if (first->size > 0)
                first->data[0] = 'X';
            first->Release();
            TQRResource* again = nullptr;
            ASSERT_EQ(file->GetResource(r.type, r.id, &again, true), kQRNoError);
            if (c.kept) {
                EXPECT_EQ(again, first) << r.id;
            }
            EXPECT_EQ(Data(again), r.data) << r.id;
            EXPECT_EQ(again->GetRefCount(), 1);
            // A second holder shares the handle, as ever.
            TQRResource* shared = nullptr;
            ASSERT_EQ(file->GetResource(r.type, r.id, &shared, true), kQRNoError);
            EXPECT_EQ(shared, again);
            shared->Release();
            again->size = 0;
            again->Release();
            EXPECT_EQ(Fetch(*file, r.type, r.id), r.data) << "after its size changed";
        }
    }

    // A holder keeps its handle, detached with its bytes, past the file's close.
    {
        auto file = Open(path, false);
        file->KeepWholeFile();
        EXPECT_EQ(Fetch(*file, kText, 1), set[0].data);
        TQRResource* held = nullptr;
        ASSERT_EQ(file->GetResource(kText, 1, &held, true), kQRNoError);
        file.reset();
        EXPECT_TRUE(held->IsDetached());
        EXPECT_EQ(Data(held), set[0].data);
        held->Release();
    }

    // A document above the data file on the chain gives its own bytes for the same id, before
    // and after the data file's are kept; the data file's own stay the data file's.
    const std::string document = Path("document.rsr");
    WriteBytes(document, BuildRaw({{kText, 1, 0, std::nullopt, "the document's"}}));
    auto data = Open(path, false);
    data->KeepWholeFile();
    EXPECT_EQ(Fetch(*data, kText, 1), set[0].data);
    auto top = Open(document, true);
    ASSERT_TRUE(top->IsOnChain());
    for (int32 pass = 0; pass < 2; ++pass) {
        TQRResource* found = nullptr;
        ASSERT_EQ(QRGetResource(kText, 1, &found, true), kQRNoError);
        EXPECT_EQ(found->GetFile(), top.get());
        EXPECT_EQ(Data(found), "the document's");
        found->Release();
        EXPECT_EQ(Fetch(*data, kText, 1), set[0].data);
    }
}

// A changed entry's handle holds the change, kept with no reference until a write takes it: a
// file kept whole gives it back as it was left, not as the file has it, like any other file.
TEST_F(ResourceFileFormat, AChangedResourceOfAFileKeptWholeIsGivenAgainAsItWasLeft)
{
    const std::string path = Path("changed.rsr");
    WriteBytes(path, BuildRaw({{kText, 1, 0, std::nullopt, "file"}}));
    struct TCase {
        const char* name;
        std::function<void(TQRResourceFile&)> change;
        int16 id;
        std::string expected;
    };
    auto rewrite = [](const std::string& bytes) {
        return [bytes](TQRResourceFile& file) {
            TQRResource* held = nullptr;
            ASSERT_EQ(file.GetResource(kText, 1, &held, true), kQRNoError);
            if (held->size != int32(bytes.size())) {
                QRMemMgr::Free(held->data);
                held->data = static_cast<uint8*>(QRMemMgr::Allocate(bytes.size()));
                held->size = int32(bytes.size());
            }
            std::memcpy(held->data, bytes.data(), bytes.size());
            EXPECT_EQ(held->MarkChanged(), kQRNoError);
            held->Release();
        };
    };
    const TCase cases[] = {
        {"changed in place", rewrite("FILE"), 1, "FILE"},
        {"changed to another size", rewrite("a longer text"), 1, "a longer text"},
        {"added", [](TQRResourceFile& file) { EXPECT_EQ(Add(file, kText, 2, "added"), kQRNoError); }, 2, "added"},
    };
    for (const TCase& c : cases) {
        for (bool keepWhole : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (keepWhole ? ", kept whole" : ""));
            auto file = Open(path, false);
            file->SetUpdatesOnClose(false);
            if (keepWhole)
                file->KeepWholeFile();
            EXPECT_EQ(Fetch(*file, kText, 1), "file");
            c.change(*file);
            for (int32 pass = 0; pass < 2; ++pass)
                EXPECT_EQ(Fetch(*file, kText, c.id), c.expected) << pass;
        }
    }
}

// Allocation n fails (or n and every one after it) while a file kept whole is read, each
// resource taken, scribbled on, let go and taken again, with and without its bytes: every
// handle given holds the file's bytes, whatever failed before it, and the close frees them all.
TEST_F(ResourceFileFormat, EveryAllocationFailureOfAFileKeptWholeGivesTheFilesBytes)
{
    const std::vector<TRaw> set = SmallSet();
    const std::string path = Path("kept.rsr");
    WriteBytes(path, BuildRaw(set));
    int32 wrongReads = 0;
    const uint32 attempts = QRSweepAllocationFailures(
        true, [&] { wrongReads = 0; },
        [&] {
            auto file = Open(path, false);
            if (!file->IsOnChain())
                return;
            file->KeepWholeFile();
            for (int32 round = 0; round < 3; ++round) {
                for (const TRaw& r : set) {
                    TQRResource* bare = nullptr;
                    if (round == 1 && file->GetResource(r.type, r.id, &bare, false) != kQRNoError)
                        continue;
                    TQRResource* resource = nullptr;
                    if (file->GetResource(r.type, r.id, &resource, true) == kQRNoError) {
                        wrongReads += Data(resource) != r.data;
                        if (resource->size > 0)
                            resource->data[0] ^= 0xFF;
                        resource->Release();
                    }
                    if (bare)
                        bare->Release();
                }
            }
        },
        [&](bool) { EXPECT_EQ(wrongReads, 0); });
    EXPECT_GT(attempts, 5u);
}

} // namespace
