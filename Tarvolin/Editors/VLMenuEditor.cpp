/*
 * Turns a menu resource's bytes into a record and back, and edits that record in a window.
 * SetResourceData makes a node under fMenu for each decoded item and a list row of the same index,
 * and nodes and rows have to stay in step. The fields show the selected item, fShown is the row
 * they were filled from, and an activated item field goes through HandleActivated to CommitItem,
 * which writes the fields into the node and counts the change. While the window fills its own
 * fields, fUpdating keeps their messages from being taken as edits. GetResourceData encodes title,
 * header values and nodes again.
 */
#include "VLMenuEditor.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWMenu.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWRadioCluster.h"
#include "GWTypedValue.h"
#include "QRColorIcon.h"
#include "QRException.h"
#include "QRMenuBase.h"
#include "QRResourceChain.h"
#include "VLEditorSupport.h"
#include "VLPartLookup.h"
#include "VLCodecSupport.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The bytes before the title: menu id 2, skipped 4, procedure id 2, skipped 2, flags 4.
constexpr int32 kHeaderSize = 14;
// Bit 0 of the flags is the menu's own; item n, counted from 1, has bit n.
constexpr uint32 kMenuEnabledBit = 1;
constexpr uint32 kAllEnabled = 0xFFFFFFFF;

// Answers false at the zero length byte that ends the items, and also when the data stops short.
// VLDecodeMenu ends its loop in both cases, so an incomplete last item is dropped without an
// error.
bool ReadItem(TVLByteReader& reader, bool commands, TVLMenuItemRecord& item)
{
    TQRString255 text;
    if (!reader.Has(1) || reader.Here()[0] == 0 || !reader.ReadCounted(text) || !reader.Has(4))
        return false;
    reader.Read8(item.icon);
    reader.Read8(item.key);
    reader.Read8(item.mark);
    reader.Read8(item.style);
    if (commands) {
        // A command starts at an even offset: when the style byte ends at 27, one pad byte is
        // skipped and the command is read from 28.
        if ((reader.GetPosition() & 1) != 0 && !reader.Skip(1))
            return false;
        uint32 command = 0;
        if (!reader.Read32(command))
            return false;
        item.command = int32(command);
    }
    text.ExternalToNative();
    item.text.Assign(text);
    return true;
}

// The item's text as it is stored: in the file character set, at most 255 bytes, " " for none.
void StoredText(const TQRString& native, TQRString& external)
{
    // A zero length byte would read back as the end of the items, so an empty text has to be
    // stored as something: one space.
    VLToExternalCounted(native, external);
    if (external.IsEmpty())
        external.AssignCString(" ");
}

} // namespace

// Writes 17 bytes, as many as VLEncodeMenu gives for an empty title and no items. All flag bits
// are set, so the menu and every numbered item start enabled.
void VLNewMenuData(TQRBinaryStream& stream)
{
    const uint8 header[kHeaderSize] = {};
    stream.WriteBytes(header, 10);
    stream.Write(kAllEnabled);
    // Empty title, terminator, one spare byte.
    stream.WriteBytes(header, 3);
}

// Answers kQRErrIO when the header or the title is incomplete. Items and title are then empty,
// while ids and enabled state keep whatever the record held before.
int32 VLDecodeMenu(const uint8* data, int32 size, TQRFourCC kind, TVLMenuRecord& record)
{
    record.items.Clear();
    record.title.AssignCString("");
    TVLByteReader reader(data, size);
    uint16 menuID = 0, procedureID = 0;
    uint32 flags = 0;
    TQRString255 title;
    // The reads up to the flags go unchecked: once one of them fails, fewer than four bytes are
    // left, and the checked Read32 below fails too.
    reader.Read16(menuID);
    reader.Skip(4);
    reader.Read16(procedureID);
    reader.Skip(2);
    if (!reader.Read32(flags) || !reader.ReadCounted(title))
        return kQRErrIO;
    record.menuID = int16(menuID);
    record.procedureID = int16(procedureID);
    record.enabled = (flags & kMenuEnabledBit) != 0;
    title.ExternalToNative();
    record.title.Assign(title);
    const bool commands = VLIsCommandMenuKind(kind);
    TVLMenuItemRecord item;
    for (int32 number = 1; ReadItem(reader, commands, item); ++number) {
        // Item 1 looks at bit 1, item 2 at bit 2. Items numbered past kVLMenuEnableBits have no
        // bit and count as enabled; testing the number first also keeps the shift in range.
        item.enabled = number > kVLMenuEnableBits || (flags >> number & 1) != 0;
        VLAppend(record.items, item);
    }
    return kQRNoError;
}

// Works in two passes: the first converts the texts and adds up the length, the second writes the
// bytes. The converted texts are kept between them, since conversion may change a text's length.
void VLEncodeMenu(const TVLMenuRecord& record, TQRFourCC kind, TQRBinaryStream& stream)
{
    const bool commands = VLIsCommandMenuKind(kind);
    TQRString255 title;
    VLToExternalCounted(record.title, title);
    std::vector<TQRString255> texts(record.items.GetCount());
    // The length rule counts the terminator from the start, so its parity test for the pad
    // can differ from the offset's: that leaves zero, one or two spare bytes at the end.
    int64 length = title.GetByteLength() + 16;
    for (uint32 i = 0; i < record.items.GetCount(); ++i) {
        StoredText(record.items[i].text, texts[i]);
        length += texts[i].GetByteLength() + 5;
        if (commands) {
            length += 4;
            if (length & 1)
                ++length;
        }
    }
    // For a command menu with a 4-byte title and one item of 3 bytes the sum runs 20, 28, 32 and
    // ends at 33, exactly what is written. An item of 4 bytes gives 35 against 33 written, so two
    // zero bytes follow the terminator.
    length += 1;

    std::vector<uint8> block;
    block.reserve(size_t(length));
    // Appends the lowest bytes of the value, high byte first: put(0x1234, 2) adds 0x12, then 0x34.
    auto put = [&block](uint32 value, int32 bytes) {
        for (int32 shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            block.push_back(uint8(value >> shift));
    };
    auto putCounted = [&](const TQRString& text) {
        put(uint32(text.GetByteLength()), 1);
        block.insert(block.end(), text.Buffer(), text.Buffer() + text.GetByteLength());
    };
    uint32 flags = record.enabled ? kMenuEnabledBit : 0;
    put(uint16(record.menuID), 2);
    put(0, 4);
    put(uint16(record.procedureID), 2);
    put(0, 2);
    // Holds the place of the flags at offset 10; their value is complete only after the loop over
    // the items.
    put(0, 4);
    putCounted(title);
    for (uint32 i = 0; i < record.items.GetCount(); ++i) {
        const TVLMenuItemRecord& item = record.items[i];
        putCounted(texts[i]);
        put(item.icon, 1);
        put(item.key, 1);
        put(item.mark, 1);
        put(item.style, 1);
        if (commands) {
            // The pad follows the real offset, as ReadItem expects, and not the parity of the
            // length sum.
            if (block.size() & 1)
                put(0, 1);
            put(uint32(item.command), 4);
        }
        // Index 0 is item 1 and sets bit 1. A disabled item past the last bit cannot be recorded
        // and reads back as enabled.
        if (item.enabled && i < uint32(kVLMenuEnableBits))
            flags |= 1u << (i + 1);
    }
    put(0, 1);
    // The resize may only add zero bytes; a length below the written size would cut off the
    // terminator or item data.
    QR_CHECK(int64(block.size()) <= length);
    block.resize(size_t(length), 0);
    for (int32 k = 0; k < 4; ++k)
        block[size_t(10 + k)] = uint8(flags >> (24 - 8 * k));
    stream.WriteBytes(block.data(), int32(block.size()));
}

// Appends the title and then the item texts in menu order, an empty title included. Data that does
// not decode adds nothing to the list.
void VLGetMenuStrings(const uint8* data, int32 size, TQRFourCC kind, TQRStringArray& list)
{
    TVLMenuRecord record;
    if (VLDecodeMenu(data, size, kind, record) != kQRNoError)
        return;
    VLAppend(list, TQRHeapString(record.title));
    for (uint32 i = 0; i < record.items.GetCount(); ++i)
        VLAppend(list, TQRHeapString(record.items[i].text));
}

// ---- The menu editor ------------------------------------------------------------------------------

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);
constexpr const char* kNewItemText = "<new item>";
constexpr uint8 kFirstKey = 0x40;
constexpr uint8 kLastKey = 0x7E;
constexpr int32 kTextLeft = 25;
constexpr int32 kDividerTextLeft = 30;
constexpr int32 kMarkInset = 4;
constexpr int32 kArrowFromRight = 20;
constexpr int32 kArrowTop = 2;
constexpr int32 kKeyRightInset = 4;
constexpr int32 kDividerLineTop = 7;
constexpr TQRRGB48 kBlack = {0, 0, 0};
constexpr TQRRGB48 kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
// The text of rows the menu or the item disables.
constexpr TQRRGB48 kDimmed = {0x8080, 0x8080, 0x8080};

// The leading dash is all that marks a divider; the record has no flag for it.
bool StartsWithDash(const TQRString& text) noexcept
{
    return text.GetByteLength() > 0 && text.Buffer()[0] == '-';
}

// While the window writes into its own fields, their activations are its own.
class TUpdating {
public:
    // The former value is kept and put back, so the guards can nest: SetResourceData holds one
    // while ShowSelectedItem opens another, and the flag stays set until the outer one ends.
    explicit TUpdating(bool& flag) : fFlag(flag), fWas(flag) { fFlag = true; }
    ~TUpdating() { fFlag = fWas; }
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;

private:
    bool& fFlag;
    bool fWas;
};

} // namespace

// Packs a character from 0x40 to 0x7E and two modifiers into one byte by adding 64 for shift and
// 128 for alt, modulo 256. 'A' (0x41) gives 0x41 plain, 0x81 with shift, 0xC1 with alt and 0x01
// with both. '1' (0x31) lies below the range and is refused; out is then left as it was.
bool VLPackMenuKey(char key, bool shift, bool alt, uint8& out) noexcept
{
    const auto c = uint8(key);
    if (c < kFirstKey || c > kLastKey)
        return false;
    // With both modifiers '@' would read as no key and '[' as the submenu's byte.
    if (shift && alt && (c == '@' || c == '['))
        return false;
    out = uint8(c + (shift ? 64 : 0) + (alt ? 128 : 0));
    return true;
}

// The item's own key byte wins. Without one, the text is searched for a slash and the character
// after it is the key, so "Open/O" gives 'O'. A later slash replaces an earlier one, and a slash
// at the very end gives no key.
uint8 VLMenuRowKey(const TVLMenuItemRecord& item) noexcept
{
    if (item.key != 0)
        return item.key;
    uint8 key = 0;
    const TQRString& text = item.text;
    for (int32 i = 0; i < text.GetByteLength(); ++i) {
        const auto c = uint8(text.Buffer()[i]);
        if (c == 0)
            break;
        // A backslash takes the next character out of the search, so the slash in "In\/Out" names
        // no key.
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '/')
            key = i + 1 < text.GetByteLength() ? uint8(text.Buffer()[i + 1]) : 0;
    }
    return key;
}

TVLMenuItemNode::TVLMenuItemNode(const TVLMenuItemRecord& item) : TVLDBNode(kVLKindMenuItem)
{
    SetItem(item);
}

// The name is set again with each change, so that the node's name follows the item's text.
void TVLMenuItemNode::SetItem(const TVLMenuItemRecord& item)
{
    fItem = item;
    SetName(&fItem.text);
}

TVLMenuWindow::TVLMenuWindow() : fMenu(kVLTypeCommandMenu) {}

TVLMenuWindow::~TVLMenuWindow() = default;

void TVLMenuWindow::Create(TQRCountedPtr<TVLMenuWindow>& out)
{
    auto* window = new (std::nothrow) TVLMenuWindow;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLMenuWindow::GetClassName() const
{
    return kVLMenuWindowClassName;
}

// Finds every part of the window once; the other methods then use them without null checks, which
// is why each one is required.
void TVLMenuWindow::AfterRead(TQRStream& stream)
{
    TVLEditorWindow::AfterRead(stream);
    fList = VLRequiredPart<TGWListPart>(*this, kVLPartMenuItems, kSource, __LINE__);
    fTitle = VLRequiredPart<TGWEditTextPart>(*this, kVLPartMenuTitle, kSource, __LINE__);
    fID = VLRequiredPart<TGWEditTextPart>(*this, kVLPartMenuID, kSource, __LINE__);
    fProcedure = VLRequiredPart<TGWEditTextPart>(*this, kVLPartMenuProcedure, kSource, __LINE__);
    fEnabled = VLRequiredPart<TGWCheckboxPart>(*this, kVLPartMenuEnabled, kSource, __LINE__);
    fText = VLRequiredPart<TGWEditTextPart>(*this, kVLPartItemText, kSource, __LINE__);
    fCommand = VLRequiredPart<TGWEditTextPart>(*this, kVLPartItemCommand, kSource, __LINE__);
    fCommandLabel = VLRequiredPart<TGWLeafPart>(*this, kVLPartItemCommandLabel, kSource, __LINE__);
    fMark = VLRequiredPart<TGWEditTextPart>(*this, kVLPartItemMark, kSource, __LINE__);
    fIcon = VLRequiredPart<TGWEditTextPart>(*this, kVLPartItemIcon, kSource, __LINE__);
    fSubmenu = VLRequiredPart<TGWEditTextPart>(*this, kVLPartItemSubmenu, kSource, __LINE__);
    fKey = VLRequiredPart<TGWEditTextPart>(*this, kVLPartItemKey, kSource, __LINE__);
    fKind = VLRequiredPart<TGWRadioCluster>(*this, kVLPartItemKind, kSource, __LINE__);
    fShift = VLRequiredPart<TGWCheckboxPart>(*this, kVLPartItemShift, kSource, __LINE__);
    fAlt = VLRequiredPart<TGWCheckboxPart>(*this, kVLPartItemAlt, kSource, __LINE__);
    fItemEnabled = VLRequiredPart<TGWCheckboxPart>(*this, kVLPartItemEnabled, kSource, __LINE__);
    fDivider = VLRequiredPart<TGWCheckboxPart>(*this, kVLPartItemDivider, kSource, __LINE__);
    fNew = VLRequiredPart<TGWLeafPart>(*this, kVLPartItemNew, kSource, __LINE__);
    fCheck = VLRequiredPart<TGWLeafPart>(*this, kVLPartItemCheck, kSource, __LINE__);
    fDiamond = VLRequiredPart<TGWLeafPart>(*this, kVLPartItemDiamond, kSource, __LINE__);
    // NewItem asks for this setting: with it on, a new item goes to the list's cursor row and not
    // below the selection.
    fList->SetIdleEnabled(true);
    for (TGWEditTextPart* field : {fTitle.Get(), fText.Get(), fProcedure.Get(), fID.Get(), fCommand.Get(),
                                   fMark.Get(), fIcon.Get(), fSubmenu.Get(), fKey.Get()}) {
        // Each typing step is the field's own to undo, and it tells the window after undo too.
        field->SetNotifyAlways(true);
        field->SetUndoable(true);
    }
}

// The item nodes are deleted and the part references dropped before the base class detaches.
// HandleMessage tests fList for null, so a late row message is no longer drawn from here.
void TVLMenuWindow::Detach()
{
    fMenu.DeleteChildren();
    for (auto* field : {&fTitle, &fID, &fProcedure, &fText, &fCommand, &fMark, &fIcon, &fSubmenu, &fKey})
        *field = nullptr;
    for (auto* box : {&fEnabled, &fShift, &fAlt, &fItemEnabled, &fDivider})
        *box = nullptr;
    for (auto* part : {&fCommandLabel, &fNew, &fCheck, &fDiamond})
        *part = nullptr;
    fKind = nullptr;
    fList = nullptr;
    TVLEditorWindow::Detach();
}

// Throws kQRErrInternal for a negative index or a child that is no item node. The reference points
// into the node, so it ends with the node and shows new values after SetItem.
const TVLMenuItemRecord& TVLMenuWindow::ItemAt(int32 index) const
{
    auto* node = index >= 0 ? dynamic_cast<TVLMenuItemNode*>(fMenu.ChildAt(uint32(index))) : nullptr;
    if (!node)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    return node->GetItem();
}

void TVLMenuWindow::SetResourceData(const uint8* data, int32 size)
{
    // Filling the fields below must not count as the user's edits or commit half-filled fields
    // into an item.
    TUpdating updating(fUpdating);
    // Nodes, shown row and list rows are emptied before decoding, so bytes that fail to decode
    // leave no items of the former menu behind.
    fMenu.DeleteChildren();
    fShown = -1;
    fList->RemoveRows(0, -1, true);
    TVLMenuRecord record;
    const int32 result = VLDecodeMenu(data, size, GetKind(), record);
    if (result != kQRNoError)
        throw TQRException(result, 0, kSource, __LINE__);
    fMenuID = record.menuID;
    fProcedureID = record.procedureID;
    fMenuEnabled = record.enabled;
    // The nodes are in place before their rows, because drawing a row looks up the node of the
    // same index.
    for (uint32 i = 0; i < record.items.GetCount(); ++i)
        fMenu.AddChild(new TVLMenuItemNode(record.items[i]));
    if (record.items.GetCount() > 0 && fList->InsertRows(0, int32(record.items.GetCount()), true) != kQRNoError)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    fTitle->SetStringValue(record.title);
    fText->SetStringValue(TQRHeapString(""));
    fProcedure->SetIntValue(fProcedureID);
    fID->SetIntValue(fMenuID);
    fEnabled->SetBoolValue(fMenuEnabled, false);
    ShowSelectedItem();
}

// Null with size 0 answers a failure while the record is being gathered, instead of an exception.
uint8* TVLMenuWindow::GetResourceData(int32& size)
{
    TVLMenuRecord record;
    try {
        record.menuID = fMenuID;
        record.procedureID = fProcedureID;
        record.enabled = fMenuEnabled;
        // The title is read from its field, while both ids come from the members, which
        // TakeHeaderField keeps within 16 bits.
        fTitle->GetStringValue(record.title);
        for (uint32 i = 0; i < fMenu.CountChildren(); ++i)
            VLAppend(record.items, ItemAt(int32(i)));
    } catch (const TQRException&) {
        size = 0;
        return nullptr;
    }
    const TQRFourCC kind = GetKind();
    return VLEncodedBlock(size, [&](TQRBinaryStream& stream) { VLEncodeMenu(record, kind, stream); });
}

// The item may be null when nothing is selected; on is then false and every item field is off. The
// button for a new item is not touched, so items can be added to an empty menu.
void TVLMenuWindow::EnableItemFields(bool on, const TVLMenuItemRecord* item)
{
    const bool commands = VLIsCommandMenuKind(GetKind());
    fCommand->SetEnabled(on && commands);
    // The label follows the menu's kind alone, whether or not an item is selected.
    fCommandLabel->SetEnabled(commands);
    for (TGWLeafPart* part : {static_cast<TGWLeafPart*>(fText.Get()), static_cast<TGWLeafPart*>(fMark.Get()),
                              static_cast<TGWLeafPart*>(fIcon.Get()), static_cast<TGWLeafPart*>(fKind.Get()),
                              static_cast<TGWLeafPart*>(fItemEnabled.Get()), static_cast<TGWLeafPart*>(fDivider.Get()),
                              fCheck.Get(), fDiamond.Get()})
        part->SetEnabled(on);
    // An item either opens a submenu or has a key, both told by the key byte, so only one of the
    // two groups of fields is enabled.
    const bool submenu = item && item->key == kVLSubmenuKey;
    fSubmenu->SetEnabled(on && submenu);
    fKey->SetEnabled(on && !submenu);
    fShift->SetEnabled(on && !submenu);
    fAlt->SetEnabled(on && !submenu);
}

// No key and the submenu's byte both show as an empty field with both modifiers off. The boxes and
// the field are written silently only while the caller holds a TUpdating, as both callers do.
void TVLMenuWindow::ShowKey(const TVLMenuItemRecord& item)
{
    char key = 0;
    bool shift = false, alt = false;
    if (item.key != 0 && item.key != kVLSubmenuKey)
        GWDecodeMenuKeyByte(item.key, key, shift, alt);
    fShift->SetBoolValue(shift, false);
    fAlt->SetBoolValue(alt, false);
    TQRHeapString text;
    if (key != 0)
        text.AssignBytes(&key, 1);
    fKey->SetStringValue(text);
}

void TVLMenuWindow::ShowSelectedItem()
{
    TUpdating updating(fUpdating);
    const int32 row = VLSelectedRow(*fList.Get());
    // Without a usable row only the text is emptied; the other fields keep their last values but
    // are disabled, and fShown at -1 stops CommitItem from storing them.
    if (row < 0 || uint32(row) >= fMenu.CountChildren()) {
        fShown = -1;
        EnableItemFields(false, nullptr);
        fText->SetStringValue(TQRHeapString(""));
        return;
    }
    const TVLMenuItemRecord& item = ItemAt(row);
    // When the same row is shown again, command, icon, kind, mark and key stay as they stand in
    // the fields; only text, enabled state and divider are refreshed. Select resets fShown to get
    // all of them filled.
    if (row != fShown) {
        fShown = row;
        fCommand->SetIntValue(item.command);
        fIcon->SetIntValue(item.icon);
        const int32 kind = item.key == kVLSubmenuKey ? kVLPartItemOpensSubmenu : kVLPartItemHasKey;
        fKind->SetValue(&kind, kGWTypeLong, true, false);
        fMark->SetIntValue(item.mark);
        ShowKey(item);
        // The submenu's id is the mark; this field has nothing of its own to show.
        fSubmenu->SetIntValue(0);
    }
    EnableItemFields(true, &item);
    fText->SetStringValue(item.text);
    fItemEnabled->SetBoolValue(item.enabled, false);
    fDivider->SetBoolValue(StartsWithDash(item.text), false);
}

// Writes all fields into the selected item at once, whichever field was activated. It counts a
// change without comparing old and new values.
void TVLMenuWindow::CommitItem()
{
    const int32 row = VLSelectedRow(*fList.Get());
    // The fields belong to row fShown. If another row is selected by now, storing them would
    // overwrite that item with this one's values.
    if (row < 0 || row != fShown)
        return;
    TUpdating updating(fUpdating);
    auto& node = static_cast<TVLMenuItemNode&>(*fMenu.ChildAt(uint32(row)));
    // Works on a copy, so that values the fields cannot supply, such as the command in a menu
    // without commands, stay as they were.
    TVLMenuItemRecord item = node.GetItem();
    fText->GetStringValue(item.text);
    item.enabled = fItemEnabled->GetBoolValue();
    if (VLIsCommandMenuKind(GetKind()))
        item.command = fCommand->GetIntValue();
    const int32 mark = fMark->GetIntValue();
    if (fKind->GetChosenID() == int32(kVLPartItemOpensSubmenu)) {
        // The submenu's id lives in the mark byte.
        if (mark < 0 || mark > 0xFF) {
            fMark->SetIntValue(item.mark);
        } else {
            item.key = kVLSubmenuKey;
            item.mark = uint8(mark);
        }
    } else {
        item.mark = uint8(mark);
        const TQRHeapString& text = fKey->GetText();
        uint8 key = 0;
        // An empty field means no key, whatever the modifier boxes say, and key stays 0. Otherwise
        // only the first byte of the text counts.
        if (text.IsEmpty() || VLPackMenuKey(text.Buffer()[0], fShift->GetBoolValue(), fAlt->GetBoolValue(), key)) {
            item.key = key;
        } else {
            // A key the byte cannot hold: the fields show the item's key again.
            if (item.key == kVLSubmenuKey)
                item.key = 0;
            ShowKey(item);
        }
    }
    item.icon = uint8(fIcon->GetIntValue());
    node.SetItem(item);
    // The kind may just have changed between key and submenu, so the fields to enable are chosen
    // again from the stored item.
    EnableItemFields(true, &item);
    fList->Invalidate();
    CountChange(kVLCmdMenuItemChanged);
}

// The divider box edits the text itself: ticking turns "Edit" into "-Edit", and clearing takes the
// first dash away again. A text that already agrees with the box is left alone.
void TVLMenuWindow::ToggleDivider()
{
    TQRHeapString text(fText->GetText());
    const bool divider = fDivider->GetBoolValue();
    if (divider && !StartsWithDash(text)) {
        TQRHeapString dashed("-");
        dashed.Append(text);
        text.Assign(dashed);
    } else if (!divider && StartsWithDash(text)) {
        text.AssignBytes(text.Buffer() + 1, text.GetByteLength() - 1);
    }
    {
        // The new text goes in silently, and CommitItem then reads it back from the field, so one
        // click counts one change.
        TUpdating updating(fUpdating);
        fText->SetStringValue(text);
    }
    CommitItem();
}

// Accepts -32768 to 32767. For 40000 the field is set back to the kept value, which stays
// unchanged.
void TVLMenuWindow::TakeHeaderField(TGWEditTextPart& field, int16& kept)
{
    const int32 value = field.GetIntValue();
    if (value < std::numeric_limits<int16>::min() || value > std::numeric_limits<int16>::max()) {
        TUpdating updating(fUpdating);
        field.SetIntValue(kept);
        return;
    }
    kept = int16(value);
}

// Makes row the only selected one; -1 or a row past the end leaves none selected and the item
// fields disabled.
void TVLMenuWindow::Select(int32 row)
{
    // Whatever item now stands at the row is shown afresh.
    fShown = -1;
    fList->SelectAll(false, true);
    if (row >= 0 && row < fList->GetRowCount())
        fList->SetRowSelected(row, true, true);
    ShowSelectedItem();
}

void TVLMenuWindow::NewItem()
{
    const int32 count = int32(fMenu.CountChildren());
    const int32 selected = VLSelectedRow(*fList.Get());
    int32 at = count;
    // The cursor row is clamped to 0 through the item count, where the count itself means the end.
    // The selection matters only with the list's idle setting off.
    if (fList->IsIdleEnabled())
        at = std::clamp(fList->GetCursorRow(), 0, count);
    else if (selected >= 0)
        at = selected + 1;
    TVLMenuItemRecord item;
    item.text.AssignCString(kNewItemText);
    fMenu.InsertChild(new TVLMenuItemNode(item), uint32(at));
    // If the list cannot take the row, the node is removed again before throwing; otherwise every
    // later row would show the wrong item.
    if (fList->InsertRows(at, 1, true) != kQRNoError) {
        TVLDBNode* node = fMenu.ChildAt(uint32(at));
        fMenu.RemoveChild(node);
        delete node;
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    }
    fList->RevealRow(at, true);
    Select(at);
    fList->Invalidate();
    CountChange(kVLCmdMenuItemAdded);
}

void TVLMenuWindow::DeleteSelectedItem()
{
    const int32 row = VLSelectedRow(*fList.Get());
    if (row < 0 || uint32(row) >= fMenu.CountChildren())
        return;
    // The node is owned here from now on and freed when the method ends, after the list has been
    // updated.
    std::unique_ptr<TVLDBNode> node(fMenu.ChildAt(uint32(row)));
    fMenu.RemoveChild(node.get());
    fList->RemoveRows(row, 1, true);
    const int32 left = fList->GetRowCount();
    // The item that moved up into the row is selected, or the new last one: deleting row 2 of
    // three selects row 1, and deleting the only item selects none.
    Select(left == 0 ? -1 : std::min(row, left - 1));
    fList->Invalidate();
    CountChange(kVLCmdMenuItemDeleted);
}

// The target is the index after the item has been taken out: moving 0 to 2 in A, B, C gives B, C,
// A. The number of rows stays the same, so the list only needs redrawing.
void TVLMenuWindow::MoveItem(int32 from, int32 to)
{
    const int32 count = int32(fMenu.CountChildren());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    TVLDBNode* node = fMenu.ChildAt(uint32(from));
    fMenu.RemoveChild(node);
    fMenu.InsertChild(node, uint32(to));
    Select(to);
    fList->Invalidate();
    CountChange(kVLCmdMenuItemMoved);
}

void TVLMenuWindow::SetupMenus()
{
    TVLEditorWindow::SetupMenus();
    // Enabled even with nothing selected; DeleteSelectedItem then does nothing and counts no
    // change.
    QREnableMenuCommand(kVLCmdClear, true);
}

bool TVLMenuWindow::DoCommand(int32 command)
{
    if (command == kVLCmdClear) {
        DeleteSelectedItem();
        return true;
    }
    return TVLEditorWindow::DoCommand(command);
}

// Draws one row from the item's node. Rows without a port or without a matching item are left
// alone.
void TVLMenuWindow::DrawRow(const TGWListNotification& row)
{
    if (!row.port || row.row < 0 || uint32(row.row) >= fMenu.CountChildren())
        return;
    const TVLMenuItemRecord& item = ItemAt(row.row);
    TQRPort& port = *row.port.Get();
    TQRPortState keep(port);
    const TQRRect& r = row.rect;
    // A disabled menu dims all its rows, whatever each item's own state.
    const bool dimmed = !(item.enabled && fMenuEnabled);
    if (row.selected)
        port.FillRect(r, GWListHiliteColor);
    else
        port.EraseRect(r);
    // White on the highlight takes precedence over dimming, so a selected disabled item shows its
    // state only through its icons.
    const TQRRGB48& ink = row.selected ? kWhite : dimmed ? kDimmed : kBlack;
    port.SetTextColor(ink);
    port.SetPenColor(ink);
    const TQRString& text = item.text;
    if (StartsWithDash(text)) {
        if (text.GetByteLength() == 1) {
            port.DrawLine(r.left, r.top + kDividerLineTop, r.right - 1, r.top + kDividerLineTop);
        } else {
            port.DrawLine(r.left, r.top + 1, r.right - 1, r.top + 1);
            TQRHeapString rest;
            rest.AssignBytes(text.Buffer() + 1, text.GetByteLength() - 1);
            port.DrawText({r.left + kDividerTextLeft, r.top + 1, r.right, r.bottom}, rest,
                          kQRAlignLeft | kQRTruncateEnd, kQRTextSingleLine);
        }
        return;
    }
    port.DrawText({r.left + kTextLeft, r.top, r.right, r.bottom}, text, kQRAlignLeft | kQRTruncateEnd,
                  kQRTextSingleLine | kQRTextCenteredLine);
    if (item.key == kVLSubmenuKey) {
        TQRColorIcon arrow(kVLSubmenuIcon);
        arrow.DrawAtPoint(port, r.right - kArrowFromRight, r.top + kArrowTop, dimmed);
    } else if (const uint8 key = VLMenuRowKey(item); key != 0) {
        char c = 0;
        bool shift = false, alt = false;
        GWDecodeMenuKeyByte(key, c, shift, alt);
        TQRHeapString label;
        // The prefix strings are indexed from 1: plain 1, shift 2, alt 3, both 4. Their order in
        // the resource has to match.
        QRGetIndString(label, kVLKeyPrefixStrings, 1 + (shift ? 1 : 0) + (alt ? 2 : 0));
        label.AppendChar(c);
        port.DrawText({r.left, r.top, r.right - kKeyRightInset, r.bottom}, label, kQRAlignRight,
                      kQRTextSingleLine | kQRTextCenteredLine);
    }
    if (item.mark == kVLMarkCheck || item.mark == kVLMarkDiamond) {
        TQRColorIcon mark(item.mark == kVLMarkCheck ? kVLCheckMarkIcon : kVLDiamondMarkIcon);
        mark.DrawAtPoint(port, r.left + kMarkInset, r.top + kMarkInset, dimmed);
    }
}

// Turns a part's id into the action it stands for and answers false for ids that are not the
// window's own, which HandleMessage then passes to the base class.
bool TVLMenuWindow::HandleActivated(TQRFourCC id)
{
    switch (id) {
    case kVLPartMenuID:
    case kVLPartMenuProcedure:
    case kVLPartMenuTitle:
        if (id == kVLPartMenuID)
            TakeHeaderField(*fID.Get(), fMenuID);
        else if (id == kVLPartMenuProcedure)
            TakeHeaderField(*fProcedure.Get(), fProcedureID);
        // The header is the menu's even without an item to commit.
        if (fShown >= 0)
            CommitItem();
        else
            CountChange(kVLCmdMenuItemChanged);
        return true;
    case kVLPartItemText:
    case kVLPartItemCommand:
    case kVLPartItemEnabled:
    case kVLPartItemIcon:
    case kVLPartItemKey:
    case kVLPartItemMark:
    case kVLPartItemSubmenu:
    case kVLPartItemShift:
    case kVLPartItemAlt:
    case kVLPartItemKind: CommitItem(); return true;
    case kVLPartItemCheck:
    case kVLPartItemDiamond: {
        // The guard ends with this block: the field's own activation is ignored, and the one
        // CommitItem after it stores the mark.
        TUpdating updating(fUpdating);
        fMark->SetIntValue(id == kVLPartItemCheck ? kVLMarkCheck : kVLMarkDiamond);
    }
        CommitItem();
        return true;
    case kVLPartItemDivider: ToggleDivider(); return true;
    case kVLPartItemNew: NewItem(); return true;
    case kVLPartItemDelete: DeleteSelectedItem(); return true;
    case kVLPartMenuItems: ShowSelectedItem(); return true;
    case kVLPartMenuEnabled:
        // All rows depend on this flag for their dimming, so the whole list is redrawn.
        fMenuEnabled = fEnabled->GetBoolValue();
        fList->Invalidate();
        CountChange(kVLCmdMenuEnabledChanged);
        return true;
    default: return false;
    }
}

bool TVLMenuWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type == kGWMsgActivated && sender) {
        // Activations caused by the window's own writing are swallowed and do not reach the base
        // class either.
        if (fUpdating)
            return true;
        if (HandleActivated(sender->GetHandlerID()))
            return true;
    }
    if (type == kGWMsgListRow && fList && sender == static_cast<IGWHandler*>(fList.Get()) && data) {
        const auto& row = *static_cast<TGWListNotification*>(data);
        // A failure inside a list's notification has nowhere to go: the list goes on.
        try {
            // Drawing and moving are handled here; other kinds of row notification go to the base
            // class, still inside the try block.
            if (row.kind == kGWListDrawRow || row.kind == kGWListDrawHilite)
                DrawRow(row);
            else if (row.kind == kGWListMoveRow)
                MoveItem(row.row, row.destination);
            else
                return TVLEditorWindow::HandleMessage(type, sender, data);
        } catch (const TQRException&) {
        }
        return true;
    }
    return TVLEditorWindow::HandleMessage(type, sender, data);
}

// ---- The editors and their descriptors ------------------------------------------------------------

TVLMenuEditor::TVLMenuEditor(TVLDBResource& entry, const TQRString& title)
    : TVLMenuEditor(entry, title, kVLTypeMenu)
{
}

// The kind decides whether items carry commands; the shorter constructor and TVLCMNUEditor differ
// only in what they pass here.
TVLMenuEditor::TVLMenuEditor(TVLDBResource& entry, const TQRString& title, TQRFourCC kind)
    : TVLEditor(&entry), fKind(kind)
{
    fTitle.Assign(title);
}

void TVLMenuEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    TQRCountedPtr<TVLMenuWindow> window;
    VLLoadOwnPart(kVLMenuWindowClassName, 'Wind', kVLMenuWindowID, window, kSource, __LINE__);
    // The window decodes and encodes by its kind, so it has to be set before bytes are given to
    // the window.
    window->SetKind(fKind);
    window->SetTitleText(fTitle);
    out = window.Get();
}

TVLCMNUEditor::TVLCMNUEditor(TVLDBResource& entry, const TQRString& title)
    : TVLMenuEditor(entry, title, kVLTypeCommandMenu)
{
}

TVLMenuEditorDescriptor::TVLMenuEditorDescriptor() : TVLMenuEditorDescriptor(kVLTypeMenu) {}

TVLMenuEditorDescriptor::TVLMenuEditorDescriptor(TQRFourCC kind) : TVLEditorDescriptor(kind) {}

// One block serves both kinds: without items there are no commands, and the layouts do not differ.
uint8* TVLMenuEditorDescriptor::NewResourceData(int32& size)
{
    uint8* block = VLEncodedBlock(size, [](TQRBinaryStream& stream) { VLNewMenuData(stream); });
    if (!block)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    return block;
}

void TVLMenuEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                         TQRCountedPtr<TVLEditor>& out)
{
    // The descriptor's first type chooses the editor, and GetStrings reads the bytes by that same
    // type.
    if (VLIsCommandMenuKind(TQRFourCC(GetTypes()[0])))
        VLMakeEditor<TVLCMNUEditor>(owner, out, kSource, entry, title);
    else
        VLMakeEditor<TVLMenuEditor>(owner, out, kSource, entry, title);
}

void TVLMenuEditorDescriptor::GetStrings(const uint8* data, int32 size, TQRStringArray& list)
{
    VLGetMenuStrings(data, size, TQRFourCC(GetTypes()[0]), list);
}

TVLCMNUEditorDescriptor::TVLCMNUEditorDescriptor() : TVLMenuEditorDescriptor(kVLTypeCommandMenu) {}

void VLRegisterMenuEditorParts()
{
    // Both entries carry the name MakeWindow loads by: the real class, not creatable by itself,
    // and a plain windoid standing in for it in other loads.
    GWRegisterPart<TVLMenuWindow>(kVLMenuWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLMenuWindowClassName, true);
}
