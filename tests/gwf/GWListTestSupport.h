// What the list tests share: a host node that stands in the list's handler chain and records
// the 'list' records and the messages that reach it (drawing a label into each row it is asked
// to draw), a list that refuses rows, and two places for lists, the test window and a windoid
// on the layer window, each with the framework's classes, the data file and the interface
// fonts.
#pragma once

#include "GWImageControlTestSupport.h"
#include "GWLayerWindowFixture.h"
#include "GWListPart.h"
#include "GWNameListPart.h"
#include "GWRuledListPart.h"
#include "GWScrollPart.h"
#include "GWSolidColorPart.h"
#include "GWStringListPart.h"
#include "GWWindoidPart.h"
#include "QRColorScheme.h"

#include "graphics/FontTestSupport.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GWTest {

// A 'list' record as it reached the host; the port only as whether there was one.
struct TListRecord {
    int32 partID;
    TGWListPart* list;
    int32 kind;
    TQRRect rect;
    bool hasPort;
    bool windowActive;
    bool focused;
    int32 row;
    bool selected;
    int32 destination;
    TQRPoint point;
};

class TListHost final : public TGWNodePart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type == kGWMsgListRow) {
            const auto& n = *static_cast<TGWListNotification*>(data);
            records.push_back({n.partID, n.list, n.kind, n.rect, bool(n.port), n.windowActive, n.focused, n.row,
                               n.selected, n.destination, n.point});
            if (n.kind == kGWListDrawRow && n.port && labels) {
                TQRTextState text(*n.port.Get());
                n.port->SetTextColor(n.selected ? kQRWhite : kQRBlack);
                TQRHeapString label("Row ");
                TQRHeapString number;
                number.AssignNumber(n.row);
                label.Append(number);
                n.port->DrawText(n.rect, label, kQRAlignLeft, kQRTextCenteredLine);
            }
            // A row drawer that leaves the port moved and clipped to nothing.
            if (n.kind == kGWListDrawRow && n.port && unruly) {
                n.port->SetOrigin({-7, -9});
                n.port->ClipRect({0, 0, 0, 0});
            }
            return true;
        }
        if (type == kGWMsgRevealRect) {
            reveals.push_back(*static_cast<TGWRevealRequest*>(data)->rect);
            return true;
        }
        messages.push_back(type);
        return TGWNodePart::HandleMessage(type, sender, data);
    }

    // The records of one kind.
    std::vector<TListRecord> Of(int32 kind) const
    {
        std::vector<TListRecord> of;
        for (const TListRecord& r : records)
            if (r.kind == kind)
                of.push_back(r);
        return of;
    }
    int32 Count(int32 type) const
    {
        int32 n = 0;
        for (int32 m : messages)
            n += m == type;
        return n;
    }
    void Clear()
    {
        records.clear();
        messages.clear();
        reveals.clear();
    }

    std::vector<TListRecord> records;
    std::vector<int32> messages;
    std::vector<TQRRect> reveals;
    bool labels = true;
    bool unruly = false;
};

// A list whose rows 2 and 3 cannot be selected.
class TPickyList final : public TGWListPart {
public:
    int32 InsertRows(int32 position, int32 n, bool redraw) override
    {
        const int32 error = TGWListPart::InsertRows(position, n, redraw);
        for (int32 row : {2, 3})
            if (row < GetRowCount())
                SetRowFlags(row, 0);
        return error;
    }
};

// The test window with the framework's classes and the data file; the lists' host fills it.
class TListWindowBase : public TControlWindowTest {
protected:
    void SetUp() override
    {
        TControlWindowTest::SetUp();
        fData = QROpenDataFile();
    }
    void TearDown() override
    {
        TControlWindowTest::TearDown();
        fData.reset();
    }
    TQRCountedPtr<TListHost> NewHost() { return Add<TListHost>(*fWindow.Get(), {0, 0, 320, 240}); }

    std::unique_ptr<TQRResourceFile> fData;
};

// The layer window with the framework's classes, and on it a shown floating windoid whose
// content of 320 x 240 the lists' host fills, over a plain background of the windoid's own;
// what is posted in the windoid waits in the queue.
class TListLayerBase : public TLayerWindowTest {
protected:
    static constexpr TQRRect kContent = {200, 150, 520, 390};

    void SetUp() override
    {
        TLayerWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        fQueue.Adopt(new TTestQueue);
        TQRWindowInfo info;
        info.bounds = kContent;
        info.title.AssignCString("Lists");
        TGWWindoidPart::CreateFromRecord(info, kGWLayerNone, fWindoid);
        fWindoid->SetForceOnScreen(false);
        fWindoid->SetLayer(kGWLayerFloating);
        fWindoid->SetFrameRect(kContent, false, false);
        fWindoid->SetNextHandler(fQueue.Get());
        TQRCountedPtr<TGWSolidColorPart> background;
        TGWSolidColorPart::Create(background);
        background->SetColor({{0xD8D8, 0xD4D4, 0xCCCC}, 0});
        background->SetBounds({0, 0, kContent.Width(), kContent.Height()}, false, false);
        fWindoid->AddChild(background.Get());
        fWindoid->Show(true, true);
        fLayer->SetActive(true);
    }
    void TearDown() override
    {
        if (fQueue)
            fQueue->queued.clear();
        fWindoid = nullptr;
        TLayerWindowTest::TearDown();
        fQueue = nullptr;
        TGWPartRegistry::Reset();
    }
    TQRCountedPtr<TListHost> NewHost()
    {
        TQRCountedPtr<TListHost> host;
        host.Adopt(new TListHost);
        host->SetBounds({0, 0, kContent.Width(), kContent.Height()}, false, false);
        fWindoid->AddChild(host.Get());
        return host;
    }
    static TQRPoint Screen(TGWLeafPart& part, TQRPoint local)
    {
        part.LocalToScreenPoint(local);
        return local;
    }
    uint32 PixelOf(TGWLeafPart& part, const TQRPoint& local) { return ScreenPixel(Screen(part, local)); }
    void DrawWindow() { Redraw(); }

    TQRCountedPtr<TTestQueue> fQueue;
    TQRCountedPtr<TGWWindoidPart> fWindoid;
};

// The interface fonts and the lists' host over a place for lists (TBase makes the host and
// reads the screen: NewHost, Screen, PixelOf).
template <class TBase>
class TListTest : public TBase {
protected:
    void SetUp() override
    {
        TBase::SetUp();
        if (this->HasFatalFailure())
            return;
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        fHost = this->NewHost();
    }
    void TearDown() override
    {
        fHost = nullptr;
        TBase::TearDown();
        fFonts.reset();
    }

    // A list of the class in the host at the bounds, without 'FilP', with rows.
    template <class TList = TGWListPart>
    TQRCountedPtr<TList> MakeList(const TQRRect& bounds, int32 rows)
    {
        TQRCountedPtr<TList> list;
        list.Adopt(new TList);
        list->SetFillParent(false);
        list->SetID('list');
        list->SetBounds(bounds, false, false);
        fHost->AddChild(list.Get());
        EXPECT_EQ(list->InsertRows(0, rows, false), 0);
        fHost->Clear();
        return list;
    }
    static std::vector<int32> Selected(TGWListPart& list)
    {
        std::vector<int32> rows;
        for (int32 row = 0; row < list.GetRowCount(); ++row)
            if (list.IsRowSelected(row))
                rows.push_back(row);
        return rows;
    }
    // Exactly these rows selected, whatever the list's mode; the host forgets what it saw.
    void Select(TGWListPart& list, std::initializer_list<int32> rows)
    {
        list.SelectAll(false, false);
        const bool multiple = list.IsMultipleSelection();
        list.SetMultipleSelection(true);
        for (int32 row : rows)
            list.SetRowSelected(row, true, false);
        list.SetMultipleSelection(multiple);
        fHost->Clear();
    }
    // The middle of the row's cell on the screen.
    TQRPoint RowPoint(TGWListPart& list, int32 row, int32 x = 40)
    {
        TQRRect cell;
        list.GetRowRect(row, cell);
        return this->Screen(list, {x, (cell.top + cell.bottom) / 2});
    }
    uint32 Scheme(int32 index) { return RGBOf(QRGlobalColorScheme.GetColor(index)); }

    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    TQRCountedPtr<TListHost> fHost;
};

using TListWindowTest = TListTest<TListWindowBase>;
using TListLayerTest = TListTest<TListLayerBase>;

} // namespace GWTest
