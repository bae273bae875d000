/*
 * Reads source text into resources and writes header lines in the same syntax. RCParseSource walks
 * the lines, has ParseHeader read each header, gathers the lines below it as the body and passes
 * them to the encoder for the resource's form. One set of constants serves the whole text, so it
 * carries over from one body to the next. A bad header or body is reported and its resource left
 * out, and parsing goes on at the next header, so one run can report several errors.
 */
#include "RCImages.h"
#include "RCSource.h"
#include "RCText.h"

#include "QRCachedResource.h"
#include "QRColorIcon.h"
#include "QRCursor.h"
#include "QRFileTypeList.h"
#include "QRImageData.h"
#include "QRMenuBase.h"
#include "QRResourceFile.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace {

constexpr const char* kHeaderKeyword = "resource";
constexpr std::string_view kUTF8ByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kMaxNameLength = 255;

struct TFormName {
    TRCForm form;
    const char* name;
};
// Used in both directions: ParseHeader looks up a form by its word, and RCFormName the word by its
// form. A form left out here could not be named in a header and would be written as an empty word.
constexpr TFormName kFormNames[] = {
    {TRCForm::kStrings, "strings"},
    {TRCForm::kFields, "fields"},
    {TRCForm::kHex, "hex"},
    {TRCForm::kTagged, "tagged"},
    {TRCForm::kImage, "image"},
    {TRCForm::kCursor, "cursor"},
    {TRCForm::kMenu, "menu"},
};

struct TAttributeName {
    uint8 bit;
    const char* name;
};
// The order here is also the order in which RCHeaderLine writes the words.
constexpr TAttributeName kAttributeNames[] = {
    {kQRResPreload, "preload"},
    {kQRResProtected, "protected"},
    {kQRAttributePurgeable, "purgeable"},
};

// The keyword must start in the first column and be followed by a space, a tab or the line's end.
// An indented "resource" or a line starting with "resources" is therefore ordinary body text.
bool IsHeaderLine(const std::string& line)
{
    size_t n = std::char_traits<char>::length(kHeaderKeyword);
    return line.compare(0, n, kHeaderKeyword) == 0 && (line.size() == n || line[n] == ' ' || line[n] == '\t');
}

bool ParseHeader(const std::vector<std::string>& words, TRCResource& resource, TRCForm& form, std::string& error)
{
    if (words.size() < 3) {
        error = "write resource 'TYPE' ID followed by its options";
        return false;
    }
    std::string type;
    size_t at = 0;
    if (words[1][0] != '\'') {
        error = "the type is four characters in ' quotes";
        return false;
    }
    if (!RCParseQuoted(words[1], at, type, error))
        return false;
    if (type.size() != 4) {
        error = "a type has exactly four bytes (write other bytes as \\xHH)";
        return false;
    }
    resource.type = RCCodeFromBytes(type);
    int64 id;
    // The range is checked on the 64-bit value before it is narrowed; otherwise 40000 would turn
    // into -25536.
    if (!RCParseInteger(words[2], id) || id < -32768 || id > 32767) {
        error = "the id is a number from -32768 to 32767";
        return false;
    }
    resource.id = int16(id);
    // The type's usual form holds unless an option below names another.
    form = RCDefaultForm(resource.type);
    bool formGiven = false;
    // Options may come in any order. Each word is tried as an attribute, then as a form, and last
    // as "name" or "attributes", which take the next word as their value.
    for (size_t w = 3; w < words.size(); ++w) {
        const std::string& word = words[w];
        bool known = false;
        for (const TAttributeName& attribute : kAttributeNames)
            if (word == attribute.name) {
                resource.attributes |= attribute.bit;
                known = true;
            }
        for (const TFormName& name : kFormNames)
            if (word == name.name) {
                // A second form is refused even if it repeats the first.
                if (formGiven) {
                    error = "more than one form is named";
                    return false;
                }
                form = name.form;
                formGiven = known = true;
            }
        if (known)
            continue;
        // This also stops a "name" or "attributes" that ends the line, so the step to the next
        // word below stays in range.
        if (w + 1 == words.size() || (word != "name" && word != "attributes")) {
            error = "unknown option " + word;
            return false;
        }
        const std::string& value = words[++w];
        if (word == "name") {
            at = 0;
            // If the opening quote is missing, RCParseQuoted is not called and error is still
            // empty, so the message ends without a colon and a reason. This relies on error being
            // empty on entry.
            if (value[0] != '"' || !RCParseQuoted(value, at, resource.name, error)) {
                error = "the name is a text in \" quotes" + (error.empty() ? "" : ": " + error);
                return false;
            }
            if (resource.name.size() > kMaxNameLength) {
                error = "the name has " + std::to_string(resource.name.size()) + " bytes; a name holds at most 255";
                return false;
            }
            resource.named = true;
            continue;
        }
        int64 bits;
        if (!RCParseInteger(value, bits) || bits < 0 || bits > 255) {
            error = "attributes are a number from 0 to 255";
            return false;
        }
        // AddResource sets this bit itself for the save. A value such as 0x03 is refused because
        // it contains 0x02.
        if (bits & kQRResChanged) {
            error = "the changed bit (0x02) is never stored";
            return false;
        }
        // The number is merged with the attribute words, so both may stand in one header.
        resource.attributes |= uint8(bits);
    }
    return true;
}

// Hands the body to the encoder for its form. The encoders get the diagnostics to report into; the
// caller only learns from false that the resource must be dropped.
bool Encode(const TRCBody& body, TRCForm form, TQRFourCC type, int16 id, TRCConstants& constants,
            TRCDiagnostics& diagnostics, std::vector<uint8>& bytes)
{
    switch (form) {
    case TRCForm::kStrings:
        return RCEncodeStrings(body, diagnostics, bytes);
    case TRCForm::kFields:
        return RCEncodeFields(body, type, constants, diagnostics, bytes);
    case TRCForm::kHex:
        return RCEncodeHex(body, diagnostics, bytes);
    case TRCForm::kTagged:
        return RCEncodeTagged(body, type, diagnostics, bytes);
    case TRCForm::kImage:
        return RCEncodeImage(body, type, diagnostics, bytes);
    case TRCForm::kCursor:
        return RCEncodeCursor(body, diagnostics, bytes);
    case TRCForm::kMenu:
        return RCEncodeMenu(body, type, id, diagnostics, bytes);
    }
    return false;
}

} // namespace

constexpr TQRFourCC kRCTypeBody = 'Body';

// The form used when a header names none. Hex is the fallback, so a resource of any type can be
// written without special support.
TRCForm RCDefaultForm(TQRFourCC type) noexcept
{
    if (type == kQRTypeStringList)
        return TRCForm::kStrings;
    if (type == kQRTypeFileTypes || type == kRCTypeText)
        return TRCForm::kFields;
    // Skins are tagged text as well.
    if (RCIsPartTreeType(type) || type == kRCTypeBody)
        return TRCForm::kTagged;
    if (type == kQRTypeUIImage || type == kQRTypeColorIcon)
        return TRCForm::kImage;
    if (type == kQRTypeCursor)
        return TRCForm::kCursor;
    if (type == kQRTypeMenuBar || type == kQRTypeMenu)
        return TRCForm::kMenu;
    return TRCForm::kHex;
}

const char* RCFormName(TRCForm form) noexcept
{
    for (const TFormName& name : kFormNames)
        if (name.form == form)
            return name.name;
    return "";
}

void RCParseSource(const std::string& file, const std::string& text, TRCDiagnostics& diagnostics,
                   std::vector<TRCSourceResource>& resources)
{
    // Editors may begin a UTF-8 file with a byte-order mark; it is no part of the text.
    const bool marked = text.starts_with(kUTF8ByteOrderMark);
    TRCLines split = RCSplitLines(marked ? text.substr(kUTF8ByteOrderMark.size()) : text);
    const std::vector<std::string>& lines = split.lines;
    TRCBody whole{file, 1, lines, split.endsWithLineEnd};
    TRCConstants constants;
    for (size_t i = 0; i < lines.size();) {
        // Only lines ahead of the first header reach these three checks: once a header is found,
        // every line up to the next one is taken below as its body, blank lines and comments
        // included.
        if (RCIsBlankOrComment(lines[i])) {
            ++i;
            continue;
        }
        if (RCIsDefineLine(lines[i])) {
            RCDefineConstant(whole, i, constants, diagnostics);
            ++i;
            continue;
        }
        if (!IsHeaderLine(lines[i])) {
            diagnostics.Error(file, whole.LineOf(i), "expected a line 'resource 'TYPE' ID ...'");
            ++i;
            continue;
        }
        TRCSourceResource resource;
        resource.file = file;
        resource.line = whole.LineOf(i);
        TRCForm form = TRCForm::kHex;
        std::string native, error;
        std::vector<std::string> words;
        // The steps run in order and stop at the first failure. RCNativeLine gets the diagnostics
        // itself, while a failure in splitting or parsing leaves its text in error and is reported
        // here.
        bool good = RCNativeLine(whole, i, diagnostics, native);
        if (good && !(RCSplitWords(native, words, error) && ParseHeader(words, resource, form, error))) {
            diagnostics.Error(file, resource.line, error);
            good = false;
        }
        size_t end = i + 1;
        // A tagged body runs to the end of the text, so that a line in it starting with "resource"
        // stays text. A tagged resource must therefore be the last one in its file.
        if (good && form == TRCForm::kTagged)
            end = lines.size();
        // This also runs after a bad header, so its body is skipped and does not cause a string of
        // further errors.
        while (end < lines.size() && !IsHeaderLine(lines[end]))
            ++end;
        if (good) {
            std::vector<std::string> bodyLines(lines.begin() + std::ptrdiff_t(i + 1),
                                               lines.begin() + std::ptrdiff_t(end));
            TRCBody body{file, whole.LineOf(i + 1), std::move(bodyLines), end < lines.size() || split.endsWithLineEnd};
            if (Encode(body, form, resource.type, resource.id, constants, diagnostics, resource.bytes))
                resources.push_back(std::move(resource));
        }
        i = end;
    }
}

// Builds a header that ParseHeader can split again: type and id first, then the name, attributes
// and form.
std::string RCHeaderLine(const TRCResource& resource, TRCForm form)
{
    std::string line = std::string(kHeaderKeyword) + " " + RCQuoteForSource(RCCodeBytes(resource.type), '\'') + " " +
                       std::to_string(resource.id);
    if (resource.named)
        line += " name " + RCQuoteForSource(resource.name, '"');
    // Bits that have a word are cleared as they are written. What remains is given as one number,
    // so a leftover 0x01 becomes "attributes 0x01" and no bit is lost.
    uint8 rest = resource.attributes;
    for (const TAttributeName& attribute : kAttributeNames)
        if (rest & attribute.bit) {
            line += std::string(" ") + attribute.name;
            rest = uint8(rest & ~attribute.bit);
        }
    if (rest) {
        char bits[8];
        std::snprintf(bits, sizeof bits, "0x%02X", rest);
        line += std::string(" attributes ") + bits;
    }
    // The form is written even where it is the type's default, so the line does not depend on
    // RCDefaultForm.
    return line + " " + RCFormName(form);
}
