/*
 * Adds the id of the shown 'Node' to the node panel and its command. Each method does its own
 * share and leaves the rest to the node class, which in turn calls the image class. Applying the
 * command loads another tree, through the editor where there is one.
 */
#include "VLNodeReferencePEP.h"

#include "GWEditTextPart.h"
#include "GWNodeReferencePart.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

} // namespace

TVLNodeReferencePEP::TVLNodeReferencePEP() = default;

TVLNodeReferencePEP::~TVLNodeReferencePEP() = default;

const char* TVLNodeReferencePEP::GetClassName() const
{
    return "TVLNodeReferencePEP";
}

void TVLNodeReferencePEP::AddGroups()
{
    TVLNodePEP::AddGroups();
    TGWLeafPart& group = AddPanel(142, "Node Reference");
    fNodeID = VLPanel::Control<TGWEditTextPart>(group, 'NPRI', kSource, __LINE__);
}

void TVLNodeReferencePEP::LoadFromPart(TGWLeafPart& part)
{
    auto& reference = VLPanel::PartAs<TGWNodeReferencePart>(part, kSource, __LINE__);
    TVLNodePEP::LoadFromPart(part);
    VLPanel::ShowInt(fNodeID.Get(), reference.GetNodeID());
}

void TVLNodeReferencePEP::MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                                              std::unique_ptr<TVLPropertyCommand>& command)
{
    // Only the class check matters here; a part that is no node reference must not get this
    // command.
    VLPanel::PartAs<TGWNodeReferencePart>(part, kSource, __LINE__);
    auto& made =
        VLPropertyCommandOf<TVLNodeReferencePropertyCommand>(command, kVLCmdNodeReferenceProperties, handler, part);
    made.nodeID = VLPanel::IntOf(fNodeID.Get());
    TVLNodePEP::MakePropertyCommand(part, handler, command);
}

void TVLNodeReferencePropertyCommand::SwapValues()
{
    TVLNodePropertyCommand::SwapValues();
    auto& reference = VLPanel::PartAs<TGWNodeReferencePart>(GetPart(), kSource, __LINE__);
    const int32 former = reference.GetNodeID();
    // The load stops at a 'Node' already being loaded further up, so a reference to its own tree
    // gets no child.
    const auto load = [&] { reference.SetNodeID(int16(nodeID)); };
    if (IVLPropertyEditor* editor = GetEditor())
        editor->LoadAsEditorReads(load);
    else
        load();
    // Overwritten only after the load, because the lambda holds nodeID by reference and reads it
    // when it runs. Done earlier, the former id would be loaded again.
    nodeID = former;
}
