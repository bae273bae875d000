// The tagged text format: the textual form of every persistent record and part tree.
//
// A record is a four-character tag and a block; a block is '{', one line per field (the
// field's tag and one value) and '}'. Values are numbers, points, rectangles, lists, tags,
// quoted strings, byte data, or blocks themselves. Readers skip the fields they do not know,
// so text written by a later version still reads.
//
// Lexical errors and structural errors are thrown as TQRException; a malformed number only
// raises the stream's error flag (TokenCheckValue turns that into 0x80010024).
#pragma once

#include "QRRect.h"
#include "QRTypes.h"

class TQRArrayBase;
class TQRStream;
class TQRString;
class TQRString255;

// A token holds at most 255 characters and a terminating NUL.
constexpr int32 kTokenCapacity = 255;
using TQRTokenBuffer = char[kTokenCapacity + 1];

constexpr TQRFourCC kTokenStateItem = 'Tokn';     // the writer state in a stream's item table
constexpr TQRFourCC kTokenAnyTag = '****';        // ReadBlocksWithTag: every tag is an item
constexpr TQRFourCC kTokenNoRecordTag = '@@@@';   // GetTag of a handler without a record tag

// Deepest nesting of handler reads (blocks within blocks); deeper text is refused with
// 0x80010024, so hostile text cannot exhaust the stack.
constexpr int32 kTokenMaxReadDepth = 256;

// ---- Writer state --------------------------------------------------------------------------

// Kept in the stream's 'Tokn' item; a stream without one shares a process-wide state.
struct TQRTokenState {
    uint8 noSpace = 0;  // 1: no space before strings and braces
    uint8 indent = 1;   // 1: one space of indentation per block level
    int32 depth = 0;    // the current block depth, never below 0
};

TQRTokenState& TokenGetState(TQRStream& stream);
// Gives the stream a fresh state of its own.
void TokenSetDefaultState(TQRStream& stream);

// ---- Tokens --------------------------------------------------------------------------------

// Reads the next token into buffer: a bare word, a quoted string (unescaped, without its
// quotes), '{' or '}', or an empty token for a skipped binary block; comments are skipped.
// With keep the quotes, escapes and comment texts stay in the token as they stood.
// Answers 0, or 0x80010027 when the data ends before a token is complete.
int32 TokenReadNext(TQRStream& stream, TQRTokenBuffer& buffer, bool keep = false);
// TokenTag of the token TokenReadNext would read, with its answer.
int32 TokenReadNextTag(TQRStream& stream, TQRFourCC& tag);

// Packs up to four characters high byte first: "'" is a zero byte, missing ones are spaces.
TQRFourCC TokenTag(const char* token) noexcept;
bool TokenIsBlockEnd(const char* token) noexcept;

// The four characters high byte first, a zero byte as "'"; stopAtSpace ends at the first
// space, so trailing spaces are never written.
void TokenWriteTag(TQRStream& stream, TQRFourCC tag, bool stopAtSpace);
void TokenWriteIndent(TQRStream& stream);

// ---- Blocks --------------------------------------------------------------------------------

// Indentation, the tag, a space (unless the state says no space), '{' and a line end; one
// level deeper when indentation is on.
void TokenBeginBlock(TQRStream& stream, TQRFourCC tag);
// '}' at the indentation of the fields it closes, a line end; one level up.
void TokenEndBlock(TQRStream& stream);
// The next token must be '{' (or '}'): 0x80010024 otherwise, 0x80010027 at the end of data.
void TokenExpectBlockStart(TQRStream& stream);
void TokenExpectBlockEnd(TQRStream& stream);
// Skips one value: a single token, or a whole block with the blocks inside it.
void TokenSkipBlock(TQRStream& stream);
// The bytes of the next value as they stand, from its first byte that is not a delimiter
// through its end (its closing '}' for a block), in a new QRMemMgr block the caller frees.
// The stream is left after the value, as TokenSkipBlock leaves it.
void TokenCopyBlock(TQRStream& stream, uint8*& bytes, int32& size);

// ---- Values: each reader takes the value of the field tag just read -------------------------

// Numbers as the stream reads them (delimiters skipped first). A malformed number reads 0
// and raises the stream's error flag without throwing.
int16 TokenReadShort(TQRStream& stream);
uint16 TokenReadUShort(TQRStream& stream);
int32 TokenReadLong(TQRStream& stream);
uint32 TokenReadInt(TQRStream& stream);
// The same text read signed: '+' accepted, values above 2^31 - 1 not.
int32 TokenReadSignedInt(TQRStream& stream);
bool TokenReadBoolean(TQRStream& stream);
float TokenReadFloat(TQRStream& stream);
double TokenReadDouble(TQRStream& stream);
// The next character that is not a delimiter.
char TokenReadChar(TQRStream& stream);
uint8 TokenReadByte(TQRStream& stream);
// Throws 0x80010024 when the last value read was malformed (the stream's error flag).
void TokenCheckValue(TQRStream& stream);

// Up to four characters after spaces and line ends, ending early at a space, tab, CR or LF
// (consumed) or a ',' (left in the stream).
TQRFourCC TokenReadTag(TQRStream& stream);

// One token, quoted or bare, of at most 255 characters, converted to the native character
// set. A brace where the string should stand throws 0x80010024.
void TokenReadString(TQRStream& stream, TQRString255& string);
void TokenReadStringInto(TQRStream& stream, TQRString& string);
// A quoted string of any length: whatever stands before its opening quote is skipped.
void TokenReadQuotedText(TQRStream& stream, TQRString& string, bool convert);

// "a,b": nothing may stand between a number and its ','; a missing ',' throws 0x80010024.
void TokenReadPoint(TQRStream& stream, TQRPoint& point);
// top,left,bottom,right.
void TokenReadRect(TQRStream& stream, TQRRect& rect);
// count values separated by ','; with a count below 2 exactly one value is read (and
// dropped when the count is 0).
void TokenReadLongArray(TQRStream& stream, int32 count, int32* values);
void TokenReadFloatArray(TQRStream& stream, int32 count, float* values);

// Field writers: indentation, the field's tag, a space, the value and a line end.
void TokenWriteShort(TQRStream& stream, TQRFourCC tag, int16 value);
void TokenWriteUShort(TQRStream& stream, TQRFourCC tag, uint16 value);
void TokenWriteLong(TQRStream& stream, TQRFourCC tag, int32 value);
void TokenWriteUnsigned(TQRStream& stream, TQRFourCC tag, uint32 value);
void TokenWriteBoolean(TQRStream& stream, TQRFourCC tag, bool value);
// Rounded to 6 decimals; doubles with the stream's precision.
void TokenWriteFloat(TQRStream& stream, TQRFourCC tag, float value);
void TokenWriteDouble(TQRStream& stream, TQRFourCC tag, double value);
void TokenWritePoint(TQRStream& stream, TQRFourCC tag, const TQRPoint& point);
void TokenWriteRect(TQRStream& stream, TQRFourCC tag, const TQRRect& rect);
// With a count below 2 exactly one value is written (0 when the count is 0).
void TokenWriteLongArray(TQRStream& stream, TQRFourCC tag, int32 count, const int32* values);
void TokenWriteFloatArray(TQRStream& stream, TQRFourCC tag, int32 count, const float* values);
// Without trailing spaces. A code that would not read back as itself (a ',', a control
// byte, a character that starts a token of its own, or a space before its last character)
// throws 0x80010032.
void TokenWriteTagValue(TQRStream& stream, TQRFourCC tag, TQRFourCC value);
// False for a value TokenWriteTagValue refuses: all spaces, or a byte the text cannot hold.
bool TokenIsWritableTagValue(TQRFourCC value) noexcept;
// The string converted to the file character set, between double quotes, with a backslash
// before every backslash, double quote and 0x01 byte. Before the quote the space follows the
// writer state.
void TokenWriteString(TQRStream& stream, TQRFourCC tag, const TQRString& string);
// The quoted text alone: no indentation, tag or line end.
void TokenWriteQuoted(TQRStream& stream, const TQRString& string);

// ---- Byte data -----------------------------------------------------------------------------

enum class TQRTokenCoding : int32 {
    kHex = 0,     // two digits per byte, high nibble first
    kRaw = 1,     // the bytes themselves
    kSixBit = 2,  // four characters '0'..'o' per three bytes
};

// The six-bit codec's carry between calls: pending byte count in the low byte, the pending
// bytes (writing) or bits (reading) above it. Data may be written and read in several calls;
// TokenFlushSixBit ends what was written.
struct TQRTokenCodecState {
    uint32 carry = 0;
};
void TokenClearCodecState(TQRTokenCodecState& state) noexcept;

void TokenWriteHex(TQRStream& stream, const uint8* bytes, int32 count);
// CR and LF between digits are skipped; any other character that is not a digit of
// "0123456789ABCDEF" throws 0x80010024, the end of data 0x80010027.
void TokenReadHex(TQRStream& stream, uint8* bytes, int32 count);
int32 TokenReadHexDigit(TQRStream& stream);

void TokenWriteSixBit(TQRStream& stream, const uint8* bytes, int32 count, TQRTokenCodecState& state);
void TokenFlushSixBit(TQRStream& stream, TQRTokenCodecState& state);
// Characters outside '0'..'o' are ignored, but a brace throws 0x80010005 and the end of data
// 0x80010027.
void TokenReadSixBit(TQRStream& stream, uint8* bytes, int32 count, TQRTokenCodecState& state);

// One of the three forms, chosen by the caller. Raw data that runs short leaves the missing
// bytes 0 and the stream's flags raised.
void TokenWriteData(TQRStream& stream, const uint8* bytes, int32 count, TQRTokenCoding coding,
                    TQRTokenCodecState& state);
void TokenReadData(TQRStream& stream, uint8* bytes, int32 count, TQRTokenCoding coding,
                   TQRTokenCodecState& state);

// ---- Records -------------------------------------------------------------------------------

// Guards one nested read: the read depth is raised for the guard's life and restored when it
// ends, even by an exception; beyond kTokenMaxReadDepth it throws 0x80010024.
class TQRTokenReadScope {
public:
    TQRTokenReadScope();
    ~TQRTokenReadScope();
    TQRTokenReadScope(const TQRTokenReadScope&) = delete;
    TQRTokenReadScope& operator=(const TQRTokenReadScope&) = delete;

    static int32 GetDepth() noexcept;
};

// The reader and writer base of the record classes: a subclass answers its record tag,
// writes its fields in WriteBody and reads each field as ReadTag is called with its tag.
class TQRTokenHandler {
public:
    TQRTokenHandler() = default;
    TQRTokenHandler(const TQRTokenHandler&) = default;
    TQRTokenHandler& operator=(const TQRTokenHandler&) = default;
    virtual ~TQRTokenHandler() = default;

    // Fields up to the end of the data. The data may end only where a field tag is expected:
    // an end inside a value is thrown on as 0x80010027.
    virtual void ReadAll(TQRStream& stream);
    // '{', then every field through ReadTag, up to the matching '}'.
    virtual void ReadBlock(TQRStream& stream);
    // The field reader of subclasses; the base skips the value and counts the tag as unknown.
    virtual void ReadTag(TQRFourCC tag, TQRStream& stream);
    // A block whose fields are list items: every field under the tag (every field for
    // kTokenAnyTag) goes to ReadListItem, the others are skipped.
    virtual void ReadBlocksWithTag(TQRFourCC tag, TQRStream& stream, void* argument);
    virtual void ReadListItem(TQRFourCC tag, TQRStream& stream, void* argument);
    // The record under GetTag.
    virtual void Write(TQRStream& stream);
    virtual void WriteBody(TQRStream& stream);
    // A block under the tag with WriteListItem for each of the list's items; WriteItems does
    // the same for a count, with no list.
    virtual void WriteList(TQRFourCC tag, TQRStream& stream, const TQRArrayBase& list);
    virtual void WriteListItem(TQRFourCC tag, TQRStream& stream, const TQRArrayBase* list, int32 index);
    virtual void WriteItems(TQRFourCC tag, TQRStream& stream, int32 count);
    virtual TQRFourCC GetTag() const;

    // Reads and drops the record's tag token, then ReadBlock.
    void ReadTaggedBlock(TQRStream& stream);
    // A nested record under the given tag: TokenBeginBlock, WriteBody, TokenEndBlock.
    void WriteTagged(TQRFourCC tag, TQRStream& stream);

    // Fields that the base ReadTag skipped since construction or the last clear.
    int32 GetUnknownTagCount() const noexcept { return fUnknownTags; }
    TQRFourCC GetLastUnknownTag() const noexcept { return fLastUnknownTag; }
    void ClearUnknownTags() noexcept
    {
        fUnknownTags = 0;
        fLastUnknownTag = 0;
    }

private:
    void WriteItemsOf(TQRFourCC tag, TQRStream& stream, const TQRArrayBase* list, int32 count);

    int32 fUnknownTags = 0;
    TQRFourCC fLastUnknownTag = 0;
};
