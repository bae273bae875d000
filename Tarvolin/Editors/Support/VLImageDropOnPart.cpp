/*
 * An image part that swaps between two pictures and turns a drop on it into a message.
 * CheckDropTarget matches the drag's flavours against the part's own and hands back an acceptor;
 * the acceptor then switches the highlight and, on a drop, has the part send the record. The image
 * setters and the highlight all go through ShowCurrentImage, which chooses by fHighlighted, so an
 * image changed during a hover shows correctly.
 */
#include "VLImageDropOnPart.h"

#include "GWPartRegistry.h"
#include "QRException.h"
#include "VLPartSelection.h"

#include <new>

TVLImageDropOnPart::TVLImageDropOnPart() = default;
TVLImageDropOnPart::~TVLImageDropOnPart() = default;

void TVLImageDropOnPart::Create(TQRCountedPtr<TVLImageDropOnPart>& out)
{
    out.Adopt(new (std::nothrow) TVLImageDropOnPart);
    if (!out)
        QRThrow(kQRErrNoMemory);
}

const char* TVLImageDropOnPart::GetClassName() const
{
    return kVLImageDropOnPartClassName;
}

void TVLImageDropOnPart::AfterRead(TQRStream& stream)
{
    TGWImagePart::AfterRead(stream);
    SetImageID(fNormalID);
}

void TVLImageDropOnPart::AddFlavour(TQRFourCC flavor)
{
    VLAppend(fFlavors, flavor);
}

void TVLImageDropOnPart::SetNormalImage(int16 id)
{
    fNormalID = id;
    fNormal.SetImage(id);
    ShowCurrentImage();
    Invalidate();
}

void TVLImageDropOnPart::SetHighlightImage(int16 id)
{
    fHighlightID = id;
    fHighlight.SetImage(id);
    ShowCurrentImage();
    Invalidate();
}

// Changes the image but does not ask for a redraw; the acceptor invalidates the part itself after
// calling this.
void TVLImageDropOnPart::SetHighlight(bool on)
{
    fHighlighted = on ? 1 : 0;
    ShowCurrentImage();
}

void TVLImageDropOnPart::ShowCurrentImage()
{
    SetImageRef(fHighlighted ? fHighlight : fNormal);
}

void TVLImageDropOnPart::CheckDropTarget(const TQRPoint&, void* dragValues, TQRCountedPtr<TGWPartRef>& out)
{
    auto* values = static_cast<TGWDragValues*>(dragValues);
    if (!values || !values->item)
        return;
    TQRArray<TQRFourCC> offered;
    offered.SetGrowth(4);
    values->item->GetFlavors(offered);
    // The part's order decides, not the drag's: with own flavours A, B and a drag offering B, A,
    // the result is A.
    for (uint32 i = 0; i < fFlavors.GetCount(); ++i)
        for (uint32 k = 0; k < offered.GetCount(); ++k)
            if (offered[k] == fFlavors[i]) {
                values->flavor = fFlavors[i];
                out.Adopt(new TVLImageDropAcceptor(*this, fFlavors[i]));
                return;
            }
}

void TVLImageDropOnPart::SendDrop(TVLDropRecord& record)
{
    Notify(kVLMsgDropOn, &record);
}

// ---- The acceptor -----------------------------------------------------------------------------

TVLImageDropAcceptor::TVLImageDropAcceptor(TVLImageDropOnPart& part, TQRFourCC flavor)
    : TGWDropTarget(&part), fFlavor(flavor)
{
}

// Null when the part is gone or is of another class, so both callers test it.
TVLImageDropOnPart* TVLImageDropAcceptor::Part() const
{
    IGWPart* part = GetPart();
    return part ? dynamic_cast<TVLImageDropOnPart*>(part->GetLeafPart()) : nullptr;
}

void TVLImageDropAcceptor::Highlight(bool on)
{
    if (TVLImageDropOnPart* part = Part()) {
        part->SetHighlight(on);
        part->Invalidate();
    }
}

int32 TVLImageDropAcceptor::Drop(IGWDragItem& item, TQRFourCC flavor, bool, const TQRPoint&)
{
    // Counted, so the part outlives handlers that remove it while the message runs.
    TQRCountedPtr<TVLImageDropOnPart> part(Part());
    if (!part || flavor != fFlavor)
        return kQRNoError;
    // The record is a local and holds a plain pointer to the item: a receiver must copy what it
    // needs before it returns.
    TVLDropRecord record = {int32(part->GetID()), flavor, &item};
    part->SendDrop(record);
    return kQRNoError;
}

void VLRegisterImageDropOnPart()
{
    GWRegisterPart<TVLImageDropOnPart>(kVLImageDropOnPartClassName);
}
