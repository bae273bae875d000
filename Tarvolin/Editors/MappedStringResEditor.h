// The records of the mapped resource types and the adapters through which the mapped-string
// editor shows and changes only their texts. Each record has a reader and a writer of its
// big-endian layout, a string exchange and a label list; every other byte comes back as read.
#pragma once

#include "QRArray.h"
#include "QRCountedPtr.h"
#include "QRCountedPtrHelper.h"
#include "QRMoviRecord.h"
#include "QROwnedPtr.h"
#include "QRPMapRecord.h"
#include "QRRefCounted.h"
#include "QRStream.h"
#include "QRString.h"
#include "QRStringArray.h"
#include "QRTypes.h"
#include "VLEditor.h"

constexpr TQRFourCC kVLTypeToolbar = 'TBAR';
constexpr TQRFourCC kVLTypeTabSet = 'TABS';
constexpr TQRFourCC kVLTypeTabPanelSet = 'Prop';
constexpr TQRFourCC kVLTypeFamilySet = 'DBoo';
constexpr TQRFourCC kVLTypeRoom = 'Room';

// Readers bound every count by the bytes left, with the smallest size of an element; a count
// beyond that, or data that ends inside a field, stops the reading and leaves the stream's
// error flag raised. Fields a kind does not carry keep what they held.

// ---- 'TBAR': a title, a layout value and the tools -------------------------------------------
struct TVLToolRecord {
    // Kind 0 uses all seven (an extra value and six image ids), kind 3 the first three, kinds
    // 1, 2, 4 and 5 the second only.
    static constexpr int32 kVariantCount = 7;

    int32 command = 0;
    TQRHeapString name;
    int16 key = 0;
    int16 secondCommand = 0;
    int16 flag = 1;
    int16 kind = 0;
    int16 values[kVariantCount] = {};
};

struct TVLToolbarRecord {
    TVLToolbarRecord() { tools.SetGrowByPercent(); }

    // The title, then each tool's name. With get the list is emptied first; without it the
    // texts are taken back in the same order, as far as the list reaches.
    void ExchangeStrings(TQRStringArray& list, bool get);
    void GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const;

    TQRHeapString title;
    int16 value = 0;
    TQRArray<TVLToolRecord> tools;
};

TQRBinaryStream& VLReadToolbarRecord(TQRBinaryStream& stream, TVLToolbarRecord& record);
TQRBinaryStream& VLWriteToolbarRecord(TQRBinaryStream& stream, const TVLToolbarRecord& record);

// ---- 'TABS': tabs with a content tree id, a name and an image id -----------------------------
struct TVLTabRecord {
    int16 content = 0;
    TQRHeapString name;
    int16 icon = 0;
};

struct TVLTabSetRecord {
    TVLTabSetRecord() { tabs.SetGrowByPercent(); }

    void ExchangeStrings(TQRStringArray& list, bool get);
    void GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const;

    TQRArray<TVLTabRecord> tabs;
};

TQRBinaryStream& VLReadTabSetRecord(TQRBinaryStream& stream, TVLTabSetRecord& record);
TQRBinaryStream& VLWriteTabSetRecord(TQRBinaryStream& stream, const TVLTabSetRecord& record);

// ---- 'Prop': a version, then tabs (version 1) or one value (version 2) -----------------------
struct TVLPanelRecord {
    int32 value = 0;
    int16 kind = 0x7FFF;
    int32 a = 0;
    uint8 b = 0;
    uint8 c = 0;
    int32 d = 0;
    int32 e = 0;
    uint8 f = 0;
    int32 g = 0;
    // Kind 2 only.
    TQRHeapString name;
};

struct TVLTabPanelTabRecord {
    TVLTabPanelTabRecord() { panels.SetGrowByPercent(); }

    TQRHeapString name;
    int32 value = 0;
    int16 number = 0;
    int16 kind = 0x7FFF;
    // Kind 1 only.
    TQRArray<TVLPanelRecord> panels;
    int32 h = 0;
    int32 i = 0;
    int32 j = 0;
    uint8 k = 0;
    int32 l = 0;
    int32 m = 0;
};

struct TVLTabPanelSetRecord {
    static constexpr int16 kTabsVersion = 1;
    static constexpr int16 kValueVersion = 2;

    TVLTabPanelSetRecord() { tabs.SetGrowByPercent(); }

    // Version 1 only: each tab's name and, after a kind 1 tab's, its kind 2 panels' names.
    void ExchangeStrings(TQRStringArray& list, bool get);
    void GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const;

    int16 version = 0x7FFF;
    int32 versionValue = 0;
    TQRArray<TQROwnedPtr<TVLTabPanelTabRecord>> tabs;
};

TQRBinaryStream& VLReadTabPanelSetRecord(TQRBinaryStream& stream, TVLTabPanelSetRecord& record);
TQRBinaryStream& VLWriteTabPanelSetRecord(TQRBinaryStream& stream, const TVLTabPanelSetRecord& record);

// ---- 'DBoo': families, each a name with a list of numbers -------------------------------------
struct TVLFamilyRecord {
    TVLFamilyRecord() { values.SetGrowByPercent(); }

    TQRString255 name;
    TQRArray<int32> values;
};

struct TVLFamilySetRecord {
    TVLFamilySetRecord() { families.SetGrowByPercent(); }

    void ExchangeStrings(TQRStringArray& list, bool get);
    void GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const;

    TQRArray<TQROwnedPtr<TVLFamilyRecord>> families;
};

TQRBinaryStream& VLReadFamilySetRecord(TQRBinaryStream& stream, TVLFamilySetRecord& record);
TQRBinaryStream& VLWriteFamilySetRecord(TQRBinaryStream& stream, const TVLFamilySetRecord& record);

// ---- 'Room': one name and four numbers --------------------------------------------------------
struct TVLRoomRecord {
    void ExchangeStrings(TQRStringArray& list, bool get);
    void GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) const;

    TQRString255 name;
    int16 a = -1;
    int16 b = -1;
    int16 c = 1000;
    int16 d = 0;
};

TQRBinaryStream& VLReadRoomRecord(TQRBinaryStream& stream, TVLRoomRecord& record);
TQRBinaryStream& VLWriteRoomRecord(TQRBinaryStream& stream, const TVLRoomRecord& record);

// ---- Adapters ----------------------------------------------------------------------------------
// The labelled texts of one mapped resource: it owns the decoded record of its type.
class TVLMappedStringAdapter : public TQRRefCounted {
public:
    // Reads the record from the bytes, which are not kept. Answers 0, or 0x80010024 when the
    // reader stopped short (a count beyond the data, data ending inside a record).
    virtual int32 Parse(const uint8* bytes, int32 length) = 0;
    // The record's bytes in a block the caller frees with QRMemMgr::Free; null and length 0
    // when the writer failed.
    virtual uint8* Write(int32& length) = 0;
    // The editable texts, in the kind's order; the list is emptied first.
    virtual void GetStrings(TQRStringArray& list) = 0;
    // Takes the texts back from a copy of the list; a shorter list changes the first texts
    // only.
    virtual void PutStrings(const TQRStringArray& list) = 0;
    // One label and one maximum length per text, in the same order; both lists emptied first.
    virtual void GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) = 0;
    // The resource type whose record the adapter holds.
    virtual TQRFourCC GetType() const noexcept = 0;
};

// What an adapter of a type needs: its record and the record's reader and writer.
template <class TRecordOfKind, auto kRead, auto kWrite>
struct TVLMappedRecordCodec {
    using TRecord = TRecordOfKind;
    static constexpr auto Read = kRead;
    static constexpr auto Write = kWrite;
};

template <TQRFourCC kType>
struct TVLMappedRecordKind;

template <>
struct TVLMappedRecordKind<kQRTypeMovi> : TVLMappedRecordCodec<TQRMoviRecord, QRReadMoviRecord, QRWriteMoviRecord> {};
template <>
struct TVLMappedRecordKind<kVLTypeToolbar>
    : TVLMappedRecordCodec<TVLToolbarRecord, VLReadToolbarRecord, VLWriteToolbarRecord> {};
template <>
struct TVLMappedRecordKind<kVLTypeTabSet> : TVLMappedRecordCodec<TVLTabSetRecord, VLReadTabSetRecord, VLWriteTabSetRecord> {};
template <>
struct TVLMappedRecordKind<kVLTypeTabPanelSet>
    : TVLMappedRecordCodec<TVLTabPanelSetRecord, VLReadTabPanelSetRecord, VLWriteTabPanelSetRecord> {};
template <>
struct TVLMappedRecordKind<kVLTypeFamilySet>
    : TVLMappedRecordCodec<TVLFamilySetRecord, VLReadFamilySetRecord, VLWriteFamilySetRecord> {};
template <>
struct TVLMappedRecordKind<kVLTypeRoom> : TVLMappedRecordCodec<TVLRoomRecord, VLReadRoomRecord, VLWriteRoomRecord> {};
template <>
struct TVLMappedRecordKind<kQRTypePMap> : TVLMappedRecordCodec<TQRPMapRecord, QRReadPMapRecord, QRWritePMapRecord> {};

// The one adapter of every mapped type.
template <TQRFourCC kType>
class TVLMappedStringAdapterOf final : public TVLMappedStringAdapter {
    using TKind = TVLMappedRecordKind<kType>;

public:
    // An adapter with a fresh record; 0x80010002 without memory.
    static void New(TQRCountedPtr<TVLMappedStringAdapter>& out)
    {
        QRNewCounted<TVLMappedStringAdapterOf>(out);
    }

    int32 Parse(const uint8* bytes, int32 length) override
    {
        TQRResourceStream stream(static_cast<const void*>(bytes), length);
        stream.ClearFlags();
        TKind::Read(stream, fRecord);
        return stream.IsGood() ? kQRNoError : kQRErrIO;
    }
    uint8* Write(int32& length) override
    {
        TQRResourceStream stream;
        stream.ClearFlags();
        TKind::Write(stream, fRecord);
        length = 0;
        if (!stream.IsGood())
            return nullptr;
        length = stream.GetPosition();
        return stream.DetachData();
    }
    void GetStrings(TQRStringArray& list) override { fRecord.ExchangeStrings(list, true); }
    void PutStrings(const TQRStringArray& list) override
    {
        TQRStringArray copy;
        copy.Assign(list);
        fRecord.ExchangeStrings(copy, false);
    }
    void GetLabels(TQRStringArray& labels, TQRArray<int32>& maxLengths) override
    {
        fRecord.GetLabels(labels, maxLengths);
    }
    TQRFourCC GetType() const noexcept override { return kType; }

    typename TKind::TRecord& GetRecord() noexcept { return fRecord; }

private:
    typename TKind::TRecord fRecord;
};

// An adapter for one of the seven mapped types; false (and the pointer emptied) for any other.
bool VLNewMappedStringAdapter(TQRFourCC type, TQRCountedPtr<TVLMappedStringAdapter>& out);

// ---- The mapped-string editor -------------------------------------------------------------------
// One row per text of the resource: its label and a field holding the text. Only the texts
// change; every other byte of the resource comes back as it was read.

constexpr const char* kVLMappedStringWindowClassName = "TMappedStringResWindow";
constexpr int16 kVLMappedStringWindowID = 12016;
constexpr int16 kVLMappedStringRowID = 207;
// The column that holds the rows, and the label and field of a row.
constexpr TQRFourCC kVLPartMappedRows = 'SLis';
constexpr TQRFourCC kVLPartMappedLabel = 'Labl';
constexpr TQRFourCC kVLPartMappedText = 'SEnt';
// Row i has the part id 2000 + i.
constexpr int32 kVLMappedFirstRowID = 2000;
// The undoable edit of one text, and the change it counts.
constexpr int32 kVLCmdMappedStringEdit = 31006;

class TMappedStringResWindow : public TVLEditorWindow {
public:
    TMappedStringResWindow();
    ~TMappedStringResWindow() override;
    static void Create(TQRCountedPtr<TMappedStringResWindow>& out);

    const char* GetClassName() const override;
    // The windoid's set-up, then the column 'SLis' (0x80010005 without it).
    void AfterRead(TQRStream& stream) override;
    // The column and the adapter are let go.
    void Detach() override;

    // The adapter whose kind the window decodes and encodes.
    void SetAdapter(TVLMappedStringAdapter* adapter);
    TVLMappedStringAdapter* GetAdapter() const noexcept { return fAdapter.Get(); }

    // Every earlier row goes, then one row per text. Bytes the kind cannot read throw
    // 0x80010024 and leave the window as it was; without an adapter nothing happens.
    void SetResourceData(const uint8* data, int32 size) override;
    // The window's texts put back into the record, which is written; null without an adapter
    // or when the writer fails.
    uint8* GetResourceData(int32& size) override;
    // A field being edited commits first: its change is counted but cannot be undone.
    bool CanClose() override;
    // Message 5 from a row's field: the edit becomes an undoable command of the window.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    // The text of the index in the window and in its row's field; nothing for an index
    // without a row or a field.
    void SetText(int32 index, const TQRString& text);
    const TQRStringArray& GetTexts() const noexcept { return fTexts; }
    TGWNodePart* GetRows() const noexcept { return fRows.Get(); }

private:
    void RemoveRows();
    void AddRow(const TQRString& label, const TQRString& text, int32 maxLength);
    void TextEdited(TGWLeafPart& field);

    TQRCountedPtr<TVLMappedStringAdapter> fAdapter;
    TQRCountedPtr<TGWNodePart> fRows;
    int32 fNextRowID = kVLMappedFirstRowID;
    TQRStringArray fTexts;
    bool fClosing = false;
};

class TVLMappedStringEditor final : public TVLEditor {
public:
    TVLMappedStringEditor(TVLDBResource& entry, const TQRString& title, TVLMappedStringAdapter& adapter);
    TMappedStringResWindow* GetMappedWindow() const noexcept
    {
        return static_cast<TMappedStringResWindow*>(GetWindow());
    }

protected:
    // 'Wind' 12016 with the window's own class switched on, given the adapter and titled.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
    // Handed to the window when it is made.
    TQRCountedPtr<TVLMappedStringAdapter> fAdapter;
};

// One per mapped type; they differ only in the adapter they make.
class TVLMappedStringEditorDescriptor final : public TVLEditorDescriptor {
public:
    explicit TVLMappedStringEditorDescriptor(TQRFourCC type);
    // An adapter of the descriptor's type with an empty record.
    void NewAdapter(TQRCountedPtr<TVLMappedStringAdapter>& out);
    // The bytes of the empty record.
    uint8* NewResourceData(int32& size) override;
    // 0x80010002 without memory.
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;

private:
    TQRFourCC fType;
};

// The registry row's maker of the type's descriptor.
template <TQRFourCC kType>
TVLEditorDescriptor* VLMakeMappedStringEditorDescriptor()
{
    return new TVLMappedStringEditorDescriptor(kType);
}

// The window's class, creatable only while its editor loads the window, and the plain windoid
// under its name for every other load.
void VLRegisterMappedStringEditorParts();
