// The 'Body' codec of the skin editor: a skin is the framework's body record in the tagged
// text format. The window, the tests and the fuzz program share these two.
#pragma once

#include "GWBody.h"
#include "QRCountedPtr.h"
#include "QRStream.h"
#include "QRTypes.h"
#include "VLEditor.h"

// A new skin read from the bytes; no bytes read as an empty skin. Bad text throws the tagged-text
// readers' code, and out is then left as it was.
void VLDecodeBody(const uint8* data, int32 size, TQRCountedPtr<TGWBody>& out);
// The record as the framework reads it back, its text written to the stream as bytes, so that a
// binary stream takes it unchanged.
void VLEncodeBody(TGWBody& body, TQRStream& stream);

// ---- The skin editor ------------------------------------------------------------------------------

class TGWCheckboxPart;
class TGWEditTextPart;
class TGWTextPopupPart;
class TVLBodyPartImageDisplay;

constexpr const char* kVLBodyPartWindowClassName = "TVLBodyPartWindow";
constexpr int16 kVLBodyPartWindowID = 12003;
// Item 1 names a slice without functions; items 2-6 and 8-12 name the function bits 0-4 and 5-9.
constexpr int16 kVLBodySliceNamesID = 13003;
constexpr int32 kVLBodyFunctionBits = 10;
// The change every edit of a skin counts.
constexpr int32 kVLCmdBodyChanged = 23226;

// The parts of the window.
constexpr TQRFourCC kVLPartBodyImageChoice = 'BImS';
constexpr TQRFourCC kVLPartBodyImageID = 'BImg';
constexpr TQRFourCC kVLPartBodyHitImageID = 'BHIm';
constexpr TQRFourCC kVLPartBodyTransparency = 'BImT';
constexpr TQRFourCC kVLPartBodyTransfer = 'BImC';
constexpr TQRFourCC kVLPartBodyNewSlice = 'NwBP';
constexpr TQRFourCC kVLPartBodyDeleteSlice = 'DlBP';
constexpr TQRFourCC kVLPartBodyZoomIn = 'ZmIn';
constexpr TQRFourCC kVLPartBodyZoomOut = 'ZOut';
constexpr TQRFourCC kVLPartBodyDisplay = 'BDsp';
constexpr TQRFourCC kVLPartBodyNoFunction = 'FcNn';
// Top, left, bottom, right, for the rectangle and for the binding.
constexpr TQRFourCC kVLPartBodySlice[4] = {'STop', 'SLft', 'SBtm', 'SRht'};
constexpr TQRFourCC kVLPartBodyBinding[4] = {'ConT', 'ConL', 'ConB', 'ConR'};
constexpr TQRFourCC kVLPartBodyOffsets[4] = {'OffL', 'OffT', 'OffR', 'OffB'};
// Function bits 0 to 9.
constexpr TQRFourCC kVLPartBodyFunctions[kVLBodyFunctionBits] = {'FcMv', 'FcLR', 'FcTR', 'FcRR', 'FcBR',
                                                                 'FcTl', 'FcMn', 'FcMx', 'FcRs', 'FcCl'};

// The name of a slice with the flags: the names of its function bits joined by " & ", or the
// name of no function. Bits above 9 name nothing.
void VLBodySliceName(uint16 flags, TQRString& out);

// One slice in the window's list of entries.
class TVLBodySliceNode final : public TVLDBNode {
public:
    // Named from its flags.
    explicit TVLBodySliceNode(const TGWBodySlice& slice);
    void SetSlice(const TGWBodySlice& slice);
    const TGWBodySlice& GetSlice() const noexcept { return fSlice; }

private:
    TGWBodySlice fSlice;
};

class TVLBodyPartWindow : public TVLListEditorWindow {
public:
    TVLBodyPartWindow();
    ~TVLBodyPartWindow() override;
    static void Create(TQRCountedPtr<TVLBodyPartWindow>& out);

    const char* GetClassName() const override;
    // The list editor's set-up, then the parts; a missing one is simply not used.
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // Bad text throws the tagged-text readers' code and leaves the window as it was.
    void SetResourceData(const uint8* data, int32 size) override;
    // Null when the skin cannot be written.
    uint8* GetResourceData(int32& size) override;

    // A copy of the source's slice, else the slice {0, 0, 10, 10} without binding or functions.
    std::unique_ptr<TVLDBNode> NewEntry(const TVLDBNode* source) override;
    // The entries and the display's rectangles move together.
    void InsertEntry(std::unique_ptr<TVLDBNode> entry, uint32 index) override;
    std::unique_ptr<TVLDBNode> RemoveEntry(uint32 index) override;
    // Slices are edited in the fields: nothing changes here.
    bool EditEntry(TVLDBNode& entry) override;

    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    TVLBodyPartImageDisplay* GetDisplay() const noexcept { return fDisplay.Get(); }
    // The entry of the index, or 0x80010005.
    TVLBodySliceNode& SliceEntry(int32 index);
    const TQRImageRef& GetImage(int32 index) const { return fImages[index]; }
    int32 GetShownImage() const noexcept { return fShownImage; }

private:
    // Fields set without telling anyone.
    void ShowSlice(const TGWBodySlice& slice);
    void CommitSliceFields();
    void ShowImage(int32 index);
    // changedTransparency: 'BImT' itself was committed, so its value is taken.
    void StoreImageFields(bool changedTransparency);
    void ShowSelectedEntry();
    bool HandleActivated(TGWLeafPart& sender);
    bool IsOneOf(const TGWLeafPart& sender, const TQRCountedPtr<TGWEditTextPart>* fields, int32 n) const;

    TQRPoint fTopLeftOffset = {0, 0};
    TQRPoint fBottomRightOffset = {0, 0};
    TQRImageRef fImages[kGWBodyImageCount];
    int32 fShownImage = 0;

    TQRCountedPtr<TVLBodyPartImageDisplay> fDisplay;
    TQRCountedPtr<TGWTextPopupPart> fImageChoice;
    TQRCountedPtr<TGWTextPopupPart> fTransfer;
    TQRCountedPtr<TGWEditTextPart> fImageID;
    TQRCountedPtr<TGWEditTextPart> fHitImageID;
    TQRCountedPtr<TGWEditTextPart> fTransparency;
    TQRCountedPtr<TGWEditTextPart> fOffsets[4];
    TQRCountedPtr<TGWEditTextPart> fSlice[4];
    TQRCountedPtr<TGWCheckboxPart> fBinding[4];
    TQRCountedPtr<TGWCheckboxPart> fNoFunction;
    TQRCountedPtr<TGWCheckboxPart> fFunctions[kVLBodyFunctionBits];
};

class TVLBodyPartEditor final : public TVLEditor {
public:
    TVLBodyPartEditor(TVLDBResource& entry, const TQRString& title);
    TVLBodyPartWindow* GetBodyWindow() const noexcept { return static_cast<TVLBodyPartWindow*>(GetWindow()); }

protected:
    // 'Wind' 12003 with the window's own class switched on, titled.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
};

class TVLBodyPartEditorDescriptor final : public TVLEditorDescriptor {
public:
    TVLBodyPartEditorDescriptor();
    // An empty skin as tagged text.
    uint8* NewResourceData(int32& size) override;
    // 0x80010002 without memory.
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
};

// The window's class, creatable only while its editor loads the window, and the plain windoid
// under its name for every other load.
void VLRegisterBodyPartEditorParts();
