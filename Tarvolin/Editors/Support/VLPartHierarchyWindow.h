// The hierarchy window: the windoid that shows one visual editor's part tree as an outline and
// passes the outline's selection changes (20000) and row drops (20002) to the editor, which
// listens to it. The editor opens it with its command 22012 and finds it again by 20003.
#pragma once

#include "GWWindoidPart.h"
#include "VLPartEditorServices.h"
#include "VLPartHierarchyPart.h"

constexpr int16 kVLPartHierarchyWindowID = 12000;
constexpr TQRFourCC kVLPartHierarchyID = 'Hier';
// The outline the window makes when 'Wind' 12000 has none.
constexpr TQRPoint kVLDefaultHierarchySize = {340, 100};

class TVLPartHierarchyWindow final : public TGWWindoidPart, public IVLPartHierarchyView {
public:
    TVLPartHierarchyWindow();
    ~TVLPartHierarchyWindow() override;
    static void Create(TQRCountedPtr<TVLPartHierarchyWindow>& out);

    const char* GetClassName() const override;
    // The windoid's reading, then the part 'Hier' is held (none when there is no such part).
    void AfterRead(TQRStream& stream) override;
    // 5 from the outline becomes 20000 with its selection, 23236 from it 20002 with a copy of
    // the drop; 20003 is answered with the window until it is closed.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // Tells the listeners (20004), closes, and answers 20003 no more.
    void Close() override;
    void Detach() override;

    // ---- What the editor drives -----------------------------------------------------------------
    TGWWindoidPart& GetWindoid() override { return *this; }
    // Without an outline one of 340 x 100 is made, with columns at 25, 180 and 240.
    void ShowTree(TGWLeafPart* root) override;
    void GetCollapsed(TQRPtrArray<TGWLeafPart>& out) override;
    void SetCollapsed(const TQRPtrArray<TGWLeafPart>& list) override;
    void ClearSelection() override;
    void ToggleSelection(TGWLeafPart* part) override;

    TVLPartHierarchyPart* GetHierarchy() const noexcept { return fHierarchy.Get(); }
    bool IsClosed() const noexcept { return fClosed; }
    // An opened window keeps itself until it is closed.
    void KeepUntilClosed() noexcept { fSelf = this; }

private:
    void FindHierarchy();

    TQRCountedPtr<TVLPartHierarchyPart> fHierarchy;
    bool fClosed = false;
    TQRCountedPtr<TVLPartHierarchyWindow> fSelf;
};

// 'Wind' 12000 loaded with the window's own class switched on; 0x80010005 when it gives no
// hierarchy window. The window is hidden and keeps itself until it is closed.
void VLOpenPartHierarchyWindow(TQRCountedPtr<TVLPartHierarchyWindow>& out);

// The outline's class and the window's own class (not creatable); the plain substitute of the
// window's name follows them.
void VLRegisterPartHierarchyParts();
// The window becomes the editors' hierarchy service (program start).
void VLInstallPartHierarchyWindow();
