// Texts of the resource compiler: sources are UTF-8 and resources hold Windows-1252, so every
// text crosses that boundary here, with the escapes of the source form and of the listing.
#pragma once

#include "QRTypes.h"

#include <string>
#include <vector>

// A source file's lines without their line ends (LF, or CR LF).
struct TRCLines {
    std::vector<std::string> lines;
    // The last line ends with a line end (an empty text has none).
    bool endsWithLineEnd = false;
};
TRCLines RCSplitLines(const std::string& text);

// UTF-8 to Windows-1252. On failure column is the 1-based byte column of the first character
// that has no Windows-1252 form (or is not UTF-8).
bool RCUTF8ToNative(const std::string& utf8, std::string& native, size_t& column);
// Windows-1252 to UTF-8; false when a byte has no Unicode form (0x81, 0x8D, 0x8F, 0x90, 0x9D).
bool RCNativeToUTF8(const std::string& native, std::string& utf8);

// A quoted text of native bytes starting at text[pos], which is the quote. Escapes: \\, \r
// (CR), \t (TAB), \xHH (the byte HH), and a backslash before the quote. A control byte other
// than TAB must be escaped. On success pos is just past the closing quote.
bool RCParseQuoted(const std::string& text, size_t& pos, std::string& out, std::string& error);
// The source form of native bytes between quote characters, in UTF-8: the escapes above for
// the backslash, the quote, control bytes, DEL and bytes without a Unicode form.
std::string RCQuoteForSource(const std::string& native, char quote);
// The listing's form: every byte outside 0x20-0x7E, the quote and the backslash as \xHH.
std::string RCQuoteForList(const std::string& bytes, char quote);

// A four-character code's bytes, high byte first.
std::string RCCodeBytes(TQRFourCC code);
TQRFourCC RCCodeFromBytes(const std::string& bytes);
// A type in the listing's form between ' quotes.
std::string RCTypeText(TQRFourCC type);

// Decimal or 0x-hex integer with an optional sign; false for anything else or overflow.
bool RCParseInteger(const std::string& text, int64& value);

// Space-separated words of a line, with quoted texts kept whole (quotes included).
// A quote left open ends the line; error then names it.
bool RCSplitWords(const std::string& line, std::vector<std::string>& words, std::string& error);

bool RCIsBlankOrComment(const std::string& line);
