// The list's panel: its six selection and dragging flags and its row height, by the small
// control ids 1 to 7. A row height below 1 is refused: the list divides by it.
#pragma once

#include "VLPropertyPanel.h"

#include <array>

constexpr int32 kVLCmdListProperties = 23141;

class TVLListPEP : public TVLPartEditorPlugin {
public:
    TVLListPEP();
    ~TVLListPEP() override;
    const char* GetClassName() const override;
    void LoadFromPart(TGWLeafPart& part) override;
    // A row height below 1: an alert, and no command.
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

    static constexpr int32 kFlagCount = 6;

protected:
    void AddGroups() override;

private:
    std::array<TQRCountedPtr<TGWCheckboxPart>, kFlagCount> fFlags;
    TQRCountedPtr<TGWEditTextPart> fRowHeight;
};

class TVLListPropertyCommand : public TVLPropertyCommand {
public:
    using TVLPropertyCommand::TVLPropertyCommand;

    // Single, multiple, disjoint selection, drag to change, custom, drag and drop.
    std::array<uint8, TVLListPEP::kFlagCount> flags = {};
    int32 rowHeight = 0;

protected:
    void SwapValues() override;
};
