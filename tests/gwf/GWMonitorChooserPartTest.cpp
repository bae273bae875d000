// The monitor chooser: clicks that choose, unchoose and make main, the main mark moving to the
// lowest chosen screen, screen 0 when none is left, clicks before the first drawing or beside
// every screen, the typed value, and screen lists that are empty, of no size or too long.
#include "GWContainerTestSupport.h"
#include "GWMonitorChooserPart.h"
#include "GWTypedValue.h"
#include "QRScreenList.h"

#include <gtest/gtest.h>


using namespace GWTest;

namespace {

class GWMonitorChooserPartTest : public TContainerTest {
protected:
    void SetUp() override
    {
        // Two screens side by side, the second larger.
        ASSERT_TRUE(QRShim::QRParseScreens("800x600@0,0;1024x768@800,0", fScreens));
        TContainerTest::SetUp();
        QRScreenList.Clear();
        QREnumerateScreens();
        TGWMonitorChooserPart::New(fChooser);
        fChooser->SetBounds({10, 10, 190, 90}, false, false);
        fWindow->AddChild(fChooser.Get());
    }
    void TearDown() override
    {
        fChooser = nullptr;
        TContainerTest::TearDown();
    }
    TQRPoint Middle(uint32 screen)
    {
        TQRRect r;
        EXPECT_TRUE(fChooser->ScaledScreenRect(screen, r));
        return r.GetCenter();
    }
    uint32 Value()
    {
        int32 value = 0;
        fChooser->GetValue(&value, kGWTypeLong);
        return uint32(value);
    }
    void SetValue(uint32 value, bool notify = false)
    {
        const int32 v = int32(value);
        fChooser->SetValue(&v, kGWTypeLong, true, notify);
    }

    TQRCountedPtr<TGWMonitorChooserPart> fChooser;
};

} // namespace

// Each click changes the word as a user expects: choosing, Shift making main, unchoosing, the
// main mark moving to the lowest chosen screen, and screen 0 when nothing is left chosen.
TEST_F(GWMonitorChooserPartTest, ClicksChooseScreensAndShiftMakesTheMainOne)
{
    DrawWindow();
    ASSERT_EQ(fChooser->GetScreenCount(), 2u);
    struct TCase {
        uint32 before;
        uint32 screen;
        bool shift;
        uint32 after;
    };
    const TCase cases[] = {
        {0x00010001, 1, false, 0x00010003}, {0x00010001, 1, true, 0x00020003}, {0x00010003, 1, true, 0x00020003},
        {0x00020003, 1, false, 0x00010001}, {0x00010003, 0, false, 0x00020002}, {0x00010003, 1, false, 0x00010001},
        {0x00010001, 0, false, 0x00010001}, {0x00020002, 1, false, 0x00010001}, {0x00020002, 0, true, 0x00010003},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.before << " screen " << c.screen << " shift " << c.shift);
        SetValue(c.before);
        EXPECT_EQ(fChooser->TakeClick(Middle(c.screen), c.shift ? 1u << kQRModifierShift : 0), kGWClickTaken);
        EXPECT_EQ(Value(), c.after);
    }
    // Beside every screen: answered, nothing changes.
    SetValue(0x00020003);
    EXPECT_EQ(fChooser->TakeClick({179, 79}, 0), kGWClickTaken);
    EXPECT_EQ(Value(), 0x00020003u);
}

// Before the first drawing the chooser knows no screens; a click then changes nothing. Screens
// added later are not shown.
TEST_F(GWMonitorChooserPartTest, TheScreensAreReadAtTheFirstDrawingOnly)
{
    EXPECT_EQ(fChooser->TakeClick({5, 5}, 0), kGWClickTaken);
    EXPECT_EQ(Value(), TGWMonitorChooserPart::kInitialSelection);
    DrawWindow();
    QRAddScreen({1824, 0, 2400, 400}, false);
    DrawWindow();
    EXPECT_EQ(fChooser->GetScreenCount(), 2u);
    // The layout is 1824 x 768 fitted into 180 x 80.
    TQRRect second;
    ASSERT_TRUE(fChooser->ScaledScreenRect(1, second));
    const float s = std::min(180.0f / 1824.0f, 80.0f / 768.0f);
    EXPECT_EQ(second, (TQRRect{int32(800 * s), 0, int32(1824 * s), int32(768 * s)}));
}

// The value is the selection word; setting it with notify tells the listeners.
TEST_F(GWMonitorChooserPartTest, TheTypedValueIsTheSelectionWord)
{
    TQRCountedPtr<TRecorder> listener;
    listener.Adopt(new TRecorder);
    fChooser->AddListener(listener.Get());
    SetValue(0x00040007, true);
    EXPECT_EQ(Value(), 0x00040007u);
    ASSERT_FALSE(listener->log.empty());
    EXPECT_EQ(listener->log.back().type, kGWMsgActivated);
    fChooser->RemoveListener(listener.Get());
}

// No screens, screens of no size, and more screens than the word holds: nothing is divided by
// zero, and only the first 16 screens are used.
TEST_F(GWMonitorChooserPartTest, EmptyOrOversizedScreenListsAreSafe)
{
    struct TCase {
        int32 count;
        int32 size;
        uint32 used;
    };
    for (const TCase& c : {TCase{0, 0, 0}, TCase{2, 0, 2}, TCase{20, 100, 16}}) {
        SCOPED_TRACE(c.count);
        auto chooser = Add<TGWMonitorChooserPart>(*fWindow.Get(), {10, 100, 190, 180});
        QRScreenList.Clear();
        for (int32 i = 0; i < c.count; ++i)
            QRAddScreen({i * c.size, 0, (i + 1) * c.size, c.size}, i == 0);
        DrawWindow();
        EXPECT_EQ(chooser->GetScreenCount(), c.used);
        chooser->TakeClick({1, 1}, 1u << kQRModifierShift);
        if (c.size == 0) {
            EXPECT_EQ(chooser->GetSelection(), TGWMonitorChooserPart::kInitialSelection);
        }
        TQRRect last;
        if (c.used == 16) {
            ASSERT_TRUE(chooser->ScaledScreenRect(15, last));
            chooser->TakeClick(last.GetCenter(), 0);
            EXPECT_EQ(chooser->GetSelection(), 0x00010001u | 1u << 15);
        }
        chooser->RemoveFromParent();
    }
}
