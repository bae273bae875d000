// What the hierarchical list tests share: a host node in the list's handler chain and a
// listener that record the list's messages with their data, a tree of nodes at several depths,
// and the test window with the framework's classes, the interface fonts and the data file.
#pragma once

#include "GWHierarchicalListPart.h"
#include "GWImageControlTestSupport.h"
#include "GWMessages.h"

#include "graphics/FontTestSupport.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GWTest {

// A message of the list as it reached a handler.
struct TTreeMessage {
    int32 type;
    int32 id;
    std::vector<int32> ids;
    int32 target;
    bool into;

    bool operator==(const TTreeMessage&) const = default;
};

// Records the list's messages 5, 20 and 21 with their data, and draws its area white.
class TTreeRecorder : public TGWNodePart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type == kGWMsgActivated) {
            messages.push_back({type, 0, {}, 0, false});
        } else if (type == kGWMsgHierarchicalDoubleClick) {
            const auto& click = *static_cast<TGWHierarchicalDoubleClick*>(data);
            EXPECT_TRUE(click.list);
            messages.push_back({type, click.id, {}, 0, false});
        } else if (type == kGWMsgHierarchicalDrop) {
            const auto& drop = *static_cast<TGWHierarchicalDrop*>(data);
            EXPECT_TRUE(drop.list);
            std::vector<int32> ids;
            for (uint32 i = 0; i < drop.ids->GetCount(); ++i)
                ids.push_back((*drop.ids)[i]);
            messages.push_back({type, 0, ids, drop.target, drop.into});
        } else {
            return TGWNodePart::HandleMessage(type, sender, data);
        }
        return true;
    }
    void Draw(TQRPort& port, const TQRRect& area) override { port.FillRect(area, kQRWhite); }

    int32 Count(int32 type) const
    {
        int32 n = 0;
        for (const TTreeMessage& m : messages)
            n += m.type == type;
        return n;
    }

    std::vector<TTreeMessage> messages;
};

inline std::vector<TQRString255> Texts(std::initializer_list<const char*> texts)
{
    std::vector<TQRString255> out;
    for (const char* text : texts)
        out.emplace_back(text);
    return out;
}

// The ids of the nodes in the order of their rows.
inline std::vector<int32> RowIDs(TGWHierarchicalListPart& list)
{
    std::vector<int32> ids;
    for (int32 row = 0; row < list.GetRowCount(); ++row)
        ids.push_back(list.NodeAtRow(row)->id);
    return ids;
}

// The first text of every node in pre-order.
inline std::vector<std::string> PreOrder(TGWHierarchicalListPart& list)
{
    std::vector<std::string> names;
    for (int32 id = 0; id < list.GetNodeCount(); ++id)
        names.emplace_back(list.GetNode(id)->texts[0].Buffer());
    return names;
}

inline std::vector<int32> Selection(const TGWHierarchicalListPart& list)
{
    std::vector<int32> ids;
    for (uint32 i = 0; i < list.GetSelection().GetCount(); ++i)
        ids.push_back(list.GetSelection()[i]);
    return ids;
}

// The host, which takes the list's messages up the chain, the listener of the list and the
// list itself; a tree of nodes at several depths, and points of its rows.
class TTreeParts {
protected:
    // The tree, in pre-order (ids), each line its depth and whether it is expanded:
    //   0 Root +            rows: 0 Root, 1 Alpha, 2 Alpha one, 3 Alpha two, 4 Deep,
    //     1 Alpha +               5 Beta, 8 Gamma, 9 Delta
    //       2 Alpha one
    //       3 Alpha two +
    //         4 Deep
    //     5 Beta (collapsed)
    //       6 Beta one
    //       7 Beta two
    //     8 Gamma
    //     9 Delta (expandable, no children)
    TGWHierarchicalListPart& MakeTree(TGWNodePart& parent, const TQRRect& bounds)
    {
        fList.Adopt(new TGWHierarchicalListPart);
        fList->SetID('tree');
        fList->SetBounds(bounds, false, false);
        parent.AddChild(fList.Get());
        fList->AddListener(fListener.Get());
        TGWHierarchicalListPart& list = *fList.Get();
        EXPECT_EQ(list.SetRoot(Texts({"Root", "Window"})), 0);
        const int32 alpha = list.AppendNode(0, Texts({"Alpha", "Node"}));
        list.AppendNode(alpha, Texts({"Alpha one"}));
        const int32 two = list.AppendNode(alpha, Texts({"Alpha two", "Part", "leaf"}));
        list.AppendNode(two, Texts({"Deep"}));
        const int32 beta = list.AppendNode(0, Texts({"Beta"}));
        list.AppendNode(beta, Texts({"Beta one"}));
        list.AppendNode(beta, Texts({"Beta two"}));
        list.AppendNode(0, Texts({"Gamma"}));
        const int32 delta = list.AppendNode(0, Texts({"Delta"}));
        for (int32 id : {0, 1, 3})
            list.SetExpanded(id, true);
        list.SetExpandable(delta, true);
        EXPECT_EQ(PreOrder(list), (std::vector<std::string>{"Root", "Alpha", "Alpha one", "Alpha two", "Deep", "Beta",
                                                            "Beta one", "Beta two", "Gamma", "Delta"}));
        return list;
    }
    // The middle of the node's first text, local.
    TQRPoint TextPoint(TGWHierarchicalListPart& list, int32 id, int32 column = 0)
    {
        const TGWHierarchicalListNode& node = *list.GetNode(id);
        const int32 row = list.RowOf(node);
        TQRRect rect;
        list.GetColumnRect(node, column, row, rect);
        return {rect.left + node.textWidths[size_t(column)] / 2, row * kGWHierarchicalRowHeight + 9};
    }
    TQRPoint IconPoint(TGWHierarchicalListPart& list, int32 id)
    {
        const TGWHierarchicalListNode& node = *list.GetNode(id);
        TQRRect icon;
        list.GetIconRect(node, list.RowOf(node), icon);
        return {(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
    }
    void Select(TGWHierarchicalListPart& list, const std::vector<int32>& ids)
    {
        list.DeselectAll();
        for (int32 id : ids)
            list.SelectNode(*const_cast<TGWHierarchicalListNode*>(list.GetNode(id)), false, true);
    }
    void ClearMessages()
    {
        fHost->messages.clear();
        fListener->messages.clear();
    }
    // The parts gone, before the window they stand in.
    void DropTreeParts()
    {
        fList = nullptr;
        fListener = nullptr;
        fHost = nullptr;
    }

    TQRCountedPtr<TTreeRecorder> fHost;
    TQRCountedPtr<TTreeRecorder> fListener;
    TQRCountedPtr<TGWHierarchicalListPart> fList;
};

// The window with the framework's classes, the fonts and the data file, the host filling it.
class TTreeWindowTest : public TControlWindowTest, protected TTreeParts {
protected:
    void SetUp() override
    {
        TControlWindowTest::SetUp();
        fData = QROpenDataFile();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        fHost = Add<TTreeRecorder>(*fWindow.Get(), {0, 0, 320, 240});
        fListener.Adopt(new TTreeRecorder);
    }
    void TearDown() override
    {
        DropTreeParts();
        TControlWindowTest::TearDown();
        fFonts.reset();
        fData.reset();
    }

    // The tree in the host, drawn once so that its texts are measured.
    TGWHierarchicalListPart& DrawnTree(const TQRRect& bounds = {10, 10, 310, 200})
    {
        TGWHierarchicalListPart& list = MakeTree(*fHost.Get(), bounds);
        DrawWindow();
        return list;
    }

    std::unique_ptr<TQRResourceFile> fData;
    std::unique_ptr<TQRInterfaceFontScope> fFonts;
};

} // namespace GWTest
