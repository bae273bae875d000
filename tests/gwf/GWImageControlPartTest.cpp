/*
 * Drives an image control, and its variant with overlays, through clicks, scripted presses, typed
 * values, cursor tracking, drawing and its text record. The fixture gives the seven states solid
 * images of different colours, so a single pixel tells which state's look is on the screen. What
 * the control sends is caught in two places: a listener added to the control, and a recorder in
 * the same window which the control finds by id as a value listener. State numbers used as table
 * entries index the same seven states throughout, so reordering the states would invalidate the
 * tables as well as the colours.
 */
#include "GWImageControlPart.h"
#include "GWImageControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GWTest;

namespace {

// A colour for each state's image, ids 1 to 7.
constexpr uint32 kStateColor[kGWStateCount] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080};
// The part texts below name this image by its number, as "HitT 20", so a change here has to be
// made there too. It lies outside 1 to 7, which the state images take.
constexpr int16 kHitImage = 20;
constexpr int16 kOverlayDot = 21;
constexpr TQRFourCC kMemberID = 'Memb';
// Both points are local to the control. This one is in the 8 x 8 image but on the clear half of
// kHitImage, which is opaque for x 0 to 3, so the hit test uses points of its own.
constexpr TQRPoint kInside = {4, 4};
// Beyond the control's 8 x 8 bounds: with the control at (20, 20) this is (60, 60) in the window,
// still clear of the recorder at (300, 200).
constexpr TQRPoint kOutside = {40, 40};

// Offset by one because image id 0 means no image in the expectations: state 0 has image 1, state
// 6 has image 7.
int16 ImageOf(int32 state)
{
    return int16(state + 1);
}

// Order matters in the set-up: the base class makes the window before the recorder is added to it,
// and the images are opened before a test draws or clicks a control.
class GWImageControlTest : public TControlWindowTest {
protected:
    void SetUp() override
    {
        TControlWindowTest::SetUp();
        std::vector<QRResourceTest::TRaw> images;
        for (int32 state = 0; state < kGWStateCount; ++state)
            images.push_back(SolidImage(ImageOf(state), 8, 8, kStateColor[state]));
        // Opaque on its left half only.
        images.push_back(TestImage(kHitImage, 8, 8, [](int32 x, int32) { return x < 4 ? 0xFF000000u : 0u; }));
        // Clear but for a blue dot at (1, 1).
        images.push_back(
            TestImage(kOverlayDot, 4, 4, [](int32 x, int32 y) { return x == 1 && y == 1 ? 0xFF0000FFu : 0u; }));
        OpenResources(images);
        // The id is what connects this part to the controls: Control() puts the same id in their
        // value listener lists. It stands well away from the control, so neither drawing nor
        // tracking there touches it.
        fMember = Add<TRecorder>(*fWindow.Get(), {300, 200, 310, 210}, kMemberID);
    }

    // An 8 x 8 control at (20, 20) showing a state of its own in each state. The disabled
    // image comes first, so that it keeps transparency 0.
    template <class T = TGWImageControlPart>
    TQRCountedPtr<T> Control()
    {
        // The bounds have the size of the images, so without tiling one image fills the control
        // and kInside shows the state's plain colour.
        auto control = Add<T>(*fWindow.Get(), {20, 20, 28, 28});
        for (int32 state = kGWStateCount - 1; state >= 0; --state)
            control->SetStateImageID(state, ImageOf(state));
        // Value listeners are given as ids, not as pointers. With fMember's id in the list, value
        // and enable messages end up in fMember's log.
        TQRArray<TQRFourCC> ids;
        ids.SetGrowth(1);
        EXPECT_TRUE(ids.Append(kMemberID));
        EXPECT_TRUE(control->GetValueListeners().Assign(ids));
        return control;
    }
    // Kept apart from fMember so that a test can tell what goes to listeners from what goes to
    // value listeners. The tests that call this remove the listener again at their end.
    TQRCountedPtr<TRecorder> Listener(TGWImageControlPart& control)
    {
        TQRCountedPtr<TRecorder> listener;
        listener.Adopt(new TRecorder);
        control.AddListener(listener.Get());
        return listener;
    }

    // Its log holds what value listeners are sent. In the values test it is added as an ordinary
    // listener too, and then records both kinds of message.
    TQRCountedPtr<TRecorder> fMember;
};

} // namespace

// Sticky, toggles and send-double-click-message against the start state, where the button
// comes up and the click count: the new state, the message sent, and value listeners never
// told of a click.
TEST_F(GWImageControlTest, ClicksFlipStickOrSpringBack)
{
    // The press is at kInside in every case; inside says where the pointer is when the button
    // comes up.
    struct TCase {
        bool sticky, toggles, sdcm;
        int32 start;
        bool inside;
        int16 clicks;
        int32 end;
        int32 message;  // 0: none
    };
    // States: 0 off, 1 on, 2 and 4 the cursor-over looks of off and on, 5 and 3 their held looks,
    // 6 disabled. A sticky toggle released inside ends in a cursor-over look, since the pointer
    // rests there: 0 goes to 4, and 1 to 2. Without toggles an on control stays on and sends
    // nothing. Not sticky, it returns to its start but still sends its message. With sdcm a second
    // click flips the control even when released outside: 0 goes to 4 with the double-click
    // message.
    const TCase cases[] = {
        {true, true, false, 0, true, 1, 4, kGWMsgActivated},    {true, true, false, 4, true, 1, 2, kGWMsgActivated},
        {true, true, false, 2, true, 1, 4, kGWMsgActivated},    {true, true, false, 1, true, 1, 2, kGWMsgActivated},
        {true, false, false, 1, true, 1, 1, 0},                 {true, false, false, 4, true, 1, 4, 0},
        {true, false, false, 0, true, 1, 4, kGWMsgActivated},   {false, true, false, 0, true, 1, 0, kGWMsgActivated},
        {false, false, false, 1, true, 1, 1, kGWMsgActivated},  {true, true, false, 0, false, 1, 0, 0},
        {true, true, false, 0, false, 2, 0, 0},                 {true, true, true, 0, false, 2, 4, kGWMsgDoubleClick},
        {true, true, true, 0, true, 1, 4, kGWMsgActivated},     {true, true, true, 1, true, 2, 2, kGWMsgDoubleClick},
        {true, true, false, 0, true, 2, 4, kGWMsgActivated},    {true, false, true, 1, false, 2, 1, 0},
    };
    auto control = Control();
    auto listener = Listener(*control.Get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "sticky " << c.sticky << " toggles " << c.toggles << " sdcm " << c.sdcm
                                        << " from " << c.start << (c.inside ? " inside" : " outside") << " clicks "
                                        << c.clicks);
        control->SetSticky(c.sticky);
        control->SetToggles(c.toggles);
        control->SetSendsDoubleClick(c.sdcm);
        control->SetState(c.start);
        // Cleared after the state is set, so that the logs hold what the click sends and nothing
        // from preparing the case.
        listener->log.clear();
        fMember->log.clear();
        // The press point goes to TakeClick as an argument, so the mouse position set beforehand
        // decides where the release falls.
        fBackEnd->MoveMouse(Screen(*control.Get(), c.inside ? kInside : kOutside));
        EXPECT_EQ(control->TakeClick(kInside, Clicks(c.clicks)), kGWClickTaken);
        EXPECT_EQ(control->GetState(), c.end);
        // The two tracking messages come even when the click changes nothing; the message of the
        // click, if there is one, follows the end of tracking.
        std::vector<int32> expected = {kGWMsgControlTrackBegins, kGWMsgControlTrackEnds};
        if (c.message)
            expected.push_back(c.message);
        EXPECT_EQ(listener->Types(true), expected);
        EXPECT_TRUE(fMember->log.empty());
    }
    // Where the image is not hit, and without a window, the click is not taken.
    control->SetStateImageID(kGWStateOff, kHitImage);
    control->SetState(kGWStateOff);
    // The hit image is opaque for x below 4: (6, 4) falls on its clear half although it is within
    // the bounds, (2, 4) on the opaque half.
    EXPECT_EQ(control->TakeClick({6, 4}, 0), kGWClickNotTaken);
    EXPECT_EQ(control->TakeClick({2, 4}, 0), kGWClickTaken);
    TQRCountedPtr<TGWImageControlPart> alone;
    TGWImageControlPart::New(alone);
    // Bounds and an image are given so that the missing window is what decides the result.
    alone->SetBounds({0, 0, 8, 8}, false, false);
    alone->SetStateImageID(kGWStateOff, ImageOf(kGWStateOff));
    EXPECT_EQ(alone->TakeClick(kInside, 0), kGWClickNotTaken);
    control->RemoveListener(listener.Get());
}

// The tracking loop on the scripted timeline: the held look while the pointer is on the control,
// the stored look when it leaves, the broadcasts of every poll, and the release deciding.
TEST_F(GWImageControlTest, APressShowsTheHeldLookUntilItLeaves)
{
    auto control = Control();
    auto listener = Listener(*control.Get());
    DrawWindow();
    const TQRPoint on = Screen(*control.Get(), kInside);
    const TQRPoint off = Screen(*control.Get(), kOutside);
    // The wait comes before the probe, so the look is read after the previous pointer step has
    // been handled and before the next one moves on.
    auto probe = [&](TQRScript& s, int32 state) -> TQRScript& { return s.Wait(2).Probe(on.x, on.y, kStateColor[state]); };
    TQRScript held;
    probe(held, kGWStateOffHeld).Move(off.x, off.y);
    probe(held, kGWStateOff).Move(on.x, on.y);
    probe(held, kGWStateOffHeld).Up();
    // The last step before the release brings the pointer back onto the control, so the press
    // counts although it left in between: off becomes on, in its cursor-over look.
    EXPECT_EQ(TrackWithScript(*control.Get(), kInside, held), kGWClickTaken);
    EXPECT_EQ(control->GetState(), kGWStateOnHover);
    // The held image stays on the screen until the next drawing.
    EXPECT_EQ(PixelOf(*control.Get(), kInside), kStateColor[kGWStateOffHeld]);
    DrawWindow();
    EXPECT_EQ(PixelOf(*control.Get(), kInside), kStateColor[kGWStateOnHover]);
    std::vector<int32> types = listener->Types(true);
    // The checks below read the last two entries and skip the first, so a short log has to stop
    // the test here.
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types.front(), kGWMsgControlTrackBegins);
    EXPECT_EQ(types[types.size() - 2], kGWMsgControlTrackEnds);
    EXPECT_EQ(types.back(), kGWMsgActivated);
    std::vector<int32> polls;
    // Leaves out the begin message at the front and the end and activated messages at the back.
    // Runs of one type are folded into one, because the number of polls between two pointer steps
    // is not fixed: inside, inside, outside, inside becomes inside, outside, inside.
    for (size_t i = 1; i + 2 < types.size(); ++i)
        if (polls.empty() || polls.back() != types[i])
            polls.push_back(types[i]);
    EXPECT_EQ(polls, (std::vector<int32>{kGWMsgControlTrackInside, kGWMsgControlTrackOutside, kGWMsgControlTrackInside}));

    // Held on an on control, dragged out and released there: nothing changes, nothing is sent.
    control->SetState(kGWStateOn);
    DrawWindow();
    listener->log.clear();
    TQRScript out;
    probe(out, kGWStateOnHeld).Move(off.x, off.y);
    probe(out, kGWStateOn).Up();
    EXPECT_EQ(TrackWithScript(*control.Get(), kInside, out), kGWClickTaken);
    EXPECT_EQ(control->GetState(), kGWStateOn);
    // Called without true, Types leaves out the tracking messages, which this press did send; an
    // empty result means no activation.
    EXPECT_EQ(listener->Types(), std::vector<int32>{});
    control->RemoveListener(listener.Get());
}

TEST_F(GWImageControlTest, TheHeldLookIsShownWithoutChangingTheState)
{
    // Indexed by the stored state. Off and its cursor-over look (0 and 2) show 5, on and its
    // cursor-over look (1 and 4) show 3; the held states and disabled show themselves.
    const int32 held[kGWStateCount] = {5, 3, 5, 3, 3, 5, 6};
    auto control = Control();
    for (int32 state = 0; state < kGWStateCount; ++state) {
        control->SetState(state);
        DrawWindow();
        control->ShowPressed(fWindow->GetPlatformWindow(), true);
        EXPECT_EQ(PixelOf(*control.Get(), kInside), kStateColor[held[state]]) << state;
        EXPECT_EQ(control->GetState(), state);
        // Ending the press has to bring back the stored state's image, without a drawing of the
        // window in between.
        control->ShowPressed(fWindow->GetPlatformWindow(), false);
        EXPECT_EQ(PixelOf(*control.Get(), kInside), kStateColor[state]) << state;
    }
}

// The typed values, the range rule, what a change sends and the enable group's transitions.
TEST_F(GWImageControlTest, ValuesSetTheStateAndTheEnableGroupFollows)
{
    struct TCase {
        int32 start;
        TQRFourCC type;
        int32 value;
        int32 end;
        int32 enable;  // -1: none sent
    };
    // A long outside 0 to 6 gives state 0, as 7 and -1 do. The enable message depends on whether
    // the state is 1 or 4: entering that pair sends 1 (0 to 4), leaving it sends 0 (1 to 2), and a
    // move within it (4 to 1) or wholly outside it (0 to 5, 6 to 3) sends none. The held look 3 is
    // outside the pair, so 3 to 1 sends 1.
    const TCase cases[] = {
        {1, kGWTypeLong, 7, 0, 0},       {1, kGWTypeLong, -1, 0, 0},     {2, kGWTypeBoolean, 1, 1, 1},
        {0, kGWTypeShort, 1, 1, 1},      {4, kGWTypeLong, 1, 1, -1},     {1, kGWTypeLong, 4, 4, -1},
        {0, kGWTypeLong, 4, 4, 1},       {3, kGWTypeLong, 1, 1, 1},      {0, kGWTypeLong, 2, 2, -1},
        {2, kGWTypeLong, 0, 0, -1},      {4, kGWTypeLong, 0, 0, 0},      {1, kGWTypeLong, 2, 2, 0},
        {4, kGWTypeBoolean, 0, 0, 0},    {0, kGWTypeLong, 5, 5, -1},     {2, kGWTypeLong, 6, 6, -1},
        {6, kGWTypeLong, 3, 3, -1},
    };
    auto control = Control();
    control->GetPartInfo().sendEnable = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " set to " << c.value);
        control->SetState(c.start);
        fMember->log.clear();
        // SetValue reads through an untyped pointer, so the value must be stored in the width its
        // type names; a pointer to the int32 would not do for a boolean or a short.
        const uint8 byte = uint8(c.value);
        const int16 shortValue = int16(c.value);
        const void* value = c.type == kGWTypeBoolean ? static_cast<const void*>(&byte)
                            : c.type == kGWTypeShort ? static_cast<const void*>(&shortValue)
                                                     : static_cast<const void*>(&c.value);
        control->SetValue(value, c.type, false, false);
        EXPECT_EQ(control->GetState(), c.end);
        EXPECT_EQ(fMember->Enables(), c.enable < 0 ? std::vector<int32>{} : std::vector<int32>{c.enable});
    }

    // The same state again: nothing sent, nothing redrawn. Another type: nothing at all.
    control->SetState(kGWStateOn);
    fWindow->invalidated.clear();
    fMember->log.clear();
    auto listener = Listener(*control.Get());
    control->SetValue(kGWStateOn, true, true);
    const float real = 1;
    control->SetValue(&real, kGWTypeFloat, true, true);
    EXPECT_TRUE(fWindow->invalidated.empty());
    EXPECT_TRUE(fMember->log.empty());
    EXPECT_TRUE(listener->log.empty());

    // With notify: message 5 up and to the listeners, then 15 {'in32', state} to each value
    // listener; with redraw the part is invalidated.
    control->GetPartInfo().sendEnable = false;
    // With enable messages off and fMember now in both roles, its log should hold exactly two
    // entries, and their order shows that the activation comes before the value update.
    control->AddListener(fMember.Get());
    control->SetValue(kGWStateOnHover, true, true);
    EXPECT_FALSE(fWindow->invalidated.empty());
    ASSERT_EQ(fMember->log.size(), 2u);
    EXPECT_EQ(fMember->log[0].type, kGWMsgActivated);
    EXPECT_EQ(fMember->log[1].type, kGWMsgValueUpdate);
    EXPECT_EQ(fMember->log[1].value, kGWStateOnHover);
    // The plain listener gets the activation but no value update, which goes to value listeners.
    EXPECT_EQ(listener->Types(), std::vector<int32>{kGWMsgActivated});
    EXPECT_EQ(control->GetIntValue(), kGWStateOnHover);
    EXPECT_TRUE(control->GetBoolValue());
    int16 shortState = 0;
    control->GetValue(&shortState, kGWTypeShort);
    EXPECT_EQ(shortState, kGWStateOnHover);
    control->RemoveListener(listener.Get());
    control->RemoveListener(fMember.Get());
}

// Resting on the image gives off and on their cursor-over looks, leaving takes them back,
// quietly; other states stay. The application's hover tracking drives both.
TEST_F(GWImageControlTest, TheCursorOverLookComesAndGoes)
{
    // Expected state after the cursor rests on the image, by starting state: 0 becomes 2 and 1
    // becomes 4, while held and disabled stay as they are.
    const int32 over[kGWStateCount] = {2, 4, 2, 3, 4, 5, 6};
    // Expected state after the cursor leaves: the reverse, 2 back to 0 and 4 back to 1.
    const int32 left[kGWStateCount] = {0, 1, 0, 3, 1, 5, 6};
    auto control = Control();
    auto listener = Listener(*control.Get());
    for (int32 state = 0; state < kGWStateCount; ++state) {
        control->SetState(state);
        control->ResetCursor(true, kInside, 0);
        EXPECT_EQ(control->GetState(), over[state]);
        control->SetState(state);
        control->CursorLeftImage(0);
        EXPECT_EQ(control->GetState(), left[state]);
    }
    EXPECT_TRUE(listener->log.empty());
    EXPECT_TRUE(fMember->log.empty());

    control->SetState(kGWStateOff);
    TQRPoint point = kInside;
    // TrackCursor is given the window and a point in the window's coordinates: local (4, 4)
    // becomes (24, 24). The second point, (200, 150), lies on neither the control nor the
    // recorder.
    control->LocalToRootPoint(point);
    TGWLeafPart::TrackCursor(fWindow.Get(), point, 0);
    EXPECT_EQ(control->GetState(), kGWStateOffHover);
    TGWLeafPart::TrackCursor(fWindow.Get(), {200, 150}, 0);
    EXPECT_EQ(control->GetState(), kGWStateOff);
    control->RemoveListener(listener.Get());
}

// What a state lacks after reading comes from another; only the filled disabled image is
// dimmed.
TEST_F(GWImageControlTest, MissingStateImagesComeFromTheOthers)
{
    auto read = [](const std::string& fields) {
        return ReadPartText("PCls { ClsN \"TGWImageControlPart\" RClN \"TGWImageControlPart\" ImgB { " + fields +
                            " } }\r\n");
    };
    TTree only = read("Unpr { Imag 1 HitT 20 }");
    auto& a = static_cast<TGWImageControlPart&>(*only.Get());
    for (int32 state = 0; state < kGWStateCount; ++state) {
        EXPECT_EQ(a.GetStateImageID(state), 1) << state;
        // The off state's hit image passes to states 1 to 4, but not to the held look of off or to
        // disabled, which stay at 0.
        const bool withHit = state != kGWStateOffHeld && state != kGWStateDisabled;
        EXPECT_EQ(a.GetStateHitImageID(state), withHit ? kHitImage : 0) << state;
    }
    EXPECT_EQ(a.GetStateImage(kGWStateDisabled).GetTransparency(), 0.5f);
    EXPECT_EQ(a.GetImageID(), 1);

    TTree given = read("Unpr { Imag 1 } Prsd { Imag 2 } Disa { Imag 7 Trns 0.25 }");
    auto& b = static_cast<TGWImageControlPart&>(*given.Get());
    // States 2 and 3 fall back to image 1 of off, states 4 and 5 to image 2 of on. Disabled
    // brought its own image 7, so its transparency stays 0.25 instead of becoming 0.5.
    const int16 ids[kGWStateCount] = {1, 2, 1, 1, 2, 2, 7};
    for (int32 state = 0; state < kGWStateCount; ++state)
        EXPECT_EQ(b.GetStateImageID(state), ids[state]) << state;
    EXPECT_EQ(b.GetStateImage(kGWStateDisabled).GetTransparency(), 0.25f);
}

// Images are written always, 'AUMb' always, the flags only when not the defaults, and the
// image part's tile and colour when set, so that a tiled control reloads tiled.
TEST_F(GWImageControlTest, ItsRecordRoundTrips)
{
    TQRCountedPtr<TGWImageControlPart> plain;
    TGWImageControlPart::New(plain);
    const std::string text = WrittenPart(*plain.Get());
    size_t at = text.find("PVrs 0");
    ASSERT_NE(at, std::string::npos);
    // Each search starts at the previous match, so the tags must also appear in this order; a
    // missing one makes the searches after it fail too.
    for (const char* tag : {"Unpr {", "MOvr {", "UPHl {", "Prsd {", "PMOv {", "PHil {", "Disa {", "AUMb {"}) {
        size_t next = text.find(tag, at);
        EXPECT_NE(next, std::string::npos) << tag;
        at = next;
    }
    for (const char* tag : {"Stik", "Togl", "SDCM", "tile", "gcol", "ImgT"})
        EXPECT_EQ(text.find(tag), std::string::npos) << tag;

    // The flags are set to the opposite of their defaults, since a default is left out of the
    // record and reading it back would prove nothing.
    auto control = Control();
    control->SetSticky(false);
    control->SetToggles(false);
    control->SetSendsDoubleClick(true);
    control->SetTile(true);
    control->SetColor({1, 2, 3});
    const std::string full = WrittenPart(*control.Get());
    for (const char* field : {"Stik 0", "Togl 0", "SDCM 1", "tile 1", "gcol {", "UMID"})
        EXPECT_NE(full.find(field), std::string::npos) << field;
    TTree back = ReadPartText(full);
    auto& copy = static_cast<TGWImageControlPart&>(*back.Get());
    EXPECT_FALSE(copy.IsSticky());
    EXPECT_FALSE(copy.Toggles());
    EXPECT_TRUE(copy.SendsDoubleClick());
    EXPECT_TRUE(copy.IsTiled());
    EXPECT_EQ(copy.GetColorRef(), (TQRRGB48{1, 2, 3}));
    for (int32 state = 0; state < kGWStateCount; ++state)
        EXPECT_EQ(copy.GetStateImageID(state), ImageOf(state));
    // The copy was read, so it writes format version 1.
    std::string expected = full;
    // The digit stands five characters after the start of the match, behind "PVrs" and a space.
    // The rest of the text has to agree character for character.
    expected[expected.find("PVrs 0") + 5] = '1';
    EXPECT_EQ(WrittenPart(copy), expected);
}

// Overlay 4 of the on state fills states 4 and 5, overlay 3 of off fills 2, 3 and 6. Hit image 20
// stays with overlay 0, where the plain images would hand it on.
TEST_F(GWImageControlTest, OverlaysTakeTheSameDefaultsWithoutHitImages)
{
    TTree tree = ReadPartText("PCls { ClsN \"TGWOverlayImageControlPart\" RClN \"TGWOverlayImageControlPart\" ImgO { "
                              "Unpr { Imag 1 } UnpO { Imag 3 HitT 20 } PrsO { Imag 4 } } }\r\n");
    auto& control = static_cast<TGWOverlayImageControlPart&>(*tree.Get());
    const int16 ids[kGWStateCount] = {3, 4, 3, 3, 4, 4, 3};
    for (int32 state = 0; state < kGWStateCount; ++state) {
        EXPECT_EQ(control.GetOverlay(state).GetImageID(), ids[state]) << state;
        if (state != kGWStateOff) {
            EXPECT_EQ(control.GetOverlay(state).GetHitImageID(), 0) << state;
        }
    }
    EXPECT_EQ(control.GetOverlay(kGWStateDisabled).GetTransparency(), 0.5f);
}

// Each overlay is written when reading would not give it back, and whenever its id is not
// overlay 0's, as the files always had it.
TEST_F(GWImageControlTest, OverlaysAreWrittenSoThatTheyReadBack)
{
    struct TCase {
        int16 ids[kGWStateCount];
        float disabledTransparency;
        const char* written;  // the overlay tags after 'UnpO'
    };
    // In the first case PMOO and PHiO would be filled from PrsO anyway, but are written because 4
    // differs from overlay 0's id 3. In the second, state 4 has id 3 like overlay 0, yet must be
    // written or reading would fill it with 4. In the fourth the ids all agree, but a disabled
    // transparency of 0 would read back as 0.5, so DisO is needed.
    const TCase cases[] = {
        {{3, 4, 3, 3, 4, 4, 3}, 0.5f, "PrsO PMOO PHiO"},
        {{3, 4, 3, 3, 3, 4, 3}, 0.5f, "PrsO PMOO PHiO"},
        {{3, 3, 3, 3, 3, 3, 3}, 0.5f, ""},
        {{3, 3, 3, 3, 3, 3, 3}, 0.0f, "DisO"},
        {{3, 3, 5, 3, 3, 3, 6}, 0.5f, "MOvO DisO"},
    };
    for (const TCase& c : cases) {
        TQRCountedPtr<TGWOverlayImageControlPart> control;
        TGWOverlayImageControlPart::New(control);
        for (int32 state = 0; state < kGWStateCount; ++state)
            control->GetOverlay(state).SetImage(c.ids[state]);
        control->GetOverlay(kGWStateDisabled).SetTransparency(c.disabledTransparency);
        const std::string text = WrittenPart(*control.Get());
        // Tags are looked for in a fixed order from the start of the text, so the joined string
        // tells which are present, not how the record orders them.
        std::vector<std::string> tags;
        for (const char* tag : {"MOvO {", "UPHO {", "PrsO {", "PMOO {", "PHiO {", "DisO {"})
            if (text.find(tag) != std::string::npos)
                tags.push_back(std::string(tag, 4));
        std::string written;
        for (const std::string& tag : tags)
            written.append(written.empty() ? "" : " ").append(tag);
        EXPECT_EQ(written, c.written) << text;
        TTree back = ReadPartText(text);
        auto& copy = static_cast<TGWOverlayImageControlPart&>(*back.Get());
        for (int32 state = 0; state < kGWStateCount; ++state)
            EXPECT_EQ(copy.GetOverlay(state).GetImageID(), c.ids[state]) << written << " state " << state;
        EXPECT_EQ(copy.GetOverlay(kGWStateDisabled).GetTransparency(), c.disabledTransparency);
    }
}

// The first overlay is a solid 8 x 8 image that hides the state's image completely, so a pixel in
// its colour proves that it was drawn on top. The tiled part uses the mostly clear dot, which lets
// the image below be checked as well.
TEST_F(GWImageControlTest, TheOverlayOfTheStateIsDrawnOverItsImage)
{
    auto control = Control<TGWOverlayImageControlPart>();
    control->GetOverlay(kGWStateOffHover).SetImage(ImageOf(kGWStateOffHeld));
    control->SetState(kGWStateOffHover);
    DrawWindow();
    EXPECT_EQ(PixelOf(*control.Get(), kInside), kStateColor[kGWStateOffHeld]);
    // A state without an overlay shows its image alone.
    control->SetState(kGWStateOff);
    DrawWindow();
    EXPECT_EQ(PixelOf(*control.Get(), kInside), kStateColor[kGWStateOff]);
    control->GetOverlay(kGWStateOn).SetImage(kOverlayDot);

    // Tiled: the overlay repeats at its own size over the area drawn.
    control->SetBounds({20, 20, 36, 36}, false, false);
    // The area is now 16 x 16. The 4 x 4 overlay puts its dot wherever x and y both leave 1 when
    // divided by 4, so (5, 1) has one; repeating at the image's step of 8 would miss it. (2, 2)
    // and (10, 10) leave 2 and show the image through the clear part.
    control->SetTile(true);
    control->SetState(kGWStateOn);
    DrawWindow();
    for (TQRPoint p : {TQRPoint{1, 1}, {5, 1}, {9, 13}, {13, 13}})
        EXPECT_EQ(PixelOf(*control.Get(), p), 0x0000FFu) << p.x << "," << p.y;
    EXPECT_EQ(PixelOf(*control.Get(), {2, 2}), kStateColor[kGWStateOn]);
    EXPECT_EQ(PixelOf(*control.Get(), {10, 10}), kStateColor[kGWStateOn]);
}
