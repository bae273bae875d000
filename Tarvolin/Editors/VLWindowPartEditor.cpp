#include "VLWindowPartEditor.h"

#include "GWWindoidPart.h"
#include "VLPartEditorServices.h"

IVLPartHierarchyView* TVLWindowPartEditorInterface::FindHierarchyWindow()
{
    IVLPartHierarchyView* found = nullptr;
    Broadcast(kVLMsgFindHierarchy, this, &found);
    return found;
}

void TVLWindowPartEditorInterface::RefreshHierarchy()
{
    if (IVLPartHierarchyView* hierarchy = FindHierarchyWindow())
        hierarchy->ShowTree(fRoot.Get());
}

void TVLWindowPartEditorInterface::SaveHierarchyState(TQRPtrArray<TGWLeafPart>& list)
{
    IVLPartHierarchyView* hierarchy = FindHierarchyWindow();
    if (hierarchy && fRoot)
        hierarchy->GetCollapsed(list);
}

void TVLWindowPartEditorInterface::RestoreHierarchyState(const TQRPtrArray<TGWLeafPart>& list)
{
    IVLPartHierarchyView* hierarchy = FindHierarchyWindow();
    if (hierarchy && fRoot)
        hierarchy->SetCollapsed(list);
}

void TVLWindowPartEditorInterface::SyncHierarchySelection()
{
    IVLPartHierarchyView* hierarchy = FindHierarchyWindow();
    if (!hierarchy || !fRoot)
        return;
    hierarchy->ClearSelection();
    for (uint32 i = 0; i < fSelection->GetCount(); ++i)
        hierarchy->ToggleSelection(fSelection->At(i).GetPart());
}
