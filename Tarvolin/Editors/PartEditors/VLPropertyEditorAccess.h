// The visual editor's window as the property panels and commands see it.
#pragma once

#include "VLPropertyPanel.h"

class TVLWindowPartEditorInterface;

class TVLPropertyEditorAccess final : public IVLPropertyEditor {
public:
    // Holds the editor's window.
    explicit TVLPropertyEditorAccess(TVLWindowPartEditorInterface& editor);
    ~TVLPropertyEditorAccess() override;

    TGWCommandHandler* GetPropertyCommandHandler() override;
    TGWLeafPart* GetEditedRoot() override;
    void GetReadPlacement(TQRPoint& position, bool& shown) override;
    void SetReadPlacement(const TQRPoint& position, bool shown) override;
    // The hierarchy's collapsed rows saved, the root shown again, the rows restored.
    void RefreshHierarchyKeepingState() override;
    // The editing reader in force and the document's own file at the head of the chain, as
    // when the editor read its resource.
    void LoadAsEditorReads(const std::function<void()>& load) override;

private:
    TQRCountedPtr<TVLWindowPartEditorInterface> fEditor;
};
