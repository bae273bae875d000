/*
 * Edits the texts embedded in several binary resource types through one window with a labelled row
 * per text. For each record kind a reader and a writer walk the same layout, and one visiting
 * order links texts, labels and length limits by index. An adapter holds the record; the window
 * asks it for the texts, keeps a working copy that rows and undo commands change, and puts the
 * copy back before writing. A row's ID gives its text's index, so rows and texts must be rebuilt
 * together. The adapter has to be set before data arrives.
 */
#include "MappedStringResEditor.h"

#include "GWCommand.h"
#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWTypedValue.h"
#include "QRException.h"
#include "VLCodecSupport.h"
#include "VLPartLookup.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace {

// Counts are stored as signed 16-bit numbers, so 32767 is the most a list can announce.
constexpr int32 kMaxCount = 0x7FFF;

// Smallest bytes of an element, which bound the counts read.
constexpr int32 kToolBytes = 13;
constexpr int32 kTabBytes = 5;
constexpr int32 kPropTabBytes = 9;
// A panel of a kind without further fields is just its value and kind; other kinds add to this.
constexpr int32 kPanelBytes = 6;
// An empty name's length byte and a 16-bit count: 1 + 2.
constexpr int32 kFamilyBytes = 3;
constexpr int32 kValueBytes = 4;

// A reader that stops at the first read that fails: the stream's flags tell of the last
// operation only, so the failure is kept here and raised on the stream when the reader ends.
class TRecordReader {
public:
    explicit TRecordReader(TQRBinaryStream& stream) : fStream(stream) {}
    TRecordReader(const TRecordReader&) = delete;
    TRecordReader& operator=(const TRecordReader&) = delete;
    // The VLRead functions hold the reader as a local, so a failure reaches the stream's flags
    // when they return. A caller that tests the stream then sees it even if later reads were
    // skipped.
    ~TRecordReader()
    {
        if (!fGood)
            fStream.RaiseFlags(kQRStreamError);
    }

    bool IsGood() const noexcept { return fGood; }

    // After a failure the value is left untouched, so callers may run through a list of fields
    // without testing each one.
    template <class T>
    void operator()(T& value)
    {
        if (!fGood)
            return;
        fStream.Read(value);
        fGood = fStream.IsGood();
    }
    // A counted string of up to 255 bytes, converted to native.
    void Counted(TQRString& text)
    {
        // Read into a temporary first: when the read fails, text keeps what it had.
        TQRString255 counted;
        (*this)(counted);
        if (fGood)
            text.Assign(counted);
    }
    // A 16-bit count (none when negative) whose elements of at least elementBytes each must
    // fit the bytes left.
    uint32 Count(int32 elementBytes)
    {
        int16 count = 0;
        (*this)(count);
        const int64 n = std::max<int16>(count, 0);
        // A count of 100 tools needs at least 1300 bytes; with 200 left the reader fails here,
        // before the caller sizes a list by a damaged count. 64-bit arithmetic keeps the product
        // from overflowing.
        if (fGood && n * elementBytes > int64(fStream.GetLength()) - fStream.GetPosition())
            fGood = false;
        return fGood ? uint32(n) : 0;
    }

private:
    TQRBinaryStream& fStream;
    bool fGood = true;
};

void WriteCounted(TQRBinaryStream& stream, const TQRString& text)
{
    // The stream converts to the file character set and cuts to 255 bytes.
    stream.Write(TQRString255(text));
}

// The writers loop up to this same value, so the stored count and the elements behind it agree: a
// list of 40000 is written as 32767 elements.
template <class TArray>
int16 WrittenCount(const TArray& list)
{
    return int16(std::min<uint32>(list.GetCount(), kMaxCount));
}

// ---- Texts of each record ----------------------------------------------------------------------

template <class TRecord, class TVisit>
    requires std::is_same_v<std::remove_const_t<TRecord>, TVLToolbarRecord>
void VisitTexts(TRecord& record, TVisit&& visit)
{
    // The title is text 0 and tool i is text i + 1. The same walk gives texts, labels and limits,
    // so a change of order here moves all three together.
    visit(record.title, "Tool Bar Title :", 63);
    for (uint32 i = 0; i < record.tools.GetCount(); ++i)
        visit(record.tools[i].name, "    Tool Name :", 255);
}

template <class TRecord, class TVisit>
    requires std::is_same_v<std::remove_const_t<TRecord>, TVLTabSetRecord>
void VisitTexts(TRecord& record, TVisit&& visit)
{
    for (uint32 i = 0; i < record.tabs.GetCount(); ++i)
        visit(record.tabs[i].name, "Tab Name:", 31);
}

template <class TRecord, class TVisit>
    requires std::is_same_v<std::remove_const_t<TRecord>, TVLTabPanelSetRecord>
void VisitTexts(TRecord& record, TVisit&& visit)
{
    // Other versions hold no tabs in the stream, so they offer no texts.
    if (record.version != TVLTabPanelSetRecord::kTabsVersion)
        return;
    for (uint32 t = 0; t < record.tabs.GetCount(); ++t) {
        TVLTabPanelTabRecord& tab = *record.tabs[t];
        visit(tab.name, "Tab name :", 255);
        // Panels are stored for tabs of kind 1 alone, and a panel's name for kind 2 alone. A first
        // tab with panels of kinds 2, 4, 2 and a second tab of kind 3 give four texts: tab, panel,
        // panel, tab.
        if (tab.kind != 1)
            continue;
        for (uint32 p = 0; p < tab.panels.GetCount(); ++p)
            if (tab.panels[p].kind == 2)
                visit(tab.panels[p].name, "    Panel name :", 255);
    }
}

template <class TRecord, class TVisit>
    requires std::is_same_v<std::remove_const_t<TRecord>, TVLFamilySetRecord>
void VisitTexts(TRecord& record, TVisit&& visit)
{
    for (uint32 i = 0; i < record.families.GetCount(); ++i)
        visit(record.families[i]->name, "Family Name:", 255);
}

template <class TRecord, class TVisit>
    requires std::is_same_v<std::remove_const_t<TRecord>, TVLRoomRecord>
void VisitTexts(TRecord& record, TVisit&& visit)
{
    visit(record.name, "Room Name:", 255);
}

// The texts of a record, each with its label and maximum length, visited in the kind's order;
// one walk serves both the exchange and the labels.
struct TTextVisit {
    TQRStringArray* list;
    bool get;
    uint32 next = 0;

    void operator()(TQRString& text, const char*, int32)
    {
        // Getting appends a copy of the record's text; putting takes the list's text at the same
        // position. A list that is too short leaves the remaining texts as they are.
        if (get)
            VLAppend(*list, TQRHeapString(text));
        else if (next < list->GetCount())
            text.Assign((*list)[next]);
        ++next;
    }
};

// Fills two parallel arrays, one label and one limit per visit; taking the text as const lets it
// walk a const record.
struct TLabelVisit {
    TQRStringArray* labels;
    TQRArray<int32>* maxLengths;

    void operator()(const TQRString&, const char* label, int32 maxLength)
    {
        VLAppend(*labels, TQRHeapString(label));
        VLAppend(*maxLengths, maxLength);
    }
};

template <class TRecord>
void Exchange(TRecord& record, TQRStringArray& list, bool get)
{
    // Cleared for getting alone: when putting, the list is the source.
    if (get)
        list.Clear();
    VisitTexts(record, TTextVisit{&list, get});
}

template <class TRecord>
void Labels(const TRecord& record, TQRStringArray& labels, TQRArray<int32>& maxLengths)
{
    labels.Clear();
    maxLengths.Clear();
    VisitTexts(record, TLabelVisit{&labels, &maxLengths});
}

// Lists of owned elements take the count read: surplus elements go, new ones are made.
template <class T>
void SetOwnedCount(TQRArray<TQROwnedPtr<T>>& list, uint32 count)
{
    // Elements within the new count are kept and read over. No slot may stay null, since the
    // readers dereference each element.
    list.SetCount(count);
    for (uint32 i = 0; i < count; ++i)
        if (!list[i])
            list[i] = std::make_unique<T>();
}

// ---- 'Prop' elements ---------------------------------------------------------------------------

void ReadPanel(TRecordReader& read, TVLPanelRecord& panel)
{
    // The kind decides which fields follow, in this order; WritePanel must keep to the same table
    // or the next panel is read from the wrong place. If value or kind fails, the reads in the
    // switch do nothing.
    read(panel.value);
    read(panel.kind);
    switch (panel.kind) {
    case 2:
        read.Counted(panel.name);
        read(panel.g);
        read(panel.f);
        break;
    case 4:
        read(panel.g);
        break;
    case 1:
    case 3:
    case 5:
        read(panel.a);
        read(panel.b);
        read(panel.c);
        read(panel.d);
        read(panel.e);
        read(panel.f);
        break;
    default:
        break;
    }
}

void WritePanel(TQRBinaryStream& stream, const TVLPanelRecord& panel)
{
    // Mirrors ReadPanel field by field: for kind 2 the order is name, g, f, for kind 4 just g, and
    // an unlisted kind ends here.
    stream.Write(panel.value);
    stream.Write(panel.kind);
    switch (panel.kind) {
    case 2:
        WriteCounted(stream, panel.name);
        stream.Write(panel.g);
        stream.Write(panel.f);
        break;
    case 4:
        stream.Write(panel.g);
        break;
    case 1:
    case 3:
    case 5:
        stream.Write(panel.a);
        stream.Write(panel.b);
        stream.Write(panel.c);
        stream.Write(panel.d);
        stream.Write(panel.e);
        stream.Write(panel.f);
        break;
    default:
        break;
    }
}

void ReadPropTab(TRecordReader& read, TVLTabPanelTabRecord& tab)
{
    read.Counted(tab.name);
    read(tab.value);
    read(tab.number);
    read(tab.kind);
    if (!read.IsGood())
        return;
    switch (tab.kind) {
    case 1: {
        const uint32 count = read.Count(kPanelBytes);
        if (!read.IsGood())
            return;
        tab.panels.SetCount(count);
        for (uint32 p = 0; p < count && read.IsGood(); ++p)
            ReadPanel(read, tab.panels[p]);
        break;
    }
    case 3:
        read(tab.h);
        break;
    case 2:
    case 4:
    case 5:
        read(tab.i);
        read(tab.j);
        read(tab.k);
        read(tab.l);
        read(tab.m);
        break;
    default:
        break;
    }
}

void WritePropTab(TQRBinaryStream& stream, const TVLTabPanelTabRecord& tab)
{
    WriteCounted(stream, tab.name);
    stream.Write(tab.value);
    stream.Write(tab.number);
    stream.Write(tab.kind);
    // Same branches as ReadPropTab: kind 1 has a counted list of panels, kind 3 one field, kinds
    // 2, 4 and 5 five fields, and any other kind none.
    switch (tab.kind) {
    case 1:
        stream.Write(WrittenCount(tab.panels));
        for (uint32 p = 0; p < uint32(WrittenCount(tab.panels)); ++p)
            WritePanel(stream, tab.panels[p]);
        break;
    case 3:
        stream.Write(tab.h);
        break;
    case 2:
    case 4:
    case 5:
        stream.Write(tab.i);
        stream.Write(tab.j);
        stream.Write(tab.k);
        stream.Write(tab.l);
        stream.Write(tab.m);
        break;
    default:
        break;
    }
}

// How many variant values a tool kind carries, and the first of them.
void ToolVariants(int16 kind, int32& first, int32& count)
{
    first = 0;
    count = 0;
    // Kind 0 uses the full array, kind 3 values 0 to 2, kinds 1, 2, 4 and 5 value 1 alone, and any
    // other kind none. Reader and writer both ask here, so the two stay in step.
    if (kind == 0) {
        count = TVLToolRecord::kVariantCount;
    } else if (kind == 3) {
        count = 3;
    } else if (kind == 1 || kind == 2 || kind == 4 || kind == 5) {
        first = 1;
        count = 1;
    }
}

} // namespace

// ---- 'TBAR' ------------------------------------------------------------------------------------

void TVLToolbarRecord::ExchangeStrings(TQRStringArray& list, bool get)
{
    Exchange(*this, list, get);
}

void TVLToolbarRecord::GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const
{
    Labels(*this, labels, maxLengths);
}

// Fills the record in place, and a failure partway leaves it half read. Data that replaces a good
// record therefore belongs in a fresh one first, as SetResourceData does it.
TQRBinaryStream& VLReadToolbarRecord(TQRBinaryStream& stream, TVLToolbarRecord& record)
{
    TRecordReader read(stream);
    read.Counted(record.title);
    read(record.value);
    const uint32 count = read.Count(kToolBytes);
    if (!read.IsGood())
        return stream;
    record.tools.SetCount(count);
    for (uint32 t = 0; t < count && read.IsGood(); ++t) {
        TVLToolRecord& tool = record.tools[t];
        read(tool.command);
        read.Counted(tool.name);
        read(tool.key);
        read(tool.secondCommand);
        read(tool.flag);
        read(tool.kind);
        int32 first = 0, variants = 0;
        // For kind 4 this gives first 1 and variants 1, so the loop reads values[1] alone and the
        // other values keep what they had.
        ToolVariants(tool.kind, first, variants);
        for (int32 v = first; v < first + variants; ++v)
            read(tool.values[v]);
    }
    return stream;
}

TQRBinaryStream& VLWriteToolbarRecord(TQRBinaryStream& stream, const TVLToolbarRecord& record)
{
    WriteCounted(stream, record.title);
    stream.Write(record.value);
    const int16 count = WrittenCount(record.tools);
    stream.Write(count);
    for (int16 t = 0; t < count; ++t) {
        const TVLToolRecord& tool = record.tools[uint32(t)];
        stream.Write(tool.command);
        WriteCounted(stream, tool.name);
        stream.Write(tool.key);
        stream.Write(tool.secondCommand);
        stream.Write(tool.flag);
        stream.Write(tool.kind);
        int32 first = 0, variants = 0;
        // Taken from the kind, so values a tool holds beyond its kind's share are not written.
        ToolVariants(tool.kind, first, variants);
        for (int32 v = first; v < first + variants; ++v)
            stream.Write(tool.values[v]);
    }
    return stream;
}

// ---- 'TABS' ------------------------------------------------------------------------------------

void TVLTabSetRecord::ExchangeStrings(TQRStringArray& list, bool get)
{
    Exchange(*this, list, get);
}

void TVLTabSetRecord::GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const
{
    Labels(*this, labels, maxLengths);
}

TQRBinaryStream& VLReadTabSetRecord(TQRBinaryStream& stream, TVLTabSetRecord& record)
{
    TRecordReader read(stream);
    const uint32 count = read.Count(kTabBytes);
    if (!read.IsGood())
        return stream;
    record.tabs.SetCount(count);
    for (uint32 t = 0; t < count && read.IsGood(); ++t) {
        read(record.tabs[t].content);
        read.Counted(record.tabs[t].name);
        read(record.tabs[t].icon);
    }
    return stream;
}

TQRBinaryStream& VLWriteTabSetRecord(TQRBinaryStream& stream, const TVLTabSetRecord& record)
{
    const int16 count = WrittenCount(record.tabs);
    stream.Write(count);
    for (int16 t = 0; t < count; ++t) {
        const TVLTabRecord& tab = record.tabs[uint32(t)];
        stream.Write(tab.content);
        WriteCounted(stream, tab.name);
        stream.Write(tab.icon);
    }
    return stream;
}

// ---- 'Prop' ------------------------------------------------------------------------------------

void TVLTabPanelSetRecord::ExchangeStrings(TQRStringArray& list, bool get)
{
    Exchange(*this, list, get);
}

void TVLTabPanelSetRecord::GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const
{
    Labels(*this, labels, maxLengths);
}

TQRBinaryStream& VLReadTabPanelSetRecord(TQRBinaryStream& stream, TVLTabPanelSetRecord& record)
{
    TRecordReader read(stream);
    read(record.version);
    if (!read.IsGood())
        return stream;
    // The version chooses the layout: a single value or a counted list of tabs. For any other
    // version the record is just the version number, both here and in the writer.
    if (record.version == TVLTabPanelSetRecord::kValueVersion) {
        read(record.versionValue);
    } else if (record.version == TVLTabPanelSetRecord::kTabsVersion) {
        const uint32 count = read.Count(kPropTabBytes);
        if (!read.IsGood())
            return stream;
        SetOwnedCount(record.tabs, count);
        for (uint32 t = 0; t < count && read.IsGood(); ++t)
            ReadPropTab(read, *record.tabs[t]);
    }
    return stream;
}

TQRBinaryStream& VLWriteTabPanelSetRecord(TQRBinaryStream& stream, const TVLTabPanelSetRecord& record)
{
    stream.Write(record.version);
    if (record.version == TVLTabPanelSetRecord::kValueVersion) {
        stream.Write(record.versionValue);
    } else if (record.version == TVLTabPanelSetRecord::kTabsVersion) {
        const int16 count = WrittenCount(record.tabs);
        stream.Write(count);
        // The list must not hold null elements; SetOwnedCount sees to that on reading.
        for (int16 t = 0; t < count; ++t)
            WritePropTab(stream, *record.tabs[uint32(t)]);
    }
    return stream;
}

// ---- 'DBoo' ------------------------------------------------------------------------------------

void TVLFamilySetRecord::ExchangeStrings(TQRStringArray& list, bool get)
{
    Exchange(*this, list, get);
}

void TVLFamilySetRecord::GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const
{
    Labels(*this, labels, maxLengths);
}

TQRBinaryStream& VLReadFamilySetRecord(TQRBinaryStream& stream, TVLFamilySetRecord& record)
{
    TRecordReader read(stream);
    const uint32 count = read.Count(kFamilyBytes);
    if (!read.IsGood())
        return stream;
    SetOwnedCount(record.families, count);
    for (uint32 f = 0; f < count && read.IsGood(); ++f) {
        TVLFamilyRecord& family = *record.families[f];
        read.Counted(family.name);
        // Checked against the bytes left behind this family's name, not against the size of the
        // whole record.
        const uint32 values = read.Count(kValueBytes);
        if (!read.IsGood())
            break;
        family.values.SetCount(values);
        // No test inside the loop: the count is known to be plausible, and after a failure the
        // reads do nothing.
        for (uint32 v = 0; v < values; ++v)
            read(family.values[v]);
    }
    return stream;
}

TQRBinaryStream& VLWriteFamilySetRecord(TQRBinaryStream& stream, const TVLFamilySetRecord& record)
{
    const int16 count = WrittenCount(record.families);
    stream.Write(count);
    for (int16 f = 0; f < count; ++f) {
        const TVLFamilyRecord& family = *record.families[uint32(f)];
        WriteCounted(stream, family.name);
        // Both levels are cut to 32767 on their own, and each count goes out just before its
        // elements.
        const int16 values = WrittenCount(family.values);
        stream.Write(values);
        for (int16 v = 0; v < values; ++v)
            stream.Write(family.values[uint32(v)]);
    }
    return stream;
}

// ---- 'Room' ------------------------------------------------------------------------------------

void TVLRoomRecord::ExchangeStrings(TQRStringArray& list, bool get)
{
    Exchange(*this, list, get);
}

void TVLRoomRecord::GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const
{
    Labels(*this, labels, maxLengths);
}

TQRBinaryStream& VLReadRoomRecord(TQRBinaryStream& stream, TVLRoomRecord& record)
{
    TRecordReader read(stream);
    read.Counted(record.name);
    read(record.a);
    read(record.b);
    read(record.c);
    read(record.d);
    return stream;
}

TQRBinaryStream& VLWriteRoomRecord(TQRBinaryStream& stream, const TVLRoomRecord& record)
{
    WriteCounted(stream, record.name);
    stream.Write(record.a);
    stream.Write(record.b);
    stream.Write(record.c);
    stream.Write(record.d);
    return stream;
}

// ---- Adapters ----------------------------------------------------------------------------------

bool VLNewMappedStringAdapter(TQRFourCC type, TQRCountedPtr<TVLMappedStringAdapter>& out)
{
    // A new mapped type needs its own case here, since the type is a template argument; without
    // one the descriptor's NewAdapter throws.
    switch (type) {
    case kQRTypeMovi:
        TVLMappedStringAdapterOf<kQRTypeMovi>::New(out);
        return true;
    case kVLTypeToolbar:
        TVLMappedStringAdapterOf<kVLTypeToolbar>::New(out);
        return true;
    case kVLTypeTabSet:
        TVLMappedStringAdapterOf<kVLTypeTabSet>::New(out);
        return true;
    case kVLTypeTabPanelSet:
        TVLMappedStringAdapterOf<kVLTypeTabPanelSet>::New(out);
        return true;
    case kVLTypeFamilySet:
        TVLMappedStringAdapterOf<kVLTypeFamilySet>::New(out);
        return true;
    case kVLTypeRoom:
        TVLMappedStringAdapterOf<kVLTypeRoom>::New(out);
        return true;
    case kQRTypePMap:
        TVLMappedStringAdapterOf<kQRTypePMap>::New(out);
        return true;
    default:
        // Cleared, so an adapter held from before is not mistaken for a new one.
        out.ReleaseAndClear();
        return false;
    }
}

// ---- The mapped-string editor -------------------------------------------------------------------

namespace {

constexpr const char* kEditorSource = QRSourcePath(__FILE__);

// The edit of one text: already in place when it is done, so Do has nothing to do.
class TVLMappedStringEditCommand final : public TGWCommand {
public:
    // TextEdited makes it with the text before and after the edit. Both are assigned to the
    // command's own strings, because the window's text is overwritten right after.
    TVLMappedStringEditCommand(TMappedStringResWindow& window, int32 index, const TQRString& oldText,
                               const TQRString& newText)
        : TGWCommand(kVLCmdMappedStringEdit, &window, true, true, &window), fWindow(window), fIndex(index)
    {
        fOld.Assign(oldText);
        fNew.Assign(newText);
    }
    // Undo and Redo go through SetText, which posts no command itself, so the history does not
    // grow from them.
    void Undo() override { fWindow.SetText(fIndex, fOld); }
    void Redo() override { fWindow.SetText(fIndex, fNew); }

private:
    // The window owns the history that holds the command.
    TMappedStringResWindow& fWindow;
    int32 fIndex;
    TQRString255 fOld;
    TQRString255 fNew;
};

// The leaf of the part id below the root, of the class asked for; null otherwise.
template <class T>
T* PartOf(TGWLeafPart& root, TQRFourCC id)
{
    IGWPart* part = root.FindPartByID(id);
    return part ? dynamic_cast<T*>(part->GetLeafPart()) : nullptr;
}

} // namespace

TMappedStringResWindow::TMappedStringResWindow()
{
    fTexts.SetGrowByPercent();
}

TMappedStringResWindow::~TMappedStringResWindow() = default;

void TMappedStringResWindow::Create(TQRCountedPtr<TMappedStringResWindow>& out)
{
    auto* window = new (std::nothrow) TMappedStringResWindow;
    if (!window)
        QRThrow(kQRErrNoMemory, kEditorSource, __LINE__);
    out.Adopt(window);
}

const char* TMappedStringResWindow::GetClassName() const
{
    return kVLMappedStringWindowClassName;
}

void TMappedStringResWindow::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    // Throws when the window comes without the container for the rows, so a window that loaded has
    // one until Detach.
    fRows = VLRequiredPart<TGWNodePart>(*this, kVLPartMappedRows, kEditorSource, __LINE__);
}

void TMappedStringResWindow::Detach()
{
    fRows = nullptr;
    fAdapter = nullptr;
    TVLEditorWindow::Detach();
}

void TMappedStringResWindow::SetAdapter(TVLMappedStringAdapter* adapter)
{
    // SetResourceData needs just the type of this adapter: it parses into a new one of the same
    // type and then replaces this one.
    fAdapter = adapter;
}

void TMappedStringResWindow::SetResourceData(const uint8* data, int32 size)
{
    if (!fAdapter)
        return;
    // Read into a fresh record, so that bytes that cannot be read change nothing here.
    TQRCountedPtr<TVLMappedStringAdapter> adapter;
    VLNewMappedStringAdapter(fAdapter->GetType(), adapter);
    const int32 error = adapter->Parse(data, size);
    if (error != kQRNoError)
        QRThrow(error, kEditorSource, __LINE__);
    fAdapter = adapter;
    // The texts go first: a field that commits while its row goes is past them and ignored.
    fTexts.SetCount(0);
    RemoveRows();
    // IDs start over because TextEdited turns an ID back into an index: the first ID plus 2 means
    // text 2.
    fNextRowID = kVLMappedFirstRowID;
    TQRStringArray labels;
    labels.SetGrowByPercent();
    TQRArray<int32> maxLengths;
    maxLengths.SetGrowByPercent();
    fAdapter->GetLabels(labels, maxLengths);
    fAdapter->GetStrings(fTexts);
    const uint32 n = fTexts.GetCount();
    // Labels, limits and texts are matched by position. When their counts differ no rows are
    // built, though fTexts keeps the texts and GetResourceData still puts them back.
    if (n == 0 || labels.GetCount() != n || maxLengths.GetCount() != n)
        return;
    for (uint32 i = 0; i < n; ++i)
        AddRow(labels[i], fTexts[i], maxLengths[i]);
}

void TMappedStringResWindow::RemoveRows()
{
    if (!fRows)
        return;
    while (fRows->GetChildCount() > 0) {
        // The counted pointer keeps the row alive after its parent lets go, until Detach has run.
        TQRCountedPtr<TGWLeafPart> row(fRows->GetLastChild());
        row->RemoveFromParent();
        row->Detach();
    }
}

void TMappedStringResWindow::AddRow(const TQRString& label, const TQRString& text, int32 maxLength)
{
    TQRCountedPtr<TGWLeafPart> row;
    TGWPartRegistry::LoadPart(kGWTypeNode, kVLMappedStringRowID, &row, false);
    if (!row)
        return;
    // The ID is the row's link to fTexts: TextEdited subtracts the first row's ID from it, and
    // SetText adds an index to that first ID.
    row->SetID(TQRFourCC(fNextRowID++));
    auto* labelPart = PartOf<TGWLeafPart>(*row.Get(), kVLPartMappedLabel);
    auto* field = PartOf<TGWEditTextPart>(*row.Get(), kVLPartMappedText);
    if (labelPart && field) {
        labelPart->SetValue(&label, kGWTypeString, false, false);
        field->SetValue(&text, kGWTypeString, false, false);
        // The whole info is fetched and put back, so that just the maximum length changes.
        TGWTextInfo info;
        field->GetTextInfo(info);
        info.maxLength = maxLength;
        field->SetTextInfo(info);
    }
    if (fRows)
        fRows->AddChild(row.Get());
}

uint8* TMappedStringResWindow::GetResourceData(int32& size)
{
    size = 0;
    if (!fAdapter)
        return nullptr;
    // The record catches up with the edits here; until then they live in fTexts.
    fAdapter->PutStrings(fTexts);
    return fAdapter->Write(size);
}

bool TMappedStringResWindow::CanClose()
{
    TQRCountedPtr<TGWHandler> target(GetTargetHandler());
    if (target.Get() != this && target->IsCurrentTarget()) {
        // The field gives up the target and reports its text, which is then only counted.
        struct TClosing {
            // Set and cleared by a guard, so the flag is also reset when moving the target throws;
            // left set, later edits would be counted without a command to undo them.
            bool& flag;
            explicit TClosing(bool& f) : flag(f) { flag = true; }
            ~TClosing() { flag = false; }
        } closing(fClosing);
        if (BecomeTarget())
            SetTargetHandler(this);
    }
    // Asked last, so the base decides with the pending edit already counted.
    return TVLEditorWindow::CanClose();
}

bool TMappedStringResWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type == kGWMsgActivated && sender) {
        auto* field = dynamic_cast<TGWEditTextPart*>(sender);
        // Fields other than the rows' text fields fall through to the base class; for these the
        // message ends here.
        if (field && field->GetID() == kVLPartMappedText) {
            TextEdited(*field);
            return true;
        }
    }
    return TVLEditorWindow::HandleMessage(type, sender, data);
}

void TMappedStringResWindow::TextEdited(TGWLeafPart& field)
{
    TGWNodePart* row = field.GetParent();
    if (!row)
        return;
    // Widened to 64 bits so the subtraction cannot overflow for a row with an unrelated ID. An
    // index outside fTexts is ignored, which covers rows being removed after the texts were
    // emptied.
    const int64 index = int64(int32(row->GetID())) - kVLMappedFirstRowID;
    if (index < 0 || index >= int64(fTexts.GetCount()))
        return;
    TQRHeapString text;
    field.GetValue(&text, kGWTypeString);
    const uint32 i = uint32(index);
    // While closing, the edit is counted without a command. Otherwise the command gets the old
    // text from fTexts, so the assignment at the end must come after it.
    if (fClosing)
        CountChange(kVLCmdMappedStringEdit);
    else
        PostCommand(std::make_unique<TVLMappedStringEditCommand>(*this, int32(i), fTexts[i], text));
    fTexts[i].Assign(text);
}

void TMappedStringResWindow::SetText(int32 index, const TQRString& text)
{
    if (!fRows || index < 0 || uint32(index) >= fTexts.GetCount())
        return;
    // The reverse of TextEdited: the row's ID is the first ID plus the index.
    IGWPart* row = fRows->FindPartByID(TQRFourCC(kVLMappedFirstRowID + index));
    auto* field = row ? PartOf<TGWEditTextPart>(*row->GetLeafPart(), kVLPartMappedText) : nullptr;
    if (!field)
        return;
    // Reached only when the field exists, so the stored text and the shown one change together.
    fTexts[uint32(index)].Assign(text);
    field->SetValue(&text, kGWTypeString, true, false);
}

TVLMappedStringEditor::TVLMappedStringEditor(TVLDBResource& entry, const TQRString& title,
                                             TVLMappedStringAdapter& adapter)
    : TVLEditor(&entry), fAdapter(&adapter)
{
    fTitle.Assign(title);
}

void TVLMappedStringEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    TQRCountedPtr<TMappedStringResWindow> window;
    VLLoadOwnPart(kVLMappedStringWindowClassName, kGWTypeWindow, kVLMappedStringWindowID, window, kEditorSource,
                  __LINE__);
    // Must happen before the entry's bytes reach the window: without an adapter SetResourceData
    // ignores them.
    window->SetAdapter(fAdapter.Get());
    window->SetTitleText(fTitle);
    out = window.Get();
}

TVLMappedStringEditorDescriptor::TVLMappedStringEditorDescriptor(TQRFourCC type)
    : TVLEditorDescriptor(type), fType(type)
{
}

void TVLMappedStringEditorDescriptor::NewAdapter(TQRCountedPtr<TVLMappedStringAdapter>& out)
{
    if (!VLNewMappedStringAdapter(fType, out))
        QRThrow(kQRErrInternal, kEditorSource, __LINE__);
}

uint8* TVLMappedStringEditorDescriptor::NewResourceData(int32& size)
{
    TQRCountedPtr<TVLMappedStringAdapter> adapter;
    NewAdapter(adapter);
    // A new resource consists of what a newly made record writes; a null block is reported as out
    // of memory.
    uint8* block = adapter->Write(size);
    if (!block)
        QRThrow(kQRErrNoMemory, kEditorSource, __LINE__);
    return block;
}

void TVLMappedStringEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                                 TQRCountedPtr<TVLEditor>& out)
{
    TQRCountedPtr<TVLMappedStringAdapter> adapter;
    NewAdapter(adapter);
    TQRCountedPtr<TGWOwner> previous(GetCurrentOwner());
    // The owner is current just while the editor is constructed, and the previous one is put back
    // before the null test can throw.
    SetCurrentOwner(owner);
    auto* editor = new (std::nothrow) TVLMappedStringEditor(entry, title, *adapter.Get());
    SetCurrentOwner(previous.Get());
    if (!editor)
        QRThrow(kQRErrNoMemory, kEditorSource, __LINE__);
    out.Adopt(editor);
}

void VLRegisterMappedStringEditorParts()
{
    // The window's own class is for MakeWindow's load through VLLoadOwnPart; the substitute gives
    // a plain windoid under the same name to other loads.
    GWRegisterPart<TMappedStringResWindow>(kVLMappedStringWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLMappedStringWindowClassName, true);
}
