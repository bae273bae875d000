// Property panels and property commands of the visual part editor. A panel is a column of
// collapsible groups read from 'Node' resources of the data file; it fills its controls from a
// part and captures them in a command whose Do and Undo both exchange the command's values with
// the part's, so one record always holds what the next Do or Undo puts in.
//
// A plug-in for a derived part class derives its panel from the panel of the part's base class:
// AddGroups runs the base's first and then adds its own group(s), LoadFromPart and
// MakePropertyCommand run the base's around their own fields, and its command derives from the
// base class's command, SwapValues running the base exchange first.
#pragma once

#include "GWCommand.h"
#include "GWStackingPart.h"
#include "GWTypedValue.h"
#include "QRException.h"
#include "QRRGB48.h"
#include "QRString.h"

#include <functional>
#include <memory>

class TGWCheckboxPart;
class TGWCommandHandler;
class TGWEditTextPart;
class TGWStaticTextPart;
class TVLPropertyCommand;
class TVLWindowPartEditorInterface;

constexpr int32 kVLCmdLeafProperties = 23100;
constexpr int16 kVLLeafPartGroupID = 128;

// What a panel and its commands need of the editor the part is edited in. The editor keeps its
// root at (10, 10) and shown on its canvas; the position and shown flag the resource holds are
// the editor's, so for the root those are shown and exchanged instead.
class IVLPropertyEditor {
public:
    virtual ~IVLPropertyEditor() = default;
    // The handler that performs the commands; it is the editor itself, so holding it keeps
    // the editor.
    virtual TGWCommandHandler* GetPropertyCommandHandler() = 0;
    virtual TGWLeafPart* GetEditedRoot() = 0;
    virtual void GetReadPlacement(TQRPoint& position, bool& shown) = 0;
    virtual void SetReadPlacement(const TQRPoint& position, bool shown) = 0;
    // The hierarchy shows the root again with its rows' open and selected states kept.
    virtual void RefreshHierarchyKeepingState() = 0;
    // Runs a load of part trees as the editor reads its resource: the document's file at the head
    // of the chain and the editor's part reader in force.
    virtual void LoadAsEditorReads(const std::function<void()>& load) = 0;
};

// The base panel: the "Leaf Part" group, the attributes every part has.
class TVLPartEditorPlugin : public TGWStackingPart {
public:
    TVLPartEditorPlugin();
    ~TVLPartEditorPlugin() override;

    // The base panel into out; a group that cannot be built throws (0x80010005) and leaves out
    // as it was.
    static void New(TQRCountedPtr<TVLPartEditorPlugin>& out);
    // A panel of class T with its groups, the same way.
    template <class T>
    static void NewOf(TQRCountedPtr<TVLPartEditorPlugin>& out)
    {
        TQRCountedPtr<TVLPartEditorPlugin> panel;
        panel.Adopt(new T);
        Build(panel, out);
    }

    const char* GetClassName() const override;

    // Every control from the part, each with its change message sent.
    virtual void LoadFromPart(TGWLeafPart& part);
    // The controls' values into the command, made (number 23100 here) when it is null. The part
    // is not changed.
    virtual void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                     std::unique_ptr<TVLPropertyCommand>& command);

    // The editor the shown part belongs to, or none (not held: the editor holds its window,
    // which holds the panel).
    void SetEditor(IVLPropertyEditor* editor) noexcept { fEditor = editor; }
    IVLPropertyEditor* GetEditor() const noexcept { return fEditor; }

protected:
    // The panel's groups in stacking order, their controls looked up; derived panels run the
    // base's first.
    virtual void AddGroups();
    // The 'Node' resource's tree under a collapsible header with the title, appended as the last
    // group; answers the tree, where the caller finds its controls. Nothing loaded: 0x80010005.
    TGWLeafPart& AddPanel(int16 resourceID, const char* title);

private:
    static void Build(TQRCountedPtr<TVLPartEditorPlugin>& panel, TQRCountedPtr<TVLPartEditorPlugin>& out);

    IVLPropertyEditor* fEditor = nullptr;
    struct TControls;
    std::unique_ptr<TControls> fControls;
};

// Makes the panel of a plug-in's part class.
using TVLPanelMaker = void (*)(TQRCountedPtr<TVLPartEditorPlugin>& out);
// The maker of the class's own panel; none for the classes that use the base panel.
TVLPanelMaker VLFindPanelMaker(const char* className) noexcept;

// Looking up and driving controls of a group, shared by every panel.
namespace VLPanel {

// The control of the id in the group, of class T; missing or of another class: 0x80010005 with
// the source and line.
template <class T>
TQRCountedPtr<T> Control(TGWLeafPart& group, TQRFourCC id, const char* source, int32 line);

// The control's typed value, and setting it with its change message.
template <class V>
V TypedValueOf(TGWLeafPart* control, TQRFourCC type)
{
    V value{};
    control->GetValue(&value, type);
    return value;
}
template <class V>
void ShowTypedValue(TGWLeafPart* control, TQRFourCC type, const V& value)
{
    control->SetValue(&value, type, true, true);
}
inline int32 IntOf(TGWLeafPart* control)
{
    return TypedValueOf<int32>(control, kGWTypeLong);
}
inline void ShowInt(TGWLeafPart* control, int32 value)
{
    ShowTypedValue(control, kGWTypeLong, value);
}
inline bool BoolOf(TGWLeafPart* control)
{
    return TypedValueOf<uint8>(control, kGWTypeBoolean) != 0;
}
inline void ShowBool(TGWLeafPart* control, bool value)
{
    ShowTypedValue(control, kGWTypeBoolean, uint8(value ? 1 : 0));
}
inline float RealOf(TGWLeafPart* control)
{
    return TypedValueOf<float>(control, kGWTypeFloat);
}
inline void ShowReal(TGWLeafPart* control, float value)
{
    ShowTypedValue(control, kGWTypeFloat, value);
}
inline TQRRGB48 ColorOf(TGWLeafPart* control)
{
    return TypedValueOf<TQRRGB48>(control, kGWTypeColor);
}
inline void ShowColor(TGWLeafPart* control, const TQRRGB48& color)
{
    ShowTypedValue(control, kGWTypeColor, color);
}
inline void TextOf(TGWLeafPart* control, TQRString& out)
{
    control->GetValue(&out, kGWTypeString);
}
inline void ShowText(TGWLeafPart* control, const TQRString& text)
{
    ShowTypedValue(control, kGWTypeString, text);
}

// The part as the class a panel edits; a part of another class: 0x80010005 with the source and
// line.
template <class T>
T& PartAs(TGWLeafPart& part, const char* source, int32 line)
{
    auto* typed = dynamic_cast<T*>(&part);
    if (!typed)
        throw TQRException(kQRErrInternal, 0, source, line);
    return *typed;
}

// The part takes the record's value through its setter and the record the part's former one.
template <class V, class Get, class Set>
void Exchange(V& record, Get get, Set set)
{
    V former(get());
    set(record);
    record = former;
}

// A 16-bit field of the part as the panel shows it, and back.
inline int32 Signed16(uint16 value) noexcept
{
    return int16(value);
}

// Whether the part's stream can hold each of the codes (a member id, a drag flavour: written as
// four characters); when one cannot, an alert says so and nothing is to be applied.
bool StorableCode(int32 code);
bool StorableCodes(const TQRArray<int32>& codes);

} // namespace VLPanel

// Whether the part is the editor's root and no window (whose own command handles its placement):
// its position and shown flag are then the editor's read ones.
bool VLUsesReadPlacement(IVLPropertyEditor* editor, TGWLeafPart& part);

// Whether the text is fit to be a part's kept text of foreign tags: lines of a tag and one value
// or one balanced block, as the part stream reads them, and no 'PCls'.
bool VLIsValidKeptText(const TQRString& text);

// The command of the base panel: the attributes of the "Leaf Part" group.
class TVLPropertyCommand : public TGWCommand {
public:
    TVLPropertyCommand(int32 number, TGWCommandHandler* handler, TGWLeafPart& part);
    ~TVLPropertyCommand() override;

    void Do() override;
    void Undo() override;
    void Redo() override;

    // The editor whose root and hierarchy the exchange keeps up to date (not owned), or the
    // visual editor's window, held for the command's life.
    void SetEditor(IVLPropertyEditor* editor);
    void SetEditor(TVLWindowPartEditorInterface* editor);

    TGWLeafPart& GetPart() const noexcept { return *fPart.Get(); }
    IVLPropertyEditor* GetEditor() const noexcept { return fEditor; }

    // The record: what the next Do or Undo puts into the part.
    struct TRecord {
        int32 id = 0;
        TQRPoint position = {0, 0};
        TQRPoint size = {0, 0};
        int32 enableGroup = 0;
        int32 helpList = 0;
        int32 helpIndex = 0;
        int32 toolTipList = 0;
        int32 toolTipIndex = 0;
        int32 cursorID = 0;
        int32 contextMenu = 0;
        TQRString255 registryName;
        TQRHeapString keptText;
        int32 extensionCode = 0;
        uint8 sendEnable = 0;
        uint8 receiveEnable = 0;
        TGWEdgeBinding edgeBinding;
        uint8 enabled = 0;
        uint8 shown = 0;
        uint8 clipsToParent = 0;
        uint8 embossed = 0;
        uint8 erasesBackground = 0;
        uint8 targetable = 0;
        uint8 wholeInvalidation = 0;
        uint8 swapOrientation = 0;
    };
    TRecord& Record() noexcept { return fRecord; }

protected:
    // The part takes the record's values and the record the part's former ones.
    virtual void SwapValues();

private:
    TRecord fRecord;
    TQRCountedPtr<TGWLeafPart> fPart;
    TQRCountedPtr<TGWCommandHandler> fEditorHandler;
    IVLPropertyEditor* fEditor = nullptr;
    std::unique_ptr<IVLPropertyEditor> fOwnedEditor;
};

// The command of type C for the panel's part, made when the holder is empty; the panel's own
// MakePropertyCommand then fills the fields of C.
template <class C>
C& VLPropertyCommandOf(std::unique_ptr<TVLPropertyCommand>& command, int32 number, TGWCommandHandler* handler,
                       TGWLeafPart& part)
{
    if (!command)
        command = std::make_unique<C>(number, handler, part);
    return static_cast<C&>(*command);
}

// ---- Template bodies --------------------------------------------------------------------------------

#include "VLPartLookup.h"

template <class T>
TQRCountedPtr<T> VLPanel::Control(TGWLeafPart& group, TQRFourCC id, const char* source, int32 line)
{
    return VLRequiredPart<T>(group, id, source, line);
}
