// The tagged text form. Sources are checked twice: a line pass converts line ends and knows
// where strings and comments stand, then the core's tokenizer reads the converted text as
// every reader of the format will, and its structure is checked token by token.
#include "RCForms.h"
#include "RCPartTrees.h"
#include "RCText.h"

#include "QRException.h"
#include "QRStream.h"
#include "QRToken.h"

#include <algorithm>

namespace {

// Resources of these types are compiled by RCCompilePartTree after the checks; other types keep
// the converted text as their bytes.
constexpr TQRFourCC kPartTreeTypes[] = {'Wind', 'Dlog', 'Node'};
constexpr TQRFourCC kPartRecordTag = 'PCls';
constexpr size_t kLongQuotedToken = 255;

// CR and LF count as control bytes, so a CR left within a source line is refused. The cast matters
// where char is signed: bytes from 0x80 up would otherwise be negative and pass for control bytes.
bool IsControl(char c) noexcept
{
    uint8 b = uint8(c);
    return (b < 0x20 && c != '\t') || b == 0x7F;
}

bool IsDelimiter(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The converted text, with the offset where each source line starts in it.
struct TConverted {
    std::string text;
    // Ascending, one entry a source line, the first being 0. LineIndexOf relies on this to find a
    // line by binary search.
    std::vector<size_t> lineStarts;

    // Finds the last line starting at or before the offset. With starts 0, 5 and 9, offset 6 gives
    // index 1, and offset 5, the start itself, also gives 1. At least one line must have been
    // converted, or the subtraction would wrap.
    size_t LineIndexOf(size_t offset) const
    {
        return size_t(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin()) - 1;
    }
};

// Line ends become CR LF outside quoted texts and CR inside them; comments must stand on
// lines of their own; control bytes other than TAB are refused.
bool Convert(const TRCBody& body, TRCDiagnostics& diagnostics, TConverted& out)
{
    // The string state lives outside the line loop because a quoted text may run over several
    // lines. Only the escape state is reset at a line end.
    bool inString = false, escaped = false;
    size_t stringLine = 0, stringLength = 0;
    for (size_t i = 0; i < body.lines.size(); ++i) {
        std::string line;
        // Stops at the first fault, unlike RCEncodeEachLine: whether later lines are inside a
        // string depends on the lines before them.
        if (!RCNativeLine(body, i, diagnostics, line))
            return false;
        out.lineStarts.push_back(out.text.size());
        bool tokenSeen = false;
        for (size_t j = 0; j < line.size(); ++j) {
            char c = line[j];
            if (inString && !escaped && c == '"') {
                inString = false;
                // The warning names the line of the opening quote, which may be far above the
                // closing one.
                if (stringLength > kLongQuotedToken)
                    diagnostics.Warning(body.file, body.LineOf(stringLine),
                                        "a quoted text of " + std::to_string(stringLength) +
                                            " characters: only fields read as quoted text keep more than 255");
            } else if (inString) {
                if (IsControl(c)) {
                    diagnostics.Error(body.file, body.LineOf(i), "a control character inside a quoted text");
                    return false;
                }
                // A backslash escapes the next character only if it is not escaped itself. So in
                // \\" the second backslash ends the escape and the quote closes the text.
                escaped = !escaped && c == '\\';
                // An escape pair counts as one character: a\"b has length 3.
                stringLength += escaped ? 0 : 1;
            } else if (c == '#') {
                if (tokenSeen) {
                    diagnostics.Error(body.file, body.LineOf(i), "a comment must stand on a line of its own");
                    return false;
                }
                // The rest of the line is copied unexamined, so a quote in a comment does not open
                // a string.
                out.text.append(line, j, std::string::npos);
                break;
            } else if (IsControl(c)) {
                diagnostics.Error(body.file, body.LineOf(i), "a control character outside a quoted text");
                return false;
            } else if (c == '"') {
                inString = true;
                stringLine = i;
                stringLength = 0;
            }
            // Also runs for characters inside a string and for its closing quote, so a '#' after a
            // text that ends on this line is refused as well.
            tokenSeen = tokenSeen || !IsDelimiter(c);
            out.text += c;
        }
        // The line end belongs to the text: it is stored as one CR, counts as one character and
        // uses up a backslash standing at the end of the line.
        if (inString) {
            out.text += '\r';
            ++stringLength;
            escaped = false;
        } else if (i + 1 < body.lines.size() || body.endsWithLineEnd) {
            // A last line without a line end gets none here either; Walk then refuses the ending.
            out.text += "\r\n";
        }
    }
    if (inString) {
        diagnostics.Error(body.file, body.LineOf(stringLine), "the quoted text has no closing quote");
        return false;
    }
    return true;
}

// Reads the converted text with the core's tokenizer: one record, balanced braces, a value
// after every field tag, comments never between a tag and its value, and a space or line
// end after every bare value.
class TStructureCheck {
public:
    // Keeps references only, so the body, the converted text and the diagnostics must outlive the
    // check.
    TStructureCheck(const TRCBody& body, const TConverted& text, TRCDiagnostics& diagnostics)
        : fBody(body), fText(text), fDiagnostics(diagnostics)
    {
    }

    // The tokenizer can also fail by throwing; the catch turns that into an error at fTokenStart,
    // which Walk sets before each token.
    bool Run(bool partTree)
    {
        TQRMemoryStream stream;
        stream.InitOnBuffer(fText.text.data(), int32(fText.text.size()), kQRStreamRead);
        try {
            return Walk(stream, partTree);
        } catch (const TQRException& e) {
            return Fail(fTokenStart, e.GetCode() == kQRErrEndOfData ? "the text ends inside a token"
                                                                    : "the tokenizer refuses the text here");
        }
    }

private:
    bool Fail(size_t offset, const std::string& message)
    {
        fDiagnostics.Error(fBody.file, fBody.LineOf(fText.LineIndexOf(offset)), message);
        return false;
    }

    // Skips delimiters and comments; true when a comment was skipped.
    bool SkipSpace(TQRStream& stream, bool& atEnd)
    {
        bool comment = false;
        char c;
        // Stays true unless a character that belongs to a token is found; that character is put
        // back for the tokenizer.
        atEnd = true;
        while (stream.ReadChar(c)) {
            if (c == '#') {
                comment = true;
                // Takes the comment's line end along. When the data ends within the comment, the
                // outer read fails too and atEnd remains true.
                while (stream.ReadChar(c) && c != '\r' && c != '\n') {
                }
                continue;
            }
            if (!IsDelimiter(c)) {
                stream.UnreadChar(c);
                atEnd = false;
                break;
            }
        }
        return comment;
    }

    // Inside a record expectTag alternates between tag and value. For PCls { Name "x" } the first
    // word sets haveRecordTag, '{' makes the depth 1, Name clears expectTag, "x" sets it again,
    // and '}' returns to depth 0 with one record counted.
    bool Walk(TQRStream& stream, bool partTree)
    {
        int32 depth = 0;
        int32 records = 0;
        bool haveRecordTag = false;
        bool expectTag = true;
        for (;;) {
            bool atEnd;
            bool comment = SkipSpace(stream, atEnd);
            // Taken after the skipping, so that errors name the token's own line and not that of a
            // comment before it.
            fTokenStart = size_t(stream.GetPosition());
            if (atEnd)
                break;
            // Applies to a '{' that is a field's value too, since the test comes before the token
            // is read. Between the record's tag and its '{' the depth is 0 and a comment may
            // stand.
            if (comment && depth > 0 && !expectTag)
                return Fail(fTokenStart, "a comment stands between a field's tag and its value");
            TQRTokenBuffer token;
            if (TokenReadNext(stream, token, true) != kQRNoError)
                return Fail(fTokenStart, token[0] == '"' ? "the quoted text has no closing quote"
                                                         : "the text ends inside a token");
            char first = token[0];
            // A quoted token keeps its opening quote as first character, so the text "{" is not
            // mistaken for a brace.
            bool isOpen = first == '{' && token[1] == 0;
            bool isClose = first == '}' && token[1] == 0;
            if (first == 0)
                return Fail(fTokenStart, "binary blocks ('$') are not allowed");
            if (depth == 0) {
                if (isClose)
                    return Fail(fTokenStart, "a '}' without its '{'");
                // Tested before anything that could start another record, because haveRecordTag
                // stays set after the first one closes.
                if (records > 0)
                    return Fail(fTokenStart, "only one record may stand at the top level (a tagged body runs "
                                             "to the end of its file)");
                if (isOpen) {
                    if (!haveRecordTag)
                        return Fail(fTokenStart, "a record starts with its tag");
                    depth = 1;
                    expectTag = true;
                    continue;
                }
                if (haveRecordTag || first == '"')
                    return Fail(fTokenStart, "a record is its tag followed by '{'");
                if (partTree && TokenTag(token) != kPartRecordTag)
                    return Fail(fTokenStart, "a part tree is one 'PCls' record");
                haveRecordTag = true;
                continue;
            }
            if (isOpen) {
                if (expectTag)
                    return Fail(fTokenStart, "a '{' stands where a field's tag is expected");
                // An opened block is the value of its tag. Its contents start with a tag, and
                // after its '}' another tag is due, so expectTag is true on both sides.
                if (++depth > kTokenMaxReadDepth)
                    return Fail(fTokenStart, "blocks nest more than 256 deep");
                expectTag = true;
            } else if (isClose) {
                // An empty block passes, since expectTag is true right after '{'.
                if (!expectTag)
                    return Fail(fTokenStart, "the field before this '}' has no value");
                if (--depth == 0)
                    ++records;
            } else if (expectTag) {
                if (first == '"')
                    return Fail(fTokenStart, "a field's tag is a word, not a quoted text");
                expectTag = false;
            } else {
                expectTag = true;
                char next;
                // Looks one character ahead and puts it back: 12 followed directly by '}' is
                // refused, while a quoted text may touch the brace. At the end of the data there
                // is nothing to look at, and the checks after the loop decide.
                if (first != '"' && stream.ReadChar(next)) {
                    stream.UnreadChar(next);
                    if (!IsDelimiter(next))
                        return Fail(fTokenStart, "a space or a line end must follow a value");
                }
            }
        }
        size_t end = fText.text.size();
        // Points at the last character, since an offset at the very end would lie past the text.
        if (depth > 0)
            return Fail(end ? end - 1 : 0, "the text ends with " + std::to_string(depth) + " block(s) open");
        if (records == 0)
            return Fail(end ? end - 1 : 0, "the text holds no record");
        // The length test keeps end - 3 from wrapping. An extra blank line after the closing brace
        // fails here as well.
        if (end < 3 || fText.text.compare(end - 3, 3, "}\r\n") != 0)
            return Fail(end - 1, "the text must end with '}' and a line end");
        return true;
    }

    const TRCBody& fBody;
    const TConverted& fText;
    TRCDiagnostics& fDiagnostics;
    // Offset in the converted text of the token being read; shared by Walk and the catch in Run.
    size_t fTokenStart = 0;
};

} // namespace

bool RCIsPartTreeType(TQRFourCC type) noexcept
{
    return std::find(std::begin(kPartTreeTypes), std::end(kPartTreeTypes), type) != std::end(kPartTreeTypes);
}

// Convert must come first: the structure check and the part tree compiler both work on its text
// and report through its line table. The bytes are set only after both checks pass.
bool RCEncodeTagged(const TRCBody& body, TQRFourCC type, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes)
{
    TConverted text;
    if (!Convert(body, diagnostics, text))
        return false;
    if (text.text.empty()) {
        diagnostics.Error(body.file, body.firstLine, "the text holds no record");
        return false;
    }
    if (!TStructureCheck(body, text, diagnostics).Run(RCIsPartTreeType(type)))
        return false;
    if (RCIsPartTreeType(type)) {
        // Turns an offset in the converted text back into a source line for the compiler's errors.
        auto lineOf = [&](size_t offset) { return body.LineOf(text.LineIndexOf(offset)); };
        return RCCompilePartTree(body, text.text, lineOf, diagnostics, bytes);
    }
    // Stored as converted, comments included, so RCRenderTagged can bring them back.
    bytes.assign(text.text.begin(), text.text.end());
    return true;
}

// Undoes Convert's line ends: CR LF outside strings and CR inside them become LF. Returns false
// when a byte has no Unicode form.
bool RCRenderTagged(const std::vector<uint8>& bytes, std::string& lines)
{
    std::string native;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = char(bytes[i]);
        if (inString) {
            if (!escaped && c == '"')
                inString = false;
            escaped = !escaped && c == '\\';
            native += c == '\r' ? '\n' : c;
        } else if (c == '#') {
            // Copies the comment whole, so a quote in it does not change the string state. The
            // step back lets the loop's own increment land on the line end, which is then
            // converted as usual.
            while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
                native += char(bytes[i++]);
            --i;
        } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            native += '\n';
            ++i;
        } else {
            inString = c == '"';
            native += c;
        }
    }
    return RCNativeToUTF8(native, lines);
}
