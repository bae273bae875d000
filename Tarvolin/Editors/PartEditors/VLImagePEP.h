// The panel of image parts, and of every container through the node panel: the image
// reference, tiling and colour ("Image" group), and the container's sizing ("Node" group).
#pragma once

#include "QRImageRef.h"
#include "VLPropertyPanel.h"

class TGWTextPopupPart;
class TGWColorPart;

constexpr int32 kVLCmdImageProperties = 23136;
constexpr int32 kVLCmdNodeProperties = 23276;
constexpr int16 kVLImageGroupID = 139;
constexpr int16 kVLNodeGroupID = 151;
// The chop kinds 0-10, by index.
constexpr int16 kVLChopMenuID = 12139;

class TVLImagePEP : public TVLPartEditorPlugin {
public:
    TVLImagePEP();
    ~TVLImagePEP() override;

    const char* GetClassName() const override;
    // A part that is no image part: 0x80010005.
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWEditTextPart> fImageID, fTransparency, fHitImageID;
    TQRCountedPtr<TGWTextPopupPart> fChop;
    TQRCountedPtr<TGWCheckboxPart> fTile;
    TQRCountedPtr<TGWColorPart> fColor;
};

class TVLImagePropertyCommand : public TVLPropertyCommand {
public:
    using TVLPropertyCommand::TVLPropertyCommand;

    TQRImageRef image;
    uint8 tile = 0;
    TQRRGB48 color = {0, 0, 0};

protected:
    void SwapValues() override;
};

class TVLNodePEP : public TVLImagePEP {
public:
    TVLNodePEP();
    ~TVLNodePEP() override;

    const char* GetClassName() const override;
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWCheckboxPart> fDynamicSize;
};

class TVLNodePropertyCommand : public TVLImagePropertyCommand {
public:
    using TVLImagePropertyCommand::TVLImagePropertyCommand;

    uint8 dynamicSize = 0;

protected:
    void SwapValues() override;
};
