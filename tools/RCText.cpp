/*
 * Splits source text into lines and words, converts it between UTF-8 and Windows-1252, and reads
 * and writes quoted texts, type codes and integers. Reading runs from lines through conversion to
 * native bytes and then to RCParseQuoted, which resolves escapes; RCQuoteForSource goes the other
 * way and ends in UTF-8. The parsers return false on bad input, and those with an error argument
 * leave the message there for the caller to report. The functions share no state beyond their
 * arguments.
 */
#include "RCText.h"

#include "QRCodePage.h"
#include "QRString.h"

#include <cstdio>

// The text a CR LF b gives two lines and endsWithLineEnd false; a text ending in LF gets no empty
// line after it. A CR is dropped only directly before an LF, otherwise it stays in the line.
TRCLines RCSplitLines(const std::string& text)
{
    TRCLines result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        bool ended = end != std::string::npos;
        if (!ended)
            end = text.size();
        size_t cut = end;
        if (ended && cut > start && text[cut - 1] == '\r')
            --cut;
        result.lines.push_back(text.substr(start, cut - start));
        result.endsWithLineEnd = ended;
        start = end + 1;
    }
    return result;
}

namespace {

// The byte count of the UTF-8 sequence led by b (1 for a byte that leads none).
size_t SequenceLength(uint8 b) noexcept
{
    if (b >= 0xF0 && b < 0xF8)
        return 4;
    // Bytes from 0xF8 up get here as well and lead no sequence, hence the second test.
    if (b >= 0xE0)
        return b < 0xF0 ? 3 : 1;
    if (b >= 0xC0)
        return 2;
    return 1;
}

bool ToNative(const char* utf8, size_t length, std::string& native)
{
    TQRHeapString converted;
    if (!QRUTF8ToNative(utf8, int32(length), converted))
        return false;
    native.assign(converted.Buffer(), size_t(converted.GetByteLength()));
    return true;
}

// Returns -1 for a character that is no hex digit, which callers test before using the value.
int32 HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void AppendHexEscape(std::string& out, uint8 b)
{
    // Four characters, such as \x0A, and the closing zero.
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", b);
    out += text;
}

} // namespace

// Converts the whole text at once and looks at single characters only after a failure, to find the
// column. That is set only on failure.
bool RCUTF8ToNative(const std::string& utf8, std::string& native, size_t& column)
{
    if (utf8.empty()) {
        native.clear();
        return true;
    }
    if (ToNative(utf8.data(), utf8.size(), native))
        return true;
    // Find the culprit one character at a time.
    std::string one;
    for (size_t at = 0; at < utf8.size();) {
        size_t n = SequenceLength(uint8(utf8[at]));
        // The length is tested first, so a sequence cut off by the end of the text is not read
        // past it. After two ASCII letters, a character without a native form gives column 3.
        if (at + n > utf8.size() || !ToNative(utf8.data() + at, n, one)) {
            column = at + 1;
            return false;
        }
        at += n;
    }
    // Reached when every character converts alone but the whole text did not; the line is still
    // refused.
    column = 1;
    return false;
}

bool RCNativeToUTF8(const std::string& native, std::string& utf8)
{
    utf8.clear();
    if (native.empty())
        return true;
    TQRHeapString in(native.data(), int32(native.size()));
    TQRHeapString out;
    if (!QRNativeToUTF8(in, out))
        return false;
    utf8.assign(out.Buffer(), size_t(out.GetByteLength()));
    return true;
}

// Only the quote that opened the text closes it or can be escaped in it, so \' is an unknown
// escape between double quotes. On failure pos is unchanged and out may hold the part read so far.
bool RCParseQuoted(const std::string& text, size_t& pos, std::string& out, std::string& error)
{
    const char quote = text[pos];
    out.clear();
    for (size_t at = pos + 1; at < text.size(); ++at) {
        char c = text[at];
        if (c == quote) {
            pos = at + 1;
            return true;
        }
        if (c == '\\') {
            // A backslash as the last character leaves the text unclosed, so it gets that error.
            if (++at == text.size())
                break;
            char e = text[at];
            if (e == '\\' || e == quote) {
                out += e;
            } else if (e == 'r') {
                out += '\r';
            } else if (e == 't') {
                out += '\t';
            } else if (e == 'x') {
                // A digit past the end counts as -1, so a short \x is refused without reading
                // beyond the text.
                int32 high = at + 1 < text.size() ? HexDigit(text[at + 1]) : -1;
                int32 low = at + 2 < text.size() ? HexDigit(text[at + 2]) : -1;
                if (high < 0 || low < 0) {
                    error = "\\x needs two hex digits";
                    return false;
                }
                // For \x4A this is 4 * 16 + 10 = 74. Exactly two digits are taken; a hex digit
                // after them is ordinary text.
                out += char(high << 4 | low);
                at += 2;
            } else {
                error = std::string("unknown escape \\") + e;
                return false;
            }
            continue;
        }
        uint8 b = uint8(c);
        if ((b < 0x20 && c != '\t') || b == 0x7F) {
            error = "a control character must be written as an escape";
            return false;
        }
        out += c;
    }
    error = std::string("the text has no closing ") + quote;
    return false;
}

// What this writes, RCParseQuoted reads back after conversion to native. LF has no short escape
// and becomes \x0A, while 0xE9 becomes the two UTF-8 bytes of é.
std::string RCQuoteForSource(const std::string& native, char quote)
{
    std::string out(1, quote);
    for (char c : native) {
        uint8 b = uint8(c);
        if (c == '\\' || c == quote) {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (b < 0x20 || b == 0x7F || (b >= 0x80 && QRNativeToUnicode(b) < 0)) {
            AppendHexEscape(out, b);
        } else if (b < 0x80) {
            out += c;
        } else {
            std::string utf8;
            // Bytes without a Unicode form were escaped above, so this one has a form to convert
            // to.
            RCNativeToUTF8(std::string(1, c), utf8);
            out += utf8;
        }
    }
    out += quote;
    return out;
}

std::string RCQuoteForList(const std::string& bytes, char quote)
{
    std::string out(1, quote);
    for (char c : bytes) {
        uint8 b = uint8(c);
        if (b < 0x20 || b > 0x7E || c == quote || c == '\\')
            AppendHexEscape(out, b);
        else
            out += c;
    }
    out += quote;
    return out;
}

std::string RCCodeBytes(TQRFourCC code)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char(uint32(code) >> (24 - 8 * i));
    return bytes;
}

// Missing bytes count as zero and bytes after the fourth are ignored: "AB" gives 0x41420000.
TQRFourCC RCCodeFromBytes(const std::string& bytes)
{
    uint32 code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = code << 8 | (i < bytes.size() ? uint8(bytes[i]) : 0);
    return TQRFourCC(code);
}

std::string RCTypeText(TQRFourCC type)
{
    return RCQuoteForList(RCCodeBytes(type), '\'');
}

// Accepts magnitudes up to 0xFFFFFFFF with either sign; -0x10 gives -16. A leading zero does not
// mean octal, so 010 is 10. On failure value is unchanged.
bool RCParseInteger(const std::string& text, int64& value)
{
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int32 base = 10;
    // Needs a digit after the prefix: a bare 0x is read as decimal and fails at the x.
    if (text.size() - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    if (at == text.size())
        return false;
    uint64 magnitude = 0;
    for (; at < text.size(); ++at) {
        int32 digit = HexDigit(text[at]);
        if (digit < 0 || digit >= base)
            return false;
        magnitude = magnitude * uint64(base) + uint64(digit);
        // Tested after each digit, so the magnitude stays far below the range of uint64 and cannot
        // wrap.
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    value = negative ? -int64(magnitude) : int64(magnitude);
    return true;
}

bool RCSplitWords(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    words.clear();
    size_t at = 0;
    while (at < line.size()) {
        char c = line[at];
        if (c == ' ' || c == '\t') {
            ++at;
            continue;
        }
        size_t start = at;
        if (c == '"' || c == '\'') {
            std::string ignored;
            // Only finds the end of the text and checks its escapes; the word is stored raw, so
            // callers parse it again. A quote within a bare word has no special meaning.
            if (!RCParseQuoted(line, at, ignored, error))
                return false;
            if (at < line.size() && line[at] != ' ' && line[at] != '\t') {
                error = "a space must follow a quoted text";
                return false;
            }
        } else {
            while (at < line.size() && line[at] != ' ' && line[at] != '\t')
                ++at;
        }
        words.push_back(line.substr(start, at - start));
    }
    return true;
}

bool RCIsBlankOrComment(const std::string& line)
{
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}
