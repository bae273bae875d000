/*
 * Edits a body resource, a set of images and a list of slices, in one window that reads it from
 * text and writes it back as text. SetResourceData decodes the bytes, copies the images and
 * offsets into members and makes one list entry and one display rectangle per slice;
 * GetResourceData builds a new body from these and encodes it. Entry, list row and display
 * rectangle share an index, so an insertion or removal must reach the entries and the display
 * alike. Messages from the controls and the display change the members or the entry and then count
 * a change. AfterRead must have found the controls before data is shown, and a control it does not
 * find stays null and is passed over.
 */
#include "VLBodyPartEditor.h"

#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "GWListPart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWTextPopupPart.h"
#include "QRException.h"
#include "QRResourceChain.h"
#include "VLBodyPartImageDisplay.h"
#include "VLEditorSupport.h"
#include "VLPartLookup.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

} // namespace

// No data, or a size of 0 or less, gives a newly created body. The result is assigned last, so an
// exception on the way leaves the caller's pointer as it was.
void VLDecodeBody(const uint8* data, int32 size, TQRCountedPtr<TGWBody>& out)
{
    TQRCountedPtr<TGWBody> body;
    TGWBody::Create(body);
    if (data && size > 0) {
        TQRMemoryStream stream;
        stream.InitOnBuffer(data, size, kQRStreamRead);
        body->ReadTaggedBlock(stream);
    }
    out = body;
}

void VLEncodeBody(TGWBody& body, TQRStream& stream)
{
    // Written as text first: a binary stream would give the values its binary layout.
    TQRMemoryStream text;
    body.Write(text);
    // Checked before the copy, so that text cut short by a failed write does not reach the
    // caller's stream.
    if (text.HasError())
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    stream.WriteBytes(text.GetData(), text.GetPosition());
}

namespace {

// The transfer kinds the 'Chop' popup offers, by index.
constexpr int32 kTransferKinds = 11;
// Transparency is kept as a fraction and shown as a percentage: 0.25 appears as 25.
constexpr float kPercent = 100;

// Clamped before the cast, which would otherwise wrap: 40000 gives 32767 and not -25536. Without
// the field the kept ID comes back unchanged.
int16 ImageIDOf(TGWEditTextPart* field, int16 kept)
{
    if (!field)
        return kept;
    return int16(std::clamp(field->GetIntValue(), int32(std::numeric_limits<int16>::min()),
                            int32(std::numeric_limits<int16>::max())));
}

// The field's part, or null when the window has none of that class.
template <class T>
TQRCountedPtr<T> OptionalPart(TGWLeafPart& root, TQRFourCC id)
{
    IGWPart* part = root.FindPartByID(id);
    return TQRCountedPtr<T>(part ? dynamic_cast<T*>(part->GetLeafPart()) : nullptr);
}

void SetInt(TGWEditTextPart* field, int32 value)
{
    if (field)
        field->SetIntValue(value);
}

// Committing through a missing field gives back the kept value, so a window without that field
// leaves the slice's side as it was.
int32 IntOf(TGWEditTextPart* field, int32 kept)
{
    return field ? field->GetIntValue() : kept;
}

void SetChecked(TGWCheckboxPart* box, bool checked)
{
    if (box)
        box->SetBoolValue(checked, false);
}

bool CheckedOf(TGWCheckboxPart* box, bool kept)
{
    return box ? box->GetBoolValue() : kept;
}

// The starting slice for an entry made without one to copy. InsertEntry falls back on the same
// slice for the rectangle it gives the display.
TGWBodySlice NewSlice()
{
    return TGWBodySlice({0, 0, 0, 0}, {0, 0, 10, 10}, TGWEdgeBinding(false, false, false, false), 0);
}

// The line is the caller's, so that the exception names the check that failed and not this helper.
[[noreturn]] void ThrowMissing(int32 line)
{
    QRThrow(kQRErrInternal, kSource, line);
}

// The encoded skin in a block of its own, or null.
uint8* EncodedBlock(TGWBody& body, int32& size)
{
    return VLEncodedBlock(size, [&body](TQRBinaryStream& stream) { VLEncodeBody(body, stream); });
}

} // namespace

// ---- Names ----------------------------------------------------------------------------------------

void VLBodySliceName(uint16 flags, TQRString& out)
{
    // The names are appended one by one below, so whatever the string held must go first.
    out.Assign(TQRHeapString(""));
    // Only the bits that have a name count here. A slice with nothing but higher bits set gets
    // item 1, the same as one with no bits at all.
    if ((flags & ((1u << kVLBodyFunctionBits) - 1)) == 0) {
        QRGetIndString(out, kVLBodySliceNamesID, 1);
        return;
    }
    bool first = true;
    for (int32 bit = 0; bit < kVLBodyFunctionBits; ++bit) {
        if (!(flags & (1u << bit)))
            continue;
        // Item 7 stands between the two groups of names and names nothing.
        TQRHeapString name;
        // Bits 0 to 4 take items 2 to 6 and bits 5 to 9 items 8 to 12. Flags 0x21, bits 0 and 5,
        // give items 2 and 8 joined by " & ".
        QRGetIndString(name, kVLBodySliceNamesID, bit < 5 ? bit + 2 : bit + 3);
        if (!first)
            out.Append(TQRHeapString(" & "));
        out.Append(name);
        first = false;
    }
}

TVLBodySliceNode::TVLBodySliceNode(const TGWBodySlice& slice) : TVLDBNode(kGWTypeBody)
{
    SetSlice(slice);
}

void TVLBodySliceNode::SetSlice(const TGWBodySlice& slice)
{
    // Must be worked out before fSlice is overwritten, because it compares the old functions with
    // the new. A node without a name gets one even when the functions are equal; after that, a
    // change of sides or bindings alone keeps the name.
    const bool rename = !GetName() || slice.fFunctions != fSlice.fFunctions;
    fSlice = slice;
    if (rename) {
        TQRHeapString name;
        VLBodySliceName(slice.fFunctions, name);
        SetName(&name);
    }
}

// ---- The window ----------------------------------------------------------------------------------

TVLBodyPartWindow::TVLBodyPartWindow() : TVLListEditorWindow(kGWTypeBody) {}

TVLBodyPartWindow::~TVLBodyPartWindow() = default;

void TVLBodyPartWindow::Create(TQRCountedPtr<TVLBodyPartWindow>& out)
{
    auto* window = new (std::nothrow) TVLBodyPartWindow;
    if (!window)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(window);
}

const char* TVLBodyPartWindow::GetClassName() const
{
    return kVLBodyPartWindowClassName;
}

void TVLBodyPartWindow::AfterRead(TQRStream& stream)
{
    TVLListEditorWindow::AfterRead(stream);
    fDisplay = OptionalPart<TVLBodyPartImageDisplay>(*this, kVLPartBodyDisplay);
    fImageChoice = OptionalPart<TGWTextPopupPart>(*this, kVLPartBodyImageChoice);
    fTransfer = OptionalPart<TGWTextPopupPart>(*this, kVLPartBodyTransfer);
    fImageID = OptionalPart<TGWEditTextPart>(*this, kVLPartBodyImageID);
    fHitImageID = OptionalPart<TGWEditTextPart>(*this, kVLPartBodyHitImageID);
    fTransparency = OptionalPart<TGWEditTextPart>(*this, kVLPartBodyTransparency);
    for (int32 i = 0; i < 4; ++i) {
        // In fSlice and fBinding the indexes 0 to 3 mean top, left, bottom and right. ShowSlice
        // and CommitSliceFields rely on that order, so the two ID tables must keep it.
        fOffsets[i] = OptionalPart<TGWEditTextPart>(*this, kVLPartBodyOffsets[i]);
        fSlice[i] = OptionalPart<TGWEditTextPart>(*this, kVLPartBodySlice[i]);
        fBinding[i] = OptionalPart<TGWCheckboxPart>(*this, kVLPartBodyBinding[i]);
    }
    fNoFunction = OptionalPart<TGWCheckboxPart>(*this, kVLPartBodyNoFunction);
    for (int32 bit = 0; bit < kVLBodyFunctionBits; ++bit)
        fFunctions[bit] = OptionalPart<TGWCheckboxPart>(*this, kVLPartBodyFunctions[bit]);
}

void TVLBodyPartWindow::Detach()
{
    // These counted pointers hold parts found in the window's own tree. They are let go before the
    // base class detaches, so that the window no longer keeps those parts alive.
    fDisplay = nullptr;
    fImageChoice = nullptr;
    fTransfer = nullptr;
    fImageID = nullptr;
    fHitImageID = nullptr;
    fTransparency = nullptr;
    for (int32 i = 0; i < 4; ++i) {
        fOffsets[i] = nullptr;
        fSlice[i] = nullptr;
        fBinding[i] = nullptr;
    }
    fNoFunction = nullptr;
    for (auto& box : fFunctions)
        box = nullptr;
    for (auto& image : fImages)
        image = TQRImageRef();
    TVLListEditorWindow::Detach();
}

void TVLBodyPartWindow::SetResourceData(const uint8* data, int32 size)
{
    TQRCountedPtr<TGWBody> body;
    // Decoded before anything is cleared: if this throws, the window still holds the earlier body.
    VLDecodeBody(data, size, body);
    // Entries, list rows and rectangles are emptied together, since the loop below numbers all
    // three from 0 again.
    GetEntries().DeleteChildren();
    if (GetList())
        GetList()->RemoveRows(0, -1, false);
    if (fDisplay)
        fDisplay->RemoveAllRects();
    fTopLeftOffset = body->fTopLeftOffset;
    fBottomRightOffset = body->fBottomRightOffset;
    for (int32 i = 0; i < kGWBodyImageCount; ++i)
        fImages[i] = body->GetImage(i);
    if (fImageChoice)
        fImageChoice->SetChosenIndex(0, false);
    // The popup and fShownImage must name the same image, because StoreImageFields writes the
    // fields into the image that fShownImage gives.
    ShowImage(0);
    for (uint32 i = 0; i < body->GetSliceCount(); ++i) {
        const TGWBodySlice& slice = body->GetSlice(i);
        AppendEntry(std::make_unique<TVLBodySliceNode>(slice));
        if (fDisplay)
            fDisplay->InsertRect(slice.fSource, int32(i));
    }
    if (body->GetSliceCount() == 0)
        return;
    // Filled here directly, so that the fields show the first slice even in a window without a
    // list.
    ShowSlice(body->GetSlice(0));
    if (GetList())
        GetList()->SetRowSelected(0, true, true);
}

// The size is set to 0 first, so that the early null returns do not leave an old size with the
// caller. The slices are taken in entry order, which is the order they are encoded in.
uint8* TVLBodyPartWindow::GetResourceData(int32& size)
{
    size = 0;
    TQRCountedPtr<TGWBody> body;
    try {
        TGWBody::Create(body);
        body->fTopLeftOffset = fTopLeftOffset;
        body->fBottomRightOffset = fBottomRightOffset;
        for (int32 i = 0; i < kGWBodyImageCount; ++i)
            body->GetImage(i) = fImages[i];
        for (uint32 i = 0; i < GetEntries().CountChildren(); ++i) {
            // A slice the body does not take ends the whole attempt: null is returned rather than
            // a body that lacks slices.
            if (!body->AddSlice(SliceEntry(int32(i)).GetSlice()))
                return nullptr;
        }
    } catch (const TQRException&) {
        // This also covers an entry that is not a slice node, for which SliceEntry throws.
        return nullptr;
    }
    return EncodedBlock(*body.Get(), size);
}

std::unique_ptr<TVLDBNode> TVLBodyPartWindow::NewEntry(const TVLDBNode* source)
{
    // The cast gives null both for no source and for a source of another class, so either case
    // starts from NewSlice; a slice node is copied.
    const auto* slice = dynamic_cast<const TVLBodySliceNode*>(source);
    return std::make_unique<TVLBodySliceNode>(slice ? slice->GetSlice() : NewSlice());
}

void TVLBodyPartWindow::InsertEntry(std::unique_ptr<TVLDBNode> entry, uint32 index)
{
    const auto* slice = dynamic_cast<const TVLBodySliceNode*>(entry.get());
    const TQRRect rect = slice ? slice->GetSlice().fSource : NewSlice().fSource;
    // Past the end the entry goes last, and its rectangle with it.
    const int32 at = int32(std::min(index, GetEntries().CountChildren()));
    // The display index above is settled before this call because the insertion raises the count.
    // With 3 entries, index 9 becomes 3, the new entry's place; counted afterwards it would be 4.
    TVLListEditorWindow::InsertEntry(std::move(entry), index);
    if (fDisplay)
        fDisplay->InsertRect(rect, at);
}

std::unique_ptr<TVLDBNode> TVLBodyPartWindow::RemoveEntry(uint32 index)
{
    std::unique_ptr<TVLDBNode> removed = TVLListEditorWindow::RemoveEntry(index);
    // The rectangle goes only when an entry really went; otherwise the later rectangles would move
    // down one and no longer match their entries.
    if (removed && fDisplay)
        fDisplay->RemoveRect(int32(index));
    return removed;
}

// Opens nothing for the entry: its values are edited in the window's own fields, which
// CommitSliceFields reads.
bool TVLBodyPartWindow::EditEntry(TVLDBNode&)
{
    return false;
}

TVLBodySliceNode& TVLBodyPartWindow::SliceEntry(int32 index)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295. An entry of another
    // class throws as well, so callers can use the reference without a test.
    auto* entry = index >= 0 ? dynamic_cast<TVLBodySliceNode*>(GetEntries().ChildAt(uint32(index))) : nullptr;
    if (!entry)
        ThrowMissing(__LINE__);
    return *entry;
}

void TVLBodyPartWindow::ShowSlice(const TGWBodySlice& slice)
{
    const TQRRect& r = slice.fSource;
    const int32 sides[4] = {r.top, r.left, r.bottom, r.right};
    const TGWEdgeBinding& b = slice.fConstraint;
    const bool bound[4] = {b.fTop, b.fLeft, b.fBottom, b.fRight};
    for (int32 i = 0; i < 4; ++i) {
        SetInt(fSlice[i].Get(), sides[i]);
        SetChecked(fBinding[i].Get(), bound[i]);
    }
    // Tests the whole word and not just the bits with boxes: flags 0x0400 leave this box and the
    // ten function boxes unchecked.
    SetChecked(fNoFunction.Get(), slice.fFunctions == 0);
    for (int32 bit = 0; bit < kVLBodyFunctionBits; ++bit)
        SetChecked(fFunctions[bit].Get(), (slice.fFunctions & (1u << bit)) != 0);
}

void TVLBodyPartWindow::CommitSliceFields()
{
    int32 row = -1;
    // With no row selected the fields belong to no entry, so nothing is stored and no change is
    // counted.
    if (!SelectedEntry(row))
        return;
    TVLBodySliceNode& entry = SliceEntry(row);
    // Works on a copy, so that the entry still has its old functions when SetSlice compares them
    // to decide on a new name.
    TGWBodySlice slice = entry.GetSlice();
    TQRRect& r = slice.fSource;
    r.top = IntOf(fSlice[0].Get(), r.top);
    r.left = IntOf(fSlice[1].Get(), r.left);
    r.bottom = IntOf(fSlice[2].Get(), r.bottom);
    r.right = IntOf(fSlice[3].Get(), r.right);
    TGWEdgeBinding& b = slice.fConstraint;
    b.fTop = CheckedOf(fBinding[0].Get(), b.fTop);
    b.fLeft = CheckedOf(fBinding[1].Get(), b.fLeft);
    b.fBottom = CheckedOf(fBinding[2].Get(), b.fBottom);
    b.fRight = CheckedOf(fBinding[3].Get(), b.fRight);
    // The bits above the ten boxes have no box: they stay as they were.
    uint16 functions = slice.fFunctions & uint16(~((1u << kVLBodyFunctionBits) - 1));
    // This box outranks the ten: when checked, the result is 0, higher bits included. Otherwise
    // the ten boxes are read over the kept high bits: flags 0x0401 with only the second box
    // checked become 0x0402. A missing box keeps its bit.
    if (!CheckedOf(fNoFunction.Get(), false)) {
        for (int32 bit = 0; bit < kVLBodyFunctionBits; ++bit) {
            if (CheckedOf(fFunctions[bit].Get(), (slice.fFunctions & (1u << bit)) != 0))
                functions = uint16(functions | (1u << bit));
        }
    } else {
        functions = 0;
    }
    const bool renamed = functions != slice.fFunctions;
    slice.fFunctions = functions;
    entry.SetSlice(slice);
    entry.SetModified(true);
    // The name is built from the functions alone, so the list needs redrawing only when these
    // changed.
    if (renamed && GetList())
        GetList()->Invalidate();
    if (fDisplay)
        fDisplay->ReplaceRect(row, slice.fSource, false);
    CountChange(kVLCmdBodyChanged);
}

// The index is not checked here; callers must keep it from 0 to kGWBodyImageCount - 1. Only the
// display and fields change, not the stored image.
void TVLBodyPartWindow::ShowImage(int32 index)
{
    fShownImage = index;
    TQRImageRef& image = fImages[index];
    SetInt(fImageID.Get(), image.GetImageID());
    SetInt(fHitImageID.Get(), image.GetHitImageID());
    if (fTransparency)
        fTransparency->SetRealValue(image.GetTransparency() * kPercent);
    if (fTransfer)
        fTransfer->SetChosenIndex(int32(image.GetTransferKind()), false);
    if (fDisplay)
        fDisplay->SetImageRef(image);
}

// Reads the fields back into the image last shown by ShowImage. The IDs are set only when they
// differ, and a transparency outside 0 to 100 is clamped first, so 150 is stored as 1.
void TVLBodyPartWindow::StoreImageFields(bool changedTransparency)
{
    TQRImageRef& image = fImages[fShownImage];
    const int16 id = ImageIDOf(fImageID.Get(), image.GetImageID());
    if (id != image.GetImageID())
        image.SetImage(id);
    const int16 hit = ImageIDOf(fHitImageID.Get(), image.GetHitImageID());
    if (hit != image.GetHitImageID())
        image.SetHitImage(hit);
    // Taken only when the field itself changed, so that an untouched value is not rounded.
    if (changedTransparency && fTransparency)
        image.SetTransparency(std::clamp(fTransparency->GetRealValue(), 0.0f, kPercent) / kPercent);
    if (fTransfer) {
        const int32 kind = fTransfer->GetChosenIndex();
        // An index outside 0 to 10, such as a negative one, keeps the earlier transfer kind.
        if (kind >= 0 && kind < kTransferKinds)
            image.SetTransferKind(uint32(kind));
    }
    if (fDisplay)
        fDisplay->SetImageRef(image);
}

// Carries the selection from the list to the fields and the display; HandleMessage carries it the
// other way, from the display to the list.
void TVLBodyPartWindow::ShowSelectedEntry()
{
    int32 row = -1;
    if (!SelectedEntry(row))
        return;
    ShowSlice(SliceEntry(row).GetSlice());
    if (fDisplay)
        fDisplay->SelectRect(row, false);
}

bool TVLBodyPartWindow::IsOneOf(const TGWLeafPart& sender, const TQRCountedPtr<TGWEditTextPart>* fields,
                                int32 n) const
{
    for (int32 i = 0; i < n; ++i) {
        // A field the window lacks is null and cannot match, since the sender is a reference.
        if (fields[i].Get() == &sender)
            return true;
    }
    return false;
}

// Finds the sender first among the controls kept in members, then by ID for the buttons, which
// have no member. False means the sender is none of these, and HandleMessage then passes the
// message to the base class.
bool TVLBodyPartWindow::HandleActivated(TGWLeafPart& sender)
{
    if (&sender == GetList()) {
        ShowSelectedEntry();
        return true;
    }
    const TQRCountedPtr<TGWEditTextPart> imageFields[] = {fImageID, fHitImageID, fTransparency};
    if (IsOneOf(sender, imageFields, 3) || IsOneOf(sender, fOffsets, 4) || &sender == fTransfer.Get()) {
        StoreImageFields(&sender == fTransparency.Get());
        CountChange(kVLCmdBodyChanged);
        return true;
    }
    if (&sender == fImageChoice.Get()) {
        // Choosing another image only shows it and counts no change. Edits to the image shown
        // before are already in fImages, since each activated image field stores them at once.
        const int32 index = fImageChoice->GetChosenIndex();
        if (index >= 0 && index < kGWBodyImageCount)
            ShowImage(index);
        return true;
    }
    // Whichever slice field or box was activated, the same commit reads them all, so it is enough
    // to know that the sender is one of them.
    bool sliceField = IsOneOf(sender, fSlice, 4) || &sender == fNoFunction.Get();
    for (int32 i = 0; i < 4; ++i)
        sliceField = sliceField || &sender == fBinding[i].Get();
    for (int32 bit = 0; bit < kVLBodyFunctionBits; ++bit)
        sliceField = sliceField || &sender == fFunctions[bit].Get();
    if (sliceField) {
        CommitSliceFields();
        return true;
    }
    switch (sender.GetID()) {
    case kVLPartBodyNewSlice:
        AddEntry();
        CountChange(kVLCmdBodyChanged);
        return true;
    case kVLPartBodyDeleteSlice:
        DeleteSelectedEntry();
        CountChange(kVLCmdBodyChanged);
        return true;
    // Zooming alters only the view, so unlike the two cases above it counts no change.
    case kVLPartBodyZoomIn:
        if (fDisplay)
            fDisplay->ZoomIn();
        return true;
    case kVLPartBodyZoomOut:
        if (fDisplay)
            fDisplay->ZoomOut();
        return true;
    default: return false;
    }
}

bool TVLBodyPartWindow::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if ((type == kVLMsgBodyRectSelected || type == kVLMsgBodyRectChanged) && fDisplay &&
        sender == static_cast<IGWHandler*>(fDisplay.Get())) {
        if (!data)
            ThrowMissing(__LINE__);
        const int32 index = static_cast<const TVLBodyRectNotice*>(data)->index;
        // Fetched before either case acts, so that an index without a slice entry throws while the
        // list and the fields are still untouched.
        TVLBodySliceNode& entry = SliceEntry(index);
        if (type == kVLMsgBodyRectSelected) {
            if (GetList()) {
                // The old selection is cleared first, so that the row picked in the display ends
                // up as the only one selected.
                GetList()->SelectAll(false, true);
                GetList()->SetRowSelected(index, true, true);
            }
            return true;
        }
        TGWBodySlice slice = entry.GetSlice();
        // Only the source rectangle is taken from the display; bindings and functions stay as the
        // entry has them. When the display has no such rectangle, the entry is left unmodified and
        // the fields show its stored slice.
        if (fDisplay->RectAt(index, slice.fSource)) {
            entry.SetSlice(slice);
            entry.SetModified(true);
        }
        ShowSlice(slice);
        CountChange(kVLCmdBodyChanged);
        return true;
    }
    if (type == kGWMsgActivated) {
        auto* part = dynamic_cast<TGWLeafPart*>(sender);
        if (part && HandleActivated(*part))
            return true;
    }
    return TVLListEditorWindow::HandleMessage(type, sender, data);
}

// ---- The editor and its descriptor ----------------------------------------------------------------

TVLBodyPartEditor::TVLBodyPartEditor(TVLDBResource& entry, const TQRString& title) : TVLEditor(&entry)
{
    // Kept until MakeWindow, which creates the window and gives it this title.
    fTitle.Assign(title);
}

void TVLBodyPartEditor::MakeWindow(TQRCountedPtr<TVLEditorWindow>& out)
{
    TQRCountedPtr<TVLBodyPartWindow> window;
    VLLoadOwnPart(kVLBodyPartWindowClassName, 'Wind', kVLBodyPartWindowID, window, kSource, __LINE__);
    window->SetTitleText(fTitle);
    out = window.Get();
}

TVLBodyPartEditorDescriptor::TVLBodyPartEditorDescriptor() : TVLEditorDescriptor(kGWTypeBody) {}

uint8* TVLBodyPartEditorDescriptor::NewResourceData(int32& size)
{
    TQRCountedPtr<TGWBody> body;
    TGWBody::Create(body);
    uint8* block = EncodedBlock(*body.Get(), size);
    // Where GetResourceData hands a null block on to its caller, a new resource has nothing to
    // fall back on, so here it becomes an exception.
    if (!block)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    return block;
}

void TVLBodyPartEditorDescriptor::OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                                             TQRCountedPtr<TVLEditor>& out)
{
    // The counted pointer keeps the previous owner alive while another one is current. The
    // document is current only while the editor is constructed.
    TQRCountedPtr<TGWOwner> previous(GetCurrentOwner());
    SetCurrentOwner(owner);
    auto* editor = new (std::nothrow) TVLBodyPartEditor(entry, title);
    // Put back before the null test, so that the throw for lack of memory also leaves the previous
    // owner current.
    SetCurrentOwner(previous.Get());
    if (!editor)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(editor);
}

void VLRegisterBodyPartEditorParts()
{
    // Both registrations use the class name that MakeWindow asks for, so this must run before the
    // first editor makes its window.
    GWRegisterPart<TVLBodyPartWindow>(kVLBodyPartWindowClassName, false);
    GWRegisterSubstitute<TGWWindoidPart>(kVLBodyPartWindowClassName, true);
}
