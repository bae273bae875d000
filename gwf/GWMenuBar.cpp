/*
 * Puts the framework's menu bar on the popup windoid, sends key events to it, and lets other parts
 * sit in the bar beside the titles. The bar is looked up from the current menu bar on each call,
 * so without one the functions do nothing or answer null, false or a zero rect. Key events are
 * sorted in one place: Control goes to shortcuts, Alt to mnemonics, and the rest to a menu that is
 * already open. Extra parts are children of the same node as the titles and are told from them by
 * type.
 */
#include "GWMenuBar.h"

#include "GWApplication.h"
#include "GWDesktopWindow.h"
#include "GWMenu.h"
#include "GWMenuItemPart.h"
#include "GWNodePart.h"
#include "GWPopupMenuWindoid.h"
#include "QRCountedPtrHelper.h"
#include "QRMenu.h"
#include "QRPlatformEvent.h"

#include <algorithm>

namespace {

// Keys no menu takes by themselves: none, Control alone, and Alt alone or a function key.
constexpr int16 kNoCharacter = 0;
constexpr int16 kControlAlone = 6;
constexpr int16 kAltAlone = 16;

bool IsTitlePart(TGWLeafPart* part)
{
    auto* item = dynamic_cast<TGWMenuItemPart*>(part);
    return item && item->IsTitle();
}

TQRRect BoundsInParent(TGWLeafPart& part)
{
    TQRRect bounds;
    part.GetBoundsToParent(bounds);
    return bounds;
}

// Every child that is no title. A title open in the menu host is no child meanwhile.
TQRRect ExtrasOf(TGWNodePart& bar)
{
    TQRRect extras;
    // Inverted, so that the first Union takes the child's bounds as they are. A zero rect would
    // draw the corner 0,0 into the result.
    extras.SetInverted();
    for (uint32 i = 0; i < bar.GetChildCount(); ++i)
        if (TGWLeafPart* child = bar.GetChildAt(i); !IsTitlePart(child))
            extras.Union(BoundsInParent(*child));
    if (extras.IsEmpty())
        extras = kQRZeroRect;
    return extras;
}

IGWMenuWindoid* BarPopup() noexcept
{
    TGWMenu* bar = GWCurrentFrameworkMenuBar();
    return bar ? bar->GetPopup() : nullptr;
}

// Also while it is open, and so drawn in the menu host.
TGWMenuItemPart* TitlePartOf(IGWMenuWindoid& bar, const TGWMenu* item)
{
    // A popup of another class has no rows to search, so it gives null, which HiliteTitle treats
    // as "leave things alone".
    if (auto* windoid = dynamic_cast<TGWPopupMenuWindoid*>(&bar))
        for (const TQRCountedPtr<TGWMenuItemPart>& part : windoid->GetRows())
            if (part->GetMenuItem() == item)
                return part.Get();
    return nullptr;
}

} // namespace

void GWCreateMenuBar(bool menuBar, TQRCountedPtr<TQRMenuBase>& out)
{
    // The kind of menu is settled here, at creation: with a layer window the framework makes its
    // own TGWMenu, without one QRNewMenu makes it.
    if (!GWGetLayerWindow()) {
        QRNewMenu(out, menuBar);
        return;
    }
    TGWMenuPtr menu;
    QRNewCounted<TGWMenu>(menu, menuBar);
    out = menu.Get();
}

TGWMenu* GWCurrentFrameworkMenuBar() noexcept
{
    return TGWMenu::FromInterface(QRCurrentMenuBar());
}

TGWNodePart* GWMenuBarWindoid() noexcept
{
    IGWMenuWindoid* popup = BarPopup();
    return popup ? popup->GetTitleParent() : nullptr;
}

// ---- The bar's own operations -------------------------------------------------------------------

void TGWMenu::ShowMenuBar(TQRMenuBase* menu)
{
    TGWMenu* bar = FromInterface(menu);
    if (!bar || !bar->fMenuBar)
        return;
    // fPopup is tested only after this call, which prepares it; if there is still none, nothing is
    // shown and the desktop's area stays as it was.
    bar->PreparePopup(nullptr, 0, true, true);
    if (!bar->fPopup)
        return;
    bar->fPopup->ShowMenuBar(bar->fBarOffset);
    // The desktop's usable area starts below the titles' node: the windoid's shadow may
    // overlap what lies below.
    if (TGWDesktopWindow* layer = GWGetLayerWindow())
        layer->SetMenuBarWindoid(bar->fPopup->GetTitleParent());
}

// Depth first: an item is tried before its own submenu, and the first enabled match wins over
// later duplicates. A disabled match does not end the search, and the items below it are still
// tried.
bool TGWMenu::MatchKeyInTree(char c, bool shift, bool alt)
{
    for (TGWMenuPtr& item : fItems) {
        if (item->MatchesKey(c, shift, alt) && item->IsEnabled()) {
            item->ChooseItem(true);
            return true;
        }
        if (item->MatchKeyInTree(c, shift, alt))
            return true;
    }
    return false;
}

bool TGWMenu::OpenByMnemonic(char c)
{
    // Zero closes the open title and counts as taken, even if none was open.
    if (c == 0) {
        HiliteTitle(nullptr);
        return true;
    }
    // Only the bar's own level is searched, unlike MatchKeyInTree. A disabled title is passed
    // over, so a later one with the same mnemonic can still answer.
    for (TGWMenuPtr& item : fItems)
        if (item->IsMnemonic(c) && item->IsEnabled()) {
            HiliteTitle(item.Get());
            return true;
        }
    return false;
}

void TGWMenu::HiliteTitle(TGWMenu* item)
{
    if (!fPopup)
        return;
    // Null for the item means "clear the hilite". An item that has no part must not end up as null
    // here too, or asking for it would close the title now open, hence the early return.
    TGWMenuItemPart* part = item ? TitlePartOf(*fPopup.Get(), item) : nullptr;
    if (item && !part)
        return;
    fPopup->Hilite(part, true);
}

bool TGWMenu::HasOpenTitle() const
{
    return fPopup && fPopup->GetHilitedItem();
}

// ---- Keys ---------------------------------------------------------------------------------------

void GWUpdateApplicationMenus()
{
    if (auto* application = dynamic_cast<TGWApplication*>(GWGetCurrentApplication()))
        application->UpdateMenusIfNeeded();
}

bool GWMenusAreOpen() noexcept
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    TGWMenuLayer* host = layer ? layer->GetMenuHost() : nullptr;
    if (!host)
        return false;
    // A hilited title is enough. The loop below then looks for shown menus outside the bar and
    // skips the bar's own windoid, which may be on screen with nothing open.
    if (TGWMenu* bar = GWCurrentFrameworkMenuBar(); bar && bar->HasOpenTitle())
        return true;
    for (uint32 i = 0; i < host->CountOpenMenus(); ++i)
        if (auto* menu = dynamic_cast<IGWMenuWindoid*>(host->GetOpenMenuAt(i));
            menu && !menu->IsMenuBar() && menu->IsShown())
            return true;
    return false;
}

bool GWMenuBarKeyDown(TQREvent& event)
{
    TGWDesktopWindow* layer = GWGetLayerWindow();
    if (!layer)
        return false;
    if (event.number != kQREventKeyDown && event.number != kQREventAutoKey)
        return false;
    // A counted reference holds the host through the dispatch, whatever the chosen command does to
    // the desktop.
    TQRCountedPtr<TGWMenuLayer> host;
    layer->CopyMenuHost(host);
    const bool open = host && GWMenusAreOpen();
    const int16 c = event.charCode;
    // Alt alone closes an open menu, as Escape does; without one these keys are nobody's.
    if (c == kNoCharacter || c == kControlAlone || c == kAltAlone)
        return open && host->DispatchKeyDown(event);
    // Done before any matching, because both MatchKeyInTree and OpenByMnemonic ask IsEnabled and
    // would otherwise judge by an outdated state.
    GWUpdateApplicationMenus();
    TQRCountedPtr<TGWMenu> bar(GWCurrentFrameworkMenuBar());
    const bool shift = event.modifiers[kQRModifierShift] != 0;
    const bool alt = event.modifiers[kQRModifierOption] != 0;
    // Control is tested before Alt, so Control with Alt is looked up as a shortcut with alt set
    // and never as a mnemonic. A key that matches nothing is not passed on to an open menu.
    if (event.modifiers[kQRModifierControl])
        return bar && bar->MatchKeyInTree(char(c), shift, alt);
    if (alt)
        return bar && bar->OpenByMnemonic(char(c));
    return open && host->DispatchKeyDown(event);
}

// ---- Extra parts --------------------------------------------------------------------------------

void GWAddToMenuBar(TGWLeafPart* part, bool keep)
{
    TQRCountedPtr<TGWNodePart> bar(GWMenuBarWindoid());
    // A part already in the bar is left alone, so adding it twice does not push the other extras
    // aside again.
    if (!bar || !part || part->GetParent() == bar.Get())
        return;
    TQRRect barBounds = BoundsInParent(*bar.Get());
    const int32 shift = BoundsInParent(*part).Width() + kGWMenuBarExtraSpacing;
    TQRRect titles;
    titles.SetInverted();
    TQRRect extras;
    extras.SetInverted();
    for (uint32 i = 0; i < bar->GetChildCount(); ++i) {
        TGWLeafPart* child = bar->GetChildAt(i);
        TQRRect bounds = BoundsInParent(*child);
        if (IsTitlePart(child)) {
            titles.Union(bounds);
            continue;
        }
        extras.Union(bounds);
        // Without keep the present extras make room by moving left, and the new part takes the
        // right end. The union above already holds their old bounds, and the placement below
        // relies on that.
        if (!keep) {
            bounds.Offset(-shift, 0);
            child->SetBounds(bounds, true, true);
        }
    }
    const bool haveExtras = !extras.IsEmpty();
    bar->AddChild(part);
    TQRRect bounds = BoundsInParent(*part);
    TQRPoint at;
    // With a bar 800 wide, a part 50 wide and a spacing of 4, the first extra starts at 746 and
    // ends at 796. A second one 30 wide then goes to 712 with keep, or to 766 without, after the
    // first has moved to 712; either way the gap between them is 4.
    if (!haveExtras)
        at = {barBounds.Width() - shift, 0};
    else if (keep)
        at = {extras.left - shift, extras.top};
    else
        // Ends where the extras ended, so that every extra stays inside the bar.
        at = {extras.right - shift + kGWMenuBarExtraSpacing, extras.top};
    bounds.Offset(at.x - bounds.left, at.y - bounds.top);
    part->SetBounds(bounds, true, true);
    // Measured again after the move. The titles are laid out anew only if the extras now reach
    // over their right edge.
    TQRRect now = ExtrasOf(*bar.Get());
    if (!titles.IsEmpty() && now.left < titles.right)
        if (auto* popup = dynamic_cast<TGWPopupMenuWindoid*>(BarPopup()))
            popup->LayoutItems();
}

void GWRemoveFromMenuBar(TGWLeafPart* part)
{
    TGWNodePart* bar = GWMenuBarWindoid();
    if (bar && part && part->GetParent() == bar)
        bar->RemoveChild(part);
}

// The result is the zero rect both without a bar and with a bar that has no extras, so callers
// can't tell the two apart.
void GWGetMenuBarExtrasRect(TQRRect& out)
{
    TGWNodePart* bar = GWMenuBarWindoid();
    out = bar ? ExtrasOf(*bar) : kQRZeroRect;
}
