/*
 * Moves one image reference between a TQRImageRef and four controls of a panel row. AfterRead
 * binds the controls, ShowImage fills them from a reference, and ReadImage writes their values
 * back into one. Both need the bound controls, so they work only between AfterRead and Detach and
 * throw outside that span.
 */
#include "VLImageInfoNode.h"

#include "GWEditTextPart.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "GWTextPopupPart.h"
#include "QRException.h"
#include "VLPartEditorClasses.h"
#include "VLPartLookup.h"
#include "VLPropertyPanel.h"

namespace {

constexpr const char* kSource = "Editors/Support/VLImageInfoNode";

// The reference keeps its transparency from 0 to 1; the row shows percent.
constexpr float kPercent = 100.0f;

} // namespace

TVLImageInfoNode::TVLImageInfoNode() = default;

TVLImageInfoNode::~TVLImageInfoNode() = default;

void TVLImageInfoNode::Create(TQRCountedPtr<TVLImageInfoNode>& out)
{
    QRNewCounted<TVLImageInfoNode>(out);
}

const char* TVLImageInfoNode::GetClassName() const
{
    return kVLImageInfoNodeClassName;
}

void TVLImageInfoNode::AfterRead(TQRStream& stream)
{
    TGWNodePart::AfterRead(stream);
    fImageID = VLRequiredPart<TGWEditTextPart>(*this, 'ImID', kSource, __LINE__);
    fTransparency = VLRequiredPart<TGWEditTextPart>(*this, 'ImgT', kSource, __LINE__);
    fChop = VLRequiredPart<TGWTextPopupPart>(*this, 'ImgC', kSource, __LINE__);
    fHitImageID = VLRequiredPart<TGWEditTextPart>(*this, 'ImgH', kSource, __LINE__);
}

void TVLImageInfoNode::Detach()
{
    // The base call may release the last outside reference, and the fields are cleared after it,
    // so the node holds itself until the end.
    TQRCountedPtr<TVLImageInfoNode> keep(this);
    TGWNodePart::Detach();
    fImageID = nullptr;
    fTransparency = nullptr;
    fChop = nullptr;
    fHitImageID = nullptr;
}

void TVLImageInfoNode::CheckBound() const
{
    if (!fImageID || !fTransparency || !fChop || !fHitImageID)
        QRThrow(kQRErrInternal, kSource, __LINE__);
}

void TVLImageInfoNode::SetTitle(const TQRString& title)
{
    // Looked up at each call and not kept, so Detach has nothing to release for it.
    VLRequiredPart<TGWStaticTextPart>(*this, 'Stat', kSource, __LINE__)->SetText(title);
}

void TVLImageInfoNode::ShowImage(const TQRImageRef& image)
{
    using namespace VLPanel;
    CheckBound();
    ShowInt(fImageID.Get(), image.GetImageID());
    // A transparency of 0.25 shows as 25; ReadImage divides the 25 by 100 and gets 0.25 again.
    ShowReal(fTransparency.Get(), image.GetTransparency() * kPercent);
    ShowInt(fChop.Get(), int32(image.GetTransferKind()));
    ShowInt(fHitImageID.Get(), image.GetHitImageID());
}

void TVLImageInfoNode::ReadImage(TQRImageRef& image)
{
    using namespace VLPanel;
    CheckBound();
    image.SetImage(int16(IntOf(fImageID.Get())));
    image.SetTransparency(RealOf(fTransparency.Get()) / kPercent);
    const int32 chop = IntOf(fChop.Get());
    // A negative value stands for no choice, and the cast would make it a huge kind; the reference
    // keeps the kind it had.
    if (chop >= 0)
        image.SetTransferKind(uint32(chop));
    image.SetHitImage(int16(IntOf(fHitImageID.Get())));
}

void VLRegisterImageInfoParts()
{
    GWRegisterPart<TVLImageInfoNode>(kVLImageInfoNodeClassName, false);
}
