/*
 * Maps part names to registrars that can build the parts, and turns streams and resources into
 * part trees and back. Register files a registrar under its upper-cased name, and lookups walk
 * that name's registrations in order. LoadPart opens a resource and hands its stream to ReadPart,
 * whose reader gathers the header, asks CreateCreatable for the part and lets the registrar read
 * the rest; WritePart produces the same header. The table and the reader factory are shared by all
 * callers, so the two scope classes near the end change them for a while and then put them back.
 */
#include "GWPartRegistry.h"

#include "GWAlert.h"
#include "GWAlertService.h"
#include "GWAutoCenteringPart.h"
#include "GWBallonPart.h"
#include "GWButtonPart.h"
#include "GWCheckboxPart.h"
#include "GWColorGradientPart.h"
#include "GWColorPart.h"
#include "GWCircularSliderPart.h"
#include "GWClockPart.h"
#include "GWCollapsiblePart.h"
#include "GWCurvePart.h"
#include "GWDialPart.h"
#include "GWDrawerPart.h"
#include "GWEditButtonPart.h"
#include "GWEditTextPart.h"
#include "GWFramePart.h"
#include "GWGhostMenuPart.h"
#include "GWGradientPart.h"
#include "GWHtmlPart.h"
#include "GWIconButtonPart.h"
#include "GWImageControlPart.h"
#include "GWImagePart.h"
#include "GWLinePart.h"
#include "GWLinearSliderPart.h"
#include "GWHierarchicalListPart.h"
#include "GWListPart.h"
#include "GWMonitorChooserPart.h"
#include "GWNameListPart.h"
#include "GWNodePart.h"
#include "GWNodeReferencePart.h"
#include "GWPreviewControlerPart.h"
#include "GWProgressWindow.h"
#include "GWRadioCluster.h"
#include "GWRectPart.h"
#include "GWRuledListPart.h"
#include "GWScalableImagePart.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "GWSolidColorPart.h"
#include "GWSplit3Part.h"
#include "GWSplitBarPart.h"
#include "GWStackingPart.h"
#include "GWStaticTextPart.h"
#include "GWStringListPart.h"
#include "GWTabPart.h"
#include "GWTextButtonPart.h"
#include "GWTextPopupPart.h"
#include "GWToolTipWindow.h"
#include "GWToolbarPart.h"
#include "GWWindow.h"
#include "GWWindoidPart.h"
#include "GWWindoidAdornments.h"
#include "QRCodePage.h"
#include "QRException.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRStream.h"
#include "QRToken.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr const char* kSource = "gwf\\GWPartRegistry";
// The header tags are used in three places that must agree: TGWPartWriter, TGWPartReader::ReadTag
// and TGWPartRegistry::ReadHeader.
constexpr TQRFourCC kTagRegistryName = 'ClsN';
constexpr TQRFourCC kTagExtension = 'PExt';
constexpr TQRFourCC kTagClassName = 'RClN';
constexpr uint32 kBucketCount = 64;

// Buckets by the hash of the upper-cased name; each keeps its registrars in registration
// order, so the earliest registration of a name is found first.
struct TTable {
    TTable()
    {
        for (TQRArray<TGWPartRegistrar*>& bucket : buckets)
            bucket.SetGrowByPercent();
    }
    TQRArray<TGWPartRegistrar*> buckets[kBucketCount];
    // Owns the registrars that the buckets point to. Since the vector holds pointers, its growth
    // does not move a registrar, and the references Register returned stay valid until Reset.
    std::vector<std::unique_ptr<TGWPartRegistrar>> owned;
};

TTable& Table()
{
    // Built on first use, so a registration made during static initialisation finds the table
    // ready whichever source file is initialised first.
    static TTable table;
    return table;
}

TGWPartRegistry::ReaderFactory& Factory()
{
    // An empty factory means that ReadPart uses a plain TGWPartReader.
    static TGWPartRegistry::ReaderFactory factory;
    return factory;
}

// The result has the form in which a registrar keeps its name, so the two can be compared byte by
// byte.
void UpperCaseCopy(const TQRString& name, TQRString255& out)
{
    out.Assign(name);
    out.ToUpper();
}

// The bucket of an upper-cased name's bytes.
TQRArray<TGWPartRegistrar*>& BucketOf(const char* upper, int32 length)
{
    // The 32-bit FNV-1a hash: xor with the byte, then multiply, letting the unsigned product wrap.
    // The cast to uint8 keeps bytes above 127 from being sign-extended where char is signed. The
    // name "A" ends up in bucket 12.
    uint32 hash = 2166136261u;
    for (int32 i = 0; i < length; ++i)
        hash = (hash ^ uint8(upper[i])) * 16777619u;
    return Table().buckets[hash % kBucketCount];
}

TQRArray<TGWPartRegistrar*>& BucketOf(const TQRString& upper)
{
    return BucketOf(upper.Buffer(), upper.GetByteLength());
}

// Walks the name's registrations from the earliest. A name that fits and holds no zero byte
// (every name a stream gives) is upper-cased into a buffer on the way, without a string.
template <class F>
void ForEachOfName(const TQRString& name, F visit)
{
    // The visitor returns true to go on and false to stop. Both paths below must upper-case as the
    // registrar's constructor does, or a name would hash to a bucket that does not hold it.
    const int32 length = name.GetByteLength();
    // A name of 255 bytes still fits the buffer of 256. A longer one, or one with a zero byte,
    // goes through TQRString255, so that it is converted just as a registered name was.
    if (length > 255 || std::memchr(name.Buffer(), 0, size_t(length))) {
        TQRString255 upper;
        UpperCaseCopy(name, upper);
        TQRArray<TGWPartRegistrar*>& bucket = BucketOf(upper);
        for (uint32 i = 0; i < bucket.GetCount(); ++i)
            if (bucket[i]->GetName().Equals(upper) && !visit(*bucket[i]))
                return;
        return;
    }
    char upper[256];
    for (int32 i = 0; i < length; ++i)
        upper[i] = char(QRCharUpper(uint8(name.Buffer()[i])));
    TQRArray<TGWPartRegistrar*>& bucket = BucketOf(upper, length);
    for (uint32 i = 0; i < bucket.GetCount(); ++i) {
        const TQRString255& registered = bucket[i]->GetName();
        // Different names can share a bucket, so the hash alone proves nothing. Lengths are
        // compared first, which keeps memcmp within both names.
        if (registered.GetByteLength() == length && std::memcmp(registered.Buffer(), upper, size_t(length)) == 0 &&
            !visit(*bucket[i]))
            return;
    }
}

void ReadTokenOrThrow(TQRStream& stream, TQRTokenBuffer& token)
{
    int32 result = TokenReadNext(stream, token);
    if (result != kQRNoError)
        QRThrow(result, kSource, __LINE__);
}

// The (type, id) loads in progress, outermost first.
struct TLoad {
    TQRFourCC type;
    int16 id;
};
std::vector<TLoad>& LoadsInProgress()
{
    static std::vector<TLoad> loads;
    return loads;
}

// Marks a resource as being loaded for as long as the scope lives. A part whose resource leads
// back to itself finds its own pair in the list, is not entered, and so ends the recursion. Scopes
// must end in the reverse order of their start, as locals do, since the destructor drops the last
// entry.
class TLoadScope {
public:
    TLoadScope(TQRFourCC type, int16 id)
    {
        std::vector<TLoad>& loads = LoadsInProgress();
        // Refuses chains of different resources too: once kGWMaxLoadDepth loads are open, the next
        // one is not entered.
        if (int32(loads.size()) >= kGWMaxLoadDepth)
            return;
        for (const TLoad& load : loads)
            if (load.type == type && load.id == id)
                return;
        loads.push_back({type, id});
        fEntered = true;
    }
    ~TLoadScope()
    {
        // A refused scope added no entry, so popping here would remove the mark of an outer load
        // that is still running.
        if (fEntered)
            LoadsInProgress().pop_back();
    }
    TLoadScope(const TLoadScope&) = delete;
    TLoadScope& operator=(const TLoadScope&) = delete;

    bool Entered() const noexcept { return fEntered; }

private:
    bool fEntered = false;
};

// Releases the resource on every exit.
class THeldResource {
public:
    explicit THeldResource(TQRResource* resource) noexcept : fResource(resource) {}
    // There is no null check, so the holder may be made just for a resource that was found;
    // LoadPart returns before this point otherwise.
    ~THeldResource() { fResource->Release(); }
    THeldResource(const THeldResource&) = delete;
    THeldResource& operator=(const THeldResource&) = delete;

private:
    TQRResource* fResource;
};

// Writes one 'PCls' block for a part.
class TGWPartWriter final : public TQRTokenHandler {
public:
    explicit TGWPartWriter(TGWLeafPart& part) : fPart(part) {}

    TQRFourCC GetTag() const override { return kGWTagPartRecord; }
    void WriteBody(TQRStream& stream) override
    {
        // The order counts. The reader creates the part as soon as it has both names and passes on
        // the extension code it has by then, so the code must come before the second name, and the
        // part's own data after it.
        TokenWriteString(stream, kTagRegistryName, fPart.GetRegistryName());
        TokenWriteTagValue(stream, kTagExtension, fPart.GetExtensionCode());
        TQRString255 className(fPart.GetClassName());
        TokenWriteString(stream, kTagClassName, className);
        fPart.Write(stream);
    }

private:
    TGWLeafPart& fPart;
};

} // namespace

// ---- Registrars --------------------------------------------------------------------------------

TGWPartRegistrar::TGWPartRegistrar(const char* name, bool creatable, bool makesNode, bool substitute)
    : fName(name), fCreatable(creatable), fMakesNode(makesNode), fSubstitute(substitute)
{
    // Lookups compare upper-cased bytes, so a name left in mixed case would not be found.
    fName.ToUpper();
}

TGWPartRegistrar::~TGWPartRegistrar() = default;

// A registrar type that does not override this, or GetCreateFunction below, can still be
// registered and found; the error comes when the function is called.
void TGWPartRegistrar::CreateAndRead(TQRStream&, TQRCountedPtr<TGWLeafPart>&)
{
    QRThrow(kQRErrAbstractCall, kSource, __LINE__);
}

TGWPartCreateFunction TGWPartRegistrar::GetCreateFunction() const
{
    QRThrow(kQRErrAbstractCall, kSource, __LINE__);
}

// ---- The reader --------------------------------------------------------------------------------

TGWPartReader::TGWPartReader() = default;

TGWPartReader::~TGWPartReader() = default;

void TGWPartReader::ReadBlock(TQRStream& stream)
{
    TQRFourCC tag;
    // A block with another tag is no error here: the reader simply ends up without a part, and
    // ReadPart then gives its caller a null holder.
    if (int32 result = TokenReadNextTag(stream, tag); result != kQRNoError)
        QRThrow(result, kSource, __LINE__);
    if (tag == kGWTagPartRecord)
        TQRTokenHandler::ReadBlock(stream);
}

void TGWPartReader::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagRegistryName:
        TokenReadString(stream, fRegistryName);
        fHaveRegistryName = true;
        break;
    case kTagExtension:
        fExtensionCode = int32(TokenReadTag(stream));
        // The part writes it back: one that could not be written is bad input.
        if (!GWTagWritesBack(fExtensionCode))
            QRThrow(kQRErrIO);
        break;
    case kTagClassName:
        TokenReadString(stream, fClassName);
        fHaveClassName = true;
        break;
    default: TQRTokenHandler::ReadTag(tag, stream); break;
    }
    // The part is made by whichever name arrives second, so the two may come in either order. Once
    // fPart is set, later tags, a repeated name among them, don't create another part.
    if (!fHaveRegistryName || !fHaveClassName || fPart)
        return;
    CreatePart(stream);
    // CreateCreatable leaves the part null when the name has no creatable registration. The user
    // is told the name before the read is given up.
    if (!fPart) {
        TQRString255 none;
        GWErrorAlert(kGWAlertStrings, kGWAlertUnknownPartClass, fRegistryName, none, none);
        QRThrow(kQRErrNoPartClass);
    }
    // By now the registrar has read the part's data, so code that runs during that read can't
    // count on these two values being set.
    fPart->SetRegistryName(fRegistryName);
    fPart->SetExtensionCode(fExtensionCode);
}

void TGWPartReader::CreatePart(TQRStream& stream)
{
    TGWPartRegistry::CreateCreatable(fRegistryName, fExtensionCode, stream, fPart);
}

// ---- The registry ------------------------------------------------------------------------------

TGWPartRegistrar& TGWPartRegistry::Register(std::unique_ptr<TGWPartRegistrar> registrar)
{
    TTable& table = Table();
    // Taken before the move, which leaves the unique_ptr empty.
    TGWPartRegistrar& added = *registrar;
    table.owned.push_back(std::move(registrar));
    // A name already in use is accepted. The newcomer goes to the end of the bucket, so the
    // earlier registration is still found first as long as it qualifies.
    BucketOf(added.GetName()).Append(&added);
    return added;
}

TGWPartRegistrar* TGWPartRegistry::Find(const TQRString& name, bool creatableOnly)
{
    TGWPartRegistrar* found = nullptr;
    ForEachOfName(name, [&](TGWPartRegistrar& registrar) {
        // Returning true passes over this registration. With two under one name, the first not
        // creatable, a search for creatable ones gives the second and a plain search the first.
        if (creatableOnly && !registrar.IsCreatable())
            return true;
        found = &registrar;
        return false;
    });
    return found;
}

TGWPartRegistrar* TGWPartRegistry::Find(const char* name, bool creatableOnly)
{
    return Find(TQRString255(name), creatableOnly);
}

// Adds to what the caller's array already holds, in registration order and whether creatable or
// not. If the array can't grow, it throws and the entries added so far stay.
void TGWPartRegistry::FindAll(const TQRString& name, TQRArray<TGWPartRegistrar*>& out)
{
    ForEachOfName(name, [&](TGWPartRegistrar& registrar) {
        if (!out.Append(&registrar))
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
        return true;
    });
}

void TGWPartRegistry::Create(const TQRString& name, int32, TQRCountedPtr<TGWLeafPart>& holder, bool throwIfUnknown)
{
    holder = nullptr;
    // Takes the earliest registration even if it is not creatable, unlike CreateCreatable, and
    // makes the part without reading anything into it.
    TGWPartRegistrar* registrar = Find(name, false);
    if (!registrar) {
        if (throwIfUnknown)
            QRThrow(kQRErrNoPartClass);
        return;
    }
    registrar->GetCreateFunction()(holder);
    // A registrar that yields no part is an error whatever throwIfUnknown says; that flag covers
    // just the missing name.
    if (!holder)
        QRThrow(kQRErrInternal, kSource, __LINE__);
}

void TGWPartRegistry::CreateCreatable(const TQRString& name, int32, TQRStream& stream,
                                      TQRCountedPtr<TGWLeafPart>& holder)
{
    holder = nullptr;
    TGWPartRegistrar* registrar = Find(name, true);
    // A null holder tells the caller that the name is unknown, and the reader answers with its
    // alert. A registrar that was found but gave no part throws instead.
    if (!registrar)
        return;
    registrar->CreateAndRead(stream, holder);
    if (!holder)
        QRThrow(kQRErrNoPartClass);
}

// Looks at the names without creating the part. The tokens read are used up and not put back: on
// success the stream stands just after the second name, and a caller who wants the whole part must
// go back to the start itself. The extension code stays 0 unless it comes before the second name.
bool TGWPartRegistry::ReadHeader(TQRStream& stream, TQRString& registryName, TQRString& className,
                                 int32& extensionCode)
{
    extensionCode = 0;
    TQRTokenBuffer token;
    ReadTokenOrThrow(stream, token);
    if (TokenTag(token) != kGWTagPartRecord)
        return false;
    TokenExpectBlockStart(stream);
    ReadTokenOrThrow(stream, token);
    bool haveRegistryName = false;
    bool haveClassName = false;
    for (;;) {
        // The end of the block, or a nested block opening where a tag should be, closes the
        // header. At this point at least one name is still missing, so the answer is false.
        if (TokenIsBlockEnd(token) || (token[0] == '{' && token[1] == 0))
            return haveRegistryName && haveClassName;
        TQRString255 value;
        switch (TokenTag(token)) {
        case kTagRegistryName:
            TokenReadString(stream, value);
            registryName.Assign(value);
            haveRegistryName = true;
            break;
        case kTagExtension: extensionCode = int32(TokenReadTag(stream)); break;
        case kTagClassName:
            TokenReadString(stream, value);
            className.Assign(value);
            haveClassName = true;
            break;
        // An unknown entry is skipped whole, so that its contents are not taken for header tags.
        default: TokenSkipBlock(stream); break;
        }
        if (haveRegistryName && haveClassName)
            return true;
        ReadTokenOrThrow(stream, token);
    }
}

TQRStream& TGWPartRegistry::ReadPart(TQRStream& stream, TQRCountedPtr<TGWLeafPart>& holder)
{
    const ReaderFactory& factory = Factory();
    // The plain reader lives on the stack: one per part read, with no block of its own.
    std::optional<TGWPartReader> plain;
    std::unique_ptr<TGWPartReader> made;
    // Made readers are owned by the unique_ptr, the plain one by the optional, and both outlive
    // the use of this pointer.
    TGWPartReader* reader = factory ? (made = factory()).get() : &plain.emplace();
    try {
        reader->ReadBlock(stream);
    } catch (const TQRException&) {
        // Children hold their parent: a tree read in part would keep itself alive.
        if (TQRCountedPtr<TGWLeafPart> partial = reader->GetPart())
            partial->Detach();
        throw;
    }
    // Set after a complete read, so on an exception the caller's holder keeps its old value.
    holder = reader->GetPart();
    return stream;
}

TQRStream& TGWPartRegistry::WritePart(TQRStream& stream, TGWLeafPart& part)
{
    // A part that is not persistent leaves no trace in the stream, not even an empty block.
    if (part.IsPersistent())
        TGWPartWriter(part).Write(stream);
    return stream;
}

void TGWPartRegistry::LoadPart(TQRFourCC type, int16 id, TQRCountedPtr<TGWLeafPart>* holder, bool topFileOnly)
{
    if (!holder)
        return;
    *holder = nullptr;
    // A resource already being loaded, or one nested too deep, gives a null holder just as a
    // missing one does. Errors while reading the stream are thrown on to the caller.
    TLoadScope load(type, id);
    if (!load.Entered())
        return;
    TQRResource* resource = nullptr;
    int32 result = topFileOnly ? QRGetTopResource(type, id, &resource, true) : QRGetResource(type, id, &resource, true);
    if (result != kQRNoError || !resource)
        return;
    // Declared before the stream, so the stream over the resource's data is destroyed first and
    // the release follows, also when ReadPart throws.
    THeldResource held(resource);
    TQRMemoryStream stream(resource->data, resource->size, kQRStreamRead);
    TQRCountedPtr<TGWLeafPart> part;
    ReadPart(stream, part);
    if (!part)
        return;
    TQRResourceFile* file = resource->GetFile();
    // Set before FinishLoading, so the part can already tell which file it came from; -1 stands
    // for no file. The caller's holder is filled after both, and stays null if FinishLoading
    // throws.
    part->SetSourceResourceFile(file ? file->GetRegistryIndex() : -1);
    part->FinishLoading();
    *holder = part;
}

void TGWPartRegistry::Reset()
{
    // The buckets are emptied before the registrars they point to are destroyed. References from
    // Register and a living TGWRegistryGuard would point to dead registrars afterwards. The reader
    // factory is left as it is.
    TTable& table = Table();
    for (TQRArray<TGWPartRegistrar*>& bucket : table.buckets)
        bucket.Clear();
    table.owned.clear();
}

const TGWPartRegistry::ReaderFactory& TGWPartRegistry::GetReaderFactory() noexcept
{
    // This refers to the live factory, not a snapshot: after SetReaderFactory the same reference
    // shows the new one.
    return Factory();
}

void TGWPartRegistry::SetReaderFactory(ReaderFactory factory)
{
    Factory() = std::move(factory);
}

// ---- Scopes ------------------------------------------------------------------------------------

TGWReaderFactoryScope::TGWReaderFactoryScope(TGWPartRegistry::ReaderFactory factory)
    : fPrevious(TGWPartRegistry::GetReaderFactory())
{
    TGWPartRegistry::SetReaderFactory(std::move(factory));
}

TGWReaderFactoryScope::~TGWReaderFactoryScope()
{
    // Nested scopes must end innermost first, or an outer factory would be put back too early and
    // then replaced by an inner one.
    TGWPartRegistry::SetReaderFactory(std::move(fPrevious));
}

TGWRegistryGuard::TGWRegistryGuard(const char* name, bool ownCreatable)
{
    fRegistrars.SetGrowth(2);
    fSaved.SetGrowth(2);
    // The earliest registration of the name counts as the own one, and the rest as its rivals.
    TGWPartRegistry::FindAll(TQRString255(name), fRegistrars);
    // The flags are saved in a loop of their own before any is changed. If an append fails, the
    // constructor throws and the destructor does not run, so a flag changed by then would stay
    // changed.
    for (uint32 i = 0; i < fRegistrars.GetCount(); ++i) {
        if (!fSaved.Append(uint8(fRegistrars[i]->IsCreatable())))
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
    }
    // With three registrations and ownCreatable true, the first becomes creatable and the other
    // two not, so CreateCreatable picks the first. With false it is the other way round, and the
    // second is picked.
    for (uint32 i = 0; i < fRegistrars.GetCount(); ++i)
        fRegistrars[i]->SetCreatable(i == 0 ? ownCreatable : !ownCreatable);
}

TGWRegistryGuard::~TGWRegistryGuard()
{
    // Goes by the registrars found at construction, so one registered under the name since then is
    // left alone.
    for (uint32 i = 0; i < fRegistrars.GetCount(); ++i)
        fRegistrars[i]->SetCreatable(fSaved[i] != 0);
}

// ---- The framework's classes -------------------------------------------------------------------

void RegisterFrameworkParts()
{
    // Order matters between registrations of the same name, where the earlier one wins. To put
    // another class in place of one of these, register it before this call or make the entry here
    // not creatable.
    GWRegisterPart<TGWLeafPart>(kGWLeafPartClassName);
    GWRegisterPart<TGWImagePart>(kGWImagePartClassName);
    GWRegisterPart<TGWNodePart>(kGWNodePartClassName);
    GWRegisterPart<TGWSolidColorPart>(kGWSolidColorPartClassName);
    GWRegisterPart<TGWAutoCenteringPart>(kGWAutoCenteringPartClassName);
    GWRegisterPart<TGWFramePart>(kGWFramePartClassName);
    GWRegisterPart<TGWLinePart>(kGWLinePartClassName);
    GWRegisterPart<TGWRectPart>(kGWRectPartClassName);
    GWRegisterPart<TGWClockPart>(kGWClockPartClassName);
    GWRegisterPart<TGWScalableImagePart>(kGWScalableImagePartClassName);
    GWRegisterPart<TGWWindowControllerPart>(kGWWindowControllerPartClassName);
    GWRegisterPart<TGWNodeReferencePart>(kGWNodeReferencePartClassName);
    GWRegisterPart<TGWPreviewControlerPart>(kGWPreviewControlerPartClassName);
    GWRegisterPart<TGWStaticTextPart>(kGWStaticTextPartClassName);
    GWRegisterPart<TGWBallonPart>(kGWBallonPartClassName);
    GWRegisterPart<TGWGradientPart>(kGWGradientPartClassName);
    GWRegisterPart<TGWImageControlPart>(kGWImageControlPartClassName);
    GWRegisterPart<TGWOverlayImageControlPart>(kGWOverlayImageControlPartClassName);
    GWRegisterPart<TGWCheckboxPart>(kGWCheckboxPartClassName);
    GWRegisterPart<TGWRadioPart>(kGWRadioPartClassName);
    GWRegisterPart<TGWRadioCluster>(kGWRadioClusterClassName);
    GWRegisterCurveParts();
    GWRegisterPart<TGWScrollPart>(kGWScrollPartClassName);
    GWRegisterPart<TGWScrollbarPart>(kGWScrollbarPartClassName);
    GWRegisterWindowParts();
    GWRegisterWindoidParts();
    GWRegisterWindoidAdornments();
    GWRegisterToolTipParts();
    GWRegisterToolbarParts();
    GWRegisterProgressParts();
    GWRegisterAlertParts();
    GWRegisterDrawerParts();
    GWRegisterGhostMenuParts();
    GWRegisterSplit3Part();
    GWRegisterPart<TGWButtonPart>(kGWButtonPartClassName);
    GWRegisterPart<TGWTextButtonPart>(kGWTextButtonPartClassName);
    GWRegisterPart<TGWDialogButtonPart>(kGWDialogButtonPartClassName);
    GWRegisterPart<TGWIconButtonPart>(kGWIconButtonPartClassName);
    GWRegisterTextPopupParts();
    GWRegisterPart<TGWEditTextPart>(kGWEditTextPartClassName);
    GWRegisterPart<TGWListPart>(kGWListPartClassName);
    GWRegisterPart<TGWNameListPart>(kGWNameListPartClassName);
    GWRegisterPart<TGWRuledListPart>(kGWRuledListPartClassName);
    GWRegisterPart<TGWStringListPart>(kGWStringListPartClassName);
    GWRegisterPart<TGWHierarchicalListPart>(kGWHierarchicalListPartClassName);
    GWRegisterPart<TGWStackingPart>(kGWStackingPartClassName);
    GWRegisterPart<TGWCollapsiblePart>(kGWCollapsiblePartClassName);
    GWRegisterPart<TGWSelectableCollapsiblePart>(kGWSelectableCollapsiblePartClassName);
    GWRegisterPart<TGWCollapsibleListPart>(kGWCollapsibleListPartClassName);
    GWRegisterPart<TGWEditableCollapsibleListPart>(kGWEditableCollapsibleListPartClassName);
    GWRegisterPart<TGWHtmlPart>(kGWHtmlPartClassName);
    GWRegisterPart<TGWOffscreenPart>(kGWOffscreenPartClassName);
    GWRegisterPart<TGWSplitBarPart>(kGWSplitBarPartClassName);
    GWRegisterPart<TGWTabPart>(kGWTabPartClassName);
    GWRegisterPart<TGWTabArea>(kGWTabAreaClassName);
    GWRegisterPart<TGWMonitorChooserPart>(kGWMonitorChooserPartClassName);
    GWRegisterPart<TGWLinearSliderPart>(kGWLinearSliderPartClassName);
    // One class may stand under several names. The reader gives the part the name it found in the
    // stream, so an alias is kept apart from the main name.
    GWRegisterPart<TGWLinearSliderPart>(kGWSliderPartAlias);
    GWRegisterPart<TGWLinearSliderPart>(kGWLinearSliderAlias);
    GWRegisterPart<TGWCircularSliderPart>(kGWCircularSliderPartClassName);
    GWRegisterPart<TGWCircularSliderPart>(kGWCircularSliderAlias);
    GWRegisterPart<TGWDialPart>(kGWDialPartClassName);
    GWRegisterPart<TGWEditButtonPart>(kGWEditButtonPartClassName);
    GWRegisterPart<TGWColorPart>(kGWColorPartClassName);
    GWRegisterPart<TGWColorGradientPart>(kGWColorGradientPartClassName);
}
