// The 'STR#' form: one quoted text a line.
#include "RCForms.h"
#include "RCText.h"

#include "QRFile.h"
#include "QRString.h"

namespace {

constexpr size_t kMaxItems = 32767;  // the count is written as int16
constexpr size_t kMaxItemLength = 255;
constexpr TQRFourCC kTypeStringList = 'STR#';

// The lists whose first items name files and folders: the support folders and the preferences
// file, the start-up notice files in the program's folder, the framework's support folder.
constexpr struct {
    int16 id;
    // How many leading items must be plain file names; items after them are not checked.
    size_t items;
} kFileNameLists[] = {{128, 3}, {10009, 2}, {10014, 1}};

// Takes an item whose escapes are already resolved and converts it in place for storing in the
// resource; FromFileCharset is the way back when a list is rendered. An empty text returns before
// any string object is built.
std::string ToFileCharset(const std::string& native)
{
    if (native.empty())
        return native;
    TQRHeapString text(native.data(), int32(native.size()));
    text.NativeToExternal(text);
    return std::string(text.Buffer(), size_t(text.GetByteLength()));
}

std::string FromFileCharset(const std::string& external)
{
    if (external.empty())
        return external;
    TQRHeapString text(external.data(), int32(external.size()));
    text.ExternalToNative();
    return std::string(text.Buffer(), size_t(text.GetByteLength()));
}

} // namespace

// A false result means the fault is already reported with its line and column. Callers then return
// false with an empty error text, which keeps RCEncodeEachLine from reporting it twice.
bool RCNativeLine(const TRCBody& body, size_t index, TRCDiagnostics& diagnostics, std::string& native)
{
    size_t column = 0;
    if (RCUTF8ToNative(body.lines[index], native, column))
        return true;
    diagnostics.Error(body.file, body.LineOf(index),
                      "column " + std::to_string(column) +
                          ": a character that Windows-1252 cannot hold, or bytes that are not UTF-8");
    return false;
}

// Goes on after a refused line, so one run can report faults from several lines, and returns false
// if any was refused. The index passed to encode counts the skipped blank and comment lines too,
// since it indexes body.lines.
bool RCEncodeEachLine(const TRCBody& body, TRCDiagnostics& diagnostics,
                      const std::function<bool(size_t index, std::string& error)>& encode)
{
    bool good = true;
    for (size_t i = 0; i < body.lines.size(); ++i) {
        if (RCIsBlankOrComment(body.lines[i]))
            continue;
        std::string error;
        if (!encode(i, error)) {
            if (!error.empty())
                diagnostics.Error(body.file, body.LineOf(i), error);
            good = false;
        }
    }
    return good;
}

// Collects all items first and touches bytes only when every line was good, because the count
// stands in front of the items.
bool RCEncodeStrings(const TRCBody& body, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes)
{
    std::vector<std::string> items;
    auto encode = [&](size_t i, std::string& error) {
        std::string native, item;
        if (!RCNativeLine(body, i, diagnostics, native))
            return false;
        // RCEncodeEachLine has skipped the blank lines, so a character is found here and
        // native[at] is a valid access.
        size_t at = native.find_first_not_of(" \t");
        if (native[at] != '"') {
            error = "a string list holds one quoted text a line";
            return false;
        }
        // Moves at past the closing quote, so the next search sees only what follows the text.
        if (!RCParseQuoted(native, at, item, error))
            return false;
        if (native.find_first_not_of(" \t", at) != std::string::npos) {
            error = "nothing may follow the quoted text";
            return false;
        }
        // Counted after the escapes are resolved: \x41 is one byte here, though it takes four in
        // the source.
        if (item.size() > kMaxItemLength) {
            error = "item " + std::to_string(items.size() + 1) + " has " + std::to_string(item.size()) +
                    " bytes; an item holds at most 255";
            return false;
        }
        items.push_back(ToFileCharset(item));
        // The test for equality reports the excess once: item 32768 gives the error, and later
        // items are added without another one while the result is already false.
        if (items.size() == kMaxItems + 1) {
            error = "a string list holds at most 32767 items";
            return false;
        }
        return true;
    };
    if (!RCEncodeEachLine(body, diagnostics, encode))
        return false;
    bytes.clear();
    // The count goes high byte first: 300 items give 0x01 0x2C.
    bytes.push_back(uint8(items.size() >> 8));
    bytes.push_back(uint8(items.size()));
    for (const std::string& item : items) {
        bytes.push_back(uint8(item.size()));
        bytes.insert(bytes.end(), item.begin(), item.end());
    }
    return true;
}

// Returns false unless the bytes are exactly one well-formed list; lines may then hold part of the
// items. RCUnpackSource falls back to the hex form in that case.
bool RCRenderStrings(const std::vector<uint8>& bytes, std::string& lines)
{
    if (bytes.size() < 2)
        return false;
    size_t count = size_t(bytes[0]) << 8 | bytes[1];
    size_t at = 2;
    lines.clear();
    for (size_t i = 0; i < count; ++i) {
        // Both the length byte and the text it announces must lie inside the data. For 00 01 02 48
        // 69 the item starts at 2, and 2 + 1 + 2 = 5 just fits.
        if (at >= bytes.size() || at + 1 + bytes[at] > bytes.size())
            return false;
        std::string item(reinterpret_cast<const char*>(&bytes[at + 1]), bytes[at]);
        lines += RCQuoteForSource(FromFileCharset(item), '"') + "\n";
        at += 1 + bytes[at];
    }
    // Bytes left over after the last item would be lost in the source form, so they refuse it.
    return at == bytes.size();
}

// Works on the encoded bytes, so a list is checked the same way whichever source form it was
// written in.
void RCCheckFileNames(const std::vector<TRCSourceResource>& resources, TRCDiagnostics& diagnostics)
{
    for (const TRCSourceResource& resource : resources) {
        if (resource.type != kTypeStringList)
            continue;
        for (const auto& list : kFileNameLists) {
            if (list.id != resource.id)
                continue;
            const std::vector<uint8>& bytes = resource.bytes;
            // Fewer than two bytes count as an empty list, so its first needed item is reported as
            // missing.
            size_t count = bytes.size() < 2 ? 0 : size_t(bytes[0]) << 8 | bytes[1];
            size_t at = 2;
            for (size_t item = 1; item <= list.items; ++item) {
                // Items stand in order, so when one is missing the later ones are too; one error
                // is enough and the loop ends.
                if (item > count || at >= bytes.size()) {
                    diagnostics.Error(resource.file, resource.line,
                                      RCDescribe(resource) + " needs item " + std::to_string(item) +
                                          ": it names a file or folder");
                    break;
                }
                TQRHeapString name(&bytes[at + 1], bytes[at]);
                if (!QRIsPlainFileName(name))
                    diagnostics.Error(resource.file, resource.line,
                                      RCDescribe(resource) + " item " + std::to_string(item) +
                                          " names a file or folder: it may not be empty, \".\" or \"..\", "
                                          "nor hold '/'");
                at += 1 + bytes[at];
            }
        }
    }
}
