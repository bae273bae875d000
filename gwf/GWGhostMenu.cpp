#include "GWGhostMenu.h"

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

TGWToolSelectionHook gToolSelection = nullptr;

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

struct TResourceRelease {
    TQRResource* handle;
    ~TResourceRelease() { handle->Release(); }
};

} // namespace

void TGWGhostMenuEntry::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kTagRow: row = std::clamp(ReadNumber(stream), 0, kGWGhostGridLimit); break;
    case kTagColumn: column = std::clamp(ReadNumber(stream), 0, kGWGhostGridLimit); break;
    case kTagImage: {
        int32 value = ReadNumber(stream);
        image = value >= INT16_MIN && value <= INT16_MAX ? value : -1;
        break;
    }
    case kTagTool: tool = ReadNumber(stream); break;
    case kTagCommand: command = ReadNumber(stream); break;
    case kTagTitle: TokenReadString(stream, title); break;
    default: TQRTokenHandler::ReadTag(tag, stream); break;
    }
}

void GWSetToolSelectionHook(TGWToolSelectionHook hook) noexcept
{
    gToolSelection = hook;
}

void GWSelectToolInAllToolbars(int32 toolID, bool select)
{
    if (gToolSelection)
        gToolSelection(toolID, select);
}

// ---- The menu ---------------------------------------------------------------------------------

TGWGhostMenu::TGWGhostMenu() : TGWMenu(false) {}

TGWGhostMenu::~TGWGhostMenu() = default;

void TGWGhostMenu::New(int16 id, TQRCountedPtr<TGWGhostMenu>& out)
{
    // Handed out only whole: a caller that falls back never sees a half-read menu.
    TQRCountedPtr<TGWGhostMenu> menu;
    QRNewCounted<TGWGhostMenu>(menu);
    menu->ReadResource(id);
    out = menu;
}

void TGWGhostMenu::ReadResource(int16 id)
{
    TQRResource* resource = nullptr;
    int32 code = QRGetTopResource(kGWTypeGhostMenu, id, &resource, true);
    if (code != kQRNoError) {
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

    fEntries.reset();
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
    if (fToolID == -1)
        return TGWMenu::ChooseItem(post);
    GWSelectToolInAllToolbars(fToolID, true);
    return GetCommand();
}

// ---- The context-menu form ------------------------------------------------------------------

void GWBuildGhostOrPlainMenu(int16 id, TQRCountedPtr<TQRMenuBase>& out)
{
    out = nullptr;
    try {
        TQRCountedPtr<TGWGhostMenu> ghost;
        TGWGhostMenu::New(id, ghost);
        out = ghost.Get();
        return;
    } catch (const TQRException&) {
    }
    TGWMenuPtr plain;
    TGWMenu::CreateFromResource(id, plain);
    if (plain->CountItems() > 0)
        out = plain.Get();
}
