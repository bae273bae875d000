// Editor descriptors and the type-code registry: one descriptor per editable kind, kept in one
// list in registration order, and the editor document that a descriptor makes for a resource.
#pragma once

#include "GWDocument.h"
#include "QRArray.h"
#include "QRStringArray.h"

class TVLDBResource;
class TVLEditor;

constexpr TQRFourCC kVLTypeAny = 0x3F3F3F3F;  // four question marks
constexpr TQRFourCC kVLTypeTextual = 'TREd';
// The command number an editor document is created with.
constexpr int32 kVLCmdOpenEditor = 1020;
// The change an editor counts for a resource whose bytes were just made.
constexpr int32 kVLCmdNewResourceData = 23236;

// Not reference counted: the global list owns every descriptor. Making one appends it to the
// list; destroying it takes it out again.
class TVLEditorDescriptor {
public:
    explicit TVLEditorDescriptor(TQRFourCC code);
    TVLEditorDescriptor(const TVLEditorDescriptor&) = delete;
    TVLEditorDescriptor& operator=(const TVLEditorDescriptor&) = delete;
    // Runs at quit with nothing above to catch: a kind's own clean-up reports its failures
    // itself.
    virtual ~TVLEditorDescriptor();

    // The bytes of a new, empty resource of the kind, in a block the caller owns.
    virtual uint8* NewResourceData(int32& size) = 0;
    // Makes the editor document for the entry (not its window); leaves out empty when the kind
    // has no editor.
    virtual void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                            TQRCountedPtr<TVLEditor>& out) = 0;
    // Appends the texts the bytes hold, in the order PutStrings takes them back; none here.
    virtual void GetStrings(const uint8* data, int32 size, TQRStringArray& list);
    // Replaces the texts in the bytes, giving back a block and its length; nothing here.
    virtual void PutStrings(uint8*& data, int32& size, TQRStringArray& list);
    // The editor reads resources of the document's own file while it loads.
    virtual bool NeedsDocumentResources();
    // The new-resource dialog offers the kind's codes.
    virtual bool CanCreate();

    // GetStrings and PutStrings over the entry's bytes; the new block and length go into the
    // entry.
    void GetResourceStrings(TVLDBResource& entry, TQRStringArray& list);
    void PutResourceStrings(TVLDBResource& entry, TQRStringArray& list);

    bool HandlesType(TQRFourCC code) const noexcept;
    const TQRArray<int32>& GetTypes() const noexcept { return fTypes; }

private:
    TQRArray<int32> fTypes;
};

// The two zero bytes that serve as the new content of several kinds.
uint8* VLNewEmptyResourceData(int32& size);

// A row of the registry whose editor has not come yet: its code and flags, the empty new
// content, and no editor.
class TVLPlaceholderDescriptor final : public TVLEditorDescriptor {
public:
    TVLPlaceholderDescriptor(TQRFourCC code, bool canCreate, bool needsDocumentResources);
    uint8* NewResourceData(int32& size) override;
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
    bool NeedsDocumentResources() override;
    bool CanCreate() override;

private:
    bool fCanCreate;
    bool fNeedsDocumentResources;
};

// The twenty rows in registration order; the first ('????') becomes the default.
void VLRegisterEditorDescriptors();
// Deletes every descriptor, first to last, and forgets the default.
void VLDestroyEditorDescriptors() noexcept;
// The first descriptor serving the code (case matters), else the default. Throws 0x80010005
// when no descriptor exists (before registration or after quit).
TVLEditorDescriptor* VLFindEditorDescriptor(TQRFourCC code);
TVLEditorDescriptor* VLGetDefaultEditorDescriptor() noexcept;
// Appends, in registration order, every code of every descriptor that can create; the array
// must be able to grow (0x80010002 otherwise).
void VLGetCreatableTypes(TQRArray<int32>& out);
uint32 VLCountEditorDescriptors() noexcept;
TVLEditorDescriptor* VLGetEditorDescriptorAt(uint32 index) noexcept;

// The editor document of one resource entry. Its window, which decodes and encodes the bytes,
// comes with the editor bases; here is what the entry asks of it.
class TVLEditor : public TGWDocument {
public:
    // The current owner becomes the parent, as for every document.
    explicit TVLEditor(TVLDBResource* entry) : fEntry(entry) {}

    // Decodes the entry's bytes into the window and shows it.
    virtual void LoadContent() = 0;
    // Brings the window forward (true) or back.
    virtual void Activate(bool active) = 0;

    // The window's bytes in a block the caller owns, the change count then 0 and the
    // document's own history cleared; null and 0, and nothing else, without a window.
    uint8* TakeResourceData(int32& size);

    TVLDBResource* GetEntry() const noexcept { return fEntry; }
    void ForgetEntry() noexcept { fEntry = nullptr; }

protected:
    // The window's content encoded into a new block; null and 0 without a window.
    virtual uint8* GetResourceData(int32& size) = 0;

private:
    TVLDBResource* fEntry;
};
