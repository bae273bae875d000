// Scalable images and window controllers over a small windoid skin of the test's own.
#include "GWMessages.h"
#include "GWPartStreamSupport.h"
#include "GWPartRegistry.h"
#include "GWScalableImagePart.h"
#include "GWSkinTestSupport.h"
#include "GWTestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GWTest;

namespace {

class GWSkinPartTest : public TResourceWindowTest {
protected:
    void SetUp() override
    {
        TResourceWindowTest::SetUp();
        OpenResources(SkinResources());
    }
    static TQRCountedPtr<TGWBody> Skin(int16 id)
    {
        TQRCountedPtr<TGWBody> body;
        TGWBody::Create(body);
        body->Load(id);
        return body;
    }
};

} // namespace

TEST_F(GWSkinPartTest, SkinFunctionsMapToAdornmentRequests)
{
    struct Case {
        uint16 functions;
        bool taken;
        int32 kind;
        int32 edges;
    };
    const Case cases[] = {
        {kGWSkinZoom2 | kGWSkinLeft, true, 1, 0},  // a zoom box on an edge is a zoom
        {kGWSkinZoom1, true, 2, 0},
        {kGWSkinZoom0 | kGWSkinMove, true, 3, 0},
        {kGWSkinClose | kGWSkinTitle | kGWSkinMove, true, 4, 0},
        {kGWSkinTop | kGWSkinMove, true, 0, 1},
        {kGWSkinBottom, true, 0, 2},
        {kGWSkinLeft, true, 0, 4},
        {kGWSkinRight, true, 0, 8},
        {kGWSkinRight | kGWSkinBottom, true, 0, 10},
        {kGWSkinMove | kGWSkinTitle, true, 5, 0},
        {kGWSkinTitle, false, 0, 0},
        {0, false, 0, 0},
    };
    for (const Case& c : cases) {
        TGWAdornmentRequest request;
        EXPECT_EQ(TGWWindowControllerPart::RequestFor(c.functions, request), c.taken) << c.functions;
        EXPECT_EQ(request.kind, c.kind) << c.functions;
        EXPECT_EQ(request.edges, c.edges) << c.functions;
    }
}

TEST_F(GWSkinPartTest, AControllerTurnsClicksOnItsSkinIntoRequests)
{
    TQRCountedPtr<TRecordingNode> parent;
    parent.Adopt(new TRecordingNode);
    parent->SetBounds({20, 20, 300, 220}, false, false);
    fWindow->AddChild(parent.Get());
    auto controller = Add<TGWWindowControllerPart>(*parent.Get(), {10, 10, 70, 60});
    // Without a skin no click is taken.
    EXPECT_EQ(controller->TakeClick({30, 10}, 0), kGWClickNotTaken);
    TGWSkinChange change;
    change.body = Skin(kSkin);
    controller->HandleMessage(kGWMsgSkinChange, nullptr, &change);
    controller->SetBounds({10, 10, 170, 110}, false, true);

    // The close box: kind 4, the point left local. The title bar: a move, in screen
    // coordinates. The zoom box on the right: a zoom. The stretched corner: a resize of the
    // bottom and right edges. The content: nothing.
    EXPECT_EQ(controller->TakeClick({10, 10}, 7), kGWClickTaken);
    EXPECT_EQ(controller->TakeClick({60, 12}, 0), kGWClickTaken);
    EXPECT_EQ(controller->TakeClick({150, 10}, 0), kGWClickTaken);
    EXPECT_EQ(controller->TakeClick({158, 98}, 0), kGWClickTaken);
    EXPECT_EQ(controller->TakeClick({80, 60}, 0), kGWClickNotTaken);
    ASSERT_EQ(parent->requests.size(), 4u);
    TQRPoint screen = {60, 12};
    controller->LocalToScreenPoint(screen);
    EXPECT_EQ(parent->requests[0].kind, 4);
    EXPECT_EQ(parent->requests[0].x, 10);
    EXPECT_EQ(parent->requests[0].clickArgument, 7);
    EXPECT_EQ(parent->requests[1].kind, 5);
    EXPECT_EQ(parent->requests[1].x, screen.x);
    EXPECT_EQ(parent->requests[1].y, screen.y);
    EXPECT_EQ(parent->requests[2].kind, 1);
    EXPECT_EQ(parent->requests[3].kind, 0);
    EXPECT_EQ(parent->requests[3].edges, 10);
    parent->Detach();
}

TEST_F(GWSkinPartTest, ASkinChangeKeepsTheOuterSizeOnceThenTheContent)
{
    auto controller = Add<TGWWindowControllerPart>(*fWindow.Get(), {10, 10, 210, 160});
    controller->SetKeepOuterSize(true);
    // First skin, no skin before: the outer size stays, the content is what the skin leaves.
    TGWSkinChange first;
    first.body = Skin(kSkin);
    EXPECT_TRUE(controller->HandleMessage(kGWMsgSkinChange, nullptr, &first));
    EXPECT_EQ(first.oldBounds, (TQRRect{10, 10, 210, 160}));
    EXPECT_EQ(first.newBounds, (TQRRect{10, 10, 210, 160}));
    EXPECT_EQ(first.content, (TQRRect{14, 30, 206, 156}));
    EXPECT_FALSE(controller->KeepsOuterSize());
    // Second: the content stays and the new skin's frame goes round it.
    TGWSkinChange second;
    second.body = Skin(kThinSkin);
    controller->HandleMessage(kGWMsgSkinChange, nullptr, &second);
    EXPECT_EQ(second.oldBounds, (TQRRect{10, 10, 210, 160}));
    EXPECT_EQ(second.newBounds, (TQRRect{12, 28, 208, 158}));
    EXPECT_EQ(second.content, (TQRRect{14, 30, 206, 156}));
    EXPECT_EQ(controller->GetBody(), second.body.Get());
    // No skin: the content becomes the bounds.
    TGWSkinChange none;
    controller->HandleMessage(kGWMsgSkinChange, nullptr, &none);
    EXPECT_EQ(none.newBounds, (TQRRect{14, 30, 206, 156}));
    EXPECT_EQ(none.content, none.newBounds);
    EXPECT_EQ(controller->GetBody(), nullptr);
}

TEST_F(GWSkinPartTest, AScalableImageLoadsItsSkinOnceAndDrawsNothingWithout)
{
    auto image = Add<TGWScalableImagePart>(*fWindow.Get(), {10, 10, 130, 110});
    DrawWindow();
    EXPECT_EQ(image->GetBody(), nullptr);
    image->SetImageID(kSkin);
    TGWBody* body = image->GetBody();
    ASSERT_NE(body, nullptr);
    image->SetImageID(kSkin);
    EXPECT_EQ(image->GetBody(), body);
    // Laid out over the bounds: the close box at its place, the bottom edge stretched.
    DrawWindow();
    EXPECT_EQ(PixelAt({20, 20}), 0xC03030u);
    EXPECT_EQ(PixelAt({70, 108}), 0x203050u);
    // Resized, the skin follows.
    image->SetBounds({10, 10, 200, 150}, true, true);
    DrawWindow();
    EXPECT_EQ(PixelAt({100, 148}), 0x203050u);
    image->SetImageID(0);
    EXPECT_EQ(image->GetBody(), nullptr);
}

TEST_F(GWSkinPartTest, AScalableImageReadAwayFromItsParentsOriginDrawsItsSkinAtItsPlace)
{
    // Read, it has no parent yet: its skin is laid out in its own coordinates all the same.
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    TTree read = ReadPartText(Lines("PCls {\n ClsN \"TGWScalableImagePart\"\n PExt ''''\n RClN \"TGWScalableImagePart\"\n"
                                    " Node { PPsT 10,10 PSzT 120,100 CInN 1 Imag " +
                                    std::to_string(kSkin) + " }\n}\n"));
    ASSERT_TRUE(read);
    auto* image = static_cast<TGWScalableImagePart*>(read.Get());
    ASSERT_NE(image->GetBody(), nullptr);
    TQRRect layout;
    image->GetBody()->GetLayoutRect(layout);
    EXPECT_EQ(layout, (TQRRect{0, 0, 120, 100}));
    fWindow->AddChild(image);
    DrawWindow();
    EXPECT_EQ(PixelAt({20, 20}), 0xC03030u);
    EXPECT_EQ(PixelAt({70, 108}), 0x203050u);
    image->Detach();
    TGWPartRegistry::Reset();
}
