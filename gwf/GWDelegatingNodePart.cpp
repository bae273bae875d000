/*
 * Passes drag requests and callbacks on to an optional delegate and, while framed, draws an
 * inverted dotted border over the normal node drawing. Without a delegate it offers its own flavor
 * list, answers data requests with kGWFlavorNotFound and lets the notifications pass without
 * effect.
 */
#include "GWDelegatingNodePart.h"

TGWDelegatingNodePart::TGWDelegatingNodePart()
{
    fFlavors.SetGrowth(4);
}

TGWDelegatingNodePart::~TGWDelegatingNodePart() = default;

int32 TGWDelegatingNodePart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    return TGWNodePart::QueryInterface(id, out);
}

void TGWDelegatingNodePart::Draw(TQRPort& port, const TQRRect& area)
{
    // The content comes first, because the inverting pen works on the pixels already there.
    TGWNodePart::Draw(port, area);
    if (!fFramed)
        return;
    TQRPenState pen(port);
    port.SetPen(kQRPenModeInvert, kQRPenDotted, 2, kQRBlack);
    TQRRect bounds;
    GetBounds(bounds);
    port.FrameRect(bounds);
}

int32 TGWDelegatingNodePart::GetFlavorData(TQRFourCC flavor, bool move, void** out)
{
    return fDelegate ? fDelegate->GetFlavorData(flavor, move, out) : kGWFlavorNotFound;
}

void TGWDelegatingNodePart::GetSource(TQRCountedPtr<IGWPart>& out)
{
    if (fDelegate)
        fDelegate->GetSource(out);
    else
        out = nullptr;
}

void TGWDelegatingNodePart::GetFlavors(TQRArray<TQRFourCC>& out)
{
    if (fDelegate)
        fDelegate->GetFlavors(out);
    else
        out.Assign(fFlavors);
}

void TGWDelegatingNodePart::PrepareDrag()
{
    if (fDelegate)
        fDelegate->PrepareDrag();
}

void TGWDelegatingNodePart::RestoreParts(bool dropped)
{
    if (fDelegate)
        fDelegate->RestoreParts(dropped);
}

void TGWDelegatingNodePart::NotifyDelegate()
{
    if (fDelegate)
        fDelegate->NotifyDelegate();
}

bool TGWDelegatingNodePart::AddFlavor(TQRFourCC flavor)
{
    // Flavors added here show in GetFlavors only while no delegate is set.
    return fFlavors.Append(flavor);
}
