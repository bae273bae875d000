/*
 * Runs the windoid in which the user picks a font, and lets the text editors share it. The current
 * choice lives in fSpec: TakeChange writes a control's new value into it, and ShowSpec shows it in
 * the sample and, when asked, broadcasts it to the listening editors. fBusy holds back broadcasts
 * while the palette sets its own controls. AfterRead has to find the controls before their
 * messages can be used. The program's one palette is kept in gPalette; free functions create it on
 * first show, attach and detach editors and close it, and a service object passes the editors'
 * requests on to them.
 */
#include "VLFontPalette.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "GWTextPopupPart.h"
#include "QRFontList.h"
#include "QRMenuBase.h"
#include "QRPort.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorServices.h"
#include "VLPartLookup.h"
#include "VLPreferences.h"
#include "VLWindowPartEditorDescriptor.h"

namespace {

constexpr const char* kSource = "Editors/Support/VLFontPalette";

// The position is the standard font index, and FillFontMenu adds it to kVLStandardFontCommand, so
// the order must match the font indices.
constexpr const char* kStandardNames[kQRStandardFontCount] = {
    "UIFont Very Small",           "UIFont Small",           "UIFont Medium",
    "UIFont Large",                "UIFont Very Large",      "UIFont Very Small Alternate",
    "UIFont Small Alternate",      "UIFont Medium Alternate", "UIFont Large Alternate",
    "UIFont Very Large Alternate",
};

// The rows draw their family at this size.
constexpr int16 kItemFontSize = 9;
// The margins tie Measure to Draw: 10 on the left and 8 on the right make the extra width of 18,
// and 2 above and 2 below make the extra height of 4. Change them together.
constexpr int32 kItemTextLeft = 10;
constexpr int32 kItemTextRightGap = 8;
constexpr int32 kItemWidthExtra = 18;
constexpr int32 kItemHeightExtra = 4;

TQRCountedPtr<TVLFontPalette> gPalette;

TQRFontSpec ItemFont(const TQRString& text)
{
    TQRFontSpec font;
    font.InitNamed(text, kItemFontSize, 0);
    return font;
}

// An item of the menu whose text is taken as it stands.
TGWMenuPtr MakeItem(const TQRString& text, int32 command, bool fontItem)
{
    TGWMenuItemDescriptor descriptor;
    QREscapeMenuItemText(text, descriptor.text);
    descriptor.command = command;
    if (fontItem)
        descriptor.partClassName.AssignCString(kVLFontMenuItemPartClassName);
    TGWMenuPtr item;
    TGWMenu::CreateItem(descriptor, item);
    return item;
}

bool IsStandardCommand(int32 command) noexcept
{
    return command >= kVLStandardFontCommand && command < kVLStandardFontCommand + kQRStandardFontCount;
}

} // namespace

// ---- The font menu item ---------------------------------------------------------------------

TGWFontMenuItemPart::TGWFontMenuItemPart() = default;

TGWFontMenuItemPart::~TGWFontMenuItemPart() = default;

void TGWFontMenuItemPart::Create(TQRCountedPtr<TGWFontMenuItemPart>& out)
{
    QRNewCounted<TGWFontMenuItemPart>(out);
}

const char* TGWFontMenuItemPart::GetClassName() const
{
    return kVLFontMenuItemPartClassName;
}

// A text 60 wide with 12 reserved on the right gives a row of 90; Draw then has 90 - 12 - 8 - 10 =
// 60 left for it. An item without text measures zero, and Draw skips it too.
void TGWFontMenuItemPart::Measure(int32& width, int32& height)
{
    width = height = 0;
    TGWMenu* item = GetMenuItem();
    if (!item || item->GetTextRef().IsEmpty())
        return;
    const TQRFontSpec font = ItemFont(item->GetTextRef());
    TQRFontInfo info;
    QRGetTextMetrics(font, info);
    width = GetReservedRightWidth() + kItemWidthExtra + QRMeasureText(item->GetTextRef(), font);
    height = info.ascent + info.descent + kItemHeightExtra;
}

void TGWFontMenuItemPart::Draw(TQRPort& port, const TQRRect&)
{
    TGWMenu* item = GetMenuItem();
    if (!item || item->GetTextRef().IsEmpty())
        return;
    TQRRect bounds;
    GetBounds(bounds);
    TQRTextState saved(port);
    port.SetFont(ItemFont(item->GetTextRef()));
    const bool hilited = IsHilited();
    if (hilited)
        port.FillRect(bounds, Style(kGWMenuStyleHilited).colorB);
    const TQRRect text = {bounds.left + kItemTextLeft, bounds.top + 2,
                          bounds.right - GetReservedRightWidth() - kItemTextRightGap, bounds.bottom - 2};
    // Hilited is tested before enabled, so that the text colour goes with the fill above even for
    // a disabled item.
    const int32 style = hilited ? kGWMenuStyleHilited : item->IsEnabled() ? kGWMenuStyleNormal : kGWMenuStyleDisabled;
    port.SetTextColor(Style(style).colorA);
    port.DrawText(text, item->GetTextRef(), kQRAlignLeft, kQRTextSingleLine | kQRTextCenteredLine);
    if (item->CountItems() > 0)
        DrawSubmenuArrow(port, bounds);
}

// ---- The palette ----------------------------------------------------------------------------

TVLFontPalette::TVLFontPalette() : TGWWindoidPart(kGWLayerDocument)
{
    fSpec.SetStandardIndex(kQRDefaultStandardFont);
    if (TVLPreferencesRecord* preferences = VLGetPreferences())
        fAutoApply = preferences->fontPaletteAutoApply;
    // Counted once, here. The menu and GetInstalledFontName keep within this number and within the
    // list's present count, so fonts added later don't appear and a list that became shorter isn't
    // overrun.
    if (TQRFontList* list = QRGetFontList())
        fInstalledCount = list->GetCount();
}

TVLFontPalette::~TVLFontPalette() = default;

void TVLFontPalette::Create(TQRCountedPtr<TVLFontPalette>& out)
{
    QRNewCounted<TVLFontPalette>(out);
}

const char* TVLFontPalette::GetClassName() const
{
    return kVLFontPaletteClassName;
}

const char* TVLFontPalette::StandardName(int32 index) noexcept
{
    return index >= 0 && index < kQRStandardFontCount ? kStandardNames[index] : "";
}

void TVLFontPalette::AfterRead(TQRStream& stream)
{
    TGWWindoidPart::AfterRead(stream);
    fFontName = VLRequiredPart<TGWTextPopupPart>(*this, kVLPartFontName, kSource, __LINE__);
    fItalic = VLRequiredPart<TGWCheckboxPart>(*this, kVLPartFontItalic, kSource, __LINE__);
    fBold = VLRequiredPart<TGWCheckboxPart>(*this, kVLPartFontBold, kSource, __LINE__);
    fSize = VLRequiredPart<TGWEditTextPart>(*this, kVLPartFontSize, kSource, __LINE__);
    fSample = VLRequiredPart<TGWStaticTextPart>(*this, kVLPartFontSample, kSource, __LINE__);
    if (QRGetFontList())
        FillFontMenu();
    // A palette without this box, or with another kind of part under its ID, is accepted. fBusy
    // keeps ShowSpec from broadcasting should setting the box lead there; its former value is put
    // back, not simply false, so that nested use works.
    if (IGWPart* found = FindPartByID(kVLPartFontAutoApply)) {
        if (auto* box = dynamic_cast<TGWCheckboxPart*>(found->GetLeafPart())) {
            const bool was = fBusy;
            fBusy = true;
            box->SetBoolValue(fAutoApply, true);
            fBusy = was;
        }
    }
    ShowSpec(false);
}

void TVLFontPalette::FillFontMenu()
{
    TGWMenu* menu = fFontName->GetMenu();
    if (!menu)
        return;
    for (int32 i = 0; i < kQRStandardFontCount; ++i)
        menu->AppendItem(MakeItem(TQRString255(kStandardNames[i]), kVLStandardFontCommand + i, false));
    fFontName->AppendSeparator();
    // Hyphenated names that follow each other share a submenu titled with the part before the
    // hyphen. A plain family followed by its variants becomes that submenu; it is then also its
    // own first entry, so that it can still be chosen.
    TQRFontList* list = QRGetFontList();
    // Take Alpha, Alpha-Bold and Beta-Light in this order: Alpha is added as a plain item,
    // Alpha-Bold turns it into a submenu holding Alpha and Alpha-Bold, and Beta-Light opens a
    // submenu Beta holding itself. Only the latest group is compared, so a family interrupted by
    // another name gets a second submenu.
    TGWMenuPtr group;
    TQRString255 groupName;
    bool groupIsFont = false;
    for (int32 i = 0; i < fInstalledCount && i < list->GetCount(); ++i) {
        TQRFont* font = list->GetAt(i);
        // A missing font is skipped without renumbering: the command stays tied to the list index,
        // which GetInstalledFontName computes back from it.
        if (!font)
            continue;
        const TQRString& name = font->Name();
        const int32 command = kVLInstalledFontCommand + i;
        const int32 hyphen = name.Find('-', 0);
        if (hyphen < 0) {
            group = MakeItem(name, command, true);
            menu->AppendItem(group);
            groupName.Assign(name);
            groupIsFont = true;
            continue;
        }
        TQRString255 family(name);
        family.SetLength(hyphen);
        if (!group || !family.EqualsIgnoreCase(groupName)) {
            // No plain font of this family came just before, so the title carries the command of
            // its first variant.
            group = MakeItem(family, command, true);
            menu->AppendItem(group);
            groupName.Assign(family);
            groupIsFont = false;
        }
        if (groupIsFont && group->CountItems() == 0)
            group->AppendItem(MakeItem(group->GetTextRef(), group->GetOwnCommand(), true));
        group->AppendItem(MakeItem(name, command, true));
    }
    fFontName->SetAction(kVLStandardFontCommand + fSpec.GetStandardIndex(), false);
}

bool TVLFontPalette::GetInstalledFontName(int32 command, TQRString& out) const
{
    const int32 index = command - kVLInstalledFontCommand;
    TQRFontList* list = QRGetFontList();
    if (command < kVLInstalledFontCommand || index >= fInstalledCount || !list || index >= list->GetCount())
        return false;
    TQRFont* font = list->GetAt(index);
    if (!font)
        return false;
    out.Assign(font->Name());
    return true;
}

// The result says whether fSpec should be shown again. applyNow comes in as the auto-apply
// setting, and only the apply button changes it, to true. An unknown control or a refused value
// gives false, and so no broadcast.
bool TVLFontPalette::TakeChange(TGWLeafPart& control, bool& applyNow)
{
    const TQRFourCC id = control.GetID();
    if (&control == fBold.Get() || &control == fItalic.Get()) {
        const int16 bit = &control == fBold.Get() ? kQRStyleBold : kQRStyleItalic;
        const bool on = static_cast<TGWCheckboxPart&>(control).GetBoolValue();
        fSpec.SetStyle(int16(on ? fSpec.GetStyle() | bit : fSpec.GetStyle() & ~bit));
        return true;
    }
    if (&control == fSize.Get()) {
        const int32 size = fSize->GetIntValue();
        // Both limits are allowed sizes. Anything else puts the size in use back into the field.
        if (size < kVLMinFontSize || size > kVLMaxFontSize) {
            fSize->SetIntValue(fSpec.GetSize());
            return false;
        }
        fSpec.SetSize(int16(size));
        return true;
    }
    if (&control == fFontName.Get()) {
        const int32 command = fFontName->GetActionValue();
        TQRString63 name;
        if (IsStandardCommand(command))
            fSpec.SetStandardIndex(command - kVLStandardFontCommand);
        else if (GetInstalledFontName(command, name))
            fSpec.SetName(name);
        else
            return false;
        return true;
    }
    // fSpec is unchanged here; returning true makes HandleMessage call ShowSpec, which broadcasts
    // it.
    if (id == kVLPartFontApply) {
        applyNow = true;
        return true;
    }
    return false;
}

bool TVLFontPalette::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type != kGWMsgActivated)
        return TGWWindoidPart::HandleMessage(type, sender, data);
    auto* control = dynamic_cast<TGWLeafPart*>(sender);
    // AfterRead looks up fSample last, after the controls TakeChange compares with, and Detach
    // clears it, so this test covers a palette not yet read or already detached.
    if (!control || !fSample)
        return true;
    // A listener may close the palette during the broadcast, which releases the reference in
    // gPalette; this one lasts until the method returns.
    TQRCountedPtr<TVLFontPalette> keep(this);
    if (control->GetID() == kVLPartFontAutoApply) {
        if (auto* box = dynamic_cast<TGWCheckboxPart*>(control)) {
            // Switching the box affects later choices only; the current font isn't sent. The
            // constructor of the next palette reads the setting back from the preferences.
            fAutoApply = box->GetBoolValue();
            if (TVLPreferencesRecord* preferences = VLGetPreferences())
                preferences->fontPaletteAutoApply = fAutoApply;
        }
        return true;
    }
    bool applyNow = fAutoApply;
    if (TakeChange(*control, applyNow))
        ShowSpec(applyNow);
    return true;
}

void TVLFontPalette::ShowSpec(bool broadcast)
{
    const bool wasBusy = fBusy;
    fBusy = true;
    const bool named = fSpec.GetStandardIndex() == kQRNoStandardFont;
    if (named) {
        TQRString63 name;
        fSpec.GetName(name);
        fSample->SetText(name);
    } else {
        fSample->SetText(TQRString63(StandardName(fSpec.GetStandardIndex())));
    }
    // Style and size can be set only for a font chosen by name, so these controls are off for a
    // standard font.
    for (TGWLeafPart* control : {static_cast<TGWLeafPart*>(fItalic.Get()), static_cast<TGWLeafPart*>(fBold.Get()),
                                 static_cast<TGWLeafPart*>(fSize.Get())})
        control->SetEnabled(named);
    fSample->SetTextStyle(fSpec);
    fSample->Invalidate();
    fBusy = wasBusy;
    // A call made while fBusy was already set updates the display but sends nothing. Listeners get
    // the address of the palette's own fSpec, not a copy.
    if (broadcast && !wasBusy)
        Broadcast(kVLMsgApplyFont, this, &fSpec);
}

void TVLFontPalette::ForgetEditor(IGWHandler* editor)
{
    if (!editor)
        return;
    // Both ties are cut, so that the palette neither reports to a closed editor nor still names it
    // as the one shown.
    if (fShownEditor == editor)
        fShownEditor = nullptr;
    RemoveListener(editor);
}

void TVLFontPalette::Detach()
{
    // Keeps the object alive until the base class is done, even if detaching drops the last other
    // reference.
    TQRCountedPtr<TVLFontPalette> keep(this);
    fShownEditor = nullptr;
    fFontName = nullptr;
    fItalic = nullptr;
    fBold = nullptr;
    fSize = nullptr;
    fSample = nullptr;
    TGWWindoidPart::Detach();
}

// ---- The program's single palette -------------------------------------------------------------

void VLOpenFontPalette(TQRCountedPtr<TVLFontPalette>& out)
{
    VLLoadOwnPart(kVLFontPaletteClassName, kGWTypeWindow, kVLFontPaletteWindowID, out, kSource, __LINE__);
}

TVLFontPalette* VLShowFontPalette(IGWHandler& editor)
{
    if (!gPalette)
        VLOpenFontPalette(gPalette);
    gPalette->AddListener(&editor);
    if (!gPalette->IsShownFlag())
        gPalette->Show(true, true);
    return gPalette.Get();
}

TVLFontPalette* VLGetShownFontPalette()
{
    return gPalette && gPalette->IsShownFlag() ? gPalette.Get() : nullptr;
}

void VLUpdateFontPalette(IGWHandler& editor, const TQRFontSpec* selectionStyle,
                         const std::function<void()>& nothingSelected)
{
    TVLFontPalette* palette = VLGetShownFontPalette();
    if (!palette)
        return;
    // Without a style the palette keeps its font and its shown editor, and only the callback runs,
    // if there is one. With no palette shown, even the callback is left out.
    if (!selectionStyle) {
        if (nothingSelected)
            nothingSelected();
        return;
    }
    palette->AddListener(&editor);
    palette->SetShownEditor(&editor);
    palette->SetTextStyle(*selectionStyle);
}

bool VLFontPaletteServes(const IGWHandler& editor)
{
    return gPalette && gPalette->ShowsSelectionOf(&editor);
}

void VLFontPaletteEditorClosed(IGWHandler& editor)
{
    // Doesn't ask whether the palette is shown, because a hidden one can still have the editor as
    // a listener.
    if (gPalette)
        gPalette->ForgetEditor(&editor);
}

void VLCloseFontPalette()
{
    // The global is emptied before Close, so calls made while closing find no palette and a later
    // show opens a new one. The local reference keeps the object alive through Close.
    TQRCountedPtr<TVLFontPalette> palette = std::move(gPalette);
    gPalette = nullptr;
    if (palette)
        palette->Close();
}

namespace {

// What the editors ask of the palette.
class TFontPaletteService final : public TVLFontPaletteService {
public:
    void Show(TVLWindowPartEditorInterface& editor) override { VLShowFontPalette(editor); }
    IGWHandler* GetShown() override { return VLGetShownFontPalette(); }
    void ShowStyle(IGWHandler& editor, const TQRFontSpec& style) override
    {
        VLUpdateFontPalette(editor, &style, nullptr);
    }
    bool Serves(IGWHandler& editor) override { return VLFontPaletteServes(editor); }
    // Does more than its name says: ForgetEditor also drops the editor as the one whose selection
    // is shown.
    void RemoveListener(TVLWindowPartEditorInterface& editor) override { VLFontPaletteEditorClosed(editor); }
};

} // namespace

void VLRegisterFontPaletteParts()
{
    // Static because the service is installed by address and has to outlive this call.
    static TFontPaletteService service;
    VLInstallService<TVLFontPaletteService>(&service);
    GWRegisterPart<TVLFontPalette>(kVLFontPaletteClassName, false);
    GWRegisterPart<TGWFontMenuItemPart>(kVLFontMenuItemPartClassName);
    VLPartEditorQuitSteps().closeFontPalette = VLCloseFontPalette;
}
