// The source forms of a resource's bytes: each encoder turns the lines of a source into the
// bytes, reporting faults with the source line; each renderer turns bytes back into lines
// that encode to the same bytes, or answers false when the bytes do not fit its form.
#pragma once

#include "RCResource.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

enum class TRCForm { kStrings, kFields, kHex, kTagged, kImage, kCursor, kMenu };

// The lines of one resource's body, as they stand in the source (UTF-8).
struct TRCBody {
    std::string file;
    int32 firstLine = 1;  // the source line of lines[0]
    std::vector<std::string> lines;
    bool endsWithLineEnd = true;  // the last line ends with a line end

    int32 LineOf(size_t index) const noexcept { return firstLine + int32(index); }
};

// Named constants of the fields form, from their definition to the end of the file.
using TRCConstants = std::map<std::string, int64>;

// A source line in Windows-1252; a character that it cannot hold is reported.
bool RCNativeLine(const TRCBody& body, size_t index, TRCDiagnostics& diagnostics, std::string& native);
// Hands every line of the body that is not blank or a comment to encode, which answers false
// with an error text (reported with the line) or with none (already reported).
bool RCEncodeEachLine(const TRCBody& body, TRCDiagnostics& diagnostics,
                      const std::function<bool(size_t index, std::string& error)>& encode);

// 'STR#': one quoted text a line, in order; an int16 count, then each text as a length byte
// and its bytes in the file character set.
bool RCEncodeStrings(const TRCBody& body, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes);
bool RCRenderStrings(const std::vector<uint8>& bytes, std::string& lines);
// The string-list items that the program makes file and folder names of must be plain names:
// not empty, not "." or "..", without a separator.
void RCCheckFileNames(const std::vector<TRCSourceResource>& resources, TRCDiagnostics& diagnostics);

// Typed fields, one kind a line: int8, uint8, int16, uint16, int32, uint32 (each with one or
// more values), code (four-character codes), pstring (a length byte and the text), cstring
// (the text and a zero byte), hex (raw bytes), and define NAME VALUE. Big-endian. A type with
// a known layout ('FTYP') is checked against it.
bool RCEncodeFields(const TRCBody& body, TQRFourCC type, TRCConstants& constants, TRCDiagnostics& diagnostics,
                    std::vector<uint8>& bytes);
// Only for the types with a known layout, and for a 'Text' that holds one C string.
bool RCRenderFields(TQRFourCC type, const std::vector<uint8>& bytes, std::string& lines);
// Texts of the program (its credits): one C string in the fields form.
constexpr TQRFourCC kRCTypeText = 'Text';
// A 'define' line of the fields form, also allowed between resources.
bool RCIsDefineLine(const std::string& line);
bool RCDefineConstant(const TRCBody& body, size_t index, TRCConstants& constants, TRCDiagnostics& diagnostics);

// Raw bytes in hex digits, spaces allowed between bytes.
bool RCEncodeHex(const TRCBody& body, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes);
std::string RCRenderHex(const std::vector<uint8>& bytes);

// The tagged text format, checked with the core's tokenizer and stored as written, but with
// CR LF line ends outside quoted texts and a CR for each line break inside one.
bool RCEncodeTagged(const TRCBody& body, TQRFourCC type, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes);
bool RCRenderTagged(const std::vector<uint8>& bytes, std::string& lines);

// 'MBAR' and 'CMNU' (RCMenus.cpp): a bar's menu ids, a menu's title and items; the command of
// an item starts at an even offset, as the menu reader expects. A menu's own id is the
// resource's.
bool RCEncodeMenu(const TRCBody& body, TQRFourCC type, int16 id, TRCDiagnostics& diagnostics,
                  std::vector<uint8>& bytes);
bool RCRenderMenu(TQRFourCC type, int16 id, const std::vector<uint8>& bytes, std::string& lines);
// Every menu a bar lists exists, and the link list stays below the help items' commands.
void RCCheckMenus(const std::vector<TRCSourceResource>& resources, TRCDiagnostics& diagnostics);

// Part trees hold one 'PCls' record.
bool RCIsPartTreeType(TQRFourCC type) noexcept;
// The form a resource takes when its source names none, and the form unpack tries first.
TRCForm RCDefaultForm(TQRFourCC type) noexcept;
const char* RCFormName(TRCForm form) noexcept;
