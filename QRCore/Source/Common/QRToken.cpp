#include "QRToken.h"

#include "QRArray.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QRStream.h"
#include "QRStreamCursor.h"
#include "QRString.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The throw sites that error reports have always named keep their file and line, so that a
// report reads the same on every platform.
constexpr const char* kTokenSource = "QRCore\\Source\\Common\\QRToken";
constexpr int32 kLineSkipBlock = 299;
constexpr int32 kLineExpectBlockStart = 355;
constexpr int32 kLineExpectBlockEnd = 366;
constexpr int32 kLineReadString = 378;
constexpr int32 kLineReadStringInto = 435;
constexpr int32 kLineSixBitBrace = 1734;

constexpr char kEscape = '\\';
constexpr char kAltEscape = 0x01;   // read as an escape too; the writer escapes it
constexpr char kZeroByteMark = '\'';  // a zero byte inside a tag
constexpr char kSixBitBase = '0';
constexpr char kSixBitLast = 'o';
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr uint32 kNoBinaryLength = 0xFFFFFFFFu;

constinit TQRTokenState gSharedState{};
constinit int32 gReadDepth = 0;

enum class TTokenKind { kWord, kQuoted, kOpen, kClose, kBinary };

// Character classes, looked up per byte while scanning.
constexpr uint8 kClassDelimiter = 1;
constexpr uint8 kClassEndsWord = 2;
constexpr uint8 kClassEndsQuoted = 4;
constexpr uint8 kClassEndsLine = 8;

constexpr auto kClasses = [] {
    std::array<uint8, 256> classes{};
    for (uint8 c : {' ', '\t', '\r', '\n'})
        classes[c] |= kClassDelimiter | kClassEndsWord;
    for (uint8 c : {'#', '{', '}', '"'})
        classes[c] |= kClassEndsWord;
    for (uint8 c : {'"', kEscape, kAltEscape})
        classes[c] |= kClassEndsQuoted;
    for (uint8 c : {'\r', '\n'})
        classes[c] |= kClassEndsLine;
    return classes;
}();

bool IsIn(char c, uint8 mask) noexcept
{
    return (kClasses[uint8(c)] & mask) != 0;
}

bool IsDelimiter(char c) noexcept
{
    return IsIn(c, kClassDelimiter);
}

bool EndsWord(char c) noexcept
{
    return IsIn(c, kClassEndsWord);
}

void TakeNothing(const char*, int32) noexcept {}

int32 HexValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Collects a token's characters; whatever exceeds the buffer is read and dropped.
class TTokenText {
public:
    explicit TTokenText(TQRTokenBuffer& buffer) noexcept : fBuffer(buffer) { fBuffer[0] = 0; }
    ~TTokenText() { fBuffer[fLength] = 0; }
    TTokenText(const TTokenText&) = delete;
    TTokenText& operator=(const TTokenText&) = delete;

    void Add(char c) noexcept
    {
        if (fLength < kTokenCapacity)
            fBuffer[fLength++] = c;
    }
    void Add(const char* bytes, int32 count) noexcept
    {
        int32 n = std::min(count, kTokenCapacity - fLength);
        std::memcpy(fBuffer + fLength, bytes, size_t(n));
        fLength += n;
    }

private:
    TQRTokenBuffer& fBuffer;
    int32 fLength = 0;
};

// The next character that is not a space, tab, CR or LF; false at the end of the data.
bool NextNonDelimiter(TQRStreamCursor& stream, char& c)
{
    return stream.ReadUntil([](char b) { return !IsDelimiter(b); }, TakeNothing, c);
}

// Rest of a comment, from after its '#' through its line end.
bool SkipComment(TQRStreamCursor& stream, TTokenText& text, bool keep)
{
    if (keep)
        text.Add('#');
    char c;
    auto kept = [&](const char* bytes, int32 count) {
        if (keep)
            text.Add(bytes, count);
    };
    if (!stream.ReadUntil([](char b) { return IsIn(b, kClassEndsLine); }, kept, c))
        return false;
    if (keep)
        text.Add(c);
    return true;
}

bool ReadQuotedBody(TQRStreamCursor& stream, TTokenText& text, bool keep)
{
    char c;
    auto add = [&](const char* bytes, int32 count) { text.Add(bytes, count); };
    for (;;) {
        if (!stream.ReadUntil([](char b) { return IsIn(b, kClassEndsQuoted); }, add, c))
            return false;
        if (keep)
            text.Add(c);
        if (c == '"')
            return true;
        // An escape: the next character stands as it is.
        if (!stream.Read(c))
            return false;
        text.Add(c);
    }
}

// A binary block after its '$': an eight-digit length L, then 1 + L bytes (none when L is
// 0xFFFFFFFF), then everything through the next '$'.
bool SkipBinaryBlock(TQRStreamCursor& stream)
{
    uint32 length = 0;
    char c;
    for (int32 digits = 0; digits < 8;) {
        if (!stream.Read(c))
            return false;
        if (c == '$')
            QRThrow(kQRErrIO);
        int32 value = HexValue(c);
        if (value >= 0) {
            length = length << 4 | uint32(value);
            ++digits;
        }
    }
    if (length != kNoBinaryLength) {
        for (uint64 left = uint64(length) + 1; left > 0; --left)
            if (!stream.Read(c))
                return false;
    }
    return stream.ReadUntil([](char b) { return b == '$'; }, TakeNothing, c);
}

bool ReadWordBody(TQRStreamCursor& stream, TTokenText& text)
{
    char c;
    if (!stream.ReadUntil(EndsWord, [&](const char* bytes, int32 count) { text.Add(bytes, count); }, c))
        return false;
    stream.Unread(c);
    return true;
}

// The lexer behind every token reader; kind tells a brace from a quoted "{" or "}".
int32 ReadToken(TQRStream& source, TQRTokenBuffer& buffer, bool keep, TTokenKind& kind)
{
    TQRStreamCursor stream(source);
    TTokenText text(buffer);
    char c;
    for (;;) {
        if (!NextNonDelimiter(stream, c))
            return kQRErrEndOfData;
        if (c != '#')
            break;
        if (!SkipComment(stream, text, keep))
            return kQRErrEndOfData;
    }
    bool complete = true;
    switch (c) {
    case '"':
        kind = TTokenKind::kQuoted;
        if (keep)
            text.Add(c);
        complete = ReadQuotedBody(stream, text, keep);
        break;
    case '{':
    case '}':
        kind = c == '{' ? TTokenKind::kOpen : TTokenKind::kClose;
        text.Add(c);
        break;
    case '$':
        kind = TTokenKind::kBinary;
        complete = SkipBinaryBlock(stream);
        break;
    default:
        kind = TTokenKind::kWord;
        text.Add(c);
        complete = ReadWordBody(stream, text);
        break;
    }
    return complete ? kQRNoError : kQRErrEndOfData;
}

int32 ReadHexDigit(TQRStreamCursor& stream)
{
    char c;
    do {
        if (!stream.Read(c))
            QRThrow(kQRErrEndOfData);
    } while (c == '\r' || c == '\n');
    int32 value = HexValue(c);
    if (value < 0)
        QRThrow(kQRErrIO);
    return value;
}

// A token that must be there: the end of data and lexical errors are thrown at the site.
TTokenKind RequireToken(TQRStream& stream, TQRTokenBuffer& buffer, const char* path, int32 line)
{
    TTokenKind kind;
    int32 result = ReadToken(stream, buffer, false, kind);
    if (result != kQRNoError)
        QRThrow(result, path, line);
    return kind;
}

bool IsBrace(TTokenKind kind) noexcept
{
    return kind == TTokenKind::kOpen || kind == TTokenKind::kClose;
}

#if defined(__SSE2__)
// The bytes of the 16 at p that equal one of the characters, as bits.
template <char... kCharacters>
uint32 MatchMask(const uint8* p) noexcept
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_setzero_si128();
    ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kCharacters)))), ...);
    return uint32(_mm_movemask_epi8(hits));
}
#endif

// The first byte from p that is not a delimiter, or end. Runs of indentation are passed 16
// bytes at a time, with no branch per byte to mispredict where they end.
const uint8* SkipDelimiterBytes(const uint8* p, const uint8* end) noexcept
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        if (const uint32 other = ~MatchMask<' ', '\t', '\r', '\n'>(p) & 0xFFFFu)
            return p + __builtin_ctz(other);
    }
#endif
    while (p != end && IsDelimiter(char(*p)))
        ++p;
    return p;
}

// The first byte from p that ends a word, or end. The vector step marks every byte up to '#'
// (the blanks, '"' and '#', but also '!' and control bytes) and the braces; a marked byte that
// does not end a word is passed by the table.
const uint8* FindWordEnd(const uint8* p, const uint8* end) noexcept
{
#if defined(__SSE2__)
    const __m128i lastLow = _mm_set1_epi8('#');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastLow), bytes);
        const __m128i braces = _mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close));
        const uint32 marked = uint32(_mm_movemask_epi8(_mm_or_si128(low, braces)));
        if (marked == 0) {
            p += 16;
            continue;
        }
        p += __builtin_ctz(marked);
        if (EndsWord(char(*p)))
            return p;
        ++p;
    }
#endif
    while (p != end && !EndsWord(char(*p)))
        ++p;
    return p;
}

// The bytes of x with 0x80 where a byte is zero and 0 elsewhere, exactly.
constexpr uint32 ZeroBytes(uint32 x) noexcept
{
    return ~(((x & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) | x | 0x7F7F7F7Fu);
}

// TokenTag of the word's first four bytes (fewer for a shorter word), packed in a few word
// operations: a zero byte ends the tag, "'" stands for a zero byte, missing bytes are spaces.
TQRFourCC WordTag(const uint8* word, size_t length, const uint8* end) noexcept
{
    if (end - word < 4) {
        char text[5] = {};
        std::memcpy(text, word, std::min<size_t>(length, 4));
        return TokenTag(text);
    }
    const uint32 x = uint32(word[0]) | uint32(word[1]) << 8 | uint32(word[2]) << 16 | uint32(word[3]) << 24;
    uint32 kept = length >= 4 ? ~0u : (1u << (8 * length)) - 1;
    if (const uint32 zeros = ZeroBytes(x) & kept)
        kept &= ((zeros & (0u - zeros)) >> 7) - 1;
    const uint32 quotes = ZeroBytes(x ^ 0x27272727u);
    const uint32 bytes = x & ~((quotes >> 7) * 0xFFu);
    const uint32 packed = (bytes & kept) | (0x20202020u & ~kept);
    return TQRFourCC(packed >> 24 | (packed >> 8 & 0xFF00u) | (packed << 8 & 0xFF0000u) | packed << 24);
}

// The unread bytes of a stream that holds them, start to end, and p at the first that is not
// a delimiter; false for other streams and for bytes that are all delimiters.
[[gnu::always_inline]] inline bool PeekPastDelimiters(TQRStream& stream, const uint8*& start, const uint8*& p,
                                                      const uint8*& end)
{
    int32 count = 0;
    start = stream.PeekUnread(count);
    if (!start)
        return false;
    end = start + count;
    p = SkipDelimiterBytes(start, end);
    return p != end;
}

// The usual token of a block, a bare word or a brace, with its tag, read straight from the
// bytes of a stream that holds them and left as ReadToken leaves it. False, with nothing read,
// for any other token (a quoted one, a comment, a binary block, a word the data ends in) and
// for other streams: ReadToken then reads it.
bool ReadPlainToken(TQRStream& stream, TTokenKind& kind, TQRFourCC& tag)
{
    const uint8 *start, *p, *end;
    if (!PeekPastDelimiters(stream, start, p, end))
        return false;
    const char first = char(*p);
    if (first == '{' || first == '}') {
        kind = first == '{' ? TTokenKind::kOpen : TTokenKind::kClose;
        tag = TQRFourCC(uint32(uint8(first)) << 24 | 0x202020u);
        stream.SkipUnread(int32(p + 1 - start), 0);
        return true;
    }
    if (first == '#' || first == '"' || first == '$')
        return false;
    const uint8* word = p;
    // The first byte is neither a blank nor one of the characters that end a word.
    p = FindWordEnd(p + 1, end);
    if (p == end)
        return false;
    kind = TTokenKind::kWord;
    tag = WordTag(word, size_t(p - word), end);
    stream.SkipUnread(int32(p - start), 0);
    return true;
}

// The first byte from p that ends a quoted string's plain run ('"' or an escape), or end.
const uint8* FindQuotedRunEnd(const uint8* p, const uint8* end) noexcept
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        if (const uint32 enders = MatchMask<'"', kEscape, kAltEscape>(p))
            return p + __builtin_ctz(enders);
    }
#endif
    while (p != end && !IsIn(char(*p), kClassEndsQuoted))
        ++p;
    return p;
}

// The quote that closes a run without escapes from text: null when an escape or the data's
// end comes first, or when the data ends with the quote.
const uint8* PlainQuoteClose(const uint8* text, const uint8* end) noexcept
{
    const uint8* close = FindQuotedRunEnd(text, end);
    return close == end || *close != '"' || close + 1 == end ? nullptr : close;
}

// A quoted string without escapes, as ReadStringToken takes it from the token (its first 255
// characters, up to a zero byte), read straight from the bytes of a stream that holds them and
// left as ReadToken leaves it. False, with nothing read, for anything else, and for a closing
// quote the data ends with.
bool ReadPlainQuoted(TQRStream& stream, TQRString& string)
{
    const uint8 *start, *p, *end;
    if (!PeekPastDelimiters(stream, start, p, end) || *p != '"')
        return false;
    const uint8* text = p + 1;
    const uint8* close = PlainQuoteClose(text, end);
    if (!close)
        return false;
    size_t length = std::min<size_t>(size_t(close - text), kTokenCapacity);
    if (const void* zero = std::memchr(text, 0, length))
        length = size_t(static_cast<const uint8*>(zero) - text);
    string.AssignBytes(text, int32(length));
    stream.SkipUnread(int32(close + 1 - start), 0);
    return true;
}

// TokenReadQuotedText's string when it has no escapes, read straight from the bytes of a
// stream that holds them and left as the character reads leave it. False, with nothing read,
// for anything else, and for a closing quote the data ends with.
bool ReadPlainQuotedText(TQRStream& stream, TQRString& string)
{
    int32 count = 0;
    const uint8* start = stream.PeekUnread(count);
    if (!start)
        return false;
    const uint8* end = start + count;
    const auto* open = static_cast<const uint8*>(std::memchr(start, '"', size_t(count)));
    if (!open)
        return false;
    const uint8* text = open + 1;
    const uint8* close = PlainQuoteClose(text, end);
    if (!close)
        return false;
    string.AssignBytes(text, int32(close - text));
    stream.SkipUnread(int32(close + 1 - start), 0);
    return true;
}

// The next token's kind and tag, through the plain reader where it can, with ReadToken's
// answer.
int32 ReadNextTag(TQRStream& stream, TTokenKind& kind, TQRFourCC& tag)
{
    if (ReadPlainToken(stream, kind, tag))
        return kQRNoError;
    TQRTokenBuffer buffer;
    const int32 result = ReadToken(stream, buffer, false, kind);
    tag = TokenTag(buffer);
    return result;
}

// ReadNextTag, which throws what ReadToken answers from the source and line given.
TTokenKind RequireTag(TQRStream& stream, TQRFourCC& tag, const char* path, int32 line)
{
    TTokenKind kind;
    if (const int32 result = ReadNextTag(stream, kind, tag); result != kQRNoError)
        QRThrow(result, path, line);
    return kind;
}

// '{', then each field's tag handed to take with the stream at its value, up to the
// matching '}'; one nested read.
template <class F>
void ReadFields(TQRStream& stream, F take)
{
    TQRTokenReadScope scope;
    TokenExpectBlockStart(stream);
    for (;;) {
        TQRFourCC tag;
        TTokenKind kind = RequireTag(stream, tag, "", 0);
        if (kind == TTokenKind::kClose)
            return;
        if (kind == TTokenKind::kOpen)
            QRThrow(kQRErrIO);
        take(tag);
    }
}

// Restores the writer depth when a write ends, by an exception too, so that a failed write
// does not leave the shared state indented.
class TDepthKeeper {
public:
    explicit TDepthKeeper(TQRStream& stream) : fStream(stream), fDepth(TokenGetState(stream).depth) {}
    ~TDepthKeeper() { TokenGetState(fStream).depth = fDepth; }
    TDepthKeeper(const TDepthKeeper&) = delete;
    TDepthKeeper& operator=(const TDepthKeeper&) = delete;

private:
    TQRStream& fStream;
    int32 fDepth;
};

void WriteLineEnd(TQRStream& stream)
{
    stream.Write(QRWriteLineEnd);
}

// Indentation, the tag and the space before the value.
void BeginField(TQRStream& stream, TQRFourCC tag, bool space = true)
{
    TokenWriteIndent(stream);
    TokenWriteTag(stream, tag, true);
    if (space)
        stream.Write(' ');
}

// Reads the ',' between two values; 0x80010024 for anything else.
void ExpectComma(TQRStream& stream)
{
    char c;
    if (!stream.ReadChar(c))
        QRThrow(kQRErrEndOfData);
    if (c != ',')
        QRThrow(kQRErrIO);
}

// count values separated by ','; one value (dropped when count is 0) with a count below 2.
// A malformed value anywhere raises the error flag once the list is read.
template <class T>
void ReadValueList(TQRStream& stream, int32 count, T* values)
{
    int32 flags = 0;
    int32 n = count < 2 ? 1 : count;
    for (int32 i = 0; i < n; ++i) {
        if (i > 0)
            ExpectComma(stream);
        T value = 0;
        stream.Read(value);
        flags |= stream.GetFlags() & kQRStreamError;
        if (i < count)
            values[i] = value;
    }
    stream.RaiseFlags(flags);
}

template <class T>
void WriteValueList(TQRStream& stream, TQRFourCC tag, int32 count, const T* values)
{
    BeginField(stream, tag);
    if (count < 1) {
        stream.Write(T(0));
    } else {
        int32 n = count < 2 ? 1 : count;
        for (int32 i = 0; i < n; ++i) {
            if (i > 0)
                stream.Write(',');
            stream.Write(values[i]);
        }
    }
    WriteLineEnd(stream);
}

template <class T>
T ReadNumber(TQRStream& stream)
{
    T value = 0;
    stream.Read(value);
    return value;
}

template <class T>
void WriteNumberField(TQRStream& stream, TQRFourCC tag, T value)
{
    BeginField(stream, tag);
    stream.Write(value);
    WriteLineEnd(stream);
}

void ReadStringToken(TQRStream& stream, TQRString& string, int32 line)
{
    if (!ReadPlainQuoted(stream, string)) {
        TQRTokenBuffer buffer;
        if (IsBrace(RequireToken(stream, buffer, kTokenSource, line)))
            QRThrow(kQRErrIO, kTokenSource, line);
        string.AssignCString(buffer);
    }
    string.ExternalToNative();
}

// A tag value reads back through TokenReadTag and TokenSkipBlock only without these.
bool IsUnsafeInTagValue(char c, int32 index) noexcept
{
    uint8 b = uint8(c);
    if (b == 0)
        return false;
    return b < 0x20 || b == 0x7F || c == ',' || c == kZeroByteMark || EndsWord(c)
           || (index == 0 && c == '$');
}

} // namespace

// ---- Writer state --------------------------------------------------------------------------

TQRTokenState& TokenGetState(TQRStream& stream)
{
    void* item = stream.FindItem(kTokenStateItem);
    return item ? *static_cast<TQRTokenState*>(item) : gSharedState;
}

void TokenSetDefaultState(TQRStream& stream)
{
    TQRTokenState state;
    stream.SetItem(kTokenStateItem, &state, int32(sizeof state));
}

// ---- Tokens --------------------------------------------------------------------------------

int32 TokenReadNext(TQRStream& stream, TQRTokenBuffer& buffer, bool keep)
{
    TTokenKind kind;
    return ReadToken(stream, buffer, keep, kind);
}

int32 TokenReadNextTag(TQRStream& stream, TQRFourCC& tag)
{
    TTokenKind kind;
    return ReadNextTag(stream, kind, tag);
}

TQRFourCC TokenTag(const char* token) noexcept
{
    uint32 code = 0;
    bool ended = false;
    for (int32 i = 0; i < 4; ++i) {
        char c = ended ? 0 : token[i];
        ended = ended || c == 0;
        uint8 byte = ended ? ' ' : c == kZeroByteMark ? 0 : uint8(c);
        code = code << 8 | byte;
    }
    return TQRFourCC(code);
}

bool TokenIsBlockEnd(const char* token) noexcept
{
    return token[0] == '}' && token[1] == 0;
}

void TokenWriteTag(TQRStream& stream, TQRFourCC tag, bool stopAtSpace)
{
    char text[4];
    int32 n = 0;
    for (int32 shift = 24; shift >= 0; shift -= 8) {
        char c = char(uint32(tag) >> shift);
        if (c == ' ' && stopAtSpace)
            break;
        text[n++] = c == 0 ? kZeroByteMark : c;
    }
    stream.WriteBytes(text, n);
}

void TokenWriteIndent(TQRStream& stream)
{
    static constexpr char kSpaces[] = "                                ";
    constexpr int32 kRun = int32(sizeof kSpaces) - 1;
    const TQRTokenState& state = TokenGetState(stream);
    if (!state.indent)
        return;
    for (int32 left = state.depth; left > 0; left -= kRun)
        stream.WriteBytes(kSpaces, left < kRun ? left : kRun);
}

// ---- Blocks --------------------------------------------------------------------------------

void TokenBeginBlock(TQRStream& stream, TQRFourCC tag)
{
    TokenWriteIndent(stream);
    TokenWriteTag(stream, tag, true);
    if (!TokenGetState(stream).noSpace)
        stream.Write(' ');
    stream.Write('{');
    WriteLineEnd(stream);
    TQRTokenState& state = TokenGetState(stream);
    if (state.indent)
        ++state.depth;
}

void TokenEndBlock(TQRStream& stream)
{
    TokenWriteIndent(stream);
    stream.Write('}');
    WriteLineEnd(stream);
    TQRTokenState& state = TokenGetState(stream);
    if (state.indent && state.depth > 0)
        --state.depth;
}

void TokenExpectBlockStart(TQRStream& stream)
{
    TQRFourCC tag;
    if (RequireTag(stream, tag, kTokenSource, kLineExpectBlockStart) != TTokenKind::kOpen)
        QRThrow(kQRErrIO, kTokenSource, kLineExpectBlockStart);
}

void TokenExpectBlockEnd(TQRStream& stream)
{
    TQRFourCC tag;
    if (RequireTag(stream, tag, kTokenSource, kLineExpectBlockEnd) != TTokenKind::kClose)
        QRThrow(kQRErrIO, kTokenSource, kLineExpectBlockEnd);
}

void TokenSkipBlock(TQRStream& stream)
{
    TQRFourCC tag;
    TTokenKind kind = RequireTag(stream, tag, kTokenSource, kLineSkipBlock);
    // A '}' where a value belongs would close the enclosing block.
    if (kind == TTokenKind::kClose)
        QRThrow(kQRErrIO, kTokenSource, kLineSkipBlock);
    for (int32 depth = kind == TTokenKind::kOpen ? 1 : 0; depth > 0;) {
        kind = RequireTag(stream, tag, kTokenSource, kLineSkipBlock);
        if (kind == TTokenKind::kOpen)
            ++depth;
        else if (kind == TTokenKind::kClose)
            --depth;
    }
}

void TokenCopyBlock(TQRStream& stream, uint8*& bytes, int32& size)
{
    bytes = nullptr;
    size = 0;
    {
        TQRStreamCursor cursor(stream);
        char c;
        if (!NextNonDelimiter(cursor, c))
            QRThrow(kQRErrEndOfData, kTokenSource, kLineSkipBlock);
        cursor.Unread(c);
    }
    int32 start = stream.GetPosition();
    TokenSkipBlock(stream);
    int32 end = stream.GetPosition();
    stream.Seek(start, kQRSeekFromStart);
    uint8* copy = static_cast<uint8*>(QRMemMgr::Allocate(size_t(end - start)));
    if (stream.ReadBytes(copy, end - start) != end - start) {
        QRMemMgr::Free(copy);
        QRThrow(kQRErrIO);
    }
    bytes = copy;
    size = end - start;
}

// ---- Values --------------------------------------------------------------------------------

int16 TokenReadShort(TQRStream& stream) { return ReadNumber<int16>(stream); }
uint16 TokenReadUShort(TQRStream& stream) { return ReadNumber<uint16>(stream); }
int32 TokenReadLong(TQRStream& stream) { return ReadNumber<int32>(stream); }
uint32 TokenReadInt(TQRStream& stream) { return ReadNumber<uint32>(stream); }
int32 TokenReadSignedInt(TQRStream& stream) { return ReadNumber<int32>(stream); }
bool TokenReadBoolean(TQRStream& stream) { return ReadNumber<int32>(stream) != 0; }
float TokenReadFloat(TQRStream& stream) { return ReadNumber<float>(stream); }
double TokenReadDouble(TQRStream& stream) { return ReadNumber<double>(stream); }
char TokenReadChar(TQRStream& stream) { return ReadNumber<char>(stream); }
uint8 TokenReadByte(TQRStream& stream) { return ReadNumber<uint8>(stream); }

void TokenCheckValue(TQRStream& stream)
{
    if (stream.HasError())
        QRThrow(kQRErrIO);
}

TQRFourCC TokenReadTag(TQRStream& source)
{
    TQRStreamCursor stream(source);
    char text[5] = {};
    char c;
    if (NextNonDelimiter(stream, c)) {
        int32 n = 0;
        text[n++] = c;
        while (n < 4 && stream.Read(c) && !IsDelimiter(c)) {
            if (c == ',') {
                stream.Unread(c);
                break;
            }
            text[n++] = c;
        }
    }
    return TokenTag(text);
}

void TokenReadString(TQRStream& stream, TQRString255& string)
{
    ReadStringToken(stream, string, kLineReadString);
}

void TokenReadStringInto(TQRStream& stream, TQRString& string)
{
    ReadStringToken(stream, string, kLineReadStringInto);
}

void TokenReadQuotedText(TQRStream& source, TQRString& string, bool convert)
{
    if (ReadPlainQuotedText(source, string)) {
        if (convert)
            string.ExternalToNative();
        return;
    }
    TQRStreamCursor stream(source);
    char c;
    do {
        if (!stream.Read(c))
            QRThrow(kQRErrEndOfData);
    } while (c != '"');

    constexpr int32 kGrowth = 1000;
    char* text = nullptr;
    int32 length = 0;
    int32 capacity = 0;
    try {
        for (;;) {
            if (!stream.Read(c))
                QRThrow(kQRErrEndOfData);
            if (c == '"')
                break;
            if ((c == kEscape || c == kAltEscape) && !stream.Read(c))
                QRThrow(kQRErrEndOfData);
            if (length == capacity) {
                capacity += capacity / 2 > kGrowth ? capacity / 2 : kGrowth;
                text = static_cast<char*>(QRMemMgr::Reallocate(text, size_t(capacity)));
            }
            text[length++] = c;
        }
        string.AssignBytes(text ? text : "", length);
    } catch (...) {
        QRMemMgr::Free(text);
        throw;
    }
    QRMemMgr::Free(text);
    if (convert)
        string.ExternalToNative();
}

void TokenReadPoint(TQRStream& stream, TQRPoint& point)
{
    int32 values[2];
    ReadValueList(stream, 2, values);
    point = {values[0], values[1]};
}

void TokenReadRect(TQRStream& stream, TQRRect& rect)
{
    int32 values[4];
    ReadValueList(stream, 4, values);
    rect.SetTLBR(values[0], values[1], values[2], values[3]);
}

void TokenReadLongArray(TQRStream& stream, int32 count, int32* values)
{
    ReadValueList(stream, count, values);
}

void TokenReadFloatArray(TQRStream& stream, int32 count, float* values)
{
    ReadValueList(stream, count, values);
}

void TokenWriteShort(TQRStream& stream, TQRFourCC tag, int16 value) { WriteNumberField(stream, tag, value); }
void TokenWriteUShort(TQRStream& stream, TQRFourCC tag, uint16 value) { WriteNumberField(stream, tag, value); }
void TokenWriteLong(TQRStream& stream, TQRFourCC tag, int32 value) { WriteNumberField(stream, tag, value); }
void TokenWriteUnsigned(TQRStream& stream, TQRFourCC tag, uint32 value) { WriteNumberField(stream, tag, value); }
void TokenWriteBoolean(TQRStream& stream, TQRFourCC tag, bool value) { WriteNumberField(stream, tag, int32(value ? 1 : 0)); }
void TokenWriteFloat(TQRStream& stream, TQRFourCC tag, float value) { WriteNumberField(stream, tag, value); }
void TokenWriteDouble(TQRStream& stream, TQRFourCC tag, double value) { WriteNumberField(stream, tag, value); }

void TokenWritePoint(TQRStream& stream, TQRFourCC tag, const TQRPoint& point)
{
    const int32 values[] = {point.x, point.y};
    WriteValueList(stream, tag, 2, values);
}

void TokenWriteRect(TQRStream& stream, TQRFourCC tag, const TQRRect& rect)
{
    const int32 values[] = {rect.top, rect.left, rect.bottom, rect.right};
    WriteValueList(stream, tag, 4, values);
}

void TokenWriteLongArray(TQRStream& stream, TQRFourCC tag, int32 count, const int32* values)
{
    WriteValueList(stream, tag, count, values);
}

void TokenWriteFloatArray(TQRStream& stream, TQRFourCC tag, int32 count, const float* values)
{
    WriteValueList(stream, tag, count, values);
}

bool TokenIsWritableTagValue(TQRFourCC value) noexcept
{
    int32 last = -1;
    for (int32 i = 0; i < 4; ++i)
        if (char(uint32(value) >> (24 - 8 * i)) != ' ')
            last = i;
    if (last < 0)
        return false;
    for (int32 i = 0; i <= last; ++i)
        if (IsUnsafeInTagValue(char(uint32(value) >> (24 - 8 * i)), i))
            return false;
    return true;
}

void TokenWriteTagValue(TQRStream& stream, TQRFourCC tag, TQRFourCC value)
{
    if (!TokenIsWritableTagValue(value))
        QRThrow(kQRErrBadArgument);
    BeginField(stream, tag);
    TokenWriteTag(stream, value, true);
    WriteLineEnd(stream);
}

void TokenWriteString(TQRStream& stream, TQRFourCC tag, const TQRString& string)
{
    BeginField(stream, tag, !TokenGetState(stream).noSpace);
    TokenWriteQuoted(stream, string);
    WriteLineEnd(stream);
}

void TokenWriteQuoted(TQRStream& stream, const TQRString& string)
{
    TQRHeapString external;
    string.NativeToExternal(external);
    const char* text = external.Buffer();
    int32 length = external.GetByteLength();
    stream.Write('"');
    int32 run = 0;
    for (int32 i = 0; i < length; ++i) {
        char c = text[i];
        if (c != kEscape && c != '"' && c != kAltEscape)
            continue;
        stream.WriteBytes(text + run, i - run);
        stream.Write(kEscape);
        run = i;
    }
    stream.WriteBytes(text + run, length - run);
    stream.Write('"');
}

// ---- Byte data -----------------------------------------------------------------------------

void TokenClearCodecState(TQRTokenCodecState& state) noexcept
{
    state.carry = 0;
}

void TokenWriteHex(TQRStream& stream, const uint8* bytes, int32 count)
{
    char pair[2];
    for (int32 i = 0; i < count; ++i) {
        pair[0] = kHexDigits[bytes[i] >> 4];
        pair[1] = kHexDigits[bytes[i] & 15];
        stream.WriteBytes(pair, 2);
    }
}

int32 TokenReadHexDigit(TQRStream& stream)
{
    TQRStreamCursor cursor(stream);
    return ReadHexDigit(cursor);
}

void TokenReadHex(TQRStream& stream, uint8* bytes, int32 count)
{
    TQRStreamCursor cursor(stream);
    for (int32 i = 0; i < count; ++i) {
        int32 high = ReadHexDigit(cursor);
        bytes[i] = uint8(high << 4 | ReadHexDigit(cursor));
    }
}

// Writing, the carry holds the pending byte count in its low byte and up to two pending
// bytes above it; three bytes b0, b1, b2 make v = b0 + 256 b1 + 65536 b2, written as four
// characters of six bits each, lowest first.
void TokenWriteSixBit(TQRStream& stream, const uint8* bytes, int32 count, TQRTokenCodecState& state)
{
    for (int32 i = 0; i < count; ++i) {
        uint32 pending = state.carry & 0xFF;
        uint32 value = (state.carry >> 8) | uint32(bytes[i]) << (8 * pending);
        if (++pending < 3) {
            state.carry = value << 8 | pending;
            continue;
        }
        char group[4];
        for (int32 k = 0; k < 4; ++k)
            group[k] = char(kSixBitBase + ((value >> (6 * k)) & 63));
        stream.WriteBytes(group, 4);
        state.carry = 0;
    }
}

// One pending byte is two characters, two are three: just the characters that hold bits.
void TokenFlushSixBit(TQRStream& stream, TQRTokenCodecState& state)
{
    int32 pending = int32(state.carry & 0xFF);
    uint32 value = state.carry >> 8;
    state.carry = 0;
    if (pending == 0)
        return;
    char group[3];
    for (int32 k = 0; k <= pending; ++k)
        group[k] = char(kSixBitBase + ((value >> (6 * k)) & 63));
    stream.WriteBytes(group, pending + 1);
}

// Reading, the carry holds the characters taken of the current group (0, 2 or 3 between
// calls) in its low byte and their bits above it. A byte is complete once its last bit has
// arrived, so a reader asking for exactly the bytes written stops where the writer stopped.
void TokenReadSixBit(TQRStream& stream, uint8* bytes, int32 count, TQRTokenCodecState& state)
{
    for (int32 i = 0; i < count; ++i) {
        uint32 taken = state.carry & 0xFF;
        uint32 value = state.carry >> 8;
        uint32 byte = taken * 6 / 8;  // bytes of this group already delivered
        while (taken * 6 < 8 * (byte + 1)) {
            char c = TokenReadChar(stream);
            if (stream.IsAtEnd() || stream.HasError())
                QRThrow(kQRErrEndOfData);
            if (c == '{' || c == '}')
                QRThrow(kQRErrInternal, kTokenSource, kLineSixBitBrace);
            if (c < kSixBitBase || c > kSixBitLast)
                continue;
            value |= uint32(c - kSixBitBase) << (6 * taken);
            ++taken;
        }
        bytes[i] = uint8(value >> (8 * byte));
        state.carry = taken == 4 ? 0 : value << 8 | taken;
    }
}

void TokenWriteData(TQRStream& stream, const uint8* bytes, int32 count, TQRTokenCoding coding,
                    TQRTokenCodecState& state)
{
    switch (coding) {
    case TQRTokenCoding::kHex:
        TokenWriteHex(stream, bytes, count);
        break;
    case TQRTokenCoding::kRaw:
        stream.WriteBytes(bytes, count);
        break;
    case TQRTokenCoding::kSixBit:
        TokenWriteSixBit(stream, bytes, count, state);
        break;
    }
}

void TokenReadData(TQRStream& stream, uint8* bytes, int32 count, TQRTokenCoding coding,
                   TQRTokenCodecState& state)
{
    switch (coding) {
    case TQRTokenCoding::kHex:
        TokenReadHex(stream, bytes, count);
        break;
    case TQRTokenCoding::kRaw: {
        int32 got = count > 0 ? stream.ReadBytes(bytes, count) : 0;
        if (got < count)
            std::memset(bytes + got, 0, size_t(count - got));
        break;
    }
    case TQRTokenCoding::kSixBit:
        TokenReadSixBit(stream, bytes, count, state);
        break;
    }
}

// ---- Records -------------------------------------------------------------------------------

TQRTokenReadScope::TQRTokenReadScope()
{
    if (gReadDepth >= kTokenMaxReadDepth)
        QRThrow(kQRErrIO);
    ++gReadDepth;
}

TQRTokenReadScope::~TQRTokenReadScope()
{
    --gReadDepth;
}

int32 TQRTokenReadScope::GetDepth() noexcept
{
    return gReadDepth;
}

void TQRTokenHandler::ReadAll(TQRStream& stream)
{
    TQRTokenBuffer buffer;
    for (;;) {
        TTokenKind kind;
        if (ReadToken(stream, buffer, false, kind) != kQRNoError)
            return;
        if (IsBrace(kind))
            QRThrow(kQRErrIO);
        ReadTag(TokenTag(buffer), stream);
    }
}

void TQRTokenHandler::ReadBlock(TQRStream& stream)
{
    ReadFields(stream, [&](TQRFourCC tag) { ReadTag(tag, stream); });
}

void TQRTokenHandler::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    ++fUnknownTags;
    fLastUnknownTag = tag;
    TokenSkipBlock(stream);
}

void TQRTokenHandler::ReadBlocksWithTag(TQRFourCC tag, TQRStream& stream, void* argument)
{
    ReadFields(stream, [&](TQRFourCC itemTag) {
        if (tag == kTokenAnyTag || itemTag == tag)
            ReadListItem(itemTag, stream, argument);
        else
            TokenSkipBlock(stream);
    });
}

void TQRTokenHandler::ReadListItem(TQRFourCC, TQRStream&, void*) {}

void TQRTokenHandler::Write(TQRStream& stream)
{
    WriteTagged(GetTag(), stream);
}

void TQRTokenHandler::WriteBody(TQRStream&) {}

void TQRTokenHandler::WriteList(TQRFourCC tag, TQRStream& stream, const TQRArrayBase& list)
{
    WriteItemsOf(tag, stream, &list, int32(list.GetCount()));
}

void TQRTokenHandler::WriteListItem(TQRFourCC, TQRStream&, const TQRArrayBase*, int32) {}

void TQRTokenHandler::WriteItems(TQRFourCC tag, TQRStream& stream, int32 count)
{
    WriteItemsOf(tag, stream, nullptr, count);
}

TQRFourCC TQRTokenHandler::GetTag() const
{
    return kTokenNoRecordTag;
}

void TQRTokenHandler::ReadTaggedBlock(TQRStream& stream)
{
    TQRFourCC tag;
    if (IsBrace(RequireTag(stream, tag, "", 0)))
        QRThrow(kQRErrIO);
    ReadBlock(stream);
}

void TQRTokenHandler::WriteTagged(TQRFourCC tag, TQRStream& stream)
{
    TDepthKeeper keeper(stream);
    TokenBeginBlock(stream, tag);
    WriteBody(stream);
    TokenEndBlock(stream);
}

void TQRTokenHandler::WriteItemsOf(TQRFourCC tag, TQRStream& stream, const TQRArrayBase* list, int32 count)
{
    TDepthKeeper keeper(stream);
    TokenBeginBlock(stream, tag);
    for (int32 i = 0; i < count; ++i)
        WriteListItem(tag, stream, list, i);
    TokenEndBlock(stream);
}
