// The colour part's values, notifications and record, the colour gradient's stops and its
// drawing without an offscreen, and the palette press where nothing can show the palette.
#include "GWColorGradientPart.h"
#include "GWColorPartsTestSupport.h"
#include "GWPartStreamSupport.h"
#include "QRColorScheme.h"
#include "QRSoftPort.h"

#include "manifest/DataFileFixture.h"
#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace GWTest;

namespace {

class GWColorPartTest : public TRegistryTest {
protected:
    TQRCountedPtr<TGWColorPart> Part()
    {
        TQRCountedPtr<TGWColorPart> part;
        TGWColorPart::New(part);
        part->SetBounds({0, 0, 60, 20}, false, false);
        return part;
    }
};

struct TFloatCase {
    float in[3];
    TQRRGB48 stored;
};

// Channels are truncated, and what has no channel (outside 0..1, NaN) is clamped first.
TEST_F(GWColorPartTest, FloatColoursBecomeChannelsAndReadBackDividedByWhite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const TFloatCase cases[] = {
        {{1.0f, 0.5f, 0.0f}, {65535, 32767, 0}},
        {{-0.5f, 2.0f, nan}, {0, 65535, 0}},
        {{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0.25f}, {65535, 0, 16383}},
    };
    auto part = Part();
    for (const TFloatCase& c : cases) {
        part->SetValue(c.in, kGWTypeRGBColor, false, false);
        TQRRGB48 stored;
        part->GetColorValue(stored);
        EXPECT_EQ(stored, c.stored) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    }
    part->SetValue(cases[0].in, kGWTypeRGBColor, false, false);
    float back[3] = {};
    part->GetValue(back, kGWTypeRGBColor);
    EXPECT_FLOAT_EQ(back[0], 1.0f);
    EXPECT_NEAR(back[1], 0.49999f, 1e-5f);
    EXPECT_FLOAT_EQ(back[2], 0.0f);

    // 'colo' is copied as it stands.
    const TQRRGB48 odd = {1, 0x8001, 0xFFFE};
    part->SetValue(&odd, kGWTypeColor, false, false);
    TQRRGB48 got = {};
    part->GetValue(&got, kGWTypeColor);
    EXPECT_EQ(got, odd);
}

TEST_F(GWColorPartTest, TheInterfaceAnswersThePartItself)
{
    auto part = Part();
    void* found = nullptr;
    ASSERT_EQ(part->QueryInterface(kGWColorPartInterfaceID, &found), kQRNoError);
    EXPECT_EQ(found, part.Get());
    part->Release();
    EXPECT_NE(part->QueryInterface(kGWStateImagesInterfaceID, &found), kQRNoError)
        << "other ids go past the image control";
}

std::string ColorRecord(const char* record)
{
    return std::string("PCls {\n ClsN \"TGWColorPart\"\n PExt ''''\n RClN \"TGWColorPart\"\n Colr { ") + record +
           " }\n}\n";
}

// The written text from the colour's tag to the end.
std::string ColorTail(const std::string& written)
{
    const size_t at = written.find(" ClrT ");
    return at == std::string::npos ? std::string() : written.substr(at);
}

struct TStreamCase {
    const char* record;
    const char* tail;
};

// 'ClrT' is always written, 'Chos' and 'PSwa' only when false; a scheme index is taken as that
// scheme colour when read, and the part writes its own colour with index 0.
TEST_F(GWColorPartTest, TheRecordWritesTheColourAlwaysAndTheFlagsOnlyWhenOff)
{
    const TQRRGB48 scheme = QRGlobalColorScheme.GetColor(17);
    const std::string schemeTail = " ClrT {\n   RedT " + std::to_string(scheme.red) + "\n   GrnT " +
                                   std::to_string(scheme.green) + "\n   BluT " + std::to_string(scheme.blue) +
                                   "\n   CInd 0\n   }\n  }\n }\n";
    const TStreamCase cases[] = {
        {"", " ClrT {\n   RedT 0\n   GrnT 0\n   BluT 0\n   CInd 0\n   }\n  }\n }\n"},
        {"ClrT { RedT 4660 GrnT 65535 BluT 1 } Chos 1 PSwa 1",
         " ClrT {\n   RedT 4660\n   GrnT 65535\n   BluT 1\n   CInd 0\n   }\n  }\n }\n"},
        {"Chos 0 PSwa 0", " ClrT {\n   RedT 0\n   GrnT 0\n   BluT 0\n   CInd 0\n   }\n  Chos 0\n  PSwa 0\n  }\n }\n"},
        {"PSwa 0", " ClrT {\n   RedT 0\n   GrnT 0\n   BluT 0\n   CInd 0\n   }\n  PSwa 0\n  }\n }\n"},
        {"ClrT { RedT 1 GrnT 2 BluT 3 CInd 17 }", schemeTail.c_str()},
    };
    for (const TStreamCase& c : cases) {
        SCOPED_TRACE(c.record);
        TTree read = ReadPartText(ColorRecord(c.record));
        ASSERT_TRUE(read);
        ASSERT_NE(dynamic_cast<TGWColorPart*>(read.Get()), nullptr);
        const std::string written = WrittenPart(*read.Get());
        EXPECT_EQ(ColorTail(written), Lines(c.tail));
        EXPECT_TRUE(QRWriteFuzzSeed("PartStreamFuzz", "TGWColorPart-" + std::to_string(&c - cases), written));
        TTree again = ReadPartText(written);
        EXPECT_EQ(WrittenPart(*again.Get()), written);
    }
    // Made in code: not sticky, toggling, both flags on.
    auto made = Part();
    EXPECT_FALSE(made->IsSticky());
    EXPECT_TRUE(made->Toggles());
    EXPECT_TRUE(made->HasChooser());
    EXPECT_TRUE(made->HasPaletteSwatch());
}

// The edit button and the colour gradient have no fields of their own: they read and write
// the leaf's record under their own class names.
TEST_F(GWColorPartTest, EditButtonsAndGradientsKeepOnlyTheLeafsRecord)
{
    for (const char* name : {kGWEditButtonPartClassName, kGWColorGradientPartClassName}) {
        SCOPED_TRACE(name);
        const std::string text = std::string("PCls {\n ClsN \"") + name + "\"\n PExt ''''\n RClN \"" + name +
                                 "\"\n Part { PPsT 3,4 PSzT 60,20 }\n}\n";
        TTree read = ReadPartText(text);
        ASSERT_TRUE(read);
        EXPECT_STREQ(read->GetClassName(), name);
        TQRPoint size;
        read->GetSize(size);
        EXPECT_EQ(size, (TQRPoint{60, 20}));
        const std::string written = WrittenPart(*read.Get());
        TTree again = ReadPartText(written);
        EXPECT_EQ(WrittenPart(*again.Get()), written);
        EXPECT_TRUE(QRWriteFuzzSeed("PartStreamFuzz", name, written));
    }
}

// Without the data file's palette windoid, or with it but no layer window to show it on, the
// press picks nothing and the palette is let go.
TEST_F(GWColorPartTest, APalettePressWithNowhereToShowThePaletteAnswersFalse)
{
    auto part = Part();
    part->SetColorValue({10, 20, 30});
    EXPECT_FALSE(part->PickFromPalette());
    {
        auto data = QROpenDataFile();
        ASSERT_TRUE(data);
        EXPECT_FALSE(part->PickFromPalette());
    }
    QRResetResourceChain();
    TQRRGB48 kept;
    part->GetColorValue(kept);
    EXPECT_EQ(kept, (TQRRGB48{10, 20, 30}));
}

// 'grad' copies the stops both ways; the part's list is its own.
TEST_F(GWColorPartTest, GradientStopsAreCopiedInAndOut)
{
    TQRCountedPtr<TGWColorGradientPart> part;
    TGWColorGradientPart::New(part);
    TQRGradient stops;
    part->GetValue(&stops, kGWTypeGradient);
    ASSERT_EQ(stops.GetCount(), 2u);
    EXPECT_EQ(stops[0].color, (TQRGradientColor{0.0f, 0.0f, 0.6f, 0.0f}));
    EXPECT_EQ(stops[1].color, (TQRGradientColor{0.4f, 1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(stops[1].position, 1.0f);

    TQRGradient mine;
    ASSERT_TRUE(mine.Append(TQRGradientStop{{1, 0, 0, 1}, 0.25f}));
    part->SetValue(&mine, kGWTypeGradient, false, false);
    mine[0].position = 0.75f;
    TQRGradient out;
    ASSERT_TRUE(out.Append(TQRGradientStop{}));
    ASSERT_TRUE(out.Append(TQRGradientStop{}));
    part->GetValue(&out, kGWTypeGradient);
    ASSERT_EQ(out.GetCount(), 1u) << "the caller's list is emptied first";
    EXPECT_EQ(out[0].position, 0.25f);

    TQRGradient none;
    part->SetValue(&none, kGWTypeGradient, false, false);
    EXPECT_EQ(part->GetStops().GetCount(), 0u);
}

// When the offscreen cannot be made the gradient draws nothing of its own: the bevel alone
// stands on what was there.
TEST_F(GWColorPartTest, AGradientWithoutItsOffscreenShowsOnlyItsBevel)
{
    // Too large for an offscreen: its rows would pass 2 GiB.
    TQRCountedPtr<TGWColorGradientPart> part;
    TGWColorGradientPart::New(part);
    part->SetBounds({0, 0, 40000, 20000}, false, false);
    TQRCountedPtr<TQROffscreen> target;
    target.Adopt(QRNewOffscreen(40, 20, 32, 0, 0, true, true));
    TQRPortPtr port;
    QRNewSoftPort(*target.Get(), port);
    port->FillRect({0, 0, 40, 20}, TQRRGB48{0x1200, 0x3400, 0x5600});
    part->Draw(*port.Get(), {0, 0, 40, 20});
    TQRRGB48 middle;
    ASSERT_TRUE(port->GetPixel(middle, 20, 10));
    EXPECT_EQ(HighBytes(middle), 0x123456u);
    TQRRGB48 edge;
    ASSERT_TRUE(port->GetPixel(edge, 0, 10));
    EXPECT_NE(HighBytes(edge), 0x123456u) << "the bevel";

    // At a size it can have, the next drawing makes it.
    part->SetBounds({0, 0, 40, 20}, false, false);
    part->Draw(*port.Get(), {0, 0, 40, 20});
    ASSERT_TRUE(port->GetPixel(middle, 20, 10));
    EXPECT_NE(HighBytes(middle), 0x123456u);
    part->Detach();
}

} // namespace
