/*
 * Gives property panels and commands their view of the visual editor's window, passing calls
 * through to it while holding a count on it. Loads run under the editing reader, with the
 * document's own file heading the chain when one is found. The last function makes a command own
 * such a view.
 */
#include "VLPropertyEditorAccess.h"

#include "QRResourceChain.h"
#include "VLDocument.h"
#include "VLPartReader.h"
#include "VLWindowPartEditor.h"

TVLPropertyEditorAccess::TVLPropertyEditorAccess(TVLWindowPartEditorInterface& editor) : fEditor(&editor) {}

TVLPropertyEditorAccess::~TVLPropertyEditorAccess() = default;

TGWCommandHandler* TVLPropertyEditorAccess::GetPropertyCommandHandler()
{
    return fEditor.Get();
}

TGWLeafPart* TVLPropertyEditorAccess::GetEditedRoot()
{
    return fEditor->GetRoot();
}

void TVLPropertyEditorAccess::GetReadPlacement(TQRPoint& position, bool& shown)
{
    position = fEditor->GetReadPosition();
    shown = fEditor->GetReadShown();
}

void TVLPropertyEditorAccess::SetReadPlacement(const TQRPoint& position, bool shown)
{
    fEditor->SetReadPosition(position);
    fEditor->SetReadShown(shown);
}

void TVLPropertyEditorAccess::RefreshHierarchyKeepingState()
{
    TQRPtrArray<TGWLeafPart> state;
    fEditor->SaveHierarchyState(state);
    fEditor->RefreshHierarchy();
    fEditor->RestoreHierarchyState(state);
}

void TVLPropertyEditorAccess::LoadAsEditorReads(const std::function<void()>& load)
{
    // In force on both paths below; being locals, the chain entry ends before the reader does.
    TVLEditingReaderScope reader;
    auto* editor = dynamic_cast<TGWDocument*>(fEditor->GetOwner());
    auto* document = editor ? dynamic_cast<TVLDocument*>(editor->GetParentOwner()) : nullptr;
    TQRResourceFile* file = document && document->GetWindow() ? document->GetRoot().GetResourceFile() : nullptr;
    if (!file) {
        load();
        return;
    }
    RestoreResourceChainTop chain(file);
    load();
}

void TVLPropertyCommand::SetEditor(TVLWindowPartEditorInterface* editor)
{
    // Replaced before fEditor is: the call below picks the IVLPropertyEditor overload, which
    // renews or clears that pointer.
    fOwnedEditor = editor ? std::make_unique<TVLPropertyEditorAccess>(*editor) : nullptr;
    SetEditor(fOwnedEditor.get());
}
