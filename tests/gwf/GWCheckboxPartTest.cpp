#include "GWCheckboxPart.h"
#include "GWImageControlTestSupport.h"
#include "GWRadioCluster.h"
#include "GWTestSupport.h"
#include "QRColorScheme.h"

#include "graphics/FontTestSupport.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace GWTest;

namespace {

constexpr int16 kOwnOnImage = 20000;
constexpr uint32 kOwnOnColor = 0x20A040;

// The data file's box images and the interface fonts.
class GWCheckboxTest : public TControlWindowTest {
protected:
    void SetUp() override
    {
        TControlWindowTest::SetUp();
        fData = QROpenDataFile();
        OpenResources({SolidImage(kOwnOnImage, 12, 12, kOwnOnColor)});
        fFonts = std::make_unique<TQRInterfaceFontScope>();
    }
    void TearDown() override
    {
        TControlWindowTest::TearDown();
        fData.reset();
        fFonts.reset();
    }
    template <class T>
    TQRCountedPtr<T> Titled(const TQRRect& bounds, const char* title, TQRFourCC id = 0)
    {
        auto part = Add<T>(*fWindow.Get(), bounds, id);
        part->SetTitle(TQRString255(title));
        return part;
    }
    // A cluster of three radios 'R1  ' to 'R3  ', read back from its own record.
    TQRCountedPtr<TGWRadioCluster> Cluster(const TQRRect& bounds)
    {
        TQRCountedPtr<TGWRadioCluster> made;
        TGWRadioCluster::New(made);
        made->SetBounds(bounds, false, false);
        for (int32 i = 0; i < 3; ++i) {
            TQRCountedPtr<TGWRadioPart> radio;
            TGWRadioPart::New(radio);
            radio->SetID('R1  ' + (i << 24));
            radio->SetTitle(TQRString255(i == 0 ? "First" : i == 1 ? "Second" : "Third"));
            radio->SetBounds({0, 20 * i, bounds.Width(), 20 * i + 18}, false, false);
            made->AddChild(radio.Get());
        }
        TQRTextReader reader(WrittenPart(*made.Get()));
        made->Detach();
        TQRCountedPtr<TGWLeafPart> read;
        TGWPartRegistry::ReadPart(reader.stream, read);
        TQRCountedPtr<TGWRadioCluster> cluster(static_cast<TGWRadioCluster*>(read.Get()));
        fWindow->AddChild(cluster.Get());
        return cluster;
    }
    TGWImageControlPart& Child(TGWRadioCluster& cluster, uint32 index)
    {
        return static_cast<TGWImageControlPart&>(*cluster.GetChildAt(index));
    }

    std::unique_ptr<TQRResourceFile> fData;
    std::unique_ptr<TQRInterfaceFontScope> fFonts;
};

TQRFourCC RadioID(int32 index)
{
    return 'R1  ' + (index << 24);
}

} // namespace

// 'bool' keeps the cursor-over look: on a checkbox from states 2 and 4, on a radio from every
// state but 0 and 1. A plain image control goes to 1 or 0.
TEST_F(GWCheckboxTest, BooleansKeepTheCursorOverLook)
{
    struct TCase {
        int32 start;
        uint8 value;
        int32 checkbox, radio, image;
    };
    const TCase cases[] = {
        {0, 1, 1, 1, 1}, {1, 0, 0, 0, 0}, {2, 1, 4, 4, 1}, {4, 0, 2, 2, 0}, {2, 0, 2, 2, 0}, {3, 0, 0, 2, 0},
        {3, 1, 1, 4, 1}, {5, 0, 0, 2, 0}, {6, 1, 1, 4, 1}, {0, 2, 0, 1, 1},
    };
    auto checkbox = Titled<TGWCheckboxPart>({0, 0, 100, 20}, "Box");
    auto radio = Titled<TGWRadioPart>({0, 30, 100, 50}, "Radio");
    auto image = Add<TGWImageControlPart>(*fWindow.Get(), {0, 60, 12, 72});
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " set " << int32(c.value));
        for (TGWImageControlPart* part : {static_cast<TGWImageControlPart*>(checkbox.Get()),
                                          static_cast<TGWImageControlPart*>(radio.Get()), image.Get()}) {
            part->SetState(c.start);
            part->SetValue(&c.value, kGWTypeBoolean, false, false);
        }
        EXPECT_EQ(checkbox->GetState(), c.checkbox);
        EXPECT_EQ(radio->GetState(), c.radio);
        EXPECT_EQ(image->GetState(), c.image);
    }
    EXPECT_TRUE(checkbox->IsSticky() && checkbox->Toggles());
    EXPECT_TRUE(radio->IsSticky() && !radio->Toggles());
    EXPECT_TRUE(checkbox->IsTargetable() && radio->IsTargetable());
    GWSetNewCheckboxesAreTargets(false);
    GWSetNewRadiosAreTargets(false);
    TQRCountedPtr<TGWCheckboxPart> quiet;
    TGWCheckboxPart::New(quiet);
    TQRCountedPtr<TGWRadioPart> quietRadio;
    TGWRadioPart::New(quietRadio);
    GWSetNewCheckboxesAreTargets(true);
    GWSetNewRadiosAreTargets(true);
    EXPECT_FALSE(quiet->IsTargetable());
    EXPECT_FALSE(quietRadio->IsTargetable());
}

TEST_F(GWCheckboxTest, SpaceTogglesACheckboxAndTheKeyGoesOn)
{
    TQRCountedPtr<TGWCheckboxPart> checkbox;
    TGWCheckboxPart::New(checkbox);
    auto next = NewHandler("next");
    checkbox->SetNextHandler(next.Get());
    TKeyEvent space(' ');
    TKeyEvent letter('a');
    checkbox->HandleKeyDown(space);
    EXPECT_EQ(checkbox->GetState(), kGWStateOn);
    checkbox->HandleKeyDown(letter);
    EXPECT_EQ(checkbox->GetState(), kGWStateOn);
    checkbox->HandleKeyDown(space);
    EXPECT_EQ(checkbox->GetState(), kGWStateOff);
    EXPECT_EQ(next->keyDowns, 3);
    // Notified: message 5 went up each time.
    EXPECT_EQ(std::count(next->messages.begin(), next->messages.end(), kGWMsgActivated), 2);
    checkbox->Detach();
}

// The box sits at the left edge, centred; the clickable area is the part until the title was
// drawn, then the box and the title's width + 5, which a later title does not change.
TEST_F(GWCheckboxTest, TheClickableAreaFollowsTheFirstDrawnTitle)
{
    auto checkbox = Titled<TGWCheckboxPart>({10, 10, 210, 30}, "Remember this");
    TQRRect box;
    checkbox->GetImageBounds(box);
    EXPECT_EQ(box, (TQRRect{0, 4, 12, 16}));
    EXPECT_EQ(checkbox->GetStateImageID(kGWStateOff), kGWCheckboxOffImage);
    EXPECT_EQ(checkbox->GetStateImageID(kGWStateOffHeld), kGWCheckboxOnImage);
    EXPECT_EQ(checkbox->GetStateImage(kGWStateDisabled).GetTransparency(), 0.5f);
    EXPECT_TRUE(checkbox->HitTest({190, 1}));
    DrawWindow();
    const int32 width = checkbox->GetTitleWidth();
    ASSERT_GT(width, 20);
    EXPECT_FALSE(checkbox->HitTest({190, 1}));
    EXPECT_FALSE(checkbox->HitTest({5, 1}));
    EXPECT_TRUE(checkbox->HitTest({5, 5}));
    EXPECT_TRUE(checkbox->HitTest({12 + width + 4, 10}));
    EXPECT_FALSE(checkbox->HitTest({12 + width + 5, 10}));
    checkbox->SetTitle(TQRString255("A much longer title than before"));
    DrawWindow();
    EXPECT_EQ(checkbox->GetTitleWidth(), width);
    // A click on the title toggles.
    fBackEnd->MoveMouse(Screen(*checkbox.Get(), {20, 10}));
    EXPECT_EQ(checkbox->TakeClick({20, 10}, 0), kGWClickTaken);
    EXPECT_EQ(checkbox->GetState(), kGWStateOnHover);
}

// A checkbox writes the leaf's block and its title only; tags of the image control read into
// one stay with the leaf, as they stood.
TEST_F(GWCheckboxTest, ACheckboxRecordHoldsItsTitleAlone)
{
    auto checkbox = Titled<TGWCheckboxPart>({0, 0, 100, 20}, "Keep");
    checkbox->SetSticky(false);
    const std::string text = WrittenPart(*checkbox.Get());
    EXPECT_NE(text.find("Chkb {"), std::string::npos);
    EXPECT_NE(text.find("Titl \"Keep\""), std::string::npos) << text;
    for (const char* tag : {"Unpr", "AUMb", "Stik", "ImgT", "tile"})
        EXPECT_EQ(text.find(tag), std::string::npos) << tag;
    TTree back = ReadPartText("PCls { ClsN \"TGWCheckboxPart\" RClN \"TGWCheckboxPart\" Chkb { Titl \"Two words\" "
                              "Stik 0 Unpr { Imag 7 } } }\r\n");
    auto& copy = static_cast<TGWCheckboxPart&>(*back.Get());
    EXPECT_STREQ(copy.GetTitle().Buffer(), "Two words");
    EXPECT_TRUE(copy.IsSticky());
    EXPECT_STREQ(copy.GetUnknownChunks().Buffer(), "Stik 0\r\nUnpr { Imag 7 }\r\n");
    EXPECT_NE(WrittenPart(copy).find("Stik 0\r\nUnpr { Imag 7 }\r\n"), std::string::npos);
}

// A radio writes the image control's block and its title and image ids; ids read replace the
// default images at their next use.
TEST_F(GWCheckboxTest, ARadioShowsTheImagesItNames)
{
    TTree tree = ReadPartText("PCls { ClsN \"TGWRadioPart\" RClN \"TGWRadioPart\" Rado { PSzT 100,20 Titl \"Own\" "
                              "ImOn 20000 } }\r\n");
    auto& radio = static_cast<TGWRadioPart&>(*tree.Get());
    EXPECT_EQ(radio.GetOnImageID(), kOwnOnImage);
    EXPECT_EQ(radio.GetOffImageID(), kGWRadioOffImage);
    fWindow->AddChild(&radio);
    radio.SetBoolValue(true);
    DrawWindow();
    EXPECT_EQ(PixelOf(radio, {6, 10}), kOwnOnColor);
    EXPECT_EQ(radio.GetStateImageID(kGWStateOnHover), kOwnOnImage);
    EXPECT_EQ(radio.GetStateImageID(kGWStateOffHover), kGWRadioOffImage);
    const std::string text = WrittenPart(radio);
    for (const char* field : {"Unpr {", "AUMb {", "Togl 0", "Titl \"Own\"", "ImOn 20000", "ImOf 10002"})
        EXPECT_NE(text.find(field), std::string::npos) << field;
    fWindow->RemoveChild(&radio);
}

// Radios listed in each other's 'AUMb' follow one another when one is set with notify, and the
// echo of the one turned off ends there.
TEST_F(GWCheckboxTest, LinkedRadiosTurnEachOtherOff)
{
    auto a = Titled<TGWRadioPart>({0, 0, 100, 20}, "A", 'RadA');
    auto b = Titled<TGWRadioPart>({0, 30, 100, 50}, "B", 'RadB');
    auto recorder = Add<TRecorder>(*fWindow.Get(), {200, 0, 210, 10});
    for (auto [part, other] : {std::pair{a.Get(), TQRFourCC('RadB')}, std::pair{b.Get(), TQRFourCC('RadA')}}) {
        TQRArray<TQRFourCC> ids;
        ids.SetGrowth(1);
        ids.Append(other);
        part->GetValueListeners().Assign(ids);
        part->GetPartInfo().sendEnable = true;
    }
    a->SetBoolValue(true);
    EXPECT_EQ(a->GetState(), kGWStateOn);
    recorder->log.clear();
    b->SetBoolValue(true);
    EXPECT_EQ(b->GetState(), kGWStateOn);
    EXPECT_EQ(a->GetState(), kGWStateOff);
    // a's echo leaves b on (true), a turns off (false, and false again), b turns on (true).
    EXPECT_EQ(recorder->Enables(), (std::vector<int32>{1, 0, 0, 1}));

    // Message 15 by hand: 1 or 4 turns an on radio off, anything else keeps it on; an off radio
    // does nothing; the message is never taken.
    struct TCase {
        int32 start;
        int32 value;
        int32 end;
    };
    for (TCase c : {TCase{1, 4, 0}, TCase{4, 1, 2}, TCase{1, 0, 1}, TCase{0, 1, 0}}) {
        a->SetState(c.start);
        TGWTypedValue value = TGWTypedValue::Long(c.value);
        EXPECT_FALSE(a->HandleMessage(kGWMsgValueUpdate, b.Get(), &value));
        EXPECT_EQ(a->GetState(), c.end) << c.start << " told " << c.value;
    }
}

TEST_F(GWCheckboxTest, AClusterKeepsOneRadioOn)
{
    auto cluster = Cluster({20, 20, 160, 80});
    EXPECT_EQ(cluster->GetChosenID(), int32(RadioID(0)));
    int32 chosen = 0;
    cluster->GetValue(&chosen, kGWTypeLong);
    EXPECT_EQ(chosen, int32(RadioID(0)));
    EXPECT_TRUE(Child(*cluster.Get(), 0).GetBoolValue());
    EXPECT_TRUE(cluster->IsTargetable());
    TQRCountedPtr<TRecorder> listener;
    listener.Adopt(new TRecorder);
    cluster->AddListener(listener.Get());

    // Space moves the choice along and wraps.
    TKeyEvent space(' ');
    for (int32 expected : {1, 2, 0}) {
        EXPECT_TRUE(cluster->HandleKeyDown(space));
        EXPECT_EQ(cluster->GetChosenID(), int32(RadioID(expected)));
        for (uint32 i = 0; i < 3; ++i)
            EXPECT_EQ(Child(*cluster.Get(), i).GetBoolValue(), int32(i) == expected) << i;
    }
    EXPECT_EQ(listener->Types(), (std::vector<int32>{kGWMsgActivated, kGWMsgActivated, kGWMsgActivated}));

    // A click on the chosen radio changes nothing; one on another chooses it, once.
    listener->log.clear();
    TGWImageControlPart& first = Child(*cluster.Get(), 0);
    fBackEnd->MoveMouse(Screen(first, {6, 9}));
    first.TakeClick({6, 9}, 0);
    EXPECT_TRUE(listener->log.empty());
    TGWImageControlPart& third = Child(*cluster.Get(), 2);
    fBackEnd->MoveMouse(Screen(third, {6, 9}));
    third.TakeClick({6, 9}, 0);
    EXPECT_EQ(cluster->GetChosenID(), int32(RadioID(2)));
    EXPECT_FALSE(first.GetBoolValue());
    EXPECT_EQ(listener->Types(), std::vector<int32>{kGWMsgActivated});

    // 'in32' without notify chooses quietly; an id no child has changes nothing.
    listener->log.clear();
    int32 id = int32(RadioID(1));
    cluster->SetValue(&id, kGWTypeLong, true, false);
    EXPECT_EQ(cluster->GetChosenID(), id);
    EXPECT_FALSE(third.GetBoolValue());
    EXPECT_TRUE(listener->log.empty());
    id = 'none';
    cluster->SetValue(&id, kGWTypeLong, true, true);
    EXPECT_EQ(cluster->GetChosenID(), int32(RadioID(1)));

    // Space passes over a radio that is disabled.
    Child(*cluster.Get(), 2).SetEnabled(false);
    cluster->HandleKeyDown(space);
    EXPECT_EQ(cluster->GetChosenID(), int32(RadioID(0)));
    cluster->RemoveListener(listener.Get());

    // Without children nothing is chosen.
    TQRCountedPtr<TGWRadioCluster> none;
    TGWRadioCluster::New(none);
    TTree empty = ReadPartText(WrittenPart(*none.Get()));
    EXPECT_EQ(static_cast<TGWRadioCluster&>(*empty.Get()).GetChosenID(), -1);
}
