// Buttons in the test window: scripted presses tracked to their release, sticky toggles, Fire's
// messages, keyboard activation with its flash on the virtual clock, the default ring, the
// shared icons and the icon button's value.
#include "GWButtonTestSupport.h"
#include "GWPartRegistry.h"
#include "GWSolidColorPart.h"
#include "QRScript.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace GWTest;

namespace {

// The messages that the part sent, in order, but for its taking the target.
std::vector<int32> From(const TMessageLog& recorder, TGWLeafPart& part)
{
    std::vector<int32> sent;
    for (size_t i = 0; i < recorder.messages.size(); ++i)
        if (recorder.senders[i] == static_cast<IGWHandler*>(&part) && recorder.messages[i] != kGWMsgBecameTarget)
            sent.push_back(recorder.messages[i]);
    return sent;
}

// A leaf that records the messages it is sent.
class TRecordingPart final : public TGWLeafPart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type == kGWMsgValueUpdate) {
            const TGWTypedValue& value = *static_cast<TGWTypedValue*>(data);
            updates.push_back({value.type, value.longValue});
        }
        return TGWLeafPart::HandleMessage(type, sender, data);
    }
    std::vector<std::pair<TQRFourCC, int32>> updates;
};

// A text button that notes the tick at which each key reaches it.
class TKeyTimedButton final : public TGWTextButtonPart {
public:
    bool HandleKeyDown(TQREvent& event) override
    {
        keyTicks.push_back(QRTickCount());
        return TGWTextButtonPart::HandleKeyDown(event);
    }
    std::vector<uint32> keyTicks;
};

class GWButtonPartTest : public TButtonWindowTest {
protected:
    // How a press goes: released where it started, dragged out and released outside, or
    // dragged out and back in before the release.
    enum TPress { kClick, kOut, kOutAndBack };

    TQRScript PressScript(TGWLeafPart& part, TPress press)
    {
        const TQRPoint in = Screen(part, 8, 8);
        const TQRPoint out = Screen(part, -30, 8);
        TQRScript script = Script().Move(in.x, in.y).Down().Wait(2);
        if (press != kClick)
            script.Move(out.x, out.y).Wait(2);
        if (press == kOutAndBack)
            script.Move(in.x, in.y).Wait(2);
        return script.Up();
    }
    // The press played on the part through the application's event loop.
    void Play(TGWLeafPart& part, TPress press) { RunScript(PressScript(part, press)); }
};

} // namespace

TEST_F(GWButtonPartTest, PressesAreTrackedUntilTheRelease)
{
    struct TCase {
        const char* name;
        TPress press;
        // What the button sends up: the value change's begin, one change each time the pointer
        // crosses the edge, the end, and the activation when released inside.
        std::vector<int32> sent;
    };
    const TCase cases[] = {
        {"click", kClick, {2, 3, 4, 5}},
        {"dragged out and released outside", kOut, {2, 3, 3, 4}},
        {"dragged out and back in", kOutAndBack, {2, 3, 3, 3, 4, 5}},
    };
    auto plain = Add<TGWButtonPart>(*fHolder.Get(), {40, 40, 100, 60});
    auto text = TextButton({40, 80, 140, 100}, "OK");
    for (TGWButtonPart* button : {static_cast<TGWButtonPart*>(plain.Get()), static_cast<TGWButtonPart*>(text.Get())}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(button->GetClassName()) + ", " + c.name);
            fHolder->log.Clear();
            Play(*button, c.press);
            EXPECT_EQ(From(fHolder->log, *button), c.sent);
            EXPECT_FALSE(button->IsHilited());
        }
    }
    // The text button took the target when it was hit.
    EXPECT_EQ(GetCurrentTarget(), static_cast<TGWHandler*>(text.Get()));
}

TEST_F(GWButtonPartTest, StickyButtonsToggleAsTheirFlagsSay)
{
    struct TCase {
        const char* name;
        bool toggleOff;
        TPress press;
        // The value and the activations after each of two presses.
        bool values[2];
        int32 fired[2];
    };
    const TCase cases[] = {
        {"sticks down for good", false, kClick, {true, true}, {1, 1}},
        {"toggles off", true, kClick, {true, false}, {1, 2}},
        {"released outside", true, kOut, {false, false}, {0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = IconButton({40, 40});
        button->SetSticky(true);
        button->SetTogglesOff(c.toggleOff);
        fHolder->log.Clear();
        for (int32 i = 0; i < 2; ++i) {
            Play(*button.Get(), c.press);
            uint8 value = 0;
            button->GetValue(&value, kGWTypeBoolean);
            EXPECT_EQ(value != 0, c.values[i]) << "press " << i + 1;
            const std::vector<int32> sent = From(fHolder->log, *button.Get());
            EXPECT_EQ(std::count(sent.begin(), sent.end(), kGWMsgActivated), c.fired[i]) << "press " << i + 1;
        }
        button->RemoveFromParent();
    }
}

TEST_F(GWButtonPartTest, FireSendsItsMessagesUpAndToTheListeners)
{
    auto plain = TextButton({40, 40, 120, 60}, "Plain");
    auto initiating = TextButton({40, 70, 120, 90}, "Init");
    initiating->SetInitiates(true);
    auto dialog = TextButton<TGWDialogButtonPart>({40, 100, 120, 120}, "Cancel");
    dialog->SetDialogButtonID(7);
    dialog->SetInitiates(true);

    struct TCase {
        TGWButtonPart* button;
        std::vector<int32> up;
        std::vector<int32> listened;
    };
    const TCase cases[] = {
        {plain.Get(), {5}, {5}},
        {initiating.Get(), {126, 5}, {126, 5}},
        // Message 51 climbs the chain only.
        {dialog.Get(), {126, 5, 51}, {126, 5}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.button->GetClassName());
        fHolder->log.Clear();
        fListener->log.Clear();
        c.button->Fire();
        EXPECT_EQ(From(fHolder->log, *c.button), c.up);
        EXPECT_EQ(From(fListener->log, *c.button), c.listened);
    }
    // The dialog button's number is the data of 51.
    EXPECT_EQ(fHolder->log.payloads.back(), 7);

    // A press on the dialog button fires it the same way.
    fHolder->log.Clear();
    Play(*dialog.Get(), kClick);
    EXPECT_EQ(From(fHolder->log, *dialog.Get()), (std::vector<int32>{2, 3, 4, 126, 5, 51}));
}

TEST_F(GWButtonPartTest, ActivationByAnotherHandlerFlashesAndFires)
{
    auto button = TextButton<TGWDialogButtonPart>({40, 40, 120, 60}, "OK");
    button->SetDialogButtonID(1);
    auto dialogoid = NewHandler("dialogoid");

    const uint32 before = QRTickCount();
    EXPECT_FALSE(button->HandleMessage(kGWMsgActivated, dialogoid.Get(), nullptr));
    EXPECT_EQ(QRTickCount() - before, kGWButtonFlashTicks);
    EXPECT_EQ(From(fHolder->log, *button.Get()), (std::vector<int32>{5, 51}));
    // Both came after the flash.
    EXPECT_GE(fHolder->log.ticks.back() - before, kGWButtonFlashTicks);

    // Its own message 5 climbs past it.
    fHolder->log.Clear();
    const uint32 again = QRTickCount();
    EXPECT_FALSE(button->HandleMessage(kGWMsgActivated, button.Get(), nullptr));
    EXPECT_LT(QRTickCount() - again, 2u);
    EXPECT_TRUE(fHolder->log.messages.empty());
}

TEST_F(GWButtonPartTest, ReturnAndSpaceFlashThenFireTheTarget)
{
    auto button = TextButton<TKeyTimedButton>({40, 40, 120, 60}, "OK");
    auto other = TextButton({40, 70, 120, 90}, "Cancel");
    SetCurrentTarget(button.Get());
    DrawWindow();

    struct TCase {
        const char* name;
        const char* key;
        bool enabled;
        bool shown;
        bool fires;
    };
    const TCase cases[] = {
        {"Return", "return", true, true, true},
        {"space", "space", true, true, true},
        {"another key", "a", true, true, false},
        {"Return while disabled", "return", false, true, false},
        {"space while disabled", "space", false, true, false},
        {"Return while hidden", "return", true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        button->SetEnabled(c.enabled);
        button->SetShown(c.shown, false);
        fHolder->log.Clear();
        button->keyTicks.clear();
        // The wait lets the key's character, which follows its key-down, reach the loop.
        RunScript(Script().Key(c.key).Wait(2));
        ASSERT_EQ(button->keyTicks.size(), 1u);
        ASSERT_EQ(From(fHolder->log, *button.Get()), c.fires ? std::vector<int32>{5} : std::vector<int32>{});
        // The activation comes after a flash of 12 ticks on the virtual clock (the tick may
        // turn while the key travels to the button).
        if (c.fires) {
            EXPECT_GE(fHolder->log.ticks.back() - button->keyTicks[0], kGWButtonFlashTicks);
            EXPECT_LE(fHolder->log.ticks.back() - button->keyTicks[0], kGWButtonFlashTicks + 1);
        }
    }
    EXPECT_TRUE(From(fHolder->log, *other.Get()).empty());
}

TEST_F(GWButtonPartTest, TheRingShowsExactlyWhileTheButtonIsTheTarget)
{
    auto first = TextButton({40, 40, 120, 62}, "First");
    auto second = TextButton({40, 70, 120, 92}, "Second");
    DrawWindow();
    struct TStep {
        TGWHandler* target;
        int32 first;
        int32 second;
    };
    const TStep steps[] = {
        {first.Get(), kGWRingShown, kGWRingHidden},
        {second.Get(), kGWRingHidden, kGWRingShown},
        {nullptr, kGWRingHidden, kGWRingHidden},
    };
    for (const TStep& s : steps) {
        SetCurrentTarget(s.target);
        DrawWindow();
        ASSERT_NE(first->GetRing(), nullptr);
        EXPECT_EQ(first->GetRing()->GetCurrentImage(), s.first);
        EXPECT_EQ(second->GetRing()->GetCurrentImage(), s.second);
    }
}

TEST_F(GWButtonPartTest, SkinsFollowTheBounds)
{
    auto button = TextButton({40, 40, 120, 62}, "OK");
    button->LoadSkins();
    TQRRect layout;
    button->GetFace()->GetLayoutRect(layout);
    EXPECT_EQ(layout, (TQRRect{0, 0, 80, 22}));
    button->SetBounds({30, 40, 200, 70}, true, false);
    for (TGWBody* skin : {button->GetFace(), button->GetRing()}) {
        skin->GetLayoutRect(layout);
        EXPECT_EQ(layout, (TQRRect{0, 0, 170, 30}));
    }
    // The title: typed value 'str '.
    TQRString255 title("Apply");
    button->SetValue(&title, kGWTypeString, true, false);
    TQRString255 read;
    button->GetValue(&read, kGWTypeString);
    EXPECT_STREQ(read.Buffer(), "Apply");
    // Drawn at once: nothing is left to draw.
    EXPECT_FALSE(fWindow->GetPlatformWindow()->NeedsUpdate());
}

TEST_F(GWButtonPartTest, ButtonsOfOneIconShareIt)
{
    auto first = IconButton({40, 40});
    auto second = IconButton({70, 40});
    EXPECT_EQ(TGWIconCache::GetCount(), 4u);
    EXPECT_EQ(first->GetIcon(kGWIconOn), second->GetIcon(kGWIconOn));
    ASSERT_NE(first->GetIcon(kGWIconOn), nullptr);
    EXPECT_TRUE(first->GetIcon(kGWIconOn)->IsLoaded());

    // An icon that does not load is not entered.
    first->SetIcon(kGWIconOn, 999, false);
    EXPECT_EQ(first->GetIcon(kGWIconOn), nullptr);
    EXPECT_EQ(TGWIconCache::GetCount(), 4u);

    // The last release frees the icon...
    second->SetIcon(kGWIconOn, 0, false);
    EXPECT_EQ(TGWIconCache::GetCount(), 3u);
    first->SetIcon(kGWIconOff, 0, false);
    EXPECT_EQ(TGWIconCache::GetCount(), 3u);
    second->SetIcon(kGWIconOff, 0, false);
    EXPECT_EQ(TGWIconCache::GetCount(), 2u);
    // ...unless a user asked to keep it.
    first->SetIcon(kGWIconOn, kIconOnID, true);
    first->SetIcon(kGWIconOn, 0, false);
    EXPECT_EQ(TGWIconCache::GetCount(), 3u);

    // The removed parts give their icons back when they go.
    first->RemoveFromParent();
    first = nullptr;
    second->RemoveFromParent();
    second = nullptr;
    EXPECT_EQ(TGWIconCache::GetCount(), 1u);
    TQRColorIcon* kept = TGWIconCache::Take(kIconOnID, false);
    int16 id = 0;
    bool keep = false;
    ASSERT_TRUE(TGWIconCache::Find(kept, id, keep));
    EXPECT_EQ(id, kIconOnID);
    EXPECT_TRUE(keep);
    TGWIconCache::Release(kept);
    EXPECT_EQ(TGWIconCache::GetCount(), 1u);
}

TEST_F(GWButtonPartTest, TheIconValueReachesItsListenersAndItsGroup)
{
    auto button = IconButton({40, 40});
    auto linked = Add<TRecordingPart>(*fWindow.Get(), {80, 40, 100, 60}, 'lnkd');
    auto grouped = Add<TGWLeafPart>(*fWindow.Get(), {110, 40, 130, 60});
    button->GetPartInfo().sendEnable = 1;
    button->GetPartInfo().enableGroup = 3;
    grouped->GetPartInfo().receiveEnable = 1;
    grouped->GetPartInfo().enableGroup = 3;
    TQRArray<TQRFourCC> ids;
    ids.SetGrowth(1);
    ASSERT_TRUE(ids.Append('lnkd'));
    ASSERT_TRUE(button->GetValueListeners().Assign(ids));

    const uint8 off = 0;
    const uint8 on = 1;
    button->SetValue(&off, kGWTypeBoolean, false, true);
    EXPECT_FALSE(grouped->IsEnabled());
    button->SetValue(&on, kGWTypeBoolean, true, true);
    EXPECT_TRUE(grouped->IsEnabled());
    // Without notification only the value changes.
    button->SetValue(&off, kGWTypeBoolean, true, false);
    EXPECT_TRUE(grouped->IsEnabled());
    EXPECT_EQ(linked->updates, (std::vector<std::pair<TQRFourCC, int32>>{{kGWTypeLong, 0}, {kGWTypeLong, 1}}));
    uint8 value = 1;
    button->GetValue(&value, kGWTypeBoolean);
    EXPECT_EQ(value, 0);

    // Detaching drops the listeners it found.
    EXPECT_EQ(button->GetValueListeners().GetMembers().GetCount(), 1u);
    button->Detach();
    EXPECT_EQ(button->GetValueListeners().GetMembers().GetCount(), 0u);
}

TEST_F(GWButtonPartTest, WithoutItsSkinsAButtonStillDrawsItsTitle)
{
    fData.reset();
    auto back = Add<TGWSolidColorPart>(*fHolder.Get(), {0, 0, 200, 100});
    back->SetColor({{0, 0, 0}, 0});
    auto button = TextButton({20, 20, 120, 44}, "Missing");
    DrawWindow();
    ASSERT_NE(button->GetFace(), nullptr);
    EXPECT_EQ(button->GetFace()->GetSliceCount(), 0u);
    EXPECT_EQ(button->GetRing()->GetSliceCount(), 0u);
    int32 lit = 0;
    for (int32 y = 20; y < 44; ++y)
        for (int32 x = 20; x < 120; ++x)
            lit += (PixelAt({x, y}) & 0xFF) > 0x80 ? 1 : 0;
    EXPECT_GT(lit, 10) << "no title was drawn";
}

// A sticky button whose class keeps no value is drawn released again after the click.
TEST_F(GWButtonPartTest, AStickyTextButtonIsNotLeftDrawnPressed)
{
    auto button = TextButton({40, 40, 120, 62}, "Sticky");
    button->SetSticky(true);
    DrawWindow();
    Play(*button.Get(), kClick);
    fWindow->DrawPending();
    EXPECT_EQ(PixelAt({45, 45}), 0x979797u);
}
