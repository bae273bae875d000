/*
 * Edits image parts, and node parts on top of them, with a panel and a command for each. The node
 * classes derive from the image ones and call them for the common properties, so a node's panel
 * gets the image group first and its own group after it. Loading fills the controls from the part,
 * MakePropertyCommand reads them back into a command, and SwapValues trades the command's values
 * with the part's. Each swap leaves the former values in the command, so a second swap reverses
 * the first.
 */
#include "VLImagePEP.h"

#include "GWCheckboxPart.h"
#include "GWColorPart.h"
#include "GWEditTextPart.h"
#include "GWNodePart.h"
#include "GWTextPopupPart.h"
#include "QRException.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

} // namespace

// ---- Image ---------------------------------------------------------------------------------------

TVLImagePEP::TVLImagePEP() = default;

TVLImagePEP::~TVLImagePEP() = default;

const char* TVLImagePEP::GetClassName() const
{
    return "TVLImagePEP";
}

void TVLImagePEP::AddGroups()
{
    using VLPanel::Control;
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(kVLImageGroupID, "Image");
    fImageID = Control<TGWEditTextPart>(group, 'ImID', kSource, __LINE__);
    fTransparency = Control<TGWEditTextPart>(group, 'ImTr', kSource, __LINE__);
    fChop = Control<TGWTextPopupPart>(group, 'ImCP', kSource, __LINE__);
    fHitImageID = Control<TGWEditTextPart>(group, 'HTID', kSource, __LINE__);
    fTile = Control<TGWCheckboxPart>(group, 'Tile', kSource, __LINE__);
    fColor = Control<TGWColorPart>(group, 'GryC', kSource, __LINE__);
}

void TVLImagePEP::LoadFromPart(TGWLeafPart& part)
{
    using namespace VLPanel;
    // The class check comes before the base call, so a part of another class is turned away before
    // any control changes.
    TGWImagePart& image = VLPanel::PartAs<TGWImagePart>(part, kSource, __LINE__);
    TVLPartEditorPlugin::LoadFromPart(part);
    ShowInt(fImageID.Get(), image.GetImageID());
    ShowReal(fTransparency.Get(), image.GetTransparency());
    ShowInt(fChop.Get(), int32(image.GetChop()));
    ShowInt(fHitImageID.Get(), image.GetHitImageID());
    ShowBool(fTile.Get(), image.IsTiled());
    ShowColor(fColor.Get(), image.GetColorRef());
}

void TVLImagePEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                      std::unique_ptr<TVLPropertyCommand>& command)
{
    using namespace VLPanel;
    TGWImagePart& image = VLPanel::PartAs<TGWImagePart>(part, kSource, __LINE__);
    auto& made = VLPropertyCommandOf<TVLImagePropertyCommand>(command, kVLCmdImageProperties, handler, part);
    // Started from the part's reference, so what the group does not show stays.
    made.image = image.GetImageRef();
    // Both ids are narrowed to 16 bits, so numbers from -32768 to 32767 arrive as they were typed.
    made.image.SetImage(int16(IntOf(fImageID.Get())));
    made.image.SetHitImage(int16(IntOf(fHitImageID.Get())));
    made.image.SetTransparency(RealOf(fTransparency.Get()));
    // A chop value no item stands for (read from a file) shows no item, and is kept.
    const int32 chop = IntOf(fChop.Get());
    // Below 0 the kind that came with the part's own reference stands. The test has to let 0
    // through, since the kinds run from 0 to 10.
    if (chop >= 0)
        made.image.SetTransferKind(uint32(chop));
    made.tile = BoolOf(fTile.Get());
    made.color = ColorOf(fColor.Get());
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

void TVLImagePropertyCommand::SwapValues()
{
    TVLPropertyCommand::SwapValues();
    TGWImagePart& part = VLPanel::PartAs<TGWImagePart>(GetPart(), kSource, __LINE__);
    // The former reference is copied out before the new one goes in, and the flag and the colour
    // below follow the same pattern: read, set, keep.
    const TQRImageRef former = part.GetImageRef();
    part.SetImageRef(image);
    image = former;
    const uint8 formerTile = part.IsTiled();
    part.SetTile(tile != 0);
    tile = formerTile;
    const TQRRGB48 formerColor = part.GetColorRef();
    part.SetColor(color);
    color = formerColor;
}

// ---- Node ----------------------------------------------------------------------------------------

TVLNodePEP::TVLNodePEP() = default;

TVLNodePEP::~TVLNodePEP() = default;

const char* TVLNodePEP::GetClassName() const
{
    return "TVLNodePEP";
}

void TVLNodePEP::AddGroups()
{
    TVLImagePEP::AddGroups();
    TGWLeafPart& group = AddPanel(kVLNodeGroupID, "Node");
    fDynamicSize = VLPanel::Control<TGWCheckboxPart>(group, 'DynS', kSource, __LINE__);
}

void TVLNodePEP::LoadFromPart(TGWLeafPart& part)
{
    TGWNodePart& node = VLPanel::PartAs<TGWNodePart>(part, kSource, __LINE__);
    TVLImagePEP::LoadFromPart(part);
    VLPanel::ShowBool(fDynamicSize.Get(), node.IsDynamicallySized());
}

void TVLNodePEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                     std::unique_ptr<TVLPropertyCommand>& command)
{
    // Called for its check alone; the node itself is not needed, since the values come from the
    // controls.
    VLPanel::PartAs<TGWNodePart>(part, kSource, __LINE__);
    // The command is made here, before the image panel's turn, so that it has the node's type and
    // number. The image panel then adds its values to the same command.
    auto& made = VLPropertyCommandOf<TVLNodePropertyCommand>(command, kVLCmdNodeProperties, handler, part);
    made.dynamicSize = VLPanel::BoolOf(fDynamicSize.Get());
    TVLImagePEP::MakePropertyCommand(part, handler, command);
}

void TVLNodePropertyCommand::SwapValues()
{
    TVLImagePropertyCommand::SwapValues();
    TGWNodePart& part = VLPanel::PartAs<TGWNodePart>(GetPart(), kSource, __LINE__);
    const uint8 former = part.IsDynamicallySized();
    part.SetDynamicallySized(dynamicSize != 0);
    dynamicSize = former;
}
