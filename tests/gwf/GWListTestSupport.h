// What the list tests share: a host node that stands in the list's handler chain and records
// the 'list' records and the messages that reach it (drawing a label into each row it is asked
// to draw), a list that refuses rows, and the test window with the framework's classes and the
// interface fonts.
#pragma once

#include "GWImageControlTestSupport.h"
#include "GWListPart.h"
#include "GWNameListPart.h"
#include "GWRuledListPart.h"
#include "GWScrollPart.h"
#include "GWStringListPart.h"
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

// The window with the framework's classes, the fonts and the data file, and a host node
// filling it.
class TListWindowTest : public TControlWindowTest {
protected:
    void SetUp() override
    {
        TControlWindowTest::SetUp();
        fData = QROpenDataFile();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        fHost = Add<TListHost>(*fWindow.Get(), {0, 0, 320, 240});
    }
    void TearDown() override
    {
        fHost = nullptr;
        TControlWindowTest::TearDown();
        fFonts.reset();
        fData.reset();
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
        return Screen(list, {x, (cell.top + cell.bottom) / 2});
    }
    uint32 Scheme(int32 index) { return RGBOf(QRGlobalColorScheme.GetColor(index)); }

    std::unique_ptr<TQRResourceFile> fData;
    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    TQRCountedPtr<TListHost> fHost;
};

} // namespace GWTest
