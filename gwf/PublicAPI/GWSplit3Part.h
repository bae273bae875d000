// A node part split into three bands (top, middle, bottom, or left, middle, right): the first
// and last share what the middle's fixed thickness leaves, and the middle takes the rest.
// Children added to the split go to its middle band.
#pragma once

#include "GWNodePart.h"

constexpr const char* kGWSplit3PartClassName = "TGWSplit3Part";

enum : int32 {
    kGWSplit3Horizontal = 0,  // bands top, middle, bottom
    kGWSplit3Vertical = 1,    // bands left, middle, right
};

// The three bands of an area; a thickness above the area's leaves the outer bands empty.
void GWSplit3Bands(int32 orientation, const TQRRect& area, int32 middleThickness, TQRRect (&out)[3]);

class TGWSplit3Part : public TGWNodePart {
public:
    TGWSplit3Part();
    ~TGWSplit3Part() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWSplit3Part>& out);

    const char* GetClassName() const override;

    // Set before children are added or the layout runs.
    int32 GetOrientation() const noexcept { return fOrientation; }
    void SetOrientation(int32 orientation) noexcept { fOrientation = orientation; }
    int32 GetMiddleThickness() const noexcept { return fMiddleThickness; }
    void SetMiddleThickness(int32 thickness) noexcept { fMiddleThickness = thickness; }
    // The band (0 first, 1 middle, 2 last) becomes a child of the split, replacing the old one.
    void SetBand(int32 index, TGWNodePart* band);
    TGWNodePart* GetBand(int32 index) const noexcept;

    // To the middle band; to the split itself while it has none.
    void AddChild(TGWLeafPart* child) override;
    void InsertChild(TGWLeafPart* child, TGWLeafPart* sibling) override;
    // To the band's part; an index outside 0-2 or a missing band: false.
    bool AddChildTo(int32 index, TGWLeafPart* child);

    // The split takes its parent's bounds and places the bands with their edge bindings.
    void Layout();

private:
    int32 fOrientation = kGWSplit3Horizontal;
    int32 fMiddleThickness = 0;
    TQRCountedPtr<TGWNodePart> fBands[3];
};

// "TGWSplit3Part".
void GWRegisterSplit3Part();
