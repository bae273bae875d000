/*
 * Checks the token text format from both sides: text is split into tokens, tags and values,
 * records are written with an exact layout, and written values are read back. Small handler
 * subclasses override one or two hooks each to supply a body or record what arrives, and
 * ThrownCode turns exceptions into codes that tables can hold. The read depth is shared by all
 * streams, so tests of failing reads check that it has returned to zero. The last tests run the
 * same readers over the same text in place and byte by byte and compare their traces.
 */
#include "QRArray.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRStream.h"
#include "QRString.h"
#include "QRToken.h"

#include "support/QRFuzzSeed.h"
#include "support/QRTokenProbe.h"
#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The source name that located errors carry. Tests compare it, and the line beside it, literally,
// so both must match what the token code reports.
constexpr const char* kTokenSource = "QRCore\\Source\\Common\\QRToken";
constexpr const char* kFuzzProgram = "TokenFuzz";

// Runs the action and answers the code it threw, 0 when it threw nothing.
int32 ThrownCode(const std::function<void()>& action, std::string* file = nullptr, int32* line = nullptr)
{
    // Only TQRException is caught; any other exception goes on to the test. The file and line stay
    // untouched when nothing is thrown, so callers preset them if they look at them afterwards. A
    // thrown code of 0 could not be told from success.
    try {
        action();
    } catch (const TQRException& e) {
        if (file)
            *file = e.GetFile();
        if (line)
            *line = e.GetLine();
        return e.GetCode();
    }
    return 0;
}

// The tokens of a text up to the first non-zero answer, and that answer.
struct TTokens {
    std::vector<std::string> tokens;
    int32 end;
};

TTokens ReadTokens(std::string_view text, bool keep)
{
    TQRTextReader reader(text);
    TTokens result;
    TQRTokenBuffer token;
    // The buffer is used again for the next token, so each one is copied out first. Whatever the
    // buffer holds when the answer is non-zero is dropped, which is why a word cut by the end of
    // the data does not appear in the result.
    while ((result.end = TokenReadNext(reader.stream, token, keep)) == kQRNoError)
        result.tokens.emplace_back(token);
    return result;
}

// A handler writing fixed fields, for the writer's layout.
class TFieldWriter : public TQRTokenHandler {
public:
    std::function<void(TQRStream&)> body;
    TQRFourCC tag = 'WInf';

    // An empty std::function throws when called, so a test sets the body before it writes.
    void WriteBody(TQRStream& stream) override { body(stream); }
    TQRFourCC GetTag() const override { return tag; }
};

// A handler that knows the field WndT only.
class TWndTReader : public TQRTokenHandler {
public:
    int32 windowType = 0;

    void ReadTag(TQRFourCC tag, TQRStream& stream) override
    {
        // Other tags go to the base class, which counts them and skips their values. A value left
        // unread would be taken for the next field's tag.
        if (tag == 'WndT')
            windowType = TokenReadLong(stream);
        else
            TQRTokenHandler::ReadTag(tag, stream);
    }
};

std::string WriteWith(const std::function<void(TQRStream&)>& write)
{
    // Each call has its own stream, so no depth or indentation carries over from one expectation
    // to the next.
    TQRMemoryStream stream;
    write(stream);
    return QRWrittenText(stream);
}

std::string AllBytesFrom1()
{
    // Starts at 1 because the text is later passed on through c_str(), where a zero would end it.
    // The result has 255 characters, just what a TQRString255 holds. The counter is wider than a
    // byte so that it can pass 255 and end the loop.
    std::string bytes;
    for (int32 b = 1; b <= 255; ++b)
        bytes += char(b);
    return bytes;
}

} // namespace

TEST(QRToken, TokenizerTable)
{
    struct TCase {
        const char* name;
        std::string text;
        bool keep;
        std::vector<std::string> tokens;
        int32 end;
    };
    // The length is hexadecimal, so 0000000A announces ten bytes. What stands between them and the
    // closing '$', here "junk", is skipped, and the whole block answers as one empty token.
    const std::string binary = "$0000000A" + std::string("x0123456789") + "junk$ next ";
    // A bare word counts only once a character that ends it has been seen: "WInf" alone gives
    // nothing, while in "{ }" the last brace is complete by itself. With keep, comments are put in
    // front of the token that follows them, each with just the first character of its line end, so
    // "# one\r\n# two\nB" becomes the single token "# one\r# two\nB". Quotes and escapes are then
    // kept as well.
    const std::vector<TCase> cases = {
        {"fields", "WInf {  WndT 1 }", false, {"WInf", "{", "WndT", "1", "}"}, kQRErrEndOfData},
        {"escapes", "\"a\\\"b\\\\c\" d ", false, {"a\"b\\c", "d"}, kQRErrEndOfData},
        {"escapes kept", "\"a\\\"b\\\\c\" d ", true, {"\"a\\\"b\\\\c\"", "d"}, kQRErrEndOfData},
        {"0x01 escape", "\"a\x01\"b\" ", false, {"a\"b"}, kQRErrEndOfData},
        {"comment", "# one\r\nA\n", false, {"A"}, kQRErrEndOfData},
        {"two comments", "A\r\n# one\r\n  # two\nB\n", false, {"A", "B"}, kQRErrEndOfData},
        {"comments kept", "A\r\n# one\r\n# two\nB\n", true, {"A", "# one\r# two\nB"}, kQRErrEndOfData},
        {"stuck braces", "a{b}", false, {"a", "{", "b", "}"}, kQRErrEndOfData},
        {"hash ends a word", "ab#c\n d ", false, {"ab", "d"}, kQRErrEndOfData},
        {"quote ends a word", "ab\"c\" ", false, {"ab", "c"}, kQRErrEndOfData},
        {"binary block", binary, false, {"", "next"}, kQRErrEndOfData},
        {"binary block, no length", "$FFFFFFFF skipped$ next ", false, {"", "next"}, kQRErrEndOfData},
        {"binary length skips others", "$00-00:00 03xabcd$}", false, {"", "}"}, kQRErrEndOfData},
        {"word at the end", "WInf", false, {}, kQRErrEndOfData},
        {"brace at the end", "{ }", false, {"{", "}"}, kQRErrEndOfData},
        {"open quote", "\"abc", false, {}, kQRErrEndOfData},
        {"escape at the end", "\"abc\\", false, {}, kQRErrEndOfData},
        {"open comment", "A # no line end", false, {"A"}, kQRErrEndOfData},
        {"binary cut", "$000000FF abc", false, {}, kQRErrEndOfData},
        {"binary without end mark", "$00000000 x ", false, {}, kQRErrEndOfData},
        {"empty", "", false, {}, kQRErrEndOfData},
        {"blanks only", " \t\r\n", false, {}, kQRErrEndOfData},
    };
    for (const TCase& c : cases) {
        TTokens result = ReadTokens(c.text, c.keep);
        EXPECT_EQ(result.tokens, c.tokens) << c.name;
        EXPECT_EQ(result.end, c.end) << c.name;
        // Seeds are named after their case, so two cases with the same name would share a seed
        // name.
        EXPECT_TRUE(QRWriteFuzzSeed(kFuzzProgram, std::string("tokens-") + c.name, c.text));
    }
}

TEST(QRToken, LongTokensKeep255Characters)
{
    // Only the stored length is limited. The reader still consumes all 300 characters, otherwise
    // the tail of the word would come back as a second token before "next".
    const std::string word(300, 'w');
    TTokens bare = ReadTokens(word + " next ", false);
    ASSERT_EQ(bare.tokens.size(), 2u);
    EXPECT_EQ(bare.tokens[0], word.substr(0, kTokenCapacity));
    EXPECT_EQ(bare.tokens[1], "next");

    // The stored comment and the token share the buffer: what does not fit is dropped.
    TTokens kept = ReadTokens("#" + word + "\nA B ", true);
    ASSERT_EQ(kept.tokens.size(), 2u);
    // The comment alone fills the buffer, so A is read but leaves no trace, and B starts with an
    // empty buffer again.
    EXPECT_EQ(kept.tokens[0], ("#" + word).substr(0, kTokenCapacity));
    EXPECT_EQ(kept.tokens[1], "B");
}

TEST(QRToken, DollarInsideBinaryLengthThrows)
{
    // Other characters between the length digits are passed over, as the table above shows, but a
    // '$' after four of the eight digits is an error. It is thrown, not answered as the end code.
    EXPECT_EQ(ThrownCode([] { ReadTokens("$0000$00 x", false); }), kQRErrIO);
}

TEST(QRToken, TagPackingAndWriting)
{
    // Short tags are filled up with spaces: 'a' and 'b' are 0x61 and 0x62, followed by two 0x20.
    // An apostrophe stands for a zero byte, so "a'cd" packs to 61 00 63 64. Characters after the
    // fourth are ignored.
    EXPECT_EQ(TokenTag("ab"), 0x61622020);
    EXPECT_EQ(TokenTag("a'cd"), 0x61006364);
    EXPECT_EQ(TokenTag("abcdef"), TokenTag("abcd"));
    EXPECT_EQ(TokenTag(""), 0x20202020);
    EXPECT_TRUE(TokenIsBlockEnd("}"));
    EXPECT_FALSE(TokenIsBlockEnd("}}"));

    // The last argument decides whether trailing spaces are dropped. The reader pads them back, so
    // "Flt" and "Flt " are the same tag. A zero byte is written as an apostrophe.
    EXPECT_EQ(WriteWith([](TQRStream& s) { TokenWriteTag(s, 'Flt ', true); }), "Flt");
    EXPECT_EQ(WriteWith([](TQRStream& s) { TokenWriteTag(s, 'Flt ', false); }), "Flt ");
    EXPECT_EQ(WriteWith([](TQRStream& s) { TokenWriteTag(s, 0x61006364, true); }), "a'cd");
}

TEST(QRToken, WriterLayout)
{
    TFieldWriter record;
    record.body = [](TQRStream& s) {
        TokenWriteLong(s, 'WndT', 1);
        TokenWriteString(s, 'Titl', TQRString255("Main"));
    };
    EXPECT_EQ(WriteWith([&](TQRStream& s) { record.Write(s); }),
              "WInf {\r\n WndT 1\r\n Titl \"Main\"\r\n }\r\n");

    // Indentation is one space for each open block, and a closing brace gets the indentation of
    // the block's contents, not of its tag. Flt stands at depth 3 and so does the brace that
    // closes In; the braces of Mid and Out follow at 2 and 1.
    TFieldWriter inner;
    inner.tag = 'In  ';
    inner.body = [](TQRStream& s) { TokenWriteBoolean(s, 'Flt ', true); };
    TFieldWriter outer;
    outer.tag = 'Out ';
    outer.body = [&](TQRStream& s) {
        TokenBeginBlock(s, 'Mid ');
        inner.Write(s);
        TokenEndBlock(s);
    };
    EXPECT_EQ(WriteWith([&](TQRStream& s) { outer.Write(s); }),
              "Out {\r\n Mid {\r\n  In {\r\n   Flt 1\r\n   }\r\n  }\r\n }\r\n");

    // A stream with a state of its own: no space before strings and braces, no indentation.
    EXPECT_EQ(WriteWith([&](TQRStream& s) {
                  // The state is set up first and then changed. Even with noSpace the 1 stays
                  // apart from WndT, because without a space the two would read as one word,
                  // whereas a quote or brace ends the tag by itself.
                  TokenSetDefaultState(s);
                  TokenGetState(s).noSpace = 1;
                  TokenGetState(s).indent = 0;
                  record.Write(s);
              }),
              "WInf{\r\nWndT 1\r\nTitl\"Main\"\r\n}\r\n");
}

TEST(QRToken, WriterDepthSurvivesFailuresAndNeverGoesNegative)
{
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    class TFailing : public TQRTokenHandler {
    public:
        void WriteBody(TQRStream& s) override { Fail(s); }
        void WriteListItem(TQRFourCC, TQRStream& s, const TQRArrayBase*, int32) override { Fail(s); }

    private:
        static void Fail(TQRStream& s)
        {
            // The block is left open, so the depth is 2 when the exception leaves: one for the
            // record or list and one for Deep. The writer must put back the depth it found; taking
            // one off would leave 1.
            TokenBeginBlock(s, 'Deep');
            QRThrow(kQRErrFailed);
        }
    } failing;
    EXPECT_EQ(ThrownCode([&] { failing.Write(stream); }), kQRErrFailed);
    EXPECT_EQ(TokenGetState(stream).depth, 0);
    EXPECT_EQ(ThrownCode([&] { failing.WriteItems('List', stream, 3); }), kQRErrFailed);
    EXPECT_EQ(TokenGetState(stream).depth, 0);

    // Three block ends without a beginning, two with indentation off and one with it on. The depth
    // must stay at 0 through all of them.
    TokenGetState(stream).indent = 0;
    TokenEndBlock(stream);
    TokenEndBlock(stream);
    TokenGetState(stream).indent = 1;
    TokenEndBlock(stream);
    EXPECT_EQ(TokenGetState(stream).depth, 0);
}

TEST(QRToken, ListWriters)
{
    class TList : public TQRTokenHandler {
    public:
        void WriteListItem(TQRFourCC, TQRStream& s, const TQRArrayBase* list, int32 index) override
        {
            // WriteItems has no array and passes null, so the index itself is written. The cast is
            // right only because the one array given to this handler holds int32.
            int32 value = list ? (*static_cast<const TQRArray<int32>*>(list))[uint32(index)] : index;
            TokenWriteLong(s, 'Item', value);
        }
    } handler;
    TQRArray<int32> list;
    list.SetGrowth(4);
    list.Append(7);
    list.Append(9);
    EXPECT_EQ(WriteWith([&](TQRStream& s) { handler.WriteList('Lst ', s, list); }),
              "Lst {\r\n Item 7\r\n Item 9\r\n }\r\n");
    // The last argument is a count, so 1 gives the single index 0.
    EXPECT_EQ(WriteWith([&](TQRStream& s) { handler.WriteItems('Lst ', s, 1); }), "Lst {\r\n Item 0\r\n }\r\n");
}

TEST(QRToken, ReadBlockSkipsUnknownFieldsOfAnyDepth)
{
    // The three unknown fields are Futr, Word and Last. The fields inside Futr are skipped with it
    // and not counted. The quoted braces are strings; counted as braces, they would end Futr too
    // early or open a block that never closes.
    const std::string text = "{\r\n Futr { A { B { C \"}\" } } D 1 }\r\n Word x\r\n WndT 7\r\n Last \"{\"\r\n}";
    TQRTextReader reader(text);
    TWndTReader handler;
    handler.ReadBlock(reader.stream);
    EXPECT_EQ(handler.windowType, 7);
    EXPECT_EQ(handler.GetUnknownTagCount(), 3);
    EXPECT_EQ(handler.GetLastUnknownTag(), 'Last');
    // The tag in front turns the bare block into a record as ReadAll takes them.
    EXPECT_TRUE(QRWriteFuzzSeed(kFuzzProgram, "unknown-fields", "Rec " + text));
}

TEST(QRToken, MalformedRecords)
{
    struct TCase {
        const char* name;
        const char* text;
        int32 code;
        const char* file;
        int32 line;
    };
    const TCase cases[] = {
        {"brace for a tag", "{ { WndT 1 } }", kQRErrIO, "", 0},
        {"no opening brace", "WndT 1 }", kQRErrIO, kTokenSource, 355},
        {"no closing brace", "{ WndT 1 ", kQRErrEndOfData, "", 0},
        {"cut tag", "{ WndT 1 Wn", kQRErrEndOfData, "", 0},
        {"cut skipped block", "{ Futr { A 1 ", kQRErrEndOfData, kTokenSource, 299},
        {"value missing", "{ Futr }", kQRErrIO, kTokenSource, 299},
        {"cut quoted value", "{ Futr \"abc", kQRErrEndOfData, kTokenSource, 299},
        {"nothing", "", kQRErrEndOfData, kTokenSource, 355},
    };
    for (const TCase& c : cases) {
        std::string file;
        // No row expects -1, so a read that throws nothing also fails the line check.
        int32 line = -1;
        TQRTextReader reader(c.text);
        TWndTReader handler;
        EXPECT_EQ(ThrownCode([&] { handler.ReadBlock(reader.stream); }, &file, &line), c.code) << c.name;
        EXPECT_EQ(file, c.file) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
        // A throwing read has to give back its levels too, or later reads would reach the depth
        // limit too early.
        EXPECT_EQ(TQRTokenReadScope::GetDepth(), 0) << c.name;
    }
    // A block closed at the very end of the data, with no line end.
    TQRTextReader reader("{ WndT 3 }");
    TWndTReader handler;
    handler.ReadBlock(reader.stream);
    EXPECT_EQ(handler.windowType, 3);
}

TEST(QRToken, ExpectBlockEnd)
{
    std::string file;
    int32 line = 0;
    TQRTextReader ends("} x");
    TokenExpectBlockEnd(ends.stream);
    // A wrong token is kQRErrIO, while running out of data keeps its own code, so a caller can
    // tell damaged text from cut text.
    TQRTextReader other("{");
    EXPECT_EQ(ThrownCode([&] { TokenExpectBlockEnd(other.stream); }, &file, &line), kQRErrIO);
    EXPECT_EQ(file, kTokenSource);
    EXPECT_EQ(line, 366);
    TQRTextReader empty("");
    EXPECT_EQ(ThrownCode([&] { TokenExpectBlockEnd(empty.stream); }), kQRErrEndOfData);
}

TEST(QRToken, ReadAllStopsOnlyBetweenRecords)
{
    struct TCase {
        const char* text;
        int32 code;
    };
    // The end of data is accepted between records, inside a comment and inside an unfinished tag
    // such as "Wn". Once a blank has completed the tag, as in "C ", a value is due and its absence
    // is an error. A brace where a tag belongs is kQRErrIO.
    const TCase cases[] = {
        {"WndT 1\r\nA { B 2 }\r\n", 0},
        {"WndT 1\r\n# trailing comment", 0},
        {"WndT 1\r\nA { B 2 }\r\nWn", 0},
        {"WndT 1\r\nA { B 2 }\r\nC ", kQRErrEndOfData},
        {"WndT 1\r\nA { B", kQRErrEndOfData},
        {"A { } }", kQRErrIO},
        {"{ A 1 }", kQRErrIO},
    };
    for (const TCase& c : cases) {
        TQRTextReader reader(c.text);
        TWndTReader handler;
        EXPECT_EQ(ThrownCode([&] { handler.ReadAll(reader.stream); }), c.code) << c.text;
        // A clean end must not cost what was read before it: the first record's value is still
        // there.
        if (c.code == 0) {
            EXPECT_EQ(handler.windowType, 1) << c.text;
        }
    }
}

TEST(QRToken, ReadBlocksWithTagAndTaggedBlocks)
{
    class TItems : public TQRTokenHandler {
    public:
        std::vector<int32> items;
        void ReadListItem(TQRFourCC tag, TQRStream& stream, void* argument) override
        {
            EXPECT_EQ(argument, this);
            // Both branches read the number, because an unread value would be taken for the next
            // tag. The sign records which tag came: Item 1 gives 1, Else 3 gives -3.
            items.push_back(tag == 'Item' ? TokenReadLong(stream) : -TokenReadLong(stream));
        }
    };
    // With a tag given, Othr and Else never reach ReadListItem, and their values are skipped
    // whole, block or not. The second text leaves Othr out because with kTokenAnyTag the hook
    // would get it and try to read a number from a block.
    const char* text = "{ Item 1 Othr { x } Item 2 Else 3 }";
    TItems only;
    TQRTextReader first(text);
    only.ReadBlocksWithTag('Item', first.stream, &only);
    EXPECT_EQ(only.items, (std::vector<int32>{1, 2}));

    TItems every;
    TQRTextReader second("{ Item 1 Else 3 }");
    every.ReadBlocksWithTag(kTokenAnyTag, second.stream, &every);
    EXPECT_EQ(every.items, (std::vector<int32>{1, -3}));

    // The leading tag is consumed but not compared with the handler's own: this handler has none,
    // and WInf is accepted.
    TWndTReader handler;
    TQRTextReader tagged("WInf { WndT 5 }");
    handler.ReadTaggedBlock(tagged.stream);
    EXPECT_EQ(handler.windowType, 5);
    TQRTextReader untagged("{ WndT 5 }");
    EXPECT_EQ(ThrownCode([&] { handler.ReadTaggedBlock(untagged.stream); }), kQRErrIO);
    EXPECT_EQ(TQRTokenHandler().GetTag(), kTokenNoRecordTag);
}

TEST(QRToken, NestingDepthIsLimited)
{
    // Puts PIDT inside the given number of PCls blocks. Depth 2 gives "PCls { PCls { PIDT 1 } } ",
    // which holds three typed fields, hence the depth + 1 expected below.
    auto nested = [](int32 depth) {
        std::string text;
        for (int32 i = 0; i < depth; ++i)
            text += "PCls { ";
        text += "PIDT 1 ";
        for (int32 i = 0; i < depth; ++i)
            text += "} ";
        return text;
    };
    TQRTextReader fits(nested(kTokenMaxReadDepth));
    TQRTokenProbe probe;
    probe.ReadAll(fits.stream);
    EXPECT_EQ(probe.typedFields, kTokenMaxReadDepth + 1);

    // One level more than the limit is refused as a format error, and the unwinding takes the
    // shared depth back to 0.
    TQRTextReader deep(nested(kTokenMaxReadDepth + 1));
    EXPECT_EQ(ThrownCode([&] { TQRTokenProbe().ReadAll(deep.stream); }), kQRErrIO);
    EXPECT_EQ(TQRTokenReadScope::GetDepth(), 0);

    // Skipping counts braces without recursion: any depth is fine.
    TQRTextReader skipped("{ Futr " + std::string(100000, '{') + std::string(100000, '}') + " }");
    TWndTReader handler;
    handler.ReadBlock(skipped.stream);
    EXPECT_EQ(handler.GetUnknownTagCount(), 1);
}

TEST(QRToken, CopyBlockTakesTheValueAndMovesPastIt)
{
    struct TCase {
        const char* text;
        const char* copy;
    };
    // The copy runs from the value's first character to its last. Blanks before it are dropped,
    // while inner spacing and quotes are kept as they are, and the quoted brace does not end the
    // block.
    const TCase cases[] = {
        {"  { A { B 1 } \"}\" }\r\n Next 1", "{ A { B 1 } \"}\" }"},
        {"\r\n\t\"quoted text\" Next 1", "\"quoted text\""},
        {" word\r\nNext 1", "word"},
    };
    for (const TCase& c : cases) {
        TQRTextReader reader(c.text);
        uint8* bytes = nullptr;
        int32 size = 0;
        TokenCopyBlock(reader.stream, bytes, size);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size_t(size)), c.copy);
        // The copy belongs to the caller and is released with the memory manager that the token
        // code uses.
        QRMemMgr::Free(bytes);
        // The stream stands right after the value, so the next tag can be read at once.
        EXPECT_EQ(TokenReadTag(reader.stream), 'Next');
    }
    TQRTextReader cut("  { A ");
    uint8* bytes = nullptr;
    int32 size = 0;
    EXPECT_EQ(ThrownCode([&] { TokenCopyBlock(cut.stream, bytes, size); }), kQRErrEndOfData);
    // A failed copy leaves the pointer null, so the caller has nothing to free.
    EXPECT_EQ(bytes, nullptr);
}

TEST(QRToken, NumbersAndTheirFlags)
{
    // The calls below take the numbers in the order of the text, so one that read too much or too
    // little would upset all that follow.
    TQRTextReader reader(" -12 4294967295 +5 -1 70000 1 0 2.5 0.125 x\r\n");
    TQRStream& s = reader.stream;
    EXPECT_EQ(TokenReadLong(s), -12);
    EXPECT_EQ(TokenReadInt(s), 4294967295u);
    EXPECT_EQ(TokenReadSignedInt(s), 5);
    // Narrow readers keep the low 16 bits without an error: -1 becomes 65535 and 70000 becomes
    // 70000 - 65536 = 4464. The check further down confirms that neither raised the error flag.
    EXPECT_EQ(TokenReadUShort(s), 65535);
    EXPECT_EQ(TokenReadShort(s), int16(70000));
    EXPECT_TRUE(TokenReadBoolean(s));
    EXPECT_FALSE(TokenReadBoolean(s));
    EXPECT_FLOAT_EQ(TokenReadFloat(s), 2.5f);
    EXPECT_DOUBLE_EQ(TokenReadDouble(s), 0.125);
    TokenCheckValue(s);
    // A malformed number does not throw; the reader that checks answers 0x80010024.
    EXPECT_EQ(TokenReadLong(s), 0);
    EXPECT_TRUE(s.HasError());
    EXPECT_EQ(ThrownCode([&] { TokenCheckValue(s); }), kQRErrIO);

    // Blanks before a character are skipped, the two spaces as well as the tab.
    TQRTextReader chars("  a\tb");
    EXPECT_EQ(TokenReadChar(chars.stream), 'a');
    EXPECT_EQ(TokenReadByte(chars.stream), 'b');

    EXPECT_EQ(WriteWith([](TQRStream& st) {
                  TokenWriteShort(st, 'Shrt', -3);
                  TokenWriteUShort(st, 'UShr', 65535);
                  TokenWriteUnsigned(st, 'Uns ', 4294967295u);
                  TokenWriteBoolean(st, 'Bool', true);
                  // A float is written with six significant digits, so 0.1234567 becomes 0.123457
                  // and would not read back as exactly the same value.
                  TokenWriteFloat(st, 'Flt ', 0.1234567f);
                  TokenWriteDouble(st, 'Dbl ', 1.5);
              }),
              "Shrt -3\r\nUShr 65535\r\nUns 4294967295\r\nBool 1\r\nFlt 0.123457\r\nDbl 1.5\r\n");
}

TEST(QRToken, PointsRectanglesAndLists)
{
    TQRRect rect = {1, 2, 3, 4};
    const std::string written = WriteWith([&](TQRStream& s) {
        // A rectangle is written with each pair of its fields swapped: {1, 2, 3, 4} becomes
        // 2,1,4,3. TokenReadRect swaps them back, so the round trip gives the same rectangle. A
        // point keeps its order.
        TokenWriteRect(s, 'Bnds', rect);
        TokenWritePoint(s, 'PPsT', TQRPoint{-5, 6});
        TokenWriteLongArray(s, 'None', 0, nullptr);
        const int32 one[] = {8};
        TokenWriteLongArray(s, 'One ', 1, one);
        const float ramp[] = {0.5f, -1.0f, 3.0f};
        TokenWriteFloatArray(s, 'Ramp', 3, ramp);
    });
    EXPECT_EQ(written, "Bnds 2,1,4,3\r\nPPsT -5,6\r\nNone 0\r\nOne 8\r\nRamp 0.5,-1,3\r\n");

    TQRTextReader reader(written);
    TQRStream& s = reader.stream;
    TQRRect read = {};
    TQRPoint point = {};
    int32 none[1] = {99};
    int32 one[1] = {};
    float ramp[3] = {};
    EXPECT_EQ(TokenReadTag(s), 'Bnds');
    TokenReadRect(s, read);
    EXPECT_EQ(read, rect);
    EXPECT_EQ(TokenReadTag(s), 'PPsT');
    TokenReadPoint(s, point);
    EXPECT_EQ(point, (TQRPoint{-5, 6}));
    EXPECT_EQ(TokenReadTag(s), 'None');
    // An empty array is written as a single 0 so that its tag has a value. Reading zero elements
    // has to consume that 0, or the next tag read would meet it, but must store nothing: the 99
    // stays.
    TokenReadLongArray(s, 0, none);
    EXPECT_EQ(none[0], 99);
    EXPECT_EQ(TokenReadTag(s), 'One ');
    TokenReadLongArray(s, 1, one);
    EXPECT_EQ(one[0], 8);
    EXPECT_EQ(TokenReadTag(s), 'Ramp');
    TokenReadFloatArray(s, 3, ramp);
    EXPECT_EQ(ramp[1], -1.0f);
    TokenCheckValue(s);

    struct TCase {
        const char* text;
        int32 code;
    };
    // The separator has to be a comma directly after the number. A space or a semicolon is a
    // format error, and a text that stops before the comma is cut data.
    const TCase bad[] = {{"1 2", kQRErrIO}, {"1;2", kQRErrIO}, {"1", kQRErrEndOfData}};
    for (const TCase& c : bad) {
        TQRTextReader r(c.text);
        EXPECT_EQ(ThrownCode([&] { TokenReadPoint(r.stream, point); }), c.code) << c.text;
    }
    // A malformed component anywhere raises the error flag once the value is read.
    TQRTextReader component("1,x,3,4");
    TQRRect partly = {};
    EXPECT_EQ(ThrownCode([&] { TokenReadRect(component.stream, partly); }), kQRErrIO);
    TQRTextReader first("x1,2");
    EXPECT_EQ(ThrownCode([&] { TokenReadPoint(first.stream, point); }), kQRErrIO);
    // Here the bad number is the last one. The read returns normally and only the flag tells, so a
    // caller must use TokenCheckValue or look at HasError before trusting the point.
    TQRTextReader second("1,y 2");
    TokenReadPoint(second.stream, point);
    EXPECT_TRUE(second.stream.HasError());
}

TEST(QRToken, TagValues)
{
    TQRTextReader reader("  abcd ab,cd\r\nFlt\r\nab'' x");
    TQRStream& s = reader.stream;
    EXPECT_EQ(TokenReadTag(s), 'abcd');
    EXPECT_EQ(TokenReadTag(s), 'ab  ');
    // The comma ends the tag but stays in the stream, so whoever reads a list of tags has to take
    // it before asking for the next one.
    char comma = 0;
    s.ReadChar(comma);
    EXPECT_EQ(comma, ',');
    EXPECT_EQ(TokenReadTag(s), 'cd  ');
    EXPECT_EQ(TokenReadTag(s), 'Flt ');
    // Each apostrophe stands for a zero byte, which is not the same as the space used for padding:
    // this is 61 62 00 00, and 'ab  ' above is 61 62 20 20.
    EXPECT_EQ(TokenReadTag(s), int32(0x61620000));

    EXPECT_EQ(WriteWith([](TQRStream& st) {
                  TokenWriteTagValue(st, 'Faml', 'docu');
                  TokenWriteTagValue(st, 'Faml', 'Flt ');
                  TokenWriteTagValue(st, 'Faml', 0x61620000);
              }),
              "Faml docu\r\nFaml Flt\r\nFaml ab''\r\n");

    // Codes that would read back as something else are refused.
    const TQRFourCC refused[] = {'a,bc', 'a bc', ' abc', '    ', 'ab\tc', 'a{b}', 'a#bc', 'ab"c', '$abc', 'a\'bc'};
    // An apostrophe would come back as a zero byte, a leading space would be skipped, and a comma,
    // blank, brace, '#' or quote would end the tag early.
    for (TQRFourCC code : refused)
        EXPECT_EQ(ThrownCode([&] { WriteWith([&](TQRStream& st) { TokenWriteTagValue(st, 'Faml', code); }); }),
                  kQRErrBadArgument)
            << std::hex << code;
    // A '$' opens binary data only at the start of a token, so here it is accepted, unlike in
    // '$abc' above.
    EXPECT_EQ(ThrownCode([] { WriteWith([](TQRStream& st) { TokenWriteTagValue(st, 'Faml', 'a$bc'); }); }), 0);
}

TEST(QRToken, HexData)
{
    const uint8 bytes[] = {0x00, 0x1F, 0xA0, 0xFF};
    EXPECT_EQ(WriteWith([&](TQRStream& s) { TokenWriteHex(s, bytes, 4); }), "001FA0FF");

    uint8 read[4] = {};
    // Line ends between bytes are skipped, as long data is broken into lines.
    TQRTextReader split("001F\r\nA0\nFF");
    TokenReadHex(split.stream, read, 4);
    EXPECT_EQ(std::vector<uint8>(read, read + 4), std::vector<uint8>(bytes, bytes + 4));

    struct TCase {
        const char* text;
        int32 code;
    };
    // Two bytes are asked for. Lower-case digits are refused, and so is a space between bytes,
    // although a line end there is accepted. "001" stops halfway through the second byte.
    const TCase bad[] = {{"0G", kQRErrIO}, {"0a", kQRErrIO}, {"00 11", kQRErrIO}, {"001", kQRErrEndOfData}};
    for (const TCase& c : bad) {
        TQRTextReader r(c.text);
        EXPECT_EQ(ThrownCode([&] { TokenReadHex(r.stream, read, 2); }), c.code) << c.text;
    }
}

TEST(QRToken, SixBitData)
{
    TQRTokenCodecState state;
    // Bits are taken from the low end, six at a time, and added to '0'. The bytes 0, 1, 2 give the
    // groups 0, 1 << 2 = 4, 2 << 4 = 32 and 0, which are '0', '4', 'P' and '0'. Three bytes fill
    // four characters exactly, so nothing is left in the state for the next write.
    const uint8 three[] = {0x00, 0x01, 0x02};
    EXPECT_EQ(WriteWith([&](TQRStream& s) { TokenWriteSixBit(s, three, 3, state); }), "04P0");
    // The low six bits of 0xFF are 63, written as 'o'. The two bits left over wait in the state
    // until the flush writes them as 3. Without the flush the last byte could not be read back.
    const uint8 ff = 0xFF;
    EXPECT_EQ(WriteWith([&](TQRStream& s) {
                  TokenWriteSixBit(s, &ff, 1, state);
                  TokenFlushSixBit(s, state);
              }),
              "o3");
    EXPECT_EQ(state.carry, 0u);

    // Every length from 0 to 7, written in pieces of one size and read in pieces of another,
    // through line ends and characters the reader ignores.
    for (int32 count = 0; count <= 7; ++count) {
        std::vector<uint8> data(static_cast<size_t>(count));
        for (int32 i = 0; i < count; ++i)
            data[size_t(i)] = uint8(0x35 * i + 0xC1);
        for (int32 piece = 1; piece <= 3; ++piece) {
            TQRMemoryStream out;
            TQRTokenCodecState writer;
            // Bits that do not fill a character stay in the state between calls. With pieces of
            // one byte, the first call writes one character and carries two bits, and the line end
            // after it must not disturb them.
            for (int32 at = 0; at < count; at += piece) {
                TokenWriteSixBit(out, data.data() + at, std::min(piece, count - at), writer);
                out.Write("\r\n");
            }
            TokenFlushSixBit(out, writer);
            // The reader must stop after the last data character; the '!' read below shows that it
            // took nothing more, also when there is no data at all.
            out.Write(" ! }");
            TQRTextReader in(QRWrittenText(out));
            TQRTokenCodecState reader;
            std::vector<uint8> read(static_cast<size_t>(count));
            // Data written in pieces of 1, 2 and 3 bytes is read in pieces of 3, 2 and 1, so the
            // reader's result cannot depend on the writer's piece size.
            int32 readPiece = 4 - piece;
            for (int32 at = 0; at < count; at += readPiece)
                TokenReadSixBit(in.stream, read.data() + at, std::min(readPiece, count - at), reader);
            EXPECT_EQ(read, data) << count << " bytes in pieces of " << piece;
            EXPECT_EQ(TokenReadChar(in.stream), '!') << count << " bytes in pieces of " << piece;
        }
    }

    uint8 byte;
    std::string file;
    int32 line = 0;
    // One character brings only six of the eight bits, so a second is needed and the brace is met
    // in its place. This code differs from the one for data that simply ends, as in the case after
    // it.
    TQRTextReader brace("0{");
    TQRTokenCodecState fresh;
    EXPECT_EQ(ThrownCode([&] { TokenReadSixBit(brace.stream, &byte, 1, fresh); }, &file, &line), kQRErrInternal);
    EXPECT_EQ(file, kTokenSource);
    EXPECT_EQ(line, 1734);
    // Clears what the failed read may have left, so that the next read starts on a byte boundary.
    TokenClearCodecState(fresh);
    TQRTextReader cut("0");
    EXPECT_EQ(ThrownCode([&] { TokenReadSixBit(cut.stream, &byte, 1, fresh); }), kQRErrEndOfData);
}

TEST(QRToken, DataInEachCoding)
{
    const uint8 bytes[] = {1, 2, 3, 250, 0};
    for (TQRTokenCoding coding : {TQRTokenCoding::kHex, TQRTokenCoding::kRaw, TQRTokenCoding::kSixBit}) {
        TQRMemoryStream out;
        TQRTokenCodecState writer;
        TokenWriteData(out, bytes, 5, coding, writer);
        // Needed for six-bit data: five bytes are 40 bits, of which six characters hold 36, and
        // the flush writes the last four. The other codings must come through it unchanged.
        TokenFlushSixBit(out, writer);
        TQRTextReader in(QRWrittenText(out));
        uint8 read[5] = {};
        TQRTokenCodecState reader;
        TokenReadData(in.stream, read, 5, coding, reader);
        EXPECT_EQ(std::vector<uint8>(read, read + 5), std::vector<uint8>(bytes, bytes + 5)) << int32(coding);
    }
    // Raw data that runs short reads as zeros and leaves the end flag.
    TQRTextReader shortRaw("ab");
    uint8 read[4] = {9, 9, 9, 9};
    TQRTokenCodecState state;
    TokenReadData(shortRaw.stream, read, 4, TQRTokenCoding::kRaw, state);
    EXPECT_EQ(std::vector<uint8>(read, read + 4), (std::vector<uint8>{'a', 'b', 0, 0}));
    EXPECT_TRUE(shortRaw.stream.IsAtEnd());
}

TEST(QRToken, EveryByteRoundTripsThroughStrings)
{
    const std::string all = AllBytesFrom1();
    // 0x01 followed by an escaped quote once ended the string early.
    for (const std::string& text : {all, std::string("a\x01\"b\x01\\c\x01")}) {
        // The string is written twice because two readers each take one copy, one through a token
        // of limited length and one as quoted text. The field after them shows that both stopped
        // exactly at the closing quote.
        const std::string written = WriteWith([&](TQRStream& s) {
            TokenWriteString(s, 'Titl', TQRHeapString(text.c_str()));
            TokenWriteString(s, 'Titl', TQRHeapString(text.c_str()));
            TokenWriteLong(s, 'Next', 1);
        });
        TQRTextReader reader(written);
        TQRStream& s = reader.stream;
        TQRString255 token;
        TQRHeapString quoted;
        EXPECT_EQ(TokenReadTag(s), 'Titl');
        TokenReadString(s, token);
        EXPECT_EQ(std::string(token.Buffer()), text);
        EXPECT_EQ(TokenReadTag(s), 'Titl');
        TokenReadQuotedText(s, quoted, true);
        EXPECT_EQ(std::string(quoted.Buffer()), text);
        EXPECT_EQ(TokenReadTag(s), 'Next');
        EXPECT_EQ(TokenReadLong(s), 1);
        EXPECT_TRUE(QRWriteFuzzSeed(kFuzzProgram, "strings-" + std::to_string(text.size()), "Rec {\r\n" + written + "}"));
    }
}

TEST(QRToken, LongStrings)
{
    const std::string text(300, 's');
    const std::string written = WriteWith([&](TQRStream& s) {
        TokenWriteQuoted(s, TQRHeapString(text.c_str()));
        TokenWriteQuoted(s, TQRHeapString(text.c_str()));
    });
    // Nothing separates the two strings, so the first read must go on to the closing quote
    // although it stores only 255 characters. Stopping at the limit would leave the second reader
    // inside the first string.
    EXPECT_EQ(written, "\"" + text + "\"\"" + text + "\"");
    TQRTextReader reader(written);
    TQRString255 cut;
    TokenReadString(reader.stream, cut);
    EXPECT_EQ(std::string(cut.Buffer()), text.substr(0, 255));
    TQRHeapString whole;
    TokenReadQuotedText(reader.stream, whole, false);
    EXPECT_EQ(std::string(whole.Buffer()), text);

    // Everything before the first quote is skipped, bare words included, and escapes are resolved
    // on the way into the target.
    TQRTextReader skipping("ignored \"a\\\"b\" rest");
    TQRString15 small;
    TokenReadQuotedText(skipping.stream, small, false);
    EXPECT_EQ(std::string(small.Buffer()), "a\"b");
}

TEST(QRToken, StringReaderFailures)
{
    struct TCase {
        const char* text;
        bool into;
        int32 code;
        int32 line;
    };
    const TCase cases[] = {
        {"", false, kQRErrEndOfData, 378},
        {"\"cut", false, kQRErrEndOfData, 378},
        {" }", false, kQRErrIO, 378},
        {"", true, kQRErrEndOfData, 435},
        {"{ ", true, kQRErrIO, 435},
    };
    for (const TCase& c : cases) {
        TQRTextReader reader(c.text);
        TQRString255 string;
        std::string file;
        int32 line = 0;
        int32 code = ThrownCode(
            [&] {
                if (c.into)
                    TokenReadStringInto(reader.stream, string);
                else
                    TokenReadString(reader.stream, string);
            },
            &file, &line);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(file, kTokenSource) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
    // Quoted braces are strings like any other.
    TQRTextReader quoted("\"}\" bare ");
    TQRString31 string;
    TokenReadStringInto(quoted.stream, string);
    EXPECT_EQ(std::string(string.Buffer()), "}");
    TokenReadStringInto(quoted.stream, string);
    EXPECT_EQ(std::string(string.Buffer()), "bare");

    TQRTextReader open("text \"never closed");
    TQRHeapString text;
    EXPECT_EQ(ThrownCode([&] { TokenReadQuotedText(open.stream, text, true); }), kQRErrEndOfData);
    // Without a quote the search for one runs through the whole text, so the failure is the end of
    // the data, not a format error.
    TQRTextReader none("no quote at all ");
    EXPECT_EQ(ThrownCode([&] { TokenReadQuotedText(none.stream, text, true); }), kQRErrEndOfData);
}

// A window as the part stream stores it: nested blocks, strings, hex and six-bit data, lists
// of children, comments, and fields no reader knows.
TEST(QRToken, EveryPrefixOfAWindowFailsCleanly)
{
    // The second, short record is there so that the cuts also fall on and just after the boundary
    // between two records.
    const std::vector<std::string> records = {
        "# Main window\r\n"
        "PCls {\r\n"
        " Name \"TGWWindow\"\r\n"
        " PExt 0\r\n"
        " Clas \"TGWWindow\"\r\n"
        " Part {\r\n"
        "  PIDT 12\r\n"
        "  PInT {\r\n"
        "   TTpB 1000\r\n"
        "   TTpI 3\r\n"
        "   DatS 1.25\r\n"
        "   TxtS {\r\n"
        "    Face 1\r\n"
        "    LogS 12\r\n"
        "    FntN \"Lumo Sans\"\r\n"
        "    UISt -1\r\n"
        "    }\r\n"
        "   Cnst {\r\n"
        "    SLft 1\r\n"
        "    SRig 1\r\n"
        "    }\r\n"
        "   Enab 0\r\n"
        "   }\r\n"
        "  PPsT 10,20\r\n"
        "  PSzT 300,200\r\n"
        "  # comment between fields\r\n"
        "  # and a second one\r\n"
        "  PVrs 3\r\n"
        "  }\r\n"
        " WInf {\r\n"
        "  WndT 3\r\n"
        "  Clos 1\r\n"
        "  RLim 20,20,32767,32767\r\n"
        "  Titl \"Main \\\"quoted\\\" window\"\r\n"
        "  Bnds 20,20,500,640\r\n"
        "  IniV 1\r\n"
        "  }\r\n"
        " Colr {\r\n"
        "  RedT 65535\r\n"
        "  GrnT 0\r\n"
        "  BluT 32768\r\n"
        "  }\r\n"
        " Data 0A1B2C3D\r\n4E5F6A7B\r\n"
        " Bits 04P0o3\r\n"
        " Tabs 1,2,3,4\r\n"
        " Ramp 0.5,0.25,1\r\n"
        " Faml docu\r\n"
        " Mark x\r\n"
        " Rati 0.75\r\n"
        " Note \"a long note with {braces} and # signs\"\r\n"
        " Keep { Saved { Deep 1 } }\r\n"
        " Word \"kept\"\r\n"
        " Futr { A { B { C \"}\" } } }\r\n"
        " Skip $00000003 abc$\r\n"
        " Kids {\r\n"
        "  PCls {\r\n"
        "   Name \"TGWButton\"\r\n"
        "   Part {\r\n"
        "    PIDT 1\r\n"
        "    PPsT 5,5\r\n"
        "    PSzT 80,20\r\n"
        "    }\r\n"
        "   }\r\n"
        "  Othr 1\r\n"
        "  }\r\n"
        " Ptls {\r\n"
        "  PCls {\r\n"
        "   Targ 1\r\n"
        "   }\r\n"
        "  }\r\n"
        " }\r\n",
        "WInf {\r\n WndT 1\r\n }\r\n",
    };
    // Prefixes that end after a complete record (its closing brace), or in the blanks,
    // comments or tag word before the next record's value, read cleanly; every other one
    // fails with a format code.
    std::string text;
    // Holds one entry for each prefix length from 0 to the size of the whole text; true means that
    // the prefix reads without an error.
    std::vector<bool> clean;
    for (const std::string& record : records) {
        // A comment before the record is passed over to find its tag. A prefix ending at tagEnd
        // holds an unfinished word and is clean, while one byte more completes the tag and makes a
        // value due.
        size_t tagEnd = record.find(record[0] == '#' ? "PCls" : "WInf") + 4;
        size_t blockEnd = record.rfind('}') + 1;
        // Length 0 of a later record is the full length of the text before it, which already has
        // its entry. Records of 3 and 2 bytes would give 4 + 2 = 6 entries, for the lengths 0 to
        // 5.
        for (size_t i = text.empty() ? 0 : 1; i <= record.size(); ++i)
            clean.push_back(i <= tagEnd || i >= blockEnd);
        text += record;
    }
    TQRTokenProbe whole;
    TQRTextReader reader(text);
    whole.ReadAll(reader.stream);
    // Both totals cover the two records together and have to follow any change to the fields
    // above.
    EXPECT_EQ(whole.typedFields, 46);
    EXPECT_EQ(whole.unknownFields, 2);
    EXPECT_TRUE(QRWriteFuzzSeed(kFuzzProgram, "window", text));

    for (size_t length = 0; length <= text.size(); ++length) {
        TQRTextReader prefix(std::string_view(text).substr(0, length));
        int32 code = ThrownCode([&] { TQRTokenProbe().ReadAll(prefix.stream); });
        // Either code will do for a cut inside a record, as the place of the cut decides whether
        // data is missing or a token of the wrong kind is seen.
        if (clean[length])
            EXPECT_EQ(code, 0) << "prefix of " << length << " bytes";
        else
            EXPECT_TRUE(code == kQRErrEndOfData || code == kQRErrIO)
                << "prefix of " << length << " bytes: " << std::hex << code;
        EXPECT_EQ(TQRTokenReadScope::GetDepth(), 0);
    }
}

namespace {

// A memory stream that hands out no bytes in place: every reader then takes each byte
// through ReadChar and UnreadChar, the reference for reading in place.
class TCallByCallReader : public TQRMemoryStream {
public:
    // The length is given explicitly, so zero bytes inside the text count as data.
    explicit TCallByCallReader(const std::string& text) { InitOnBuffer(text.data(), int32(text.size()), kQRStreamRead); }
    const uint8* PeekUnread(int32& count) noexcept override
    {
        count = 0;
        return nullptr;
    }
};

// Names every field tag of a block, its values skipped.
class TTagRecorder : public TQRTokenHandler {
public:
    void ReadTag(TQRFourCC tag, TQRStream& stream) override
    {
        // Tags are recorded as numbers, which also shows zero bytes that would be hard to see as
        // text. The base class then skips the value so that the next tag can be found.
        tags += std::to_string(uint32(tag)) + " ";
        TQRTokenHandler::ReadTag(tag, stream);
    }
    std::string tags;
};

// What one reader does over a whole text: each call's result (value, token or thrown code),
// with the position and flags after it, until the stream stops moving.
std::vector<std::string> ReaderTrace(TQRStream& stream, const std::function<std::string(TQRStream&)>& read)
{
    std::vector<std::string> trace;
    // A call that leaves the position unchanged is still recorded and then ends the trace, as
    // repeating it would bring nothing new. The limit of 40 calls bounds readers that keep moving.
    for (int32 call = 0; call < 40; ++call) {
        int32 before = stream.GetPosition();
        std::string result;
        try {
            result = read(stream);
        } catch (const TQRException& e) {
            // An exception does not end the trace. Reading goes on from where it left the stream,
            // so the position after a failure is compared as well.
            result = "threw " + std::to_string(e.GetCode());
        }
        trace.push_back(result + " @" + std::to_string(stream.GetPosition()) + " flags " +
                        std::to_string(stream.GetFlags()));
        if (stream.GetPosition() == before)
            break;
    }
    return trace;
}

} // namespace

// Every scanner reads a memory stream's bytes in place; over the same text it must give what
// reading byte by byte gives, call for call: results, positions, flags and thrown codes, also
// where the text ends inside a value.
TEST(QRToken, ReadingInPlaceMatchesReadingByteByByte)
{
    using TRead = std::function<std::string(TQRStream&)>;
    // Turns a reader that returns a number into one that returns its text, the form the trace
    // records.
    auto number = [](auto read) {
        return TRead([read](TQRStream& s) { return std::to_string(read(s)); });
    };
    // The tags a block reader hands its handler, and the code it threw.
    auto recorded = [](void (TQRTokenHandler::*read)(TQRStream&)) {
        return TRead([read](TQRStream& s) {
            TTagRecorder block;
            try {
                (block.*read)(s);
            } catch (const TQRException& e) {
                // Caught here and not in ReaderTrace, which would keep only the code and lose the
                // tags handled before the failure.
                return block.tags + "threw " + std::to_string(e.GetCode());
            }
            return block.tags;
        });
    };
    const std::vector<std::pair<const char*, TRead>> readers = {
        {"token", [](TQRStream& s) {
             TQRTokenBuffer token;
             int32 end = TokenReadNext(s, token);
             return std::to_string(end) + " " + token;
         }},
        {"token kept", [](TQRStream& s) {
             TQRTokenBuffer token;
             int32 end = TokenReadNext(s, token, true);
             return std::to_string(end) + " " + token;
         }},
        {"token tag", [](TQRStream& s) {
             TQRFourCC tag = 0;
             int32 end = TokenReadNextTag(s, tag);
             return std::to_string(end) + " " + std::to_string(uint32(tag));
         }},
        {"tag", number([](TQRStream& s) { return uint32(TokenReadTag(s)); })},
        {"long", number(TokenReadLong)},
        {"short", number(TokenReadShort)},
        {"ushort", number(TokenReadUShort)},
        {"unsigned", number(TokenReadInt)},
        {"double", number(TokenReadDouble)},
        {"char", number(TokenReadChar)},
        {"string", [](TQRStream& s) {
             TQRString255 text;
             TokenReadString(s, text);
             return std::string(text.Buffer());
         }},
        {"string into", [](TQRStream& s) {
             TQRHeapString text;
             TokenReadStringInto(s, text);
             // The length is passed so that a zero byte inside the string is compared and does not
             // cut it.
             return std::string(text.Buffer(), size_t(text.GetByteLength()));
         }},
        {"quoted text", [](TQRStream& s) {
             TQRHeapString text;
             TokenReadQuotedText(s, text, false);
             return std::string(text.Buffer(), size_t(text.GetByteLength()));
         }},
        {"hex", [](TQRStream& s) {
             uint8 bytes[3] = {};
             TokenReadHex(s, bytes, 3);
             // Packs the three bytes into one number: 0A1B2C gives 662316. When the read throws,
             // the code takes its place and bytes already stored are not compared.
             return std::to_string(bytes[0] << 16 | bytes[1] << 8 | bytes[2]);
         }},
        {"rect", [](TQRStream& s) {
             TQRRect rect;
             TokenReadRect(s, rect);
             return std::to_string(rect.top) + "," + std::to_string(rect.left) + "," + std::to_string(rect.bottom) +
                    "," + std::to_string(rect.right);
         }},
        {"skip", [](TQRStream& s) {
             // There is no value to return, so only the position, flags and thrown code are
             // compared.
             TokenSkipBlock(s);
             return std::string();
         }},
        {"copy", [](TQRStream& s) {
             uint8* bytes = nullptr;
             int32 size = 0;
             TokenCopyBlock(s, bytes, size);
             std::string copy(reinterpret_cast<const char*>(bytes), size_t(size));
             QRMemMgr::Free(bytes);
             return copy;
         }},
        {"word", [](TQRStream& s) {
             // Shorter than many words in the texts, so the handling of words that do not fit is
             // compared too.
             char word[8];
             s.ReadWord(word, sizeof word);
             return std::string(word);
         }},
        {"quoted", [](TQRStream& s) {
             char text[300];
             s.ReadQuoted(text, sizeof text);
             return std::string(text);
         }},
        {"delimiters", [](TQRStream& s) {
             // Reads one character after the delimiters, which shows exactly where skipping
             // stopped.
             s.SkipDelimiters();
             char c = 0;
             return s.ReadChar(c) ? std::string(1, c) : std::string("end");
         }},
        {"block", recorded(&TQRTokenHandler::ReadBlock)},
        {"tagged block", recorded(&TQRTokenHandler::ReadTaggedBlock)},
        {"block start", [](TQRStream& s) {
             TokenExpectBlockStart(s);
             return std::string();
         }},
        {"block end", [](TQRStream& s) {
             TokenExpectBlockEnd(s);
             return std::string();
         }},
    };
    // Every reader runs over every text, also over those in another reader's format, where the
    // failures have to match. Texts with zero bytes are built with an explicit length, because the
    // first zero would otherwise end them.
    const std::vector<std::string> texts = {
        "",
        " \t\r\n",
        "WInf { WndT 1 }",
        "Titl \"a\\\"b\\\\c\x01\"d\" x",
        "\"cut \\",
        "\"open",
        "# comment\r\nA # cut",
        "$00000003 abc$ next $0000$",
        "-2147483648 2147483647 4294967295 -1 65536 -32769 +5 -x 12",
        "1.5e3 -0.25 .5 1e400 -1e-400 9999999999999999999999999999999999999999999 2:30 x",
        "10,20,30,40 1,2 , 3 1,2,3",
        "0A1B2C\r\n3D4E5F 0a",
        "ab,cd efgh' ijklm",
        "  x,y\r\n abcd,e abc\tz '''' {\"}, a b\r\nlast",
        "PExt ''''\r\n PIDT 'TScr'\r\n UMID RBar\r\n abc",
        "{ A { B \"}\" } } }",
        std::string(300, 'w') + " " + std::string(300, 'q'),
        "\"" + std::string(300, 's') + "\" " + std::string(299, 't'),
        "{\r\n PInT {\r\n  Cnst {\r\n   SLft 1\r\n   }\r\n  }\r\n PPsT 8,6\r\n Titl \"Save\"\r\n }\r\n",
        "{ Ab 1 A'c 2 ABCDEF 3 \"Qu\" 4 # note\r\n Z 5 $00000001 xy$ 6 }",
        std::string("{ A\0B 1 }", 10),
        "{ Tag { Inner 1 } Last",
        "{ Tag 1 {",
        "} { } {Tag}",
        "{ " + std::string(300, 'k') + " 1 }",
        // Runs longer than 16 bytes, each ended by every character that ends one.
        "{" + std::string(37, ' ') + "\r\n" + std::string(15, '\t') + "WordOfMoreThanSixteen1 1" + std::string(16, ' ') +
            "WordOfMoreThanSixteen2\t2 WordOfMoreThanSixteen3\r3 WordOfMoreThanSixteen4\n4 WordOfMoreThanSixteen5#c\r\n"
            "WordOfMoreThanSixteen6{ } WordOfMoreThanSixteen7} WordOfMoreThanSixteen8\"q\" 8" + std::string(16, ' ') + "}",
        "{ A 1" + std::string(17, ' ') + "AWordThatRunsToTheEnd",
        // Words holding bytes up to '#' that do not end them ('!', control bytes), within the
        // first 16 bytes and past them.
        "{ Ab!c 1 Long!Word\x01With\x7f!!Bytes!!!!!!!!x 2 A\x02 3 !!!!!!!!!!!!!!!!!!!!!!!!!!!\x1f}",
        // Tags of "'" at each place, of zero bytes, of one to five bytes, and words ending one
        // to four bytes before the data does.
        std::string("{ 'bcd 1 a'cd 2 ab'd 3 abc' 4 '''' 5 ab\0cd 6 \0abc 7 a' 8 ' 9 abcde' 10 }", 72),
        "{ A 1 AB 2 ABC 3 ABCD 4 ABCDE 5 Y}",
        "{ X 1 YZ}",
        "{ X 1 Y'Z}",
        "{ X 1 VWX}",
        "{ X 1 V\x01X }",
        // Quoted strings read in place: with a zero byte, bytes of the file character set, 255
        // and 256 characters and more, escapes after a long plain run, a closing quote that
        // ends the data, and blanks before the quote.
        std::string("\"ab\0cd\" \"\x8e\xe9t\xe9\" ", 15),
        "\"" + std::string(255, 'e') + "\" \"" + std::string(256, 'f') + "\" \"" + std::string(400, 'g') + "\" x",
        "\"" + std::string(40, 'h') + "\\\"i\" \"" + std::string(20, 'j') + "\x01k\" x",
        std::string(40, ' ') + "\r\n\"Save\" \"Last\"",
        // Quoted text after bytes that are not blanks, and longer than the slow reader's first
        // block.
        "Titl x{}#\"Quoted text\" y \"" + std::string(1500, 'l') + "\" z",
    };
    for (const std::string& text : texts) {
        for (const auto& [name, read] : readers) {
            // Both streams are new for each pair of text and reader, so no position or error flag
            // carries over from the reader before.
            TQRTextReader inPlace(text);
            TCallByCallReader byCalls(text);
            EXPECT_EQ(ReaderTrace(inPlace.stream, read), ReaderTrace(byCalls, read))
                << name << " over \"" << text.substr(0, 40) << "\"";
        }
    }
}

// The tag reader answers what the token reader does, with the token's tag: the same codes,
// and the stream left at the same place with the same flags, call for call.
TEST(QRToken, NextTagIsTheNextTokensTag)
{
    const std::vector<std::string> texts = {
        "",
        "  PCls {\r\n ClsN \"TGWNodePart\"\r\n }",
        "\"PCls\" \"{\" \"}\" # note\r\n PCls",
        "$00000002 ab$ PCls $0000",
        std::string("ab\0cd a'b ABCDE { } {x}", 24),
        "A",
        "PCls",
        "\"open",
        std::string(300, 'w') + " x",
    };
    for (const std::string& text : texts) {
        for (bool inPlace : {true, false}) {
            TQRTextReader tags(text);
            TQRTextReader tokens(text);
            TCallByCallReader tagsByCalls(text);
            TCallByCallReader tokensByCalls(text);
            // The cast gives both branches one reference type, so the name binds to the chosen
            // stream itself.
            TQRStream& tagStream = inPlace ? static_cast<TQRStream&>(tags.stream) : tagsByCalls;
            TQRStream& tokenStream = inPlace ? static_cast<TQRStream&>(tokens.stream) : tokensByCalls;
            auto tagTrace = ReaderTrace(tagStream, [](TQRStream& s) {
                TQRFourCC tag = 0;
                int32 end = TokenReadNextTag(s, tag);
                return std::to_string(end) + " " + std::to_string(uint32(tag));
            });
            auto tokenTrace = ReaderTrace(tokenStream, [](TQRStream& s) {
                TQRTokenBuffer token;
                int32 end = TokenReadNext(s, token);
                // The tag is compared even when the answer is non-zero, so TokenReadNextTag has to
                // set it then too, to the tag of what the token reader leaves in its buffer.
                return std::to_string(end) + " " + std::to_string(uint32(TokenTag(token)));
            });
            EXPECT_EQ(tagTrace, tokenTrace) << "over \"" << text.substr(0, 40) << "\"" << (inPlace ? " in place" : "");
        }
    }
}
