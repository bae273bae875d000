/*
 * The application's own clipboard holds a list of counted flavour objects, each with a kind of
 * data and sometimes an object behind it, and trades with the system clipboard as the application
 * is switched in and out. Going inactive publishes the data unless the system's is newer; coming
 * back compares clipboard owners to learn whether another program has put something there.
 * Requests look at newer system text first, then at the list, then at the objects and last at the
 * converters. Parts are carried as a stream of blocks with a marker byte between them.
 */
#include "GWClipboard.h"

#include "GWLeafPart.h"
#include "GWPartRegistry.h"
#include "QRClipboard.h"
#include "QRException.h"
#include "QRMemMgr.h"
#include "QROffscreen.h"
#include "QRStream.h"

#include <cstring>

namespace {

constexpr const char* kSource = "gwf\\GWClipboard";
constexpr uint32 kListGrowth = 4;

constexpr uint8 kPartFollows = 1;
constexpr uint8 kPartsEnd = 0;

// A new block holding a copy of the bytes; 0x80010002 without memory.
TQROwnedBlock CopyBytes(const void* data, int32 size)
{
    try {
        TQROwnedBlock block(QRMemMgr::Allocate(size_t(size)));
        std::memcpy(block.get(), data, size_t(size));
        return block;
    } catch (const TQRException&) {
        // Whatever the allocation reports, callers see the one error code.
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    }
}

// The byte after a part's block; the line end that closes the block comes before it.
uint8 ReadSeparator(TQRStream& stream)
{
    char c = 0;
    // White space after a block is skipped, so the first other byte is the marker. If the stream
    // runs out first, the answer is kPartsEnd and the reading loop stops as it would at a proper
    // end.
    while (stream.ReadChar(c))
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            return uint8(c);
    return kPartsEnd;
}

void AddUnique(TQRArray<TQRFourCC>& list, TQRFourCC flavor)
{
    // 0 is the answer of ConvertsTo for no conversion, so its result can be passed in unchecked.
    if (flavor == 0)
        return;
    for (uint32 i = 0; i < list.GetCount(); ++i)
        if (list[i] == flavor)
            return;
    list.Append(flavor);
}

// What the converter makes from data of the flavour, 0 when it makes nothing of it.
TQRFourCC ConvertsTo(const TGWConverterEntry& entry, TQRFourCC from) noexcept
{
    if (entry.from == from)
        return entry.to;
    // An entry from A to B with kGWConvertBothWays also answers A for data of flavour B; without
    // the flag it answers 0.
    if ((entry.flags & kGWConvertBothWays) && entry.to == from)
        return entry.from;
    return 0;
}

} // namespace

// ---- Flavour data --------------------------------------------------------------------------

TGWFlavorData::~TGWFlavorData() = default;

int32 TGWFlavorData::QueryInterface(const TQRInterfaceID& id, void** out)
{
    return TQRRefCounted::QueryInterface(id, out);
}

int32 TGWFlavorData::AddRef()
{
    return TQRRefCounted::AddRef();
}

int32 TGWFlavorData::Release()
{
    return TQRRefCounted::Release();
}

TQRFourCC TGWFlavorData::GetObjectKind()
{
    return kGWFlavorAny;
}

bool TGWFlavorData::CopyObject(TQRCountedPtr<IGWFlavorData>&)
{
    return false;
}

void TGWFlavorData::SetData(TQRFourCC flavor, const void* data, int32 size, int32 flags)
{
    // At least one of the three storage flags is required. Null data is accepted only with size 0.
    if ((flags & (kGWDataCopy | kGWDataKeepPointer | kGWDataCopyAlso)) == 0 || size < 0 || (size > 0 && !data))
        QRThrow(kQRErrBadArgument, kSource, __LINE__);
    if (flags & kGWDataKeepPointer) {
        // The caller's bytes are used in place and must outlive this object or the next SetData.
        // This flag wins when a copy flag is given too.
        fOwned.reset();
        fData = static_cast<const uint8*>(data);
    } else {
        // The copy is made before the old block is freed, so the new bytes may lie inside the old
        // block, and a failed allocation leaves the earlier data in place.
        fOwned = size > 0 ? CopyBytes(data, size) : TQROwnedBlock();
        fData = static_cast<const uint8*>(fOwned.get());
    }
    fFlavor = flavor;
    fSize = size;
}

TQRFourCC TGWObjectFlavorData::GetObjectKind()
{
    return GetFlavor();
}

bool TGWObjectFlavorData::CopyObject(TQRCountedPtr<IGWFlavorData>& holder)
{
    // Despite the name nothing is duplicated: the holder gets another reference to this same
    // object.
    holder = this;
    return true;
}

TGWTextData::TGWTextData(const TQRString& text) : fText(text)
{
    // The pointer leads into the fText member, which is built before this runs and lives as long
    // as the data. fText must not be changed afterwards without calling SetData again.
    SetData(kGWFlavorText, fText.Buffer(), fText.GetByteLength(), kGWDataKeepPointer);
}

void TGWTextData::New(TQRCountedPtr<IGWFlavorData>& holder, const TQRString& text)
{
    holder = nullptr;
    holder.Adopt(new TGWTextData(text));
}

void TGWTextData::GetText(TQRString& out)
{
    // Without data the caller's string keeps what it had.
    if (GetData())
        out.AssignBytes(GetData(), GetSize());
}

TGWImageData::TGWImageData(TQRUIImage* image) : fImage(image)
{
    // No bytes are offered, only the flavour; users of this flavour must get at the image itself,
    // as Publish does with its cast.
    SetData(kGWFlavorImage, nullptr, 0, kGWDataKeepPointer);
}

TGWPartData::TGWPartData(const TQRPtrArray<TGWLeafPart>& parts)
{
    TQRMemoryStream stream;
    bool first = true;
    for (uint32 i = 0; i < parts.GetCount(); ++i) {
        TGWLeafPart* part = parts[i].Get();
        if (!part)
            continue;
        // The list [A, null, B] is written as 1 A 1 B 0: one marker ahead of the first part, then
        // one after each part saying whether another follows.
        if (first)
            stream.WriteBytes(&kPartFollows, 1);
        first = false;
        TGWPartRegistry::WritePart(stream, *part);
        bool more = false;
        // The search ahead passes over null entries, so a list that ends in nulls still gets its
        // end marker after the last real part.
        for (uint32 j = i + 1; j < parts.GetCount() && !more; ++j)
            more = parts[j].Get() != nullptr;
        stream.WriteBytes(more ? &kPartFollows : &kPartsEnd, 1);
        if (stream.HasError())
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
    }
    // The bytes are copied because the stream is local. With no part written the size is 0, and
    // ReadParts returns at once on that.
    SetData(kGWFlavorPart, stream.GetData(), first ? 0 : stream.GetPosition(), kGWDataCopy);
}

void TGWPartData::ReadParts(TQRPtrArray<TGWLeafPart>& out)
{
    if (GetSize() == 0)
        return;
    TQRMemoryStream stream;
    stream.InitOnBuffer(GetData(), GetSize(), kQRStreamRead);
    uint8 next = 0;
    stream.ReadBytes(&next, 1);
    // The second test ends the loop for data that breaks off after a marker.
    while (next != kPartsEnd && !stream.IsAtEnd()) {
        TQRCountedPtr<TGWLeafPart> part;
        TGWPartRegistry::ReadPart(stream, part);
        out.Append(part);
        next = ReadSeparator(stream);
    }
}

// ---- Clipboard -----------------------------------------------------------------------------

TGWClipboard::TGWClipboard()
{
    fFlavors.SetGrowth(kListGrowth);
    fConverters.SetGrowth(kListGrowth);
}

void TGWClipboard::New(TQRCountedPtr<TGWClipboard>& holder)
{
    holder = nullptr;
    holder.Adopt(new TGWClipboard);
}

int32 TGWClipboard::QueryInterface(const TQRInterfaceID& id, void** out)
{
    return TQRRefCounted::QueryInterface(id, out);
}

int32 TGWClipboard::AddRef()
{
    return TQRRefCounted::AddRef();
}

int32 TGWClipboard::Release()
{
    return TQRRefCounted::Release();
}

void TGWClipboard::Clear()
{
    fFlavors.Clear();
    // Data set from now on is the application's own and must not be hidden behind system text in
    // GetFlavor.
    fSystemNewer = false;
}

void TGWClipboard::SetFlavor(IGWFlavorData* data)
{
    Clear();
    fFlavors.Append(TQRCountedPtr<IGWFlavorData>(data));
}

void TGWClipboard::AddFlavor(IGWFlavorData* data)
{
    // A reference is taken before the list is touched, as the entry removed below may be this very
    // object.
    TQRCountedPtr<IGWFlavorData> added(data);
    int32 replaced = -1;
    for (uint32 i = 0; i < fFlavors.GetCount() && replaced < 0; ++i)
        if (fFlavors[i]->GetFlavor() == data->GetFlavor())
            replaced = int32(i);
    // Only when no entry has the same flavour is one replaced whose object kind matches. At most
    // one entry goes, and the new one is put at the end.
    for (uint32 i = 0; i < fFlavors.GetCount() && replaced < 0; ++i)
        if (fFlavors[i]->GetObjectKind() == data->GetFlavor())
            replaced = int32(i);
    if (replaced >= 0)
        fFlavors.RemoveRange(uint32(replaced), 1);
    fFlavors.Append(added);
}

int32 TGWClipboard::GetFlavor(TQRFourCC flavor, TQRCountedPtr<IGWFlavorData>& holder, bool convert)
{
    int32 result = kQRErrClipboard;
    // System text is tried only while it is newer. If reading it fails, the application's own list
    // is still searched for the flavour.
    if (fSystemNewer && flavor == kGWFlavorText) {
        TQRHeapString text;
        QRShim::HWND owner = nullptr;
        result = QRGetClipboardText(text, owner);
        if (result == kQRNoError) {
            TGWTextData::New(holder, text);
            return kQRNoError;
        }
    }
    for (uint32 i = 0; i < fFlavors.GetCount(); ++i) {
        if (fFlavors[i]->GetFlavor() == flavor) {
            holder = fFlavors[i];
            return kQRNoError;
        }
    }
    // Any other error from the system text skips the objects, and is the result unless a converter
    // succeeds.
    if (result == kQRErrClipboard) {
        for (uint32 i = 0; i < fFlavors.GetCount(); ++i) {
            // Data that stands for no object gives nothing: look further.
            if (fFlavors[i]->GetObjectKind() == flavor && fFlavors[i]->CopyObject(holder))
                return kQRNoError;
        }
    }
    if (!convert)
        return result;
    for (uint32 i = 0; i < fFlavors.GetCount(); ++i) {
        IGWFlavorData& data = *fFlavors[i].Get();
        for (uint32 c = 0; c < fConverters.GetCount(); ++c) {
            TGWConverterEntry& entry = fConverters[c];
            // Conversion is a single step, never a chain, and a converter that refuses the data
            // leaves the next one its turn.
            if (ConvertsTo(entry, data.GetFlavor()) == flavor && entry.converter->Convert(data, flavor, holder)) {
                result = kQRNoError;
                break;
            }
        }
    }
    return result;
}

void TGWClipboard::GetFlavorTypes(TQRArray<TQRFourCC>& out, bool convert)
{
    out.SetGrowth(kListGrowth);
    if (fSystemNewer) {
        if (QRClipboardHasText())
            AddUnique(out, kGWFlavorText);
        if (QRClipboardHasImage())
            AddUnique(out, kGWFlavorImage);
    }
    for (uint32 i = 0; i < fFlavors.GetCount(); ++i) {
        // The data's own flavour is listed ahead of its object kind, and both ahead of anything
        // converted; AddUnique keeps the first place of a repeated flavour.
        AddUnique(out, fFlavors[i]->GetFlavor());
        AddUnique(out, fFlavors[i]->GetObjectKind());
    }
    if (!convert)
        return;
    for (uint32 i = 0; i < fFlavors.GetCount(); ++i)
        for (uint32 c = 0; c < fConverters.GetCount(); ++c)
            AddUnique(out, ConvertsTo(fConverters[c], fFlavors[i]->GetFlavor()));
}

void TGWClipboard::AddConverter(TQRFourCC from, TQRFourCC to, int32 flags,
                                std::unique_ptr<IGWFlavorConverter> converter)
{
    TGWConverterEntry entry;
    entry.from = from;
    entry.to = to;
    entry.flags = flags;
    entry.converter = std::move(converter);
    fConverters.Append(std::move(entry));
}

void TGWClipboard::ApplicationActivated(bool active, bool flag)
{
    if (!flag)
        return;
    if (active) {
        QRShim::HWND owner = nullptr;
        QRGetClipboardOwner(owner);
        // fOwner is the window handed to the calls that put data on the system clipboard. Another
        // owner now means that the contents came from elsewhere since.
        fSystemNewer = owner != fOwner;
    } else if (!fSystemNewer) {
        Publish();
    }
}

int32 TGWClipboard::Publish()
{
    TQRArray<TQRFourCC> types;
    GetFlavorTypes(types, true);
    TQRFourCC flavor = 0;
    // Nothing to offer, or nothing the system clipboard can use, counts as success.
    if (types.GetCount() == 0 || QRFindClipboardFlavor(types, flavor) != kQRNoError)
        return kQRNoError;
    TQRCountedPtr<IGWFlavorData> data;
    int32 code = GetFlavor(flavor, data, false);
    if (code != kQRNoError)
        return code;
    if (flavor == kGWFlavorText) {
        TQRHeapString text;
        // Empty text is still put on the clipboard, as an empty string.
        if (data->GetSize() > 0)
            text.AssignBytes(data->GetData(), data->GetSize());
        return QRPutClipboardText(text, fOwner);
    }
    auto* image = dynamic_cast<TGWImageData*>(data.Get());
    // Data that isn't a TGWImageData goes on as null, which PublishImage answers with an error.
    return PublishImage(image ? image->GetImage() : nullptr);
}

int32 TGWClipboard::PublishImage(TQRUIImage* image)
{
    if (!image || !image->GetPixelMap())
        return kQRErrNoMemory;
    const TQRRect& bounds = image->GetBounds();
    // The image is drawn into a 32-bit offscreen first, because that is what the clipboard call
    // takes.
    TQROffscreen* offscreen = QRNewOffscreen(bounds.Width(), bounds.Height(), 32, 0, 0, true, true);
    if (!offscreen)
        return kQRErrNoMemory;
    int32 code = kQRErrNoMemory;
    if (offscreen->IsCreated()) {
        image->DrawToPixelMap(*offscreen->GetPixelMap(), bounds, 0, 0, nullptr, nullptr);
        code = QRPutClipboardImage(*offscreen, fOwner);
    }
    // Reached whether or not the offscreen was usable, so its reference is given back on both
    // paths.
    offscreen->Release();
    return code;
}
