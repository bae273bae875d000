// What the lists look like in a windoid on the layer window, written as pictures for a person to
// look at and probed: selected and unselected rows with the blinking cursor row of the target
// list in both phases and in an inactive window, the name list's framed rows, and the ruled
// list's rules at several heights.
#include "GWListTestSupport.h"

#include <gtest/gtest.h>

using namespace GWTest;

namespace {

class GWListShotTest : public TListLayerTest {
protected:
    void SetTick(uint64 tick) { fBackEnd->SetNow(tick * 16); }
    uint32 At(TGWListPart& list, const TQRPoint& local) { return PixelOf(list, local); }
    void Show() { Redraw(); }
};

} // namespace

TEST_F(GWListShotTest, SelectedRowsAndTheBlinkingCursorOfTheTarget)
{
    SetTick(5000);
    auto list = MakeList({10, 10, 210, 200}, 6);
    list->SetIdleEnabled(true);
    list->FitHeight();
    list->SetMultipleSelection(true);
    Select(*list.Get(), {1, 3});
    fLayer->SetActive(true);
    ASSERT_TRUE(list->BecomeTarget());
    const uint32 back = RGBOf(list->GetBackColor()), selection = RGBOf(list->GetSelectionColor());
    ASSERT_NE(back, selection);
    TQRRect gap;
    list->GetCursorGapRect(list->GetCursorRow(), gap);
    struct TPhase {
        uint64 tick;
        const char* shot;
        uint32 gapColor;
    };
    for (const TPhase& phase : {TPhase{5010, "list-cursor-on", 0x000000}, TPhase{5040, "list-cursor-off", back}}) {
        SetTick(phase.tick);
        list->DoIdle(kGWIdleThrottled);
        Show();
        WriteShot(phase.shot);
        EXPECT_EQ(At(*list.Get(), {150, (gap.top + gap.bottom) / 2}), phase.gapColor) << phase.shot;
        for (int32 row = 0; row < 6; ++row) {
            TQRRect cell;
            list->GetRowRect(row, cell);
            EXPECT_EQ(At(*list.Get(), {190, cell.top + 1}), row == 1 || row == 3 ? selection : back) << row;
        }
    }
    // In an inactive window (the layer window, whose windoids the lists are in) the cursor
    // stands still; the rows keep their colours.
    fLayer->SetActive(false);
    SetTick(5070);
    list->DoIdle(kGWIdleThrottled);
    EXPECT_FALSE(list->IsCursorShown());
    Show();
    WriteShot("list-inactive");
    TQRRect cell;
    list->GetRowRect(3, cell);
    EXPECT_EQ(At(*list.Get(), {190, cell.top + 1}), selection);
    const std::vector<TListRecord> draws = fHost->Of(kGWListDrawRow);
    ASSERT_FALSE(draws.empty());
    EXPECT_FALSE(draws.back().windowActive);
}

// Every row starts from the list's own clip and origin, whatever the row before left.
TEST_F(GWListShotTest, ARowLeftMovedOrClippedDoesNotReachTheNextRows)
{
    auto list = MakeList({10, 10, 210, 200}, 6);
    Select(*list.Get(), {2});
    fHost->unruly = true;
    Show();
    WriteShot("list-unruly-rows");
    const uint32 back = RGBOf(list->GetBackColor()), selection = RGBOf(list->GetSelectionColor());
    for (int32 row = 0; row < 6; ++row) {
        TQRRect cell;
        list->GetRowRect(row, cell);
        EXPECT_EQ(At(*list.Get(), {190, cell.top + 1}), row == 2 ? selection : back) << row;
        bool inked = false;
        for (int32 x = 2; x < 60 && !inked; ++x)
            for (int32 y = cell.top + 1; y < cell.bottom - 1 && !inked; ++y)
                inked = At(*list.Get(), {x, y}) != (row == 2 ? selection : back);
        EXPECT_TRUE(inked) << "the label of row " << row;
    }
    EXPECT_EQ(fHost->Of(kGWListDrawRow).size(), 6u);
}

TEST_F(GWListShotTest, TheNameListFramesEachRowInsideItsCell)
{
    auto list = MakeList<TGWNameListPart>({10, 10, 210, 200}, 5);
    const char* names[] = {"Window", "Dialog", "Menu", "Strings", "Icons"};
    for (int32 row = 0; row < 5; ++row)
        list->SetName(row, TQRHeapString(names[row]));
    Select(*list.Get(), {2});
    Show();
    WriteShot("list-names");
    // Row 0's top line lies under the frame.
    for (int32 row : {1, 2}) {
        TQRRect cell, text;
        list->GetRowRect(row, cell);
        TGWNameListPart::GetTextRect(cell, text);
        const int32 middle = (cell.top + cell.bottom) / 2;
        // Outside the text rect the list's own fill; inside it the row's, with its two lines.
        EXPECT_EQ(At(*list.Get(), {2, middle}), RGBOf(row == 2 ? list->GetSelectionColor() : list->GetBackColor()));
        EXPECT_EQ(At(*list.Get(), {text.right - 3, middle}), Scheme(3)) << row;
        EXPECT_EQ(At(*list.Get(), {text.right - 3, text.top}), Scheme(2)) << row;
        EXPECT_EQ(At(*list.Get(), {text.right - 3, text.bottom - 1}), Scheme(4)) << row;
    }
    // The frame round the visible area.
    EXPECT_EQ(At(*list.Get(), {0, 40}), Scheme(5));
    EXPECT_EQ(At(*list.Get(), {100, 0}), Scheme(5));
    const std::vector<TListRecord> draws = fHost->Of(kGWListDrawRow);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].rect, (TQRRect{kGWNameListInset, 0, 200 - kGWNameListInset, 16}));
}

TEST_F(GWListShotTest, TheRuledListRulesEveryCellHeight)
{
    for (int32 height : {16, 7, 33}) {
        SCOPED_TRACE(height);
        auto list = MakeList<TGWRuledListPart>({10, 10, 110, 110}, 0);
        list->SetCellHeight(height);
        list->SetBounds({10, 10, 110, 110}, false, false);
        Show();
        if (height == 16)
            WriteShot("list-ruled");
        for (int32 y = 1; y < 99; ++y) {
            const bool rule = y % height == 0;
            EXPECT_EQ(At(*list.Get(), {50, y}), rule ? Scheme(2) : RGBOf(list->GetBackColor())) << y;
        }
        EXPECT_EQ(At(*list.Get(), {0, 50}), Scheme(5));
        EXPECT_EQ(At(*list.Get(), {99, 50}), Scheme(5));
        list->RemoveFromParent();
    }
}

// Rows erase their own cells and the list its colour only around them: whatever part of the
// list is drawn again, every pixel of it is the list's or the selection's colour, none left
// from before.
TEST_F(GWListShotTest, ARedrawnAreaOfTheListLeavesNothingOfThePicturesBefore)
{
    // Filling the host, so that the list reaches below its rows.
    auto list = MakeList({0, 0, 320, 240}, 5);
    list->SetFillParent(true);
    list->SetBounds({0, 0, 320, 240}, false, false);
    Select(*list.Get(), {1, 3});
    const int32 pitch = list->GetPitch();
    const int32 rowsEnd = 5 * pitch;
    TQRRect bounds;
    list->GetBounds(bounds);
    ASSERT_EQ(bounds, (TQRRect{0, 0, 320, 240}));
    ASSERT_LT(rowsEnd, 150);
    const TQRRect areas[] = {
        {0, 0, 200, 190},                            // everything
        {0, pitch * 2 + pitch / 2, 200, 190},        // from the middle of row 2 past the rows
        {30, rowsEnd + 5, 120, 170},                 // below the rows only
        {20, pitch + 2, 180, pitch + pitch / 2},     // within row 1
        {0, pitch * 3, 200, rowsEnd},                // whole rows 3 and 4
    };
    const TQRRGB48 colours[] = {{0xffff, 0xe0e0, 0x4040}, {0x3030, 0x9090, 0xffff}};
    int32 flip = 0;
    for (const TQRRect& area : areas) {
        SCOPED_TRACE(testing::Message() << area.left << "," << area.top << "," << area.right << "," << area.bottom);
        // Drawn with labels in one colour, then the area alone without labels in the other.
        fHost->labels = true;
        list->SetBackColor(colours[flip]);
        Show();
        fHost->labels = false;
        flip = 1 - flip;
        list->SetBackColor(colours[flip]);
        list->InvalidateRect(area);
        Draw();
        if (&area == &areas[1])
            WriteShot("list-redrawn-area");
        const uint32 back = RGBOf(list->GetBackColor()), selection = RGBOf(list->GetSelectionColor());
        int32 wrong = 0;
        for (int32 y = area.top; y < area.bottom; ++y)
            for (int32 x = area.left; x < area.right; ++x) {
                const int32 row = y / pitch;
                const uint32 expected = row < 5 && list->IsRowSelected(row) ? selection : back;
                wrong += At(*list.Get(), {x, y}) != expected ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A list paints every pixel of its area, so the parts under it draw nothing there. Wherever the
// list is (shorter than the part under it, scrolled or short in a scroll part, partly covered,
// with cursor gaps, without rows), the screen is the one drawn with the part under it painting
// first. A frame in another colour comes between, so that a pixel the list leaves shows.
TEST_F(GWListShotTest, AnOpaqueListShowsWhatThePartsUnderItWouldHaveShown)
{
    const TQRIndexedColor under = {{0x9999, 0xBBBB, 0x7777}, 0}, poison = {{0xFFFF, 0, 0xFFFF}, 0};
    struct TCase {
        const char* what;
        int32 rows;
        bool scrolled;  // in a scroll part, moved down
        bool inScrollPart;
        bool fills;     // its scroll part, below its rows
        bool covered;  // a solid part and a short list above it
        bool gaps;
    };
    const TCase cases[] = {
        {"shorter than the part under it", 4, false, false, false, false, false},
        {"scrolled in a scroll part", 40, true, true, false, false, false},
        {"shorter than its scroll part", 3, false, true, false, false, false},
        {"filling its scroll part", 3, false, true, true, false, false},
        {"partly covered", 30, false, false, false, true, false},
        {"with cursor gaps", 6, false, false, false, false, true},
        {"without rows", 0, false, false, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TQRCountedPtr<TGWSolidColorPart> floor;
        TGWSolidColorPart::Create(floor);
        floor->SetColor(under);
        floor->SetBounds({0, 0, 320, 240}, false, false);
        fHost->AddChild(floor.Get());
        TQRCountedPtr<TGWListPart> list;
        TQRCountedPtr<TGWScrollPart> scroller;
        if (c.inScrollPart) {
            TGWScrollPart::Create(scroller);
            scroller->SetBounds({20, 20, 240, 180}, false, false);
            fHost->AddChild(scroller.Get());
            list.Adopt(new TGWListPart);
            list->SetFillParent(c.fills);
            scroller->AddChild(list.Get());
            list->SetBounds({0, 0, 220, 160}, false, false);
            EXPECT_EQ(list->InsertRows(0, c.rows, false), 0);
            scroller->UpdateContentBounds(false);
            if (c.scrolled)
                scroller->ScrollBy({0, 137}, false);
        } else {
            list = MakeList({10, 10, 300, 230}, c.rows);
        }
        std::vector<TQRCountedPtr<TGWLeafPart>> above;
        if (c.covered) {
            TQRCountedPtr<TGWSolidColorPart> block;
            TGWSolidColorPart::Create(block);
            block->SetColor({{0x3333, 0x3333, 0x9999}, 0});
            block->SetBounds({150, 60, 280, 120}, false, false);
            fHost->AddChild(block.Get());
            above.emplace_back(block.Get());
            above.emplace_back(MakeList({200, 150, 310, 235}, 2).Get());
        }
        if (c.gaps) {
            list->SetIdleEnabled(true);
            list->FitHeight();
        }
        if (c.rows > 2)
            Select(*list.Get(), {1, 2});
        const TQRPoint origin = Screen(*fHost.Get(), {0, 0});
        const TQRRect screen = {origin.x, origin.y, origin.x + 320, origin.y + 240};
        const auto picture = [&] {
            std::vector<uint32> pixels;
            for (int32 y = screen.top; y < screen.bottom; ++y)
                for (int32 x = screen.left; x < screen.right; ++x)
                    pixels.push_back(ScreenPixel({x, y}));
            return pixels;
        };
        list->SetOpaque(false);
        Show();
        const std::vector<uint32> expected = picture();
        floor->SetColor(poison);
        list->SetShown(false, true);
        Show();
        floor->SetColor(under);
        list->SetShown(true, true);
        list->SetOpaque(true);
        Show();
        if (c.covered)
            WriteShot("list-opaque-covered");
        EXPECT_EQ(picture(), expected);
        for (auto& part : above)
            part->RemoveFromParent();
        list->RemoveFromParent();
        if (scroller)
            scroller->RemoveFromParent();
        floor->RemoveFromParent();
    }
}
