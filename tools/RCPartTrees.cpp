// Part trees: the source text prepared for storing, its 'PCls' blocks checked field by field
// (mode A), and, when the framework registers every class it names, read and written through
// the registry (mode B).
#include "RCPartTrees.h"

#include "GWAlertService.h"
#include "GWPartRegistry.h"
#include "VLApplication.h"
#include "QRException.h"
#include "QRStream.h"
#include "QRToken.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr TQRFourCC kTagPartRecord = 'PCls';
constexpr TQRFourCC kTagRegistryName = 'ClsN';
constexpr TQRFourCC kTagExtension = 'PExt';
constexpr TQRFourCC kTagClassName = 'RClN';
constexpr TQRFourCC kTagChild = 'Chld';
constexpr TQRFourCC kTagChildrenRead = 'CInN';
constexpr TQRFourCC kTagVersion = 'PVrs';

// The part classes of the framework's windows and controls and of the program, which their
// own work registers; each removes its names from here as it lands.
constexpr const char* kClassesToCome[] = {
    // The visual part editor.
    "TVLImageDropOnPart", "TVLPartPalette",
    "TVLPartPaletteScrollPart",
};

// The prepared text, with the source line of each of its lines.
struct TPrepared {
    // Offsets kept by the checks count in this text, not in the source, which may have had other
    // lengths and more lines.
    std::string text;
    // Runs parallel to sourceLines: entry k is where prepared line k begins, in rising order, and
    // the same entry there is its line in the source.
    std::vector<size_t> lineStarts;
    std::vector<int32> sourceLines;

    int32 LineOf(size_t offset) const
    {
        // Finds the first line that starts after the offset; the one before it holds the offset.
        // With starts 0, 12 and 30, offset 15 gives index 2, so entry 1 is used, and offset 12
        // gives the same. There must be at least one line.
        size_t index = size_t(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
        return sourceLines[index ? index - 1 : 0];
    }
};

bool IsDelimiter(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A 'PIDT' or 'WinL' value written 'abcd' becomes its decimal int32.
std::string WithDecimalCodes(const std::string& line)
{
    std::string out;
    // The state starts afresh for each line, so a string is taken to end on the line where it
    // began.
    bool inString = false, escaped = false;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Strings and delimiters are copied character by character, so a tag name inside a string
        // is never taken for a tag. After a backslash the next character is passed over, so an
        // escaped quote does not end the string.
        if (inString || c == '"' || IsDelimiter(c)) {
            if (escaped)
                escaped = false;
            else if (inString && c == '\\')
                escaped = true;
            else if (c == '"')
                inString = !inString;
            out += c;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && !IsDelimiter(line[end]) && line[end] != '"')
            ++end;
        const std::string word = line.substr(i, end - i);
        out += word;
        i = end;
        if (word != "PIDT" && word != "WinL")
            continue;
        size_t value = i;
        while (value < line.size() && (line[value] == ' ' || line[value] == '\t'))
            ++value;
        // The code must be an apostrophe, four bytes without an apostrophe, another apostrophe,
        // and then a delimiter or the line's end. The length is tested first because the other
        // tests index up to value + 5. Any other spelling is copied unchanged by the next turns.
        const bool quotedCode = value + 6 <= line.size() && line[value] == '\'' && line[value + 5] == '\'' &&
                                line.find('\'', value + 1) == value + 5 &&
                                (value + 6 == line.size() || IsDelimiter(line[value + 6]));
        if (!quotedCode)
            continue;
        uint32 code = 0;
        // The first character becomes the highest byte: 'abcd' is 0x61626364, written 1633837924.
        // A first byte of 128 or more gives a negative number, as the value is an int32.
        for (size_t k = 1; k <= 4; ++k)
            code = code << 8 | uint8(line[value + k]);
        out += line.substr(i, value - i) + std::to_string(int32(code));
        i = value + 6;
    }
    return out;
}

// Lines of comments dropped, codes in decimal; lines end with CR LF as they did.
TPrepared Prepare(const std::string& text, const std::function<int32(size_t)>& lineOf)
{
    TPrepared prepared;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        size_t first = line.find_first_not_of(" \t");
        // Only a '#' that comes first on its line, after blanks at most, makes a comment; empty
        // lines are kept.
        if (first == std::string::npos || line[first] != '#') {
            prepared.lineStarts.push_back(prepared.text.size());
            // lineOf wants the offset in the original text, while the start stored above is the
            // one in the prepared text. The two part ways after the first dropped comment or
            // rewritten code.
            prepared.sourceLines.push_back(lineOf(start));
            prepared.text += WithDecimalCodes(line);
            if (end < text.size())
                prepared.text += "\r\n";
        }
        // At the last line this passes the text's size and so ends the loop.
        start = end + 2;
    }
    return prepared;
}

// One field of a block: its tag, and its value token or its block of fields.
struct TField {
    // Either value or fields is filled, as isBlock tells; offset is a place in the prepared text,
    // good for finding the source line.
    TQRFourCC tag = 0;
    size_t offset = 0;
    bool isBlock = false;
    std::string value;
    std::vector<TField> fields;
};

// The block after its '{', up to its '}'; the structure check has already seen it balanced.
void ParseBlock(TQRStream& stream, std::vector<TField>& fields)
{
    TQRTokenBuffer token;
    for (;;) {
        // Each turn takes a tag and then its value or block. A failed read ends the block quietly,
        // just as a '}' does.
        if (TokenReadNext(stream, token, true) != kQRNoError || TokenIsBlockEnd(token))
            return;
        TField field;
        field.tag = TokenTag(token);
        field.offset = size_t(stream.GetPosition()) - 1;
        if (TokenReadNext(stream, token, true) != kQRNoError)
            return;
        // A string that holds a brace still begins with its quote here, so only a bare brace opens
        // a nested block.
        if (token[0] == '{' && token[1] == 0) {
            field.isBlock = true;
            ParseBlock(stream, field.fields);
        } else {
            field.value = token;
        }
        fields.push_back(std::move(field));
    }
}

std::string Unquoted(const std::string& token)
{
    if (token.size() < 2 || token.front() != '"')
        return token;
    std::string out;
    // Runs between the outer quotes and drops the backslash before an escaped character, so "A\"B"
    // gives A"B. A token without a leading quote has been returned as it is.
    for (size_t i = 1; i + 1 < token.size(); ++i) {
        if (token[i] == '\\' && i + 2 < token.size())
            ++i;
        out += token[i];
    }
    return out;
}

// Mode A over the blocks of one tree.
class TTreeCheck {
public:
    TTreeCheck(const TRCBody& body, const TPrepared& text, TRCDiagnostics& diagnostics)
        : fBody(body), fText(text), fDiagnostics(diagnostics)
    {
    }

    // The fields of one 'PCls' block; offset is where the block stands.
    void CheckPartRecord(const std::vector<TField>& fields, size_t offset)
    {
        size_t i = 0;
        // Takes the next field only if it has this tag and a plain value; otherwise i stays, so
        // the call shows where the expected order broke.
        auto next = [&](TQRFourCC tag) {
            if (i < fields.size() && fields[i].tag == tag && !fields[i].isBlock)
                return &fields[i++];
            return static_cast<const TField*>(nullptr);
        };
        const TField* registryName = next(kTagRegistryName);
        // The result is ignored: without a 'PExt' nothing is taken and 'RClN' is looked for at the
        // same place.
        next(kTagExtension);
        const TField* className = next(kTagClassName);
        if (!registryName || !className) {
            // Blames the field that stands where the missing one should be, or the block itself
            // when there is no such field.
            size_t at = registryName ? i : 0;
            Fail(at < fields.size() ? fields[at].offset : offset,
                 "a 'PCls' block holds 'ClsN', 'PExt', 'RClN' and the part's record, in this order");
            return;
        }
        if (registryName->value.front() != '"' || className->value.front() != '"') {
            Fail(registryName->offset, "'ClsN' and 'RClN' take a quoted class name");
            return;
        }
        if (i >= fields.size() || !fields[i].isBlock) {
            Fail(i < fields.size() ? fields[i].offset : className->offset,
                 "the part's record must follow 'RClN' at once");
            return;
        }
        const TField& record = fields[i];
        // Unlike the failures above this does not return, so the record and its children are still
        // checked and one run can report several errors.
        if (i + 1 < fields.size())
            Fail(fields[i + 1].offset, "nothing may follow the part's record in its 'PCls' block");
        // Only the 'ClsN' name is looked up in the registry; 'RClN' is checked for its place and
        // its quotes.
        CheckClass(Unquoted(registryName->value), registryName->offset, record);
        // CheckChild calls back into CheckPartRecord, so the whole tree is walked from the
        // outermost record down.
        for (const TField& field : record.fields)
            if (field.tag == kTagChild)
                CheckChild(field);
    }

    bool AllRegistered() const noexcept { return fAllRegistered; }
    bool Failed() const noexcept { return fFailed; }

private:
    void Fail(size_t offset, const std::string& message)
    {
        // Only reports and remembers; leaving the check is up to the caller.
        fDiagnostics.Error(fBody.file, fText.LineOf(offset), message);
        fFailed = true;
    }

    void CheckClass(const std::string& name, size_t offset, const TField& record)
    {
        bool node = false;
        bool toCome = false;
        // Asked first for a registration that reads from a stream, then for any at all, so that a
        // class that exists but cannot be read gets its own message.
        if (TGWPartRegistrar* registrar = TGWPartRegistry::Find(name.c_str(), true)) {
            node = registrar->MakesNode();
        } else if (TGWPartRegistry::Find(name.c_str(), false)) {
            Fail(offset, "no registration of " + name + " reads from a part stream");
            return;
        } else if (RCIsClassToCome(name)) {
            // No error, but from here on the tree cannot go through the registry, and it will be
            // stored as prepared text.
            toCome = true;
            fAllRegistered = false;
        } else {
            Fail(offset, name + " is not a registered part class, nor one still to come");
            return;
        }
        bool childrenRead = false, children = false, versioned = false;
        for (const TField& field : record.fields) {
            childrenRead = childrenRead || (field.tag == kTagChildrenRead && field.value == "1");
            children = children || field.tag == kTagChild;
            versioned = versioned || (field.tag == kTagVersion && !field.value.empty() && field.value != "0");
        }
        // For a registered class the registrar knows whether it makes a node. For a class to come
        // nobody can tell yet, so the check below accepts any sign that settles the question, a
        // 'Chld' block included.
        if (node && !childrenRead)
            Fail(record.offset, "the record of the node " + name + " must hold 'CInN 1'");
        if (toCome && !childrenRead && !children && !versioned)
            Fail(record.offset, name + " may be a node: its record must hold 'CInN 1' or a 'PVrs' other than 0, "
                                       "or reading looks for children after it");
    }

    void CheckChild(const TField& child)
    {
        // The count is tested before the first field is used, since a block may be empty.
        if (!child.isBlock || child.fields.size() != 1 || child.fields[0].tag != kTagPartRecord ||
            !child.fields[0].isBlock) {
            Fail(child.offset, "a 'Chld' block holds one 'PCls' record");
            return;
        }
        CheckPartRecord(child.fields[0].fields, child.fields[0].offset);
    }

    // These three are references, so the objects given to the constructor must outlive the check.
    const TRCBody& fBody;
    const TPrepared& fText;
    TRCDiagnostics& fDiagnostics;
    bool fAllRegistered = true;
    bool fFailed = false;
};

// Mode B: each part the registry makes, with where its record starts and the registration
// that made it.
struct TMadePart {
    // A counted pointer, so that the part can still be asked for its unread fields after the read
    // is over.
    TQRCountedPtr<TGWLeafPart> part;
    size_t offset;
    bool substitute;
};

class TRecordingReader final : public TGWPartReader {
public:
    explicit TRecordingReader(std::vector<TMadePart>& made) : fMade(made) {}

    void CreatePart(TQRStream& stream) override
    {
        // Taken before the inherited call, which moves the stream on.
        size_t offset = size_t(stream.GetPosition());
        TGWPartRegistrar* registrar = TGWPartRegistry::Find(GetRegistryName(), true);
        TGWPartReader::CreatePart(stream);
        // Nothing is recorded when the registry made no part. The substitute flag is kept because
        // ReadAndWrite does not hold unread fields against such a part.
        if (fPart)
            fMade.push_back({fPart, offset, registrar && registrar->IsSubstitute()});
    }

private:
    std::vector<TMadePart>& fMade;
};

// The compiler shows no alert: what the registry would show is its error.
class TSilentAlerts final : public TGWAlertService {
public:
    // Replaces the alert service for its own lifetime and puts the earlier one back in the
    // destructor, so the swap ends on every way out of the scope.
    TSilentAlerts() : fPrevious(&GWAlertService()) { GWSetAlertService(this); }
    ~TSilentAlerts() override { GWSetAlertService(fPrevious); }
    int32 ErrorAlert(int16, int32, const TQRString&, const TQRString&, const TQRString&) override { return 0; }

private:
    TGWAlertService* fPrevious;
};

std::string CodeText(int32 code)
{
    char text[16];
    // The cast shows negative codes as their 32 bits: -1 is 0xFFFFFFFF. That takes ten characters
    // and the end mark, within the sixteen.
    std::snprintf(text, sizeof text, "0x%08X", uint32(code));
    return text;
}

// The tags of the kept text: the first word of each of its lines.
std::string KeptTags(const TQRString& chunks)
{
    std::string text(chunks.Buffer(), size_t(chunks.GetByteLength()));
    std::string tags;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Two kept lines "AAAA 1" and "BBBB 2" give "AAAA, BBBB"; a line without a blank is taken
        // whole.
        if (!line.empty())
            tags += (tags.empty() ? "" : ", ") + line.substr(0, line.find(' '));
        start = end + 2;
    }
    return tags;
}

bool ReadAndWrite(const TRCBody& body, const TPrepared& text, TRCDiagnostics& diagnostics, std::vector<uint8>& bytes)
{
    // Declared before the factory, whose readers hold a reference to it, so it is destroyed after
    // the factory.
    std::vector<TMadePart> made;
    TSilentAlerts silent;
    TGWReaderFactoryScope factory([&] { return std::make_unique<TRecordingReader>(made); });
    TQRMemoryStream stream;
    stream.InitOnBuffer(text.text.data(), int32(text.text.size()), kQRStreamRead);
    TQRCountedPtr<TGWLeafPart> tree;
    try {
        TGWPartRegistry::ReadPart(stream, tree);
    } catch (const TQRException& e) {
        // The last token read, where the value that failed stands.
        size_t at = size_t(std::max(stream.GetPosition(), 1)) - 1;
        // Steps back over blanks and line ends, so the error names the line of the token and not
        // the one after it.
        while (at > 0 && IsDelimiter(text.text[at]))
            --at;
        diagnostics.Error(body.file, text.LineOf(at), "the framework cannot read the tree here (" + CodeText(e.GetCode()) + ")");
        return false;
    }
    bool good = bool(tree);
    if (!tree)
        diagnostics.Error(body.file, text.LineOf(0), "the framework reads no part from the tree");
    for (const TMadePart& m : made) {
        // Fields that a part keeps as unknown were not understood by its class, which is an error
        // in a source. Parts from a substitute registration are left out of this.
        if (m.substitute || m.part->GetUnknownChunks().IsEmpty())
            continue;
        diagnostics.Error(body.file, text.LineOf(m.offset),
                          std::string(m.part->GetClassName()) + " does not read " + KeptTags(m.part->GetUnknownChunks()));
        good = false;
    }
    if (good) {
        // What gets stored is the tree as the framework writes it, not the source's own text. On
        // failure bytes stays untouched.
        TQRMemoryStream out;
        TokenSetDefaultState(out);
        TGWPartRegistry::WritePart(out, *tree.Get());
        bytes.assign(out.GetData(), out.GetData() + out.GetPosition());
    }
    // Done for a refused tree as well, after the loop and the writing have finished with the
    // parts.
    if (tree)
        tree->Detach();
    return good;
}

void RegisterOnce()
{
    // The initializer of a static local runs on the first call only, so both public functions can
    // call this freely without registering twice.
    static const bool registered = [] {
        RegisterFrameworkParts();
        RegisterProgramParts();
        return true;
    }();
    (void)registered;
}

} // namespace

bool RCIsClassToCome(const std::string& name)
{
    // Upper and lower case count as equal here.
    return std::any_of(std::begin(kClassesToCome), std::end(kClassesToCome),
                       [&](const char* c) { return TQRString255(c).EqualsIgnoreCase(TQRString255(name.c_str())); });
}

std::vector<std::string> RCRegisteredClassesToCome()
{
    RegisterOnce();
    std::vector<std::string> names;
    // Collects names that stand in the list although the registry already has them; the result is
    // empty while the list is up to date.
    for (const char* name : kClassesToCome)
        if (TGWPartRegistry::Find(name, false))
            names.emplace_back(name);
    return names;
}

bool RCCompilePartTree(const TRCBody& body, const std::string& text, const std::function<int32(size_t)>& lineOf,
                       TRCDiagnostics& diagnostics, std::vector<uint8>& bytes)
{
    // Must come first: the class checks below ask the registry, and a missing registration would
    // look like an unknown class.
    RegisterOnce();
    const TPrepared prepared = Prepare(text, lineOf);
    TQRMemoryStream stream;
    stream.InitOnBuffer(prepared.text.data(), int32(prepared.text.size()), kQRStreamRead);
    TQRTokenBuffer token;
    std::vector<TField> fields;
    // The structure check saw one 'PCls' record: its tag, then its block.
    TokenReadNext(stream, token, true);
    // Taken between the tag and its brace, so an error about the whole record points to the tag.
    // The second read then consumes the brace, since ParseBlock starts after it.
    size_t offset = size_t(stream.GetPosition()) - 1;
    TokenReadNext(stream, token, true);
    ParseBlock(stream, fields);
    TTreeCheck check(body, prepared, diagnostics);
    check.CheckPartRecord(fields, offset);
    // The tree goes to the framework only after its fields have passed, as these errors name the
    // exact rule that was broken.
    if (check.Failed())
        return false;
    if (check.AllRegistered())
        return ReadAndWrite(body, prepared, diagnostics, bytes);
    // With a class to come in the tree the framework cannot read it, so the prepared text itself
    // is the resource.
    bytes.assign(prepared.text.begin(), prepared.text.end());
    return true;
}
