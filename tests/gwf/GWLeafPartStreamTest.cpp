/*
 * Checks the tag-value text form of a leaf part: what gets written, what is left out, and what a
 * read followed by a write gives back. Most tests send a text or a configured part through Read
 * and Written and compare the text itself, so the order and layout of the fields count as part of
 * the format. Expected text passes through Lines first so that it compares equal with the writer's
 * output. The last test turns to SwapBounds and reads a block only to obtain a part with
 * alternates.
 */
#include "GWLeafPart.h"
#include "QRException.h"
#include "QRFontSpec.h"
#include "QRStream.h"
#include "QRToken.h"

#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Create hands the part over through its argument. Wrapping it lets a part be made inside an
// expression such as Written(*NewPart().Get()), where the temporary pointer keeps the part alive
// until the full expression ends.
TQRCountedPtr<TGWLeafPart> NewPart()
{
    TQRCountedPtr<TGWLeafPart> part;
    TGWLeafPart::Create(part);
    return part;
}

std::string Written(TGWLeafPart& part)
{
    TQRMemoryStream stream;
    // The state is set on the fresh stream before the part writes to it, so all texts compared
    // below start from the same writer state.
    TokenSetDefaultState(stream);
    part.Write(stream);
    // After the write the position is the number of bytes written. Passing it as the length keeps
    // any zero byte in the string, which the search for '\0' in the foreign tag test depends on.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
}

TQRCountedPtr<TGWLeafPart> Read(const std::string& text)
{
    TQRMemoryStream stream;
    // The length is given, so the text needs no terminator. The caller's string outlives the
    // stream, which ends with this function.
    stream.InitOnBuffer(text.data(), int32(text.size()), kQRStreamRead);
    TQRCountedPtr<TGWLeafPart> part = NewPart();
    part->ReadFrom(stream);
    return part;
}

std::string Lines(const std::string& text)
{
    return QRWriterLines(text);
}

TEST(GWLeafPartStream, ADefaultPartWritesOnlyItsInfoPlaceAndVersion)
{
    TQRCountedPtr<TGWLeafPart> part = NewPart();
    std::string text = Written(*part.Get());
    // A part that was never read writes version 0, and reading that block raises it to 1, so the
    // second write differs from the first in the PVrs line alone. The PInT block is written even
    // when it has no fields.
    EXPECT_EQ(text, Lines("Part {\n PInT {\n  }\n PPsT 0,0\n PSzT 0,0\n PVrs 0\n }\n"));
    TQRCountedPtr<TGWLeafPart> back = Read(text);
    EXPECT_EQ(back->GetFormatVersion(), 1);
    EXPECT_EQ(Written(*back.Get()), Lines("Part {\n PInT {\n  }\n PPsT 0,0\n PSzT 0,0\n PVrs 1\n }\n"));
}

TEST(GWLeafPartStream, TheExampleBlockReadsAndWritesBackByteForByte)
{
    // A block's closing brace stands at the indentation of its fields.
    const std::string example = Lines("Part {\n"
                                      " PIDT 12\n"
                                      " PInT {\n"
                                      "  TTpB 1000\n"
                                      "  TTpI 3\n"
                                      "  Cnst {\n"
                                      "   SLft 1\n"
                                      "   SRig 1\n"
                                      "   STop 1\n"
                                      "   SBot 0\n"
                                      "   }\n"
                                      "  }\n"
                                      " PPsT 10,20\n"
                                      " PSzT 100,16\n"
                                      " PVrs 1\n"
                                      " }\n");
    TQRCountedPtr<TGWLeafPart> part = Read(example);
    EXPECT_EQ(part->GetID(), 12);
    EXPECT_EQ(part->GetToolTipList(), 1000);
    EXPECT_EQ(part->GetToolTipIndex(), 3);
    // The arguments run left, top, right, bottom. Only the last is false, matching SBot 0.
    EXPECT_TRUE(part->GetEdgeBinding() == TGWEdgeBinding(true, true, true, false));
    TQRRect bounds;
    part->GetBoundsToParent(bounds);
    // The text holds position and size, the rect holds edges: 10 + 100 gives the right edge 110,
    // and 20 + 16 gives the bottom edge 36.
    EXPECT_EQ(bounds, (TQRRect{10, 20, 110, 36}));
    EXPECT_EQ(Written(*part.Get()), example);
}

// Every field of the info record away from its default survives a write and a read.
TEST(GWLeafPartStream, EveryInfoFieldRoundTrips)
{
    struct Case {
        const char* name;
        std::function<void(TGWPartInfo&)> set;
    };
    // Each name is both the trace label and the tag searched for in the written text. A row has to
    // move its field off the default, or the text would equal the plain part's and the check would
    // fail. The tool tip row sets list and index together, because an index without a list is not
    // written.
    const Case cases[] = {
        {"DatF", [](TGWPartInfo& i) { i.dataField = 7; }},
        {"EnbF", [](TGWPartInfo& i) { i.enableGroup = 3; }},
        {"DatS", [](TGWPartInfo& i) { i.dataScale = 2.5f; }},
        {"HlpB", [](TGWPartInfo& i) { i.helpList = 2000, i.helpIndex = 4; }},
        {"TTpB", [](TGWPartInfo& i) { i.toolTipList = 1000, i.toolTipIndex = 3; }},
        {"TxtS", [](TGWPartInfo& i) { i.textStyle.InitNamed(TQRHeapString("Serif"), 14, kQRStyleBold); }},
        {"Enab", [](TGWPartInfo& i) { i.enabled = 0; }},
        {"Shwn", [](TGWPartInfo& i) { i.shown = 0; }},
        {"Dely", [](TGWPartInfo& i) { i.delayed = 1; }},
        {"Embs", [](TGWPartInfo& i) { i.embossed = 0; }},
        {"SndD", [](TGWPartInfo& i) { i.sendData = 1; }},
        {"SndE", [](TGWPartInfo& i) { i.sendEnable = 1; }},
        {"RcvD", [](TGWPartInfo& i) { i.receiveData = 1; }},
        {"RcvE", [](TGWPartInfo& i) { i.receiveEnable = 1; }},
        {"ClpP", [](TGWPartInfo& i) { i.clipsToParent = 0; }},
        {"CrID", [](TGWPartInfo& i) { i.cursorID = 128; }},
        {"Cnst", [](TGWPartInfo& i) { i.edgeBinding.fBottom = true; }},
        {"UseD", [](TGWPartInfo& i) { i.useData = 1; }},
        {"PErB", [](TGWPartInfo& i) { i.erasesBackground = 1; }},
        {"MInv", [](TGWPartInfo& i) { i.wholeInvalidation = 1; }},
        {"CtxM", [](TGWPartInfo& i) { i.contextMenu = 40000; }},
        {"SwpO", [](TGWPartInfo& i) { i.swapOrientation = 1; }},
    };
    const std::string plain = Written(*NewPart().Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQRCountedPtr<TGWLeafPart> part = NewPart();
        c.set(part->GetPartInfo());
        std::string text = Written(*part.Get());
        EXPECT_NE(text.find(c.name), std::string::npos);
        EXPECT_NE(text, plain);
        TQRCountedPtr<TGWLeafPart> back = Read(text);
        back->GetPartInfo(); // the version changes the last line only
        std::string again = Written(*back.Get());
        // Only the text ahead of PVrs is compared, since the new part wrote version 0 and the one
        // read back writes 1.
        EXPECT_EQ(again.substr(0, again.find("PVrs")), text.substr(0, text.find("PVrs")));
    }
}

TEST(GWLeafPartStream, FieldsAtTheirDefaultsAreLeftOutAndAZeroCursorIsIgnored)
{
    TQRCountedPtr<TGWLeafPart> part = NewPart();
    part->GetPartInfo().toolTipIndex = 5;  // without a list: not written
    part->GetPartInfo().contextMenu = kGWNoContextMenu;
    std::string text = Written(*part.Get());
    EXPECT_EQ(text.find("TTp"), std::string::npos);
    EXPECT_EQ(text.find("CtxM"), std::string::npos);

    // The zero comes second, so if it were stored like other values it would replace 130. The
    // braces also stand further left than the writer puts them, which the reader accepts.
    TQRCountedPtr<TGWLeafPart> cursor = Read(Lines("Part {\n PInT {\n  CrID 130\n  CrID 0\n }\n}\n"));
    EXPECT_EQ(cursor->GetCursorID(), 130);
}

// Every standard font but the default one is written, so a saved tree keeps it.
TEST(GWLeafPartStream, AnInheritedStandardFontOtherThanTheDefaultSurvives)
{
    for (int32 index : {0, 1, 3, 9}) {
        SCOPED_TRACE(index);
        TQRCountedPtr<TGWLeafPart> part = NewPart();
        part->SetTextStyleByParts(index, TQRHeapString(), 0, 0);
        TQRCountedPtr<TGWLeafPart> back = Read(Written(*part.Get()));
        EXPECT_EQ(back->GetPartInfo().textStyle.GetStandardIndex(), index);
    }
    // A part whose text style was never set writes no TxtS, so a reader is left with its own
    // default.
    TQRCountedPtr<TGWLeafPart> standard = NewPart();
    EXPECT_EQ(Written(*standard.Get()).find("TxtS"), std::string::npos);
}

TEST(GWLeafPartStream, ForeignTagsAreKeptAfterTheVersionThroughTwoCycles)
{
    // Foreign tags stand on both sides of PInT and ahead of PVrs. Writing gathers them behind PVrs
    // in the order they were read.
    const std::string text = Lines("Part {\n"
                                   " Xtra 5\n"
                                   " PInT {\n  Zzzz 1\n }\n"
                                   " Nest {\n  a 1\n  b { c 2 }\n }\n"
                                   " Q'ab 3\n"
                                   " PVrs 1\n"
                                   "}\n");
    TQRCountedPtr<TGWLeafPart> once = Read(text);
    std::string first = Written(*once.Get());
    // Kept tags come back without the leading space of the part's own fields, so " Xtra 5" returns
    // as "Xtra 5", while the lines inside Nest keep their indentation.
    EXPECT_NE(first.find(Lines(" PVrs 1\nXtra 5\nNest {\n  a 1\n  b { c 2 }\n }\nQ'ab 3\n }\n")), std::string::npos)
        << first;
    // Tags inside the info record are not kept.
    EXPECT_EQ(first.find("Zzzz"), std::string::npos);
    // The first write has already moved the foreign tags to their final place, so a second cycle
    // must change nothing.
    TQRCountedPtr<TGWLeafPart> twice = Read(first);
    EXPECT_EQ(Written(*twice.Get()), first);
    // The tag with a zero byte is still that tag.
    TQRCountedPtr<TGWLeafPart> again = NewPart();
    again->SetUnknownChunks(twice->GetUnknownChunks());
    EXPECT_EQ(Written(*again.Get()).find('\0'), std::string::npos);
}

// A code writes back exactly when the tag-value writer takes it.
TEST(GWLeafPartStream, ACodeWritesBackWhenTheWriterTakesIt)
{
    // The hex codes hold bytes that are awkward to type: 0x61620000 is "ab" and two zero bytes,
    // 0x617F6263 has a delete character in second place, and 0xE9616263 starts with a byte above
    // 127.
    const TQRFourCC codes[] = {'docu', 'Flt ', 0x61620000, 0, '    ', 'a,bc', 'a bc', 'ab"c', 'a{bc', '$abc',
                               'a$bc', 'ab\tc', 0x617F6263, 'ab#c', '\'abc', TQRFourCC(0xE9616263)};
    for (TQRFourCC code : codes) {
        bool written = true;
        // The writer itself gives the reference answer: GWTagWritesBack must say false for exactly
        // those codes on which the write throws. The stream is new for each code, so a refused one
        // leaves nothing behind for the next.
        try {
            TQRMemoryStream scratch;
            TokenWriteTagValue(scratch, 'Faml', code);
        } catch (const TQRException&) {
            written = false;
        }
        EXPECT_EQ(GWTagWritesBack(code), written) << std::hex << code;
    }
}

TEST(GWLeafPartStream, AlternatesAndTheTargetFlagRoundTrip)
{
    TQRCountedPtr<TGWLeafPart> part =
        Read(Lines("Part {\n PInT {\n  SwpO 1\n }\n PPsT 10,20\n PSzT 100,16\n SwpP 5,6\n SwpS 7,8\n Targ 1\n PVrs 1\n}\n"));
    EXPECT_TRUE(part->IsTargetable());
    ASSERT_NE(part->GetAlternatePosition(), nullptr);
    EXPECT_EQ(*part->GetAlternateSize(), (TQRPoint{7, 8}));
    std::string text = Written(*part.Get());
    // The alternates and the flag are written between the size and the version, in this order.
    EXPECT_NE(text.find(Lines(" SwpP 5,6\n SwpS 7,8\n Targ 1\n PVrs 1\n")), std::string::npos) << text;
}

TEST(GWLeafPartStream, BrokenBlocksThrowTheFormatError)
{
    // Three kinds of damage: a position with one number instead of two, a block that ends before
    // its braces close, and a foreign tag without a value.
    for (const char* text : {"Part {\n PPsT 10\n}\n", "Part {\n PInT {\n  Enab 1\n", "Part {\n Xtra }\n"}) {
        SCOPED_TRACE(text);
        try {
            Read(text);
            ADD_FAILURE() << "no error";
        } catch (const TQRException& e) {
            EXPECT_TRUE(e.GetCode() == kQRErrIO || e.GetCode() == kQRErrEndOfData) << std::hex << e.GetCode();
        }
    }
}

TEST(GWLeafPartSwap, SwapBoundsExchangesAxesOrAlternatesAndTwiceRestores)
{
    TQRCountedPtr<TGWLeafPart> part = NewPart();
    part->SetBounds({10, 20, 110, 36}, false, false);
    part->SwapBounds();
    TQRRect bounds;
    part->GetBoundsToParent(bounds);
    EXPECT_EQ(bounds, (TQRRect{10, 20, 110, 36})) << "nothing without SwpO";

    part->GetPartInfo().swapOrientation = 1;
    part->SwapBounds();
    part->GetBoundsToParent(bounds);
    // With swapOrientation set and no alternates, x trades with y and width with height: position
    // 10,20 becomes 20,10 and size 100 by 16 becomes 16 by 100, so the edges are 20 + 16 = 36 and
    // 10 + 100 = 110.
    EXPECT_EQ(bounds, (TQRRect{20, 10, 36, 110}));
    part->SwapBounds();
    part->GetBoundsToParent(bounds);
    EXPECT_EQ(bounds, (TQRRect{10, 20, 110, 36}));

    TQRCountedPtr<TGWLeafPart> alt =
        Read(Lines("Part {\n PInT {\n  SwpO 1\n }\n PPsT 10,20\n PSzT 100,16\n SwpP 0,0\n SwpS 50,50\n}\n"));
    alt->SwapBounds();
    alt->GetBoundsToParent(bounds);
    EXPECT_EQ(bounds, (TQRRect{0, 0, 50, 50}));
    // With alternates the two sets trade places and no axis is turned: the bounds take 0,0 and 50
    // by 50, and the former size 100,16 becomes the alternate.
    EXPECT_EQ(*alt->GetAlternateSize(), (TQRPoint{100, 16}));
}

} // namespace
