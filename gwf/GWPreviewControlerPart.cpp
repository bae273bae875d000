/*
 * Ties a part in the tree to the part it previews, which the stream names by ID. ReadTag collects
 * that ID and the kind, FinishLoading turns the ID into fPreview once the tree can be searched,
 * and HandleMessage then offers messages to the preview before the base class. Detach ends the
 * link.
 */
#include "GWPreviewControlerPart.h"

#include "QRCountedPtrHelper.h"
#include "QRException.h"

namespace {

constexpr const char* kSource = "gwf\\GWPreviewControlerPart";
constexpr TQRFourCC kTagPreviewedID = 'PVID';
constexpr TQRFourCC kTagKind = 'PVKN';

} // namespace

void TGWPreviewControlerPart::Create(TQRCountedPtr<TGWPreviewControlerPart>& out)
{
    QRNewCounted<TGWPreviewControlerPart>(out);
}

const char* TGWPreviewControlerPart::GetClassName() const
{
    return kGWPreviewControlerPartClassName;
}

void TGWPreviewControlerPart::FinishLoading()
{
    TGWNodePart::FinishLoading();
    if (fPreviewedID == 0)
        return;
    // The search starts from the topmost parent, so the previewed part may sit in another branch
    // than this one.
    TGWLeafPart* root = this;
    while (root->GetParent())
        root = root->GetParent();
    IGWPart* previewed = root->FindPartByID(fPreviewedID);
    if (!previewed)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    void* found = nullptr;
    fPreview = nullptr;
    // An ID that is not found throws above, but a part without the preview interface just leaves
    // fPreview null.
    if (previewed->GetLeafPart()->QueryInterface(kGWPreviewInterfaceID, &found) != kQRNoError || !found)
        return;
    fPreview.Adopt(static_cast<IGWPreview*>(found));
    fPreview->SetController(this);
    fPreview->SetPreviewKind(fKind);
}

bool TGWPreviewControlerPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (fPreview) {
        // The local reference keeps the preview alive if handling the message leads to Detach,
        // which clears fPreview.
        TQRCountedPtr<IGWPreview> preview(fPreview);
        if (preview->HandlePreviewMessage(type, sender, data) != 0)
            return true;
    }
    return TGWNodePart::HandleMessage(type, sender, data);
}

void TGWPreviewControlerPart::Detach()
{
    fPreview = nullptr;
    TGWNodePart::Detach();
}

void TGWPreviewControlerPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagPreviewedID: fPreviewedID = TokenReadTag(stream); return;
    case kTagKind: fKind = TokenReadTag(stream); return;
    default: TGWNodePart::ReadTag(tag, stream); return;
    }
}

void TGWPreviewControlerPart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWriteTagValue(stream, kTagPreviewedID, fPreviewedID);
    TokenWriteTagValue(stream, kTagKind, fKind);
}
