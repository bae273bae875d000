// The editor descriptors of the three part-tree kinds, 'Wind', 'Dlog' and 'Node', all edited
// by the visual part editor: the bytes of a new resource of each kind, the tree's texts, and
// the part editor's clean-up when the program ends.
#pragma once

#include "QRWindowInfo.h"
#include "VLEditor.h"

#include <functional>

// A new dialog: at (100, 100), 300 x 300.
constexpr TQRPoint kVLNewDialogPosition = {100, 100};
constexpr TQRPoint kVLNewDialogSize = {300, 300};

// What the part editor's support windoids do when a descriptor is destroyed at quit; each
// windoid's own code installs its steps, and a step left empty is skipped.
struct TVLPartEditorQuitSteps {
    // The part palette exists and was changed since it was read.
    std::function<bool()> paletteChanged;
    // Writes the part palette back to its file.
    std::function<void()> writePalette;
    // Each closes its windoid when it exists and forgets it.
    std::function<void()> closePartPalette;
    std::function<void()> closeFontPalette;
    std::function<void()> closePartEditorWindow;
};
TVLPartEditorQuitSteps& VLPartEditorQuitSteps() noexcept;

// 'Wind'. Making one builds the plug-ins (once for all three).
class TVLWindowPartEditorDescriptor : public TVLEditorDescriptor {
public:
    TVLWindowPartEditorDescriptor() : TVLWindowPartEditorDescriptor('Wind') {}
    // The plug-ins go, then the quit steps run, each on its own: a failure is reported in an
    // alert and nothing leaves.
    ~TVLWindowPartEditorDescriptor() override;

    // A windoid of 200 x 200 at (50, 50) whose content erases its background.
    uint8* NewResourceData(int32& size) override;
    // The visual editor of the entry; 0x80010002 without memory.
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
    // The tree's texts in document order, without the class names.
    void GetStrings(const uint8* data, int32 size, TQRStringArray& list) override;
    // The texts replaced in order; the old block is freed and the new one returned. Fewer
    // strings than texts: 0x80010005, and the block and length stay as they were.
    void PutStrings(uint8*& data, int32& size, TQRStringArray& list) override;
    bool NeedsDocumentResources() override;
    bool CanCreate() override;

protected:
    explicit TVLWindowPartEditorDescriptor(TQRFourCC code);
};

// 'Dlog': its record describes a new dialog.
class TVLDialogEditorDescriptor final : public TVLWindowPartEditorDescriptor {
public:
    TVLDialogEditorDescriptor();
    ~TVLDialogEditorDescriptor() override;

    // A dialogoid of the record, 300 x 300, whose content erases its background.
    uint8* NewResourceData(int32& size) override;
    const TQRWindowInfo& GetNewDialogRecord() const noexcept { return fInfo; }

private:
    TQRWindowInfo fInfo;
};

// 'Node'.
class TVLPartReaderDescriptor final : public TVLWindowPartEditorDescriptor {
public:
    TVLPartReaderDescriptor() : TVLWindowPartEditorDescriptor('Node') {}

    // An empty node of 200 x 200.
    uint8* NewResourceData(int32& size) override;
};

// The record of a new window or dialog: closable, resizable, no title, of the bounds.
void VLNewWindowRecord(const TQRRect& bounds, TQRWindowInfo& out);
