/*
 * Runs gtest cases over the stream classes: values go in through the chained Write calls, the
 * bytes produced are compared with a literal, and the same kind of bytes are read back through a
 * stream opened on them. Binary streams use a fixed big-endian layout, while the plain memory
 * stream writes numbers and quoted words as text. Position and state flags are the results that
 * carry from one call to the next, so the order of reads inside a test matters. The remaining
 * cases cover block ownership, seeking, keyed items, byte counting and a stream that replaces a
 * handle's data on Commit.
 */
#include "QRMemMgr.h"
#include "QRStream.h"
#include "QRString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Takes the bytes up to the position, not up to GetLength: for a stream with its own block the
// length is the room allocated, 13192 after 5000 bytes written.
std::vector<uint8> Written(TQRMemoryStream& s)
{
    return std::vector<uint8>(s.GetData(), s.GetData() + s.GetPosition());
}

std::string WrittenText(TQRMemoryStream& s)
{
    return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetPosition()));
}

// A read stream over a copy of the text.
class TTextReader {
public:
    // The stream reads the caller's bytes in place, so it is opened on the member copy; opened on
    // the argument it would outlive a temporary string.
    explicit TTextReader(const std::string& text) : fText(text) { fStream.InitOnBuffer(fText.data(), int32(fText.size()), kQRStreamRead); }
    TQRMemoryStream& operator*() { return fStream; }
    TQRMemoryStream* operator->() { return &fStream; }

private:
    // Declared before fStream, so it is built before the stream points into it and destroyed after
    // it.
    std::string fText;
    TQRMemoryStream fStream;
};

TEST(QRBinaryStream, LayoutBothWays)
{
    TQRBinaryStream out;
    out.Write(int32(258)).Write(int16(258)).Write(1.0).Write(1.5f).Write(uint8(0xAB));
    out.Write(TQRString255("abc")).Write(TQRString1023("abc")).Write(TQRString31()).Write(TQRHeapString("ab"));
    out.WriteCountedField(31, TQRString63("abc"));
    // Numbers are stored high byte first: 258 is 0x0102, 1.0 starts 3F F0 and 1.5f is 3F C0 00 00.
    // The short fixed strings have a one-byte count, the 1023 form and the heap form a four-byte
    // one, so the empty TQRString31 is a single 0 followed by 0, 0, 0, 2 for "ab".
    std::vector<uint8> expected = {0, 0, 1, 2, 1, 2, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x3F, 0xC0, 0, 0, 0xAB,
                                   3, 'a', 'b', 'c', 0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 0, 2, 'a', 'b',
                                   3, 'a', 'b', 'c'};
    // A counted field with a maximum of 31 takes 32 bytes whatever it holds: the count byte, 3
    // characters and 28 zeros.
    expected.resize(expected.size() + 28, 0);
    EXPECT_EQ(Written(out), expected);

    TQRBinaryStream in;
    in.InitOnBuffer(expected.data(), int32(expected.size()), kQRStreamRead);
    int32 i32 = 0;
    int16 i16 = 0;
    double d = 0;
    float f = 0;
    uint8 b = 0;
    TQRString255 s255;
    TQRString1023 s1023;
    // Starts non-empty, so that a read which left its target alone would be noticed.
    TQRString31 empty("x");
    TQRHeapString heap;
    TQRString15 field;
    in.Read(i32).Read(i16).Read(d).Read(f).Read(b).Read(s255).Read(s1023).Read(empty).Read(heap);
    in.ReadCountedField(31, field);
    EXPECT_TRUE(in.IsGood());
    EXPECT_EQ(i32, 258);
    EXPECT_EQ(i16, 258);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(b, 0xAB);
    EXPECT_STREQ(s255.Buffer(), "abc");
    EXPECT_STREQ(s1023.Buffer(), "abc");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(heap.Buffer(), "ab");
    EXPECT_STREQ(field.Buffer(), "abc");
    EXPECT_EQ(in.GetPosition(), int32(expected.size()));
    // A read at the end raises the end flag and sets the target to 0, replacing the 258 read
    // before.
    in.Read(i32);
    EXPECT_TRUE(in.IsAtEnd());
    EXPECT_EQ(i32, 0);
}

TEST(QRBinaryStream, MalformedStringsStayInBounds)
{
    struct TCase {
        std::vector<uint8> bytes;
        int32 flags;
    };
    std::vector<uint8> longCount = {0, 0, 0x13, 0x88}; // 5000, with only 10 bytes behind it
    longCount.resize(14, 'x');
    // A count of -1 is an error in itself, whereas a count larger than the bytes left, or one cut
    // short after three of its four bytes, is the end of the data. The flags are compared whole,
    // so just one of the two may be set.
    const TCase cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}, kQRStreamError},
        {longCount, kQRStreamEndOfData},
        {{0, 0, 0, 9, 'a', 'b'}, kQRStreamEndOfData},
        {{0, 0, 1}, kQRStreamEndOfData},
    };
    for (const TCase& c : cases) {
        TQRBinaryStream in;
        in.InitOnBuffer(c.bytes.data(), int32(c.bytes.size()), kQRStreamRead);
        TQRString1023 s;
        in.Read(s);
        EXPECT_EQ(in.GetFlags(), c.flags);
        EXPECT_LE(s.GetByteLength(), int32(c.bytes.size()));
        EXPECT_LE(in.GetPosition(), int32(c.bytes.size()));
    }

    // A count byte above the target's capacity: all bytes consumed, what fits kept.
    std::vector<uint8> counted = {200};
    counted.resize(201, 'y');
    counted.push_back(7);
    TQRBinaryStream in;
    in.InitOnBuffer(counted.data(), int32(counted.size()), kQRStreamRead);
    TQRString15 small;
    uint8 after = 0;
    // The 7 comes out only if the first read moved over the count byte and all 200 characters,
    // though it kept 15.
    in.Read(small).Read(after);
    EXPECT_EQ(small.GetByteLength(), 15);
    EXPECT_EQ(after, 7);

    // A heap string longer than the scratch area.
    TQRBinaryStream big;
    TQRHeapString text(std::string(10000, 'z').c_str());
    big.Write(text);
    TQRBinaryStream back;
    back.InitOnBuffer(big.GetData(), big.GetPosition(), kQRStreamRead);
    TQRHeapString read;
    back.Read(read);
    EXPECT_TRUE(read.Equals(text));

    // A field whose length byte lies beyond its max takes only max bytes and the whole field.
    std::vector<uint8> field(33, 'f');
    // The field is bytes 0 to 31; byte 32 is still an 'f' and byte 33 is the 9. The count of 250
    // is held to 31, which leaves the position at 32.
    field[0] = 250;
    field.push_back(9);
    TQRBinaryStream fields;
    fields.InitOnBuffer(field.data(), int32(field.size()), kQRStreamRead);
    TQRString255 value;
    fields.ReadCountedField(31, value);
    EXPECT_EQ(value.GetByteLength(), 31);
    EXPECT_EQ(fields.GetPosition(), 32);
    // A maximum of 300 is more than a count byte can express, so the call is refused and consumes
    // nothing.
    fields.ReadCountedField(300, value);
    EXPECT_EQ(fields.GetPosition(), 32);
}

TEST(QRStream, TextIntegers)
{
    TTextReader r("  -12,+5 +5 x 42");
    int32 i = 99;
    // Leading spaces are skipped and the number ends at the comma, which stays in the stream for
    // the next read.
    r->Read(i);
    EXPECT_EQ(i, -12);
    char c = 0;
    r->Read(c);
    EXPECT_EQ(c, ',');
    r->Read(i);
    EXPECT_EQ(i, 5);
    // The unsigned read takes no plus sign: it fails, leaves 77 in the target and leaves the '+'
    // to be read as a character.
    uint32 u = 77;
    r->Read(u);
    EXPECT_TRUE(r->HasError());
    EXPECT_EQ(u, 77u);
    r->Read(c);
    EXPECT_EQ(c, '+');
    r->Read(i);
    EXPECT_EQ(i, 5);
    // A failed signed read stores 0, unlike the unsigned one above, and does not consume the 'x'.
    r->Read(i);
    EXPECT_TRUE(r->HasError());
    EXPECT_EQ(i, 0);
    // Takes the 'x' out of the way. The good reads that follow also clear the error flag, as the
    // last check shows.
    r->Read(c);
    r->Read(i);
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(r->IsAtEnd());
    EXPECT_FALSE(r->HasError());

    // Values too large wrap instead of failing: -1 becomes 0xFFFFFFFF, 70000 becomes 70000 - 65536
    // = 4464 in 16 bits, and 4294967297, which is 2^32 + 1, becomes 1.
    TTextReader wide("-1 70000 4294967297");
    uint32 minusOne = 0;
    int16 narrowed = 0;
    wide->Read(minusOne).Read(narrowed);
    EXPECT_EQ(minusOne, 0xFFFFFFFFu);
    EXPECT_EQ(narrowed, int16(70000));
    wide->Read(minusOne);
    EXPECT_EQ(minusOne, 1u);
}

TEST(QRStream, TextDoubles)
{
    struct TCase {
        const char* text;
        double value;
        const char* rest;
    };
    // The third column is the next word after the number. A ':' or '/' behind the number is gone
    // by then, but a '}' is kept. Exponents out of range give the largest double or 0 without an
    // error, and long runs of digits or leading zeros still keep their scale.
    const TCase cases[] = {
        {"2.5e2 ", 250.0, ""},
        {"12:30", 12.0, "30"},
        {"1e9", 1e9, ""},
        {"5000000000", 5e9, ""},
        {"-0.125}", -0.125, "}"},
        {".5/x", 0.5, "x"},
        {"1e400", std::numeric_limits<double>::max(), ""},
        {"-1e400", -std::numeric_limits<double>::max(), ""},
        {"1e-400", 0.0, ""},
        {"0.000000000000000000000000000000000000000012345", 1.2345e-41, ""},
        {"123456789012345678901234567890123456789012345678901234567890", 1.2345678901234568e59, ""},
    };
    for (const TCase& c : cases) {
        TTextReader r(c.text);
        // No case expects -1, so a target left untouched fails.
        double value = -1;
        r->Read(value);
        EXPECT_FALSE(r->HasError()) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        char rest[16];
        r->ReadWord(rest, sizeof rest);
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
    // Text that is no number sets the error, stores 0 and stays unread, so the word after it is
    // still the whole "x1".
    TTextReader bad("x1");
    double value = 3;
    bad->Read(value);
    EXPECT_TRUE(bad->HasError());
    EXPECT_EQ(value, 0.0);
    char rest[4];
    bad->ReadWord(rest, sizeof rest);
    EXPECT_STREQ(rest, "x1");
}

TEST(QRStream, TextWriting)
{
    struct TCase {
        double value;
        const char* text;
    };
    // Trailing zeros are dropped, and a value that rounds to zero loses its sign. 5e9 is written
    // in full, 2.5e20 with an exponent. NaN is written as 0 and the infinities as plus or minus
    // 2147483647, so the text is a plain number in each case.
    const TCase cases[] = {
        {1.5, "1.5"},
        {3.0, "3"},
        {0.999999999, "1"},
        {5e9, "5000000000"},
        {-2.25, "-2.25"},
        {0.1, "0.1"},
        {-0.000000001, "0"},
        {123456789.123, "123456789.123"},
        {2.5e20, "2.5e20"},
        {-1e300, "-1e300"},
        {std::nan(""), "0"},
        {std::numeric_limits<double>::infinity(), "2147483647"},
        {-std::numeric_limits<double>::infinity(), "-2147483647"},
    };
    for (const TCase& c : cases) {
        TQRMemoryStream out;
        out.Write(c.value);
        EXPECT_EQ(WrittenText(out), c.text);
        // What is written reads back.
        if (std::isfinite(c.value) && std::fabs(c.value) > 1e-6) {
            // NaN, the infinities and -0.000000001 are left out, because their text stands for a
            // different number.
            TTextReader r(WrittenText(out));
            double back = 0;
            r->Read(back);
            // The tolerance is relative because writing rounds: 0.999999999 comes back as 1, off
            // by 1e-9 and within about 1e-8.
            EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-8) << c.text;
        }
    }
    TQRMemoryStream out;
    out.SetPrecision(2);
    // With two decimals 2.999 rounds to 3.00 and is written "3". The unsigned 65535 must not turn
    // into -1, and INT32_MIN has no positive counterpart in 32 bits.
    out.Write(2.999).Write(' ').Write(0.1f).Write(' ').Write(int16(-3)).Write(' ').Write(uint16(65535));
    out.Write(' ').Write(int32(INT32_MIN)).Write(QRWriteLineEnd).Write("end");
    EXPECT_EQ(WrittenText(out), "3 0.1 -3 65535 -2147483648\r\nend");
}

TEST(QRStream, WordsAndQuotes)
{
    TQRMemoryStream out;
    // Quotes and backslashes inside the text each get a backslash in front, which ReadQuoted takes
    // off again below.
    out.WriteQuoted("say \"hi\" \\ bye");
    EXPECT_EQ(WrittenText(out), "\"say \\\"hi\\\" \\\\ bye\"");
    // A string object is written in quotes too, so its space does not split it when it is read
    // back.
    out.Write(' ').Write(TQRString63("two words"));

    TTextReader r(WrittenText(out) + " bare\tnext");
    char buffer[257];
    r->ReadQuoted(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "say \"hi\" \\ bye");
    TQRString63 s;
    r->Read(s);
    EXPECT_STREQ(s.Buffer(), "two words");
    // Without an opening quote ReadQuoted takes a plain word, ending here at the tab.
    r->ReadQuoted(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "bare");
    char small[4];
    // Room for three characters and the NUL. The 't' that does not fit is consumed all the same,
    // so the stream is at its end.
    r->Read(small, sizeof small);
    EXPECT_STREQ(small, "nex");
    EXPECT_TRUE(r->IsAtEnd());

    // At most 256 characters are stored, and never beyond the target.
    TTextReader longWord("\"" + std::string(300, 'w') + "\" after");
    longWord->ReadQuoted(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), std::string(256, 'w'));
    // Starts at "after", which shows that the 44 characters not stored and the closing quote were
    // skipped.
    longWord->ReadQuoted(small, sizeof small);
    EXPECT_STREQ(small, "aft");
}

TEST(QRMemoryStream, OwnBlockAndCallersBlock)
{
    TQRMemoryStream own;
    EXPECT_TRUE(own.IsAtEnd());
    std::vector<uint8> bytes(5000, 1);
    own.WriteBytes(bytes.data(), 5000);
    EXPECT_TRUE(own.IsGood());
    // 5000 + 8192: the block is made larger than the write needs, and the length reports the
    // block, not the bytes written.
    EXPECT_EQ(own.GetLength(), 13192);
    // Taken before DetachData, which hands the block to the caller; from then on the caller has to
    // free it and the stream refuses writes.
    int32 size = own.GetPosition();
    uint8* data = own.DetachData();
    own.WriteBytes("x", 1);
    EXPECT_TRUE(own.HasError());
    EXPECT_EQ(size, 5000);
    QRMemMgr::Free(data);

    const char ten[] = "0123456789";
    TQRMemoryStream r;
    r.InitOnBuffer(ten, 10, kQRStreamRead);
    r.Seek(0, kQRSeekFromEnd);
    EXPECT_EQ(r.GetPosition(), 10);
    EXPECT_TRUE(r.IsAtEnd());
    // A seek beyond the end is an error and leaves the position where it was, so the -3 that
    // follows counts from 10 and lands on 7.
    r.Seek(11, kQRSeekFromStart);
    EXPECT_TRUE(r.HasError());
    EXPECT_EQ(r.GetPosition(), 10);
    r.Seek(-3, kQRSeekFromCurrent);
    char got[8] = {};
    // Three bytes are left of the eight asked for. The count tells how many came, and the zeroed
    // array ends the text.
    EXPECT_EQ(r.ReadBytes(got, 8), 3);
    EXPECT_TRUE(r.IsAtEnd());
    EXPECT_STREQ(got, "789");
    // A read-only block is never written: a different byte cannot be pushed back.
    r.UnreadChar('9');
    EXPECT_FALSE(r.HasError());
    // After the '9' was pushed back the position is 9, so the byte before it is '8' and an 'x'
    // would have to be written over it.
    r.UnreadChar('x');
    EXPECT_TRUE(r.HasError());
    r.WriteBytes("z", 1);
    EXPECT_TRUE(r.HasError());
    r.Seek(0, kQRSeekFromStart);
    // At position 0 there is no byte before to go back to, so even the matching character is
    // refused.
    r.UnreadChar('0');
    EXPECT_TRUE(r.HasError());

    TQRMemoryStream none;
    none.InitOnBuffer(nullptr, 0, kQRStreamRead);
    EXPECT_TRUE(none.HasError());
    none.InitOnBuffer(nullptr, 5, kQRStreamRead);
    EXPECT_TRUE(none.HasError());
    EXPECT_EQ(none.GetData(), nullptr);
    char buffer[4] = {};
    // A zero length means "measure the text" just for reading; a block to write to needs a real
    // size, as nothing can be measured.
    none.InitOnBuffer(buffer, 0, kQRStreamWrite);
    EXPECT_TRUE(none.HasError());
    none.InitOnBuffer("text", 0, kQRStreamRead);
    EXPECT_EQ(none.GetLength(), 4);

    // A caller's block that is full refuses the write and keeps what it held.
    TQRMemoryStream w;
    w.InitOnBuffer(buffer, 4, kQRStreamWrite);
    w.WriteBytes("abc", 3);
    // 3 + 2 is more than the 4 bytes there are, and the write is refused as a whole: the position
    // stays at 3 instead of moving on to 4.
    w.WriteBytes("de", 2);
    EXPECT_TRUE(w.HasError());
    EXPECT_EQ(w.GetPosition(), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
}

// Made over the caller's bytes, the stream is the one InitOnBuffer leaves: the same block,
// length, flags, and the same refusals.
TEST(QRMemoryStream, MadeOverBytesIsTheStreamInitOnBufferLeaves)
{
    char buffer[4] = {'w', 'x', 'y', 'z'};
    struct TCase {
        const void* bytes;
        int32 length;
        int32 mode;
    };
    // Text, a length to be measured, null with and without a length, an empty write block and a
    // block open both ways: the good and the refused openings have to agree.
    const TCase cases[] = {
        {"0123456789", 10, kQRStreamRead},
        {"text", 0, kQRStreamRead},  // the length of the NUL-terminated text
        {nullptr, 0, kQRStreamRead},
        {nullptr, 5, kQRStreamRead},
        {buffer, 0, kQRStreamWrite},
        {buffer, 4, kQRStreamRead | kQRStreamWrite},
    };
    for (const TCase& c : cases) {
        TQRMemoryStream made(c.bytes, c.length, c.mode);
        TQRMemoryStream initialised;
        initialised.InitOnBuffer(c.bytes, c.length, c.mode);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(made.GetData(), initialised.GetData());
        EXPECT_EQ(made.GetLength(), initialised.GetLength());
        EXPECT_EQ(made.GetFlags(), initialised.GetFlags());
        EXPECT_EQ(made.GetMode(), initialised.GetMode());
        char a[12] = {};
        char b[12] = {};
        // Twelve is more than the longest case of ten bytes, so both streams run into their end
        // and the flags compared next include that. The arrays are zeroed, so all 12 bytes can be
        // compared.
        EXPECT_EQ(made.ReadBytes(a, 12), initialised.ReadBytes(b, 12));
        EXPECT_EQ(std::string(a, 12), std::string(b, 12));
        EXPECT_EQ(made.GetFlags(), initialised.GetFlags());
    }
    // Over a read-only block nothing is written.
    TQRMemoryStream readOnly("abc", 3, kQRStreamRead);
    readOnly.WriteBytes("z", 1);
    EXPECT_TRUE(readOnly.HasError());
}

TEST(QRStream, Items)
{
    TQRMemoryStream s;
    EXPECT_EQ(s.FindItem('Tokn'), nullptr);
    int32 depth = 3;
    s.SetItem('Tokn', &depth, sizeof depth);
    // An item without data still counts as present: the lookup further down returns a non-null
    // pointer for it.
    s.SetItem('Othr', nullptr, 0);
    depth = 5;
    // Setting a key a second time replaces its data, so the lookup gives 5 and not 3.
    s.SetItem('Tokn', &depth, sizeof depth);
    ASSERT_NE(s.FindItem('Tokn'), nullptr);
    EXPECT_EQ(*static_cast<int32*>(s.FindItem('Tokn')), 5);
    EXPECT_NE(s.FindItem('Othr'), nullptr);
}

TEST(QRCountingStream, CountsWhatWouldBeWritten)
{
    TQRCountingStream c;
    // Counted as text: five digits, one space, and six for the string, which gains two quotes and
    // a backslash.
    c.Write(int32(12345)).Write(' ').Write(TQRString15("a\"b"));
    EXPECT_EQ(c.GetCount(), 12);
    // Seeking past the 12 counted so far extends the count to 20.
    c.Seek(20, kQRSeekFromStart);
    EXPECT_TRUE(c.IsAtEnd());
    EXPECT_EQ(c.GetCount(), 20);
    // The distance is taken back from the end, 20 - 5 = 15, and the two bytes written there reach
    // 17, inside the 20 already counted. No bytes are looked at, so null will do.
    c.Seek(5, kQRSeekFromEnd);
    EXPECT_EQ(c.GetPosition(), 15);
    c.WriteBytes(nullptr, 2);
    EXPECT_EQ(c.GetCount(), 20);
    char ch;
    EXPECT_FALSE(c.ReadChar(ch));
    EXPECT_TRUE(c.HasError());
    c.Seek(-1, kQRSeekFromStart);
    EXPECT_TRUE(c.HasError());
}

TEST(QRStream, SmallTextHelpers)
{
    char buffer[8];
    // The result points at the closing NUL, where a further copy could go on.
    char* end = QRStrCopy(buffer, "abc");
    EXPECT_EQ(end, buffer + 3);
    EXPECT_EQ(QRStrLen(buffer), 3);
    // The result is the difference of the first characters that differ, and 0 as soon as the
    // shorter text ends.
    EXPECT_EQ(QRStrComparePrefix("abc", "abd"), 'c' - 'd');
    EXPECT_EQ(QRStrComparePrefix("ab", "abcd"), 0);
    EXPECT_TRUE(QRCharsEqualIgnoreCase('\xE9', '\xC9'));
}

} // namespace

namespace {

// The two fields of a resource handle that the stream uses.
struct THandle {
    int32 size = 0;
    uint8* data = nullptr;
};

TEST(QRResourceStream, ReadsAndReplacesAHandlesData)
{
    THandle handle;
    handle.size = 3;
    // Taken from QRMemMgr because the handle's block is freed with QRMemMgr::Free at the end,
    // whichever block it then holds.
    handle.data = static_cast<uint8*>(QRMemMgr::Allocate(3));
    std::memcpy(handle.data, "\x00\x01\x02", 3);
    {
        TQRResourceStream in(&handle, kQRStreamRead);
        int16 value = 0;
        uint8 last = 0;
        in.Read(value).Read(last);
        EXPECT_EQ(value, 1);
        EXPECT_EQ(last, 2);
        in.Read(last);
        EXPECT_TRUE(in.IsAtEnd());
    }
    {
        TQRResourceStream out(&handle, kQRStreamWrite);
        out.Write(int32(0x01020304)).Write(TQRString255("ok"));
        // Writing goes to a block of the stream's own; the handle keeps its old three bytes until
        // Commit.
        EXPECT_EQ(handle.size, 3);
        EXPECT_EQ(out.Commit(), 0);
        // Commit works once. The second call returns an error code, and the stream takes no more
        // writes.
        EXPECT_EQ(out.Commit(), int32(0x80010024));
        out.Write(int32(5));
        EXPECT_TRUE(out.HasError());
    }
    // Four bytes for the int32, a count byte and two characters.
    ASSERT_EQ(handle.size, 7);
    EXPECT_EQ(std::vector<uint8>(handle.data, handle.data + 7), (std::vector<uint8>{1, 2, 3, 4, 2, 'o', 'k'}));
    QRMemMgr::Free(handle.data);

    THandle empty;
    // A handle without data opens as an empty stream, and just the first read meets the end. A
    // null handle is an error from the start.
    TQRResourceStream none(&empty, kQRStreamRead);
    EXPECT_TRUE(none.IsGood());
    uint8 byte = 0;
    none.Read(byte);
    EXPECT_TRUE(none.IsAtEnd());
    TQRResourceStream missing(static_cast<THandle*>(nullptr), kQRStreamRead);
    EXPECT_TRUE(missing.HasError());
}

} // namespace
