/*
 * Checks the token text form of a window info record in both directions. Records are written to a
 * memory stream, compared as text and read back, while hand-written blocks cover absent, unknown
 * and malformed fields. Written emits the tag and then the block, so ReadBack has to consume the
 * tag first; ReadCode and the literal blocks begin at the brace.
 */
#include "QRException.h"
#include "QRStream.h"
#include "QRToken.h"
#include "QRWindowInfo.h"

#include "support/QRFuzzSeed.h"
#include "support/QRTokenProbe.h"
#include "support/QRTokenText.h"

#include <gtest/gtest.h>

namespace {

std::string Written(const TQRWindowInfo& info)
{
    TQRMemoryStream stream;
    TokenWriteWindowState(stream, kWindowInfoTag, info);
    return QRWrittenText(stream);
}

TQRWindowInfo ReadBack(const std::string& text)
{
    TQRTextReader reader(text);
    EXPECT_EQ(TokenReadTag(reader.stream), kWindowInfoTag);
    TQRWindowInfo info;
    TokenReadWindowState(reader.stream, info);
    return info;
}

// Turns the outcome of a read into a number: the code of a thrown TQRException, or 0 when the
// block was read without one.
int32 ReadCode(const std::string& block)
{
    TQRTextReader reader(block);
    TQRWindowInfo info;
    try {
        TokenReadWindowState(reader.stream, info);
    } catch (const TQRException& e) {
        return e.GetCode();
    }
    return 0;
}

} // namespace

TEST(QRWindowInfo, DefaultRecordWritesEveryFieldAndReadsBack)
{
    const TQRWindowInfo defaults;
    const std::string text = Written(defaults);
    EXPECT_EQ(text,
              "WInf {\r\n WndT 1\r\n Clos 0\r\n Resz 0\r\n RLim 20,20,32767,32767\r\n Flt 0\r\n Togl 0\r\n"
              " Zoom 0\r\n Dock 0\r\n ClkS 0\r\n Titl \"\"\r\n Bnds 20,20,500,500\r\n SzSt 1\r\n Dokd 0\r\n"
              " GrwS 0\r\n IniV 0\r\n }\r\n");
    EXPECT_TRUE(QRSameWindowInfo(ReadBack(text), defaults));
    EXPECT_TRUE(QRWriteFuzzSeed("TokenFuzz", "window-info-default", text));
}

TEST(QRWindowInfo, EveryFieldRoundTrips)
{
    TQRWindowInfo info;
    info.windowType = 3;
    info.hasCloseBox = 1;
    info.resizable = 1;
    info.floating = 1;
    info.toggle = 1;
    info.hasZoomBox = 1;
    info.dockable = 1;
    info.clickFlag = 1;
    info.title.AssignCString("Main \"window\" \\ 1");
    // The text holds a single Titl field, and reading it fills both title and baseTitle, so the
    // two must match here for the comparison to succeed.
    info.baseTitle.Assign(info.title);
    info.bounds = {-10, 5, 640, 480};
    info.sizeLimits = {100, 50, 2000, 1000};
    info.sizeState = 2;
    info.docked = 1;
    info.growStyle = 4;
    info.initiallyVisible = 1;
    const std::string text = Written(info);
    EXPECT_TRUE(QRSameWindowInfo(ReadBack(text), info));
    // Each coordinate pair is swapped in the text: {-10, 5, 640, 480} becomes 5,-10,480,640. A
    // round trip alone would not notice if writer and reader both changed the order.
    EXPECT_NE(text.find(" Bnds 5,-10,480,640\r\n"), std::string::npos);
    EXPECT_TRUE(QRWriteFuzzSeed("TokenFuzz", "window-info-full", text));
}

TEST(QRWindowInfo, MissingFieldsKeepTheirValues)
{
    // The fields come in a different order from the written one, and Clos 5 is expected to be read
    // as 1.
    TQRTextReader reader("{\r\n Bnds 1,2,3,4\r\n Titl \"Doc\"\r\n Clos 5\r\n}");
    TQRWindowInfo info;
    TokenReadWindowState(reader.stream, info);
    TQRWindowInfo expected;
    expected.bounds = {2, 1, 4, 3};
    expected.title.AssignCString("Doc");
    expected.baseTitle.AssignCString("Doc");
    expected.hasCloseBox = 1;
    EXPECT_TRUE(QRSameWindowInfo(info, expected));
}

TEST(QRWindowInfo, UnknownFieldsAreSkipped)
{
    // Skipping Futr has to match its nested braces, or the reader would stop at an inner one and
    // miss WndT.
    TQRTextReader reader("{ Futr { A { B { C 1 } } } WndT 4 Othr \"x\" }");
    TQRWindowInfo info;
    TokenReadWindowState(reader.stream, info);
    EXPECT_EQ(info.windowType, 4);
}

TEST(QRWindowInfo, MalformedBlocks)
{
    EXPECT_EQ(ReadCode("{ { WndT 1 } }"), kQRErrIO);
    EXPECT_EQ(ReadCode("WndT 1 }"), kQRErrIO);
    EXPECT_EQ(ReadCode("{ WndT x }"), kQRErrIO);
    EXPECT_EQ(ReadCode("{ Bnds 1,2,x,4 }"), kQRErrIO);
    EXPECT_EQ(ReadCode("{ Bnds 1,2 }"), kQRErrIO);
    EXPECT_EQ(ReadCode("{ Titl }"), kQRErrIO);
    // Text that ends before the closing brace has its own code, distinct from the one for
    // malformed content.
    EXPECT_EQ(ReadCode("{ WndT 1"), kQRErrEndOfData);
    EXPECT_EQ(ReadCode("{ WndT 1 }"), 0);
}
