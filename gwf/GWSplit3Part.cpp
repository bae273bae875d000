/*
 * Divides an area into three bands, the outer two equally thick and the middle one taking the
 * rest. Once a middle band is set, children added in the usual way go into it; before that they go
 * into the part itself. Layout first fits the part to its parent, if it has one, and then places
 * the bands that exist.
 */
#include "GWSplit3Part.h"

#include "GWEdgeBinding.h"
#include "GWPartRegistry.h"
#include "QRCountedPtrHelper.h"

#include <algorithm>

void GWSplit3Bands(int32 orientation, const TQRRect& area, int32 middleThickness, TQRRect (&out)[3])
{
    const bool across = orientation == kGWSplit3Vertical;
    const int32 length = across ? area.Width() : area.Height();
    // An odd remainder goes to the middle: length 101 with middle 20 gives outer bands of 40 and a
    // middle of 21. A middle thicker than the length leaves the outer bands at 0, and a negative
    // one counts as 0.
    const int32 outer = std::max(0, (length - std::max(0, middleThickness)) / 2);
    for (TQRRect& band : out)
        band = area;
    if (across) {
        out[0].right = area.left + outer;
        out[2].left = area.right - outer;
        out[1].left = out[0].right;
        out[1].right = out[2].left;
    } else {
        out[0].bottom = area.top + outer;
        out[2].top = area.bottom - outer;
        out[1].top = out[0].bottom;
        out[1].bottom = out[2].top;
    }
}

TGWSplit3Part::TGWSplit3Part() = default;

TGWSplit3Part::~TGWSplit3Part() = default;

void TGWSplit3Part::Create(TQRCountedPtr<TGWSplit3Part>& out)
{
    QRNewCounted<TGWSplit3Part>(out);
}

const char* TGWSplit3Part::GetClassName() const
{
    return kGWSplit3PartClassName;
}

TGWNodePart* TGWSplit3Part::GetBand(int32 index) const noexcept
{
    return index >= 0 && index < 3 ? fBands[index].Get() : nullptr;
}

void TGWSplit3Part::SetBand(int32 index, TGWNodePart* band)
{
    if (index < 0 || index > 2)
        return;
    if (fBands[index])
        TGWNodePart::RemoveChild(fBands[index].Get());
    fBands[index] = band;
    // The base class is called by name because this class's own AddChild would put the band into
    // the middle band, and for index 1 into itself.
    if (band)
        TGWNodePart::AddChild(band);
}

void TGWSplit3Part::AddChild(TGWLeafPart* child)
{
    if (fBands[1])
        fBands[1]->AddChild(child);
    else
        TGWNodePart::AddChild(child);
}

void TGWSplit3Part::InsertChild(TGWLeafPart* child, TGWLeafPart* sibling)
{
    if (fBands[1])
        fBands[1]->InsertChild(child, sibling);
    else
        TGWNodePart::InsertChild(child, sibling);
}

bool TGWSplit3Part::AddChildTo(int32 index, TGWLeafPart* child)
{
    TGWNodePart* band = GetBand(index);
    if (!band)
        return false;
    band->AddChild(child);
    return true;
}

void TGWSplit3Part::Layout()
{
    if (TGWNodePart* parent = GetParent()) {
        TQRRect area;
        parent->GetBounds(area);
        SetBounds(area, true, true);
    }
    TQRRect area;
    GetBounds(area);
    TQRRect bands[3];
    GWSplit3Bands(fOrientation, area, fMiddleThickness, bands);
    const TGWEdgeBinding bindings[3] = {{true, true, true, false}, {true, false, true, false}, {true, false, true, true}};
    // A missing band leaves its space empty; the others do not spread into it.
    for (int32 i = 0; i < 3; ++i)
        if (fBands[i]) {
            fBands[i]->SetBounds(bands[i], true, true);
            fBands[i]->SetEdgeBinding(bindings[i]);
        }
}

void GWRegisterSplit3Part()
{
    GWRegisterPart<TGWSplit3Part>(kGWSplit3PartClassName);
}
