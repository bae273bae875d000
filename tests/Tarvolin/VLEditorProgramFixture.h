// The whole program for the editor tests: a resource file the core wrote, opened in its
// document with the window on the headless layer window; scripts played through an
// application's event loop, in which a double click on a resource row opens its editor; and the
// saved file read back through the core.
#pragma once

#include "VLDocumentTestSupport.h"

#include "gwf/GWApplicationScript.h"
#include "gwf/GWLayerWindowFixture.h"

#include "GWListPart.h"
#include "VLEditor.h"
#include "VLEditorParts.h"

namespace VLDocumentTest {

class TEditorProgramFixture : public TDocumentFixture {
protected:
    void SetUp() override
    {
        TDocumentFixture::SetUp();
        fApplication->owner->SetNextHandler(fApplication.get());
        VLRegisterEditorParts();
        const std::string failure = GWTest::StartLayerWindow(kQRInitialScreenMask, 0, fClient, fLayer);
        ASSERT_TRUE(failure.empty()) << failure;
    }
    void TearDown() override
    {
        fApplication->RunQueue();
        for (auto& document : fDocuments)
            document->CloseAllWindows();
        fDocuments.clear();
        fApplication->RunQueue();
        VLResetEditorStagger();
        GWTest::StopLayerWindow(fClient, fLayer);
        TDocumentFixture::TearDown();
    }

    // 0xRRGGBB on the screen at the point.
    uint32 Pixel(const TQRPoint& screen)
    {
        uint32 rgb = 0;
        EXPECT_TRUE(fBackEnd->ProbePixel(screen, rgb)) << screen.x << "," << screen.y;
        return rgb;
    }
    // The file's document, its window shown on the layer.
    TVLDocument& OpenOnLayer(const std::string& path)
    {
        fDocuments.push_back(OpenDocument(path));
        TVLDocument& document = *fDocuments.back().Get();
        document.RegisterOpenDocument();
        document.MakeWindows();
        return document;
    }
    // The screen point in the middle of the resource row of (type, id), its type shown first.
    TQRPoint ResourceRow(TVLDocument& document, TQRFourCC type, int32 id)
    {
        TVLWindow& window = *document.GetWindow();
        TVLDBNode& root = document.GetRoot();
        for (uint32 t = 0; t < root.CountChildren(); ++t) {
            if (root.ChildAt(t)->GetKind() != type)
                continue;
            window.GetTypeList()->SetRowSelected(int32(t), true, true);
            window.SelectType();
            TVLDBNode* node = root.ChildAt(t);
            for (uint32 row = 0; row < node->CountChildren(); ++row) {
                if (static_cast<TVLDBResource*>(node->ChildAt(row))->GetID() != id)
                    continue;
                TQRRect cell;
                window.GetResourceList()->GetRowRect(int32(row), cell);
                TQRPoint point = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
                window.GetResourceList()->LocalToScreenPoint(point);
                return point;
            }
        }
        ADD_FAILURE() << "no row of the resource";
        return {0, 0};
    }
    // The script through an application's event loop; what the documents posted runs after it.
    GWTest::TScriptRun Play(TQRScript script)
    {
        fLayer->DrawPending();
        GWTest::TScriptRun run =
            GWTest::RunApplicationScript(*fBackEnd, fLayer->GetNativeWindowHandle(), fLayer.Get(), std::move(script));
        fApplication->RunQueue();
        return run;
    }
    // The script that double-clicks the resource's row.
    TQRScript OpenByDoubleClick(TVLDocument& document, TQRFourCC type, int32 id)
    {
        const TQRPoint row = ResourceRow(document, type, id);
        TQRScript script;
        script.Settle().Click(row.x, row.y, 2).Settle();
        return script;
    }
    // The whole file saved as the user's Save does it, and read back through the core.
    std::vector<TRaw> SaveAndReadBack(TVLDocument& document, const std::string& path)
    {
        EXPECT_TRUE(document.DispatchCommand(kGWCmdSave));
        fApplication->RunQueue();
        EXPECT_EQ(document.GetChangeCount(), 0) << "saved";
        return ContentsOf(path);
    }

    std::vector<TQRCountedPtr<TVLDocument>> fDocuments;
    std::unique_ptr<TQRPlatformWindow> fClient;
    TQRCountedPtr<TGWDesktopWindow> fLayer;
};

} // namespace VLDocumentTest
