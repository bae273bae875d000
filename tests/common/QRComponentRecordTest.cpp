/*
 * Checks the reading and writing of three binary record formats: a component record of fixed size,
 * a list of 300-byte entries, and a list of entries with variable length. The tests build the
 * big-endian bytes by hand with the Put helpers, read them through a resource stream, compare the
 * fields and in several cases write them back to compare byte by byte. Bad lengths, excessive
 * counts and truncated data must end the read within the data. Some of the byte images are also
 * passed on as fuzz seeds, and the last two formats are tested for exchanging their texts with
 * string lists.
 */
#include "QRComponentRecord.h"
#include "QRMoviRecord.h"
#include "QRPMapRecord.h"

#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kFuzzProgram = "QRRecordFuzz";

using TBytes = std::vector<uint8>;

// Takes the bytes up to the current position, so it must be called right after writing, before
// anything moves the stream.
TBytes Written(TQRResourceStream& stream)
{
    return TBytes(stream.GetData(), stream.GetData() + stream.GetPosition());
}

const void* Bytes(const TBytes& bytes)
{
    return bytes.data();
}

// Uses the stored byte length instead of stopping at a zero, so a string with embedded zeros is
// compared in full.
std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

void PutInt32(TBytes& bytes, int32 value)
{
    // Writes the highest byte first. The cast to unsigned keeps the shift free of sign bits: -7
    // becomes FF FF FF F9.
    for (int32 shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8(uint32(value) >> shift));
}

void PutInt16(TBytes& bytes, int16 value)
{
    bytes.push_back(uint8(uint16(value) >> 8));
    bytes.push_back(uint8(value));
}

// A length byte, the text and zeros up to max + 1 bytes.
void PutField(TBytes& bytes, int32 max, const std::string& text, int32 lengthByte = -1)
{
    // A lengthByte of 0 or more replaces the true length, which lets a test claim more text than
    // the field can hold.
    bytes.push_back(uint8(lengthByte >= 0 ? lengthByte : int32(text.size())));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // The size already includes the length byte and the text, so the field ends up at max + 1
    // bytes whatever the text length: with max 63 and 11 characters, 1 + 11 + 52 = 64.
    bytes.resize(bytes.size() + size_t(max) - text.size(), 0);
}

void SaveSeed(const std::string& name, const TBytes& bytes)
{
    EXPECT_TRUE(QRWriteFuzzSeed(kFuzzProgram, name, std::string(bytes.begin(), bytes.end())));
}

TEST(QRComponentRecord, EmptyRecordIs432ZeroBytes)
{
    TQRComponentRecord record;
    TQRResourceStream out;
    QRWriteComponentRecord(out, record);
    // The size is the sum of the fields: 4 + 4 + 64 + 64 + 4 + 32 + 256 + 4 = 432.
    EXPECT_EQ(Written(out), TBytes(432, 0));
}

TEST(QRComponentRecord, NameFieldIsLengthTextAndZeros)
{
    TQRComponentRecord record;
    record.name.AssignCString("Button");
    TQRResourceStream out;
    QRWriteComponentRecord(out, record);
    TBytes bytes = Written(out);
    ASSERT_EQ(bytes.size(), 432u);
    // The name follows two 4-byte integers, so it fills bytes 8 to 71. Comparing the whole field
    // also proves that the padding is zero.
    TBytes field(bytes.begin() + 8, bytes.begin() + 72);
    TBytes expected = {6, 'B', 'u', 't', 't', 'o', 'n'};
    expected.resize(64, 0);
    EXPECT_EQ(field, expected);
}

TEST(QRComponentRecord, EveryFieldRoundTripsBigEndian)
{
    TBytes bytes;
    PutInt32(bytes, 'Ctrl');
    PutInt32(bytes, 0x01020304);
    PutField(bytes, 63, "Push button");
    PutField(bytes, 63, "Buttons");
    PutInt32(bytes, -7);
    PutField(bytes, 31, "1.2b3");
    // 255 characters is the most a length byte can express, and it fills this field with no
    // padding.
    PutField(bytes, 255, std::string(255, 'd'));
    PutInt32(bytes, 0x7FFFFFFF);
    ASSERT_EQ(bytes.size(), 432u);
    SaveSeed("comp-full", bytes);

    TQRResourceStream in(Bytes(bytes), int32(bytes.size()));
    TQRComponentRecord record;
    QRReadComponentRecord(in, record);
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(record.family, 'Ctrl');
    EXPECT_EQ(record.componentClass, 0x01020304);
    EXPECT_EQ(Text(record.name), "Push button");
    EXPECT_EQ(Text(record.subFamilyName), "Buttons");
    EXPECT_EQ(record.version, -7);
    EXPECT_EQ(Text(record.versionText), "1.2b3");
    EXPECT_EQ(Text(record.description), std::string(255, 'd'));
    EXPECT_EQ(record.interfaceVersion, 0x7FFFFFFF);

    TQRResourceStream out;
    // Writing the record back must reproduce the input exactly, padding included.
    QRWriteComponentRecord(out, record);
    EXPECT_EQ(Written(out), bytes);
}

TEST(QRComponentRecord, BadLengthBytesAndShortDataStayInBounds)
{
    // A name whose length byte claims 200 characters: 63 are taken, the next field starts
    // where it should.
    TBytes bytes;
    PutInt32(bytes, 1);
    PutInt32(bytes, 2);
    PutField(bytes, 63, std::string(63, 'n'), 200);
    PutField(bytes, 63, "sub");
    PutInt32(bytes, 3);
    // The length byte claims 255 in a field of 31, so the string gets all 31 bytes, the "v" and
    // thirty zeros. That is why only its length is checked below.
    PutField(bytes, 31, "v", 255);
    PutField(bytes, 255, "text");
    PutInt32(bytes, 4);
    SaveSeed("comp-bad-lengths", bytes);
    TQRResourceStream in(Bytes(bytes), int32(bytes.size()));
    TQRComponentRecord record;
    QRReadComponentRecord(in, record);
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(Text(record.name), std::string(63, 'n'));
    EXPECT_EQ(Text(record.subFamilyName), "sub");
    EXPECT_EQ(record.version, 3);
    EXPECT_EQ(record.versionText.GetByteLength(), 31);
    EXPECT_EQ(Text(record.description), "text");
    EXPECT_EQ(record.interfaceVersion, 4);

    // Cut inside the name: the field holds what is there, the rest stays empty.
    TBytes cut;
    PutInt32(cut, 'Ctrl');
    PutInt32(cut, 5);
    PutField(cut, 63, "Push button");
    // Keeps the two integers, the length byte and five of the eleven characters, so the length
    // byte promises more than the data holds.
    cut.resize(8 + 1 + 5);
    TQRResourceStream cutIn(Bytes(cut), int32(cut.size()));
    TQRComponentRecord partial;
    QRReadComponentRecord(cutIn, partial);
    EXPECT_TRUE(cutIn.IsAtEnd());
    EXPECT_EQ(partial.componentClass, 5);
    EXPECT_EQ(Text(partial.name), "Push ");
    EXPECT_EQ(Text(partial.subFamilyName), "");

    // The cuts fall before the first field, inside the first integer, inside the second text
    // field, and one byte before the end of the last integer. Reading has to use up what is there
    // and stop.
    for (size_t size : {size_t(0), size_t(3), size_t(100), size_t(431)}) {
        TQRResourceStream shortIn(Bytes(bytes), int32(size));
        TQRComponentRecord again;
        QRReadComponentRecord(shortIn, again);
        EXPECT_TRUE(shortIn.IsAtEnd()) << size;
    }
}

// Three integers, a 32-byte field and a 256-byte field make 12 + 32 + 256 = 300 bytes. The
// integers count up from first, so a mixed-up order shows in the values.
TBytes PMapEntryBytes(int32 first, const std::string& name, const std::string& info)
{
    TBytes bytes;
    PutInt32(bytes, first);
    PutInt32(bytes, first + 1);
    PutInt32(bytes, first + 2);
    PutField(bytes, 31, name);
    PutField(bytes, 255, info);
    return bytes;
}

TEST(QRPMapRecord, EntriesAreWholeThreeHundredBytes)
{
    TBytes bytes = PMapEntryBytes(10, "first", "the first entry");
    TBytes second = PMapEntryBytes(-20, "second", std::string(255, 'i'));
    bytes.insert(bytes.end(), second.begin(), second.end());
    TBytes whole = bytes;
    // 600 bytes of entries plus 50 of filler: 650 / 300 gives two whole entries, and the remainder
    // must not become a third one. Writing back then yields only the 600 bytes.
    bytes.resize(650, 0x5A);
    SaveSeed("pmap-two", bytes);

    TQRResourceStream in(Bytes(bytes), int32(bytes.size()));
    TQRPMapRecord record;
    QRReadPMapRecord(in, record);
    EXPECT_TRUE(in.IsGood());
    ASSERT_EQ(record.entries.GetCount(), 2u);
    EXPECT_EQ(record.entries[0].first, 10);
    EXPECT_EQ(record.entries[0].third, 12);
    EXPECT_STREQ(record.entries[0].name, "first");
    EXPECT_STREQ(record.entries[1].info, std::string(255, 'i').c_str());
    EXPECT_EQ(record.entries[1].second, -19);

    TQRResourceStream out;
    QRWritePMapRecord(out, record);
    EXPECT_EQ(Written(out), whole);

    // Read again from one entry's bytes: the first entry stays, the second goes.
    TQRResourceStream one(Bytes(whole), 300);
    // The record is reused on purpose: reading has to lower the entry count to what the new data
    // holds.
    QRReadPMapRecord(one, record);
    EXPECT_EQ(record.entries.GetCount(), 1u);
    EXPECT_STREQ(record.entries[0].name, "first");
}

TEST(QRPMapRecord, StringsAndLabels)
{
    TQRPMapRecord record;
    record.entries.SetCount(3);
    // Numbering the texts makes each one unique, so an exchange in the wrong order cannot pass.
    for (uint32 i = 0; i < 3; ++i) {
        std::snprintf(record.entries[i].name, 32, "name %u", i + 1);
        std::snprintf(record.entries[i].info, 256, "info %u", i + 1);
    }
    TQRStringArray list;
    list.SetGrowth(4);
    list.Append(TQRHeapString("stale"));
    // With true the record's texts go into the list and replace what it held, so "stale" must
    // vanish. Each entry gives two strings, its name and then its info.
    record.ExchangeStrings(list, true);
    std::vector<std::string> texts;
    for (uint32 i = 0; i < list.GetCount(); ++i)
        texts.push_back(Text(list[i]));
    EXPECT_EQ(texts, (std::vector<std::string>{"name 1", "info 1", "name 2", "info 2", "name 3", "info 3"}));

    TQRStringArray labels;
    TQRArray<int32> lengths;
    lengths.SetGrowth(4);
    lengths.Append(99);
    // Labels and lengths run parallel to the exchanged strings. The lengths are the longest texts
    // the fields take, one less than their 32 and 256 bytes because of the closing zero.
    record.GetLabels(labels, lengths);
    ASSERT_EQ(labels.GetCount(), 6u);
    ASSERT_EQ(lengths.GetCount(), 6u);
    for (uint32 i = 0; i < 6; ++i) {
        EXPECT_EQ(Text(labels[i]), i % 2 == 0 ? "Name:" : "    Info:");
        EXPECT_EQ(lengths[i], i % 2 == 0 ? 31 : 255);
    }

    // Back from the list: cut to the fields.
    list[0].AssignCString(std::string(40, 'N').c_str());
    list[1].AssignCString(std::string(300, 'I').c_str());
    // Strings 2n and 2n + 1 belong to entry n, so index 4 is the name of the third entry.
    list[4].AssignCString("third");
    record.ExchangeStrings(list, false);
    EXPECT_EQ(std::string(record.entries[0].name), std::string(31, 'N'));
    EXPECT_EQ(std::string(record.entries[0].info), std::string(255, 'I'));
    EXPECT_STREQ(record.entries[2].name, "third");

    // A list that runs out leaves the rest alone.
    TQRStringArray shortList;
    shortList.SetGrowByPercent();
    shortList.Append(TQRHeapString("only"));
    shortList.Append(TQRHeapString("two"));
    shortList.Append(TQRHeapString("three"));
    // Three strings cover the first entry and the name of the second. The second info and the
    // third entry keep the texts they had.
    record.ExchangeStrings(shortList, false);
    EXPECT_STREQ(record.entries[0].name, "only");
    EXPECT_STREQ(record.entries[0].info, "two");
    EXPECT_STREQ(record.entries[1].name, "three");
    EXPECT_STREQ(record.entries[1].info, "info 2");
    EXPECT_STREQ(record.entries[2].info, "info 3");
}

// An entry is a 4-byte type, a name closed by a zero, and two lists, each a 16-bit count followed
// by that many 32-bit words. Unlike the other formats, nothing is padded.
TBytes MoviEntryBytes(int32 type, const std::string& name, std::vector<int32> first, std::vector<int32> second)
{
    TBytes bytes;
    // Room first: without it the compiler warns falsely about the first appends.
    bytes.reserve(64);
    PutInt32(bytes, type);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    for (const std::vector<int32>* list : {&first, &second}) {
        PutInt16(bytes, int16(list->size()));
        for (int32 word : *list)
            PutInt32(bytes, word);
    }
    return bytes;
}

// The header is 6 bytes: the value in bytes 0 to 3 and the entry count in bytes 4 and 5. Tests
// that patch the count rely on these offsets.
TBytes MoviBytes(uint32 value, const std::vector<TBytes>& entries)
{
    TBytes bytes;
    PutInt32(bytes, int32(value));
    PutInt16(bytes, int16(entries.size()));
    for (const TBytes& entry : entries)
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    return bytes;
}

TEST(QRMoviRecord, RoundTripsAndDestroysSurplusEntries)
{
    // The second entry has an empty name and an empty first list, so its second list is found only
    // if the reader moves on correctly past empty parts.
    TBytes bytes = MoviBytes(0xDEADBEEF, {MoviEntryBytes('MooV', "QuickTime", {1, 2, 3}, {-4}),
                                          MoviEntryBytes('AVI ', "", {}, {5, 6})});
    SaveSeed("movi-two", bytes);
    TQRResourceStream in(Bytes(bytes), int32(bytes.size()));
    TQRMoviRecord record;
    QRReadMoviRecord(in, record);
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(record.value, 0xDEADBEEFu);
    ASSERT_EQ(record.entries.GetCount(), 2u);
    const TQRMoviEntry& first = *record.entries[0];
    EXPECT_EQ(first.type, 'MooV');
    EXPECT_EQ(Text(first.name), "QuickTime");
    ASSERT_EQ(first.firstList.GetCount(), 3u);
    EXPECT_EQ(first.firstList[2], 3);
    ASSERT_EQ(first.secondList.GetCount(), 1u);
    EXPECT_EQ(first.secondList[0], -4);
    EXPECT_EQ(record.entries[1]->secondList.GetCount(), 2u);

    TQRResourceStream out;
    QRWriteMoviRecord(out, record);
    EXPECT_EQ(Written(out), bytes);

    TBytes one = MoviBytes(1, {MoviEntryBytes('TEXT', "t", {}, {})});
    TQRResourceStream again(Bytes(one), int32(one.size()));
    // Reads one entry into a record that holds two, so the surplus entry must go and the lists of
    // the old first entry must not show through.
    QRReadMoviRecord(again, record);
    ASSERT_EQ(record.entries.GetCount(), 1u);
    EXPECT_EQ(Text(record.entries[0]->name), "t");
    EXPECT_EQ(record.entries[0]->firstList.GetCount(), 0u);

    // A count below 1 reads no entries.
    TBytes none = MoviBytes(2, {});
    // Both count bytes set to FF read as -1 in a signed 16-bit count, not as 65535 entries.
    none[5] = 0xFF;
    none[4] = 0xFF;
    TQRResourceStream negative(Bytes(none), int32(none.size()));
    QRReadMoviRecord(negative, record);
    EXPECT_EQ(record.entries.GetCount(), 0u);
}

TEST(QRMoviRecord, NamesAreBoundedBothWays)
{
    TQRMoviRecord record;
    record.entries.Append(TQROwnedPtr<TQRMoviEntry>(new TQRMoviEntry));
    record.entries[0]->name.AssignCString(std::string(40, 'x').c_str());
    TQRResourceStream out;
    QRWriteMoviRecord(out, record);
    // The writer cuts the name to 31 characters and still adds the closing zero, which
    // MoviEntryBytes appends here.
    TBytes expected = MoviBytes(0, {MoviEntryBytes(0, std::string(31, 'x'), {}, {})});
    EXPECT_EQ(Written(out), expected);

    // 40 name bytes with no zero: the reader takes 33 and reads on from there.
    TBytes bytes;
    PutInt32(bytes, 0);
    PutInt16(bytes, 1);
    PutInt32(bytes, 'type');
    // These 33 bytes have no closing zero, so the reader has to stop at its own limit. The next
    // byte is the 00 of the list count 1; a reader still searching for a zero would swallow it and
    // misplace both lists.
    bytes.insert(bytes.end(), 33, 'n');
    PutInt16(bytes, 1);
    PutInt32(bytes, 77);
    PutInt16(bytes, 0);
    TQRResourceStream in(Bytes(bytes), int32(bytes.size()));
    QRReadMoviRecord(in, record);
    EXPECT_TRUE(in.IsGood());
    ASSERT_EQ(record.entries.GetCount(), 1u);
    EXPECT_EQ(Text(record.entries[0]->name), std::string(33, 'n'));
    ASSERT_EQ(record.entries[0]->firstList.GetCount(), 1u);
    EXPECT_EQ(record.entries[0]->firstList[0], 77);
}

TEST(QRMoviRecord, CountsBeyondTheDataStopAtTheEnd)
{
    TBytes whole = MoviEntryBytes('GIF ', "gif", {1}, {2});
    const struct {
        const char* name;
        TBytes bytes;
        uint32 entries;
    } cases[] = {
        // 30000 entries claimed, one present.
        {"entries", [&] {
             // 0x75 and 0x30 are the high and low byte of 30000, put over the true count of 1.
             TBytes b = MoviBytes(0, {whole});
             b[4] = 0x75;
             b[5] = 0x30;
             return b;
         }(), 1},
        // The second entry's list claims 32767 words and has two.
        {"list", [&] {
             TBytes b = MoviBytes(0, {whole, MoviEntryBytes('JPEG', "jpg", {3, 4}, {})});
             // Skips the 6-byte header, the first entry, the second type and the four bytes of
             // "jpg" with its zero, which leads to the count of the first list: 6 + 20 + 4 + 4 =
             // 34.
             size_t at = 6 + whole.size() + 4 + 4;
             b[at] = 0x7F;
             b[at + 1] = 0xFF;
             return b;
         }(), 1},
        {"name", [&] {
             TBytes b = MoviBytes(0, {whole, MoviEntryBytes('JPEG', "jpg", {}, {})});
             // Keeps the second entry's type and the letters "jp", so the data ends before the
             // name is closed. An entry that cannot be read completely is not kept.
             b.resize(6 + whole.size() + 4 + 2);
             return b;
         }(), 1},
        {"value", TBytes{1, 2}, 0},
    };
    for (const auto& c : cases) {
        SaveSeed(std::string("movi-short-") + c.name, c.bytes);
        TQRMoviRecord record;
        // Starts with more entries than any case expects, so a read that stops early must also
        // remove the leftovers.
        for (int32 i = 0; i < 3; ++i)
            record.entries.Append(TQROwnedPtr<TQRMoviEntry>(new TQRMoviEntry));
        TQRResourceStream in(Bytes(c.bytes), int32(c.bytes.size()));
        QRReadMoviRecord(in, record);
        EXPECT_TRUE(in.IsAtEnd()) << c.name;
        EXPECT_EQ(record.entries.GetCount(), c.entries) << c.name;
    }
}

TEST(QRMoviRecord, StringsAndLabels)
{
    TQRMoviRecord record;
    for (const char* name : {"one", "two"}) {
        record.entries.Append(TQROwnedPtr<TQRMoviEntry>(new TQRMoviEntry));
        record.entries[record.entries.GetCount() - 1]->name.AssignCString(name);
    }
    TQRStringArray list;
    // Here each entry gives a single string, its name, so two entries fill exactly two places. The
    // length of 31 reported with the labels matches the limit the writer applies to names.
    record.ExchangeStrings(list, true);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(Text(list[1]), "two");
    TQRStringArray labels;
    TQRArray<int32> lengths;
    record.GetLabels(labels, lengths);
    ASSERT_EQ(labels.GetCount(), 2u);
    EXPECT_EQ(Text(labels[0]), "File Type Name:");
    EXPECT_EQ(lengths[1], 31);

    TQRStringArray back;
    back.SetGrowByPercent();
    back.Append(TQRHeapString("uno"));
    // The list runs out after the first name, so the second entry keeps its own.
    record.ExchangeStrings(back, false);
    EXPECT_EQ(Text(record.entries[0]->name), "uno");
    EXPECT_EQ(Text(record.entries[1]->name), "two");
}

} // namespace
