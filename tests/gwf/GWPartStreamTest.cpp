#include "GWAlertRecorder.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWPartStreamSupport.h"
#include "QRException.h"
#include "QRResourceChain.h"

#include "common/QRResourceTestSupport.h"
#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace GWTest;

namespace {

// The notes' example: a node holding one leaf, exactly as the writer lays it out.
const std::string kGolden = Lines("PCls {\n"
                                  " ClsN \"TGWNodePart\"\n"
                                  " PExt ''''\n"
                                  " RClN \"TGWNodePart\"\n"
                                  " Node {\n"
                                  "  PInT {\n"
                                  "   }\n"
                                  "  PPsT 0,0\n"
                                  "  PSzT 200,100\n"
                                  "  PVrs 1\n"
                                  "  ImgT {\n"
                                  "   }\n"
                                  "  tile 0\n"
                                  "  DynS 0\n"
                                  "  Chld {\n"
                                  "   PCls {\n"
                                  "    ClsN \"TGWLeafPart\"\n"
                                  "    PExt ''''\n"
                                  "    RClN \"TGWLeafPart\"\n"
                                  "    Part {\n"
                                  "     PIDT 1449488980\n"
                                  "     PInT {\n"
                                  "      Cnst {\n"
                                  "       SLft 1\n"
                                  "       SRig 1\n"
                                  "       STop 0\n"
                                  "       SBot 0\n"
                                  "       }\n"
                                  "      }\n"
                                  "     PPsT 10,20\n"
                                  "     PSzT 100,16\n"
                                  "     PVrs 1\n"
                                  "     }\n"
                                  "    }\n"
                                  "   }\n"
                                  "  CInN 1\n"
                                  "  }\n"
                                  " }\n");

// A 'PCls' block of the class around a record.
std::string Block(const std::string& cls, const std::string& record)
{
    return "PCls { ClsN \"" + cls + "\" RClN \"" + cls + "\" " + record + " }\n";
}

std::string Leaf(int32 id)
{
    return Block("TGWLeafPart", "Part { PIDT " + std::to_string(id) + " PVrs 1 }");
}

TGWNodePart& AsNode(TGWLeafPart* part)
{
    TGWNodePart* node = dynamic_cast<TGWNodePart*>(part);
    EXPECT_NE(node, nullptr);
    return *node;
}

// Test classes: one whose create function makes nothing, and a node of its own that counts
// what the loading does to it.
class TEmptyPart final : public TGWLeafPart {
public:
    static void Create(TQRCountedPtr<TEmptyPart>& out) { out = nullptr; }
};

class TOwnNode final : public TGWNodePart {
public:
    static inline std::function<void(TOwnNode&)> onFinish;
    static void Create(TQRCountedPtr<TOwnNode>& out) { out.Adopt(new TOwnNode); }
    const char* GetClassName() const override { return "TOwnNode"; }
    void FinishLoading() override
    {
        ++finished;
        TGWNodePart::FinishLoading();
        if (onFinish)
            onFinish(*this);
    }
    int32 finished = 0;
};

class GWPartStreamTest : public TRegistryTest {};

} // namespace

TEST_F(GWPartStreamTest, TheGoldenTreeRoundTripsByteForByte)
{
    TTree part = ReadPartText(kGolden);
    ASSERT_TRUE(part);
    TGWNodePart& node = AsNode(part.Get());
    ASSERT_EQ(node.GetChildCount(), 1u);
    EXPECT_EQ(node.GetChildAt(0)->GetID(), 'VerT');
    EXPECT_EQ(node.GetChildAt(0)->GetParent(), &node);
    EXPECT_TRUE(node.GetChildAt(0)->GetEdgeBinding().fRight);
    EXPECT_EQ(WrittenPart(node), kGolden);
    QRWriteFuzzSeed("PartStreamFuzz", "golden", kGolden);
}

TEST_F(GWPartStreamTest, ANodeWithTwoChildrenKeepsTheirOrderAndAlwaysWritesCInN)
{
    TQRCountedPtr<TGWNodePart> node;
    TGWNodePart::Create(node);
    for (int32 id : {1, 2}) {
        TQRCountedPtr<TGWLeafPart> leaf;
        TGWLeafPart::Create(leaf);
        leaf->SetID(id);
        node->AddChild(leaf.Get());
    }
    std::string first = WrittenPart(*node.Get());
    EXPECT_NE(first.find("  CInN 1\r\n  }\r\n }\r\n"), std::string::npos);
    node->Detach();
    TTree back = ReadPartText(first);
    ASSERT_EQ(AsNode(back.Get()).GetChildCount(), 2u);
    EXPECT_EQ(AsNode(back.Get()).GetChildAt(0)->GetID(), 1);
    EXPECT_EQ(AsNode(back.Get()).GetChildAt(1)->GetID(), 2);
    std::string second = WrittenPart(*back.Get());
    EXPECT_EQ(WrittenPart(*ReadPartText(second).Get()), second);
    // Read parts write version 1, so the only change is the version.
    EXPECT_EQ(second.find("PVrs 0"), std::string::npos);
    QRWriteFuzzSeed("PartStreamFuzz", "two-children", second);

    // A childless node still writes CInN: reading it back never looks for the older layout.
    TQRCountedPtr<TGWNodePart> empty;
    TGWNodePart::Create(empty);
    std::string text = WrittenPart(*empty.Get());
    EXPECT_NE(text.find("CInN 1"), std::string::npos);
    EXPECT_EQ(AsNode(ReadPartText(text).Get()).GetChildCount(), 0u);
}

TEST_F(GWPartStreamTest, TheOlderChildLayoutAndItsTrap)
{
    // No PVrs, no CInN, no Chld inside the block: the children follow it.
    std::string older = "PCls { ClsN \"TGWNodePart\" RClN \"TGWNodePart\" Node { PSzT 5,5 } Chld { CCnt 2 " +
                        Leaf(7) + Leaf(8) + "} }\n";
    TTree part = ReadPartText(older);
    ASSERT_EQ(AsNode(part.Get()).GetChildCount(), 2u);
    EXPECT_EQ(AsNode(part.Get()).GetChildAt(1)->GetID(), 8);
    QRWriteFuzzSeed("PartStreamFuzz", "older-layout", older);

    // Without a count the block ends the read there, and the node keeps no children.
    EXPECT_EQ(ReadFailure("PCls { ClsN \"TGWNodePart\" RClN \"TGWNodePart\" Node { } Chld { Xtra 1 } }"),
              kQRErrIO);
    // The trap: the closing brace of 'PCls' stands where 'Chld' is looked for.
    EXPECT_EQ(ReadFailure(Block("TGWNodePart", "Node { PSzT 5,5 }")), kQRErrIO);
    // Children that were read are dropped with the failure.
    EXPECT_EQ(ReadFailure("PCls { ClsN \"TGWNodePart\" RClN \"TGWNodePart\" Node { } Chld { CCnt 2 " + Leaf(7) +
                          "PCls { ClsN \"TGWLeafPart\" RClN \"TGWLeafPart\" Part { PPsT x } } } }"),
              kQRErrIO);
    // With a version or CInN the older layout is not looked for.
    for (const char* record : {"Node { PVrs 1 }", "Node { CInN 0 }"})
        EXPECT_TRUE(ReadPartText(Block("TGWNodePart", record))) << record;
}

TEST_F(GWPartStreamTest, TheHeaderOfABlock)
{
    struct TCase {
        const char* text;
        bool made;
    };
    const TCase cases[] = {
        // The part is made when the second name arrives, whichever it is.
        {"PCls { RClN \"TGWLeafPart\" ClsN \"TGWLeafPart\" Part { PIDT 3 } }", true},
        // With one name only the record is skipped like any unknown tag.
        {"PCls { ClsN \"TGWLeafPart\" Part { PIDT 3 } }", false},
        {"PCls { RClN \"TGWLeafPart\" Part { PIDT 3 } }", false},
        // Lookup ignores case.
        {"PCls { ClsN \"tgwleafpart\" RClN \"x\" Part { PIDT 3 } }", true},
        // A first token other than PCls: no part and no error.
        {"Part { PIDT 3 }", false},
        {"{ }", false},
    };
    for (const TCase& c : cases) {
        TTree part;
        ASSERT_NO_THROW(part = ReadPartText(c.text)) << c.text;
        EXPECT_EQ(bool(part), c.made) << c.text;
        if (part) {
            EXPECT_EQ(part->GetID(), 3) << c.text;
        }
    }
    // The registry name is kept as read; the class name written is the part's own.
    TTree part = ReadPartText(cases[3].text);
    EXPECT_STREQ(part->GetRegistryName().Buffer(), "tgwleafpart");
    EXPECT_NE(WrittenPart(*part.Get()).find("RClN \"TGWLeafPart\""), std::string::npos);

    // The extension code reaches the part before the record, not after it.
    part = ReadPartText("PCls { ClsN \"TGWLeafPart\" PExt abcd RClN \"TGWLeafPart\" Part { } PExt wxyz }");
    EXPECT_EQ(part->GetExtensionCode(), 'abcd');
    EXPECT_NE(WrittenPart(*part.Get()).find(" PExt abcd\r\n"), std::string::npos);

    TQRHeapString registryName, className;
    int32 extension = -1;
    TQRTextReader reader("PCls { Xtra { 1 } PExt ab'' ClsN \"TGWNodePart\" RClN \"TGWImagePart\" Node { CInN 1 } }");
    EXPECT_TRUE(TGWPartRegistry::ReadHeader(reader.stream, registryName, className, extension));
    EXPECT_STREQ(registryName.Buffer(), "TGWNodePart");
    EXPECT_STREQ(className.Buffer(), "TGWImagePart");
    EXPECT_EQ(extension, int32('ab\0\0'));
    // The stream stands after the second name: the part can be made from it.
    TQRCountedPtr<TGWLeafPart> made;
    TGWPartRegistry::CreateCreatable(registryName, extension, reader.stream, made);
    EXPECT_TRUE(dynamic_cast<TGWNodePart*>(TTree(made).Get()));
    for (const char* text : {"Part { }", "PCls { ClsN \"A\" }"}) {
        TQRTextReader other(text);
        EXPECT_FALSE(TGWPartRegistry::ReadHeader(other.stream, registryName, className, extension)) << text;
    }
    TQRTextReader truncated("PCls { ClsN \"A\"");
    EXPECT_THROW(TGWPartRegistry::ReadHeader(truncated.stream, registryName, className, extension), TQRException);
}

TEST_F(GWPartStreamTest, AnUnregisteredClassIsReportedAndThrown)
{
    TGWAlertRecorder alerts;
    EXPECT_EQ(ReadFailure(Block("TNoSuchPart", "Part { }")), kQRErrNoPartClass);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].kind, TGWAlertRecorder::TKind::kError);
    EXPECT_EQ(alerts.alerts[0].listID, 10005);
    EXPECT_EQ(alerts.alerts[0].index, 17);
    EXPECT_EQ(alerts.alerts[0].texts, (std::vector<std::string>{"TNoSuchPart", "", ""}));
    // Inside a tree the same.
    EXPECT_EQ(ReadFailure(Block("TGWNodePart", "Node { Chld { " + Block("TNoSuchPart", "Part { }") + " } CInN 1 }")),
              kQRErrNoPartClass);
}

TEST_F(GWPartStreamTest, CreateAndCreateCreatable)
{
    GWRegisterPart<TEmptyPart>("TEmptyPart");
    TQRCountedPtr<TGWLeafPart> holder;
    TGWLeafPart::Create(holder);
    TGWPartRegistry::Create(TQRString255("TNoSuchPart"), 0, holder, false);
    EXPECT_FALSE(holder);
    auto code = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const TQRException& e) {
            return e.GetCode();
        }
        return 0;
    };
    EXPECT_EQ(code([&] { TGWPartRegistry::Create(TQRString255("TNoSuchPart"), 0, holder, true); }), kQRErrNoPartClass);
    EXPECT_EQ(code([&] { TGWPartRegistry::Create(TQRString255("TEmptyPart"), 0, holder, true); }), kQRErrInternal);
    TQRTextReader reader("Part { }");
    EXPECT_EQ(code([&] { TGWPartRegistry::CreateCreatable(TQRString255("TEmptyPart"), 0, reader.stream, holder); }),
              kQRErrNoPartClass);
    TGWPartRegistry::Create(TQRString255("tgwimagepart"), 0, holder, true);
    EXPECT_STREQ(holder->GetClassName(), "TGWImagePart");
    // The registry knows its names without making anything.
    EXPECT_TRUE(TGWPartRegistry::Find("TGWNodePart", false)->MakesNode());
    EXPECT_FALSE(TGWPartRegistry::Find("TGWImagePart", false)->MakesNode());
    EXPECT_EQ(TGWPartRegistry::Find("TNoSuchPart", false), nullptr);
}

// A name is found whatever the case of its letters and only as a whole; the registry keeps
// 255 bytes of a name, so a longer one is looked up by those.
TEST_F(GWPartStreamTest, ANameIsFoundInAnyCaseAndOnlyWhole)
{
    const std::string longName = "TLong" + std::string(250, 'n');
    GWRegisterPart<TOwnNode>(longName.c_str());
    TGWPartRegistrar* node = TGWPartRegistry::Find("TGWNodePart", false);
    TGWPartRegistrar* own = TGWPartRegistry::Find(longName.c_str(), false);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(own, nullptr);
    const struct {
        std::string name;
        TGWPartRegistrar* found;
    } cases[] = {
        {"TGWNodePart", node},
        {"tgwnodepart", node},
        {"TGWNODEPART", node},
        {"tGwNoDePaRt", node},
        {"TGWNodePar", nullptr},
        {"TGWNodePartX", nullptr},
        {" TGWNodePart", nullptr},
        {"", nullptr},
        {"tlong" + std::string(250, 'N'), own},
        {longName + "more", own},
        {longName.substr(0, 254), nullptr},
    };
    for (const auto& c : cases) {
        const TQRHeapString name(c.name.data(), int32(c.name.size()));
        EXPECT_EQ(TGWPartRegistry::Find(name, false), c.found) << c.name.substr(0, 20) << " of " << c.name.size();
    }
}

// A part read under its own class name gives that name back as one read under another does.
TEST_F(GWPartStreamTest, TheRegistryNameReadIsTheOneWritten)
{
    for (const char* name : {"TGWLeafPart", "tgwleafpart", "TGWLeafPar"}) {
        GWRegisterPart<TGWLeafPart>(name);
        TTree part = ReadPartText(std::string("PCls { ClsN \"") + name + "\" RClN \"x\" Part { PIDT 3 } }");
        ASSERT_TRUE(part) << name;
        EXPECT_STREQ(part->GetRegistryName().Buffer(), name);
        EXPECT_NE(WrittenPart(*part.Get()).find(std::string("ClsN \"") + name + "\""), std::string::npos) << name;
        part->SetRegistryName(TQRString255("TOther"));
        EXPECT_STREQ(part->GetRegistryName().Buffer(), "TOther");
        part->SetRegistryName(TQRString255("TGWLeafPart"));
        EXPECT_STREQ(part->GetRegistryName().Buffer(), "TGWLeafPart");
    }
}

TEST_F(GWPartStreamTest, ADoubledNameFollowsItsFlagsAndTheGuardRestoresThem)
{
    // As the program's windows stand at start-up: the own class off, the substitute on.
    GWRegisterPart<TOwnNode>("TOwnNode", false);
    GWRegisterSubstitute<TGWNodePart>("TOwnNode", true);
    const std::string text = Block("TOwnNode", "Node { CInN 1 Xtra 5 }");
    auto madeClass = [&] { return std::string(ReadPartText(text)->GetClassName()); };
    EXPECT_EQ(madeClass(), "TGWNodePart");
    // A substitute keeps what it does not read.
    EXPECT_STREQ(ReadPartText(text)->GetUnknownChunks().Buffer(), "Xtra 5\r\n");
    {
        TGWRegistryGuard own("TOwnNode", true);
        EXPECT_EQ(madeClass(), "TOwnNode");
        {
            TGWRegistryGuard reverse("townnode", false);
            EXPECT_EQ(madeClass(), "TGWNodePart");
        }
        EXPECT_EQ(madeClass(), "TOwnNode");
    }
    EXPECT_EQ(madeClass(), "TGWNodePart");
    // An exception leaving the scope restores them too.
    try {
        TGWRegistryGuard own("TOwnNode", true);
        QRThrow(kQRErrFailed);
    } catch (const TQRException&) {
    }
    EXPECT_EQ(madeClass(), "TGWNodePart");
    // With both flags set the earlier registration, the own class, wins; Create always takes it.
    TGWPartRegistry::Find("TOwnNode", false)->SetCreatable(true);
    EXPECT_EQ(madeClass(), "TOwnNode");
    TQRCountedPtr<TGWLeafPart> holder;
    TGWPartRegistry::Create(TQRString255("TOwnNode"), 0, holder, true);
    EXPECT_STREQ(holder->GetClassName(), "TOwnNode");
}

TEST_F(GWPartStreamTest, TheReaderFactoryScopeRestoresThePreviousFactory)
{
    int32 made = 0;
    auto counting = [&] {
        ++made;
        return std::make_unique<TGWPartReader>();
    };
    try {
        TGWReaderFactoryScope scope(counting);
        EXPECT_TRUE(ReadPartText(kGolden));
        // One reader for the tree and one for its child.
        EXPECT_EQ(made, 2);
        TGWReaderFactoryScope inner(nullptr);
        EXPECT_TRUE(ReadPartText(kGolden));
        EXPECT_EQ(made, 2);
        QRThrow(kQRErrFailed);
    } catch (const TQRException&) {
    }
    EXPECT_FALSE(TGWPartRegistry::GetReaderFactory());
}

TEST_F(GWPartStreamTest, PartsThatAreNotPersistentWriteNothing)
{
    TQRCountedPtr<TGWNodePart> node;
    TGWNodePart::Create(node);
    TQRCountedPtr<TGWLeafPart> kept, dropped;
    TGWLeafPart::Create(kept);
    TGWLeafPart::Create(dropped);
    dropped->SetPersistent(false);
    EXPECT_EQ(WrittenPart(*dropped.Get()), "");
    node->AddChild(dropped.Get());
    node->AddChild(kept.Get());
    EXPECT_EQ(AsNode(ReadPartText(WrittenPart(*node.Get())).Get()).GetChildCount(), 1u);

    // Copies go through the stream the same way.
    TQRPtrArray<TGWLeafPart> parts;
    parts.SetGrowth(4);
    parts.Append(kept);
    parts.Append(dropped);
    parts.Append(TQRCountedPtr<TGWLeafPart>(node.Get()));
    std::unique_ptr<TQRPtrArray<TGWLeafPart>> copies = ClonePartArray(parts);
    ASSERT_EQ(copies->GetCount(), 2u);
    EXPECT_NE((*copies)[0].Get(), kept.Get());
    EXPECT_STREQ((*copies)[1]->GetClassName(), "TGWNodePart");
    EXPECT_EQ(AsNode((*copies)[1].Get()).GetChildCount(), 1u);
    (*copies)[1]->Detach();
    node->Detach();
}

TEST_F(GWPartStreamTest, NestingDeeperThanTheGuardAllowsIsAFormatError)
{
    auto nested = [](int32 levels) {
        std::string text = Leaf(1);
        for (int32 i = 0; i < levels; ++i)
            text = Block("TGWNodePart", "Node { Chld { " + text + " } CInN 1 }");
        return text;
    };
    // Each level of the tree takes three nested reads: its block, its record and its Chld.
    EXPECT_TRUE(ReadPartText(nested(80)));
    EXPECT_EQ(ReadFailure(nested(100)), kQRErrIO);
    EXPECT_EQ(ReadFailure(nested(5000)), kQRErrIO);
    EXPECT_EQ(TQRTokenReadScope::GetDepth(), 0);
}

namespace {

class GWLoadPartTest : public QRResourceTest::TScratch {
protected:
    void SetUp() override
    {
        QRResourceTest::TScratch::SetUp();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        GWRegisterPart<TOwnNode>("TOwnNode");
    }
    void TearDown() override
    {
        TOwnNode::onFinish = nullptr;
        fFiles.clear();
        TGWPartRegistry::Reset();
        QRResourceTest::TScratch::TearDown();
    }
    TQRResourceFile& OpenFile(const std::string& leaf, const std::vector<QRResourceTest::TRaw>& resources)
    {
        fFiles.push_back(QRResourceTest::Open(MakeFile(leaf, resources), false));
        return *fFiles.back();
    }
    static QRResourceTest::TRaw Tree(TQRFourCC type, int16 id, const std::string& text)
    {
        return {type, id, 0, std::nullopt, text};
    }

    std::vector<std::unique_ptr<TQRResourceFile>> fFiles;
};

std::string OwnNode(int32 id)
{
    return Block("TOwnNode", "Node { PIDT " + std::to_string(id) + " Chld { " + Leaf(9) + " } CInN 1 }");
}

} // namespace

TEST_F(GWLoadPartTest, ALoadedTreeKnowsItsFileAndIsFinished)
{
    TQRResourceFile& older = OpenFile("older.rsr", {Tree(kGWTypeWindow, 128, OwnNode(1)),
                                                    Tree(kGWTypeDialog, 5, Leaf(3).substr(0, Leaf(3).find("PVrs")))});
    OpenFile("newer.rsr", {Tree(kGWTypeNode, 7, OwnNode(2))});
    TQRCountedPtr<TGWLeafPart> part;
    TGWPartRegistry::LoadPart(kGWTypeWindow, 128, &part, false);
    ASSERT_TRUE(part);
    auto& node = static_cast<TOwnNode&>(*part.Get());
    EXPECT_EQ(node.finished, 1);
    EXPECT_EQ(node.GetSourceResourceFile(), older.GetRegistryIndex());
    EXPECT_EQ(node.GetChildAt(0)->GetSourceResourceFile(), older.GetRegistryIndex());
    node.Detach();

    // Only the head file with the flag; a missing resource is no error and no alert.
    TGWAlertRecorder alerts;
    auto loads = [&](TQRFourCC type, int16 id, bool top) {
        TGWPartRegistry::LoadPart(type, id, &part, top);
        return bool(TTree(std::move(part)));
    };
    EXPECT_FALSE(loads(kGWTypeWindow, 128, true));
    EXPECT_TRUE(loads(kGWTypeNode, 7, true));
    EXPECT_FALSE(loads(kGWTypeNode, 99, false));
    TGWPartRegistry::LoadPart(kGWTypeNode, 7, nullptr, false);
    // What a bad tree throws passes on; the holder is emptied first.
    TGWLeafPart::Create(part);
    try {
        TGWPartRegistry::LoadPart(kGWTypeDialog, 5, &part, false);
        ADD_FAILURE() << "no exception";
    } catch (const TQRException& e) {
        EXPECT_EQ(e.GetCode(), kQRErrEndOfData);
    }
    EXPECT_FALSE(part);
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(GWLoadPartTest, ALoadThatReentersOrNestsTooDeepLoadsNothing)
{
    std::vector<QRResourceTest::TRaw> trees;
    for (int16 id = 1; id <= 40; ++id)
        trees.push_back(Tree(kGWTypeNode, id, OwnNode(id)));
    OpenFile("nested.rsr", trees);
    // Each finished node loads the next id, and the first one once more.
    int32 deepest = 0;
    bool reentered = true;
    TOwnNode::onFinish = [&](TOwnNode& node) {
        deepest = std::max(deepest, node.GetID());
        TQRCountedPtr<TGWLeafPart> next;
        TGWPartRegistry::LoadPart(kGWTypeNode, int16(node.GetID() + 1), &next, false);
        if (node.GetID() == 1) {
            TQRCountedPtr<TGWLeafPart> again;
            TGWPartRegistry::LoadPart(kGWTypeNode, 1, &again, false);
            reentered = bool(again);
        }
        if (next)
            next->Detach();
    };
    TQRCountedPtr<TGWLeafPart> part;
    TGWPartRegistry::LoadPart(kGWTypeNode, 1, &part, false);
    ASSERT_TRUE(part);
    EXPECT_FALSE(reentered);
    EXPECT_EQ(deepest, kGWMaxLoadDepth);
    part->Detach();
    // Once the loads are over the same tree loads again.
    TOwnNode::onFinish = nullptr;
    TGWPartRegistry::LoadPart(kGWTypeNode, 1, &part, false);
    EXPECT_TRUE(part);
    part->Detach();
}

TEST_F(GWPartStreamTest, HostileTreesEndInFormatErrorsOrReadBackCleanly)
{
    // A field whose tag has no written form is skipped rather than kept: kept, it would write
    // a text that no longer reads.
    TTree part = ReadPartText(Block("TGWLeafPart", "Part { \"\" 5 \"{x\" { 1 } Xtra 2 }"));
    ASSERT_TRUE(part);
    EXPECT_STREQ(part->GetUnknownChunks().Buffer(), "Xtra 2\r\n");
    EXPECT_TRUE(ReadPartText(WrittenPart(*part.Get())));
    // An extension code that could not be written back is bad input.
    EXPECT_EQ(ReadFailure("PCls { ClsN \"TGWLeafPart\" PExt , RClN \"TGWLeafPart\" Part { } }"), kQRErrIO);
    // A node that sizes itself to its children keeps its corner while it is read.
    TTree node = ReadPartText(Block("TGWNodePart", "Node { PPsT 5,7 DynS 1 Chld { " + Leaf(1) + " } CInN 1 }"));
    TQRPoint position;
    node->GetPosition(position);
    EXPECT_EQ(position, (TQRPoint{5, 7}));
    // A failure in the older layout drops children that have children of their own.
    const std::string inner = Block("TGWNodePart", "Node { Chld { " + Leaf(1) + " } CInN 1 }");
    EXPECT_EQ(ReadFailure("PCls { ClsN \"TGWNodePart\" RClN \"TGWNodePart\" Node { } Chld { CCnt 2 " + inner + "} }"),
              kQRErrEndOfData);
    // Coordinates at the ends of the range lay out without overflow.
    TTree far = ReadPartText(Block("TGWNodePart", "Node { PSzT 2147483000,10 Chld { " +
                                                      Block("TGWLeafPart", "Part { PInT { Cnst { SLft 1 SRig 1 } } "
                                                                           "PPsT 2147483000,0 PSzT 640,5 }") +
                                                      " } CInN 1 }"));
    far->SetBounds({-2147483000, 0, 2147483000, 10}, true, true);
    int32 hit = 0;
    AsNode(far.Get()).HitTest(hit, {2147483600, 2}, 0);
}
