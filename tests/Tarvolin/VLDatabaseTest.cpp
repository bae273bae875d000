// The resource database tree: ids, sorting, the modified test, loading bytes and the road of
// an entry to its editor and back.
#include "VLDocumentTestSupport.h"

#include "support/QRAllocationSweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>

namespace {

using namespace VLDocumentTest;

// The type most entries here carry; the document fixture below registers fOwn for it.
constexpr TQRFourCC kTest = 'TEST';

// A type node holding entries of the ids (stored id = id, in the file).
std::unique_ptr<TVLDBNode> TypeNode(const std::vector<int32>& ids)
{
    // AddChild takes the pointers over, so the node frees the entries when it goes.
    auto node = std::make_unique<TVLDBNode>(kTest);
    for (int32 id : ids)
        node->AddChild(new TVLDBResource(kTest, id, id, 0, 0, nullptr, nullptr, true));
    return node;
}

// The ids in child order. The cast is unchecked, so the children must be entries and not plain
// nodes.
std::vector<int32> Ids(const TVLDBNode& node)
{
    std::vector<int32> ids;
    for (uint32 i = 0; i < node.CountChildren(); ++i)
        ids.push_back(static_cast<TVLDBResource*>(node.ChildAt(i))->GetID());
    return ids;
}

TEST(VLDBNode, UniqueIdsSkipCurrentAndStoredIdsWrapAndEndAfterOneLap)
{
    // The search goes up from start, turns from high to low and gives up after one lap. With {0,
    // 1, 2, 3} and start 2 it tries 2, 3, 0 and 1 and answers -1. A start of high + 1 turns at
    // once: 11 with high 10 becomes 0, which is taken, so 1 is the answer. A start further out,
    // such as 40000, is given back as it is when no entry has it.
    const struct {
        const char* what;
        std::vector<int32> ids;
        int32 start, low, high, expected;
    } cases[] = {
        {"free start", {128, 130}, 129, 0, 0x7FFF, 129},
        {"next free above", {128, 129, 131}, 128, 0, 0x7FFF, 130},
        {"wrap from 32767 to 0", {32766, 32767}, 32766, 0, 0x7FFF, 0},
        {"start past high + 1 unchecked", {5}, 40000, 0, 0x7FFF, 40000},
        {"start at high + 1 wraps", {0}, 11, 0, 10, 1},
        {"full space", {0, 1, 2, 3}, 2, 0, 3, -1},
        {"empty type", {}, 128, 0, 0x7FFF, 128},
    };
    for (const auto& c : cases) {
        auto node = TypeNode(c.ids);
        EXPECT_EQ(node->UniqueId(c.start, c.low, c.high), c.expected) << c.what;
    }

    // A renumbered entry keeps its stored id taken until the next save.
    auto node = TypeNode({128});
    auto* entry = static_cast<TVLDBResource*>(node->ChildAt(0));
    // The entry now has id 129 and stored id 128, so it blocks both numbers and the next free id
    // from 128 is 130.
    entry->SetInfo(129, 0, nullptr);
    EXPECT_FALSE(node->IsIdFree(128, nullptr));
    EXPECT_FALSE(node->IsIdFree(129, nullptr));
    EXPECT_TRUE(node->IsIdFree(128, entry)) << "the entry asked about is left out";
    EXPECT_EQ(node->UniqueId(128, 0, 0x7FFF), 130);
}

TEST(VLDBNode, BothSortsOrderIdsAndTypesTheSameWay)
{
    // A fixed seed, so that a count that fails does so again on the next run.
    std::mt19937 random(7);
    for (int32 count : {15, 16, 40}) {
        std::vector<int32> ids(static_cast<size_t>(count));
        // Starts below zero: 15 children get the ids -3 to 11. A comparison that took ids as
        // unsigned would put the negative ones last.
        std::iota(ids.begin(), ids.end(), -3);
        std::vector<int32> shuffled = ids;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        auto node = TypeNode(shuffled);
        node->SortChildren(VLCompareResourceIds);
        EXPECT_EQ(Ids(*node), ids) << count << " children";
    }

    TVLDBNode root(kVLKindRoot);
    for (TQRFourCC type : {TQRFourCC('STR#'), TQRFourCC('body'), TQRFourCC('Wind'), TQRFourCC('BODZ'),
                           TQRFourCC('abcd'), TQRFourCC('BODY')})
        root.AddChild(new TVLDBNode(type));
    // Letter case does not count in the order: by plain byte values 'Wind' would come before
    // 'abcd', and 'BODZ' before 'body'.
    root.SortChildren(VLCompareTypeNodes);
    std::vector<std::string> order;
    for (uint32 i = 0; i < root.CountChildren(); ++i) {
        TQRHeapString text;
        text.AssignType(int32(root.ChildAt(i)->GetKind()), true);
        order.push_back(text.Buffer());
    }
    ASSERT_EQ(order.size(), 6u) << "types equal but for case stay apart";
    EXPECT_EQ(order[0], "abcd");
    // The comparison calls these two equal, so either order is right; what matters is that both
    // come before 'BODZ'.
    EXPECT_TRUE((order[1] == "body" && order[2] == "BODY") || (order[1] == "BODY" && order[2] == "body"));
    EXPECT_EQ((std::vector<std::string>(order.begin() + 3, order.end())), (std::vector<std::string>{"BODZ", "STR#", "Wind"}));
}

// The total a type's row shows: the entries' sizes as they are now, with the children the type
// has now, added in 32 bits as the row always did.
TEST(VLDBNode, TheSizeTotalFollowsTheEntriesSizesAndChildren)
{
    // Starts from a node without entries so that a total kept from an earlier call would show at
    // the next step.
    auto node = TypeNode({});
    EXPECT_EQ(node->ChildSizeTotal(), 0) << "no entries";
    auto entry = [&](int32 id, int32 size) {
        return new TVLDBResource(kTest, id, id, 0, size, nullptr, nullptr, true);
    };
    node->AddChild(entry(1, 10));
    // Goes in front, so ChildAt(0) below is this entry of 250 and not the one of 10.
    node->InsertChild(entry(2, 250), 0);
    EXPECT_EQ(node->ChildSizeTotal(), 260);
    auto* first = static_cast<TVLDBResource*>(node->ChildAt(0));
    first->SetSize(20000);
    EXPECT_EQ(node->ChildSizeTotal(), 20010) << "a size set after the entry went in";
    // RemoveChild takes the entry out of the node without freeing it; the delete is up to the
    // caller.
    node->RemoveChild(first);
    delete first;
    EXPECT_EQ(node->ChildSizeTotal(), 10) << "a removed entry";
    node->AddChild(entry(3, 0x7FFFFFFF));
    // 2147483647 + 10 turns into -2147483639. The expected value is added as uint32 because signed
    // overflow is undefined in C++.
    EXPECT_EQ(node->ChildSizeTotal(), int32(uint32(0x7FFFFFFF) + 10u)) << "past the int32 range";
}

// Entries made in a batch share its block and outlive it: whatever order they go in, the
// others keep their fields (a block freed early shows as freed bytes, or to the sanitizers), and
// the block goes with the last of them (a leak or a second free shows to the sanitizers).
// Entries beyond the room, after the batch, and in an inner batch that ended come from
// elsewhere and go the same way.
TEST(VLEntryBatch, EntriesOutliveTheirBlockInAnyOrderOfDeletion)
{
    // The indexes of the seven entries in the order they are deleted: forward, backward, mixed,
    // and with the later ones gone first. Entry 0 is already null by then, and deleting null does
    // nothing.
    const std::vector<std::vector<size_t>> orders = {
        {0, 1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1, 0}, {2, 6, 0, 4, 1, 5, 3}, {3, 4, 5, 6, 0, 1, 2}};
    for (const std::vector<size_t>& order : orders) {
        SCOPED_TRACE(testing::PrintToString(order));
        std::vector<TVLDBResource*> entries;
        // The id is the number of slots so far, and stored id, attributes and name are made from
        // it, so the checks can work out every field from the index alone. The name string ends
        // with the call, so an entry has to keep a copy of its own.
        auto make = [&entries]() {
            const int32 id = int32(entries.size());
            const TQRHeapString name(("entry " + std::to_string(id)).c_str());
            entries.push_back(new TVLDBResource(kTest, id, 100 + id, id, 0, nullptr, &name, true));
        };
        // Works for the last index only: resize drops the slots from index on, and make takes its
        // id from the new size. For index 6 of seven entries the new one gets id 6 again.
        auto remake = [&entries, &make](size_t index) {
            delete entries[index];
            entries.resize(index);
            make();
        };
        {
            // Has room for three, which entries 0, 2 and 3 use. Entry 1 is made while the inner
            // batch is open, and entry 4 finds the room used up.
            TVLEntryBatch outer{3};
            make();
            {
                TVLEntryBatch inner{1};
                make();
            }
            make();
            make();
            make();
            // Deleted while its batch is open: the block stays for the rest.
            delete entries[0];
            // The slot stays, set to null, because the ids and the checks below rely on index and
            // id being the same.
            entries[0] = nullptr;
        }
        make();
        make();
        {
            // A batch without room must still let entries be made; the new one replaces entry 6.
            TVLEntryBatch none{0};
            remake(6);
        }
        for (size_t gone : order) {
            delete entries[gone];
            entries[gone] = nullptr;
            // Checked after each deletion, so a block that goes too early is caught at the step
            // that freed it.
            for (size_t i = 0; i < entries.size(); ++i) {
                if (!entries[i])
                    continue;
                EXPECT_EQ(entries[i]->GetID(), int32(i));
                EXPECT_EQ(entries[i]->GetStoredID(), 100 + int32(i));
                EXPECT_EQ(entries[i]->GetAttributes(), int32(i));
                ASSERT_NE(entries[i]->GetName(), nullptr);
                EXPECT_EQ(std::string(entries[i]->GetName()->Buffer()), "entry " + std::to_string(i));
            }
        }
    }
}

TEST(VLDBNode, ChildrenNamesAndDeepCopies)
{
    TVLDBNode root(kVLKindRoot);
    auto* a = new TVLDBNode('A   ');
    auto* b = new TVLDBNode('B   ');
    root.AddChild(a);
    root.InsertChild(b, 0);
    // A position past the end appends. The children are now 'B   ', 'A   ' and 'C   ', which puts
    // a at index 1.
    root.InsertChild(new TVLDBNode('C   '), 99);
    uint32 index = 0;
    ASSERT_TRUE(root.IndexOf(a, index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(root.FindChildByKind('C   '), root.ChildAt(2));
    EXPECT_EQ(root.FindChildByKind('D   '), nullptr);
    TQRHeapString named("named");
    a->SetName(&named);
    a->AddChild(new TVLDBNode('a1  '));
    a->SetModified(true);

    TVLDBNode copy;
    // The copy starts with a child of its own, which DeepCopy has to drop: three children are
    // expected afterwards, not four.
    copy.AddChild(new TVLDBNode('gone'));
    copy.DeepCopy(root);
    ASSERT_EQ(copy.CountChildren(), 3u);
    TVLDBNode* copied = copy.ChildAt(1);
    EXPECT_EQ(copied->GetKind(), TQRFourCC('A   '));
    ASSERT_NE(copied->GetName(), nullptr);
    EXPECT_STREQ(copied->GetName()->Buffer(), "named");
    // The modified flag set on a is copied with the node, and through it the copy's root counts as
    // modified.
    EXPECT_EQ(copied->GetFlags(), kVLNodeModified);
    EXPECT_EQ(copied->ChildAt(0)->GetKind(), TQRFourCC('a1  '));
    EXPECT_TRUE(copy.IsModified(2));
    // Called on the root, but it has to reach the child, as the child's flag is what made the root
    // answer true.
    copy.ClearModified();
    EXPECT_FALSE(copy.IsModified(2));

    root.RemoveChild(b);
    // b is no longer a child here; removing it again must change nothing. It was never freed by
    // the node, hence the delete below.
    root.RemoveChild(b);
    EXPECT_EQ(root.CountChildren(), 2u);
    delete b;
    // Its own name given back keeps it; an empty name is a name.
    a->SetName(a->GetName());
    ASSERT_NE(a->GetName(), nullptr);
    EXPECT_STREQ(a->GetName()->Buffer(), "named");
    const TQRHeapString empty;
    a->SetName(&empty);
    ASSERT_NE(a->GetName(), nullptr);
    EXPECT_TRUE(a->GetName()->IsEmpty());
    // Null takes the name away, which is not the same as the empty name above.
    a->SetName(nullptr);
    EXPECT_EQ(a->GetName(), nullptr);
}

// ---- Listed types ---------------------------------------------------------------------------

// A type's listing as a file's map gives it, out of id order; the names' bytes live in the
// fixture, so that overwriting them shows whether a node still points at them.
class TListingFixture {
public:
    // A null name means the resource has none; "" means it has a name of no bytes. Both cases must
    // survive the way into an entry.
    struct TRow {
        int16 id;
        uint8 attributes;
        int32 size;
        const char* name;
    };
    explicit TListingFixture(const std::vector<TRow>& rows)
    {
        // The listings point into these strings. Growing the vector would move them, and a short
        // string can keep its bytes inside the object, so pointers taken earlier would be left
        // dangling.
        fNames.reserve(rows.size());
        for (const TRow& row : rows) {
            // Unnamed rows get an empty string as well, so that back() below always belongs to the
            // current row.
            fNames.emplace_back(row.name ? row.name : "");
            TQRResourceFile::TListing listing;
            listing.id = row.id;
            listing.attributes = row.attributes;
            listing.size = row.size;
            listing.named = row.name != nullptr;
            listing.nameBytes = row.name ? fNames.back().data() : nullptr;
            listing.nameLength = int32(fNames.back().size());
            fListings.push_back(listing);
        }
        // Indexes into the listings by rising id, which AddListedEntries takes beside the
        // listings. The sort is stable, so rows with the same id keep their listing order: ids
        // 130, 128, -5, 129, 128, 4 give 2, 5, 1, 4, 3, 0.
        fOrder.resize(rows.size());
        std::iota(fOrder.begin(), fOrder.end(), 0u);
        std::stable_sort(fOrder.begin(), fOrder.end(),
                         [this](uint32 a, uint32 b) { return fListings[a].id < fListings[b].id; });
    }
    // As a rename or a save that moves the map's names would.
    void Scramble()
    {
        // Overwritten in place at the same length, so an old pointer still reads valid memory and
        // shows '#' instead of failing at random.
        for (std::string& name : fNames)
            std::fill(name.begin(), name.end(), '#');
    }

    std::vector<std::string> fNames;
    std::vector<TQRResourceFile::TListing> fListings;
    std::vector<uint32> fOrder;
};

// The node and its entries as everything outside it sees them, what needs no entry first. The
// total adds entries' sizes: a deep copy's plain children have none.
std::string Dump(TVLDBNode& node, bool plainChildren = false)
{
    // These answers are gathered before the loop because ChildAt makes a listed type build its
    // entries, and the text should show what the node says without them.
    std::string text = std::to_string(node.CountChildren()) + " total " +
                       (plainChildren ? "-" : std::to_string(node.ChildSizeTotal())) + " flags " + std::to_string(node.GetFlags()) + " modified " +
                       std::to_string(node.IsModified(0)) + std::to_string(node.IsModified(1)) +
                       std::to_string(node.IsModified(2)) + ":";
    for (uint32 i = 0; i < node.CountChildren(); ++i) {
        // A deep copy has plain nodes as children; they have a kind but none of the entry's
        // fields.
        auto* e = dynamic_cast<TVLDBResource*>(node.ChildAt(i));
        if (!e) {
            text += " [plain " + std::to_string(node.ChildAt(i)->GetKind()) + "]";
            continue;
        }
        // In order: whether the kind is kTest, id, stored id, name, attributes, size, flags and
        // whether data is held. No name prints as - and an empty one as '', so the two cannot be
        // mixed up.
        text += " [" + std::to_string(e->GetKind() == kTest) + " " + std::to_string(e->GetID()) + " " +
                std::to_string(e->GetStoredID()) + " " +
                (e->GetName() ? "'" + std::string(e->GetName()->Buffer(), size_t(e->GetName()->GetByteLength())) + "'"
                              : std::string("-")) +
                " " + std::to_string(e->GetAttributes()) + " " + std::to_string(e->GetSize()) + " " +
                std::to_string(e->GetFlags()) + " " + std::to_string(e->GetData() != nullptr) + "]";
    }
    return text;
}

// 23 bytes is the longest name a listed type keeps for later. With one byte more, as in kTooLong,
// the type makes its entries at once.
const std::string kLongest(23, 'q');
const std::string kTooLong(24, 'r');
const std::string kLongestInFile(255, 's');

// Names of every length a type keeps, each the end of one text of different letters, so that a
// byte put in the wrong place shows.
std::vector<TListingFixture::TRow> EveryKeptNameLength()
{
    // Static because the rows hold pointers into it after the function returns. It has 23 letters,
    // the same length as kLongest.
    static const std::string text = "abcdefghijklmnopqrstuvw";
    std::vector<TListingFixture::TRow> rows;
    // The name is the last length letters, so 3 gives "uvw". The ids are 100 less length * 3 % 25:
    // lengths 0, 1, 8 and 9 give 100, 97, 76 and 98. As 3 and 25 share no factor, no two of the 24
    // rows get the same id, and they come out of order.
    for (size_t length = 0; length <= text.size(); ++length)
        rows.push_back({int16(100 - int32(length) * 3 % 25), uint8(length), int32(length), text.c_str() + text.size() - length});
    return rows;
}

// Every operation on a type's node answers and leaves the same whether its entries were never
// asked for, were asked for before, or were made whole at once as a plain node makes them; and
// the listing the node was made from can change under it. The same over a type whose long names
// make it take its entries at once, and over names of every length a type keeps.
TEST(VLListedType, EveryOperationMatchesTheTypeMadeWhole)
{
    // The first type gathers the odd cases: id 128 twice, a negative id, a negative size, a
    // missing and an empty name, and a size that takes the total past the int32 range. The second
    // has names beyond the kept length next to a short one.
    const std::vector<std::vector<TListingFixture::TRow>> types = {
        {{130, 0x20, 7, "third"}, {128, 0x04, 100, nullptr}, {-5, 0, 0, ""}, {129, 0x08, -3, kLongest.c_str()},
         {128, 0x02, 0x7FFFFFFF, "twice"}, {4, 0x40, 9, "x"}},
        {{2, 0, 1, "short"}, {1, 0x20, 2, kTooLong.c_str()}, {3, 0, 3, kLongestInFile.c_str()}},
        EveryKeptNameLength()};
    using TOperation = std::function<std::string(TVLDBNode&)>;
    // An entry not in the file and with bytes in memory, so it differs from the listed ones in
    // more than its id.
    auto entry = [](int32 id, int32 size) { return new TVLDBResource(kTest, id, id, 0, size, Block("new"), nullptr, false); };
    // The entry with the lowest id, as a listed type is in id order. Asking for it builds the
    // entries of a type not shown before.
    auto first = [](TVLDBNode& node) { return static_cast<TVLDBResource*>(node.ChildAt(0)); };
    const struct {
        const char* what;
        TOperation run;
        // Set where the operation leaves plain nodes behind, so that Dump does not ask for a size
        // total.
        bool plainChildren = false;
    } operations[] = {
        {"nothing", [](TVLDBNode&) { return std::string(); }},
        {"count and total",
         [](TVLDBNode& n) { return std::to_string(n.CountChildren()) + " " + std::to_string(n.ChildSizeTotal()); }},
        {"a child and one past the end", [](TVLDBNode& n) {
             // The index just past the last child must give null and not read beyond the array.
             return std::to_string(n.ChildAt(n.CountChildren()) == nullptr) + Dump(*n.ChildAt(1));
         }},
        {"index of", [](TVLDBNode& n) {
             uint32 index = 99;
             TVLDBNode other(kTest);
             // Asked before any ChildAt call, so a type never shown has to answer for a foreign
             // node first.
             const bool absent = n.IndexOf(&other, index);
             const bool found = n.IndexOf(n.ChildAt(2), index);
             return std::to_string(absent) + std::to_string(found) + std::to_string(index);
         }},
        {"find by kind", [](TVLDBNode& n) {
             uint32 index = 99;
             n.IndexOf(n.FindChildByKind(kTest), index);
             return std::to_string(index) + std::to_string(n.FindChildByKind('none') == nullptr);
         }},
        {"add", [&](TVLDBNode& n) { n.AddChild(entry(7, 11)); return std::string(); }},
        {"insert first and in the middle", [&](TVLDBNode& n) {
             // The second position counts the entry just put in front: index 2 now lies behind
             // what used to be the first child.
             n.InsertChild(entry(8, 1), 0);
             n.InsertChild(entry(9, 2), 2);
             return std::string();
         }},
        {"remove", [&](TVLDBNode& n) {
             TVLDBResource* gone = first(n);
             n.RemoveChild(gone);
             delete gone;
             return std::string();
         }},
        {"delete all", [](TVLDBNode& n) { n.DeleteChildren(); return std::string(); }},
        {"delete all and add", [&](TVLDBNode& n) {
             // After the deletion the kept listing must be gone too, or the old entries would come
             // back when the new one is looked at.
             n.DeleteChildren();
             n.AddChild(entry(5, 5));
             return std::string();
         }},
        {"sort descending", [](TVLDBNode& n) {
             // The listing comes in rising order, so turning the comparison round makes the sort
             // really move entries.
             n.SortChildren([](TVLDBNode* a, TVLDBNode* b) { return -VLCompareResourceIds(a, b); });
             return std::string();
         }},
        {"ids free", [&](TVLDBNode& n) {
             // Mixes taken and free ids, then asks for the first entry's id with that entry left
             // out. For the first type UniqueId(128) passes 128, 129 and 130 and gives 131; for
             // the second, UniqueId(1, 1, 4) passes 1, 2 and 3 and gives 4.
             return std::to_string(n.IsIdFree(1, nullptr)) + std::to_string(n.IsIdFree(2, nullptr)) +
                    std::to_string(n.IsIdFree(130, nullptr)) + std::to_string(n.IsIdFree(6, nullptr)) +
                    std::to_string(n.IsIdFree(first(n)->GetID(), first(n))) + " " +
                    std::to_string(n.UniqueId(128, 0, 0x7FFF)) + " " + std::to_string(n.UniqueId(1, 1, 4));
         }},
        {"modified flag set and cleared", [](TVLDBNode& n) {
             n.SetModified(true);
             // Dumped between the two calls, because the state at the end alone would not show
             // that the flag was ever set.
             std::string text = Dump(n);
             n.ClearModified();
             return text;
         }},
        {"an entry changed, then cleared", [&](TVLDBNode& n) {
             TQRHeapString name("renamed");
             first(n)->SetInfo(300, 0x20, &name);
             // Read before ClearModified for the same reason; the final Dump then shows what
             // clearing leaves of the changed entry.
             std::string text = std::to_string(n.IsModified(0)) + std::to_string(n.IsModified(2));
             n.ClearModified();
             return text;
         }},
        {"a size changed", [&](TVLDBNode& n) {
             first(n)->SetSize(1000);
             return std::to_string(n.ChildSizeTotal());
         }},
        {"save, end and close with nothing changed", [](TVLDBNode& n) {
             // No entry is modified, so the save has nothing to write and a null file is enough.
             const int32 saved = n.SaveDB(nullptr);
             n.EndSave(true);
             n.EndSave(false);
             return std::to_string(saved) + " " + std::to_string(n.CloseEditors());
         }},
        {"deep copy of it", [](TVLDBNode& n) {
             TVLDBNode copy;
             copy.DeepCopy(n);
             return std::to_string(copy.CountChildren()) + " " + std::to_string(copy.ChildAt(0)->GetKind() == kTest) +
                    std::to_string(copy.ChildAt(0)->GetName() != nullptr);
         }},
        {"deep copy into it", [](TVLDBNode& n) {
             TVLDBNode source(kTest);
             // The source has one plain node, which has to take the place of the listed entries.
             source.AddChild(new TVLDBNode('one '));
             n.DeepCopy(source);
             return std::to_string(n.CountChildren()) + std::to_string(n.ChildAt(0)->GetKind() == 'one ');
         },
         true},
    };
    for (const auto& rows : types) {
        SCOPED_TRACE(rows.size());
        for (const auto& op : operations) {
            SCOPED_TRACE(op.what);
            // Built anew for each operation, since the run changes the nodes and the names are
            // overwritten.
            TListingFixture listing(rows);
            auto whole = std::make_unique<TVLDBNode>(kTest);
            // The reference: its entries are made here and now, in the order the fixture worked
            // out.
            whole->AddListedEntries(listing.fListings, listing.fOrder);
            // Gets no order from the fixture, so it has to find the id order by itself.
            std::unique_ptr<TVLDBNode> fresh = VLNewListedType(kTest, listing.fListings);
            std::unique_ptr<TVLDBNode> shown = VLNewListedType(kTest, listing.fListings);
            // Asking for one child builds the entries, which makes this the type that was shown
            // before the operation.
            shown->ChildAt(0);
            // Has to come after the three nodes are made and before the first operation. The
            // entries of fresh are built later than this, so a name still read from the listing
            // would come out as '#'.
            listing.Scramble();
            const std::string expected = op.run(*whole);
            const std::string expectedAfter = Dump(*whole, op.plainChildren);
            EXPECT_EQ(op.run(*fresh), expected) << "never shown";
            EXPECT_EQ(Dump(*fresh, op.plainChildren), expectedAfter) << "never shown";
            EXPECT_EQ(op.run(*shown), expected) << "shown";
            EXPECT_EQ(Dump(*shown, op.plainChildren), expectedAfter) << "shown";
        }
    }
}

// A type is listed whole or not at all, and its first showing allocates nothing: every block
// it needs was taken with its listing. One never shown frees what it kept (a leak shows to the
// sanitizers).
TEST(VLListedType, MemoryIsTakenWithTheListingAndTheShowingAllocatesNothing)
{
    TListingFixture listing({{3, 0, 30, "c"}, {1, 0x20, 10, nullptr}, {2, 0, 20, kLongest.c_str()}});
    auto whole = std::make_unique<TVLDBNode>(kTest);
    whole->AddListedEntries(listing.fListings, listing.fOrder);
    // Taken from the type made whole, outside the sweep, as the measure for the listed one.
    const std::string expected = Dump(*whole);
    std::unique_ptr<TVLDBNode> node;
    // The sweep makes the type again and again with an allocation failing, and the first function
    // clears the result of the run before. complete tells the check whether this run got through,
    // and a node may exist only then.
    const uint32 attempts = QRSweepAllocationFailures(
        true, [&] { node.reset(); }, [&] { node = VLNewListedType(kTest, listing.fListings); },
        [&](bool complete) {
            EXPECT_EQ(node != nullptr, complete);
            if (!node)
                return;
            EXPECT_EQ(node->CountChildren(), 3u);
            EXPECT_EQ(node->ChildSizeTotal(), 60);
            // Armed so that the next allocation would fail. AllocationFailed then tells whether
            // ChildAt tried one.
            QRMemMgr::FailAllocation(1, true);
            TVLDBNode* child = node->ChildAt(2);
            EXPECT_FALSE(QRMemMgr::AllocationFailed()) << "the showing allocated";
            // Disarmed before the ASSERT, which can return from the check, and before Dump.
            QRMemMgr::FailAllocation(0);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(Dump(*node), expected);
        });
    EXPECT_GE(attempts, 3u) << "the array's room, the kept listing and the entries' block";
    std::unique_ptr<TVLDBNode> unshown = VLNewListedType(kTest, listing.fListings);
    EXPECT_EQ(unshown->CountChildren(), 3u);
}

// ---- Entries and their editors on a document --------------------------------------------

class VLDBResourceTest : public TDocumentFixture {
protected:
    void SetUp() override
    {
        // The base comes first, as the descriptors and the document below are made on top of it.
        TDocumentFixture::SetUp();
        // The three record what is done through them. fOwn is made for kTest itself, and its loads
        // see the document's file at the head of the resource chain; loads through fHex leave the
        // chain alone.
        fOwn = new TTestDescriptor(kTest, true);
        fHex = new TTestDescriptor(kVLTypeAny);
        fTextual = new TTestDescriptor(kVLTypeTextual);
        VLRegisterEditorDescriptors();
        // Entry 1 has no name and entry 2 has one, which the title checks need; 'STR#' 900 is
        // there so that the tree has a second type.
        fPath = MakeFile("doc.rsr", {{kTest, 1, "one"}, {kTest, 2, "two", "second"}, {'STR#', 900, "mine"}});
        fDocument = OpenDocument(fPath);
        ASSERT_TRUE(fDocument);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion, and then there may be no
        // document.
        if (fDocument)
            fDocument->CloseAllWindows();
        // The reference is given up before the base cleans up, the reverse of the order in SetUp.
        fDocument = nullptr;
        TDocumentFixture::TearDown();
    }
    TVLDBResource* Entry(TQRFourCC type, int32 id) { return FindEntry(fDocument->GetRoot(), type, id); }
    TQRResourceFile* File() { return fDocument->GetRoot().GetResourceFile(); }
    // A new entry of the type, not in the file.
    TVLDBResource* AddNew(TQRFourCC type, int32 id)
    {
        // The type must be in the tree already, because the result is used without a null check.
        // The node takes the entry over.
        TVLDBNode* node = fDocument->GetRoot().FindChildByKind(type);
        // The last argument marks it as not in the file, so opening it makes new bytes instead of
        // reading any.
        auto* entry = new TVLDBResource(type, id, id, 0, 0, nullptr, nullptr, false);
        node->AddChild(entry);
        return entry;
    }

    TTestDescriptor* fOwn = nullptr;
    TTestDescriptor* fHex = nullptr;
    TTestDescriptor* fTextual = nullptr;
    std::string fPath;
    TQRCountedPtr<TVLDocument> fDocument;
};

TEST_F(VLDBResourceTest, TheChoiceNamesTheDescriptorAndAnOpenEditorIsOnlyBroughtForward)
{
    const struct {
        int32 choice;
        TTestDescriptor* expected;
    } choices[] = {{kVLEditorOwn, fOwn}, {kVLEditorHex, fHex}, {kVLEditorTextual, fTextual}};
    // The same entry is used for the three choices; it is closed at the end of a round so that the
    // next one really starts an editor.
    for (const auto& c : choices) {
        TVLDBResource* entry = Entry(kTest, 2);
        ASSERT_EQ(entry->OpenEditor(fDocument.Get(), File(), c.choice), kQRNoError);
        EXPECT_EQ(c.expected->opened, 1) << c.choice;
        // A plain pointer is enough: last keeps the editor alive after the entry has let go of it.
        TTestEditor* editor = c.expected->last.Get();
        ASSERT_EQ(entry->GetEditor(), editor);
        EXPECT_EQ(c.expected->log.steps, (std::vector<std::string>{"windows", "load"}));
        EXPECT_EQ(editor->Content(), "two");
        EXPECT_EQ(editor->GetDocumentKind(), kVLCmdOpenEditor);
        EXPECT_EQ(editor->GetNextHandler(), fDocument.Get());
        EXPECT_EQ(editor->GetParentOwner(), fDocument.Get());
        EXPECT_STREQ(editor->GetNameText().Buffer(), "TEST 2: second");
        EXPECT_TRUE(editor->IsRegistered());
        EXPECT_EQ(editor->GetChangeCount(), 0) << "bytes from the file are no change";
        EXPECT_EQ(entry->GetData(), nullptr) << "the loaded copy is freed";

        // Asks for the own editor even when the hex or textual one is open. An open editor wins
        // over the choice, so opened stays at 1 and only activations goes up.
        ASSERT_EQ(entry->OpenEditor(fDocument.Get(), File(), kVLEditorOwn), kQRNoError);
        EXPECT_EQ(c.expected->log.activations, 1);
        EXPECT_EQ(c.expected->opened, 1);
        ASSERT_EQ(entry->CloseEditor(), kQRNoError);
        EXPECT_EQ(entry->GetEditor(), nullptr);
        EXPECT_EQ(entry->GetData(), nullptr) << "an editor without changes gives nothing back";
        editor->Close();
    }
    // The titles of unnamed entries and of other types.
    TQRHeapString title;
    // Without a name the title ends after the id, with no colon.
    VLMakeEditorTitle(*Entry(kTest, 1), title);
    EXPECT_STREQ(title.Buffer(), "TEST 1");
}

TEST_F(VLDBResourceTest, NewBytesCountAChangeAndPartTreeKindsReadTheDocumentFileWhileLoading)
{
    // Kept to check that the chain is put back after a load that changed it.
    TQRResourceFile* head = QRGetResourceChainHead();
    TVLDBResource* entry = AddNew(kTest, 3);
    // Entry 3 is not in the file, so the descriptor makes its bytes, "new". They exist nowhere on
    // disk, which is why the editor starts with one change and the document hears of it.
    ASSERT_EQ(entry->OpenEditor(fDocument.Get(), File(), kVLEditorOwn), kQRNoError);
    TTestEditor* editor = fOwn->last.Get();
    EXPECT_EQ(editor->Content(), "new");
    EXPECT_EQ(editor->GetChangeCount(), 1);
    EXPECT_EQ(fDocument->GetChangeCount(), 1) << "the first change reaches the document";
    EXPECT_EQ(entry->GetData(), nullptr);
    EXPECT_TRUE(entry->IsModified(1));
    // The load ran with the document's file in front of the chain, and the next check shows that
    // this lasted no longer than the load.
    EXPECT_EQ(fOwn->log.headDuringLoad, File());
    EXPECT_EQ(QRGetResourceChainHead(), head);

    // A kind that does not need them loads with the chain as it was.
    TVLDBResource* other = Entry(kTest, 1);
    ASSERT_EQ(other->OpenEditor(fDocument.Get(), File(), kVLEditorHex), kQRNoError);
    EXPECT_EQ(fHex->log.headDuringLoad, head);

    // Closing with changes takes the editor's bytes into the entry.
    editor->Content() = "edited";
    // The count is still 1 from the new bytes, so closing counts as closing with changes although
    // the text was set without a CountChange.
    ASSERT_EQ(entry->CloseEditor(), kQRNoError);
    EXPECT_EQ(Bytes(entry->GetData(), entry->GetSize()), "edited");
    EXPECT_EQ(fOwn->log.steps.back(), "close");
}

TEST_F(VLDBResourceTest, AFailedEditorStartLeavesNoEditorTheBytesAndTheChainAsTheyWere)
{
    TQRResourceFile* head = QRGetResourceChainHead();
    // One round fails while the windows are made and one while the bytes are loaded; the error
    // tells which: kQRErrInternal for the first, kQRErrIO for the second.
    for (bool failLoad : {false, true}) {
        fOwn->failMakeWindows = !failLoad;
        fOwn->failLoad = failLoad;
        // Emptied so that the last step checked below comes from this round.
        fOwn->log = {};
        TVLDBResource* entry = Entry(kTest, 1);
        EXPECT_EQ(entry->OpenEditor(fDocument.Get(), File(), kVLEditorOwn), failLoad ? kQRErrIO : kQRErrInternal);
        EXPECT_EQ(entry->GetEditor(), nullptr);
        EXPECT_EQ(fOwn->log.steps.back(), "close") << "its windows are closed";
        EXPECT_FALSE(fOwn->last->IsRegistered());
        EXPECT_EQ(QRGetResourceChainHead(), head);
        // The bytes had been read before the start failed and stay in the entry, whereas a start
        // that works frees them.
        EXPECT_EQ(Bytes(entry->GetData(), entry->GetSize()), "one");
        // The next try starts a fresh editor instead of bringing the broken one forward.
        fOwn->failMakeWindows = fOwn->failLoad = false;
        ASSERT_EQ(entry->OpenEditor(fDocument.Get(), File(), kVLEditorOwn), kQRNoError);
        EXPECT_EQ(fOwn->last->Content(), "one");
        ASSERT_EQ(entry->CloseEditor(), kQRNoError);
    }

    // A kind without an editor: made bytes stay with the entry, loaded ones go.
    fOwn->makesNone = true;
    // Opening succeeds without an editor. Bytes just made would be lost if they were freed, so the
    // entry keeps them; those of entry 2 can be read from the file again and are dropped.
    TVLDBResource* fresh = AddNew(kTest, 4);
    ASSERT_EQ(fresh->OpenEditor(fDocument.Get(), File(), kVLEditorOwn), kQRNoError);
    EXPECT_EQ(Bytes(fresh->GetData(), fresh->GetSize()), "new");
    TVLDBResource* stored = Entry(kTest, 2);
    ASSERT_EQ(stored->OpenEditor(fDocument.Get(), File(), kVLEditorOwn), kQRNoError);
    EXPECT_EQ(stored->GetData(), nullptr);
}

TEST_F(VLDBResourceTest, MissingResourcesOfTheFileAreNeverTakenFromTheDataFile)
{
    // 'STR#' 10005 is in the data file, below the document's file on the chain.
    auto* entry = new TVLDBResource('STR#', 10005, 10005, 0, 0, nullptr, nullptr, true);
    fDocument->GetRoot().FindChildByKind('STR#')->AddChild(entry);
    // Both start as true, so the check below proves that a failed load sets them to false.
    bool loaded = true;
    bool created = true;
    // The entry says it is in the file but the file does not have it. That is an error: the load
    // neither falls back to another file on the chain nor makes new bytes.
    EXPECT_EQ(entry->LoadData(File(), loaded, created), kQRErrResourceNotFound);
    EXPECT_FALSE(loaded || created);
    EXPECT_EQ(entry->GetData(), nullptr);
    EXPECT_EQ(entry->OpenEditor(fDocument.Get(), File(), kVLEditorOwn), kQRErrResourceNotFound);

    // The same call for a resource the file does have, to show that the refusal above depends on
    // the file and not on the type.
    TVLDBResource* mine = Entry('STR#', 900);
    ASSERT_EQ(mine->LoadData(File(), loaded, created), kQRNoError);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(Bytes(mine->GetData(), mine->GetSize()), "mine");
    mine->FreeLoadedData();
    EXPECT_EQ(mine->GetData(), nullptr);
}

TEST_F(VLDBResourceTest, ModifiedStatesAndWhenBytesComeBackFromTheEditor)
{
    TVLDBResource* entry = Entry(kTest, 1);
    // Level 1 asks for changes in an open editor; level 2 also takes in the entry's own bit and
    // bytes it holds in memory.
    const auto states = [&] { return std::make_pair(entry->IsModified(1), entry->IsModified(2)); };
    EXPECT_EQ(states(), std::make_pair(false, false)) << "as read";
    entry->SetModified(true);
    EXPECT_EQ(states(), std::make_pair(false, true)) << "own bit";
    // Cleared again, or the bit would hide what the editor adds to level 2.
    entry->SetModified(false);

    ASSERT_EQ(entry->OpenEditor(fDocument.Get(), File(), kVLEditorOwn), kQRNoError);
    TTestEditor* editor = fOwn->last.Get();
    EXPECT_EQ(states(), std::make_pair(false, false)) << "an editor without changes";
    entry->TakeDataFromEditor();
    EXPECT_EQ(entry->GetData(), nullptr) << "nothing taken at count 0";

    editor->Content() = "changed";
    editor->CountChange(31000);
    EXPECT_EQ(states(), std::make_pair(true, true)) << "an editor with changes";
    // Moves the pending state from the editor to the entry: the count falls to 0 and the entry
    // holds the bytes, so level 1 turns false while level 2 stays true.
    entry->TakeDataFromEditor();
    EXPECT_EQ(Bytes(entry->GetData(), entry->GetSize()), "changed");
    EXPECT_EQ(editor->GetChangeCount(), 0);
    EXPECT_EQ(states(), std::make_pair(false, true)) << "bytes in memory, own bit set";

    // The modified mark reaches the editor's count both ways.
    entry->SetModified(true);
    EXPECT_EQ(editor->GetChangeCount(), 1);
    // Clears the marks but not the bytes, and held bytes alone keep level 2 true.
    entry->ClearModified();
    EXPECT_EQ(editor->GetChangeCount(), 0);
    EXPECT_EQ(states(), std::make_pair(false, true)) << "still holding bytes";
    // Called on the root, so it has to find the entry with the open editor through its type node.
    ASSERT_EQ(fDocument->GetRoot().CloseEditors(), kQRNoError);
    EXPECT_EQ(entry->GetEditor(), nullptr);
}

} // namespace
