// One state image of an image control in its panel: the state's title and the image reference's
// id, transparency in percent, chop kind and hit image. Loaded from 'Node' 200 with its own class
// switched on; outside the panel the name makes a plain node.
#pragma once

#include "GWNodePart.h"
#include "QRImageRef.h"

class TGWEditTextPart;
class TGWTextPopupPart;

constexpr int16 kVLImageInfoRowID = 200;

class TVLImageInfoNode final : public TGWNodePart {
public:
    TVLImageInfoNode();
    ~TVLImageInfoNode() override;
    static void Create(TQRCountedPtr<TVLImageInfoNode>& out);

    const char* GetClassName() const override;
    // 'ImID', 'ImgT', 'ImgC' and 'ImgH' are bound; a missing one: 0x80010005.
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // 'Stat' shows it; without 'Stat': 0x80010005.
    void SetTitle(const TQRString& title);
    // The reference into the controls, and back into the reference given (a chop that no item
    // stands for is left as the reference has it). Without the controls: 0x80010005.
    void ShowImage(const TQRImageRef& image);
    void ReadImage(TQRImageRef& image);

private:
    void CheckBound() const;

    TQRCountedPtr<TGWEditTextPart> fImageID, fTransparency, fHitImageID;
    TQRCountedPtr<TGWTextPopupPart> fChop;
};

// The real row class (not creatable); its plain substitute follows it.
void VLRegisterImageInfoParts();
