/*
 * Draws a list and then lays horizontal rules, one cell height apart, and a frame over it, in
 * colours from the global colour scheme.
 */
#include "GWRuledListPart.h"

#include "QRColorScheme.h"
#include "QRException.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWRuledListPart";

constexpr int32 kRuleScheme = 2;
constexpr int32 kFrameScheme = 5;

} // namespace

TGWRuledListPart::TGWRuledListPart() = default;

TGWRuledListPart::~TGWRuledListPart() = default;

void TGWRuledListPart::Create(TQRCountedPtr<TGWRuledListPart>& out)
{
    TGWRuledListPart* part = new (std::nothrow) TGWRuledListPart;
    // The nothrow form of new gives null on failure, which QRThrow then reports.
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWRuledListPart::GetClassName() const
{
    return kGWRuledListPartClassName;
}

void TGWRuledListPart::Draw(TQRPort& port, const TQRRect& area)
{
    TGWListPart::Draw(port, area);
    TQRPenState pen(port);
    port.SetPen(kQRPenModeCopy, kQRPenSolid, 1, QRGlobalColorScheme.GetColor(kRuleScheme));
    TQRPoint size;
    GetSize(size);
    // The cell height is at least 1, so the rules end.
    const int32 step = GetCellHeight();
    // No rule falls on the bottom edge: with a height of 60 and a step of 20 they lie at 20 and
    // 40.
    for (int32 y = step; y < size.y; y += step)
        port.DrawLine(0, y, size.x - 1, y);
    port.SetPenColor(QRGlobalColorScheme.GetColor(kFrameScheme));
    port.FrameRect({0, 0, size.x, size.y});
}
