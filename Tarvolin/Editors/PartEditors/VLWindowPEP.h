// The windoid's panel: its layer, title, menu bar, first target, flags, frame, docking sides,
// state images and size limits ("Window" group), on top of the node panel. The dialog's panel
// builds on it.
#pragma once

#include "QRWindowInfo.h"
#include "VLImagePEP.h"

#include <array>

class TGWTextPopupPart;

constexpr int32 kVLCmdWindowPartProperties = 23181;
constexpr int16 kVLWindowGroupID = 145;
// The seven layer items (none, then layers 0-5) and the four state images.
constexpr int16 kVLWindowLayerMenuID = 12145;
constexpr int16 kVLWindowImageMenuID = 12146;

// Layer -1 is item 0, layers 0, 1, 3, 4, 5 are items 1, 2, 4, 5, 6; every other number shows as
// item 3 ('docu'), which is also what every item outside the menu applies as.
int32 VLLayerToMenuItem(int32 layer) noexcept;
int32 VLMenuItemToLayer(int32 item) noexcept;
// The registry name a windoid is written with: a plain windoid that docks somewhere is a drawer,
// a drawer that docks nowhere a plain windoid; other names are the program's and stay.
void VLApplyDockingClassName(TQRString& registryName, bool docks);

class TVLWindowPEP : public TVLNodePEP {
public:
    TVLWindowPEP();
    ~TVLWindowPEP() override;

    const char* GetClassName() const override;
    // A part that is no windoid: 0x80010005.
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    static constexpr int32 kImageCount = 4;
    static constexpr int32 kDockSideCount = 4;

protected:
    void AddGroups() override;
    TGWTextPopupPart& LayerPopup() const noexcept { return *fLayer.Get(); }

private:
    bool DocksSomewhere();
    void ApplyClassNameRule();
    bool DockingAsLoaded();

    TQRCountedPtr<TGWTextPopupPart> fLayer, fImageChoice;
    TQRCountedPtr<TGWEditTextPart> fTitle, fMenuBarID, fFirstTarget, fImageID;
    std::array<TQRCountedPtr<TGWEditTextPart>, 4> fLimits;
    TQRCountedPtr<TGWCheckboxPart> fHasMenuBar, fHasFirstTarget, fHidesOnClose, fCloseBox, fResizable, fClickSelect,
        fInitiallyVisible, fApplyImages;
    std::array<TQRCountedPtr<TGWCheckboxPart>, 4> fFrameFlags;
    std::array<TQRCountedPtr<TGWCheckboxPart>, kDockSideCount> fDockSides;
    TQRCountedPtr<TGWLeafPart> fDocking;
    // The state images 'NorB', 'MaxB', 'MinB', 'DokB' as edited through 'WImT' and 'WImg'.
    std::array<int16, kImageCount> fImages = {};
    // The layer item and docking sides shown after loading: while the panel still shows them,
    // an apply keeps the window's docking as it was read.
    int32 fLoadedLayerItem = 0;
    std::array<bool, kDockSideCount> fLoadedSides = {};
    bool fLoading = false;
};

class TVLWindowPropertyCommand : public TVLNodePropertyCommand {
public:
    using TVLNodePropertyCommand::TVLNodePropertyCommand;

    TQRWindowInfo info;
    int32 layer = 2;
    TQRString255 title;
    uint8 hasMenuBar = 0;
    // Top, left, bottom, right: sides 1 to 4.
    std::array<uint8, 4> dockSides = {};
    // Title bar, side bar, frame, shadow.
    std::array<uint8, 4> frameFlags = {};
    int16 menuBarID = 0;
    uint8 hasFirstTarget = 0;
    uint8 hidesOnClose = 0;
    int32 firstTarget = 0;
    uint8 applyImages = 0;
    std::array<int16, TVLWindowPEP::kImageCount> images = {};
    // The read placement, for the editor's root only.
    bool usesReadPlacement = false;
    TQRPoint readPosition = {0, 0};
    uint8 readShown = 0;

protected:
    void SwapValues() override;

private:
    void SwapWindowValues();
    bool fApplied = false;
};
