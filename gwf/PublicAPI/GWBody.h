// Skins: a picture of a window frame, bar or control put together from slices of up to four
// images. Each slice follows the edges of the body it is bound to, so the skin stretches to
// any size, and the slices name the functional areas that lie under a point. A body is read
// from a 'Body' resource, the tagged-text record written here.
#pragma once

#include "GWEdgeBinding.h"
#include "QRArray.h"
#include "QRImageRef.h"
#include "QRRefCounted.h"

class IGWPart;
class TQRPort;
class TQRResource;

constexpr TQRFourCC kGWTypeBody = 'Body';
constexpr TQRFourCC kGWTagSlice = 'Slce';
constexpr int32 kGWBodyImageCount = 4;
// A slice's image choice that stands for the body's current image.
constexpr int32 kGWCurrentImage = -1;

class TGWBodySlice : public TQRTokenHandler {
public:
    TGWBodySlice() = default;
    TGWBodySlice(const TQRRect& laidOut, const TQRRect& source, const TGWEdgeBinding& constraint, uint16 functions)
        : fLaidOut(laidOut), fSource(source), fConstraint(constraint), fFunctions(functions)
    {
    }

    // 'Rect' (the source), 'Cstr' (the constraint) and 'Func'; others are skipped.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagSlice; }

    // kGWCurrentImage, or the image it is drawn from.
    int32 fImageChoice = kGWCurrentImage;
    // Where it is drawn, in the body's coordinates; not stored.
    TQRRect fLaidOut = {0, 0, 0, 0};
    // Where it lies in the images.
    TQRRect fSource = {0, 0, 0, 0};
    TGWEdgeBinding fConstraint;
    // The functional areas it belongs to; 0 is never drawn.
    uint16 fFunctions = 0;
};

class TGWBody : public TQRRefCounted, public TQRTokenHandler {
public:
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWBody>& holder);

    // Reads 'Body' id through the resource chain, unless it is the one loaded. A missing one
    // keeps the slices. Either way the layout becomes the current image's bounds and the id is
    // the loaded one. A damaged record throws the reader's code. What a record gives a body
    // that holds nothing a record sets is kept, and taken again for the same bytes while every
    // image it names would still be the same one.
    void Load(int16 id);
    // Drops the kept results, and the images they hold (application end).
    static void ForgetKeptSkins() noexcept;
    // Every slice where its source lies, moved by the slice offset.
    void ResetSliceRects();
    // Every slice follows its bound edges from the current image's bounds to the rect;
    // nothing when it is the layout already.
    void Layout(const TQRRect& rect);
    // The layout grown by the change of size; with a part, the slices' old and new places are
    // invalidated on it (not when the result is smaller than the current image).
    void Resize(const TQRRect& oldRect, const TQRRect& newRect, IGWPart* part);
    void GetLayoutRect(TQRRect& out) const;
    // Slices sharing a bit with the mask are drawn from the image.
    void SetSliceValue(uint16 mask, int32 imageIndex);
    // The functions of every slice under the point; right and bottom edges excluded.
    uint16 HitTest(const TQRPoint& point) const;
    // Every slice that has functions, tiled with its source from its image, within the clip.
    // Slices with an empty source are skipped.
    void Draw(TQRPort& port, const TQRRect& clip);
    // Take off, and put back, the offsets of the frame.
    void Inset(TQRRect& rect) const;
    void Outset(TQRRect& rect) const;

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTypeBody; }

    TQRImageRef& GetImage(int32 index) { return fImages[index]; }
    int32 GetCurrentImage() const noexcept { return fCurrentImage; }
    // An index outside 0-3 is taken as 0.
    void SetCurrentImage(int32 index) noexcept;
    uint32 GetSliceCount() const noexcept { return fSlices.GetCount(); }
    TGWBodySlice& GetSlice(uint32 index) { return fSlices[index]; }
    bool AddSlice(const TGWBodySlice& slice) { return fSlices.Append(slice); }
    int16 GetLoadedID() const noexcept { return fLoadedID; }
    void SetSliceOffset(int32 offset) noexcept { fSliceOffset = offset; }
    TQRPoint fTopLeftOffset = {0, 0};
    TQRPoint fBottomRightOffset = {0, 0};

private:
    TGWBody();

    TQRImageRef& ImageOf(const TGWBodySlice& slice) noexcept;
    void InvalidateSlices(IGWPart& part);
    // The record's fields, from the kept result of the same bytes where it stands for them.
    void ReadRecord(int16 id, const TQRResource& record);
    // No field a record sets holds anything, so a record's result is the same for every such body.
    bool HoldsNoRecord() const noexcept;
    // Every image that was looked up while reading is the one a lookup would give now.
    bool ImagesStillResolve() const;
    bool HasPendingImage() const noexcept;
    // The fields a record sets, as the other body holds them.
    void TakeRecordFields(const TGWBody& from);

    TQRImageRef fImages[kGWBodyImageCount];
    TQRArray<TGWBodySlice> fSlices;
    int32 fCurrentImage = 0;
    int16 fLoadedID = -1;
    int32 fSliceOffset = 0;
    int32 fLayoutWidth = 0;
    int32 fLayoutHeight = 0;
    int32 fLayoutLeft = 0;
    int32 fLayoutTop = 0;
};
