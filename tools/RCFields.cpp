// The typed-field form, the hex form, and the 'FTYP' layout that checks and renders file-type
// lists.
#include "RCForms.h"
#include "RCText.h"

#include "QRFileTypeList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// The bounds are int64 so that one comparison serves signed and unsigned kinds alike, up to
// 4294967295.
struct TIntegerKind {
    const char* keyword;
    int32 width;
    int64 min;
    int64 max;
};

constexpr TIntegerKind kIntegerKinds[] = {
    {"int8", 1, -128, 127},
    {"uint8", 1, 0, 255},
    {"int16", 2, -32768, 32767},
    {"uint16", 2, 0, 65535},
    {"int32", 4, -2147483648LL, 2147483647LL},
    {"uint32", 4, 0, 4294967295LL},
};

// Null means the keyword is no integer kind, and EncodeField then tries the other kinds.
const TIntegerKind* FindIntegerKind(const std::string& keyword) noexcept
{
    for (const TIntegerKind& kind : kIntegerKinds)
        if (keyword == kind.keyword)
            return &kind;
    return nullptr;
}

// The casts to uint8 matter: the character functions are undefined for negative values, which a
// char above 0x7F may have.
bool IsIdentifier(const std::string& word) noexcept
{
    if (word.empty() || !(std::isalpha(uint8(word[0])) || word[0] == '_'))
        return false;
    for (char c : word)
        if (!(std::isalnum(uint8(c)) || c == '_'))
            return false;
    return true;
}

// A quoted word of the line, unescaped.
bool Unquote(const std::string& word, char quote, std::string& text, std::string& error)
{
    if (word.empty() || word[0] != quote) {
        error = std::string("expected a text in ") + quote + " quotes, found " + word;
        return false;
    }
    size_t at = 0;
    return RCParseQuoted(word, at, text, error);
}

// The length is counted after the escapes are resolved, so 'rsr\x00' has four bytes and is
// accepted.
bool ParseCode(const std::string& word, TQRFourCC& code, std::string& error)
{
    std::string bytes;
    if (!Unquote(word, '\'', bytes, error))
        return false;
    if (bytes.size() != 4) {
        error = "a four-character code has exactly four bytes (write other bytes as \\xHH)";
        return false;
    }
    code = RCCodeFromBytes(bytes);
    return true;
}

// An integer literal, a four-character code (its 32 bits), or a defined name.
bool ParseValue(const std::string& word, const TRCConstants& constants, int64& value, bool& isCode,
                std::string& error)
{
    // The quote is tried first, then a number, then a constant. isCode tells the caller that the
    // value is a pattern of 32 bits, which EncodeField may have to read as signed.
    isCode = false;
    if (!word.empty() && word[0] == '\'') {
        TQRFourCC code;
        if (!ParseCode(word, code, error))
            return false;
        // Going through uint32 keeps a code with a high first byte from turning negative.
        value = int64(uint32(code));
        isCode = true;
        return true;
    }
    if (RCParseInteger(word, value))
        return true;
    auto found = constants.find(word);
    if (found != constants.end()) {
        value = found->second;
        return true;
    }
    // A word shaped like a name gets the message about a missing constant, and other words are
    // called a bad number.
    error = IsIdentifier(word) ? "no constant is defined with the name " + word : "not a number: " + word;
    return false;
}

// The bytes of a body with the source line of each, so that a layout check can name the line.
class TFieldWriter {
public:
    // Keeps references to both vectors, so they must outlive the writer. They must also start out
    // equally long, or the lines would not match the bytes.
    TFieldWriter(std::vector<uint8>& bytes, std::vector<int32>& lines) : fBytes(bytes), fLines(lines) {}
    // Must be called before a line's bytes are written. RCEncodeHex leaves it out because it does
    // not use the line numbers.
    void SetLine(int32 line) noexcept { fLine = line; }
    // Writes the highest byte first: 258 in two bytes gives 01 02. Negative values come out in
    // two's complement, so -2 gives FF FE.
    void Put(uint64 value, int32 width)
    {
        for (int32 shift = 8 * (width - 1); shift >= 0; shift -= 8)
            Byte(uint8(value >> shift));
    }
    void Bytes(const std::string& text)
    {
        for (char c : text)
            Byte(uint8(c));
    }
    // The other writing methods end here, which keeps the two vectors in step.
    void Byte(uint8 b)
    {
        fBytes.push_back(b);
        fLines.push_back(fLine);
    }

private:
    std::vector<uint8>& fBytes;
    std::vector<int32>& fLines;
    int32 fLine = 0;
};

// first skips a keyword: EncodeField passes 1, while RCEncodeHex passes 0 because its lines hold
// digits only.
bool PutHexWords(const std::vector<std::string>& words, size_t first, TFieldWriter& out, std::string& error)
{
    for (size_t w = first; w < words.size(); ++w) {
        const std::string& word = words[w];
        // Checked before std::stoi, which throws on a word without digits and stops quietly at a
        // bad second one. A pair cannot be split over two words, so "ABC D" is refused.
        if (word.size() % 2 != 0 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            error = "hex bytes are pairs of hex digits: " + word;
            return false;
        }
        for (size_t i = 0; i < word.size(); i += 2)
            out.Byte(uint8(std::stoi(word.substr(i, 2), nullptr, 16)));
    }
    return true;
}

// One field line (already in Windows-1252).
bool EncodeField(const std::vector<std::string>& words, TRCConstants& constants, TFieldWriter& out,
                 std::string& error)
{
    // words must hold at least the keyword, since it is read before the size is tested.
    const std::string& keyword = words[0];
    if (words.size() < 2) {
        error = keyword + " needs a value";
        return false;
    }
    // A line may carry several values: "int16 1 2 3" writes six bytes. If a later value fails, the
    // earlier ones are already written, so the bytes are of use only on true.
    if (const TIntegerKind* kind = FindIntegerKind(keyword)) {
        for (size_t w = 1; w < words.size(); ++w) {
            int64 value;
            bool isCode;
            if (!ParseValue(words[w], constants, value, isCode, error))
                return false;
            // For int32 a code is taken as its bit pattern: four \xFF bytes arrive as 4294967295
            // and become -1, which fits. In narrower kinds the code is tested as a plain number,
            // so 'abcd' does not fit int16.
            if (isCode && kind->width == 4)
                value = kind->min < 0 ? int64(int32(uint32(value))) : value;
            if (value < kind->min || value > kind->max) {
                error = words[w] + " does not fit " + keyword;
                return false;
            }
            out.Put(uint64(value), kind->width);
        }
        return true;
    }
    if (keyword == "code") {
        for (size_t w = 1; w < words.size(); ++w) {
            TQRFourCC code;
            if (!ParseCode(words[w], code, error))
                return false;
            out.Put(uint32(code), 4);
        }
        return true;
    }
    if (keyword == "pstring" || keyword == "cstring") {
        std::string text;
        if (words.size() != 2) {
            error = keyword + " takes one quoted text";
            return false;
        }
        if (!Unquote(words[1], '"', text, error))
            return false;
        if (keyword == "pstring") {
            // The length is stored in a single byte. It counts the unescaped Windows-1252 bytes,
            // not the characters typed in the source.
            if (text.size() > 255) {
                error = "a counted string holds at most 255 bytes";
                return false;
            }
            out.Byte(uint8(text.size()));
            out.Bytes(text);
        } else {
            // A zero inside the text would end the string early for a reader, which would then
            // take the rest for the next field.
            if (text.find('\0') != std::string::npos) {
                error = "a zero-terminated string cannot hold a zero byte";
                return false;
            }
            out.Bytes(text);
            out.Byte(0);
        }
        return true;
    }
    if (keyword == "hex")
        return PutHexWords(words, 1, out, error);
    error = "unknown field kind " + keyword;
    return false;
}

// ---- 'FTYP' -----------------------------------------------------------------------------------

constexpr size_t kMaxTypeNameLength = 31;

struct TFileTypeEntry {
    TQRFourCC type = 0;
    std::string name;
    std::vector<TQRFourCC> types;
    std::vector<TQRFourCC> extensions;
};

// Reads forward through bytes it does not own. Peek and Skip do not test for the end, so callers
// must ask AtEnd first.
class TLayoutReader {
public:
    explicit TLayoutReader(const std::vector<uint8>& bytes) : fBytes(bytes) {}
    // Reads the highest byte first. If too few bytes are left it fails without moving, so At still
    // gives the start of the value that was cut off. isSigned matters only for two bytes: FF FF
    // gives -1 with it and 65535 without.
    bool Get(int32 width, int64& value, bool isSigned)
    {
        if (fAt + size_t(width) > fBytes.size())
            return false;
        uint64 v = 0;
        for (int32 i = 0; i < width; ++i)
            v = v << 8 | fBytes[fAt++];
        value = isSigned && width == 2 ? int64(int16(v)) : int64(v);
        return true;
    }
    size_t At() const noexcept { return fAt; }
    bool AtEnd() const noexcept { return fAt == fBytes.size(); }
    uint8 Peek() const noexcept { return fBytes[fAt]; }
    void Skip() noexcept { ++fAt; }

private:
    const std::vector<uint8>& fBytes;
    size_t fAt = 0;
};

// A list count of the layout: int16, not negative.
bool GetCount(TLayoutReader& in, int64& count, std::string& error, const char* what)
{
    if (!in.Get(2, count, true)) {
        error = std::string("the data ends before the ") + what;
        return false;
    }
    if (count < 0) {
        error = std::string("the ") + what + " is negative";
        return false;
    }
    return true;
}

// Accepts 'rsr\x00' but refuses 'rsr ' and 'RSR\x00'. Once a zero byte is seen only zeros may
// follow, so 'a\x00b\x00' is refused too.
bool CheckExtension(TQRFourCC code, std::string& error)
{
    std::string bytes = RCCodeBytes(code);
    if (bytes[3] != 0) {
        error = "an extension holds at most three characters: " + RCQuoteForSource(bytes, '\'');
        return false;
    }
    bool ended = false;
    for (char c : bytes) {
        if (c == 0) {
            ended = true;
        } else if (ended || (c >= 'A' && c <= 'Z') || uint8(c) <= ' ') {
            error = "an extension is lower-case characters followed by zero bytes: " + RCQuoteForSource(bytes, '\'');
            return false;
        }
    }
    return true;
}

// The list of 'FTYP' as it must be authored; fault is the offset where it goes wrong.
bool ParseFileTypes(const std::vector<uint8>& bytes, std::vector<TFileTypeEntry>& entries, size_t& fault,
                    std::string& error)
{
    // The layout is an int16 entry count, then for each entry a four-byte type, a zero-terminated
    // name, and two counted lists of four-byte codes. One entry named "Resource File" with one
    // type and one extension takes 2 + 4 + 14 + 2 + 4 + 2 + 4 = 32 bytes. The entries are complete
    // only when the answer is true.
    TLayoutReader in(bytes);
    int64 count;
    entries.clear();
    bool good = GetCount(in, count, error, "entry count");
    for (int64 e = 0; good && e < count; ++e) {
        TFileTypeEntry entry;
        int64 value;
        if (!in.Get(4, value, false)) {
            error = "the data ends inside entry " + std::to_string(e + 1);
            good = false;
            break;
        }
        entry.type = TQRFourCC(uint32(value));
        while (!in.AtEnd() && in.Peek() != 0) {
            entry.name += char(in.Peek());
            in.Skip();
        }
        // The loop above stops either at the zero byte or at the end of the data, and only the
        // first is a complete name.
        if (in.AtEnd()) {
            error = "the name of entry " + std::to_string(e + 1) + " has no zero byte";
            good = false;
            break;
        }
        // The reader still stands on the name's zero byte here, so the fault falls on the source
        // line that wrote the name.
        if (entry.name.size() > kMaxTypeNameLength) {
            error = "a file-type name holds at most 31 characters";
            good = false;
            break;
        }
        in.Skip();
        int64 n;
        good = GetCount(in, n, error, "type count");
        for (int64 i = 0; good && i < n; ++i) {
            good = in.Get(4, value, false);
            entry.types.push_back(TQRFourCC(uint32(value)));
        }
        good = good && GetCount(in, n, error, "extension count");
        for (int64 i = 0; good && i < n; ++i) {
            // The offset is taken before the code is read, so the message names the line of the
            // extension itself. The direct return keeps the assignment at the end from moving the
            // fault behind it.
            size_t at = in.At();
            good = in.Get(4, value, false);
            if (good && !CheckExtension(TQRFourCC(uint32(value)), error)) {
                fault = at;
                return false;
            }
            entry.extensions.push_back(TQRFourCC(uint32(value)));
        }
        // GetCount sets its own message but Get sets none, so an empty error here means that the
        // data ran out inside a list of codes.
        if (!good && error.empty())
            error = "the data ends inside entry " + std::to_string(e + 1);
        entries.push_back(entry);
    }
    if (good && !in.AtEnd()) {
        error = "bytes follow the last entry";
        good = false;
    }
    fault = in.At();
    return good;
}

// Types other than the file-type list have no layout to check and pass as they are.
bool CheckLayout(TQRFourCC type, const std::vector<uint8>& bytes, size_t& fault, std::string& error)
{
    if (type != kQRTypeFileTypes)
        return true;
    std::vector<TFileTypeEntry> entries;
    return ParseFileTypes(bytes, entries, fault, error);
}

// Callers leave out empty lists, because EncodeField refuses a keyword without a value.
std::string CodeList(const std::vector<TQRFourCC>& codes)
{
    std::string line = "code";
    for (TQRFourCC code : codes) {
        line += ' ';
        line += RCQuoteForSource(RCCodeBytes(code), '\'');
    }
    line += '\n';
    return line;
}

} // namespace

// The blank after the word is part of the match, so "defined" does not count, nor does "define"
// followed by a tab.
bool RCIsDefineLine(const std::string& line)
{
    size_t at = line.find_first_not_of(" \t");
    return at != std::string::npos && line.compare(at, 7, "define ") == 0;
}

// The value may be a number, a code or a constant defined earlier: after "define A 5", "define B
// A" gives B the value 5. Defining a name again replaces its value.
bool RCDefineConstant(const TRCBody& body, size_t index, TRCConstants& constants, TRCDiagnostics& diagnostics)
{
    std::string native, error;
    std::vector<std::string> words;
    if (!RCNativeLine(body, index, diagnostics, native))
        return false;
    if (RCSplitWords(native, words, error)) {
        int64 value;
        bool isCode;
        if (words.size() != 3 || !IsIdentifier(words[1]))
            error = "write define NAME VALUE";
        else if (ParseValue(words[2], constants, value, isCode, error))
            constants[words[1]] = value;
    }
    // Success is judged by error alone, so each step above must leave a message when it fails.
    if (error.empty())
        return true;
    diagnostics.Error(body.file, body.LineOf(index), error);
    return false;
}

bool RCEncodeFields(const TRCBody& body, TQRFourCC type, TRCConstants& constants, TRCDiagnostics& diagnostics,
                    std::vector<uint8>& bytes)
{
    // Runs parallel to bytes, one source line for each, so that an offset found by the layout
    // check can be turned back into a line.
    std::vector<int32> lineOfByte;
    bytes.clear();
    TFieldWriter out(bytes, lineOfByte);
    // A failed define or conversion has been given diagnostics and leaves error empty. Splitting
    // and encoding put their message into error, which RCEncodeEachLine receives.
    auto encode = [&](size_t i, std::string& error) {
        if (RCIsDefineLine(body.lines[i]))
            return RCDefineConstant(body, i, constants, diagnostics);
        std::string native;
        std::vector<std::string> words;
        if (!RCNativeLine(body, i, diagnostics, native))
            return false;
        out.SetLine(body.LineOf(i));
        return RCSplitWords(native, words, error) && EncodeField(words, constants, out, error);
    };
    if (!RCEncodeEachLine(body, diagnostics, encode))
        return false;
    // The layout can be checked only once the whole body is encoded, since counts and lists may
    // stand on different lines.
    size_t fault = 0;
    std::string error;
    if (CheckLayout(type, bytes, fault, error))
        return true;
    // When the data ends too soon the fault lies one past the last byte, so the last byte's line
    // is named instead. A body that wrote no bytes falls back to its first line.
    int32 line = fault < lineOfByte.size() ? lineOfByte[fault]
                                           : (lineOfByte.empty() ? body.firstLine : lineOfByte.back());
    diagnostics.Error(body.file, line, RCQuoteForSource(RCCodeBytes(type), '\'') + ": " + error);
    return false;
}

// False means that this form cannot express the bytes. For text, "one", zero, "two", zero is
// refused, because the first zero is at 3 and not at the last position, 7.
bool RCRenderFields(TQRFourCC type, const std::vector<uint8>& bytes, std::string& lines)
{
    if (type == kRCTypeText) {
        // Exactly one zero, at the end: anything else is no single C string.
        if (bytes.empty() || std::find(bytes.begin(), bytes.end(), 0) != bytes.end() - 1)
            return false;
        lines = "cstring " + RCQuoteForSource(std::string(bytes.begin(), bytes.end() - 1), '"') + "\n";
        return true;
    }
    std::vector<TFileTypeEntry> entries;
    size_t fault;
    std::string error;
    // Uses the same strict parser as the build, so a list that would be refused there is not
    // rendered as fields.
    if (type != kQRTypeFileTypes || !ParseFileTypes(bytes, entries, fault, error))
        return false;
    lines = "int16 " + std::to_string(entries.size()) + "\n";
    for (const TFileTypeEntry& entry : entries) {
        lines += "\ncode " + RCQuoteForSource(RCCodeBytes(entry.type), '\'') + "\n";
        lines += "cstring " + RCQuoteForSource(entry.name, '"') + "\n";
        // The count is written even when it is 0, since the parser expects it; only the code line
        // is left out.
        lines += "int16 " + std::to_string(entry.types.size()) + "\n";
        if (!entry.types.empty())
            lines += CodeList(entry.types);
        lines += "int16 " + std::to_string(entry.extensions.size()) + "\n";
        if (!entry.extensions.empty())
            lines += CodeList(entry.extensions);
    }
    return true;
}

// The lines are split without conversion to Windows-1252, as only hex digits are accepted. Defines
// are not recognised here. lineOfByte is there only because the writer needs it.
bool RCEncodeHex(const TRCBody& body, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes)
{
    std::vector<int32> lineOfByte;
    bytes.clear();
    TFieldWriter out(bytes, lineOfByte);
    return RCEncodeEachLine(body, diagnostics, [&](size_t i, std::string& error) {
        std::vector<std::string> words;
        return RCSplitWords(body.lines[i], words, error) && PutHexWords(words, 0, out, error);
    });
}

// A full line has 32 bytes in eight groups, which makes 64 digits and 7 blanks. Empty data gives
// no line at all, so the source then consists of its header.
std::string RCRenderHex(const std::vector<uint8>& bytes)
{
    constexpr size_t kBytesPerLine = 32;
    constexpr size_t kBytesPerGroup = 4;
    std::string lines;
    char digits[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The first test keeps a blank from opening a line, since each line start is a group start
        // too.
        if (i % kBytesPerLine != 0 && i % kBytesPerGroup == 0)
            lines += ' ';
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        lines += digits;
        // Ends a full line or the last, shorter one. With exactly 32 bytes both conditions hold at
        // once, and still only one line end is written.
        if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == bytes.size())
            lines += '\n';
    }
    return lines;
}
