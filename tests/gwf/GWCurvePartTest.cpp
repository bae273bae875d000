// Curve parts in a windoid of the layer window: the display's mapping of the unit square, its
// sizes no larger than the margins, automatic tangents, the four tools on clicks, key edits and
// their limits, what a curve without keys or a part without a curve does, the editor connecting
// the dialog's parts to a curve part, backspace and delete, the tool chooser, and the curve
// part's thumbnail.
#include "GWCheckboxPart.h"
#include "GWCurveTestSupport.h"
#include "GWCurveToolChooser.h"
#include "GWMessages.h"
#include "QRGraphicsPort.h"
#include "QROffscreen.h"
#include "QRPlatformEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace GWTest;

class GWCurvePartTest : public TCurveTest {
protected:
    void SetUp() override
    {
        TCurveTest::SetUp();
        MakeCurve(fCurve, {{0, 0}, {0.5f, 0.5f}, {1, 1}});
    }

    // A 240 x 240 display on the curve, clicks acting as the tool says.
    TQRCountedPtr<TGWCurveDisplayPart> Display(int32 tool)
    {
        TQRCountedPtr<TGWCurveDisplayPart> display = Add<TGWCurveDisplayPart>({10, 10, 250, 250}, 'disp');
        display->SetCurve(&fCurve);
        display->UpdateMetrics();
        SetTool(*display.Get(), tool);
        return display;
    }
    static void SetTool(TGWCurveDisplayPart& display, int32 tool)
    {
        TQRCountedPtr<IGWCurveTool> chosen;
        chosen.Adopt(new TFixedTool(tool));
        display.SetTool(chosen.Get());
    }
    // A click at the curve point, offset by pixels.
    static void ClickAt(TGWCurveDisplayPart& display, float x, float y, int32 dx = 0, int32 dy = 0)
    {
        EXPECT_EQ(display.TakeClick({display.ToPixelX(x) + dx, display.ToPixelY(y) + dy}, 0), kGWClickTaken);
    }
    static void ClickAtHandle(TGWCurveDisplayPart& display, uint32 key, int16 kind)
    {
        const TQRVec3 end = display.HandleEnd(*display.GetCurve()->keys[key], kind);
        ClickAt(display, end.x, end.y);
    }
    TQRCurvePoint& KeyAt(uint32 index) { return *fCurve.keys[index]; }
    std::vector<float> Xs() const
    {
        std::vector<float> xs;
        for (uint32 i = 0; i < fCurve.keys.GetCount(); ++i)
            xs.push_back(fCurve.keys[i]->position.x);
        return xs;
    }

    TQRCurve fCurve;
};

TEST_F(GWCurvePartTest, TheDisplayMapsTheUnitSquareOntoItsPlotInsideTheMargins)
{
    TQRCountedPtr<TGWCurveDisplayPart> display = Display(kGWCurveToolMove);
    display->UpdateMetrics();
    EXPECT_EQ(display->GetPlotWidth(), 200);
    EXPECT_EQ(display->GetPlotHeight(), 200);
    EXPECT_FLOAT_EQ(display->GetHandleScaleX(), 0.1f);
    EXPECT_FLOAT_EQ(display->GetHandleScaleY(), 0.1f);
    EXPECT_EQ(display->ToPixelX(0.5f), 120);
    EXPECT_EQ(display->ToPixelY(0.5f), 120);
    EXPECT_FLOAT_EQ(display->ToCurveX(120), 0.5f);
    EXPECT_FLOAT_EQ(display->ToCurveY(120), 0.5f);
    // The curve's y grows upward.
    EXPECT_EQ(display->ToPixelY(0), 220);
    EXPECT_EQ(display->ToPixelY(1), 20);
    for (float v : {0.0f, 0.1f, 0.25f, 1.0f / 3, 0.77f, 1.0f}) {
        EXPECT_NEAR(display->ToCurveX(display->ToPixelX(v)), v, 1.0f / 200) << v;
        EXPECT_NEAR(display->ToCurveY(display->ToPixelY(v)), v, 1.0f / 200) << v;
    }

    // Other proportions, and displays no larger than their margins, which still divide by
    // something.
    struct TCase {
        TQRPoint size;
        int32 plotWidth;
        int32 plotHeight;
        float scaleY;
    };
    for (const TCase& c : {TCase{{240, 120}, 200, 80, 0.2f}, TCase{{40, 40}, 1, 1, 0.1f},
                           TCase{{30, 10}, 1, 1, 0.3f}, TCase{{0, 0}, 1, 1, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y);
        display->SetSize(c.size, false, false);
        display->UpdateMetrics();
        EXPECT_EQ(display->GetPlotWidth(), c.plotWidth);
        EXPECT_EQ(display->GetPlotHeight(), c.plotHeight);
        EXPECT_FLOAT_EQ(display->GetHandleScaleY(), c.scaleY);
        EXPECT_TRUE(std::isfinite(display->ToCurveX(5)));
        EXPECT_TRUE(std::isfinite(display->ToCurveY(5)));
        Redraw();
        ClickAt(*display.Get(), 0.5f, 0.5f);
    }
}

TEST_F(GWCurvePartTest, AutomaticTangentsReachHalfWayToEachNeighbour)
{
    MakeCurve(fCurve, {{0, 0}, {0.4f, 0.5f}, {1, 1}});
    KeyAt(1).SetOutTangent({0.6f, 0.8f, 0});
    KeyAt(2).SetInTangent({0, -1, 0});
    GWCurveAutoTangents(&KeyAt(1), &KeyAt(0), &KeyAt(2));
    EXPECT_FLOAT_EQ(KeyAt(0).outLength, 0.2f / 1.1f);
    EXPECT_FLOAT_EQ(KeyAt(1).inLength, 0.2f / 0.7f) << "the smooth in-direction is the opposite one";
    EXPECT_FLOAT_EQ(KeyAt(1).outLength, 0.3f / 0.7f);
    EXPECT_FLOAT_EQ(KeyAt(2).inLength, 0.3f / 0.1f) << "a vertical direction divides by 0.1";
    // An end key has one side.
    const float firstIn = KeyAt(0).inLength;
    GWCurveAutoTangents(&KeyAt(0), nullptr, &KeyAt(1));
    EXPECT_EQ(KeyAt(0).inLength, firstIn);
    EXPECT_FLOAT_EQ(KeyAt(0).outLength, 0.2f / 1.1f);
    EXPECT_EQ(ThrownCode([] { GWCurveAutoTangents(nullptr, nullptr, nullptr); }), kQRErrInternal);
}

TEST_F(GWCurvePartTest, TheAddToolInsertsASmoothSelectedKeyOnTheCurveOnlyWhereNothingIsHit)
{
    TQRCountedPtr<TGWCurveDisplayPart> display = Display(kGWCurveToolAdd);
    TQRCountedPtr<THandler> listener = NewHandler();
    display->AddListener(listener.Get());
    // Below the curve at x 0.25: the key goes on the curve, not where the mouse is.
    const float y = fCurve.Evaluate(0.25f);
    ClickAt(*display.Get(), 0.25f, 0.1f);
    ASSERT_EQ(Xs(), (std::vector<float>{0, 0.25f, 0.5f, 1}));
    EXPECT_NEAR(KeyAt(1).position.y, y, 1e-4);
    EXPECT_EQ(display->GetSelectedKey(), 1);
    EXPECT_EQ(KeyAt(1).tangentMode, kQRTangentSmooth);
    EXPECT_FLOAT_EQ(KeyAt(1).inLength, 0.125f / (std::fabs(KeyAt(1).inDirection.x) + 0.1f));
    EXPECT_EQ(listener->messages, (std::vector<int32>{kGWMsgActivated})) << "the change is told";

    // A key, a handle of the selected key, the margin beside the first key: nothing.
    ClickAt(*display.Get(), 0.5f, 0.5f, 2, -2);
    ClickAtHandle(*display.Get(), 2, kGWCurveHitOutHandle);
    ClickAt(*display.Get(), 0, 0.5f, -15);
    EXPECT_EQ(fCurve.keys.GetCount(), 4u);
    EXPECT_EQ(display->GetSelectedKey(), 2) << "the hits select";

    // The curve's value outside [0, 1] at the mouse's x.
    MakeCurve(fCurve, {{0, 0.5f}, {0.5f, 2}, {1, 0.5f}}, true);
    ClickAt(*display.Get(), 0.25f, 0.5f);
    EXPECT_EQ(fCurve.keys.GetCount(), 3u);
    display->RemoveListener(listener.Get());
}

TEST_F(GWCurvePartTest, TheDeleteToolAndTheEditorsKeysNeverDeleteTheEndKeys)
{
    TQRCountedPtr<TGWCurveDisplayPart> display = Display(kGWCurveToolDelete);
    display->InsertKeyAt(0.25f);
    ClickAt(*display.Get(), 0, 0);
    ClickAt(*display.Get(), 1, 1);
    SetTool(*display.Get(), 0);
    ClickAt(*display.Get(), 0.25f, KeyAt(1).position.y);
    SetTool(*display.Get(), kGWCurveToolDelete);
    ClickAtHandle(*display.Get(), 1, kGWCurveHitOutHandle);
    EXPECT_EQ(fCurve.keys.GetCount(), 4u) << "end keys and a handle are never deleted";
    EXPECT_EQ(display->GetSelectedKey(), 1);
    ClickAt(*display.Get(), 0.25f, KeyAt(1).position.y);
    ASSERT_EQ(Xs(), (std::vector<float>{0, 0.5f, 1}));
    // The key that took the index has its tangents again from its new neighbours.
    EXPECT_FLOAT_EQ(KeyAt(1).inLength, 0.25f / (std::fabs(KeyAt(1).inDirection.x) + 0.1f));
    EXPECT_FLOAT_EQ(KeyAt(0).outLength, 0.25f / (std::fabs(KeyAt(0).outDirection.x) + 0.1f));
    EXPECT_EQ(display->GetSelectedKey(), 1);

    // Backspace and delete through the editor, up from the display; other keys go on.
    TQRCountedPtr<TGWCurveEditorPart> editor = Add<TGWCurveEditorPart>({0, 0, 300, 260}, kGWCurveEditorID);
    editor->AddChild(display.Get());
    TQRCountedPtr<TGWCurvePart> curvePart = Add<TGWCurvePart>({300, 10, 360, 50});
    curvePart->SetCurve(&fCurve);
    editor->AttachCurvePart(curvePart.Get());
    display->InsertKeyAt(0.75f);
    display->InsertKeyAt(0.25f);
    TQREvent key;
    key.charCode = 'a';
    EXPECT_FALSE(editor->HandleKeyDown(key));
    for (int16 code : {8, 127}) {
        key.charCode = code;
        EXPECT_TRUE(editor->HandleKeyDown(key)) << code;
    }
    EXPECT_EQ(Xs(), (std::vector<float>{0, 0.75f, 1}));
    ClickAt(*display.Get(), 1, 1, 50);
    ClickAt(*display.Get(), 1, 1);
    EXPECT_TRUE(editor->HandleKeyDown(key));
    EXPECT_EQ(Xs(), (std::vector<float>{0, 0.75f, 1}));
}

TEST_F(GWCurvePartTest, TheToggleToolSwitchesInnerKeysAndALinearCurveHasNoHandlesToHit)
{
    TQRCountedPtr<TGWCurveDisplayPart> display = Display(kGWCurveToolToggle);
    ClickAt(*display.Get(), 0.5f, 0.5f);
    EXPECT_EQ(KeyAt(1).tangentMode, kQRTangentCorner);
    ClickAtHandle(*display.Get(), 1, kGWCurveHitInHandle);
    EXPECT_EQ(KeyAt(1).tangentMode, kQRTangentSmooth) << "a handle is hit too";
    ClickAt(*display.Get(), 0, 0);
    EXPECT_EQ(KeyAt(0).tangentMode, kQRTangentSmooth) << "end keys stay";

    // A tool the display does not know only selects.
    SetTool(*display.Get(), 0);
    ClickAt(*display.Get(), 0.5f, 0.5f);
    EXPECT_EQ(display->GetSelectedKey(), 1);
    SetTool(*display.Get(), kGWCurveToolToggle);
    fCurve.linear = true;
    ClickAtHandle(*display.Get(), 1, kGWCurveHitOutHandle);
    EXPECT_EQ(KeyAt(1).tangentMode, kQRTangentSmooth);
    // The end handles are not drawn, and not hit either.
    fCurve.linear = false;
    ClickAt(*display.Get(), 0, 0);
    ClickAtHandle(*display.Get(), 0, kGWCurveHitInHandle);
    EXPECT_EQ(display->GetSelectedKey(), 0);
    ClickAtHandle(*display.Get(), 1, kGWCurveHitOutHandle);
    EXPECT_EQ(KeyAt(1).tangentMode, kQRTangentSmooth) << "the handle of a key not selected";
}

TEST_F(GWCurvePartTest, WithoutACurveOrKeysNothingBreaks)
{
    TQRCountedPtr<TGWCurveDisplayPart> display = Display(kGWCurveToolMove);
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { display->InsertKeyAt(0.5f); }, [&] { display->DeleteSelectedKey(); },
             [&] { display->ToggleSelectedKey(); }}) {
        EXPECT_EQ(ThrownCode(call), 0);
    }
    display->SetCurve(nullptr);
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { display->TakeClick({120, 120}, 0); }, [&] { display->InsertKeyAt(0.5f); },
             [&] { display->DeleteSelectedKey(); }, [&] { display->ToggleSelectedKey(); }}) {
        EXPECT_EQ(ThrownCode(call), kQRErrInternal);
    }
    // Only a display makes a tracker.
    TQRCountedPtr<TGWLeafPart> plain = Add<TGWLeafPart>({0, 0, 10, 10});
    EXPECT_EQ(ThrownCode([&] {
                  TGWCurvePointTracker tracker({0, 0}, nullptr, &KeyAt(0), &KeyAt(1), kGWCurveHitKey, &fCurve,
                                               plain.Get());
              }),
              kQRErrInternal);

    // The last key selected, then every key gone: the selection follows and no handle is drawn.
    display->SetCurve(&fCurve);
    SetTool(*display.Get(), kGWCurveToolToggle);
    ClickAt(*display.Get(), 1, 1);
    EXPECT_EQ(display->GetSelectedKey(), 2);
    fCurve.keys.SetCount(0);
    Redraw();
    EXPECT_EQ(display->GetSelectedKey(), 0);
    SetTool(*display.Get(), kGWCurveToolAdd);
    ClickAt(*display.Get(), 0.5f, 0.5f);
    EXPECT_EQ(fCurve.keys.GetCount(), 0u);
    display->SetCurve(&fCurve);
    EXPECT_EQ(display->GetSelectedKey(), 0);
}

TEST_F(GWCurvePartTest, TheEditorGivesTheDialogsPartsTheCurvePartsCurve)
{
    TQRCountedPtr<TGWCurveEditorPart> editor = Add<TGWCurveEditorPart>({0, 0, 380, 290}, kGWCurveEditorID);
    auto child = [&](auto part, TQRFourCC id, const TQRRect& bounds) {
        part->SetID(id);
        part->SetBounds(bounds, false, false);
        editor->AddChild(part.Get());
        return part;
    };
    TQRCountedPtr<TGWCurveDisplayPart> display;
    TGWCurveDisplayPart::Create(display);
    child(display, kGWCurveDisplayID, {0, 0, 240, 240});
    TQRCountedPtr<TGWCurveToolChooser> chooser;
    TGWCurveToolChooser::Create(chooser);
    child(chooser, kGWCurveToolID, {250, 0, 370, 100});
    const TQRFourCC radios[] = {kGWCurveMoveRadioID, kGWCurveAddRadioID, kGWCurveDeleteRadioID,
                                kGWCurveToggleRadioID};
    for (int32 i = 0; i < 4; ++i) {
        TQRCountedPtr<TGWRadioPart> radio;
        TGWRadioPart::Create(radio);
        radio->SetID(radios[i]);
        radio->SetBounds({0, 20 * i, 120, 20 * i + 18}, false, false);
        chooser->AddChild(radio.Get());
    }
    TQRCountedPtr<TGWCheckboxPart> smooth;
    TGWCheckboxPart::Create(smooth);
    child(smooth, kGWCurveSmoothID, {250, 110, 370, 130});
    TQRCountedPtr<TGWCurvePart> curvePart = Add<TGWCurvePart>({300, 200, 360, 240});
    TQRCountedPtr<THandler> listener = NewHandler();
    curvePart->AddListener(listener.Get());

    EXPECT_EQ(ThrownCode([&] { editor->AttachCurvePart(nullptr); }), kQRErrInternal);
    curvePart->SetCurve(&fCurve);
    editor->AttachCurvePart(curvePart.Get());
    EXPECT_EQ(editor->GetCurve(), &fCurve);
    EXPECT_EQ(editor->GetDisplay(), display.Get());
    EXPECT_EQ(display->GetCurve(), &fCurve);
    EXPECT_EQ(display->GetTool(), static_cast<IGWCurveTool*>(chooser.Get()));
    uint8 on = 0;
    smooth->GetValue(&on, kGWTypeBoolean);
    EXPECT_EQ(on, 1) << "checked: not linear";

    // The chooser's radios stand for the tools; none chosen is moving.
    EXPECT_EQ(chooser->GetTool(), kGWCurveToolMove);
    for (int32 i = 0; i < 4; ++i) {
        const int32 id = int32(radios[i]);
        chooser->SetValue(&id, kGWTypeLong, false, false);
        EXPECT_EQ(chooser->GetTool(), i + 1);
    }

    // 'Smoo' turns the curve linear and back, and the curve part tells its owner.
    listener->messages.clear();
    for (uint8 value : {0, 1}) {
        smooth->SetValue(&value, kGWTypeBoolean, true, true);
        EXPECT_EQ(fCurve.linear, value == 0);
    }
    EXPECT_EQ(listener->messages, (std::vector<int32>{kGWMsgActivated, kGWMsgActivated}));
    // So does an edit on the display.
    display->InsertKeyAt(0.25f);
    EXPECT_EQ(listener->messages.size(), 3u);

    // A linear curve leaves 'Smoo' unchecked.
    fCurve.linear = true;
    editor->AttachCurvePart(curvePart.Get());
    smooth->GetValue(&on, kGWTypeBoolean);
    EXPECT_EQ(on, 0);

    // A 'Tool' that is no tool chooser.
    chooser->RemoveFromParent();
    chooser->Detach();
    TQRCountedPtr<TGWLeafPart> notATool;
    TGWLeafPart::Create(notATool);
    child(notATool, kGWCurveToolID, {250, 0, 370, 100});
    EXPECT_EQ(ThrownCode([&] { editor->AttachCurvePart(curvePart.Get()); }), kQRErrInternal);
    curvePart->RemoveListener(listener.Get());
}

// The thumbnail, drawn by the part into a port of its own size: a part four pixels wide shows
// only its background and frame, with or without a curve; a wider one fills each column from
// the bottom up to the curve, at 30 % transparency over the background.
TEST_F(GWCurvePartTest, TheThumbnailFillsTheAreaUnderTheCurve)
{
    auto draw = [](TGWCurvePart& part, const TQRPoint& size) {
        part.SetBounds({0, 0, size.x, size.y}, false, false);
        TQRCountedPtr<TQROffscreen> offscreen;
        offscreen.Adopt(QRNewOffscreen(size.x, size.y, 32, 0, 0, true, true));
        TQRPortPtr port;
        QRNewOffscreenPort(*offscreen.Get(), port);
        part.Draw(*port.Get(), {0, 0, size.x, size.y});
        std::vector<uint32> pixels;
        for (int32 y = 0; y < size.y; ++y)
            for (int32 x = 0; x < size.x; ++x) {
                TQRRGB48 c;
                port->GetPixel(c, x, y);
                pixels.push_back(uint32(c.red >> 8) << 16 | uint32(c.green >> 8) << 8 | uint32(c.blue >> 8));
            }
        return pixels;
    };
    TQRCountedPtr<TGWCurvePart> bare, shown;
    TGWCurvePart::Create(bare);
    TGWCurvePart::Create(shown);
    MakeCurve(fCurve, {{0, 0.5f}, {1, 0.5f}});
    shown->SetCurve(&fCurve);
    EXPECT_EQ(draw(*shown.Get(), {4, 30}), draw(*bare.Get(), {4, 30}));
    EXPECT_NE(draw(*shown.Get(), {5, 30}), draw(*bare.Get(), {5, 30}));

    const std::vector<uint32> pixels = draw(*shown.Get(), {60, 40});
    const auto at = [&](int32 x, int32 y) { return pixels[size_t(y * 60 + x)]; };
    const uint32 background = SchemeRGB(12), area = SchemeRGB(14);
    uint32 blend = 0;
    for (int32 shift = 0; shift < 24; shift += 8)
        blend |= uint32(std::lround(0.7 * ((area >> shift) & 0xFF) + 0.3 * ((background >> shift) & 0xFF))) << shift;
    // y 0.5 reaches row trunc(0.5 x 36) + 2 = 20.
    EXPECT_EQ(at(30, 19), background);
    EXPECT_TRUE(NearColor(at(30, 21), blend, 3)) << std::hex << at(30, 21) << " " << blend;
    EXPECT_TRUE(NearColor(at(30, 36), blend, 3)) << std::hex << at(30, 36);
    EXPECT_TRUE(NearColor(at(3, 30), blend, 3)) << std::hex << at(3, 30);
    bare->Detach();
    shown->Detach();
}

} // namespace
