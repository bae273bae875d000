// The image and node panels: their groups, each control applied, undone and redone, 16-bit ids,
// images that are not there (yet), and chop values no item stands for.
#include "VLPropertyPanelSupport.h"

#include "GWImagePart.h"
#include "GWNodePart.h"
#include "GWRadioCluster.h"
#include "GWStackingPart.h"
#include "VLImagePEP.h"

namespace VLPropertyPanelTest {
namespace {

// 'UImg' 300 and 14040 are in the data file; 31000 is not.
constexpr int16 kImage = 300;
constexpr int16 kOtherImage = 14040;
// The number after this one is used as a missing id too, so neither 31000 nor 31001 may be added
// to the data file.
constexpr int16 kMissingImage = 31000;

class ImagePanels : public TPropertyPanelTest {
public:
    // A part of the class holding image 300.
    TTree ImagePart(const char* className)
    {
        TTree tree = BuildTree({className, 'imag', {0, 0, 50, 50}});
        // The containers go through this cast as well: node, radio cluster and stacking part are
        // all handled as image parts here.
        static_cast<TGWImagePart*>(tree.Get())->SetImageID(kImage);
        return tree;
    }
};

TEST_F(ImagePanels, BuildWithTheirGroupsInOrderAndMakeTheirCommands)
{
    struct TCase {
        const char* className;
        std::vector<std::string> groups;
        int32 command;
    };
    // The three container classes share one list of groups and one command number; only the plain
    // image part differs.
    const std::vector<std::string> container = {"Leaf Part", "Image", "Node"};
    const TCase cases[] = {
        {kGWImagePartClassName, {"Leaf Part", "Image"}, kVLCmdImageProperties},
        {kGWNodePartClassName, container, kVLCmdNodeProperties},
        {kGWRadioClusterClassName, container, kVLCmdNodeProperties},
        {kGWStackingPartClassName, container, kVLCmdNodeProperties},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.className);
        // Panel also leaves the new panel in fPanel, which the load and the command below work on,
        // so this has to come first in each round.
        EXPECT_EQ(GroupTitles(Panel(c.className)), c.groups);
        TTree part = ImagePart(c.className);
        fPanel->LoadFromPart(*part.Get());
        std::unique_ptr<TVLPropertyCommand> command = MakeCommand(*part.Get());
        ASSERT_TRUE(command);
        EXPECT_EQ(command->number, c.command);
    }
}

// Gives the id together with whether an image is there, because the two can differ: "31000 none"
// is an id still waiting for its image, while "0 none" is a cleared one.
std::string ImageOf(TGWLeafPart& part)
{
    auto& image = static_cast<TGWImagePart&>(part);
    return Str(image.GetImageID()) + (image.GetImageRef().GetImage() ? " loaded" : " none");
}

// The same pair for the hit image, which has its own id and is loaded apart from the main one.
std::string HitImageOf(TGWLeafPart& part)
{
    auto& image = static_cast<TGWImagePart&>(part);
    return Str(image.GetHitImageID()) + (image.GetImageRef().GetHitImage() ? " loaded" : " none");
}

// Shared by the image and the node tests. The lambdas capture by value, because the list is used
// after this function and its locals are gone.
std::vector<TPropertyCase> ImageCases()
{
    auto image = [](TGWLeafPart& p) -> TGWImagePart& { return static_cast<TGWImagePart&>(p); };
    auto setInt = [](TQRFourCC control, int32 value) {
        return [control, value](TPropertyPanelTest& t) { t.SetInt(control, value); };
    };
    // Ids above 32767 wrap into the negative range of 16 bits: 40000 - 65536 = -25536 and 40001 -
    // 65536 = -25535. A transparency of 0.25 is exact in binary, so cutting 0.25 * 100 to an
    // integer gives 25 without rounding.
    return {
        {"ImID other", setInt('ImID', kOtherImage), ImageOf, Str(kOtherImage) + " loaded"},
        // Id 0 clears the image; undo brings back both the id and the image.
        {"ImID 0", setInt('ImID', 0), ImageOf, "0 none"},
        // Not loadable: the id waits, and the apply does not fail.
        {"ImID missing", setInt('ImID', kMissingImage), ImageOf, Str(kMissingImage) + " none"},
        // 16 bits in the reference.
        {"ImID above 32767", setInt('ImID', 40000), ImageOf, "-25536 none"},
        {"HTID", setInt('HTID', kImage), HitImageOf, Str(kImage) + " loaded"},
        {"HTID above 32767", setInt('HTID', 40001), HitImageOf, "-25535 none"},
        {"ImTr", [](TPropertyPanelTest& t) { t.SetReal('ImTr', 0.25f); },
         [=](TGWLeafPart& p) { return Str(int32(image(p).GetTransparency() * 100)); }, "25"},
        {"ImCP", setInt('ImCP', 6), [=](TGWLeafPart& p) { return Str(image(p).GetChop()); }, "6"},
        {"Tile", [](TPropertyPanelTest& t) { t.SetBool('Tile', true); },
         [=](TGWLeafPart& p) { return Str(image(p).IsTiled()); }, "1"},
        {"GryC", [](TPropertyPanelTest& t) { t.SetColor('GryC', {1, 2, 65535}); },
         [=](TGWLeafPart& p) {
             // Three different values show a swap of channels, and 65535 shows that the full 16
             // bits of a channel survive.
             const TQRRGB48& c = image(p).GetColorRef();
             return Str(c.red) + "," + Str(c.green) + "," + Str(c.blue);
         },
         "1,2,65535"},
    };
}

TEST_F(ImagePanels, EveryImageControlAppliesUndoesAndRedoes)
{
    Panel(kGWImagePartClassName);
    TTree part = ImagePart(kGWImagePartClassName);
    ExpectRoundTrips(*this, *part.Get(), ImageCases());
}

TEST_F(ImagePanels, AnImageStillPendingTakesAnotherPendingID)
{
    Panel(kGWImagePartClassName);
    TTree part = ImagePart(kGWImagePartClassName);
    // The part starts with an id that has no image, so undo must bring back a waiting id and not a
    // loaded image.
    static_cast<TGWImagePart*>(part.Get())->SetImageID(kMissingImage);
    ExpectRoundTrips(*this, *part.Get(),
                     {{"ImID", [](TPropertyPanelTest& t) { t.SetInt('ImID', kMissingImage + 1); }, ImageOf,
                       Str(kMissingImage + 1) + " none"}});
}

TEST_F(ImagePanels, ContainersAddTheirSizingFlag)
{
    Panel(kGWNodePartClassName);
    TTree part = ImagePart(kGWNodePartClassName);
    // The node panel has to pass every case of the image panel, with its own sizing flag added at
    // the end.
    std::vector<TPropertyCase> cases = ImageCases();
    cases.push_back({"DynS", [](TPropertyPanelTest& t) { t.SetBool('DynS', true); },
                     [](TGWLeafPart& p) { return Str(static_cast<TGWNodePart&>(p).IsDynamicallySized()); }, "1"});
    ExpectRoundTrips(*this, *part.Get(), cases);
}

TEST_F(ImagePanels, AnUnchangedApplyKeepsTheBytesAndAChopNoItemStandsFor)
{
    Panel(kGWNodePartClassName);
    TTree part = ImagePart(kGWNodePartClassName);
    auto& image = static_cast<TGWImagePart&>(*part.Get());
    // This is a copy: the changes below reach the part only when SetImageRef puts it back, once
    // for each chop value.
    TQRImageRef ref = image.GetImageRef();
    ref.SetHitImage(kMissingImage);
    // 0.3 has no exact binary form, so a value rounded on its way through the panel would change
    // the written bytes.
    ref.SetTransparency(0.3f);
    for (uint32 chop : {3u, 14u}) {
        SCOPED_TRACE(chop);
        ref.SetTransferKind(chop);
        image.SetImageRef(ref);
        image.SetTile(true);
        const std::string before = WrittenPart(image);
        fPanel->LoadFromPart(image);
        // Chop 3 has an item and is shown as 3; 14 has none and is shown as -1. The byte
        // comparison after the apply then proves that this -1 is not written over the 14.
        EXPECT_EQ(IntOf('ImCP'), chop <= 10 ? int32(chop) : -1);
        ASSERT_TRUE(Apply(image));
        EXPECT_EQ(WrittenPart(image), before);
        // Undoing an apply that changed nothing must leave the bytes alone as well.
        Undo();
        EXPECT_EQ(WrittenPart(image), before);
    }
}

} // namespace
} // namespace VLPropertyPanelTest
