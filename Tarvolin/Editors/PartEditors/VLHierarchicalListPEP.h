// The panel of hierarchical lists: the number of columns, one row per column in which its start
// is edited, the lines flag and the drag kind.
#pragma once

#include "GWNodePart.h"
#include "QRArray.h"
#include "VLPropertyPanel.h"

constexpr int32 kVLCmdHierarchicalListProperties = 23171;
constexpr int16 kVLHierarchicalListGroupID = 141;
constexpr int16 kVLColumnRowID = 201;
// Row i has the id 1000 + i.
constexpr TQRFourCC kVLFirstColumnRowID = 1000;

// One column's row: its index 'ColN' and its start 'CSta'.
class TVLColumnInfoNode final : public TGWNodePart {
public:
    TVLColumnInfoNode();
    ~TVLColumnInfoNode() override;
    static void Create(TQRCountedPtr<TVLColumnInfoNode>& out);

    const char* GetClassName() const override;
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // Without 'CSta': 0x80010005.
    int32 GetStart();
    void SetStart(int32 start);
    void SetIndex(int32 index);

private:
    TQRCountedPtr<TGWEditTextPart> fStart;
};

class TVLHierarchicalListPEP final : public TVLPartEditorPlugin {
public:
    TVLHierarchicalListPEP();
    ~TVLHierarchicalListPEP() override;

    const char* GetClassName() const override;
    // A part that is no hierarchical list: 0x80010005.
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;
    // A new column count adds or removes rows at once.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

protected:
    void AddGroups() override;

private:
    // A row for the index with the start, under the rows there are.
    void AddRow(int32 index, int32 start);
    void RemoveRows(uint32 from);

    TQRCountedPtr<TGWEditTextPart> fCount, fDragFlags;
    TQRCountedPtr<TGWNodePart> fRows;
    TQRCountedPtr<TGWCheckboxPart> fDrawLines;
};

class TVLHierarchicalListPropertyCommand final : public TVLPropertyCommand {
public:
    TVLHierarchicalListPropertyCommand(int32 number, TGWCommandHandler* handler, TGWLeafPart& part);

    TQRArray<int32> starts;
    uint8 drawLines = 0;
    int32 dragFlags = 0;

protected:
    void SwapValues() override;
};

// The real row class (not creatable); its plain substitute follows it.
void VLRegisterHierarchicalListParts();
