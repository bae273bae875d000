// The 'TBAR' and 'TABS' bytes that the mapped-record writers give are read by the framework's
// toolbar and tab part with the same title, tools, commands, keys, images and tabs.
#include "GWNodePart.h"
#include "GWTabPart.h"
#include "MappedStringResEditor.h"
#include "QRMemMgr.h"

#include "gwf/GWToolbarTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GWTest;

namespace {

constexpr int16 kBar = 300;
constexpr int16 kTabs = 301;
constexpr int16 kPage = 302;

// The bytes of the adapter's record once fill has set it up.
template <TQRFourCC kType, class TFill>
std::string WrittenBy(TFill fill)
{
    TQRCountedPtr<TVLMappedStringAdapter> adapter;
    EXPECT_TRUE(VLNewMappedStringAdapter(kType, adapter));
    // The cast holds because the adapter was requested for the same kType. The record is passed by
    // reference, so fill changes what Write will later serialise.
    fill(static_cast<TVLMappedStringAdapterOf<kType>&>(*adapter.Get()).GetRecord());
    int32 length = 0;
    uint8* bytes = adapter->Write(length);
    EXPECT_NE(bytes, nullptr);
    // The bytes are copied with their explicit length, since binary records can contain zeros, and
    // the copy must be made before the buffer is freed.
    std::string written(reinterpret_cast<const char*>(bytes), size_t(length));
    QRMemMgr::Free(bytes);
    return written;
}

std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

class MappedRecordReadBack : public TToolbarTest {};

// Fills a toolbar record from the table, opens its bytes as a resource and compares the loaded
// toolbar with the same table. The close-group row is no tool itself: it ends the first group, so
// eight rows give groups of six and one.
TEST_F(MappedRecordReadBack, TheToolbarReadsTheWrittenToolsOfEveryKind)
{
    struct TToolCase {
        int32 command;
        const char* name;
        int16 key;
        int16 second;
        int16 flag;
        int16 kind;
        std::vector<int16> images;
    };
    const std::vector<TToolCase> tools = {
        {10, "Plain", 'p', -1, 0, kGWToolPlain, {1, 2, 3, 4, 5, 6}},
        {11, "Badge", 'b', 2000, 1, kGWToolBadge, {7, 8}},
        {12, "Round", 0, -1, 0, kGWToolRound, {2}},
        {13, "Disc", 'd', 2001, 0, kGWToolDisc, {3}},
        {14, "Glowing", 0, -1, 1, kGWToolGlowing, {4}},
        {15, "Fading", 'f', -1, 0, kGWToolFading, {5}},
        {kGWToolCloseGroup, "", 0, 0, 0, 7, {}},
        {16, "Second group", 0, -1, 0, kGWToolRound, {9}},
    };
    // Captures the table by reference, which is enough because WrittenBy runs it before returning.
    const auto fill = [&tools](TVLToolbarRecord& record) {
        record.title.AssignCString("Drawing tools");
        record.value = kGWToolbarStaggered;
        record.tools.SetCount(uint32(tools.size()));
        for (uint32 i = 0; i < tools.size(); ++i) {
            const TToolCase& t = tools[i];
            TVLToolRecord& tool = record.tools[i];
            tool.command = t.command;
            tool.name.AssignCString(t.name);
            tool.key = t.key;
            tool.secondCommand = t.second;
            tool.flag = t.flag;
            tool.kind = t.kind;
            // Plain and badge tools carry an extra value before their ids; the others only the
            // second value, their one id.
            const bool extra = t.kind == kGWToolPlain || t.kind == kGWToolBadge;
            // For the badge tool, images 7 and 8 go to values[1] and values[2], leaving values[0]
            // as it was. The round tool's single image 2 goes to values[1].
            for (size_t k = 0; k < t.images.size(); ++k)
                tool.values[extra ? k + 1 : 1] = t.images[k];
        }
    };
    Open({ToolbarResource(kBar, WrittenBy<kVLTypeToolbar>(fill))});
    TGWToolbarPart& toolbar = Toolbar(kBar);
    EXPECT_EQ(Text(toolbar.GetTitle()), "Drawing tools");
    EXPECT_EQ(toolbar.GetLayoutStyle(), kGWToolbarStaggered);
    // These counts are asserted rather than expected because the next lines index the groups.
    ASSERT_EQ(toolbar.GetGroups().size(), 2u);
    ASSERT_EQ(toolbar.GetGroups()[0].size(), 6u);
    ASSERT_EQ(toolbar.GetGroups()[1].size(), 1u);
    // Flattening the groups restores the table's order without its close-group row, so one running
    // index can pair each tool with its source.
    std::vector<const TGWToolInfo*> read;
    for (const auto& group : toolbar.GetGroups())
        for (const auto& entry : group)
            read.push_back(entry->GetShownTool());
    size_t next = 0;
    for (const TToolCase& t : tools) {
        if (t.command == kGWToolCloseGroup)
            continue;
        SCOPED_TRACE(t.name);
        // The index advances just for rows that are tools, so row 16 after the separator pairs
        // with read[6]. With too few tools, at throws instead of reading past the end.
        const TGWToolInfo& tool = *read.at(next++);
        EXPECT_EQ(tool.command, t.command);
        EXPECT_EQ(Text(tool.name), t.name);
        EXPECT_EQ(tool.key, t.key);
        EXPECT_EQ(tool.menuCommand, t.second);
        EXPECT_EQ(tool.independent, t.flag != 0);
        EXPECT_EQ(tool.kind, t.kind);
        // Roles without an image of their own take another's: only the written ones are compared.
        for (size_t k = 0; k < t.images.size(); ++k)
            EXPECT_EQ(tool.images[k].GetImageID(), t.images[k]) << k;
    }
}

// Builds a real page part as well as the tab set, so that a tab's content number can be followed
// to a loaded node.
TEST_F(MappedRecordReadBack, TheTabPartReadsTheWrittenTabsWithTheirPagesAndIcons)
{
    TQRCountedPtr<TGWNodePart> page;
    TGWNodePart::Create(page);
    // This ID is the marker by which the loaded page is recognised at the end.
    page->SetID('page');
    TQRMemoryStream pageText;
    TGWPartRegistry::WritePart(pageText, *page.Get());

    // The three rows cover content that names an opened page, content 0, and -4, for which no
    // resource is opened. The last name is 31 characters long.
    const struct {
        int16 content;
        const char* name;
        int16 icon;
    } tabs[] = {{kPage, "Pictures", 3}, {0, "No page", 0}, {-4, "Thirty-one characters, exactly.", 7}};
    const auto fill = [&tabs](TVLTabSetRecord& record) {
        record.tabs.SetCount(3);
        for (uint32 i = 0; i < 3; ++i) {
            record.tabs[i].content = tabs[i].content;
            record.tabs[i].name.AssignCString(tabs[i].name);
            record.tabs[i].icon = tabs[i].icon;
        }
    };
    // Both resources are opened together, before LoadTabs, because the first tab refers to the
    // node by its number, kPage. The stream's position after writing serves as the length of the
    // page text.
    Open({{kGWTypeTabs, kTabs, 0, std::nullopt, WrittenBy<kVLTypeTabSet>(fill)},
          {kGWTypeNode, kPage, 0, std::nullopt,
           std::string(reinterpret_cast<const char*>(pageText.GetData()), size_t(pageText.GetPosition()))}});
    TQRCountedPtr<TGWTabPart> part;
    TGWTabPart::New(part);
    part->LoadTabs(kTabs);
    ASSERT_EQ(part->GetTabCount(), 3);
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TQRString63 name;
        // GetTabName counts tabs from 1 while GetTabAt counts from 0, so the first pass asks for
        // name 1 and entry 0.
        EXPECT_TRUE(part->GetTabName(i + 1, name));
        EXPECT_EQ(Text(name), tabs[i].name);
        const TGWTabEntry& tab = *part->GetTabAt(i);
        EXPECT_EQ(tab.icon.GetImageID(), tabs[i].icon);
        // A missing page counts as ID 0, which lets one comparison cover all three rows: 'page'
        // for the first tab and 0 for the other two.
        EXPECT_EQ(tab.page ? tab.page->GetID() : 0, i == 0 ? TQRFourCC('page') : 0);
    }
    part->Detach();
}

} // namespace
