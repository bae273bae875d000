/*
 * Builds part-tree sources through the compiler's command line and checks what ends up in the
 * resource file or on the error stream. The tests go through Built, which writes one source into a
 * folder of its own, runs the build and fetches a single resource from the result. A failed build
 * comes back as text that starts with "failed", so the same helper serves good and bad trees. The
 * first test compares whole stored trees, the second pairs broken trees with the line and message
 * they must give, and the last registers a substitute class before it builds.
 */
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "RCPartTrees.h"
#include "RCToolTestSupport.h"
#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Lines(const std::string& text)
{
    return QRWriterLines(text);
}

class RCPartTree : public TRCToolTest {
protected:
    // Builds one source; the stored bytes of (type, id), or the messages with a failure.
    std::string Built(const std::string& source, TQRFourCC type, int16 id, TRCRun* run = nullptr)
    {
        // The folder and the output file both carry the number, as in tree0 and tree0.rsr, so the
        // many builds of one test do not overwrite or pick up each other's files.
        const std::string folder = "tree" + std::to_string(fBuilds++);
        TRCRun result = BuildFrom(folder, {{"src.dsrc", source}}, folder + ".rsr");
        if (run)
            *run = result;
        // The caller's run is already filled in here, so a test that expects a failure can still
        // look at the messages.
        if (result.status != 0)
            return "failed: " + result.err;
        // A resource that is not in the file gives "missing", so the comparison fails with a
        // readable text.
        std::unique_ptr<TQRResourceFile> file = QRResourceTest::Open(At(folder + ".rsr"), false);
        return QRResourceTest::Fetch(*file, type, id).value_or("missing");
    }

    // GoogleTest makes a new fixture object for each test, so the numbers start at 0 again in
    // every test.
    int32 fBuilds = 0;
};

} // namespace

TEST_F(RCPartTree, ATreeOfRegisteredClassesIsStoredAsTheFrameworkWritesIt)
{
    // Comments, a part id written as a code, sloppy layout and defaults left out.
    const std::string source = "resource 'Wind' 200\n"
                               "# A node holding one leaf.\n"
                               "PCls {\n"
                               " ClsN \"TGWNodePart\"\n"
                               " PExt ''''\n"
                               " RClN \"TGWNodePart\"\n"
                               " Node {\n"
                               "    PSzT 200,100\n"
                               "  # Written by this framework.\n"
                               "  PVrs 1\n"
                               "  Chld { PCls { ClsN \"TGWLeafPart\" PExt '''' RClN \"TGWLeafPart\"\n"
                               "    Part { PIDT 'VerT' PInT { Cnst { SLft 1 SRig 1 } } PPsT 10,20 PSzT 100,16 } } }\n"
                               "  CInN 1\n"
                               " }\n"
                               "}\n";
    // The source's 'VerT' comes back as its 32 bits: 0x56657254 is 1449488980. Fields left out
    // appear with their defaults, such as STop 0 and SBot 0 beside the given SLft and SRig, and
    // the comments are gone.
    const std::string golden = Lines("PCls {\n ClsN \"TGWNodePart\"\n PExt ''''\n RClN \"TGWNodePart\"\n Node {\n"
                                     "  PInT {\n   }\n  PPsT 0,0\n  PSzT 200,100\n  PVrs 1\n  ImgT {\n   }\n"
                                     "  tile 0\n  DynS 0\n  Chld {\n   PCls {\n    ClsN \"TGWLeafPart\"\n"
                                     "    PExt ''''\n    RClN \"TGWLeafPart\"\n    Part {\n     PIDT 1449488980\n"
                                     "     PInT {\n      Cnst {\n       SLft 1\n       SRig 1\n       STop 0\n"
                                     "       SBot 0\n       }\n      }\n     PPsT 10,20\n     PSzT 100,16\n"
                                     "     PVrs 1\n     }\n    }\n   }\n  CInN 1\n  }\n }\n");
    EXPECT_EQ(Built(source, 'Wind', 200), golden);
    // What it stores, unpacked, builds to the same bytes again.
    std::string unpacked;
    // The stored text has CR LF line ends. Without the CRs it is an ordinary source body, this
    // time under another type and id.
    for (char c : golden)
        if (c != '\r')
            unpacked += c;
    EXPECT_EQ(Built("resource 'Node' 5\n" + unpacked, 'Node', 5), golden);
}

TEST_F(RCPartTree, EachRuleIsCheckedWithItsSourceLine)
{
    struct TCase {
        const char* what;
        std::string tree;
        int32 line;
        const char* message;
    };
    const std::string leaf = "PCls { ClsN \"TGWLeafPart\" RClN \"TGWLeafPart\" Part { PVrs 1 } }";
    const std::vector<TCase> cases = {
        {"RClN first", "PCls {\n RClN \"TGWLeafPart\"\n ClsN \"TGWLeafPart\"\n Part { }\n}\n", 3, "in this order"},
        {"PExt after RClN", "PCls {\n ClsN \"TGWLeafPart\"\n RClN \"TGWLeafPart\"\n PExt ''''\n Part { }\n}\n", 5,
         "must follow 'RClN' at once"},
        {"a field after the record",
         "PCls {\n ClsN \"TGWLeafPart\"\n RClN \"TGWLeafPart\"\n Part { }\n Xtra 1\n}\n", 6, "nothing may follow"},
        {"an unquoted name", "PCls {\n ClsN TGWLeafPart\n RClN \"TGWLeafPart\"\n Part { }\n}\n", 3, "quoted class name"},
        {"an unknown class", "PCls {\n ClsN \"TGWNoSuchPart\"\n RClN \"TGWNoSuchPart\"\n Part { }\n}\n", 3,
         "not a registered part class"},
        {"a node without CInN",
         "PCls {\n ClsN \"TGWNodePart\"\n RClN \"TGWNodePart\"\n Node {\n  PVrs 1\n }\n}\n", 5, "must hold 'CInN 1'"},
        {"two records in a Chld",
         "PCls {\n ClsN \"TGWNodePart\"\n RClN \"TGWNodePart\"\n Node {\n  Chld {\n   " + leaf + "\n   " + leaf +
             "\n  }\n  CInN 1\n }\n}\n",
         6, "holds one 'PCls' record"},
        {"an unknown class inside",
         "PCls {\n ClsN \"TGWNodePart\"\n RClN \"TGWNodePart\"\n Node {\n  Chld {\n   PCls {\n"
         "    ClsN \"TGWNoSuchPart\"\n    RClN \"X\"\n    Part { }\n   }\n  }\n  CInN 1\n }\n}\n",
         8, "TGWNoSuchPart is not"},
        {"a field the class does not read",
         "PCls {\n ClsN \"TGWNodePart\"\n RClN \"TGWNodePart\"\n Node {\n  Chld {\n   PCls {\n"
         "    ClsN \"TGWLeafPart\"\n    RClN \"TGWLeafPart\"\n    Part {\n     Xtra 1\n     Colr 2\n    }\n   }\n"
         "  }\n  CInN 1\n }\n}\n",
         9, "TGWLeafPart does not read Xtra, Colr"},
        // Where the reading stopped: the point reader looks past the line for its second value.
        {"a value the framework cannot read",
         "PCls {\n ClsN \"TGWLeafPart\"\n RClN \"TGWLeafPart\"\n Part {\n  PSzT 7,x\n }\n}\n", 6, "cannot read the tree"},
    };
    for (const TCase& c : cases) {
        TRCRun run;
        const std::string& tree = c.tree;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with "failed".
        EXPECT_EQ(Built("resource 'Dlog' 7\n" + tree, 'Dlog', 7, &run).rfind("failed", 0), 0u) << c.what;
        const std::string where = "/src.dsrc:" + std::to_string(c.line) + ": error: ";
        EXPECT_NE(run.err.find(where), std::string::npos) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
    }
}

TEST_F(RCPartTree, APartThatASubstituteMakesMayKeepFieldsOfItsOwnClass)
{
    // The registration must come before the build, which looks the class name up. No other test in
    // this file uses the name, so the order of the tests does not matter to them.
    GWRegisterSubstitute<TGWNodePart>("TGWSubstitutedWindow", true);
    const std::string stored = Built("resource 'Node' 3\nPCls {\n ClsN \"TGWSubstitutedWindow\"\n PExt ''''\n"
                                     " RClN \"TGWNodePart\"\n Node {\n  HTtl 0\n  CInN 1\n }\n}\n",
                                     'Node', 3);
    // HTtl is kept although the tree is otherwise rewritten: PVrs and ImgT are filled in around
    // it, and HTtl itself stands without indentation.
    EXPECT_NE(stored.find("  PVrs 1\r\nHTtl 0\r\n  ImgT {"), std::string::npos) << stored;
}
