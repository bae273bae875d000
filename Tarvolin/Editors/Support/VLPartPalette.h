// The part palette: one drawer for the whole program, docked at the left, holding ready-made
// parts that the user drags into the visual editors, a description per part, a trash and an
// info icon. Parts dragged in from an editor are kept as copies; parts move inside the list;
// a part dropped on the trash goes, one dropped on the info icon gets a new description. The
// palette comes from "PartPalette.rsr" when that file holds one, else from the data file, and a
// changed palette is written back to that file when the program ends.
#pragma once

#include "GWDragDrop.h"
#include "GWDrawerPart.h"
#include "GWPartDragItem.h"
#include "GWPartRegistry.h"
#include "GWScrollPart.h"
#include "QRString.h"

#include <memory>
#include <vector>

class TGWDialogoidPart;
class TGWStaticTextPart;
class TVLImageDropOnPart;

constexpr const char* kVLPartPaletteClassName = "TVLPartPalette";
constexpr const char* kVLPartPaletteScrollPartClassName = "TVLPartPaletteScrollPart";
constexpr const char* kVLPartPaletteFileName = "PartPalette.rsr";
constexpr const char* kVLNoDescription = "<No Description>";

constexpr int16 kVLPartPaletteWindowID = 12001;
constexpr int16 kVLDescriptionDialogID = 12002;
constexpr int16 kVLTrashImageID = 12001;
constexpr int16 kVLTrashHighlightImageID = 12002;
constexpr int16 kVLInfoImageID = 12003;
constexpr int16 kVLInfoHighlightImageID = 12004;
constexpr int32 kVLPartPaletteDockSide = 2;

constexpr TQRFourCC kVLPaletteListID = 'PLst';
constexpr TQRFourCC kVLPaletteDescriptionID = 'Desc';
constexpr TQRFourCC kVLPaletteTrashID = 'Trsh';
constexpr TQRFourCC kVLPaletteInfoID = 'Info';
constexpr TQRFourCC kVLDescriptionFieldID = 'Dscr';
constexpr TQRFourCC kVLTagPaletteDescription = 'DStr';

// The palette's own parts moved by a drag: the source parts (a TQRPtrArray<TGWLeafPart>).
constexpr TQRFourCC kVLFlavorPaletteParts = 'OrgP';
// The list tells the palette: a part was added (no data), a part was clicked (its index, an
// int32*).
constexpr int32 kVLMsgPalettePartAdded = 'PAdd';
constexpr int32 kVLMsgPalettePartClicked = 'PClk';

// Reads the palette and the copies made for it. The palette's own classes (and the plain
// solid colour part of its grounds) and the classes of the plug-ins keep their class; any other name becomes a plain node or leaf that keeps its
// registry name, so a palette never brings up a program window. A name nothing is registered
// under: 0x80010005.
class TVLPalettePartReader final : public TGWPartReader {
public:
    void CreatePart(TQRStream& stream) override;
};

std::unique_ptr<TGWPartReader> VLNewPalettePartReader();

// The palette reader for its life, with "TGWWindow" read as a windoid; both come back on
// every exit.
class TVLPaletteReaderScope {
public:
    TVLPaletteReaderScope();

private:
    TGWReaderFactoryScope fReader;
    TGWRegistryGuard fWindows;
};

class TVLPartPaletteScrollPart final : public TGWScrollPart {
public:
    TVLPartPaletteScrollPart();
    ~TVLPartPaletteScrollPart() override;
    static void Create(TQRCountedPtr<TVLPartPaletteScrollPart>& out);

    const char* GetClassName() const override;
    // The scroll part's drawing, then a frame 2 pixels outside every part and, while a drop
    // is offered, a blue frame inside the list's bounds.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // A press on a part (the topmost shown one) is the list's own: the palette is told its
    // index and the part's copy is dragged. The parts never take clicks; elsewhere the scroll
    // part's handling.
    void HitTest(int32& result, const TQRPoint& point, uint32 modifiers) override;
    // The list itself answers the cursor, showing the description of the part under it.
    bool FindCursorPart(const TQRPoint& point, uint32 modifiers, TQRCountedPtr<TGWLeafPart>& out) override;
    void CursorEntered(const TQRPoint& point, uint32 modifiers) override;
    void CursorMoved(const TQRPoint& point, uint32 modifiers) override;
    void CursorLeft(uint32 modifiers) override;
    // The list takes 'OrgP', else 'PDrg'; the parts in it offer no targets of their own.
    void FindDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out) override;
    void CheckDropTarget(const TQRPoint& point, void* dragValues, TQRCountedPtr<TGWPartRef>& out) override;
    // The content holds the parts' frames too, so a part at the list's edge shows its whole
    // frame; a list scrolled to the content's start stays at the start as the content changes.
    void UpdateContentBounds(bool notify) override;

    // The index of the topmost shown part whose bounds hold the local point, else -1.
    int32 PartIndexAt(const TQRPoint& point);
    // The part's index among the list's parts, else -1.
    int32 IndexOfPart(const TGWLeafPart* part) const noexcept;
    void SetDropHighlight(bool on);
    bool IsDropHighlighted() const noexcept { return fDropHighlight != 0; }
    bool IsModified() const noexcept { return fModified != 0; }
    void SetModified() noexcept { fModified = 1; }
    // Copies of the parts an editor's drag offers, made with the palette reader, each added at
    // the root bounds of the part it copies; the palette is told of each.
    void AddCopiesOf(const TQRPtrArray<TGWLeafPart>& parts);

private:
    void ShowDescriptionAt(const TQRPoint& point);

    uint8 fModified = 0;
    uint8 fDropHighlight = 0;
};

// Drags a copy of a palette part, made for the drag and added beside its source; the copies end
// with the drag and never stay in the list.
class TVLPaletteDragItem final : public TGWPartDragItem {
public:
    // 0x80010002 without memory; what the part stream throws when a copy cannot be made.
    static void Make(TVLPartPaletteScrollPart& list, const TQRPtrArray<TGWLeafPart>& sources,
                     TQRCountedPtr<TVLPaletteDragItem>& out);
    ~TVLPaletteDragItem() override;

    // 'OrgP': the source parts; the rest as a part drag item ('PDrg' the copies).
    int32 GetFlavorData(TQRFourCC flavor, bool move, void** out) override;
    // The copies go, wherever the drag left them in the list or the item; a target that took
    // the parts made copies of its own.
    void RestoreParts(bool dropped) override;

    const TQRPtrArray<TGWLeafPart>& GetSources() const noexcept { return fSources; }

private:
    TVLPaletteDragItem(TVLPartPaletteScrollPart& list, const TQRPtrArray<TGWLeafPart>& sources,
                       const TQRPtrArray<TGWLeafPart>& copies);

    TQRPtrArray<TGWLeafPart> fSources;
};

// What the list gives a drag over it.
class TVLPaletteDropAcceptor final : public TGWDropTarget {
public:
    explicit TVLPaletteDropAcceptor(TVLPartPaletteScrollPart& list);

    void Highlight(bool on) override;
    // 'OrgP': each source part takes its dragged copy's root bounds. 'PDrg': the editor's parts
    // go back into the editor and copies of them join the list.
    int32 Drop(IGWDragItem& item, TQRFourCC flavor, bool move, const TQRPoint& point) override;

private:
    TVLPartPaletteScrollPart* List() const;
};

class TVLPartPalette final : public TGWDrawerPart {
public:
    TVLPartPalette();
    ~TVLPartPalette() override;
    static void Create(TQRCountedPtr<TVLPartPalette>& out);

    const char* GetClassName() const override;
    // 'Desc' and 'PLst' are bound (a missing one: 0x80010005), 'Trsh' and 'Info' given their
    // images and 'OrgP'; an empty list is filled with one part per plug-in; every part gets a
    // description; the description dialog is loaded.
    void AfterRead(TQRStream& stream) override;
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The drawer's body, then one 'DStr' line per description.
    void WriteBody(TQRStream& stream) override;
    // 'PAdd', 'PClk' and the drops of 'Trsh' and 'Info'.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // The close box only hides the palette.
    void Close() override;
    void Detach() override;

    bool IsModified() const noexcept;
    // The description of the part at the index in 'Desc'; nothing (an empty text) for an
    // index without one.
    void ShowDescription(int32 index);
    // The dialog with the text; a confirmed text replaces it. Answers whether it was confirmed;
    // false without a dialog.
    bool EditDescription(TQRString255& text);

    TVLPartPaletteScrollPart* GetList() const noexcept { return fList.Get(); }
    TGWStaticTextPart* GetDescriptionText() const noexcept { return fDescriptionText.Get(); }
    TGWDialogoidPart* GetDescriptionDialog() const noexcept { return fDialog.Get(); }
    const std::vector<TQRString255>& GetDescriptions() const noexcept { return fDescriptions; }

private:
    void FillFromPlugins();
    // Every part of the list has its description.
    void TopUpDescriptions();
    void DroppedOnTrash(const TQRPtrArray<TGWLeafPart>& sources);
    void DroppedOnInfo(IGWDragItem& item, const TQRPtrArray<TGWLeafPart>& sources);
    void SetUpDropOn(TQRFourCC id, int16 normal, int16 highlight);

    TQRCountedPtr<TVLPartPaletteScrollPart> fList;
    TQRCountedPtr<TGWStaticTextPart> fDescriptionText;
    TQRCountedPtr<TGWDialogoidPart> fDialog;
    std::vector<TQRString255> fDescriptions;
    uint8 fFillWhenEmpty = 1;
    uint8 fModified = 0;
};

// 'Wind' 12001 read with the palette reader; 0x80010005 when it makes no palette.
void OpenPartPalette(TQRCountedPtr<TVLPartPalette>& out);

// The palette file: chosen on the first call and kept. In the executable's folder when that
// folder is writable, else in the application's data folder.
const TQRString& VLGetPartPaletteFile();
// Tests: the folder (with its separator) the next choice of the file takes; null goes back to
// the program's own choice.
void VLSetPartPaletteFolder(const char* folder);
// The program's palette, built on first use with the palette file at the head of the resource
// chain (the chain comes back, the file is closed, also when the build fails), docked at the
// left. With toggle a visible palette hides, else it shows. Null while it is being built (a
// load that asks again) and when there is none.
TVLPartPalette* VLShowPartPalette(bool toggle);
TVLPartPalette* VLGetPartPalette() noexcept;
// The palette exists and was changed.
bool VLPartPaletteChanged() noexcept;
// Writes a changed palette into the palette file (made when missing) as 'Wind' 12001. A
// failure leaves the old file as it was and is shown in an alert naming the file; nothing is
// thrown.
void VLWritePartPalette() noexcept;
// Closes the palette and forgets it.
void VLClosePartPalette() noexcept;
// The palette the visual editors use, its write-back and its closing at quit.
void VLInstallPartPalette();
// The palette's classes and the image drop-on part, all creatable.
void VLRegisterPartPaletteParts();
