/*
 * Shows one page at a time with a strip of tabs along one side. The tab part owns the entries and
 * the selection; a strip part draws the tabs and turns clicks and hovering into calls on it, and a
 * host part holds the pages. AfterRead joins the three, so tags read before it are merely stored.
 * Selections by mouse or key meet in SelectTab, which moves the flag, title and page and sends the
 * message. The strip points back at the tab part, so that link is cut on Detach and destruction.
 */
#include "GWTabPart.h"

#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRPort.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRToken.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWTabPart";
constexpr TQRFourCC kTagIconTabs = 'icoT';
constexpr TQRFourCC kTagTitleAfterIcons = 'alNI';
constexpr TQRFourCC kTagTabsID = 'TABS';
constexpr TQRFourCC kTagSide = 'TabA';
constexpr TQRFourCC kTagPage = 'Page';

constexpr int32 kTabFont = 2;
constexpr int32 kTitleFont = 7;
// Equals the left and right name insets together, 7 + 4, so a tab at its natural width just holds
// its name.
constexpr int32 kNamePadding = 11;
constexpr int32 kTitleBand = 16;
constexpr int32 kIconGap = 5;
// Text tabs: the name's inset from the rect's left and top, and from its right.
constexpr int32 kNameInsetLeft = 7;
constexpr int32 kNameInsetTop = 7;
constexpr int32 kNameInsetRight = 4;
constexpr int32 kNameAlign = kQRAlignLeft | kQRTruncateEnd;
// Tabs on the left and right run their names upward, centred in the tab below its slant.
constexpr int32 kSideNameAlign = kQRAlignCenter | kQRTruncateEnd;
constexpr int32 kSideNameInset = 2;

constexpr int32 kColorOvalSelected = 13;
constexpr int32 kColorOval = 14;
constexpr int32 kColorOvalFrame = 4;
constexpr int32 kColorTextSelected = 23;
constexpr int32 kColorTextHovered = 16;
constexpr int32 kColorText = 19;
constexpr float kDisabledTransparency = 0.8f;
constexpr float kIdleIconTransparency = 0.6f;

constexpr int16 kKeyTab = 9;
constexpr int16 kKeyLeft = 28;
constexpr int16 kKeyRight = 29;
constexpr int16 kKeyUp = 30;
constexpr int16 kKeyDown = 31;
// Each tab of a 'TABS' record takes at least a page id, a length byte and an icon id.
constexpr int32 kLeastTabRecord = 5;

TQRFontSpec StandardFont(int32 index)
{
    TQRFontSpec font;
    font.SetStandardIndex(index);
    return font;
}

bool IsSideways(int32 side) noexcept
{
    return side == kGWTabsLeft || side == kGWTabsRight;
}

// Loads the skin on first use and then keeps it. The caller's pointer is set last, so a failed
// load leaves it empty and a later call tries again.
void LoadSkin(TQRCountedPtr<TGWBody>& skin, int16 id)
{
    if (skin)
        return;
    TQRCountedPtr<TGWBody> body;
    TGWBody::Create(body);
    body->Load(id);
    if (body->GetSliceCount() == 0)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    skin = body;
}

// Releases the resource when it goes out of scope, also when adding a tab throws; copying is
// barred because a second owner would release it twice.
class THeldResource {
public:
    explicit THeldResource(TQRResource* resource) noexcept : fResource(resource) {}
    ~THeldResource()
    {
        if (fResource)
            fResource->Release();
    }
    THeldResource(const THeldResource&) = delete;
    THeldResource& operator=(const THeldResource&) = delete;

private:
    TQRResource* fResource;
};

// Big-endian reading that never passes the end.
struct TReader {
    const uint8* data;
    int32 size;
    int32 at = 0;

    int32 Left() const noexcept { return size - at; }
    // Reads a signed value, high byte first: 01 02 gives 258 and FF FF gives -1. With fewer than
    // two bytes left, out and the position stay as they were.
    bool Short(int16& out) noexcept
    {
        if (Left() < 2)
            return false;
        out = int16(uint16(data[at] << 8 | data[at + 1]));
        at += 2;
        return true;
    }
};

} // namespace

// ---- TGWTabEntry ---------------------------------------------------------------------------------

TGWTabEntry::TGWTabEntry(TGWTabPart& owner, const TQRString& tabName, int16 page, IGWPart* pagePart, int16 iconID)
    : pageID(page), fOwner(owner)
{
    name.Assign(tabName);
    // The int16 parameter hides the member of the same name, hence this->.
    if (pagePart)
        this->page = pagePart->GetLeafPart();
    if (iconID != 0)
        icon.SetImage(iconID);
}

TGWTabEntry::~TGWTabEntry() = default;

// Loads the page on first call and clears pageID, so it is not loaded again. After ReleasePage
// there is no id left to load from and the result is null; a tab made with a ready page has -1
// from the start.
TGWLeafPart* TGWTabEntry::LoadPage()
{
    if (!page && pageID != -1) {
        TGWPartRegistry::LoadPart(kGWTypeNode, pageID, &page, false);
        pageID = -1;
    }
    return page.Get();
}

void TGWTabEntry::ReleasePage()
{
    page = nullptr;
}

void TGWTabEntry::SetRect(const TQRRect& r)
{
    if (r == rect)
        return;
    rect = r;
    if (fOwner.GetIconTabs())
        return;
    // Both skins are laid out now, so a change of selection needs only a redraw. Icon tabs draw no
    // skin and do not get here.
    LoadSkin(selectedSkin, kGWTabSkinSelected);
    LoadSkin(normalSkin, kGWTabSkinNormal);
    selectedSkin->Layout(rect);
    normalSkin->Layout(rect);
}

void TGWTabEntry::Draw(TQRPort& port, const TQRRect& area)
{
    if (fOwner.GetIconTabs()) {
        if (!enabled)
            port.SetTransparency(kDisabledTransparency);
        TQRRect oval = rect;
        oval.Inset(1, 1);
        port.FillOval(oval, QRGlobalColorScheme.GetColor(selected ? kColorOvalSelected : kColorOval));
        if (icon.GetImageID() != 0) {
            icon.SetTransparency(!enabled ? kDisabledTransparency : (selected || hovered) ? 0.0f : kIdleIconTransparency);
            TQRRect meets = rect;
            if (meets.Intersect(area))
                icon.Draw(port, rect, &area);
        }
        port.SetPen(kQRPenModeCopy, kQRPenSolid, 2, QRGlobalColorScheme.GetColor(kColorOvalFrame));
        port.FrameOval(oval);
        port.SetTransparency(0);
        port.PenNormal();
        return;
    }
    TQRTextState state(port);
    // Skins arrive with the first SetRect in text mode; before that only the name is drawn.
    if (selectedSkin && normalSkin)
        (selected ? selectedSkin : normalSkin)->Draw(port, area);
    port.SetTextColor(
        QRGlobalColorScheme.GetColor(selected ? kColorTextSelected : hovered ? kColorTextHovered : kColorText));
    port.SetFont(StandardFont(kTabFont));
    if (IsSideways(fOwner.GetTabSide())) {
        // The insets turn with the text: for a tab from 0 to 100 in height the name gets 7 to 96.
        port.DrawText({rect.left + kSideNameInset, rect.top + kNameInsetTop, rect.right - kSideNameInset,
                       rect.bottom - kNameInsetRight},
                      name, kSideNameAlign, kQRTextSingleLine | kQRTextUpward);
        return;
    }
    port.DrawText({rect.left + kNameInsetLeft, rect.top + kNameInsetTop, rect.right - kNameInsetRight, rect.bottom},
                  name, kNameAlign, kQRTextSingleLine);
}

// ---- TGWTabPart ----------------------------------------------------------------------------------

TGWTabPart::TGWTabPart()
{
    SetPErB(false);
    TGWStaticTextPart* title = new (std::nothrow) TGWStaticTextPart;
    if (!title)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    fTitle.Adopt(title);
    fTitle->SetTextStyle(StandardFont(kTitleFont));
    fTitle->SetJustification(kQRAlignLeft);
}

TGWTabPart::~TGWTabPart()
{
    // The strip may be held elsewhere: it must not keep pointing here.
    if (fStrip)
        fStrip->SetTabPart(nullptr);
}

void TGWTabPart::New(TQRCountedPtr<TGWTabPart>& out)
{
    TGWTabPart* part = new (std::nothrow) TGWTabPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

int32 TGWTabPart::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWTabsInterfaceID)
        return TGWNodePart::QueryInterface(id, out);
    *out = static_cast<IGWTabs*>(this);
    AddRef();
    return kQRNoError;
}

const char* TGWTabPart::GetClassName() const
{
    return kGWTabPartClassName;
}

// Null means no such tab. Entries are held by unique_ptr, so the pointer survives growth of fTabs
// and ends with the removal of its tab.
TGWTabEntry* TGWTabPart::FindTab(int32 id) const noexcept
{
    for (const auto& tab : fTabs)
        if (tab->id == id)
            return tab.get();
    return nullptr;
}

// Text tabs can overlap; where two enabled ones share a point the earlier wins, which is also the
// one TGWTabArea::Draw paints on top while neither is selected.
TGWTabEntry* TGWTabPart::EnabledTabAt(const TQRPoint& point) const noexcept
{
    for (const auto& tab : fTabs)
        if (tab->enabled && tab->rect.Contains(point))
            return tab.get();
    return nullptr;
}

// The data is a 16-bit count, then for each tab a page id, a length byte, the name and an icon id.
// The bytes 00 03 04 'Main' 00 00 add page 3 named Main without an icon. A missing resource leaves
// the tabs as they are.
void TGWTabPart::LoadTabs(int16 id)
{
    fTabsID = id;
    TQRResource* resource = nullptr;
    if (QRGetResource(kGWTypeTabs, id, &resource, true) != kQRNoError || !resource)
        return;
    THeldResource held(resource);
    TReader reader{static_cast<const uint8*>(resource->data), resource->size};
    int16 count = 0;
    if (reader.Short(count)) {
        // A count beyond the data stops where the data ends.
        for (int32 i = 0; i < count && reader.Left() >= kLeastTabRecord; ++i) {
            int16 pageID = 0;
            reader.Short(pageID);
            const int32 length = reader.data[reader.at++];
            if (reader.Left() < length + 2)
                break;
            TQRString255 name;
            // A longer name is cut but skipped in full, or the next record would start inside it:
            // of 80 bytes 63 are kept and 80 passed over.
            name.AssignBytes(reinterpret_cast<const char*>(reader.data + reader.at), std::min(length, 63));
            reader.at += length;
            int16 iconID = 0;
            reader.Short(iconID);
            AddTab(pageID, name, iconID, true, true, false);
            SetTabEnabledAt(int32(fTabs.size()) - 1, true);
        }
    }
    LayoutTabs();
}

int32 TGWTabPart::AddTab(int16 pageID, const TQRString& name, int16 iconID, bool relayout, bool renumber, bool fitPage)
{
    AppendTab(std::make_unique<TGWTabEntry>(*this, name, pageID, nullptr, iconID), relayout, renumber, fitPage);
    return fTabs.back()->id;
}

int32 TGWTabPart::AddTabWithPage(IGWPart* page, const TQRString& name, int16 iconID, bool relayout, bool renumber,
                                 bool fitPage)
{
    AppendTab(std::make_unique<TGWTabEntry>(*this, name, int16(-1), page, iconID), relayout, renumber, fitPage);
    return fTabs.back()->id;
}

// Needs fHost. Unless an exact fit is asked for, a page grows to the host but does not shrink: a
// 250 by 260 page in a 300 by 200 host becomes 300 by 260. The size is set without notice, so
// ShowPage and SetBounds report it through ChildResized.
void TGWTabPart::FitPage(TGWLeafPart& page, bool exactly)
{
    TQRPoint host;
    fHost->GetSize(host);
    TQRPoint size;
    page.GetSize(size);
    const TQRPoint wanted = exactly ? host : TQRPoint{std::max(size.x, host.x), std::max(size.y, host.y)};
    if (wanted != size)
        page.SetSize(wanted, false, false);
}

// Without a host the page stays in the entry and is not added anywhere, so the host has to exist
// before tabs with pages are loaded.
void TGWTabPart::AppendTab(std::unique_ptr<TGWTabEntry> tab, bool relayout, bool renumber, bool fitPage)
{
    TGWLeafPart* page = tab->LoadPage();
    if (page && fHost) {
        fHost->AddChild(page);
        FitPage(*page, fitPage);
        page->SetShown(false, true);
    }
    fTabs.push_back(std::move(tab));
    fTabs.back()->id = int32(fTabs.size());
    if (renumber)
        Renumber();
    if (relayout)
        LayoutTabs();
}

// Gives the tabs the ids 1 to n in order and lets fSelected follow its tab: ids 1, 3, 4 with 4
// selected become 1, 2, 3 with 3 selected. If the selected id is gone, nothing is selected.
void TGWTabPart::Renumber()
{
    int32 selected = kGWNoTab;
    for (size_t i = 0; i < fTabs.size(); ++i) {
        if (fTabs[i]->id == fSelected && selected == kGWNoTab)
            selected = int32(i + 1);
        fTabs[i]->id = int32(i + 1);
    }
    if (!IsNone(fSelected))
        fSelected = selected;
}

void TGWTabPart::RemoveTab(int32 id, bool renumber, bool relayout)
{
    for (size_t i = 0; i < fTabs.size(); ++i) {
        if (fTabs[i]->id == id) {
            RemoveTabAt(uint32(i), renumber, relayout);
            return;
        }
    }
}

// index must be in range. Removing the selected tab picks the one before it, or the one after when
// it was first. fSelected is cleared at once, so Renumber leaves it alone and the later SelectTab
// does not stop at an id that happens to match: with 1 of three tabs removed, the old 2 is
// renumbered 1 and then selected.
void TGWTabPart::RemoveTabAt(uint32 index, bool renumber, bool relayout)
{
    TGWTabEntry* tab = fTabs[index].get();
    TGWTabEntry* neighbour = nullptr;
    if (tab->id == fSelected) {
        PageHidden(&fSelected, tab->page.Get());
        neighbour = index > 0 ? fTabs[index - 1].get() : index + 1 < fTabs.size() ? fTabs[index + 1].get() : nullptr;
        fSelected = kGWNoTab;
        if (fHost)
            fHost->Invalidate();
    }
    if (tab->page)
        tab->page->RemoveFromParent();
    // Kept alive to the end, since its selected flag is read after the erase.
    std::unique_ptr<TGWTabEntry> removed = std::move(fTabs[index]);
    fTabs.erase(fTabs.begin() + index);
    Invalidate();
    if (renumber)
        Renumber();
    if (relayout)
        LayoutTabs();
    // The neighbour is selected as a click would select it: flag, title, page and message.
    if (neighbour)
        SelectTab(neighbour->id);
    else if (removed->selected)
        ShowTitle(nullptr);
}

void TGWTabPart::RemoveAllTabs()
{
    // Clearing the selection first keeps the loop from selecting a neighbour, showing its page and
    // sending a message as tabs are removed.
    SelectTab(kGWNoTab);
    while (!fTabs.empty())
        RemoveTabAt(uint32(fTabs.size() - 1), false, false);
    fTabs.shrink_to_fit();
    LayoutTabs();
}

// Null asks for the selected tab's name, or an empty title when none is selected; hovering uses
// this to put the title back.
void TGWTabPart::ShowTitle(const TGWTabEntry* tab)
{
    if (!tab)
        tab = FindTab(fSelected);
    if (tab)
        fTitle->SetText(tab->name);
    else
        fTitle->SetText(TQRString255(""));
}

// Unknown ids are ignored, and a none id deselects. The enabled flag is not looked at here; mouse
// input is filtered by EnabledTabAt. State and page are settled before the message goes out, so a
// handler sees the new selection.
void TGWTabPart::SelectTab(int32 id)
{
    if (id == fSelected || (IsNone(id) && IsNone(fSelected)))
        return;
    TGWTabEntry* next = FindTab(id);
    if (!next && !IsNone(id))
        return;
    const int32 old = fSelected;
    if (TGWTabEntry* previous = FindTab(old))
        previous->selected = false;
    fSelected = id;
    if (next)
        next->selected = true;
    ShowTitle(next);
    ShowPage(id, old);
    Invalidate();
    // The id itself travels in the pointer value; a receiver casts it back and must not follow it.
    HandleOrPass(kGWMsgTabSelected, this, reinterpret_cast<void*>(intptr_t(id)));
}

void TGWTabPart::ShowPage(int32 newID, int32 oldID)
{
    if (!fHost) {
        fSelected = newID;
        return;
    }
    if (TGWTabEntry* old = FindTab(oldID); old && old->page) {
        old->page->SetShown(false, true);
        old->page->TGWHandler::SetEnabled(false);
        PageHidden(&oldID, old->page.Get());
    }
    if (TGWTabEntry* shown = FindTab(newID); shown && shown->page) {
        TQRCountedPtr<TGWLeafPart> page(shown->page);
        TQRRect before;
        page->GetBoundsToParent(before);
        FitPage(*page.Get(), false);
        page->SetShown(true, true);
        page->TGWHandler::SetEnabled(true);
        PageShown(&newID, page.Get());
        TQRRect after;
        page->GetBoundsToParent(after);
        if (TGWNodePart* parent = page->GetParent())
            parent->ChildResized(before, after, true);
    }
    fHost->Invalidate();
}

void TGWTabPart::PageShown(int32*, TGWLeafPart*) {}

void TGWTabPart::PageHidden(int32*, TGWLeafPart*) {}

void TGWTabPart::SetTabEnabledAt(int32 index, bool enabled)
{
    if (index < 0 || size_t(index) >= fTabs.size())
        return;
    TGWTabEntry& tab = *fTabs[size_t(index)];
    if (tab.enabled == enabled)
        return;
    tab.enabled = enabled;
    if (fStrip)
        fStrip->InvalidateRect(tab.rect);
}

void TGWTabPart::SetSelectedTabEnabled(bool enabled)
{
    for (size_t i = 0; i < fTabs.size(); ++i)
        if (fTabs[i]->id == fSelected)
            SetTabEnabledAt(int32(i), enabled);
}

void TGWTabPart::SetTabEnabled(int32 id, bool enabled)
{
    for (size_t i = 0; i < fTabs.size(); ++i)
        if (fTabs[i]->id == id)
            SetTabEnabledAt(int32(i), enabled);
}

bool TGWTabPart::IsTabEnabled(int32 id)
{
    const TGWTabEntry* tab = FindTab(id);
    return tab && tab->enabled;
}

void TGWTabPart::SetTabName(int32 id, const char* name)
{
    TGWTabEntry* tab = FindTab(id);
    if (!tab || !name)
        return;
    tab->name.AssignCString(name);
    if (id == fSelected)
        ShowTitle(tab);
    LayoutTabs();
    Invalidate();
}

bool TGWTabPart::GetTabName(int32 id, TQRString63& out)
{
    const TGWTabEntry* tab = FindTab(id);
    if (!tab)
        return false;
    out.Assign(tab->name);
    return true;
}

bool TGWTabPart::LookupTabOfPage(TQRFourCC partID, int32& outID)
{
    for (const auto& tab : fTabs) {
        if (tab->page && tab->page->GetID() == partID) {
            outID = tab->id;
            return true;
        }
    }
    return false;
}

void TGWTabPart::FindTabOfPage(TQRFourCC partID, int32& outID)
{
    if (!LookupTabOfPage(partID, outID))
        QRThrow(0, kSource, __LINE__);
}

// Does nothing for a host and strip that were found by id: those keep the bounds they have.
void TGWTabPart::PlaceOwnParts()
{
    // A part that sizes itself to its children ('DynS') resizes again as they are placed.
    if (!fMadeOwnParts || !fHost || !fStrip || fPlacing)
        return;
    // Clears the flag on every way out, so an exception in SetBounds cannot block later placing.
    struct TPlacing {
        bool& flag;
        ~TPlacing() { flag = false; }
    } placing{fPlacing};
    fPlacing = true;
    TQRPoint size;
    GetSize(size);
    const int32 r = size.x;
    const int32 b = size.y;
    const int32 s = kStripBreadth;
    TQRRect strip;
    TQRRect host;
    // The strip takes kStripBreadth off one edge and the host gets the rest. An unknown side
    // counts as the top.
    switch (fSide) {
    case kGWTabsBottom: strip = {0, b - s, r, b}; host = {0, 0, r, b - s}; break;
    case kGWTabsLeft: strip = {0, 0, s, b}; host = {s, 0, r, b}; break;
    case kGWTabsRight: strip = {r - s, 0, r, b}; host = {0, 0, r - s, b}; break;
    default: strip = {0, 0, r, s}; host = {0, s, r, b}; break;
    }
    fStrip->SetBounds(strip, true, true);
    fHost->SetBounds(host, true, true);
}

void TGWTabPart::SetTabSide(int32 side)
{
    if (side == fSide)
        return;
    fSide = side;
    PlaceOwnParts();
    LayoutTabs();
}

// There is no early return for an unchanged value: AfterRead calls this with the current one to
// put the title into the strip, where just icon tabs use it.
void TGWTabPart::SetIconTabs(bool icons)
{
    fIconTabs = icons;
    if (icons) {
        if (fStrip)
            fStrip->AddChild(fTitle.Get());
    } else {
        fTitle->RemoveFromParent();
    }
    LayoutTabs();
}

void TGWTabPart::SetTitleAfterIcons(bool after)
{
    fTitleAfterIcons = after;
    LayoutTabs();
}

void TGWTabPart::LayoutTabs()
{
    if (fTabs.empty())
        return;
    const bool sideways = IsSideways(fSide);
    if (!fIconTabs) {
        if (!fStrip)
            return;
        TQRPoint size;
        fStrip->GetSize(size);
        const int32 extent = sideways ? size.y : size.x;
        const int32 n = int32(fTabs.size());
        // The overlaps are added to the length to share, since each joint is covered twice. With a
        // strip of 300, an overlap of 10 and widths 50, 70 and 80, span is 320 and the shares 80,
        // 112 and 128 give tabs at 0 to 80, 70 to 182 and 172 to 300.
        const int32 span = kTabOverlap * (n - 1) + extent;
        const TQRFontSpec font = StandardFont(kTabFont);
        std::vector<int32> widths;
        int32 total = 0;
        for (const auto& tab : fTabs) {
            widths.push_back(std::max<int32>(QRMeasureText(tab->name, font) + kNamePadding, fMinimumTabWidth));
            total += widths.back();
        }
        int32 end = kTabOverlap;
        for (int32 i = 0; i < n; ++i) {
            const int32 start = end - kTabOverlap;
            // The product is taken in 64 bits. Shares are cut to whole pixels, so the last tab
            // ends at the strip's edge to take up the remainder.
            end = i == n - 1 ? extent : start + int32(int64(widths[size_t(i)]) * span / total);
            fTabs[size_t(i)]->SetRect(sideways ? TQRRect{0, start, kStripBreadth, end}
                                               : TQRRect{start, 0, end, kStripBreadth});
        }
        return;
    }
    TQRRect first;
    fTabs.front()->icon.GetBounds(first);
    const int32 iw = first.Width();
    const int32 ih = first.Height();
    const int32 band = fTitleAfterIcons ? 0 : kTitleBand;
    // Starts with no length, and each icon then adds a gap and its own size: with the title in
    // front and 32-pixel icons in a horizontal strip, the first rect is 6 to 38 across and 17 to
    // 49 down, the next 43 to 75 across.
    TQRRect running = sideways ? TQRRect{band + 1, 1, band + 1 + iw, 1} : TQRRect{1, band + 1, 1, band + 1 + ih};
    const TQRFontSpec titleFont = StandardFont(kTitleFont);
    int32 widest = 0;
    for (const auto& tab : fTabs) {
        TQRRect icon;
        tab->icon.GetBounds(icon);
        if (sideways) {
            running.top = running.bottom + kIconGap;
            running.bottom = running.top + icon.Height();
        } else {
            running.left = running.right + kIconGap;
            running.right = running.left + icon.Width();
        }
        tab->SetRect(running);
        // The title is sized for the longest name, so showing another tab's name while hovering
        // needs no new layout.
        widest = std::max(widest, QRMeasureText(tab->name, titleFont));
    }
    TQRRect title;
    if (sideways) {
        const int32 c = (band + 1 + iw + 1) / 2;
        title = fTitleAfterIcons ? TQRRect{c - 8, running.bottom + kIconGap, c + 8, running.bottom + widest + kIconGap}
                                 : TQRRect{0, kIconGap, kTitleBand, widest + kIconGap};
    } else {
        // Centres the 16-pixel title on the icons: with height 32 and no band, c is 17 and the
        // title spans 9 to 25 beside icons from 1 to 33.
        const int32 c = (band + 1 + ih + 1) / 2;
        title = fTitleAfterIcons ? TQRRect{running.right + kIconGap, c - 8, running.right + kIconGap + widest, c + 8}
                                 : TQRRect{0, 0, widest, kTitleBand};
    }
    fTitle->SetBounds(title, true, false);
    fTitle->SetOrientation(sideways, false);
}

// The order matters: pages need the host, and the title needs the strip. Host and strip are taken
// by id only as a pair; if either is missing or of the wrong kind, both are made here.
void TGWTabPart::AfterRead(TQRStream& stream)
{
    TGWNodePart::AfterRead(stream);
    TQRCountedPtr<IGWPart> host;
    TQRCountedPtr<IGWPart> strip;
    CopyPartByID(fHostID, host);
    CopyPartByID(fStripID, strip);
    auto* hostNode = host ? dynamic_cast<TGWNodePart*>(host->GetLeafPart()) : nullptr;
    auto* stripArea = strip ? dynamic_cast<TGWTabArea*>(strip->GetLeafPart()) : nullptr;
    // The tab part's own id names no host: holding itself would keep it alive for ever.
    if (!hostNode || !stripArea || hostNode == this) {
        TGWNodePart::Create(fHost);
        fHost->SetID(fHostID);
        AddChild(fHost.Get());
        TGWTabArea::New(fStrip);
        fStrip->SetID(fStripID);
        AddChild(fStrip.Get());
        fMadeOwnParts = true;
    } else {
        fHost = hostNode;
        fStrip = stripArea;
        fMadeOwnParts = false;
    }
    fStrip->SetTabPart(this);
    SetIconTabs(fIconTabs);
    if (fTabsID != 0)
        LoadTabs(fTabsID);
    const int32 side = fSide;
    // Set to -1 so that SetTabSide does not return early, and placing and layout run even for the
    // side just read.
    fSide = -1;
    SetTabSide(side);
    if (fPageRead) {
        fSelected = 0;
        SelectTab(fPageValue);
    }
}

// The work goes from outside in: own bounds, then strip and host, then the shown page, which is
// fitted to the host's new size. Text tabs are spread again over the strip; icon tabs do not
// depend on its length.
void TGWTabPart::SetBounds(const TQRRect& bounds, bool invalidate, bool notify)
{
    TGWNodePart::SetBounds(bounds, invalidate, notify);
    PlaceOwnParts();
    if (fHost) {
        if (TGWTabEntry* tab = FindTab(fSelected); tab && tab->page) {
            TQRRect before;
            tab->page->GetBoundsToParent(before);
            FitPage(*tab->page.Get(), false);
            TQRRect after;
            tab->page->GetBoundsToParent(after);
            if (TGWNodePart* parent = tab->page->GetParent())
                parent->ChildResized(before, after, invalidate);
        }
    }
    if (!fIconTabs)
        LayoutTabs();
}

// After this the part has no host, strip or pages, and a later ShowPage only records the id.
void TGWTabPart::Detach()
{
    TGWNodePart::Detach();
    for (const auto& tab : fTabs)
        tab->ReleasePage();
    if (fStrip)
        fStrip->SetTabPart(nullptr);
    fStrip = nullptr;
    fHost = nullptr;
}

void TGWTabPart::SelectNeighbour(int32 step)
{
    const int32 n = int32(fTabs.size());
    if (n == 0)
        return;
    // With none selected, the next tab is the first and the previous the last.
    if (IsNone(fSelected) || !FindTab(fSelected)) {
        SelectTab(step > 0 ? 1 : n);
        return;
    }
    // Wraps at both ends: of 3 tabs, a step on from 3 gives 1 and a step back from 1 gives 3.
    // Adding n keeps the remainder from going negative. It counts on ids being 1 to n in order, as
    // Renumber leaves them.
    SelectTab((fSelected - 1 + step + n) % n + 1);
}

// Keys count only while fKeyboard is set. Tab needs Control and otherwise goes on to the base
// class; arrow keys across the strip's direction are swallowed without effect.
bool TGWTabPart::HandleKeyDown(TQREvent& event)
{
    if (!fKeyboard)
        return TGWNodePart::HandleKeyDown(event);
    const bool sideways = IsSideways(fSide);
    switch (event.charCode) {
    case kKeyTab:
        if (!event.modifiers[kQRModifierControl])
            break;
        SelectNeighbour(event.modifiers[kQRModifierShift] ? -1 : 1);
        return true;
    case kKeyLeft:
    case kKeyRight:
        if (!sideways)
            SelectNeighbour(event.charCode == kKeyLeft ? -1 : 1);
        return true;
    case kKeyUp:
    case kKeyDown:
        if (sideways)
            SelectNeighbour(event.charCode == kKeyUp ? -1 : 1);
        return true;
    default: break;
    }
    return TGWNodePart::HandleKeyDown(event);
}

void TGWTabPart::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagIconTabs: fIconTabs = TokenReadBoolean(stream); break;
    case kTagTitleAfterIcons: fTitleAfterIcons = TokenReadBoolean(stream); break;
    case kTagTabsID: fTabsID = int16(TokenReadInt(stream)); break;
    case kTagSide: fSide = int32(TokenReadInt(stream)); break;
    case kTagPage:
        fPageValue = TokenReadLong(stream);
        fPageRead = true;
        break;
    default: TGWNodePart::ReadTag(tag, stream); return;
    }
    TokenCheckValue(stream);
}

void TGWTabPart::WriteBody(TQRStream& stream)
{
    TGWNodePart::WriteBody(stream);
    TokenWriteBoolean(stream, kTagIconTabs, fIconTabs);
    TokenWriteBoolean(stream, kTagTitleAfterIcons, fTitleAfterIcons);
    // Cast through uint16 so that a negative id is not sign-extended: -2 is written as 65534, and
    // the cut to int16 in ReadTag turns it back.
    TokenWriteUnsigned(stream, kTagTabsID, uint32(uint16(fTabsID)));
    TokenWriteUnsigned(stream, kTagSide, uint32(fSide));
    if (fPageRead)
        TokenWriteLong(stream, kTagPage, fPageValue);
}

// ---- TGWTabArea ----------------------------------------------------------------------------------

TGWTabArea::TGWTabArea()
{
    SetPErB(false);
    SetCursorID(-1);
}

TGWTabArea::~TGWTabArea() = default;

void TGWTabArea::New(TQRCountedPtr<TGWTabArea>& out)
{
    TGWTabArea* part = new (std::nothrow) TGWTabArea;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWTabArea::GetClassName() const
{
    return kGWTabAreaClassName;
}

// Goes from last to first, so that in the overlaps an earlier tab covers a later one; the selected
// tab is drawn last, over its neighbours.
void TGWTabArea::Draw(TQRPort& port, const TQRRect& area)
{
    TGWNodePart::Draw(port, area);
    if (!fTabPart)
        return;
    TGWTabEntry* selected = nullptr;
    for (int32 i = fTabPart->GetTabCount() - 1; i >= 0; --i) {
        TGWTabEntry* tab = fTabPart->GetTabAt(uint32(i));
        if (tab->selected)
            selected = tab;
        else
            tab->Draw(port, area);
    }
    if (selected)
        selected->Draw(port, area);
}

bool TGWTabArea::DragHover(const TQRPoint& point, const TQRArray<TQRFourCC>&)
{
    if (!fTabPart)
        return false;
    if (TGWTabEntry* tab = fTabPart->EnabledTabAt(point))
        fTabPart->SelectTab(tab->id);
    return true;
}

bool TGWTabArea::HasCursorAt(const TQRPoint&, uint32 modifiers)
{
    return !(modifiers & (1u << kQRModifierControl | 1u << kQRModifierOption));
}

// A click on the already selected tab is taken too, though SelectTab does nothing. A click beside
// the tabs or on a disabled one goes on to TGWLeafPart, passing by TGWNodePart.
int32 TGWTabArea::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    if (fTabPart) {
        if (TGWTabEntry* tab = fTabPart->EnabledTabAt(point)) {
            fTabPart->SelectTab(tab->id);
            return kGWClickTaken;
        }
    }
    return TGWLeafPart::TakeClick(point, modifiers);
}

// fTabPart must be set, which both callers test. Nothing is invalidated here; that is left to
// them.
void TGWTabArea::ClearHover()
{
    for (int32 i = 0; i < fTabPart->GetTabCount(); ++i)
        fTabPart->GetTabAt(uint32(i))->hovered = false;
    fTabPart->ShowTitle(nullptr);
}

void TGWTabArea::TrackHover(const TQRPoint& point)
{
    if (!fTabPart)
        return;
    ClearHover();
    if (TGWTabEntry* tab = fTabPart->EnabledTabAt(point)) {
        tab->hovered = true;
        Invalidate();
        fTabPart->ShowTitle(tab);
        fTabPart->InvalidateBoundsUpward();
    }
}

void TGWTabArea::MouseLeft()
{
    if (!fTabPart)
        return;
    ClearHover();
    Invalidate();
}

void TGWTabArea::AdjustCursor(const TQRPoint& point, uint32 modifiers)
{
    TGWNodePart::AdjustCursor(point, modifiers);
    TrackHover(point);
}

void TGWTabArea::CursorLeave(uint32 modifiers)
{
    TGWNodePart::CursorLeave(modifiers);
    MouseLeft();
}
