// The menu form of 'MBAR' and 'CMNU' resources, and the checks that tie menu bars, menus and
// the link list together.
//
//   'MBAR':  menus ID...                      (the menus in bar order; several lines add up)
//   'CMNU':  title "TEXT"                     (first; the menu's id is the resource's)
//            item "TEXT" [key COMBO] [command N] [icon N] [mark N] [style N]
//            separator
//            submenu "TEXT" ID [icon N] [style N]
//
// A command key is Control with a character from ' ' to '_' (letters in either case),
// optionally with Shift and Alt: ctrl+Q, ctrl+shift+S, ctrl+alt+shift+X.
#include "RCForms.h"
#include "RCText.h"

#include "QRMenuBase.h"
#include "QRResourceFile.h"
#include "QRStream.h"
#include "VLMenuEditor.h"

#include <algorithm>

#include <map>
#include <set>

namespace {

// In an item's key byte this value means that the item opens a sub-menu, whose menu id then stands
// in the mark byte.
constexpr uint8 kSubmenuKey = 27;
constexpr uint8 kFirstKeyChar = 32;
constexpr uint8 kLastKeyChar = 95;
// The key byte falls into four groups of 64, each starting at the first key character: plain from
// 32, shift from 96, alt from 160, and both from 224, where the last group runs past 255 and goes
// on from 0.
constexpr uint8 kShiftKeyOffset = 64;
constexpr uint8 kAltKeyOffset = 128;
// These bytes lie between the two-byte menu id and the title, so the title's length byte is at
// offset 14.
constexpr size_t kHeaderUnusedBytes = 12;
// A stored text starts with one length byte, which can count no further.
constexpr size_t kMaxTextLength = 255;
// The links' commands stop where the help items' start.
constexpr int16 kLinkStrings = 10011;
constexpr size_t kMaxLinks = 29;

// Writes the highest byte first. A negative value goes out in two's complement cut to the width:
// -2 in two bytes is FF FE.
void PutInt(std::vector<uint8>& bytes, int64 value, int32 width)
{
    for (int32 shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.push_back(uint8(uint64(value) >> shift));
}

// Reverses PutInt. Nothing here checks the range, so callers make sure that at + width bytes
// exist. With the sign asked for, FF FE reads as 65534, has its top bit set, and becomes 65534 -
// 65536 = -2. The width must stay below 8, or the shift would be as wide as the type.
int64 GetInt(const std::vector<uint8>& bytes, size_t at, int32 width, bool isSigned)
{
    uint64 value = 0;
    for (int32 i = 0; i < width; ++i)
        value = value << 8 | bytes[at + size_t(i)];
    if (isSigned && (value >> (width * 8 - 1)) & 1)
        return int64(value) - (int64(1) << (width * 8));
    return int64(value);
}

// Both bounds are allowed values. A number outside them has already been put in value when false
// comes back, so callers use value only after true.
bool ParseNumber(const std::string& word, int64 low, int64 high, int64& value, std::string& error)
{
    if (RCParseInteger(word, value) && value >= low && value <= high)
        return true;
    error = word + " is not a number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
}

bool ParseText(const std::string& word, std::string& text, std::string& error)
{
    // The word still carries its quotes here. The length is measured after the quoted form is
    // resolved, in bytes and not in characters.
    size_t at = 0;
    if (word.empty() || word[0] != '"') {
        error = "a menu text is a quoted text";
        return false;
    }
    if (!RCParseQuoted(word, at, text, error))
        return false;
    if (text.empty() || text.size() > kMaxTextLength) {
        error = "a menu text holds 1 to 255 bytes";
        return false;
    }
    return true;
}

// "ctrl+Q" and its kin to the command key byte.
bool ParseKey(const std::string& combo, uint8& key, std::string& error)
{
    // Set first so that the plain refusals below share one message; it is still set when the key
    // is good, so callers must go by the result and not by the text.
    error = "a command key is ctrl, then shift or alt, then a character from ' ' to '_': " + combo;
    if (combo.size() < 6 || combo.compare(0, 5, "ctrl+") != 0)
        return false;
    // The last character is the key and whatever stands between it and "ctrl+" is the modifiers:
    // "ctrl+shift+S" has 12 characters, so 6 are taken from position 5, "shift+". A plus sign can
    // thus be the key itself, as in "ctrl++".
    std::string modifiers = combo.substr(5, combo.size() - 6);
    uint8 c = uint8(combo.back());
    if (c >= 'a' && c <= 'z')
        c = uint8(c - 'a' + 'A');
    if (c < kFirstKeyChar || c > kLastKeyChar || c == ' ')
        return false;
    // Summed in a wider type because alt with shift can pass 255; the cast below then wraps it. X
    // with both is 88 + 192 = 280, stored as 24.
    uint32 value = c;
    if (modifiers == "shift+")
        value += kShiftKeyOffset;
    else if (modifiers == "alt+")
        value += kAltKeyOffset;
    else if (modifiers == "alt+shift+" || modifiers == "shift+alt+")
        value += kAltKeyOffset + kShiftKeyOffset;
    else if (!modifiers.empty())
        return false;
    key = uint8(value);
    // Wrapping makes one combination collide with the sub-menu mark: '[' with alt and shift is 91
    // + 192 = 283, which is stored as 27.
    if (key == kSubmenuKey) {
        error = combo + " would mark a sub-menu";
        return false;
    }
    return true;
}

std::string KeyText(uint8 key)
{
    static const char* const kPrefixes[] = {"ctrl+", "ctrl+shift+", "ctrl+alt+", "ctrl+alt+shift+"};
    // Undoes the sum of ParseKey. Byte 147 less 32 is 115; 115 / 64 picks group 1, shift, and its
    // low six bits, 51, plus 32 give 83, 'S'. The mask brings wrapped bytes back: 24 - 32 becomes
    // 248, group 3, and the low bits 56 give 88, 'X'. The prefixes must therefore stay in the
    // order of the offsets.
    uint8 group = uint8((key - kFirstKeyChar) & 0xFF) / kShiftKeyOffset;
    std::string text = kPrefixes[group];
    text.push_back(char(((key - kFirstKeyChar) & 0x3F) + kFirstKeyChar));
    return text;
}

// The named options after an item's text: each a name and a value.
bool ParseOptions(const std::vector<std::string>& words, size_t from, std::map<std::string, std::string>& options,
                  std::string& error)
{
    // Words are taken in pairs, so an odd word at the end is a name without its value. Names are
    // not judged here; EncodeItem refuses those that nobody took.
    for (size_t w = from; w < words.size(); w += 2) {
        if (w + 1 == words.size()) {
            error = "option " + words[w] + " has no value";
            return false;
        }
        if (!options.emplace(words[w], words[w + 1]).second) {
            error = "option " + words[w] + " is given twice";
            return false;
        }
    }
    return true;
}

bool ByteOption(std::map<std::string, std::string>& options, const char* name, uint8& value, std::string& error)
{
    // A missing option leaves value as it was, which is 0 for a new item. One that is read is
    // erased from the map, since whatever remains there at the end counts as unknown.
    auto it = options.find(name);
    if (it == options.end())
        return true;
    int64 number = 0;
    if (!ParseNumber(it->second, 0, 255, number, error))
        return false;
    value = uint8(number);
    options.erase(it);
    return true;
}

struct TMenuItem {
    std::string text;
    uint8 icon = 0, key = 0, mark = 0, style = 0;
    int32 command = 0;
};

bool EncodeItem(const std::vector<std::string>& words, TMenuItem& item, std::string& error)
{
    const std::string& verb = words[0];
    if (verb == "separator") {
        // A separator is stored as the text "-" with every other field 0. An item line with that
        // text and no options gives the same bytes, and so comes back as a separator.
        item.text.assign(1, '-');
        if (words.size() != 1)
            error = "a separator takes no options";
        return words.size() == 1;
    }
    if (words.size() < 2 || !ParseText(words[1], item.text, error))
        return false;
    std::map<std::string, std::string> options;
    size_t from = 2;
    if (verb == "submenu") {
        int64 id = 0;
        // The id has to fit the mark byte, and 0 is refused. The message replaces the one from
        // ParseNumber, as it also covers a missing word.
        if (words.size() < 3 || !ParseNumber(words[2], 1, 255, id, error)) {
            error = "a submenu names its menu's id, 1 to 255";
            return false;
        }
        item.key = kSubmenuKey;
        item.mark = uint8(id);
        from = 3;
    }
    // Icon and style are open to both kinds of line. For a submenu, key, mark and command are
    // never taken from the map and end as unknown options below, because key and mark already
    // carry the link to the menu.
    if (!ParseOptions(words, from, options, error) || !ByteOption(options, "icon", item.icon, error) ||
        !ByteOption(options, "style", item.style, error))
        return false;
    if (verb == "item") {
        if (!ByteOption(options, "mark", item.mark, error))
            return false;
        if (auto it = options.find("key"); it != options.end()) {
            if (!ParseKey(it->second, item.key, error))
                return false;
            options.erase(it);
        }
        if (auto it = options.find("command"); it != options.end()) {
            int64 command = 0;
            if (!ParseNumber(it->second, INT32_MIN, INT32_MAX, command, error))
                return false;
            item.command = int32(command);
            options.erase(it);
        }
    }
    // The map is sorted by name, so with several leftovers the alphabetically first is reported,
    // not the first one written.
    if (!options.empty()) {
        error = "unknown option " + options.begin()->first;
        return false;
    }
    return true;
}

bool EncodeMenuBar(const TRCBody& body, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes)
{
    std::vector<int16> ids;
    auto encode = [&](size_t i, std::string& error) {
        std::string native;
        std::vector<std::string> words;
        if (!RCNativeLine(body, i, diagnostics, native) || !RCSplitWords(native, words, error))
            return false;
        if (words.empty() || words[0] != "menus" || words.size() < 2) {
            error = "a menu bar lists its menus: menus ID...";
            return false;
        }
        for (size_t w = 1; w < words.size(); ++w) {
            int64 id = 0;
            if (!ParseNumber(words[w], -32768, 32767, id, error))
                return false;
            ids.push_back(int16(id));
        }
        return true;
    };
    if (!RCEncodeEachLine(body, diagnostics, encode))
        return false;
    // The layout is a two-byte count and then two bytes for each id: "menus 1 -2" becomes 00 02 00
    // 01 FF FE.
    bytes.clear();
    PutInt(bytes, int64(ids.size()), 2);
    for (int16 id : ids)
        PutInt(bytes, id, 2);
    return true;
}

bool EncodeMenu(const TRCBody& body, int16 id, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes)
{
    bool titled = false;
    std::string title;
    std::vector<TMenuItem> items;
    // Lines are only gathered here; the record is built after all of them have been accepted, so
    // bytes is left alone when a line fails.
    auto encode = [&](size_t i, std::string& error) {
        std::string native;
        std::vector<std::string> words;
        if (!RCNativeLine(body, i, diagnostics, native) || !RCSplitWords(native, words, error))
            return false;
        if (words.empty())
            return true;
        if (words[0] == "title") {
            // Looking at the items as well as the flag catches a title that follows an item, even
            // when it is the first title.
            if (titled || !items.empty()) {
                error = "the title comes once, before the items";
                return false;
            }
            titled = true;
            if (words.size() != 2) {
                error = "write title \"TEXT\"";
                return false;
            }
            size_t at = 0;
            // Parsed here and not by ParseText, which refuses an empty text; a title has only the
            // upper limit.
            return words[1][0] == '"' && RCParseQuoted(words[1], at, title, error) && title.size() <= kMaxTextLength;
        }
        if (words[0] != "item" && words[0] != "separator" && words[0] != "submenu") {
            error = "a menu holds title, item, separator and submenu lines";
            return false;
        }
        TMenuItem item;
        if (!EncodeItem(words, item, error))
            return false;
        items.push_back(item);
        return true;
    };
    if (!RCEncodeEachLine(body, diagnostics, encode))
        return false;
    // A body of items alone gets this far. No single line is to blame, so the error goes to the
    // body's first line.
    if (!titled) {
        diagnostics.Error(body.file, body.firstLine, "a menu needs its title");
        return false;
    }
    // Enable flags stay 0: the framework's menu bars take their states from the commands.
    TVLMenuRecord record;
    record.menuID = id;
    record.enabled = false;
    record.title.AssignBytes(title.data(), int32(title.size()));
    for (const TMenuItem& item : items) {
        TVLMenuItemRecord stored;
        stored.text.AssignBytes(item.text.data(), int32(item.text.size()));
        stored.icon = item.icon;
        stored.key = item.key;
        stored.mark = item.mark;
        stored.style = item.style;
        stored.command = item.command;
        stored.enabled = false;
        record.items.Append(stored);
    }
    TQRResourceStream stream;
    VLEncodeMenu(record, kQRTypeMenu, stream);
    // The position after encoding is the length of the menu, so exactly that many bytes are taken.
    bytes.assign(stream.GetData(), stream.GetData() + stream.GetPosition());
    return true;
}

bool RenderMenuBar(const std::vector<uint8>& bytes, std::string& lines)
{
    if (bytes.size() < 2)
        return false;
    size_t count = size_t(GetInt(bytes, 0, 2, false));
    // The size must match the count exactly. An empty bar is refused too, because the source form
    // has no menus line without an id.
    if (bytes.size() != 2 + 2 * count || count == 0)
        return false;
    lines.clear();
    lines += "menus";
    for (size_t i = 0; i < count; ++i) {
        lines += ' ';
        lines += std::to_string(GetInt(bytes, 2 + 2 * i, 2, true));
    }
    lines += "\n";
    return true;
}

bool RenderMenu(const std::vector<uint8>& bytes, std::string& lines)
{
    const size_t header = 2 + kHeaderUnusedBytes;
    // Two bytes beyond the header are the least a menu can have: the length of an empty title and
    // the terminator.
    if (bytes.size() < header + 2)
        return false;
    size_t at = header;
    // Reads a length byte and its text, then moves at past both. It fails before touching bytes
    // that lie beyond the end, and leaves at where it was.
    auto text = [&](std::string& out) {
        if (at >= bytes.size() || at + 1 + bytes[at] > bytes.size())
            return false;
        out.assign(reinterpret_cast<const char*>(&bytes[at + 1]), bytes[at]);
        at += 1 + bytes[at];
        return true;
    };
    std::string title;
    if (!text(title))
        return false;
    lines.clear();
    lines += "title " + RCQuoteForSource(title, '"') + "\n";
    // Each turn reads one item; a zero where the next text's length would stand ends the list.
    // Running out of bytes first gives false, with lines partly filled, so callers must not use
    // lines then.
    for (;;) {
        if (at >= bytes.size())
            return false;
        // The encoder's length rule leaves up to two zero bytes after the terminator.
        if (bytes[at] == 0)
            return bytes.size() - at <= 3 && std::all_of(bytes.begin() + ptrdiff_t(at), bytes.end(),
                                                          [](uint8 b) { return b == 0; });
        TMenuItem item;
        if (!text(item.text) || at + 4 > bytes.size())
            return false;
        item.icon = bytes[at];
        item.key = bytes[at + 1];
        item.mark = bytes[at + 2];
        item.style = bytes[at + 3];
        at += 4;
        // The command starts at an even offset from the start of the resource. After the title
        // "File" the first item is at 19; the text "Close" ends at 25 and its four bytes at 29, so
        // one byte is skipped and the command is at 30.
        if (at & 1)
            ++at;
        if (at + 4 > bytes.size())
            return false;
        item.command = int32(GetInt(bytes, at, 4, true));
        at += 4;
        std::string extra;
        // Zero is what the encoder stores for an option that is not given, so only other values
        // are written out.
        if (item.icon)
            extra += " icon " + std::to_string(item.icon);
        if (item.style)
            extra += " style " + std::to_string(item.style);
        // Only an item with nothing else set may become a separator line, which has no place for
        // options; "-" with an icon, for instance, is written as an item.
        if (item.text == "-" && item.key == 0 && item.mark == 0 && item.command == 0 && extra.empty()) {
            lines += "separator\n";
        } else if (item.key == kSubmenuKey) {
            lines += "submenu " + RCQuoteForSource(item.text, '"') + " " + std::to_string(item.mark) + extra + "\n";
        } else {
            lines += "item " + RCQuoteForSource(item.text, '"');
            if (item.key)
                lines += " key " + KeyText(item.key);
            if (item.command)
                lines += " command " + std::to_string(item.command);
            if (item.mark)
                lines += " mark " + std::to_string(item.mark);
            lines += extra + "\n";
        }
    }
}

} // namespace

bool RCEncodeMenu(const TRCBody& body, TQRFourCC type, int16 id, TRCDiagnostics& diagnostics,
                  std::vector<uint8>& bytes)
{
    if (type == kQRTypeMenuBar)
        return EncodeMenuBar(body, diagnostics, bytes);
    if (type == kQRTypeMenu)
        return EncodeMenu(body, id, diagnostics, bytes);
    // The error points to the line just above the body, since the form itself is wrong and not a
    // line in it.
    diagnostics.Error(body.file, body.firstLine - 1, "the menu form is for 'MBAR' and 'CMNU'");
    return false;
}

bool RCRenderMenu(TQRFourCC type, int16 id, const std::vector<uint8>& bytes, std::string& lines)
{
    if (type == kQRTypeMenuBar)
        return RenderMenuBar(bytes, lines);
    // The source form gives the menu the resource's id.
    return type == kQRTypeMenu && bytes.size() >= 2 && GetInt(bytes, 0, 2, true) == id &&
           RenderMenu(bytes, lines);
}

void RCCheckMenus(const std::vector<TRCSourceResource>& resources, TRCDiagnostics& diagnostics)
{
    // All menus are collected before a bar is looked at, so a bar may come before its menus in the
    // list.
    std::set<int16> menus;
    for (const TRCSourceResource& resource : resources)
        if (resource.type == kQRTypeMenu)
            menus.insert(resource.id);
    auto need = [&](const TRCSourceResource& resource, int64 id, const char* what) {
        if (!menus.count(int16(id)))
            diagnostics.Error(resource.file, resource.line,
                              RCDescribe(resource) + " " + what + " 'CMNU' " + std::to_string(id) + ", which is missing");
    };
    for (const TRCSourceResource& resource : resources) {
        const std::vector<uint8>& bytes = resource.bytes;
        if (resource.type == kQRTypeMenuBar && bytes.size() >= 2) {
            size_t count = size_t(GetInt(bytes, 0, 2, false));
            // Id i takes the bytes 2 + 2i and 3 + 2i. The second condition ends the loop at the
            // last whole id when the count claims more than the bytes hold.
            for (size_t i = 0; i < count && 4 + 2 * i <= bytes.size(); ++i)
                need(resource, GetInt(bytes, 2 + 2 * i, 2, true), "lists");
        } else if (resource.type == kQRTypeStringList && resource.id == kLinkStrings && bytes.size() >= 2 &&
                   size_t(GetInt(bytes, 0, 2, false)) > kMaxLinks) {
            // The first two bytes of the list are its count: 29 passes, 30 is an error.
            diagnostics.Error(resource.file, resource.line,
                              RCDescribe(resource) + " holds more than 29 links: their commands would reach the help items'");
        }
    }
}
