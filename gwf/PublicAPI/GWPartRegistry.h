// The part registry and the part stream. Every part class that can stand in a resource is
// registered under a name (compared without regard to case); the registry makes parts by that
// name, blank or read from a part stream. In the stream each part is one 'PCls' block:
//
//     PCls {
//      ClsN "registry name"
//      PExt ''''
//      RClN "class name"
//      <the part's own record>
//     }
//
// The part is made the moment both names have been read and reads its record at once, so the
// record follows the second name. 'Wind', 'Dlog' and 'Node' resources hold one such block.
//
// Registration is explicit, from start-up code: RegisterFrameworkParts, then the program's
// own. A name may be registered more than once: the first registration is the class's own,
// later ones are substitutes that make a framework base class under the same name; which one
// makes a part read from a stream depends on their creatable flags.
#pragma once

#include "GWLeafPart.h"
#include "QRString.h"
#include "QRTypes.h"

#include <functional>
#include <memory>
#include <type_traits>

class TGWNodePart;
class TQRStream;

constexpr TQRFourCC kGWTagPartRecord = 'PCls';
constexpr TQRFourCC kGWTypeWindow = 'Wind';
constexpr TQRFourCC kGWTypeDialog = 'Dlog';
constexpr TQRFourCC kGWTypeNode = 'Node';

// Deepest nesting of LoadPart calls; a deeper load, or one that re-enters a load in progress,
// loads nothing.
constexpr int32 kGWMaxLoadDepth = 32;

// Makes a new part of one class into the holder, releasing what it held; 0x80010002 without
// memory. Each class has exactly one.
using TGWPartCreateFunction = void (*)(TQRCountedPtr<TGWLeafPart>& holder);

template <class T>
void GWCreatePartOf(TQRCountedPtr<TGWLeafPart>& holder)
{
    holder = nullptr;
    TQRCountedPtr<T> part;
    T::Create(part);
    holder = part.Get();
}

class TGWPartRegistrar {
public:
    // The name is stored upper-cased.
    TGWPartRegistrar(const char* name, bool creatable, bool makesNode, bool substitute);
    TGWPartRegistrar(const TGWPartRegistrar&) = delete;
    TGWPartRegistrar& operator=(const TGWPartRegistrar&) = delete;
    virtual ~TGWPartRegistrar();

    // A new part into the holder, which then reads its own record from the stream.
    virtual void CreateAndRead(TQRStream& stream, TQRCountedPtr<TGWLeafPart>& holder);
    virtual TGWPartCreateFunction GetCreateFunction() const;

    const TQRString255& GetName() const noexcept { return fName; }
    bool IsCreatable() const noexcept { return fCreatable; }
    void SetCreatable(bool creatable) noexcept { fCreatable = creatable; }
    bool MakesNode() const noexcept { return fMakesNode; }
    // Registered under another class's name, making a framework base class.
    bool IsSubstitute() const noexcept { return fSubstitute; }

private:
    TQRString255 fName;
    bool fCreatable;
    bool fMakesNode;
    bool fSubstitute;
};

// The registrar of part class T under one name.
template <class T>
class TGWPartRegistrarOf final : public TGWPartRegistrar {
public:
    TGWPartRegistrarOf(const char* name, bool creatable, bool substitute)
        : TGWPartRegistrar(name, creatable, std::is_base_of_v<TGWNodePart, T>, substitute)
    {
    }

    void CreateAndRead(TQRStream& stream, TQRCountedPtr<TGWLeafPart>& holder) override
    {
        holder = nullptr;
        TQRCountedPtr<TGWLeafPart> made;
        GWCreatePartOf<T>(made);
        holder = made;
        if (holder)
            holder->ReadFrom(stream);
    }
    TGWPartCreateFunction GetCreateFunction() const override { return &GWCreatePartOf<T>; }
};

// Reads one 'PCls' block: collects the names and the extension code and has the part made as
// soon as both names are there. The part editor puts a reader of its own in through the
// reader factory.
class TGWPartReader : public TQRTokenHandler {
public:
    TGWPartReader();
    ~TGWPartReader() override;

    // The next token: a 'PCls' block is read; any other token ends the read with no part.
    // A token that cannot be read is thrown with its code.
    void ReadBlock(TQRStream& stream) override;
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The creatable registrar of the registry name makes the part and reads it.
    virtual void CreatePart(TQRStream& stream);

    TQRCountedPtr<TGWLeafPart>& GetPart() noexcept { return fPart; }
    const TQRString255& GetRegistryName() const noexcept { return fRegistryName; }
    const TQRString255& GetClassName() const noexcept { return fClassName; }
    int32 GetExtensionCode() const noexcept { return fExtensionCode; }

protected:
    TQRCountedPtr<TGWLeafPart> fPart;

private:
    TQRString255 fRegistryName;
    TQRString255 fClassName;
    int32 fExtensionCode = 0;
    bool fHaveRegistryName = false;
    bool fHaveClassName = false;
};

class TGWPartRegistry {
public:
    // Makes the reader of each ReadPart; empty: a plain TGWPartReader.
    using ReaderFactory = std::function<std::unique_ptr<TGWPartReader>()>;

    // Appends the registrar to its name's registrations; the registry owns it from now until
    // the process ends (or a test resets it). A full bucket leaves it out.
    static TGWPartRegistrar& Register(std::unique_ptr<TGWPartRegistrar> registrar);

    // A blank part from the first registrar of the name. A registrar that makes nothing:
    // 0x80010005; no registrar: 0x8001753b with throwIfUnknown, else an empty holder.
    static void Create(const TQRString& name, int32 extensionCode, TQRCountedPtr<TGWLeafPart>& holder,
                       bool throwIfUnknown);
    // A part read from the stream by the first creatable registrar of the name. One that makes
    // nothing: 0x8001753b; no creatable registrar: an empty holder, no report.
    static void CreateCreatable(const TQRString& name, int32 extensionCode, TQRStream& stream,
                                TQRCountedPtr<TGWLeafPart>& holder);
    // The names of the next 'PCls' block without making the part; the stream is left after the
    // second name. False when the next token is not 'PCls'; a token read failure is thrown.
    static bool ReadHeader(TQRStream& stream, TQRString& registryName, TQRString& className, int32& extensionCode);
    // One 'PCls' block; a first token other than 'PCls' gives no part and no error. A name that
    // no creatable registrar carries shows the alert 10005/17 and throws 0x8001753b.
    static TQRStream& ReadPart(TQRStream& stream, TQRCountedPtr<TGWLeafPart>& holder);
    // Nothing at all for a part that is not persistent.
    static TQRStream& WritePart(TQRStream& stream, TGWLeafPart& part);
    // The tree of the resource: from the head file alone with topFileOnly, else through the
    // chain. A missing resource, a load that re-enters one in progress and one nested deeper
    // than kGWMaxLoadDepth give an empty holder and no report; other failures are thrown.
    static void LoadPart(TQRFourCC type, int16 id, TQRCountedPtr<TGWLeafPart>* holder, bool topFileOnly);

    // The registrar that the creation by name would use (the first one, or the first
    // creatable one), without making anything; none when there is none.
    static TGWPartRegistrar* Find(const TQRString& name, bool creatableOnly);
    static TGWPartRegistrar* Find(const char* name, bool creatableOnly);
    // Every registrar of the name, in registration order.
    static void FindAll(const TQRString& name, TQRArray<TGWPartRegistrar*>& out);

    // Empties the registry; for tests.
    static void Reset();

    static const ReaderFactory& GetReaderFactory() noexcept;

private:
    friend class TGWReaderFactoryScope;
    static void SetReaderFactory(ReaderFactory factory);
};

// Puts a reader factory in for its life; the one before it comes back on every exit.
class TGWReaderFactoryScope {
public:
    explicit TGWReaderFactoryScope(TGWPartRegistry::ReaderFactory factory);
    ~TGWReaderFactoryScope();
    TGWReaderFactoryScope(const TGWReaderFactoryScope&) = delete;
    TGWReaderFactoryScope& operator=(const TGWReaderFactoryScope&) = delete;

private:
    TGWPartRegistry::ReaderFactory fPrevious;
};

// Switches the creatable flags of a doubled name for its life: with ownCreatable the class's
// own registrar on and its substitutes off (a class loading its own window), else the
// reverse (the part editor reading a window for editing). The flags come back on every exit.
class TGWRegistryGuard {
public:
    TGWRegistryGuard(const char* name, bool ownCreatable);
    ~TGWRegistryGuard();
    TGWRegistryGuard(const TGWRegistryGuard&) = delete;
    TGWRegistryGuard& operator=(const TGWRegistryGuard&) = delete;

private:
    TQRArray<TGWPartRegistrar*> fRegistrars;
    TQRArray<uint8> fSaved;
};

// Registers T under its own name (creatable unless told otherwise) or, as a substitute, under
// another class's name.
template <class T>
TGWPartRegistrar& GWRegisterPart(const char* name, bool creatable = true)
{
    return TGWPartRegistry::Register(std::make_unique<TGWPartRegistrarOf<T>>(name, creatable, false));
}
template <class T>
TGWPartRegistrar& GWRegisterSubstitute(const char* name, bool creatable)
{
    return TGWPartRegistry::Register(std::make_unique<TGWPartRegistrarOf<T>>(name, creatable, true));
}

// The classes of the framework: the part model's, then those of the windows and controls as
// they come.
void RegisterFrameworkParts();
