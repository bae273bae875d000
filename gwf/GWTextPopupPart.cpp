/*
 * Shows a chosen menu item in a face beside an optional title and opens the menu when the face is
 * clicked. TakeClick fills the menu if asked to, works out the place and opens it, with a proxy
 * standing in for the part where the placement wants one. The answer comes back through
 * HandleMessage, where TakeChoice records the item and RestoreAfterPopup removes the proxy. The
 * choice is held as index, submenu id and command together, and typed values pass through SetValue
 * and GetValue. The icon variant reuses this machinery but draws one image that reacts to
 * hovering.
 */
#include "GWTextPopupPart.h"

#include "GWContextMenu.h"
#include "GWMenuWindoid.h"
#include "GWMessages.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "QRColorScheme.h"
#include "QRCountedPtrHelper.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRFontRecord.h"
#include "QRPort.h"
#include "QRToken.h"
#include "QRUIImage.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWTextPopupPart";
constexpr TQRFourCC kTagMenu = 'Menu';
constexpr TQRFourCC kTagTextStyle = 'TSty';
constexpr TQRFourCC kTagMenuTitle = 'MnuT';
constexpr TQRFourCC kTagTitle = 'Titl';
constexpr TQRFourCC kTagListeners = 'AUMb';
constexpr TQRFourCC kTagSkin = 'Imag';
constexpr TQRFourCC kTagShadow = 'Shdw';
constexpr TQRFourCC kTagDrawChosen = 'DrwS';
constexpr TQRFourCC kTagDrawSkins = 'DrwB';
constexpr TQRFourCC kTagEnableMode = 'CPrp';
constexpr TQRFourCC kTagIcon = 'Icon';

// Room the title keeps from the face.
constexpr int32 kTitleGap = 4;
// The chosen item's text inside the face, for the outline interface fonts in use here.
constexpr int32 kTextLeft = 6;
constexpr int32 kTextTop = 2;
constexpr int32 kTextRight = 10;
// The menu opens this far into the face and this far above the control's bottom.
constexpr int32 kMenuInset = 10;
constexpr int32 kMenuRise = 15;
// Port text codes: the title on one centred line, the item on a centred line.
constexpr int32 kTitleFlags = kQRTextSingleLine | kQRTextCenteredLine | kQRTextMnemonics;
constexpr int32 kItemFlags = kQRTextCenteredLine | kQRTextMnemonics;
constexpr float kIdleIconTransparency = 0.3f;

// True for exactly one space. DrawChosenItem uses this to recognise items that show an icon in
// place of text; an empty text does not count.
bool IsBlankText(const TQRString& text)
{
    return text.GetCharCount() == 1 && text.CharAt(0) == ' ';
}

} // namespace

// ---- Text popup -----------------------------------------------------------------------------------

TGWTextPopupPart::TGWTextPopupPart()
    : fTextStyle(QRGetStandardFont(kGWPopupFont)),
      fTextColor(QRGlobalColorScheme.GetColor(kGWPopupTextColor))
{
    // The skins and the menu are made at once, so the setters and the item calls have a menu to
    // work on before any stream is read.
    SetCursorID(-1);
    LoadSkins();
    ReloadMenu();
}

TGWTextPopupPart::~TGWTextPopupPart()
{
    // An open popup is closed while fMenu still holds the menu.
    if (fMenu)
        fMenu->ClosePopups(true);
}

void TGWTextPopupPart::New(TQRCountedPtr<TGWTextPopupPart>& out)
{
    TGWTextPopupPart* part = new (std::nothrow) TGWTextPopupPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

int32 TGWTextPopupPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWTextPopupInterfaceID)
        return TGWLeafPart::QueryInterface(id, out);
    *out = static_cast<IGWTextPopup*>(this);
    // The reference added here belongs to the caller, who has to release it.
    AddRef();
    return kQRNoError;
}

const char* TGWTextPopupPart::GetClassName() const
{
    return kGWTextPopupPartClassName;
}

// ---- Areas ------------------------------------------------------------------------------------------

int32 TGWTextPopupPart::GetTitleWidth()
{
    // Zero means not measured yet, so whatever changes the title or its font must reset
    // fTitleWidth to 0. A title measuring 56 gives 60 with the gap.
    if (fTitleWidth == 0)
        fTitleWidth = QRMeasureText(fTitle, fTextStyle) + kTitleGap;
    return fTitleWidth;
}

void TGWTextPopupPart::GetTitleArea(TQRRect& out)
{
    GetBounds(out);
    // The title area ends exactly where the face area begins, as both use GetTitleWidth. With
    // bounds from 0 to 200 and a title width of 60, the title takes 0 to 60 and the face 60 to
    // 200.
    out.right = out.left + GetTitleWidth();
}

void TGWTextPopupPart::GetFaceArea(TQRRect& out)
{
    GetBounds(out);
    out.left += GetTitleWidth();
}

int32 TGWTextPopupPart::AreaAt(const TQRPoint& point)
{
    TQRRect area;
    GetTitleArea(area);
    if (area.Contains(point))
        return kGWPopupAreaTitle;
    GetFaceArea(area);
    return area.Contains(point) ? kGWPopupAreaFace : kGWPopupAreaNone;
}

void TGWTextPopupPart::GetTextRect(TQRRect& out)
{
    GetFaceArea(out);
    // A face of 60 to 200 leaves 66 to 190 for the text. The right margin is the wider one, on the
    // side where Draw puts the arrow.
    out.left += kTextLeft;
    out.top += kTextTop;
    out.right -= kTextRight;
}

bool TGWTextPopupPart::HasCursorAt(const TQRPoint& point, uint32)
{
    return AreaAt(point) == kGWPopupAreaFace;
}

// ---- Settings ---------------------------------------------------------------------------------------

void TGWTextPopupPart::SetMenuID(int16 id)
{
    fMenuID = id;
    ReloadMenu();
    Invalidate();
}

void TGWTextPopupPart::SetTextStyle(const TQRFontSpec& style)
{
    fTextStyle = style;
    // The new font gives the title another width, which also moves the left edge of the face.
    fTitleWidth = 0;
    Invalidate();
}

void TGWTextPopupPart::SetUseMenuTitle(bool use)
{
    fUseMenuTitle = use;
    // Turning the flag off leaves the present title standing; nothing brings back an earlier one.
    if (use && fMenu)
        SetTitle(fMenu->GetTextRef());
    Invalidate();
}

void TGWTextPopupPart::SetDrwSFlag(bool draw)
{
    fDrawChosen = draw;
    Invalidate();
}

void TGWTextPopupPart::SetTitle(const TQRString& title)
{
    // This does not invalidate, so callers that change a visible title have to do that themselves,
    // as SetUseMenuTitle and SetMenuID do.
    fTitle.Assign(title);
    fTitleWidth = 0;
}

void TGWTextPopupPart::SetSkinIDs(int16 skin, int16 shadow)
{
    fSkinID = skin;
    fShadowSkinID = shadow;
    // LoadSkins passes over skins that exist, so both must be dropped for the new ids to take
    // effect.
    fSkin = nullptr;
    fShadowSkin = nullptr;
    LoadSkins();
}

void TGWTextPopupPart::LoadSkins()
{
    // The pairs hold pointers to the members, so that Create fills fSkin and fShadowSkin
    // themselves and not copies.
    for (auto [skin, id] : {std::pair{&fSkin, fSkinID}, std::pair{&fShadowSkin, fShadowSkinID}}) {
        if (*skin)
            continue;
        try {
            // The member holds the body before Load runs. If Load throws, the next call finds the
            // body there and does not load it again.
            TGWBody::Create(*skin);
        } catch (const TQRException&) {
            QRThrow(kQRErrInternal, kSource, __LINE__);
        }
        (*skin)->Load(id);
    }
}

void TGWTextPopupPart::ReloadMenu()
{
    // Popups of the old menu are closed before it is let go, since it may be open when the menu id
    // changes.
    if (fMenu)
        fMenu->ClosePopups(true);
    fMenu = nullptr;
    // An id of -1 stands for no resource: the part gets a fresh menu for items added by code.
    if (fMenuID == -1)
        QRNewCounted<TGWMenu>(fMenu, false);
    else
        TGWMenu::CreateFromResource(fMenuID, fMenu);
    if (fUseMenuTitle)
        SetTitle(fMenu->GetTextRef());
    const int16 count = fMenu->CountItems();
    // An index that still fits the new menu is kept. An index of 5 in a menu of 3 items falls back
    // to 0, and an empty menu gives -1.
    if (fChosenIndex == -1 || fChosenIndex >= count)
        fChosenIndex = count > 0 ? 0 : -1;
}

// ---- The chosen item --------------------------------------------------------------------------------

TGWMenu* TGWTextPopupPart::GetChosenItem()
{
    if (!fMenu)
        return nullptr;
    // A command outranks the index, so the choice follows its item when others are inserted before
    // it. Without a command, fChosenIndex counts within the submenu named by fChosenSubmenuID, or
    // within the own menu when that id is -1.
    if (fChosenCommand != -1) {
        TGWMenuPtr found;
        return fMenu->FindItemByCommand(fChosenCommand, found) ? found.Get() : nullptr;
    }
    if (fChosenIndex == -1)
        return nullptr;
    TGWMenu* menu = fChosenSubmenuID != -1 ? fMenu->FindMenu(fChosenSubmenuID) : fMenu.Get();
    return menu ? menu->GetItem(fChosenIndex) : nullptr;
}

void TGWTextPopupPart::ChooseIndex(int32 index)
{
    // Needs fMenu: SetValue and HandleMessage test it before they lead here. An index outside the
    // own menu clears the choice instead of failing, so passing -1 is the way to choose nothing.
    fChosenSubmenuID = -1;
    if (index < 0 || index >= fMenu->CountItems()) {
        fChosenIndex = -1;
        fChosenCommand = -1;
        return;
    }
    // The range test above makes the narrowing harmless, because CountItems itself returns an
    // int16.
    fChosenIndex = int16(index);
    fChosenCommand = fMenu->GetItem(index)->GetOwnCommand();
}

void TGWTextPopupPart::ChooseCommand(int32 command)
{
    TGWMenuPtr found;
    TGWMenu* parent = nullptr;
    // The parent doubles as the success flag: it stays null for -1, for a command the menu lacks
    // and for an item with no parent, and each of these clears the choice.
    if (command != -1 && fMenu->FindItemByCommand(command, found))
        parent = found->GetParent();
    if (!parent) {
        fChosenIndex = -1;
        fChosenSubmenuID = -1;
        fChosenCommand = -1;
        return;
    }
    fChosenIndex = int16(parent->IndexOf(found.Get()));
    // Items found in a submenu remember its menu id, since their index counts within that submenu.
    // -1 marks the own menu.
    fChosenSubmenuID = parent == fMenu.Get() ? -1 : parent->GetMenuID();
    fChosenCommand = command;
}

void TGWTextPopupPart::AfterSet(bool redraw, bool notify)
{
    if (redraw)
        Invalidate();
    // Listeners get the index as a long even when the choice was made by command or text. After a
    // choice in a submenu, it is the index inside that submenu.
    if (notify)
        fListeners.NotifyListeners(*this, TGWTypedValue::Long(fChosenIndex), nullptr);
}

void TGWTextPopupPart::TakeChoice(const TGWMenuChoice& choice)
{
    TGWMenu* menu = TGWMenu::FromInterface(choice.menu.Get());
    // The command is tried first because it identifies the item at any depth, whereas an index
    // needs to know its menu.
    if (choice.command != -1) {
        ChooseCommand(choice.command);
    } else if (menu && menu != fMenu.Get()) {
        // An item without a command in a submenu: its index means nothing in the own menu.
        fChosenIndex = int16(choice.item);
        fChosenSubmenuID = menu->GetMenuID();
        fChosenCommand = -1;
    } else {
        ChooseIndex(choice.item);
    }
    AfterSet(true, true);
}

// ---- IGWTextPopup -----------------------------------------------------------------------------------

void TGWTextPopupPart::MakeItem(const TQRString& text, int32 position, bool separator, bool parse)
{
    // Detach drops the menu while others may still hold the part, so item calls that come later do
    // nothing.
    if (!fMenu)
        return;
    TGWMenuItemDescriptor descriptor;
    descriptor.text.Assign(text);
    descriptor.separator = separator;
    descriptor.parseKeys = parse;
    TGWMenuPtr item;
    TGWMenu::CreateItem(descriptor, item);
    fMenu->InsertItem(item, position);
    // The first real item added to a part without a choice makes index 0 the choice; separators do
    // not.
    if (!separator && fChosenIndex == -1)
        fChosenIndex = 0;
}

void TGWTextPopupPart::AppendItem(const TQRString& text)
{
    // Position -1 stands for the end of the menu.
    MakeItem(text, -1, false, true);
}

void TGWTextPopupPart::InsertItem(const TQRString& text, int32 position)
{
    MakeItem(text, position, false, true);
}

void TGWTextPopupPart::RemoveItemAt(int32 index)
{
    if (fMenu)
        fMenu->DeleteItemAt(index);
}

void TGWTextPopupPart::RemoveAllItems()
{
    if (fMenu)
        fMenu->RemoveAllItems();
    // The three fields describe one choice and have to be cleared together; a command left behind
    // would still win in GetChosenItem.
    fChosenIndex = -1;
    fChosenSubmenuID = -1;
    fChosenCommand = -1;
}

void TGWTextPopupPart::AppendSeparatorText(const TQRString& text)
{
    MakeItem(text, -1, true, false);
}

void TGWTextPopupPart::AppendSeparator()
{
    InsertSeparator(-1);
}

void TGWTextPopupPart::InsertSeparatorText(const TQRString& text, int32 position)
{
    MakeItem(text, position, true, false);
}

void TGWTextPopupPart::InsertSeparator(int32 position)
{
    if (fMenu)
        fMenu->InsertSeparator(position);
}

void TGWTextPopupPart::SetArrowImageID(int16 id)
{
    fArrowImageID = id;
}

TGWMenu* TGWTextPopupPart::ItemAt(int32 index) const noexcept
{
    return fMenu ? fMenu->GetItem(index) : nullptr;
}

void TGWTextPopupPart::SetItemCommand(int32 index, int32 command)
{
    if (TGWMenu* item = ItemAt(index))
        item->SetCommand(command);
}

void TGWTextPopupPart::SetItemChecked(int32 index, bool checked)
{
    if (TGWMenu* item = ItemAt(index))
        item->SetChecked(checked);
}

void TGWTextPopupPart::SetItemEnabled(int32 index, bool enabled)
{
    if (TGWMenu* item = ItemAt(index))
        item->SetEnabled(enabled);
}

void TGWTextPopupPart::SetItemText(int32 index, const TQRString& text)
{
    if (TGWMenu* item = ItemAt(index))
        item->SetText(text, false);
}

void TGWTextPopupPart::SetAction(int32 command, bool notify)
{
    // SetValue reads through an untyped pointer, so the type code must match what it points to:
    // kGWTypeAction and kGWTypeLong both expect an int32.
    SetValue(&command, kGWTypeAction, true, notify);
}

void TGWTextPopupPart::SetChosenIndex(int32 index, bool notify)
{
    SetValue(&index, kGWTypeLong, true, notify);
}

int16 TGWTextPopupPart::CountItems()
{
    return fMenu ? fMenu->CountItems() : 0;
}

void TGWTextPopupPart::GetItemText(int32 index, TQRString& out)
{
    if (TGWMenu* item = ItemAt(index))
        item->GetText(out);
    else
        out.SetLength(0);
}

int32 TGWTextPopupPart::GetChosenIndex()
{
    // Starting from -1 gives a defined answer if the part has no menu and the base class leaves
    // the value untouched.
    int32 index = -1;
    GetValue(&index, kGWTypeLong);
    return index;
}

void TGWTextPopupPart::ResetItems()
{
    RemoveAllItems();
    // The items are not fetched now. The next TakeClick calls fPopulate, so an expensive list is
    // built when someone is about to see it.
    fPopulatePending = true;
}

// ---- Typed values -----------------------------------------------------------------------------------

void TGWTextPopupPart::GetValue(void* out, TQRFourCC type)
{
    if (!fMenu) {
        TGWLeafPart::GetValue(out, type);
        return;
    }
    switch (type) {
    case kGWTypeAction: *static_cast<int32*>(out) = fChosenCommand; return;
    case kGWTypeShort: *static_cast<int16*>(out) = fChosenIndex; return;
    case kGWTypeLong: *static_cast<int32*>(out) = fChosenIndex; return;
    case kGWTypeString: GetItemText(fChosenIndex, *static_cast<TQRString*>(out)); return;
    default: TGWLeafPart::GetValue(out, type); return;
    }
}

void TGWTextPopupPart::SetValue(const void* value, TQRFourCC type, bool redraw, bool notify)
{
    if (!fMenu) {
        TGWLeafPart::SetValue(value, type, redraw, notify);
        return;
    }
    switch (type) {
    case kGWTypeAction: ChooseCommand(*static_cast<const int32*>(value)); break;
    case kGWTypeShort: ChooseIndex(*static_cast<const int16*>(value)); break;
    case kGWTypeLong: ChooseIndex(*static_cast<const int32*>(value)); break;
    case kGWTypeString: {
        const TQRString& text = *static_cast<const TQRString*>(value);
        int32 found = -1;
        // The whole menu is searched for an exact match before case is ignored. With items "open"
        // and "Open", the text "Open" picks index 1, where a single pass ignoring case would stop
        // at 0.
        for (bool exact : {true, false}) {
            for (int32 i = 0; found == -1 && i < fMenu->CountItems(); ++i) {
                const TQRString& item = fMenu->GetItem(i)->GetTextRef();
                if (exact ? item.Equals(text) : item.EqualsIgnoreCase(text))
                    found = i;
            }
        }
        // An unknown text leaves the choice as it was, without redraw or notification, unlike an
        // index out of range, which clears it.
        if (found == -1)
            return;
        ChooseIndex(found);
        break;
    }
    default: TGWLeafPart::SetValue(value, type, redraw, notify); return;
    }
    AfterSet(redraw, notify);
}

// ---- Clicks and the popup ---------------------------------------------------------------------------

TQRPoint TGWTextPopupPart::PopupPoint()
{
    // The flags are applied in order and later ones override earlier ones; the two edge flags
    // change x alone. With bounds 0,0,200,20 and a title width of 60, over the control gives 70,5
    // and below gives 60,20, while below with the right edge gives 200,20. No flag leaves the
    // local origin.
    TQRRect bounds;
    GetBounds(bounds);
    TQRRect face;
    GetFaceArea(face);
    TQRPoint point = {0, 0};
    if (fPlacement & kGWPopupOverControl)
        point = {face.left + kMenuInset, bounds.bottom - kMenuRise};
    if (fPlacement & kGWPopupAtTop)
        point = {face.left, bounds.top};
    if (fPlacement & kGWPopupBelow)
        point = {face.left, bounds.bottom};
    if (fPlacement & kGWPopupLeftEdge)
        point.x = face.left;
    if (fPlacement & kGWPopupRightEdge)
        point.x = bounds.right;
    return point;
}

int32 TGWTextPopupPart::TakeClick(const TQRPoint& point, uint32)
{
    // Filling the menu and opening it run outside code that may let go of the part; this reference
    // keeps it alive until the method returns.
    TQRCountedPtr<TGWLeafPart> keep(this);
    if (fPopulatePending && fPopulate) {
        // Cleared before the call, so that a ResetItems made inside Populate is not lost but asks
        // for another filling at the next click. Filling also comes before the item count is
        // tested, or an empty menu could never open.
        fPopulatePending = false;
        fPopulate->Populate(*this);
    }
    if (!fMenu || fMenu->CountItems() == 0 || AreaAt(point) != kGWPopupAreaFace)
        return 0;
    // Without a port the menu could not be placed: the click is not taken.
    TQRPortPtr port;
    CopyDrawingPort(port);
    if (!port)
        return 0;
    TQRRect face;
    GetFaceArea(face);
    TQRPoint at = PopupPoint();
    // PopupPoint answers in local coordinates, but the menu is placed on the screen, so both
    // points are converted.
    LocalToScreenPoint(at);
    TQRPoint from = point;
    LocalToScreenPoint(from);
    // A reference of its own: if Detach or ReloadMenu replaces fMenu while the menu is open, the
    // unregistering below still names the menu that was registered.
    TGWMenuPtr menu = fMenu;
    QRRegisterMenu(menu.Get(), true);
    fPopupOpen = true;
    try {
        if (IsVisible() && (fPlacement & kGWPopupShowProxy))
            ShowProxy();
        menu->SetPopupStyle(fPopupStyle);
        // Built afresh, so that items changed since the last opening show.
        menu->ClosePopups(true);
        menu->PopUp(this, at, face.Width(), &from, fEnableMode, true, true);
    } catch (const TQRException&) {
        // No message 42 will come: the part must not stay hidden behind its proxy.
        RestoreAfterPopup();
    }
    Invalidate();
    // The catch above lets control come here after a failed opening too, so the registration is
    // undone in both cases.
    QRRegisterMenu(menu.Get(), false);
    return kGWClickTaken;
}

void TGWTextPopupPart::ShowProxy()
{
    TGWMenuHost* host = GWGetMenuHost();
    TGWNodePart* layer = host ? host->GetHostPart() : nullptr;
    // Without a host layer there is nowhere to put the proxy. The part then stays visible and the
    // menu opens all the same.
    if (!layer)
        return;
    if (!fProxy)
        QRNewCounted<TGWTextPopupProxyPart>(fProxy);
    // Measured while the part is still shown, and kept in screen coordinates because the proxy
    // will live under another parent.
    TQRRect visible;
    GetLocalVisibleRect(visible);
    LocalToScreenRect(visible);
    fProxy->SetSource(this, visible);
    TQRRect bounds;
    GetBounds(bounds);
    LocalToScreenRect(bounds);
    // Hidden without a redraw: the proxy covers the place at once.
    GetPartInfo().shown = 0;
    layer->AddChild(fProxy.Get());
    // The part's bounds go from local to screen to the layer's coordinates, so the proxy lands
    // exactly over the place the part has left.
    layer->ScreenToLocalRect(bounds);
    fProxy->SetBounds(bounds, true, false);
}

void TGWTextPopupPart::RestoreAfterPopup()
{
    if (fProxy) {
        // The member is emptied before the calls below, so if they lead back here the second pass
        // finds no proxy and does not remove it twice. That also makes the method harmless to call
        // when no proxy was shown.
        TQRCountedPtr<TGWTextPopupProxyPart> proxy = std::move(fProxy);
        SetShown(true, false);
        Invalidate();
        proxy->Invalidate();
        proxy->RemoveFromParent();
    }
    fPopupOpen = false;
}

bool TGWTextPopupPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    TQRCountedPtr<TGWLeafPart> keep(this);
    switch (type) {
    case kGWMsgMenuItemChosen:
        if (data && fMenu)
            TakeChoice(*static_cast<const TGWMenuChoice*>(data));
        // The part is back in its place before NotifyActivated runs, so whoever reacts to it finds
        // the part shown again.
        RestoreAfterPopup();
        NotifyActivated();
        Invalidate();
        return true;
    case kGWMsgMenuClosed: RestoreAfterPopup(); return true;
    default: return TGWLeafPart::HandleMessage(type, sender, data);
    }
}

void TGWTextPopupPart::AdjustCursor(const TQRPoint&, uint32)
{
    QRSetCursor(kGWPopupCursor);
}

void TGWTextPopupPart::CursorWithin(const TQRPoint& point, uint32 modifiers)
{
    AdjustCursor(point, modifiers);
}

void TGWTextPopupPart::Detach()
{
    TQRCountedPtr<TGWLeafPart> keep(this);
    // The filler goes first so that nothing refills the menu from here on. Popups close while
    // fMenu is still set, then the proxy is removed, and the base class detaches last.
    fPopulate = nullptr;
    if (fMenu) {
        fMenu->ClosePopups(true);
        fMenu = nullptr;
    }
    RestoreAfterPopup();
    fListeners.Clear();
    TGWLeafPart::Detach();
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TGWTextPopupPart::Draw(TQRPort& port, const TQRRect& area)
{
    if (!fMenu)
        return;
    // An error from the skins or images must not escape into the drawing of the other parts, so
    // the whole drawing sits inside the try.
    try {
        TQRRect bounds;
        GetBounds(bounds);
        TQRTextState state(port);
        port.SetFont(fTextStyle);
        TQRRect title;
        GetTitleArea(title);
        if (!fTitle.IsEmpty() && title.Intersects(area)) {
            port.SetTextColor(kQRBlack);
            port.DrawText(bounds, fTitle, kQRAlignLeft, kTitleFlags);
        }
        TQRRect face;
        GetFaceArea(face);
        if (!face.Intersects(area))
            return;
        if (fDrawSkins) {
            // SetSkinIDs and the skin tags may have dropped the bodies since the last drawing, and
            // the loop below uses both without a check.
            LoadSkins();
            const int32 image = IsEnabled() ? kGWPopupFaceEnabled : kGWPopupFaceDisabled;
            // The shadow comes first, so that the face is painted over it.
            for (TGWBody* skin : {fShadowSkin.Get(), fSkin.Get()}) {
                TQRRect laidOut;
                skin->GetLayoutRect(laidOut);
                // The face moves whenever the part's size or the title width changes. Comparing
                // here spares those setters from laying out the skins themselves.
                if (laidOut != face)
                    skin->Layout(face);
                skin->SetCurrentImage(image);
                skin->Draw(port, area);
            }
        }
        if (fArrow.GetImageID() != fArrowImageID)
            fArrow.SetImage(fArrowImageID);
        TQRRect arrow;
        fArrow.GetBounds(arrow);
        // The image bounds need not start at zero, so their own right and top are subtracted. A
        // face from 0 to 20 and an arrow 8 high with top 0 give a vertical offset of 6.
        arrow.Offset(face.right - kGWPopupArrowInset - arrow.right,
                     face.top + (face.Height() - arrow.Height()) / 2 - arrow.top);
        if (arrow.Intersects(area))
            fArrow.Draw(port, arrow, &area);
        TQRRect text;
        GetTextRect(text);
        if (fDrawChosen)
            DrawChosenItem(port, text);
    } catch (const TQRException&) {
        // A part that cannot draw leaves its place as it is.
    }
}

void TGWTextPopupPart::DrawChosenItem(TQRPort& port, const TQRRect& text)
{
    TGWMenu* item = GetChosenItem();
    if (!item)
        return;
    if (item->IsSeparator()) {
        // A chosen separator is drawn as a line one unit high at half height, in place of its
        // text.
        const int32 y = (text.top + text.bottom) / 2;
        port.FillRect({text.left, y, text.right, y + 1}, QRGlobalColorScheme.GetColor(kGWPopupSeparatorColor));
        return;
    }
    if (IsBlankText(item->GetTextRef()) && item->GetIconNumber() != -1) {
        TQRCountedPtr<TQRUIImage> image;
        QRGetUIImageFromFile(item->GetIconNumber(), item->GetSourceFile(), image);
        if (!fItemIcon)
            fItemIcon = std::make_unique<TQRImageRef>();
        fItemIcon->SetImageObject(image.Get());
        TQRRect icon;
        fItemIcon->GetBounds(icon);
        icon.Offset(text.left, text.top);
        // Passing the text rectangle as the area to draw keeps a large icon from being painted
        // over the arrow or the title.
        fItemIcon->Draw(port, icon, &text);
        return;
    }
    TQRString255 shown;
    // The text is copied first because TruncateText shortens what it is given; the menu item must
    // keep its full text.
    item->GetText(shown);
    port.TruncateText(shown, int16(text.Width()), kQRTruncateEnd);
    port.SetTextColor(IsEnabled() ? fTextColor : QRGlobalColorScheme.GetColor(kGWPopupDisabledTextColor));
    port.DrawText(text, shown, kQRAlignLeft, kItemFlags);
}

// ---- Stream -----------------------------------------------------------------------------------------

void TGWTextPopupPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagMenu:
        fMenuID = TokenReadShort(stream);
        // The menu is rebuilt at once, so tags that follow in the stream already find it in place.
        ReloadMenu();
        break;
    case kTagTextStyle:
        TokenReadFontSpec(stream, fTextStyle);
        fTitleWidth = 0;
        return;
    // Just the flag is read here; the title text itself arrives under its own tag.
    case kTagMenuTitle: fUseMenuTitle = TokenReadBoolean(stream); break;
    case kTagTitle:
        TokenReadString(stream, fTitle);
        fTitleWidth = 0;
        return;
    case kTagListeners: fListeners.ReadTag(stream); return;
    case kTagSkin:
        fSkinID = TokenReadShort(stream);
        fSkin = nullptr;
        break;
    case kTagShadow:
        fShadowSkinID = TokenReadShort(stream);
        fShadowSkin = nullptr;
        break;
    case kTagDrawChosen: fDrawChosen = TokenReadBoolean(stream); break;
    case kTagDrawSkins: fDrawSkins = TokenReadBoolean(stream); break;
    case kTagEnableMode: fEnableMode = TokenReadLong(stream); break;
    default: TGWLeafPart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWTextPopupPart::WriteBody(TQRStream& stream)
{
    TGWLeafPart::WriteBody(stream);
    // Mostly values that differ from the usual ones are written. A missing tag leaves its field as
    // the constructor set it, so each condition here has to agree with that starting value.
    if (fMenuID != -1)
        TokenWriteShort(stream, kTagMenu, fMenuID);
    TokenWriteFontSpec(stream, kTagTextStyle, fTextStyle, true);
    if (fUseMenuTitle)
        TokenWriteBoolean(stream, kTagMenuTitle, true);
    if (!fTitle.IsEmpty())
        TokenWriteString(stream, kTagTitle, fTitle);
    fListeners.WriteAlways(kTagListeners, stream);
    if (fSkinID != kGWPopupFaceBody)
        TokenWriteShort(stream, kTagSkin, fSkinID);
    if (fShadowSkinID != kGWPopupShadowBody)
        TokenWriteShort(stream, kTagShadow, fShadowSkinID);
    if (!fDrawChosen)
        TokenWriteBoolean(stream, kTagDrawChosen, false);
    if (!fDrawSkins)
        TokenWriteBoolean(stream, kTagDrawSkins, false);
    if (fEnableMode != kGWMenuEnableAll)
        TokenWriteLong(stream, kTagEnableMode, fEnableMode);
}

void TGWTextPopupPart::AfterRead(TQRStream& stream)
{
    TGWLeafPart::AfterRead(stream);
    SetMInv(true);
    SetSkinIDs(kGWPopupFaceBody, kGWPopupShadowBody);
}

// ---- Proxy ------------------------------------------------------------------------------------------

TGWTextPopupProxyPart::TGWTextPopupProxyPart()
{
    SetPersistent(false);
}

TGWTextPopupProxyPart::~TGWTextPopupProxyPart() = default;

const char* TGWTextPopupProxyPart::GetClassName() const
{
    return kGWTextPopupProxyPartClassName;
}

void TGWTextPopupProxyPart::SetSource(TGWTextPopupPart* source, const TQRRect& screenClip)
{
    fSource = source;
    fClip = screenClip;
}

void TGWTextPopupProxyPart::Draw(TQRPort& port, const TQRRect& area)
{
    if (!fSource)
        return;
    // fClip stays in screen coordinates and is converted on a copy at each drawing, so it remains
    // right if the proxy is moved.
    TQRRect clip = fClip;
    ScreenToLocalRect(clip);
    TQRRect bounds;
    GetBounds(bounds);
    // The clip narrows to the part once visible, within the proxy, within the area to be drawn.
    // Nothing is painted if either step leaves it empty.
    if (!clip.Intersect(bounds) || !clip.Intersect(area))
        return;
    // The port clips in root coordinates while Draw expects local ones, hence two versions of the
    // same rectangle.
    TQRRect rootClip = clip;
    LocalToRootRect(rootClip);
    TQRSavedClip saved;
    port.SaveClip(saved);
    port.ClipRect(rootClip);
    // Both have their origin at their top-left corner and the same size: the source draws as
    // if in its own place.
    fSource->Draw(port, clip);
    port.RestoreClip(saved);
}

int32 TGWTextPopupProxyPart::TakeClick(const TQRPoint&, uint32)
{
    return kGWClickTaken;
}

// ---- Icon popup -------------------------------------------------------------------------------------

TGWIconPopupPart::TGWIconPopupPart() = default;

TGWIconPopupPart::~TGWIconPopupPart() = default;

void TGWIconPopupPart::New(TQRCountedPtr<TGWIconPopupPart>& out)
{
    TGWIconPopupPart* part = new (std::nothrow) TGWIconPopupPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWIconPopupPart::GetClassName() const
{
    return kGWIconPopupPartClassName;
}

void TGWIconPopupPart::SetImageID(int16 id)
{
    fImage.SetImage(id);
    Invalidate();
}

void TGWIconPopupPart::Draw(TQRPort& port, const TQRRect& area)
{
    // Replaces the text popup's drawing completely: title, face, arrow and chosen item are not
    // painted here. With no image and an image id of 0 there is nothing to show.
    if (!fImage.GetImage() && fImage.GetImageID() == 0)
        return;
    fImage.SetTransparency(fHovered ? 0.0f : kIdleIconTransparency);
    TQRRect bounds;
    fImage.GetBounds(bounds);
    fImage.Draw(port, bounds, &area);
}

bool TGWIconPopupPart::HasCursorAt(const TQRPoint& point, uint32)
{
    // The cursor area is the whole part and not just the face, because the icon is drawn without
    // regard to a title.
    TQRRect bounds;
    GetBounds(bounds);
    return bounds.Contains(point);
}

void TGWIconPopupPart::SetHovered(bool hovered)
{
    // AdjustCursor comes here for each cursor movement over the part, so without this test the
    // icon would be redrawn every time.
    if (fHovered == hovered)
        return;
    fHovered = hovered;
    Invalidate();
    DrawNow(true, nullptr);
}

void TGWIconPopupPart::AdjustCursor(const TQRPoint& point, uint32 modifiers)
{
    // Entering and moving both come through this method, so the hover state is also set when the
    // first event seen is a movement.
    TGWTextPopupPart::AdjustCursor(point, modifiers);
    SetHovered(true);
}

void TGWIconPopupPart::CursorWithin(const TQRPoint& point, uint32 modifiers)
{
    AdjustCursor(point, modifiers);
}

void TGWIconPopupPart::CursorLeave(uint32 modifiers)
{
    TGWTextPopupPart::CursorLeave(modifiers);
    SetHovered(false);
}

void TGWIconPopupPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    if (tag != kTagIcon) {
        TGWTextPopupPart::ReadTag(tag, stream);
        return;
    }
    fImage.SetImage(TokenReadShort(stream));
    TokenCheckValue(stream);
}

void TGWIconPopupPart::WriteBody(TQRStream& stream)
{
    TGWTextPopupPart::WriteBody(stream);
    // An image id of 0 means no icon and is left out; Draw treats the same value as nothing to
    // paint.
    if (fImage.GetImageID() != 0)
        TokenWriteShort(stream, kTagIcon, fImage.GetImageID());
}

void GWRegisterTextPopupParts()
{
    // Each class is registered under the same name its GetClassName returns. The proxy is not
    // listed, as ShowProxy creates it directly.
    GWRegisterPart<TGWTextPopupPart>(kGWTextPopupPartClassName);
    GWRegisterPart<TGWIconPopupPart>(kGWIconPopupPartClassName);
}
