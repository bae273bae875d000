// The 'UImg' codec of the UI image editor, on the core's one image rule (the loader reads what
// the editor writes), and the reader of device-independent bitmaps taken from the clipboard.
#pragma once

#include "GWDialogoidPart.h"
#include "QRCountedPtr.h"
#include "QRImageData.h"
#include "QROffscreen.h"
#include "QRStream.h"
#include "QRTypes.h"
#include "VLEditor.h"

#include <cstddef>

// The bytes of a new resource: a white, opaque 32 x 32 image in three packed planes.
void VLNewUIImageData(TQRBinaryStream& stream);
// A 32-bit top-down offscreen of the image's pixels; onePlane tells whether the resource was in
// the one-plane form (black pixels whose alpha is the plane's 255 - value). Whatever the core's
// header check or plane readers refuse, and an offscreen that cannot be made, throw 0x80010005.
void VLDecodeUIImage(const uint8* bytes, int32 length, bool& onePlane, TQRCountedPtr<TQROffscreen>& out);
// Packed: the one-plane form (flags 6) holds 255 - alpha only; the colour form three planes
// when every pixel is opaque, else four.
void VLEncodeUIImage(const TQRPixelMap& pixels, bool onePlane, TQRBinaryStream& stream);

// A clipboard bitmap {header, colour table, rows} of size bytes as a 32-bit top-down offscreen.
// Taken: one plane, no compression, 8, 24 or 32 bits a pixel, a header of at least 40 bytes
// (the table and the rows start after it), a width of at least 1 and a height of 1 to 32767
// either way, an image within the image limit, and header, table and rows all within the
// size. Rows of 24 and 32 bits copy blue, green and red, and with 32 bits the fourth byte too
// (24 bits give it 255); 8-bit rows go through their table of biClrUsed entries (256 for 0)
// and come out opaque. False for anything else: the bitmap is not used.
bool VLReadClipboardDIB(const uint8* bytes, size_t size, TQRCountedPtr<TQROffscreen>& out);

// ---- The UI image editor ------------------------------------------------------------------------

class TGWColorPart;
class TGWEditTextPart;
class TGWStaticTextPart;
class TGWTextPopupPart;
class TQRResourceFile;
class TVLPixelEditPart;

constexpr const char* kVLUIImageEditorClassName = "TVLUIImageEditorInterface";
constexpr const char* kVLGetCICNDialogClassName = "TGetCICNResIDDialog";
constexpr int16 kVLUIImageWindowID = 12006;
constexpr int16 kVLGetCICNDialogID = 12040;
// The id field of the import dialog.
constexpr TQRFourCC kVLPartCICNID = 3;

constexpr TQRFourCC kVLPartPixelEditor = 'IEdt';
constexpr TQRFourCC kVLPartZoomRatio = 'Rtio';
constexpr TQRFourCC kVLPartInkColor = 'InkC';
constexpr TQRFourCC kVLPartEraseColor = 'ErsC';
constexpr TQRFourCC kVLPartImageWidth = 'SizX';
constexpr TQRFourCC kVLPartImageHeight = 'SizY';
// Popups whose items carry these codes as their commands.
constexpr TQRFourCC kVLPartToolChoice = 'Edit';
constexpr TQRFourCC kVLPartDisplayChoice = 'Disp';
constexpr TQRFourCC kVLToolCodes[] = {'Pncl', 'Eras', 'Drop', 'Buck', 'Zoom', 'SelT'};

// Display modes: the composite (view only), the image or the mask.
constexpr TQRFourCC kVLDisplayComposite = 'Comp';
constexpr TQRFourCC kVLDisplayImage = 'Imag';
constexpr TQRFourCC kVLDisplayMask = 'Mask';

constexpr int32 kVLCmdUIImageNone = 23221;
constexpr int32 kVLCmdImportCICN = 23222;
constexpr int32 kVLCmdColorForm = 23223;
constexpr int32 kVLCmdOnePlaneForm = 23224;
// The change every edit of an image counts.
constexpr int32 kVLCmdUIImageChanged = 2321;

// The image pixel with the alpha the mask pixel gives it: 255 - the mask's blue.
uint32 VLCompositePixel(uint32 mask, uint32 image) noexcept;

// The editor window: the image and its mask as two pictures of one size, one of them (or their
// composite) shown in the pixel edit part.
class TVLUIImageEditorInterface : public TVLEditorWindow {
public:
    TVLUIImageEditorInterface();
    ~TVLUIImageEditorInterface() override;
    static void Create(TQRCountedPtr<TVLUIImageEditorInterface>& out);

    const char* GetClassName() const override;
    // The windoid's set-up, then the parts; a missing 'IEdt', 'Rtio', 'InkC', 'ErsC', 'SizX' or
    // 'SizY' throws 0x80010005.
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // A resource the decoder refuses throws 0x80010005 and leaves the window as it was.
    void SetResourceData(const uint8* data, int32 size) override;
    // Floating pixels dropped first; the window's own history is cleared.
    uint8* GetResourceData(int32& size) override;

    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void SetupMenus() override;
    bool DoCommand(int32 command) override;

    // ---- The pictures ------------------------------------------------------------------------
    // A copy of the image whose alpha comes from the mask.
    void MakeComposite(TQRCountedPtr<TQROffscreen>& out);
    // The pixels become the image ('Comp', 'Imag') and the mask ('Comp', 'Mask'); a one-sided
    // target fits the other picture to the new size.
    void SplitPixels(const TQRPixelMap& pixels, TQRFourCC target);
    // The pixel editor gets the shown picture; the size fields show the image's size.
    void RefreshDisplay();
    void SetDisplayMode(TQRFourCC mode);
    // Sides from 1 within the image limit: the composite cut or widened with white, opaque
    // pixels. False, changing nothing, for any other size.
    bool ResizeImage(int32 width, int32 height);
    void CopyToClipboard();
    // A usable device-independent bitmap first, else the bitmap; a paste counts a change.
    void PasteFromClipboard();
    // Asks for an id and takes that 'CICN', from the document's file first, then the chain.
    void ImportCICN();
    // The file of the resource document, searched first for imports.
    void SetDocumentFile(TGWOwner* document) { fDocument = document; }

    TQROffscreen* GetImage() const noexcept { return fImage.Get(); }
    TQROffscreen* GetMask() const noexcept { return fMask.Get(); }
    TQRFourCC GetDisplayMode() const noexcept { return fDisplayMode; }
    int32 GetTool() const noexcept { return fTool; }
    bool IsOnePlane() const noexcept { return fOnePlane; }
    TVLPixelEditPart* GetPixelEditor() const noexcept { return fEditor.Get(); }

protected:
    // The pixel editor's history: its steps are the edits a take is measured from.
    const TGWCommandHandler& GetEditHistory() override;
    // The dialog's id, false when it was cancelled.
    virtual bool AskCICNID(int16& id);

private:
    // Floating pixels into the picture they float over, while it is still the shown one.
    void DropFloatingPixels();
    void ShowRatio(float zoom);
    bool HandleActivated(TGWLeafPart& sender);
    TQRResourceFile* DocumentFile() const;

    TQRCountedPtr<TQROffscreen> fImage;
    TQRCountedPtr<TQROffscreen> fMask;
    TQRCountedPtr<TVLPixelEditPart> fEditor;
    TQRCountedPtr<TGWStaticTextPart> fRatio;
    TQRCountedPtr<TGWColorPart> fInk;
    TQRCountedPtr<TGWColorPart> fErase;
    TQRCountedPtr<TGWEditTextPart> fWidth;
    TQRCountedPtr<TGWEditTextPart> fHeight;
    TQRCountedPtr<TGWOwner> fDocument;
    TQRFourCC fDisplayMode = kVLDisplayImage;
    int32 fTool = 1;
    bool fOnePlane = false;
};

// The import dialog: the id field (part 3) and OK/cancel.
class TGetCICNResIDDialog final : public TGWDialogoidPart {
public:
    ~TGetCICNResIDDialog() override;
    static void Create(TQRCountedPtr<TGetCICNResIDDialog>& out);
    const char* GetClassName() const override;
    // Run modally: the field's value when accepted, else 0; the dialog is closed.
    int16 GetResID();
};

class TVLUIImageEditor final : public TVLEditor {
public:
    TVLUIImageEditor(TVLDBResource& entry, const TQRString& title, TGWOwner* document);
    TVLUIImageEditorInterface* GetImageWindow() const noexcept
    {
        return static_cast<TVLUIImageEditorInterface*>(GetWindow());
    }

protected:
    // 'Wind' 12006 with the window's own class switched on, titled.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
    TQRCountedPtr<TGWOwner> fDocument;
};

class TVLUIImageEditorDescriptor final : public TVLEditorDescriptor {
public:
    TVLUIImageEditorDescriptor();
    // A white, opaque 32 x 32 image.
    uint8* NewResourceData(int32& size) override;
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
};

// The window's and the dialog's classes, creatable only while the editor loads them, and the
// plain windoid and dialogoid under their names for every other load; the pixel edit part.
void VLRegisterUIImageEditorParts();
