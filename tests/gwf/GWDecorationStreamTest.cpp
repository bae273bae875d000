// The records of the decoration parts, labels, group boxes, gradients, node references and
// preview controllers: each class writes its own tags after its base's, in a fixed order, and
// what it writes reads back to the same text.
#include "GWBallonPart.h"
#include "GWFramePart.h"
#include "GWNodeReferencePart.h"
#include "GWPartStreamSupport.h"
#include "GWStaticTextPart.h"

#include <gtest/gtest.h>

#include <string>

using namespace GWTest;

namespace {

class GWDecorationStreamTest : public TRegistryTest {};

// The part record inside a 'PCls' block of the class.
std::string Block(const char* className, const std::string& record)
{
    return std::string("PCls {\n ClsN \"") + className + "\"\n PExt ''''\n RClN \"" + className + "\"\n " + record +
           "}\n";
}

// What follows the base's fields in the written text: from the first own tag to the end.
std::string OwnTail(const std::string& written, const char* firstOwnTag)
{
    const size_t at = written.find(std::string(" ") + firstOwnTag + " ");
    return at == std::string::npos ? std::string() : written.substr(at);
}

struct TStreamCase {
    const char* className;
    // The record with non-default values, as a person would write it.
    const char* record;
    // The class's own tags as written back: the tail from the first own tag.
    const char* firstOwnTag;
    const char* ownTail;
    // The tail a freshly made part writes.
    const char* defaultTail;
};

const TStreamCase kCases[] = {
    {"TGWSolidColorPart", "Node { Trns 0.25 Fill { RedT 1 GrnT 2 BluT 3 CInd 17 } CInN 1 }", "Fill",
     " Fill {\n   RedT 1\n   GrnT 2\n   BluT 3\n   CInd 17\n   }\n  Trns 0.25\n  }\n }\n",
     " Fill {\n   RedT 65535\n   GrnT 65535\n   BluT 65535\n   CInd 0\n   }\n  Trns 0\n  }\n }\n"},
    {"TGWAutoCenteringPart", "Node { Bord 12 CInN 1 }", "Bord", " Bord 12\n  }\n }\n", " Bord 0\n  }\n }\n"},
    {"TGWFramePart", "Node { fKin 5 fWid 3 CInN 1 }", "fWid", " fWid 3\n  fKin 5\n  }\n }\n", ""},
    {"TGWLinePart", "Line { Colr { RedT 40000 GrnT 0 BluT 7 } }", "Colr",
     " Colr {\n   RedT 40000\n   GrnT 0\n   BluT 7\n   }\n  }\n }\n",
     " Colr {\n   RedT 0\n   GrnT 0\n   BluT 0\n   }\n  }\n }\n"},
    {"TGWRectPart", "RctP { Thkn 4 ThkB 1 Sunk 0 Colr { RedT 9 GrnT 8 BluT 7 } }", "Colr",
     " Colr {\n   RedT 9\n   GrnT 8\n   BluT 7\n   }\n  Sunk 0\n  ThkB 1\n  Thkn 4\n  }\n }\n",
     " Colr {\n   RedT 0\n   GrnT 0\n   BluT 0\n   }\n  Sunk 1\n  ThkB 0\n  Thkn 2\n  }\n }\n"},
    {"TGWStaticTextPart", "STxt { Wrap 1 Titl \"Size:\" Just 2 Fill { BluT 65535 } }", "Just",
     " Just 2\n  Titl \"Size:\"\n  Wrap 1\n  Fill {\n   RedT 0\n   GrnT 0\n   BluT 65535\n   CInd 0\n   }\n  }\n }\n",
     " Just 8\n  Titl \"\"\n  Wrap 0\n  Fill {\n   RedT 0\n   GrnT 0\n   BluT 0\n   CInd 0\n   }\n  }\n }\n"},
    {"TGWBallonPart", "Baln { IsNd 1 Titl \"Options\" Chck 1 CInN 1 }", "Chck",
     " Chck 1\n  Titl \"Options\"\n  IsNd 1\n  }\n }\n", " Chck 0\n  Titl \"\"\n  IsNd 1\n  }\n }\n"},
    {"TGWGradientPart",
     "Node { Vert 1 EndT 0.9 SrtT 0.4 EndF { CInd 17 } SrtF { RedT 100 GrnT 200 BluT 300 } CInN 1 }", "SrtF",
     " SrtF {\n   RedT 100\n   GrnT 200\n   BluT 300\n   CInd 0\n   }\n  EndF {\n   RedT 65535\n   GrnT 65535\n   BluT "
     "65535\n   CInd 17\n   }\n  SrtT 0.4\n  EndT 0.9\n  Vert 1\n  }\n }\n",
     " SrtF {\n   RedT 0\n   GrnT 0\n   BluT 0\n   CInd 0\n   }\n  EndF {\n   RedT 65535\n   GrnT 65535\n   BluT 65535\n   "
     "CInd 0\n   }\n  SrtT 0\n  EndT 0\n  Vert 0\n  }\n }\n"},
    {"TGWPreviewControlerPart", "PCPt { PVKN kind PVID '''' CInN 1 }", "PVID", " PVID ''''\n  PVKN kind\n  }\n }\n",
     " PVID ''''\n  PVKN ''''\n  }\n }\n"},
    {"TGWScalableImagePart", "SIPt { Imag 300 CInN 1 }", "Imag", " Imag 300\n  }\n }\n", " Imag 0\n  }\n }\n"},
    {"TGWWindowControllerPart", "SIPt { SScl 1 Imag 7 CInN 1 }", "Imag", " Imag 7\n  SScl 1\n  }\n }\n",
     " Imag 0\n  }\n }\n"},
    {"TGWClockPart", "Part { PSzT 60,20 }", "PSzT", " PSzT 60,20\n  PVrs 1\n  }\n }\n", ""},
};

} // namespace

TEST_F(GWDecorationStreamTest, EachClassWritesItsTagsInOrderAndReadsThemBack)
{
    for (const TStreamCase& c : kCases) {
        SCOPED_TRACE(c.className);
        // From a hand-written block with other values than the defaults.
        TTree read = ReadPartText(Lines(Block(c.className, c.record)));
        ASSERT_TRUE(read);
        EXPECT_STREQ(read->GetClassName(), c.className);
        const std::string written = WrittenPart(*read.Get());
        EXPECT_EQ(OwnTail(written, c.firstOwnTag), Lines(c.ownTail)) << written;
        EXPECT_EQ(WrittenPart(*ReadPartText(written).Get()), written);

        // From a part made blank: written, read and written again alike.
        TQRCountedPtr<TGWLeafPart> made;
        TGWPartRegistry::Create(TQRString255(c.className), 0, made, true);
        TTree blank(made);
        const std::string fresh = WrittenPart(*blank.Get());
        const std::string tail = Lines(c.defaultTail);
        EXPECT_EQ(fresh.substr(fresh.size() - std::min(fresh.size(), tail.size())), tail) << fresh;
        // A read part has format version 1, a made one 0: past that they are alike.
        const std::string again = WrittenPart(*ReadPartText(fresh).Get());
        std::string versioned = fresh;
        versioned.replace(versioned.find("PVrs 0"), 6, "PVrs 1");
        EXPECT_EQ(again, versioned);
        EXPECT_EQ(WrittenPart(*ReadPartText(again).Get()), again);
    }
}

TEST_F(GWDecorationStreamTest, AFrameWritesItsWidthAndEdgesOnlyWhenTheyDiffer)
{
    TQRCountedPtr<TGWFramePart> frame;
    TGWFramePart::Create(frame);
    TTree tree(TQRCountedPtr<TGWLeafPart>(frame.Get()));
    EXPECT_EQ(WrittenPart(*frame.Get()).find("fWid"), std::string::npos);
    EXPECT_EQ(WrittenPart(*frame.Get()).find("fKin"), std::string::npos);
    frame->SetEdges(kGWFrameLeft | kGWFrameRight);
    const std::string written = WrittenPart(*frame.Get());
    EXPECT_EQ(written.find("fWid"), std::string::npos);
    EXPECT_NE(written.find(" fKin 5\r\n"), std::string::npos);
    TTree back = ReadPartText(written);
    EXPECT_EQ(static_cast<TGWFramePart*>(back.Get())->GetEdges(), 5);
    EXPECT_EQ(static_cast<TGWFramePart*>(back.Get())->GetWidth(), 1);
}

TEST_F(GWDecorationStreamTest, AGroupBoxWithoutIsNdSkipsTheNodeAfterReadAndWritesIsNd)
{
    // A record with no children, no 'CInN' and no version sends a node's after-read looking
    // for the older child layout; without 'IsNd' the group box never looks.
    TTree older = ReadPartText(Lines(Block("TGWBallonPart", "Baln { Titl \"Old\" }")));
    ASSERT_TRUE(older);
    auto& box = static_cast<TGWBallonPart&>(*older.Get());
    EXPECT_FALSE(box.HoldsChildren());
    EXPECT_STREQ(box.GetTitle().Buffer(), "Old");
    EXPECT_NE(WrittenPart(box).find(" IsNd 1\r\n"), std::string::npos);
    // With 'IsNd' the same record is a node's, and the older layout's absence is an error.
    EXPECT_EQ(ReadFailure(Lines(Block("TGWBallonPart", "Baln { IsNd 1 }"))), kQRErrIO);
}

TEST_F(GWDecorationStreamTest, ALabelColourWithoutAnIndexKeepsTheCurrentOne)
{
    TQRCountedPtr<TGWStaticTextPart> label;
    TGWStaticTextPart::Create(label);
    TTree tree(TQRCountedPtr<TGWLeafPart>(label.Get()));
    label->SetFillIndex(5);
    TQRTextReader reader(Lines("STxt { Fill { RedT 1 GrnT 2 BluT 3 } Just 4 }"));
    label->ReadFrom(reader.stream);
    EXPECT_EQ(label->GetFillColor(), (TQRIndexedColor{{1, 2, 3}, 5}));
    EXPECT_EQ(label->GetJustification(), 4);
}

TEST_F(GWDecorationStreamTest, ANodeReferenceWritesItsIdAndNoChildren)
{
    TQRCountedPtr<TGWNodeReferencePart> reference;
    TGWNodeReferencePart::Create(reference);
    TTree tree(TQRCountedPtr<TGWLeafPart>(reference.Get()));
    // Id 0: no child and no 'NRes'.
    EXPECT_EQ(reference->GetChildCount(), 0u);
    EXPECT_EQ(WrittenPart(*reference.Get()).find("NRes"), std::string::npos);
    // A child put in by hand is not written: only the id stands for the tree.
    TQRCountedPtr<TGWNodePart> child;
    TGWNodePart::CreateIn(*reference.Get(), 'chld', {0, 0, 5, 5}, child);
    TQRTextReader reader("300 ");
    reference->ReadTag('NRes', reader.stream);
    const std::string written = WrittenPart(*reference.Get());
    EXPECT_EQ(written.find("Chld"), std::string::npos) << written;
    EXPECT_NE(written.find("  CInN 1\r\n  NRes 300\r\n  }\r\n"), std::string::npos) << written;
}
