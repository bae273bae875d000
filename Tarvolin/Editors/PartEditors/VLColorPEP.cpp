/*
 * Shows a color part's color and its two switches in a property panel, and carries edits back to
 * the part through a command. Loading copies the part's values into the controls, making a command
 * copies the controls into its fields, and SwapValues exchanges those fields with the part.
 * AddGroups has to run first, because it sets the control pointers that loading and command making
 * use.
 */
#include "VLColorPEP.h"

#include "GWCheckboxPart.h"
#include "GWColorPart.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

} // namespace

TVLColorPEP::TVLColorPEP() = default;

TVLColorPEP::~TVLColorPEP() = default;

const char* TVLColorPEP::GetClassName() const
{
    return "TVLColorPEP";
}

void TVLColorPEP::AddGroups()
{
    using VLPanel::Control;
    TVLPartEditorPlugin::AddGroups();
    TGWLeafPart& group = AddPanel(143, "Color Part");
    fColor = Control<TGWColorPart>(group, 'DClr', kSource, __LINE__);
    fChooser = Control<TGWCheckboxPart>(group, 'CClr', kSource, __LINE__);
    fSwatch = Control<TGWCheckboxPart>(group, 'HPop', kSource, __LINE__);
}

void TVLColorPEP::LoadFromPart(TGWLeafPart& part)
{
    auto& colorPart = VLPanel::PartAs<TGWColorPart>(part, kSource, __LINE__);
    TVLPartEditorPlugin::LoadFromPart(part);
    TQRRGB48 color;
    colorPart.GetColorValue(color);
    VLPanel::ShowColor(fColor.Get(), color);
    VLPanel::ShowBool(fChooser.Get(), colorPart.HasChooser());
    VLPanel::ShowBool(fSwatch.Get(), colorPart.HasPaletteSwatch());
}

void TVLColorPEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                      std::unique_ptr<TVLPropertyCommand>& command)
{
    // The result is dropped; the call matters only for how it treats a part of another type,
    // before any command is made.
    VLPanel::PartAs<TGWColorPart>(part, kSource, __LINE__);
    // The derived command is made before the base call below, which therefore receives a pointer
    // already holding it.
    auto& made = VLPropertyCommandOf<TVLColorPropertyCommand>(command, kVLCmdColorProperties, handler, part);
    made.color = VLPanel::ColorOf(fColor.Get());
    made.chooser = VLPanel::BoolOf(fChooser.Get());
    made.swatch = VLPanel::BoolOf(fSwatch.Get());
    TVLPartEditorPlugin::MakePropertyCommand(part, handler, command);
}

void TVLColorPropertyCommand::SwapValues()
{
    TVLPropertyCommand::SwapValues();
    auto& part = VLPanel::PartAs<TGWColorPart>(GetPart(), kSource, __LINE__);
    VLPanel::Exchange(
        color,
        [&] {
            TQRRGB48 former;
            part.GetColorValue(former);
            return former;
        },
        [&](const TQRRGB48& c) { part.SetColorValue(c); });
    // The switches are held as uint8, so the getter converts the part's answer and the setter
    // takes any nonzero value as on.
    VLPanel::Exchange(
        chooser, [&] { return uint8(part.HasChooser()); }, [&](uint8 on) { part.SetChooser(on != 0); });
    VLPanel::Exchange(
        swatch, [&] { return uint8(part.HasPaletteSwatch()); }, [&](uint8 on) { part.SetPaletteSwatch(on != 0); });
}
