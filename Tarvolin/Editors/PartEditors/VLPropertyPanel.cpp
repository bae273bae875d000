/*
 * Builds the base property panel, fills it from a part and turns its edited values into an
 * undoable command. AddGroups loads the group and looks up its controls, which LoadFromPart and
 * MakePropertyCommand then use, so it has to run before either. The command holds the part and one
 * record; SwapValues exchanges the two, and Do, Undo and Redo all come down to that exchange. For
 * the editor's root, position and shown flag go through the editor instead of the part. Kept text
 * is checked and its line ends made uniform before a command is made.
 */
#include "VLPropertyPanel.h"

#include "GWAlertService.h"
#include "GWBaseWindow.h"
#include "GWCheckboxPart.h"
#include "GWCollapsiblePart.h"
#include "GWColorPart.h"
#include "GWCommandHandler.h"
#include "GWEditTextPart.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "GWTypedValue.h"
#include "QRException.h"
#include "QRStream.h"
#include "QRToken.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);
constexpr const char* kPanelClassName = "TVLPartEditorPlugin";
constexpr TQRFourCC kTypeNode = 'Node';
constexpr TQRFourCC kTagPartClass = 'PCls';

constexpr const char* kUnstorableCodeAlert =
    "Part ids of members and drag flavours are kept as four characters: letters, digits and "
    "signs, not a small number. Nothing was applied.";
constexpr const char* kBadKeptTextAlert =
    "The unknown tags must stand one on a line, each with one value or one balanced block, and "
    "no PCls. Nothing was applied.";

} // namespace

// ---- Kept text -----------------------------------------------------------------------------------

namespace {

// Reads kept text as the part does its foreign tags, skipping every value; a 'PCls' among them
// would come back as a part of its own.
class TKeptTextChecker final : public TQRTokenHandler {
public:
    // Notes the tag and then still passes it to the base handler, so that its value is skipped and
    // reading goes on with the next tag.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override
    {
        if (tag == kTagPartClass)
            fHasPart = true;
        TQRTokenHandler::ReadTag(tag, stream);
    }
    // Once set it stays set, so each text needs a checker of its own.
    bool fHasPart = false;
};

// Every line ended as the part stream ends the lines it keeps, the last one too, so that the
// part's next field starts a line of its own and kept text that was read comes back unchanged.
void KeptTextLines(TQRHeapString& text)
{
    TQRMemoryStream lines;
    const char* bytes = text.Buffer();
    const int32 length = text.GetByteLength();
    // True while bytes have been written since the last line end. An empty line is therefore kept
    // as it is, and a text that already ends its last line gets no second end.
    bool open = false;
    for (int32 i = 0; i < length; ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            // Return and line feed together count as one line end: "a\r\nb" becomes two lines, not
            // three with an empty one between.
            if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n')
                ++i;
            QRWriteLineEnd(lines);
            open = false;
        } else {
            lines.Write(uint8(bytes[i]));
            open = true;
        }
    }
    if (open)
        QRWriteLineEnd(lines);
    // The stream has only been written forwards, so its position is the number of bytes in it.
    text.AssignBytes(reinterpret_cast<const char*>(lines.GetData()), lines.GetPosition());
}

} // namespace

bool VLIsValidKeptText(const TQRString& text)
{
    // No foreign tags at all is the usual case and needs no reading.
    if (text.GetByteLength() == 0)
        return true;
    // Checked as it is stored: a last line typed without Return still ends, as a value needs.
    TQRHeapString lines;
    // A copy, so the caller's text keeps the line ends it was typed with.
    lines.Assign(text);
    KeptTextLines(lines);
    TQRMemoryStream stream;
    stream.InitOnBuffer(reinterpret_cast<const uint8*>(lines.Buffer()), lines.GetByteLength(), kQRStreamRead);
    TKeptTextChecker checker;
    try {
        // Bad text can show itself in three ways: an exception here, the stream's error flag, or
        // reading that stops short of the end. Each is tested, and exceptions of other kinds pass
        // on to the caller.
        checker.ReadAll(stream);
    } catch (const TQRException&) {
        return false;
    }
    // A stray '}' ends the fields early, before the text does.
    return !checker.fHasPart && !stream.HasError() && stream.GetPosition() == lines.GetByteLength();
}


// The alert is shown here, so a caller that gets false has only to stop.
bool VLPanel::StorableCode(int32 code)
{
    if (TokenIsWritableTagValue(TQRFourCC(code)))
        return true;
    GWShowAlert(TQRHeapString(kUnstorableCodeAlert));
    return false;
}

// Stops at the first code that cannot be stored, so the user sees one alert however many are bad.
// An empty list passes.
bool VLPanel::StorableCodes(const TQRArray<int32>& codes)
{
    for (uint32 i = 0; i < codes.GetCount(); ++i)
        if (!StorableCode(codes[i]))
            return false;
    return true;
}

// ---- The base panel ------------------------------------------------------------------------------

struct TVLPartEditorPlugin::TControls {
    // Counted pointers to the controls inside the loaded group, found once in AddGroups so that
    // loading and capturing need no further look-up by id.
    TQRCountedPtr<TGWEditTextPart> id, x, y, width, height, enableGroup, helpList, helpIndex, toolTipList,
        toolTipIndex, cursorID, registryName, extensionCode, contextMenu, keptText;
    TQRCountedPtr<TGWStaticTextPart> className;
    TQRCountedPtr<TGWCheckboxPart> sendEnable, receiveEnable, top, left, right, bottom, enabled, shown, clip,
        embossed, erases, targetable, wholeInvalidation, swapOrientation;
};

// Constructor and destructor are defined here because the header only declares TControls, and the
// unique_ptr needs the complete type to delete it.
TVLPartEditorPlugin::TVLPartEditorPlugin() = default;

TVLPartEditorPlugin::~TVLPartEditorPlugin() = default;

void TVLPartEditorPlugin::New(TQRCountedPtr<TVLPartEditorPlugin>& out)
{
    NewOf<TVLPartEditorPlugin>(out);
}

// AddGroups is virtual, so it is called here, on the finished object; from the base constructor it
// would not reach the derived panel's version.
void TVLPartEditorPlugin::Build(TQRCountedPtr<TVLPartEditorPlugin>& panel, TQRCountedPtr<TVLPartEditorPlugin>& out)
{
    try {
        panel->AddGroups();
    } catch (...) {
        // The groups built so far hold the panel as their parent.
        panel->Detach();
        throw;
    }
    // Assigned last, so a throw above leaves the caller's holder as it was.
    out = panel;
}

const char* TVLPartEditorPlugin::GetClassName() const
{
    return kPanelClassName;
}

TGWLeafPart& TVLPartEditorPlugin::AddPanel(int16 resourceID, const char* title)
{
    TQRCountedPtr<TGWLeafPart> group;
    TGWPartRegistry::LoadPart(kTypeNode, resourceID, &group, false);
    // A resource that loads nothing is an error here, since the caller goes straight on to look up
    // controls in the returned tree.
    if (!group)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    TQRCountedPtr<TGWCollapsiblePart> header;
    TGWCollapsiblePart::New(header);
    // A ruled header: the filled one's white title is lost on its light end.
    header->SetHeaderStyle(kGWHeaderRuled);
    header->Setup(TQRString255(title), group.Get(), kGWExpanded);
    AddChild(header.Get());
    return *group.Get();
}

// A derived panel calls this before adding its own groups, which puts "Leaf Part" first in the
// column.
void TVLPartEditorPlugin::AddGroups()
{
    using VLPanel::Control;
    TGWLeafPart& group = AddPanel(kVLLeafPartGroupID, "Leaf Part");
    // Collected in a local and moved to the member at the end: if a control is missing, the
    // exception leaves fControls untouched and not half filled.
    auto controls = std::make_unique<TControls>();
    TControls& c = *controls;
    // Each look-up passes its own line, so the exception for a missing control, or one of the
    // wrong class, tells which id failed.
    c.id = Control<TGWEditTextPart>(group, 'PrID', kSource, __LINE__);
    c.x = Control<TGWEditTextPart>(group, 'PosX', kSource, __LINE__);
    c.y = Control<TGWEditTextPart>(group, 'PosY', kSource, __LINE__);
    c.width = Control<TGWEditTextPart>(group, 'SizX', kSource, __LINE__);
    c.height = Control<TGWEditTextPart>(group, 'SizY', kSource, __LINE__);
    c.enableGroup = Control<TGWEditTextPart>(group, 'EnbF', kSource, __LINE__);
    c.helpList = Control<TGWEditTextPart>(group, 'HlpB', kSource, __LINE__);
    c.helpIndex = Control<TGWEditTextPart>(group, 'HlpI', kSource, __LINE__);
    c.toolTipList = Control<TGWEditTextPart>(group, 'TipB', kSource, __LINE__);
    c.toolTipIndex = Control<TGWEditTextPart>(group, 'TipI', kSource, __LINE__);
    c.cursorID = Control<TGWEditTextPart>(group, 'CrID', kSource, __LINE__);
    c.registryName = Control<TGWEditTextPart>(group, 'ClsN', kSource, __LINE__);
    c.extensionCode = Control<TGWEditTextPart>(group, 'PExt', kSource, __LINE__);
    c.contextMenu = Control<TGWEditTextPart>(group, 'CxtM', kSource, __LINE__);
    c.keptText = Control<TGWEditTextPart>(group, 'CTkn', kSource, __LINE__);
    c.className = Control<TGWStaticTextPart>(group, 'RotN', kSource, __LINE__);
    c.sendEnable = Control<TGWCheckboxPart>(group, 'EnbS', kSource, __LINE__);
    c.receiveEnable = Control<TGWCheckboxPart>(group, 'EnbR', kSource, __LINE__);
    c.top = Control<TGWCheckboxPart>(group, 'ConT', kSource, __LINE__);
    c.left = Control<TGWCheckboxPart>(group, 'ConL', kSource, __LINE__);
    c.right = Control<TGWCheckboxPart>(group, 'ConR', kSource, __LINE__);
    c.bottom = Control<TGWCheckboxPart>(group, 'ConB', kSource, __LINE__);
    c.enabled = Control<TGWCheckboxPart>(group, 'Enbl', kSource, __LINE__);
    c.shown = Control<TGWCheckboxPart>(group, 'Shwn', kSource, __LINE__);
    c.clip = Control<TGWCheckboxPart>(group, 'Clip', kSource, __LINE__);
    c.embossed = Control<TGWCheckboxPart>(group, 'Embs', kSource, __LINE__);
    c.erases = Control<TGWCheckboxPart>(group, 'Eras', kSource, __LINE__);
    c.targetable = Control<TGWCheckboxPart>(group, 'Focs', kSource, __LINE__);
    c.wholeInvalidation = Control<TGWCheckboxPart>(group, 'MInv', kSource, __LINE__);
    c.swapOrientation = Control<TGWCheckboxPart>(group, 'CSwp', kSource, __LINE__);
    fControls = std::move(controls);
}

bool VLUsesReadPlacement(IVLPropertyEditor* editor, TGWLeafPart& part)
{
    // Compared by address, so a child that happens to have the root's id does not count. Without
    // an editor the part's own placement is used.
    return editor && editor->GetEditedRoot() == &part && !dynamic_cast<TGWBaseWindow*>(&part);
}

// Reads fControls without a test, so the panel must have come through NewOf or New. The part
// itself is not changed.
void TVLPartEditorPlugin::LoadFromPart(TGWLeafPart& part)
{
    using namespace VLPanel;
    TControls& c = *fControls;
    const TGWPartInfo& info = part.GetPartInfo();
    // The part's own values are taken first and replaced for the editor's root. A root that sits
    // at (10, 10) on the canvas but was read at (40, 60) shows 40 and 60.
    TQRPoint position;
    part.GetPosition(position);
    bool shown = part.IsShownFlag();
    if (VLUsesReadPlacement(fEditor, part))
        fEditor->GetReadPlacement(position, shown);
    TQRPoint size;
    part.GetSize(size);
    // The four characters are handed over as one number: 'abcd' is 0x61626364, or 1633837924.
    ShowInt(c.id.Get(), int32(part.GetID()));
    ShowInt(c.x.Get(), position.x);
    ShowInt(c.y.Get(), position.y);
    ShowInt(c.width.Get(), size.x);
    ShowInt(c.height.Get(), size.y);
    ShowInt(c.enableGroup.Get(), info.enableGroup);
    ShowInt(c.helpList.Get(), info.helpList);
    ShowInt(c.helpIndex.Get(), info.helpIndex);
    ShowInt(c.toolTipList.Get(), info.toolTipList);
    ShowInt(c.toolTipIndex.Get(), info.toolTipIndex);
    ShowInt(c.cursorID.Get(), info.cursorID);
    ShowText(c.registryName.Get(), part.GetRegistryName());
    ShowInt(c.extensionCode.Get(), part.GetExtensionCode());
    // The field is unsigned in the part, so 65535 is shown as -1; SwapValues turns -1 back into
    // 65535.
    ShowInt(c.contextMenu.Get(), Signed16(info.contextMenu));
    ShowText(c.keptText.Get(), part.GetUnknownChunks());
    ShowText(c.className.Get(), TQRString255(part.GetClassName()));
    ShowBool(c.sendEnable.Get(), info.sendEnable);
    ShowBool(c.receiveEnable.Get(), info.receiveEnable);
    const TGWEdgeBinding& binding = part.GetEdgeBinding();
    ShowBool(c.top.Get(), binding.fTop);
    ShowBool(c.left.Get(), binding.fLeft);
    ShowBool(c.right.Get(), binding.fRight);
    ShowBool(c.bottom.Get(), binding.fBottom);
    // The part's own flag: the effective state would write a disabled parent's state into it.
    ShowBool(c.enabled.Get(), info.enabled);
    ShowBool(c.shown.Get(), shown);
    ShowBool(c.clip.Get(), info.clipsToParent);
    ShowBool(c.embossed.Get(), info.embossed);
    ShowBool(c.erases.Get(), part.GetPErB());
    ShowBool(c.targetable.Get(), part.IsTargetable());
    ShowBool(c.wholeInvalidation.Get(), info.wholeInvalidation);
    ShowBool(c.swapOrientation.Get(), info.swapOrientation);
}

void TVLPartEditorPlugin::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                              std::unique_ptr<TVLPropertyCommand>& command)
{
    using namespace VLPanel;
    TControls& c = *fControls;
    // The text is checked before any command is made, so a refusal leaves nothing behind that
    // could be performed.
    TQRHeapString keptText;
    TextOf(c.keptText.Get(), keptText);
    if (!VLIsValidKeptText(keptText)) {
        // Also drops a command that a derived panel had already put in the holder. An empty holder
        // after this call means refusal, so a derived panel has to test it before filling its own
        // fields.
        command.reset();
        GWShowAlert(TQRHeapString(kBadKeptTextAlert));
        return;
    }
    // The check worked on a copy; the text that goes into the record needs the same line ends.
    KeptTextLines(keptText);
    // A command already in the holder is kept, whatever derived type it has, and only its base
    // fields are filled here. The number applies just when a new one is made.
    TVLPropertyCommand& made = VLPropertyCommandOf<TVLPropertyCommand>(command, kVLCmdLeafProperties, handler, part);
    TVLPropertyCommand::TRecord& r = made.Record();
    r.id = IntOf(c.id.Get());
    // Taken as typed, for the root as for other parts; SwapValues decides whether it goes to the
    // part or to the editor.
    r.position = {IntOf(c.x.Get()), IntOf(c.y.Get())};
    r.size = {IntOf(c.width.Get()), IntOf(c.height.Get())};
    r.enableGroup = IntOf(c.enableGroup.Get());
    r.helpList = IntOf(c.helpList.Get());
    r.helpIndex = IntOf(c.helpIndex.Get());
    r.toolTipList = IntOf(c.toolTipList.Get());
    r.toolTipIndex = IntOf(c.toolTipIndex.Get());
    r.cursorID = IntOf(c.cursorID.Get());
    TextOf(c.registryName.Get(), r.registryName);
    r.keptText = keptText;
    r.extensionCode = IntOf(c.extensionCode.Get());
    r.contextMenu = IntOf(c.contextMenu.Get());
    r.sendEnable = BoolOf(c.sendEnable.Get());
    r.receiveEnable = BoolOf(c.receiveEnable.Get());
    r.edgeBinding.fTop = BoolOf(c.top.Get());
    r.edgeBinding.fLeft = BoolOf(c.left.Get());
    r.edgeBinding.fBottom = BoolOf(c.bottom.Get());
    r.edgeBinding.fRight = BoolOf(c.right.Get());
    r.enabled = BoolOf(c.enabled.Get());
    r.shown = BoolOf(c.shown.Get());
    r.clipsToParent = BoolOf(c.clip.Get());
    r.embossed = BoolOf(c.embossed.Get());
    r.erasesBackground = BoolOf(c.erases.Get());
    r.targetable = BoolOf(c.targetable.Get());
    r.wholeInvalidation = BoolOf(c.wholeInvalidation.Get());
    r.swapOrientation = BoolOf(c.swapOrientation.Get());
}

// ---- The command -----------------------------------------------------------------------------------

TVLPropertyCommand::TVLPropertyCommand(int32 number, TGWCommandHandler* handler, TGWLeafPart& part)
    : TGWCommand(number, handler, true, true, handler), fPart(&part)
{
}

TVLPropertyCommand::~TVLPropertyCommand() = default;

// With a width of 20 in the part and 50 in the record, Do leaves 50 in the part and 20 in the
// record, and Undo turns that round. Calls must therefore alternate: a second Do in a row would
// undo the first.
void TVLPropertyCommand::Do()
{
    SwapValues();
}

void TVLPropertyCommand::Undo()
{
    SwapValues();
}

// Goes through the virtual Do, so a derived command that overrides Do gets the same behaviour on
// Redo.
void TVLPropertyCommand::Redo()
{
    Do();
}

void TVLPropertyCommand::SetEditor(IVLPropertyEditor* editor)
{
    // A plain pointer; the counted handler below is what keeps an editor that is its own handler
    // alive as long as the command. Null clears both.
    fEditor = editor;
    fEditorHandler = editor ? editor->GetPropertyCommandHandler() : nullptr;
}

namespace {

// The part's area invalidated whole, whatever its 'MInv' says.
void InvalidateWhole(TGWLeafPart& part)
{
    // The flag is raised just for the Invalidate call and put back, so the exchange that follows
    // still finds the part's real value.
    TGWPartInfo& info = part.GetPartInfo();
    const uint8 kept = info.wholeInvalidation;
    info.wholeInvalidation = 1;
    part.Invalidate();
    info.wholeInvalidation = kept;
}

// The two types may differ, as a part field can be narrower than the record's int32. The record's
// type must hold every value of the part's field, or Undo could not bring the former value back.
template <class T, class U>
void SwapField(T& partField, U& recordField)
{
    // Read before the part's field is overwritten, the one moment when both values are at hand.
    const U former = U(partField);
    partField = T(recordField);
    recordField = former;
}

} // namespace

// Each step reads the part's former value, puts in the record's and stores the former one in its
// place. A derived command runs this first and then exchanges its own fields in the same way.
void TVLPropertyCommand::SwapValues()
{
    TGWLeafPart& part = *fPart.Get();
    TRecord& r = fRecord;
    TGWPartInfo& info = part.GetPartInfo();
    // Done before anything moves, so that the area the part is leaving is redrawn; the new area is
    // invalidated at the end.
    InvalidateWhole(part);

    const int32 formerID = int32(part.GetID());
    part.SetID(TQRFourCC(r.id));
    r.id = formerID;

    // The editor's root keeps its canvas place; its read placement is what the resource holds.
    const bool readPlacement = VLUsesReadPlacement(fEditor, part);
    // Both locals hold the former placement, from the editor or from the part, until they go into
    // the record further down.
    TQRPoint position;
    bool shown = part.IsShownFlag();
    if (readPlacement) {
        // Read before it is set, since one call replaces both values. With (40, 60) in the editor
        // and (50, 60) in the record, the editor ends with (50, 60) and the record with (40, 60),
        // while the part does not move.
        fEditor->GetReadPlacement(position, shown);
        fEditor->SetReadPlacement(r.position, r.shown != 0);
    } else {
        part.GetPosition(position);
        // Bounds set again unchanged are not always kept: a field that fits itself to its
        // parent would grow.
        if (r.position != position)
            part.SetPosition(r.position, true, false);
    }
    r.position = position;
    // Size has no separate read value, so it goes to the part even for the root. It too is left
    // alone when unchanged.
    TQRPoint size;
    part.GetSize(size);
    if (r.size != size)
        part.SetSize(r.size, true, false);
    r.size = size;

    // Plain fields are exchanged in place; values that have a setter on the part go through it
    // below.
    SwapField(info.enableGroup, r.enableGroup);
    SwapField(info.helpList, r.helpList);
    SwapField(info.helpIndex, r.helpIndex);
    SwapField(info.toolTipList, r.toolTipList);
    SwapField(info.toolTipIndex, r.toolTipIndex);
    const int32 cursorID = info.cursorID;
    part.SetCursorID(r.cursorID);
    r.cursorID = cursorID;
    // Sign-extended in the record, as the panel shows it.
    const int32 contextMenu = VLPanel::Signed16(info.contextMenu);
    // The low 16 bits go into the part, so -1 from the panel is stored as 65535.
    info.contextMenu = uint16(r.contextMenu);
    r.contextMenu = contextMenu;
    const int32 extensionCode = part.GetExtensionCode();
    part.SetExtensionCode(r.extensionCode);
    r.extensionCode = extensionCode;

    // A copy of its own, taken before the setter runs, so that the former text survives the
    // change. The registry name below is handled the same way.
    const TQRHeapString keptText(part.GetUnknownChunks());
    part.SetUnknownChunks(r.keptText);
    r.keptText = keptText;
    const TQRString255 registryName(part.GetRegistryName());
    part.SetRegistryName(r.registryName);
    r.registryName = registryName;

    SwapField(info.sendEnable, r.sendEnable);
    SwapField(info.receiveEnable, r.receiveEnable);
    const TGWEdgeBinding binding = part.GetEdgeBinding();
    part.SetEdgeBinding(r.edgeBinding);
    r.edgeBinding = binding;

    // The part's own flag, matching what the panel showed, and not the state it gets from its
    // parents.
    SwapField(info.enabled, r.enabled);
    // For the root the editor already took the new shown flag together with the position; what is
    // left is to keep the former one.
    if (readPlacement) {
        r.shown = shown;
    } else {
        part.SetShown(r.shown != 0, false);
        r.shown = shown;
    }
    SwapField(info.clipsToParent, r.clipsToParent);
    const uint8 embossed = info.embossed;
    part.SetEmbossed(r.embossed != 0);
    r.embossed = embossed;
    const uint8 erases = part.GetPErB();
    part.SetPErB(r.erasesBackground != 0);
    r.erasesBackground = erases;
    const uint8 targetable = part.IsTargetable();
    part.SetTargetable(r.targetable != 0);
    r.targetable = targetable;
    SwapField(info.swapOrientation, r.swapOrientation);

    // Exchanged last and by hand: the flag must be 1 while the new area is invalidated, and
    // afterwards it takes the record's value instead of its former one, so InvalidateWhole would
    // not do here.
    const uint8 wholeInvalidation = info.wholeInvalidation;
    info.wholeInvalidation = 1;
    part.Invalidate();
    info.wholeInvalidation = r.wholeInvalidation;
    r.wholeInvalidation = wholeInvalidation;

    // After the exchange above, so the hierarchy is shown again with the part's new id and
    // attributes. A command without an editor skips it.
    if (fEditor)
        fEditor->RefreshHierarchyKeepingState();
}
