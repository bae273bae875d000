// The node reference's panel: the id of the 'Node' resource it shows. The new tree is loaded as
// the editor loads its resource, so the document's own 'Node' comes before the program's.
#pragma once

#include "VLImagePEP.h"

constexpr int32 kVLCmdNodeReferenceProperties = 23176;

class TVLNodeReferencePEP : public TVLNodePEP {
public:
    TVLNodeReferencePEP();
    ~TVLNodeReferencePEP() override;
    const char* GetClassName() const override;
    void LoadFromPart(TGWLeafPart& part) override;
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override;

protected:
    void AddGroups() override;

private:
    TQRCountedPtr<TGWEditTextPart> fNodeID;
};

class TVLNodeReferencePropertyCommand : public TVLNodePropertyCommand {
public:
    using TVLNodePropertyCommand::TVLNodePropertyCommand;

    int32 nodeID = 0;

protected:
    void SwapValues() override;
};
