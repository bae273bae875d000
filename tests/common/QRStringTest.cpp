/*
 * Runs gtest cases over the string classes and the code page, separator and charset services they
 * rely on. The fixed forms cut what does not fit their capacity, while the heap and compact forms
 * grow, and many cases run one operation on both to pin that difference. Byte length and character
 * count are checked apart, because the count stops at the first NUL. The decimal separator and the
 * charset table are process-wide state, so the tests that set them also put them back.
 */
#include "QRCodePage.h"
#include "QRString.h"
#include "QRSystemServices.h"
#include "support/QRGuardedBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Built from the byte length, so bytes behind a NUL take part in the comparison.
std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// Services whose decimal separator a test chooses.
class TSeparatorServices : public TQRSystemServices {
public:
    // Registers this object for the whole process, then drops the separator remembered from
    // earlier services so that the next conversion asks for this one. The object must live as long
    // as conversions run.
    explicit TSeparatorServices(char separator) : fSeparator(separator)
    {
        QRSetSystemServices(this);
        QRForgetDecimalSeparator();
    }
    ~TSeparatorServices() override
    {
        // Unregisters before the object goes away, and forgets its separator, so that later tests
        // do not inherit it.
        QRSetSystemServices(nullptr);
        QRForgetDecimalSeparator();
    }
    char GetDecimalSeparator() override { return fSeparator; }

private:
    char fSeparator;
};

TEST(QRString, FixedFormsCutAtTheirCapacity)
{
    // Twenty letters into a capacity of 15: the last five are dropped.
    TQRString15 s("abcdefghijklmnopqrst");
    EXPECT_EQ(Text(s), "abcdefghijklmno");
    EXPECT_EQ(s.GetCharCount(), 15);
    // Exactly the room, then bytes of its own (which an assignment must not lose by copying
    // over them), then bytes holding a NUL.
    s.AssignBytes("ABCDEFGHIJKLMNO", 15);
    EXPECT_EQ(Text(s), "ABCDEFGHIJKLMNO");
    s.AssignBytes(s.Buffer() + 3, 12);
    EXPECT_EQ(Text(s), "DEFGHIJKLMNO");
    // The byte length counts all five bytes, the character count just the two before the NUL.
    s.AssignBytes("ab\0cd", 5);
    EXPECT_EQ(s.GetByteLength(), 5);
    EXPECT_EQ(s.GetCharCount(), 2);

    TQRString15 t("abcdefghijklmn");
    // 14 + 3 = 17 characters for 15 places: the inserted text is kept and 'm' and 'n' fall off the
    // end.
    t.Insert(TQRString15("XYZ"), 1);
    EXPECT_EQ(Text(t), "aXYZbcdefghijkl");
    EXPECT_EQ(t.GetByteLength(), 15);
    EXPECT_EQ(t.GetCharCount(), 15);

    TQRString15 u("0123456789abcd");
    // One place is left, so just the 'X' goes in, and the '!' after it changes nothing.
    u.Append(TQRString15("XYZ"));
    EXPECT_EQ(Text(u), "0123456789abcdX");
    u.AppendChar('!');
    EXPECT_EQ(u.GetByteLength(), 15);

    TQRHeapString h("0123456789abcd");
    h.Append(TQRString15("XYZ"));
    h.Insert(TQRString15("<>"), 0);
    EXPECT_EQ(Text(h), "<>0123456789abcdXYZ");
    // 14 + 3 + 2 = 19: the heap string has grown to just the length it needs.
    EXPECT_EQ(h.GetCapacity(), 19);
}

TEST(QRString, SelfAppendAndInsert)
{
    TQRHeapString h("abc");
    h.Append(h);
    // The source is the string being changed: "abcabc" is opened at 3 and has to receive the text
    // as it was before the bytes moved.
    h.Insert(h, 3);
    EXPECT_EQ(Text(h), "abcabcabcabc");
    TQRString15 f("abcdefgh");
    // 8 + 8 = 16 characters for 15 places: "abcd", the whole old text, then "efg" with the last
    // 'h' cut.
    f.Insert(f, 4);
    EXPECT_EQ(Text(f), "abcdabcdefghefg");
}

TEST(QRString, RangesAndInPlaceEdits)
{
    TQRString255 source("abcdef");
    // The arguments are a start and a count. A count of 0 means up to the end, a count too large
    // is cut to what is there, and a start at the end gives an empty string.
    EXPECT_EQ(Text(TQRString15(source, 2, 3)), "cde");
    EXPECT_EQ(Text(TQRString15(source, 2, 0)), "cdef");
    EXPECT_EQ(Text(TQRHeapString(source, 4, 10)), "ef");
    EXPECT_EQ(Text(TQRString255(source, 6, 1)), "");

    TQRString63 s("abcdef");
    s.Delete(1, 2);
    EXPECT_EQ(Text(s), "adef");
    s.Delete(2, 100);
    EXPECT_EQ(Text(s), "ad");
    // A start before the text or at its end deletes nothing.
    s.Delete(-1, 1);
    s.Delete(2, 1);
    EXPECT_EQ(Text(s), "ad");

    TQRString63 m("abcdef");
    m.Mid(1, 3);
    EXPECT_EQ(Text(m), "bcd");
    // Here a negative start is taken as 0, unlike in Delete.
    m.Mid(-1, 2);
    EXPECT_EQ(Text(m), "bc");
    // SetLength can shorten but does not lengthen.
    m.SetLength(10);
    EXPECT_EQ(Text(m), "bc");
    // A negative index falls on the first character, while an index at the end writes nothing.
    // CharAt below follows the same rule and gives 0 past the end.
    m.SetCharAt('X', -4);
    m.SetCharAt('Y', 2);
    EXPECT_EQ(Text(m), "Xc");

    EXPECT_EQ(m.CharAt(-3), 'X');
    EXPECT_EQ(m.CharAt(2), 0);
    // One character is left after index 1, so the count of 5 comes down to 1.
    EXPECT_EQ(m.CharsToBytes(1, 5), 1);
}

TEST(QRString, TypesAndNumbers)
{
    TQRString15 s;
    // The four bytes are the characters, high byte first: 57 69 6E 64 is "Wind". A small value
    // such as 0x20 is written as a decimal number instead.
    s.AssignType(0x57696E64);
    EXPECT_EQ(Text(s), "Wind");
    s.AssignType(0x20);
    EXPECT_EQ(Text(s), "32");
    // With true the two trailing zero bytes are kept, giving length 4 and count 2; without it they
    // are dropped.
    s.AssignType(int32(0x61620000), true);
    EXPECT_EQ(s.GetByteLength(), 4);
    EXPECT_EQ(s.GetCharCount(), 2);
    s.AssignType(int32(0x61620000));
    EXPECT_EQ(s.GetByteLength(), 2);
    // Short text is filled up with zero bytes at the low end, and text longer than four characters
    // gives its first four.
    EXPECT_EQ(TQRString15("Wi").ToType(), 0x57690000);
    EXPECT_EQ(TQRString15("Window").ToType(), 0x57696E64);

    // The sign and ten digits; the magnitude 2147483648 does not fit an int32, so negating the
    // value first would overflow.
    s.AssignNumber(INT32_MIN);
    EXPECT_EQ(Text(s), "-2147483648");
    EXPECT_EQ(s.GetCharCount(), 11);
    s.AssignNumber(0);
    EXPECT_EQ(Text(s), "0");
}

TEST(QRString, CountedForms)
{
    uint8 counted[] = {3, 'x', 'y', 'z', 'w'};
    TQRString15 s;
    // The count byte decides: the 'w' behind the three characters is not taken.
    s.AssignCounted(counted);
    EXPECT_EQ(Text(s), "xyz");
    // Null is ignored in both forms and the old text stays.
    s.AssignCounted(nullptr);
    EXPECT_EQ(Text(s), "xyz");
    s.AssignCString(nullptr);
    EXPECT_EQ(Text(s), "xyz");

    TQRHeapString longer(std::string(300, 'q').c_str());
    std::vector<uint8> out(300);
    // A count byte reaches 255 at most, so 300 characters are cut and the last one written is at
    // index 255.
    longer.CopyToCounted(out.data());
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[255], 'q');
}

TEST(QRString, Searching)
{
    TQRString15 abc("abc");
    // Empty text is found at the start position itself, but not when that is the length.
    EXPECT_EQ(abc.FindString(TQRString15(), 1), 1);
    EXPECT_EQ(abc.FindString(TQRString15(), 3), -1);
    EXPECT_EQ(abc.FindString(TQRString15("bc"), 0), 1);
    EXPECT_EQ(abc.FindString(TQRString15("bc"), 2), -1);
    // A negative start finds nothing, even though the 'a' is at 0.
    EXPECT_EQ(abc.FindString(TQRString15("a"), -1), -1);

    TQRString15 text("abcabc");
    EXPECT_EQ(text.Find('b', 2), 4);
    EXPECT_EQ(text.Find('b', 6), -1);
    // Searching back from 3 passes the 'b' at 4 and finds the one at 1.
    EXPECT_EQ(text.ReverseFind('b', 3), 1);
    EXPECT_EQ(text.ReverseFind('b', -1), -1);
}

TEST(QRString, ComparisonsIgnoreCaseOnlyForOrdering)
{
    TQRString15 apple("apple");
    TQRString15 banana("Banana");
    // By byte value 'B' (0x42) comes before 'a' (0x61), so this order holds only when case is
    // ignored.
    EXPECT_TRUE(apple.IsLess(banana));
    EXPECT_TRUE(banana.IsGreaterOrEqual(apple));
    // The sign is the reverse of strcmp: 1 means that the argument is the greater one.
    EXPECT_EQ(apple.Compare(banana), 1);
    // Equals looks at case but the ordering does not, so two strings can be neither less nor
    // greater and still not equal.
    EXPECT_FALSE(TQRString15("ABC").Equals(TQRString15("abc")));
    EXPECT_TRUE(TQRString15("ABC").IsLessOrEqual(TQRString15("abc")));
    EXPECT_TRUE(TQRString15("\xC9T\xC9").EqualsIgnoreCase(TQRString15("\xE9t\xE9")));
    // The sharp s is one byte and has no one-byte capital, so it does not match two letters.
    EXPECT_FALSE(TQRString15("\xDF").EqualsIgnoreCase(TQRString15("SS")));
}

TEST(QRCodePage, CaseTablesOverAllBytes)
{
    std::vector<std::pair<int, int>> pairs; // lower, upper
    for (int c = 'a'; c <= 'z'; ++c)
        pairs.push_back({c, c - 32});
    // The accented letters lie 32 apart like a to z. 0xF7 is the division sign and 0xD7 the
    // multiplication sign, so that pair is left out.
    for (int c = 0xE0; c <= 0xFE; ++c) {
        if (c != 0xF7)
            pairs.push_back({c, c - 32});
    }
    // The four letters of Windows-1252 whose capital is not 32 below.
    pairs.insert(pairs.end(), {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}});
    int upper[256];
    int lower[256];
    // Bytes start out mapping to themselves, so any byte outside the pairs has to come back
    // unchanged.
    for (int c = 0; c < 256; ++c)
        upper[c] = lower[c] = c;
    for (auto [l, u] : pairs) {
        upper[l] = u;
        lower[u] = l;
    }
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(QRCharUpper(uint8(c)), upper[c]) << c;
        EXPECT_EQ(QRCharLower(uint8(c)), lower[c]) << c;
    }
    EXPECT_EQ(QRCharUpper(0xDF), 0xDF);
    EXPECT_EQ(QRCharUpper(0xB5), 0xB5);
    EXPECT_EQ(QRCharLower(0x83), 0x83);
}

TEST(QRCodePage, UTF8Boundary)
{
    TQRHeapString utf8;
    // 0xE9 becomes C3 A9, and 0x80, the euro sign in Windows-1252, becomes the three bytes E2 82
    // AC.
    ASSERT_TRUE(QRNativeToUTF8(TQRString15("\xE9t\xE9 \x80"), utf8));
    EXPECT_EQ(Text(utf8), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    TQRHeapString native;
    ASSERT_TRUE(QRUTF8ToNative(utf8.Buffer(), utf8.GetByteLength(), native));
    EXPECT_EQ(Text(native), "\xE9t\xE9 \x80");

    // Undefined bytes, characters Windows-1252 cannot hold, bytes that are not UTF-8, NUL.
    EXPECT_FALSE(QRNativeToUTF8(TQRString15("a\x81"), utf8));
    // A failed conversion empties the target instead of leaving the earlier result in it.
    EXPECT_TRUE(utf8.IsEmpty());
    // In order: a valid character with no place in Windows-1252, a byte that UTF-8 never uses, a
    // sequence cut after its first byte, an overlong form of '/', and a surrogate.
    for (const char* bad : {"\xE6\x97\xA5", "\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
        EXPECT_FALSE(QRUTF8ToNative(bad, int32(std::strlen(bad)), native)) << bad;
        EXPECT_TRUE(native.IsEmpty());
    }
    EXPECT_FALSE(QRUTF8ToNative("a\0b", 3, native));
    // A fixed target that cannot hold the whole text fails rather than cut.
    TQRString15 small;
    // Eight characters of two bytes each need 16 bytes, one more than the target holds.
    EXPECT_FALSE(QRNativeToUTF8(TQRString15("\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9"), small));
}

TEST(QRString, NumbersFollowTheSeparator)
{
    {
        // Lives in a block of its own, so that it is unregistered before the services with '.' are
        // installed.
        TSeparatorServices services(',');
        EXPECT_DOUBLE_EQ(TQRString15("1,5").ToFloat(), 1.5);
        EXPECT_DOUBLE_EQ(TQRString15("-2,25").ToFloat(), -2.25);
        TQRString63 s;
        // The second argument is the number of decimals here, but in AssignDouble below it is the
        // number of significant digits: 1234567 with 3 gives 1,23E+06.
        s.AssignFloat(2.5f, 2);
        EXPECT_EQ(Text(s), "2,50");
        // -0.125 is an exact binary value halfway between two results, and it goes to the even
        // digit: 12, not 13.
        s.AssignTwoDecimals(-0.125);
        EXPECT_EQ(Text(s), "-0,12");
        s.AssignDouble(1234567.0, 3);
        EXPECT_EQ(Text(s), "1,23E+06");
        EXPECT_DOUBLE_EQ(TQRString15("3,75").ToDouble(), 3.75);
        EXPECT_TRUE(TQRString15("-3,75").IsNumber());
        // With ',' as the separator a '.' does not belong to a number.
        EXPECT_FALSE(TQRString15("3.75").IsNumber());
    }
    TSeparatorServices services('.');
    // With '.' as the separator the comma is a grouping mark and is passed over.
    EXPECT_DOUBLE_EQ(TQRString15("1,234.5").ToFloat(), 1234.5);
    EXPECT_EQ(TQRString15("1,234").ToInteger(), 1234);
    // The tenth decimal is dropped, so the result ends in 9 and not in 91.
    EXPECT_DOUBLE_EQ(TQRString15("0.1234567891").ToFloat(), 0.123456789);
    EXPECT_DOUBLE_EQ(TQRString15("5000000000").ToFloat(), 5e9);
    EXPECT_DOUBLE_EQ(TQRString15("+").ToFloat(), 0.0);
    EXPECT_DOUBLE_EQ(TQRString15("").ToFloat(), 0.0);
    EXPECT_DOUBLE_EQ(TQRString15(" 2.5e1x").ToDouble(), 25.0);
    EXPECT_DOUBLE_EQ(TQRString15("x").ToDouble(), 0.0);
    EXPECT_EQ(TQRString15("  -42abc").ToInteger(), -42);
    // Numbers out of range stop at the limits of int32 instead of wrapping.
    EXPECT_EQ(TQRString15("99999999999").ToInteger(), INT32_MAX);
    EXPECT_EQ(TQRString15("-99999999999").ToInteger(), INT32_MIN);
    EXPECT_EQ(TQRString15("abc").ToInteger(), 0);
    EXPECT_TRUE(TQRString15("").IsNumber());
    TQRString255 big;
    // 39 digits, a separator and 255 decimals would make 295 characters, so the text is cut at the
    // capacity.
    big.AssignFloat(3.0e38f, 255);
    EXPECT_EQ(big.GetByteLength(), 255);
}

TEST(QRString, SubstituteParams)
{
    TQRString63 three("3");
    TQRString63 seven("7");
    const TQRString* items[] = {&three, &seven};
    TQRArray<TQRString*> list;
    list.Init(0, 0, 1, true);
    list.Append(&three);
    list.Append(&seven);
    TQRString63 s("^0 of ^1");
    // The list and the plain array with a count, used below, are two ways to pass the same
    // replacements: item n replaces the key "^n".
    QRSubstituteParams(s, list);
    EXPECT_EQ(Text(s), "3 of 7");

    // Text a replacement brings in is never searched again, not even for later keys.
    TQRString63 loop("^0^1");
    TQRString63 bringsKeys("[^0^1]");
    const TQRString* looping[] = {&bringsKeys, &seven};
    // Searching the result again for "^1" would also hit the one inside the brackets.
    QRSubstituteParams(loop, looping, 2);
    EXPECT_EQ(Text(loop), "[^0^1]7");

    TQRString63 ten("^10");
    // A key has one digit, so "^10" is "^1" followed by a '0'.
    QRSubstituteParams(ten, items, 2);
    EXPECT_EQ(Text(ten), "70");

    const TQRString* holes[] = {nullptr, &seven};
    TQRString63 skipped("^0^1");
    // A null item leaves its key in the text: the result is the untouched "^0" followed by "7".
    QRSubstituteParams(skipped, holes, 2);
    EXPECT_EQ(Text(skipped), "^07");

    TQRString15 cut("ab^0cd");
    // 2 + 13 characters fill the 15 places, so the "cd" behind the key is lost.
    QRSubstituteParam(cut, TQRString63("0123456789XYZ"), 0);
    EXPECT_EQ(Text(cut), "ab0123456789XYZ");
    TQRHeapString grows("ab^2cd^2");
    // Both occurrences are replaced, and the heap string grows from 8 to 24 characters.
    QRSubstituteParam(grows, TQRString63("0123456789"), 2);
    EXPECT_EQ(Text(grows), "ab0123456789cd0123456789");
}

TEST(QRString, HashRotatesEachByte)
{
    TQRString15 name("TGWWindow");
    uint8 expected = 0;
    for (int i = 0; i < name.GetByteLength(); ++i) {
        uint8 c = uint8(name.Buffer()[i]);
        int s = i % 8;
        // Rotates the byte left by its index modulo 8 before the XOR, so the order of letters
        // matters: 'G' at index 1 turns from 0x47 into 0x8E. The name has nine letters, so the
        // last one starts again at a shift of 0.
        expected ^= uint8((c << s) | (c >> (8 - s)));
    }
    EXPECT_EQ(QRHashName(name), expected);
    EXPECT_EQ(QRHashName(TQRString15()), 0);
}

// A 'TRSL' fixture: table 1 drops 'd', substitutes 's', maps 'a' to 'A'; list 1 gives 's' "ss".
std::vector<uint8> Fixture(bool withList)
{
    // Two tables of 256 bytes, one per direction; the second maps each byte to itself.
    std::vector<uint8> data(512);
    for (int d = 0; d < 2; ++d) {
        for (int c = 0; c < 256; ++c) {
            int value = c;
            if (d == 0 && c == 'd')
                value = 0;
            else if (d == 0 && (c == 's' || c == 't'))
                value = 27;
            else if (d == 0 && c == 'a')
                value = 'A';
            // The nibbles of the character are swapped in the index: 'd' is 0x64 and lies at 16 *
            // 4 + 6 = 70 of its table.
            data[256 * d + 16 * (c & 15) + (c >> 4)] = uint8(value);
        }
    }
    if (withList) {
        // The length byte 5 counts the bytes after it: the key 's', its text "ss" and two NULs.
        data.insert(data.end(), {5, 's', 's', 's', 0, 0});
    } else {
        data.insert(data.end(), {0});
    }
    // The length byte of the second list, which is empty. It has to be there: the data is 519
    // bytes with the first list and 514 without.
    data.push_back(0);
    return data;
}

TEST(QRString, CharsetTranslation)
{
    TQRString15 unchanged("ads");
    // No table is loaded yet, so the text stays as it is.
    unchanged.TranslateToNative();
    EXPECT_EQ(Text(unchanged), "ads");

    std::vector<uint8> data = Fixture(true);
    ASSERT_EQ(QRLoadCharsetTable(data.data(), int32(data.size())), 0);
    // Takes its argument by value and as any type, so that the same check runs on fixed and heap
    // strings.
    auto native = [](auto s) {
        s.ExternalToNative();
        return Text(s);
    };
    EXPECT_EQ(native(TQRString15("bads")), "bAss");
    // The table marks 't' for substitution but the list has no entry for it, so it disappears.
    EXPECT_EQ(native(TQRString15("t")), "");
    // Byte length + n must stay below the capacity in a fixed form; the heap form grows.
    EXPECT_EQ(native(TQRString15("012345678abs")), "012345678Abss");
    // For the shorter text above 12 + 2 = 14 is below 15 and "ss" goes in; here 13 + 2 = 15 is
    // not, and the 's' is left out altogether.
    EXPECT_EQ(native(TQRString15("0123456789abs")), "0123456789Ab");
    EXPECT_EQ(native(TQRHeapString("s")), "ss");
    TQRHeapString external;
    // This direction uses the second table, which changes nothing, so the 'a' stays small.
    TQRString15("abc").NativeToExternal(external);
    EXPECT_EQ(Text(external), "abc");

    data = Fixture(false);
    ASSERT_EQ(QRLoadCharsetTable(data.data(), int32(data.size())), 0);
    TQRString15 noList("sad");
    noList.TranslateToNative();
    // 's' has no list to take its text from and 'd' maps to 0, so just the 'a' is left, as 'A'.
    EXPECT_EQ(Text(noList), "A");

    // Malformed tables load nothing and keep the one before.
    EXPECT_NE(QRLoadCharsetTable(data.data(), 513), 0);
    // The first list now claims 40 bytes, but a single byte follows it.
    data[512] = 40;
    EXPECT_NE(QRLoadCharsetTable(data.data(), int32(data.size())), 0);
    // A table that ends right before the second list's length byte, or holds it: the bytes end
    // at an unreadable page, so a read one past them would fault.
    {
        // Both tables and the first list with its length byte, 518 bytes. The temporary vector
        // lives to the end of this statement, long enough for the copy.
        std::string bytes(reinterpret_cast<const char*>(Fixture(true).data()), 512 + 6);
        TQRGuardedBytes cut(bytes);
        EXPECT_EQ(QRLoadCharsetTable(cut.Get(), int32(bytes.size())), int32(0x80010024));
        TQRGuardedBytes whole(bytes + '\0');
        EXPECT_EQ(QRLoadCharsetTable(whole.Get(), int32(bytes.size() + 1)), 0);
    }
    EXPECT_NE(QRGetCharsetTable(), nullptr);
    // The table serves the whole process; left loaded, it would change the results of later
    // translations.
    QRFreeCharsetTable();
    EXPECT_EQ(QRGetCharsetTable(), nullptr);
}

TEST(QRString, HeapStorage)
{
    TQRHeapString a("hello");
    TQRHeapString b(std::move(a));
    EXPECT_EQ(Text(b), "hello");
    // A string that was moved from is empty and can be used again, as the Append shows.
    EXPECT_TRUE(a.IsEmpty());
    a.Append(b);
    EXPECT_EQ(Text(a), "hello");
    // Reserve can also shrink: room for 2 cuts "hello" to "he", and room for 0 empties the string.
    b.Reserve(2);
    EXPECT_EQ(Text(b), "he");
    b.Reserve(0);
    EXPECT_TRUE(b.IsEmpty());
    b.SetByteLength(8);
    EXPECT_EQ(b.GetCapacity(), 8);
    b = a;
    EXPECT_EQ(Text(b), "hello");
    TQRString255 fixed;
    fixed = b;
    EXPECT_EQ(Text(fixed), "hello");
    EXPECT_EQ(Text(QRConcatStrings(fixed, TQRString15(" you"))), "hello you");
    EXPECT_TRUE(QREmptyString.IsEmpty());
}

// The count stops at the first NUL, wherever it lies in texts of every short length (counted a
// word at a time, the last word overlapping) and past them; bytes above 0x7F and 0x01 are
// characters like any other.
TEST(QRString, CountStopsAtTheFirstNul)
{
    // Apart from 'a' these are the bytes that tricks for finding a zero inside a word tend to get
    // wrong: the high bit set, all bits set, and the 1 that a borrow turns into 0.
    const char fills[] = {'a', char(0x80), char(0xFF), char(0x01)};
    for (char fill : fills) {
        for (int32 length = 0; length <= 40; ++length) {
            // -1 stands for a text without a NUL, whose count is its full length.
            for (int32 nul = -1; nul < length; ++nul) {
                SCOPED_TRACE(testing::Message() << "fill " << int(uint8(fill)) << ", length " << length
                                                << ", NUL at " << nul);
                std::string bytes(size_t(length), fill);
                if (nul >= 0) {
                    bytes[size_t(nul)] = 0;
                    // A second NUL later, and a byte that borrows into it, must not move the count.
                    if (nul + 2 < length) {
                        bytes[size_t(nul + 1)] = char(0x01);
                        bytes[size_t(nul + 2)] = 0;
                    }
                }
                const int32 expected = nul >= 0 ? nul : length;
                TQRCompactString compact;
                compact.AssignBytes(bytes.data(), length);
                EXPECT_EQ(compact.GetCharCount(), expected);
                TQRHeapString heap(bytes.data(), length);
                EXPECT_EQ(heap.GetCharCount(), expected);
                EXPECT_EQ(heap.GetByteLength(), length);
            }
        }
    }
}

// Every change of length across the in-place room (23 bytes), in both directions, then the
// text appended to itself: the bytes, the count (which stops at a NUL) and the room it grows to.
TEST(QRString, CompactStorageAcrossItsInPlaceRoom)
{
    // 23 is the last length kept in place and 24 the first outside. 11 and 12 matter for the
    // append: doubled they give 22, which still fits, and 24, which does not.
    const int32 lengths[] = {0, 1, 11, 12, 22, 23, 24, 200, 255};
    for (int32 first : lengths) {
        for (int32 second : lengths) {
            SCOPED_TRACE(testing::Message() << first << " then " << second);
            std::string a(size_t(first), 'a');
            std::string b(size_t(second), 'b');
            if (second > 5)
                b[5] = 0;
            TQRCompactString s;
            EXPECT_TRUE(s.IsGrowable());
            s.AssignBytes(a.data(), first);
            EXPECT_EQ(Text(s), a);
            EXPECT_EQ(s.GetCharCount(), first);
            s.AssignBytes(b.data(), second);
            EXPECT_EQ(Text(s), b);
            EXPECT_EQ(s.GetCharCount(), std::min(second, 5));
            // The room does not shrink with the text: after 200 bytes and then 1 it is still at
            // least 200.
            EXPECT_GE(s.GetCapacity(), std::max({first, second, 23}));
            // Growing can move the text to another block while that same text is the source, so
            // the old bytes must last until they are copied.
            s.Append(s);
            EXPECT_EQ(Text(s), b + b);
            // From 11 bytes on there is a NUL at index 5 and the count stays there; the lengths 0
            // and 1 have none and double.
            EXPECT_EQ(s.GetCharCount(), second > 5 ? 5 : 2 * second);
            EXPECT_EQ(s.Buffer()[2 * second], 0);
        }
    }
    TQRCompactString copy;
    copy = TQRHeapString("named");
    EXPECT_EQ(Text(copy), "named");
}

// A fixed string keeps no promise about the bytes past its end, so every edit must give the same
// bytes, length and count whatever its storage held before it was made.
template <class TFixed>
void ExpectSameOverAnyStorage()
{
    using TEdit = void (*)(TQRString&);
    // The functions take the base class, so one list serves all fixed forms. Several edits shorten
    // the text first and then add to it, which is where bytes left over from before could show.
    const TEdit edits[] = {
        [](TQRString&) {},
        [](TQRString& s) { s.AssignBytes(nullptr, 0); },
        [](TQRString& s) {
            for (char c : {'a', 'b', 'c'})
                s.AppendChar(uint8(c));
        },
        [](TQRString& s) { s.AppendBytes("abc\0de", 6); },
        [](TQRString& s) {
            // Ends as "abcXY": the append has to start at the new length 3, over the old "de".
            s.AssignCString("abcdefghij");
            s.SetLength(3);
            s.AppendBytes("XY", 2);
        },
        [](TQRString& s) {
            // Becomes "heworld" and then "h--eworld", moving the tail once in each direction.
            s.AssignCString("hello world");
            s.Delete(2, 4);
            s.Insert(TQRHeapString("--"), 1);
        },
        [](TQRString& s) {
            s.AssignCString("a long text that a short form cuts at its capacity");
            s.Mid(2, 5);
            s.ToUpper();
        },
        [](TQRString& s) { s.AssignNumber(-123456); },
        [](TQRString& s) { s.AssignType(0x57696E64); },
        [](TQRString& s) {
            s.AssignNumber(325);
            s.SetCharAt('x', 0);
        },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(testing::Message() << "edit " << i << ", capacity " << sizeof(TFixed));
        alignas(TFixed) unsigned char clean[sizeof(TFixed)] = {};
        alignas(TFixed) unsigned char dirty[sizeof(TFixed)];
        std::memset(dirty, 0xA5, sizeof dirty);
        // Without parentheses after the type: an empty pair could make the language zero the
        // storage first and hide what the test looks for.
        auto* a = new (clean) TFixed;
        auto* b = new (dirty) TFixed;
        EXPECT_EQ(b->Buffer()[0], 0);
        edits[i](*a);
        edits[i](*b);
        // Stops the test on a difference, because the comparison below reads as many bytes from
        // both.
        ASSERT_EQ(b->GetByteLength(), a->GetByteLength());
        EXPECT_EQ(b->GetCharCount(), a->GetCharCount());
        // One byte more than the length, so the closing NUL is compared too.
        EXPECT_EQ(std::memcmp(b->Buffer(), a->Buffer(), size_t(a->GetByteLength()) + 1), 0);
        // A count byte and up to 255 characters. Both arrays are zeroed, so the part that is not
        // written compares equal.
        uint8 countedA[256] = {};
        uint8 countedB[256] = {};
        a->CopyToCounted(countedA);
        b->CopyToCounted(countedB);
        EXPECT_EQ(std::memcmp(countedA, countedB, sizeof countedA), 0);
        // A copy made over dirty storage too.
        alignas(TFixed) unsigned char again[sizeof(TFixed)];
        std::memset(again, 0x5A, sizeof again);
        // Copied into storage with another fill than its source had, so bytes left out by the copy
        // would differ.
        auto* c = new (again) TFixed(*b);
        EXPECT_EQ(Text(*c), Text(*a));
        EXPECT_EQ(c->GetCharCount(), a->GetCharCount());
        // Objects made with placement new are not destroyed by the end of the block, so their
        // destructors are called by hand.
        a->~TFixed();
        b->~TFixed();
        c->~TFixed();
    }
}

TEST(QRString, FixedFormsAlikeOverAnyStorage)
{
    // The 15 form cuts the long text of the edits, the 255 form holds it whole.
    ExpectSameOverAnyStorage<TQRString15>();
    ExpectSameOverAnyStorage<TQRString255>();
}

} // namespace
