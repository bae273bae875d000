/*
 * Keeps lists of file types, each with a name, a creator and its extensions, reads them from a
 * stream or resource, and looks them up by type or extension. Look-ups scan in list order, so the
 * first entry that fits wins. One global list, made on first request, serves both the resolver
 * installed with it and the test for dialog types. That test also steers FindMatching on other
 * lists, so its result depends on what the global list holds at the time.
 */
#include "QRFileTypeList.h"

#include "QRException.h"
#include "QRFile.h"
#include "QRResourceChain.h"
#include "QRStream.h"

#include <memory>

namespace {

// The most bytes taken for a name, its ending zero included. A name of 33 non-zero bytes has no
// zero, and the next field is read straight after it.
constexpr uint32 kNameBytesRead = 33;

std::unique_ptr<TQRFileTypeList> gFileTypes;

// The global list answers the file objects' type queries.
class TListResolver final : public TQRFileTypeResolver {
public:
    bool FindTypeForExtension(int32 extension, int32& type) override
    {
        const TQRFileTypeEntry* entry = gFileTypes ? gFileTypes->FindByExtension(extension) : nullptr;
        if (entry)
            type = entry->type;
        return entry != nullptr;
    }
    bool FindExtensionsOfType(int32 type, int32 extension, bool& listed, int32& first) override
    {
        const TQRFileTypeEntry* entry = gFileTypes ? gFileTypes->FindByType(type) : nullptr;
        if (!entry)
            return false;
        // An entry without extensions still answers true, with first set to 0.
        listed = entry->HasExtension(extension);
        first = entry->GetExtension(0);
        return true;
    }
};

TListResolver gResolver;

// As stored in 'FTYP': the first three characters, a blank in the third and then in the
// second place made a zero byte, letters lower-cased.
int32 NormalizeStoredExtension(int32 code)
{
    // From 0x43202000 ('C' and two blanks) the steps give 0x43200000, 0x43000000 and 0x63000000.
    // The two blank tests are independent, so a blank second place is cleared even when the third
    // holds a letter.
    uint32 c = uint32(QRExtensionToListCode(code));
    if (((c >> 8) & 0xFF) == ' ')
        c &= ~0x0000FF00u;
    if (((c >> 16) & 0xFF) == ' ')
        c &= ~0x00FF0000u;
    for (int shift = 8; shift <= 24; shift += 8) {
        const uint32 byte = (c >> shift) & 0xFF;
        if (byte >= 'A' && byte <= 'Z')
            c += uint32('a' - 'A') << shift;
    }
    return int32(c);
}

} // namespace

TQRFileTypeEntry::TQRFileTypeEntry()
{
    extensions.SetZeroFill(true);
    extensions.SetGrowByPercent();
}

// Delegating first gives the array its fill and growth settings before the contents are copied in.
TQRFileTypeEntry::TQRFileTypeEntry(const TQRFileTypeEntry& other) : TQRFileTypeEntry()
{
    *this = other;
}

TQRFileTypeEntry& TQRFileTypeEntry::operator=(const TQRFileTypeEntry& other)
{
    if (&other != this) {
        extensions.Assign(other.extensions);
        type = other.type;
        name.Assign(other.name);
        creator = other.creator;
    }
    return *this;
}

int32 TQRFileTypeEntry::GetExtension(uint32 index) const noexcept
{
    // Only the low 16 bits of the index count: 0x10002 reads entry 2. Past the end the answer is
    // 0.
    index &= 0xFFFF;
    return index < extensions.GetCount() ? extensions[index] : 0;
}

void TQRFileTypeEntry::AddExtension(int32 code)
{
    for (uint32 i = 0; i < extensions.GetCount(); ++i)
        if (extensions[i] == code)
            return;
    extensions.Append(code);
}

bool TQRFileTypeEntry::HasExtension(int32 code) const noexcept
{
    for (uint32 i = 0; i < extensions.GetCount(); ++i)
        if (QRExtensionToListCode(extensions[i]) == QRExtensionToListCode(code))
            return true;
    return false;
}

TQRFileTypeList::TQRFileTypeList()
{
    fEntries.SetGrowByPercent();
}

void TQRFileTypeList::RemoveAll() noexcept
{
    fEntries.Clear();
}

// Stores a copy that the list owns. A type already listed is silently ignored, so the earlier
// entry stays.
void TQRFileTypeList::Add(const TQRFileTypeEntry& entry)
{
    if (!FindByType(entry.type))
        fEntries.Append(std::make_unique<TQRFileTypeEntry>(entry));
}

const TQRFileTypeEntry* TQRFileTypeList::FindByType(TQRFourCC type) const noexcept
{
    for (uint32 i = 0; i < GetCount(); ++i)
        if (GetAt(i).type == type)
            return &GetAt(i);
    return nullptr;
}

const TQRFileTypeEntry* TQRFileTypeList::FindByExtension(int32 code) const noexcept
{
    for (uint32 i = 0; i < GetCount(); ++i)
        if (GetAt(i).HasExtension(code))
            return &GetAt(i);
    return nullptr;
}

bool TQRFileTypeList::HasSingleCreator() const noexcept
{
    // An empty list or a single entry counts as one creator.
    for (uint32 i = 1; i < GetCount(); ++i)
        if (GetAt(i).creator != GetAt(0).creator)
            return false;
    return true;
}

void TQRFileTypeList::FindMatching(TQRFileBase* file, TQRFourCC type, TQRFileTypeList& out) const
{
    int32 extension = 0;
    file->GetExtensionCode(extension);
    // Asks the global list, not this one.
    const bool group = QRIsDialogFileType(type);
    auto collect = [&](auto fits) {
        bool any = false;
        for (uint32 i = 0; i < GetCount(); ++i)
            if (fits(GetAt(i))) {
                out.Add(GetAt(i));
                // Set even when out already held the type and Add ignored it, so a fit always
                // prevents the fallback.
                any = true;
            }
        return any;
    };
    bool found = false;
    if (group)
        found = collect([&](const TQRFileTypeEntry& e) { return e.creator == type && e.HasExtension(extension); });
    else if (type != kQRTypeAnyFile)
        found = collect([&](const TQRFileTypeEntry& e) { return e.type == type; });
    // Reached when the group or type fitted nothing, or for any file: the extension alone then
    // decides.
    if (!found)
        collect([&](const TQRFileTypeEntry& e) { return e.HasExtension(extension); });
}

void QRReadFileTypes(TQRStream& stream, TQRFileTypeList& list)
{
    // Stream flags tell of the last read only, so each field is checked as it is read.
    auto read = [&stream](auto& value) { return stream.Read(value).IsGood(); };
    // A counted list of four-byte codes: the skipped list, then the extensions.
    auto readCodes = [&read](auto take) {
        int16 count = 0;
        if (!read(count))
            return false;
        // A zero or negative count reads no codes and still succeeds.
        for (int16 i = 0; i < count; ++i) {
            int32 code = 0;
            if (!read(code))
                return false;
            take(code);
        }
        return true;
    };
    int16 count = 0;
    if (!read(count))
        return;
    for (int16 n = 0; n < count; ++n) {
        TQRFileTypeEntry entry;
        if (!read(entry.type))
            return;
        char name[kNameBytesRead];
        int32 length = 0;
        char c = 0;
        for (uint32 taken = 0; taken < kNameBytesRead; ++taken) {
            if (!stream.ReadChar(c))
                return;
            if (c == 0)
                break;
            name[length++] = c;
        }
        entry.name.AssignBytes(name, length);
        // The order follows the stream: the first list must be read to reach the extensions. An
        // entry is added only once complete, so data ending early keeps the entries before it.
        if (!readCodes([](int32) {}) ||
            !readCodes([&entry](int32 code) { entry.AddExtension(NormalizeStoredExtension(code)); }))
            return;
        list.Add(entry);
    }
}

int32 QRLoadFileTypes(int16 id, TQRFileTypeList& list)
{
    TQRResource* resource = nullptr;
    int32 error = QRGetResource(kQRTypeFileTypes, id, &resource, true);
    if (!resource)
        return error;
    TQRResourceStream stream(resource, kQRStreamRead);
    QRReadFileTypes(stream, list);
    resource->Release();
    return kQRNoError;
}

TQRFileTypeList* QRGetFileTypes()
{
    if (!gFileTypes) {
        gFileTypes = std::make_unique<TQRFileTypeList>();
        QRSetFileTypeResolver(&gResolver);
    }
    return gFileTypes.get();
}

void QRFreeFileTypes() noexcept
{
    // The resolver is detached before its list goes. Pointers from QRGetFileTypes end here, and
    // its next call starts an empty list.
    QRSetFileTypeResolver(nullptr);
    gFileTypes.reset();
}

bool QRIsDialogFileType(TQRFourCC type) noexcept
{
    // With creators A, A, B both A and B are dialog types; with A, A none is.
    if (!gFileTypes || gFileTypes->HasSingleCreator())
        return false;
    for (uint32 i = 0; i < gFileTypes->GetCount(); ++i)
        if (gFileTypes->GetAt(i).creator == type)
            return true;
    return false;
}
