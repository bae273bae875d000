/*
 * Builds a menu from a resource and shows its items as a grid instead of a list. Reading parses
 * the text into entries, makes one menu item for each, and records the item's index in its entry.
 * The windoid later uses that index to find the item's tile and the entry's row and column to
 * place it. An entry list must therefore stay in step with the items of its menu. Choosing an item
 * either selects a tool or falls back to the ordinary menu command.
 */
#include "GWGhostMenu.h"

#include "GWDesktopWindow.h"
#include "GWGhostMenuPart.h"
#include "GWScrollPart.h"
#include "GWToolbarPart.h"

#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRStream.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "GWGhostMenu";

constexpr TQRFourCC kTagRow = 'irow';
constexpr TQRFourCC kTagColumn = 'icol';
constexpr TQRFourCC kTagImage = 'ires';
constexpr TQRFourCC kTagTool = 'tool';
constexpr TQRFourCC kTagCommand = 'Actn';
constexpr TQRFourCC kTagTitle = 'Titl';
constexpr int32 kColumnGap = 4;
constexpr int32 kRowGap = 6;
// The limit is itself a valid row or column, so one more cell than the limit is needed.
constexpr int32 kGridCells = kGWGhostGridLimit + 1;

int32 ReadNumber(TQRStream& stream)
{
    int32 value = TokenReadLong(stream);
    TokenCheckValue(stream);
    return value;
}

// The top level of a 'ghmn' text: its 'TblE' records, in order; any other record is skipped.
class TEntryList final : public TQRTokenHandler {
public:
    explicit TEntryList(TGWGhostMenuEntries& entries) : fEntries(entries) {}

    void ReadTag(TQRFourCC tag, TQRStream& stream) override
    {
        if (tag != kGWTagGhostEntry) {
            TQRTokenHandler::ReadTag(tag, stream);
            return;
        }
        TGWGhostMenuEntry entry;
        entry.ReadBlock(stream);
        fEntries.push_back(entry);
    }

private:
    TGWGhostMenuEntries& fEntries;
};

// Gives the resource back on every way out of ReadResource, including a throw while parsing or
// while making items.
struct TResourceRelease {
    TQRResource* handle;
    ~TResourceRelease() { handle->Release(); }
};

} // namespace

void TGWGhostMenuEntry::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    // LayoutItems uses row and column as array indexes without a further check, so they must be
    // brought into range here.
    case kTagRow: row = std::clamp(ReadNumber(stream), 0, kGWGhostGridLimit); break;
    case kTagColumn: column = std::clamp(ReadNumber(stream), 0, kGWGhostGridLimit); break;
    case kTagImage: {
        int32 value = ReadNumber(stream);
        // The icon number is later narrowed to 16 bits. A value such as 40000 would turn into
        // -25536 there, so anything out of range becomes -1, which means no icon.
        image = value >= INT16_MIN && value <= INT16_MAX ? value : -1;
        break;
    }
    case kTagTool: tool = ReadNumber(stream); break;
    case kTagCommand: command = ReadNumber(stream); break;
    case kTagTitle: TokenReadString(stream, title); break;
    default: TQRTokenHandler::ReadTag(tag, stream); break;
    }
}

// ---- The menu ---------------------------------------------------------------------------------

TGWGhostMenu::TGWGhostMenu() : TGWMenu(false) {}

TGWGhostMenu::~TGWGhostMenu() = default;

void TGWGhostMenu::New(int16 id, TGWMenuPtr& out)
{
    // Handed out only whole: a caller that falls back never sees a half-read menu.
    TQRCountedPtr<TGWGhostMenu> menu;
    QRNewCounted<TGWGhostMenu>(menu);
    menu->ReadResource(id);
    out = menu.Get();
}

void TGWGhostMenu::CreatePopupWindoid(bool, TGWHandler* anchor, bool notify, bool post,
                                      TQRCountedPtr<IGWMenuWindoid>& out)
{
    out = nullptr;
    if (fEntries)
        TGWGhostMenuWindoid::New(*fEntries, *this, anchor, notify, post, out);
    if (!out)
        QRThrow(kQRErrInternal, kSource, __LINE__);
}

void TGWGhostMenu::ReadResource(int16 id)
{
    TQRResource* resource = nullptr;
    int32 code = QRGetTopResource(kGWTypeGhostMenu, id, &resource, true);
    if (code != kQRNoError) {
        // The releasing guard does not exist yet at this point, so a resource handed back along
        // with an error is released by hand.
        if (resource)
            resource->Release();
        QRThrow(code, kSource, __LINE__);
    }
    if (!resource)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    TResourceRelease release{resource};
    if (!resource->data || resource->size <= 0)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    SetSourceFile(resource->GetFile() ? resource->GetFile()->GetRegistryIndex() : -1);

    // The text comes from the part's own file, which may be a user's document: the stream
    // ends with the resource's bytes and the reader bounds its nesting.
    auto entries = std::make_unique<TGWGhostMenuEntries>();
    TQRMemoryStream stream;
    stream.InitOnBuffer(resource->data, resource->size, kQRStreamRead);
    TEntryList list(*entries);
    list.ReadAll(stream);

    // Stored only once the whole text has been read, so a parse error leaves fEntries as it was.
    // The loop then works on the stored list, because itemIndex must end up in the entries the
    // windoid gets.
    fEntries = std::move(entries);
    for (TGWGhostMenuEntry& entry : *fEntries) {
        TGWMenuItemDescriptor descriptor;
        descriptor.text.Assign(entry.title);
        descriptor.command = entry.command;
        descriptor.parseKeys = true;
        descriptor.partClassName.Assign(TQRString255(kGWGhostMenuItemPartClassName));
        TGWMenuPtr item;
        TGWGhostMenuItem::New(descriptor, entry.tool, item);
        if (entry.image != -1)
            item->SetIconNumber(int16(entry.image));
        item->SetEnabled(false);
        item->SetChecked(false);
        item->SetSourceFile(GetSourceFile());
        AppendItem(item);
        // Asked for after appending, since the item has no index in the menu before that.
        entry.itemIndex = IndexOf(item.Get());
    }
}

// ---- Items ------------------------------------------------------------------------------------

TGWGhostMenuItem::TGWGhostMenuItem(const TGWMenuItemDescriptor& descriptor, int32 toolID)
    : TGWMenu(descriptor), fToolID(toolID)
{
}

void TGWGhostMenuItem::New(const TGWMenuItemDescriptor& descriptor, int32 toolID, TGWMenuPtr& out)
{
    TQRCountedPtr<TGWGhostMenuItem> item;
    QRNewCounted<TGWGhostMenuItem>(item, descriptor, toolID);
    out = item.Get();
}

int32 TGWGhostMenuItem::ChooseItem(bool post)
{
    // Only an item without a tool takes the ordinary path, where post counts. A tool item selects
    // its tool at once and just returns its command number.
    if (fToolID == -1)
        return TGWMenu::ChooseItem(post);
    GWSelectToolEverywhere(fToolID, true);
    return GetCommand();
}

// ---- The grid windoid -----------------------------------------------------------------------

TGWGhostMenuWindoid::TGWGhostMenuWindoid(const TGWGhostMenuEntries& entries, TGWMenu& menu, TGWHandler* anchor,
                                         bool notify, bool post)
    : TGWPopupMenuWindoid(false, menu, anchor, notify, post), fEntries(entries)
{
    menu.SetDecorated(false);
}

void TGWGhostMenuWindoid::New(const TGWGhostMenuEntries& entries, TGWMenu& menu, TGWHandler* anchor, bool notify,
                              bool post, TQRCountedPtr<IGWMenuWindoid>& out)
{
    GWNewMenuWindoid<TGWGhostMenuWindoid>(out, entries, menu, anchor, notify, post);
}

void TGWGhostMenuWindoid::AddItem(TGWMenu& item)
{
    // Items made by ReadResource name their part class, so the base class builds their parts. One
    // without a class name gets a ghost item part here.
    if (!item.GetPartClassName().IsEmpty()) {
        TGWPopupMenuWindoid::AddItem(item);
        return;
    }
    TQRCountedPtr<TGWGhostMenuItemPart> part;
    TGWGhostMenuItemPart::Create(part);
    part->SetMenuItem(TGWMenuPtr(&item));
    AddItemPart(part.Get());
}

uint32 TGWGhostMenuWindoid::LayoutItems()
{
    const auto& tiles = GetRows();
    // Returns before the frame is touched, so an empty menu keeps the size it had.
    if (fEntries.empty())
        return 0;
    // Rows and columns are clamped when read, so the cells are fixed in number.
    int32 widths[kGridCells] = {};
    int32 heights[kGridCells] = {};
    int32 lastColumn = 0;
    int32 lastRow = 0;
    // The first pass finds the widest tile of each column and the highest of each row. Nothing can
    // be placed before all are measured, as a later entry may widen an earlier column.
    for (const TGWGhostMenuEntry& entry : fEntries) {
        // An entry whose item has no tile is passed over. The second pass makes the same test, so
        // it places just the tiles that were measured.
        if (entry.itemIndex < 0 || entry.itemIndex >= int32(tiles.size()))
            continue;
        TQRPoint size;
        tiles[size_t(entry.itemIndex)]->Measure(size.x, size.y);
        widths[entry.column] = std::max(widths[entry.column], size.x);
        heights[entry.row] = std::max(heights[entry.row], size.y);
        lastColumn = std::max(lastColumn, entry.column);
        lastRow = std::max(lastRow, entry.row);
    }
    // One element more than there are cells, because x[c + 1] is the right edge of column c.
    // Widths of 20 and 30 give edges 0, 24 and 58. An unused column before the last one still
    // takes up the gap.
    int32 x[kGridCells + 1] = {};
    int32 y[kGridCells + 1] = {};
    for (int32 c = 0; c <= lastColumn; ++c)
        x[c + 1] = x[c] + widths[c] + kColumnGap;
    for (int32 r = 0; r <= lastRow; ++r)
        y[r + 1] = y[r] + heights[r] + kRowGap;
    uint32 placed = 0;
    for (const TGWGhostMenuEntry& entry : fEntries) {
        if (entry.itemIndex < 0 || entry.itemIndex >= int32(tiles.size()))
            continue;
        TQRRect cell = {x[entry.column], y[entry.row], x[entry.column + 1], y[entry.row + 1]};
        // Takes half the gap off each side, which gives the tile its measured room back: edges 24
        // and 58 become 26 and 56, a width of 30.
        cell.Inset(kColumnGap / 2, kRowGap / 2);
        tiles[size_t(entry.itemIndex)]->SetBounds(cell, false, false);
        ++placed;
    }
    const TQRRect grid = {0, 0, x[lastColumn + 1], y[lastRow + 1]};
    TQRRect frame;
    GetFrameRect(frame);
    // The frame keeps its top left corner and takes the grid's size; the scroller below is given
    // the same size.
    frame.right = frame.left + grid.right;
    frame.bottom = frame.top + grid.bottom;
    SetFrameRect(frame, true, false);
    if (TGWScrollPart* content = GetScroller()) {
        content->SetBounds(grid, true, false);
        content->UpdateContentBounds(false);
    }
    return placed;
}

void TGWGhostMenuWindoid::Position(const TQRPoint& screenPoint, int32 mode)
{
    // The layout must come first, because centring uses the frame size it sets. A frame of 100 by
    // 60 asked for at 400, 300 is passed on with its corner at 350, 270.
    LayoutItems();
    TQRRect frame;
    GetFrameRect(frame);
    TGWPopupMenuWindoid::Position({screenPoint.x - frame.Width() / 2, screenPoint.y - frame.Height() / 2}, mode);
}
