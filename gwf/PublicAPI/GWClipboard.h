// The framework's clipboard: a list of flavour data objects, each a typed block of bytes.
// Copying puts flavours in; pasting asks for one by type. Another program's text is read from
// the system clipboard while it may be newer than the list, and the framework's text or image
// goes to the system clipboard when the application stops being active.
#pragma once

#include "QRArray.h"
#include "QRCountedPtr.h"
#include "QROwnedPtr.h"
#include "QRRefCounted.h"
#include "QRShimTypes.h"
#include "QRString.h"
#include "QRUIImage.h"

#include <memory>

class TGWLeafPart;

constexpr TQRFourCC kGWFlavorAny = '****';
constexpr TQRFourCC kGWFlavorText = 'text';
constexpr TQRFourCC kGWFlavorImage = 'imag';
constexpr TQRFourCC kGWFlavorPart = 'part';

// SetData flags: bit 2 keeps the caller's pointer; bits 1 and 4 copy the bytes.
constexpr int32 kGWDataCopy = 1;
constexpr int32 kGWDataKeepPointer = 2;
constexpr int32 kGWDataCopyAlso = 4;

// A converter entry that also converts the other way.
constexpr int32 kGWConvertBothWays = 2;

class IGWFlavorData {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    virtual TQRFourCC GetFlavor() = 0;
    virtual const uint8* GetData() = 0;
    virtual int32 GetSize() = 0;
    // The kind of object the data stands for.
    virtual TQRFourCC GetObjectKind() = 0;
    // Puts the object the data stands for into the holder; false when there is none.
    virtual bool CopyObject(TQRCountedPtr<IGWFlavorData>& holder) = 0;

protected:
    ~IGWFlavorData() = default;
};

// Untyped bytes ('****' until set); it stands for no object.
class TGWFlavorData : public TQRRefCounted, public IGWFlavorData {
public:
    TGWFlavorData() = default;
    // Frees the bytes it owns.
    ~TGWFlavorData() override;

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override;
    int32 Release() override;
    TQRFourCC GetFlavor() override { return fFlavor; }
    const uint8* GetData() override { return fData; }
    int32 GetSize() override { return fSize; }
    TQRFourCC GetObjectKind() override;
    bool CopyObject(TQRCountedPtr<IGWFlavorData>& holder) override;

    // Flags without bits 1, 2 and 4 throw 0x80010032. Bit 2 keeps the pointer, which the
    // caller keeps valid; otherwise the bytes are copied (none for size 0).
    void SetData(TQRFourCC flavor, const void* data, int32 size, int32 flags);

private:
    TQRFourCC fFlavor = kGWFlavorAny;
    const uint8* fData = nullptr;
    TQROwnedBlock fOwned;
    int32 fSize = 0;
};

// Data that stands for an object of its own flavour: it is that object.
class TGWObjectFlavorData : public TGWFlavorData {
public:
    TQRFourCC GetObjectKind() override;
    bool CopyObject(TQRCountedPtr<IGWFlavorData>& holder) override;
};

// 'text': the string's bytes in the system code page, without a terminator in the size.
class TGWTextData final : public TGWObjectFlavorData {
public:
    explicit TGWTextData(const TQRString& text);

    // The holder lets go of what it held and takes new text data.
    static void New(TQRCountedPtr<IGWFlavorData>& holder, const TQRString& text);
    void GetText(TQRString& out);

private:
    TQRHeapString fText;
};

// 'imag': an image.
class TGWImageData : public TGWObjectFlavorData {
public:
    explicit TGWImageData(TQRUIImage* image);
    TQRUIImage* GetImage() const noexcept { return fImage.Get(); }

private:
    TQRCountedPtr<TQRUIImage> fImage;
};

// 'part': parts through the part stream. The bytes are a 1, then each present part's block
// followed by 1 when another present part comes, else 0; empty entries are left out, and an
// array without parts gives no bytes.
class TGWPartData final : public TGWObjectFlavorData {
public:
    // 0x80010002 when the stream runs out of memory.
    explicit TGWPartData(const TQRPtrArray<TGWLeafPart>& parts);
    // Copies of the parts, appended.
    void ReadParts(TQRPtrArray<TGWLeafPart>& out);
};

// Makes data of another flavour from a flavour's data.
class IGWFlavorConverter {
public:
    virtual ~IGWFlavorConverter() = default;
    // True when the holder took data of the flavour.
    virtual bool Convert(IGWFlavorData& source, TQRFourCC flavor, TQRCountedPtr<IGWFlavorData>& holder) = 0;
};

struct TGWConverterEntry {
    TQRFourCC from = 0;
    TQRFourCC to = 0;
    int32 flags = 0;
    std::unique_ptr<IGWFlavorConverter> converter;
};

class IGWClipboard {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    // Empties the list; the system clipboard is then no newer.
    virtual void Clear() = 0;
    // The list holds exactly this flavour.
    virtual void SetFlavor(IGWFlavorData* data) = 0;
    // Replaces the flavour of its type (else the one of its object kind) and puts it last.
    virtual void AddFlavor(IGWFlavorData* data) = 0;
    // 0 with the data in the holder, or 0x80010066 (or the system read's failure) when the
    // flavour is not to be had. With convert the converters may make it.
    virtual int32 GetFlavor(TQRFourCC flavor, TQRCountedPtr<IGWFlavorData>& holder, bool convert) = 0;
    // The flavours to be had, each once, in order.
    virtual void GetFlavorTypes(TQRArray<TQRFourCC>& out, bool convert) = 0;

protected:
    ~IGWClipboard() = default;
};

class TGWClipboard final : public TQRRefCounted, public IGWClipboard {
public:
    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWClipboard>& holder);

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override;
    int32 Release() override;
    void Clear() override;
    void SetFlavor(IGWFlavorData* data) override;
    void AddFlavor(IGWFlavorData* data) override;
    int32 GetFlavor(TQRFourCC flavor, TQRCountedPtr<IGWFlavorData>& holder, bool convert) override;
    void GetFlavorTypes(TQRArray<TQRFourCC>& out, bool convert) override;

    // The clipboard owns the converter.
    void AddConverter(TQRFourCC from, TQRFourCC to, int32 flags, std::unique_ptr<IGWFlavorConverter> converter);
    // Only with the flag: becoming active, the system clipboard counts as newer when another
    // window owns it; becoming inactive, the framework's text or image is published unless the
    // system's is newer.
    void ApplicationActivated(bool active, bool flag);
    // The first 'text' or 'imag' to be had goes to the system clipboard; the first failure.
    int32 Publish();

    uint32 GetFlavorCount() const noexcept { return fFlavors.GetCount(); }
    IGWFlavorData* GetFlavorAt(uint32 index) const noexcept { return fFlavors[index].Get(); }
    bool IsSystemNewer() const noexcept { return fSystemNewer; }

private:
    TGWClipboard();

    int32 PublishImage(TQRUIImage* image);

    TQRPtrArray<IGWFlavorData> fFlavors;
    TQRArray<TGWConverterEntry> fConverters;
    QRShim::HWND fOwner = nullptr;
    bool fSystemNewer = true;
};
