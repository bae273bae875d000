// The image part: a leaf part that shows one image, stretched over its bounds or tiled from
// its local origin. The image's alpha (or its hit image's) decides where the part is hit;
// image controls take clicks and show rollover states through the hooks here. Nodes, and so
// every container and window, derive from it.
#pragma once

#include "GWLeafPart.h"
#include "QRImageRef.h"
#include "QRRGB48.h"

constexpr TQRFourCC kGWTagImagePart = 'Imag';
constexpr const char* kGWImagePartClassName = "TGWImagePart";

class TGWImagePart : public TGWLeafPart {
public:
    TGWImagePart();
    // The reference is copied, with a reference of its own to each image.
    TGWImagePart(TQRFourCC id, const TGWPartInfo& info, const TQRPoint& position, const TQRPoint& size,
                 const TQRImageRef& image, bool tile);
    ~TGWImagePart() override;

    static void Create(TQRCountedPtr<TGWImagePart>& out);

    const char* GetClassName() const override;
    // The image stretched into GetImageBounds, or tiled from the local origin.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // A cursor id, else where the image is hit.
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    // A stretched image asks for whole invalidation.
    void AfterRead(TQRStream& stream) override;

    // ---- Hooks of the image controls ------------------------------------------------------------
    // The point is relative to the image bounds; true takes the click.
    virtual bool TakeImageClick(bool hit, const TQRPoint& point, uint32 modifiers);
    // The cursor rests on the image: the arrow here.
    virtual void ResetCursor(bool hit, const TQRPoint& point, uint32 modifiers);
    virtual void CursorLeftImage(uint32 modifiers);
    // Copies the reference and invalidates when it differs.
    virtual void SetImageRef(const TQRImageRef& image);
    // Local coordinates: the part's bounds here.
    virtual void GetImageBounds(TQRRect& out);
    // The local point scaled into the image: its hit image's alpha, else its own.
    virtual bool HitTestImage(const TQRPoint& point);

    // ---- IGWPart ------------------------------------------------------------------------------
    // kGWClickTaken when the point lies in the image bounds and TakeImageClick takes it.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    void CursorLeave(uint32 modifiers) override;

    // ---- Image, tile and colour ---------------------------------------------------------------
    // Invalidates only when the id changes.
    void SetImageID(int16 id);
    // Nothing is invalidated.
    void SetTile(bool tile);
    void SetColor(const TQRRGB48& color);
    const TQRImageRef& GetImageRef() const noexcept { return fImage; }
    int16 GetImageID() const noexcept { return fImage.GetImageID(); }
    int16 GetHitImageID() const noexcept { return fImage.GetHitImageID(); }
    // Draw would neither draw nor load an image: none is set, and none waits for its file.
    bool HasNoImage() const noexcept { return !fImage.GetImage() && GetImageID() == 0 && GetHitImageID() == 0; }
    float GetTransparency() const noexcept { return fImage.GetTransparency(); }
    uint32 GetChop() const noexcept { return fImage.GetTransferKind(); }
    bool IsTiled() const noexcept { return fTile; }
    const TQRRGB48& GetColorRef() const noexcept { return fColor; }

    // ---- Token handler: the 'Imag' block ------------------------------------------------------
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The leaf's fields, then 'ImgT', 'tile' and, when not white, 'gcol'.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagImagePart; }

protected:
    // The image repeated at its own size in a grid anchored at the local origin, each tile
    // clipped to the area.
    static void DrawTiledImage(TQRPort& port, TQRImageRef& image, const TQRRect& area);

private:
    // A stretched image redraws whole when the bounds change.
    void ApplyWholeInvalidationRule();
    // Images whose file was not open when their id was read are tried again before drawing.
    void LoadPendingImages();
    void DrawTiled(TQRPort& port, const TQRRect& area);

    TQRImageRef fImage;
    bool fTile = false;
    TQRRGB48 fColor = kQRWhite;
};
