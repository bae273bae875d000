// The records of the buttons: each class writes its tags after its base's in a fixed order and
// reads back what it wrote; the text button keeps a foreign skin id while drawing its own, and
// the icon button's tags carry the icon ids and the keep bit.
#include "GWButtonTestSupport.h"
#include "GWPartStreamSupport.h"
#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <string>

using namespace GWTest;

namespace {

class GWButtonStreamTest : public TButtonWindowTest {
protected:
    void SetUp() override
    {
        TButtonWindowTest::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
    }
    void TearDown() override
    {
        TGWPartRegistry::Reset();
        TButtonWindowTest::TearDown();
    }
};

std::string Block(const char* className, const std::string& record)
{
    return std::string("PCls {\n ClsN \"") + className + "\"\n PExt ''''\n RClN \"" + className + "\"\n " + record +
           "}\n";
}

// The written text from the button's first tag to the end.
std::string ButtonTail(const std::string& written)
{
    const size_t at = written.find(" Stik ");
    return at == std::string::npos ? std::string() : written.substr(at);
}

struct TStreamCase {
    const char* className;
    const char* record;
    const char* tail;
    const char* defaultTail;
};

const TStreamCase kCases[] = {
    {"TGWButtonPart", "Butn { Init 1 TgOf 1 Stik 1 }", " Stik 1\n  TgOf 1\n  Init 1\n  }\n }\n",
     " Stik 0\n  TgOf 0\n  Init 0\n  }\n }\n"},
    {"TGWTextButtonPart", "TBtn { Imag 500 Frst 1 Bold 1 Escp 0 Rtrn 1 Outl 1 Titl \"Save As\" Stik 1 }",
     " Stik 1\n  TgOf 0\n  Init 0\n  Titl \"Save As\"\n  Outl 1\n  Rtrn 1\n  Escp 0\n  Bold 1\n  Frst 1\n  Imag 500\n  }\n }\n",
     " Stik 0\n  TgOf 0\n  Init 0\n  Titl \"\"\n  Outl 0\n  Rtrn 0\n  Escp 0\n  Bold 0\n  Frst 0\n  Imag 10005\n  }\n }\n"},
    {"TGWDialogButtonPart", "dBtn { dbID 4 Titl \"Don't Save\" Init 1 }",
     " Stik 0\n  TgOf 0\n  Init 1\n  Titl \"Don't Save\"\n  Outl 0\n  Rtrn 0\n  Escp 0\n  Bold 0\n  Frst 0\n  Imag 10005\n"
     "  dbID 4\n  }\n }\n",
     " Stik 0\n  TgOf 0\n  Init 0\n  Titl \"\"\n  Outl 0\n  Rtrn 0\n  Escp 0\n  Bold 0\n  Frst 0\n  Imag 10005\n"
     "  dbID -1\n  }\n }\n"},
    // 'ButF' sets both flags; icon ids carry the keep bit (65536) when asked.
    {"TGWIconButtonPart", "IcnB { Stik 0 HIOf 703 IcOn 66236 ButF 6 }",
     " Stik 1\n  TgOf 1\n  Init 0\n  IcOn 66236\n  HIOf 703\n  ButF 6\n  }\n }\n",
     " Stik 0\n  TgOf 0\n  Init 0\n  ButF 0\n  }\n }\n"},
};

} // namespace

TEST_F(GWButtonStreamTest, EachClassWritesItsTagsInOrderAndReadsThemBack)
{
    for (const TStreamCase& c : kCases) {
        SCOPED_TRACE(c.className);
        const std::string text = Lines(Block(c.className, c.record));
        EXPECT_TRUE(QRWriteFuzzSeed("PartStreamFuzz", c.className, text));
        TTree read = ReadPartText(text);
        ASSERT_TRUE(read);
        EXPECT_STREQ(read->GetClassName(), c.className);
        const std::string written = WrittenPart(*read.Get());
        EXPECT_EQ(ButtonTail(written), Lines(c.tail));
        // What it wrote reads back to the same text.
        TTree again = ReadPartText(written);
        ASSERT_TRUE(again);
        EXPECT_EQ(WrittenPart(*again.Get()), written);

        TQRCountedPtr<TGWLeafPart> made;
        TGWPartRegistry::Create(TQRString255(c.className), 0, made, true);
        ASSERT_TRUE(made);
        EXPECT_EQ(ButtonTail(WrittenPart(*made.Get())), Lines(c.defaultTail));
        made->Detach();
    }
}

TEST_F(GWButtonStreamTest, AForeignSkinIDIsKeptWhileTheButtonSkinDraws)
{
    // The skins are laid out in the button's own coordinates wherever it stands in its parent:
    // a read button is not in its parent yet, and its position must not move its face away.
    for (const char* position : {"", "PPsT 64,64 "}) {
        SCOPED_TRACE(position);
        TTree read = ReadPartText(
            Lines(Block("TGWTextButtonPart", std::string("TBtn { ") + position + "PSzT 90,24 Imag 500 Titl \"OK\" }")));
        auto* button = static_cast<TGWTextButtonPart*>(read.Get());
        ASSERT_NE(button->GetFace(), nullptr);
        EXPECT_EQ(button->GetFace()->GetLoadedID(), kGWButtonFaceBody);
        EXPECT_EQ(button->GetRing()->GetLoadedID(), kGWButtonRingBody);
        EXPECT_EQ(button->GetStoredSkinID(), 500);
        for (TGWBody* skin : {button->GetFace(), button->GetRing()}) {
            TQRRect layout;
            skin->GetLayoutRect(layout);
            EXPECT_EQ(layout, (TQRRect{0, 0, 90, 24}));
        }
    }
}

TEST_F(GWButtonStreamTest, IconTagsTakeIconsFromTheCache)
{
    TTree first = ReadPartText(Lines(Block("TGWIconButtonPart", "IcnB { IcOn 700 IcOf 701 HIOn 999 }")));
    TTree second = ReadPartText(Lines(Block("TGWIconButtonPart", "IcnB { IcOn 66236 }")));
    auto* a = static_cast<TGWIconButtonPart*>(first.Get());
    auto* b = static_cast<TGWIconButtonPart*>(second.Get());
    EXPECT_EQ(a->GetIcon(kGWIconOn), b->GetIcon(kGWIconOn));
    EXPECT_NE(a->GetIcon(kGWIconOff), nullptr);
    // 999 is no icon: the state stays blank and is not written.
    EXPECT_EQ(a->GetIcon(kGWIconPressedOn), nullptr);
    EXPECT_EQ(TGWIconCache::GetCount(), 2u);
    // The keep bit that the second asked for is the entry's, so both write it.
    EXPECT_EQ(ButtonTail(WrittenPart(*a)), Lines(" Stik 0\n  TgOf 0\n  Init 0\n  IcOn 66236\n  IcOf 701\n  ButF 0\n  }\n }\n"));
}

TEST_F(GWButtonStreamTest, AMalformedValueFailsTheRead)
{
    for (const char* record : {"Butn { Stik x }", "IcnB { IcOn 7x }", "dBtn { dbID - }", "IcnB { ButF ? }"}) {
        SCOPED_TRACE(record);
        const char* className = record[0] == 'B' ? "TGWButtonPart" : record[0] == 'I' ? "TGWIconButtonPart" : "TGWDialogButtonPart";
        EXPECT_EQ(ReadFailure(Lines(Block(className, record))), kQRErrIO);
    }
}
