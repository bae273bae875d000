/*
 * Checks the path from 'CURS' resource bytes to a cursor on the device, then the hide count and
 * the relative mouse that work through the same device. CursorBytes() draws the resource data,
 * OpenCursors() puts it in a file, QRGetCursor() loads and caches it, and the recording device
 * keeps the handles, warps and calls that the tests compare. The current device, the cursor cache
 * and the hide count outlive a single call, so a test has to leave them balanced for the next one.
 * A recording device becomes the current one when it is constructed.
 */
#include "QRCursor.h"
#include "QRRelativeMouse.h"

#include "GeometryPrinters.h"
#include "QRRecordingCursorDevice.h"
#include "common/QRResourceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace QRResourceTest;

namespace {

// Rows are 4 bytes wide and a byte's highest bit is its leftmost pixel: (10, 7) is byte 7 * 4 + 1
// = 29, shifted right by 7 - 2 = 5.
bool Bit(const uint8* plane, int32 x, int32 y)
{
    return (plane[y * 4 + x / 8] >> (7 - x % 8)) & 1;
}

// 'CURS' bytes from 16 rows of art: 'B' black, 'W' white, '.' transparent, 'I' inverting.
std::string CursorBytes(const std::vector<std::string>& rows, int16 hotX, int16 hotY)
{
    // A plane is 16 rows of 2 bytes. The art must stay within 16 by 16, since a 17th character in
    // one row would land in the next.
    std::string image(32, '\0'), mask(32, '\0');
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            const char bit = char(0x80 >> (x % 8));
            // 'I' sets the image bit alone, 'W' the mask bit alone, 'B' both and '.' neither,
            // which gives the four states.
            if (c == 'B' || c == 'I')
                image[y * 2 + x / 8] = char(image[y * 2 + x / 8] | bit);
            if (c == 'B' || c == 'W')
                mask[y * 2 + x / 8] = char(mask[y * 2 + x / 8] | bit);
        }
    }
    // 32 + 32 + 2 + 2 bytes make 68, the size that the conversion needs.
    std::string bytes = image + mask;
    Append16(bytes, uint16(hotY));
    Append16(bytes, uint16(hotX));
    return bytes;
}

class QRCursorTest : public TScratch {
protected:
    void TearDown() override
    {
        // The cached handles belong to fDevice, which is still alive here. Emptying the cache also
        // keeps this test's ids from answering in the next.
        QRFreeCursorCache();
        fFile.reset();
        TScratch::TearDown();
    }
    void OpenCursors(const std::vector<TRaw>& resources) { fFile = Open(MakeFile("cursors.rsr", resources), false); }

    TQRRecordingCursorDevice fDevice;
    std::unique_ptr<TQRResourceFile> fFile;
};

} // namespace

TEST(QRConvertCursor, PlanesFollowTheTableAndKeepBytePositions)
{
    std::vector<std::string> rows(16, std::string(16, '.'));
    rows[0] = "BW.I............";
    rows[15] = "...............B";
    rows[7][8] = 'W';
    const std::string bytes = CursorBytes(rows, 3, 9);
    TQRCursorPlanes planes;
    ASSERT_TRUE(QRConvertCursor(reinterpret_cast<const uint8*>(bytes.data()), int32(bytes.size()), planes));

    struct TCase {
        int32 x, y;
        bool andBit, xorBit;
    };
    // Black, white, transparent, inverting, and the corners and middle of the area.
    for (const TCase& c : {TCase{0, 0, 0, 0}, TCase{1, 0, 0, 1}, TCase{2, 0, 1, 0}, TCase{3, 0, 1, 1},
                           TCase{15, 15, 0, 0}, TCase{8, 7, 0, 1}, TCase{14, 15, 1, 0}}) {
        EXPECT_EQ(Bit(planes.andPlane, c.x, c.y), c.andBit) << c.x << "," << c.y;
        EXPECT_EQ(Bit(planes.xorPlane, c.x, c.y), c.xorBit) << c.x << "," << c.y;
    }
    // A source row's two bytes are the first two of the 4-byte cursor row; all the rest is
    // transparent.
    EXPECT_EQ(planes.andPlane[0], 0x3F);
    // Row 0 has image byte 0x90 and mask byte 0xC0. The AND byte is the inverted mask, 0x3F, and
    // the XOR byte is image ^ mask, 0x50.
    EXPECT_EQ(planes.xorPlane[0], 0x50);
    EXPECT_EQ(planes.andPlane[7 * 4 + 1], 0x7F);
    // The art fills the left half of the upper 16 rows, so the check starts at column 16 there and
    // at column 0 below.
    for (int32 y = 0; y < 32; ++y) {
        for (int32 x = (y < 16 ? 16 : 0); x < 32; ++x) {
            ASSERT_TRUE(Bit(planes.andPlane, x, y)) << x << "," << y;
            ASSERT_FALSE(Bit(planes.xorPlane, x, y)) << x << "," << y;
        }
    }
    // The hot spot is stored y first.
    EXPECT_EQ(planes.hotSpot, (TQRPoint{3, 9}));

    EXPECT_FALSE(QRConvertCursor(reinterpret_cast<const uint8*>(bytes.data()), 67, planes));
    EXPECT_FALSE(QRConvertCursor(nullptr, 68, planes));
}

TEST_F(QRCursorTest, CursorsAreMadeOnceAndMissingOnesAreCachedWithoutHandle)
{
    std::vector<std::string> rows(16, std::string(16, 'B'));
    // The second resource exists but has 40 bytes, short of the 68 needed.
    OpenCursors({{kQRTypeCursor, 10016, 0, std::nullopt, CursorBytes(rows, 1, 2)},
                 {kQRTypeCursor, 10017, 0, std::nullopt, std::string(40, '\0')}});

    TQRCursor* pointing = QRGetCursor(10016);
    ASSERT_NE(pointing, nullptr);
    EXPECT_TRUE(pointing->IsValid());
    EXPECT_EQ(QRGetCursor(10016), pointing);
    ASSERT_EQ(fDevice.cursors.size(), 1u);
    EXPECT_EQ(fDevice.cursors[0]->hotSpot, (TQRPoint{1, 2}));

    // An id without a resource still yields an object, so callers must ask IsValid() and not just
    // test for null. Id 0 is the exception and gives null.
    TQRCursor* missing = QRGetCursor(2000);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->IsValid());
    EXPECT_EQ(QRGetCursor(2000), missing);
    // Data too short for a cursor makes no cursor either; ids beyond a resource id name none.
    EXPECT_FALSE(QRGetCursor(10017)->IsValid());
    EXPECT_FALSE(QRGetCursor(0x12710)->IsValid());
    EXPECT_EQ(QRGetCursor(0), nullptr);
    EXPECT_EQ(fDevice.cursors.size(), 1u);

    fDevice.log.clear();
    // Setting an invalid cursor leaves the device's present cursor alone.
    QRSetCursor(2000);
    EXPECT_TRUE(fDevice.log.empty());
    QRSetCursor(10016);
    EXPECT_EQ(fDevice.current, pointing->GetHandle());

    QRFreeCursorCache();
    EXPECT_EQ(fDevice.destroyed, (std::vector<TQRCursorHandle>{fDevice.cursors[0].get()}));
    // The cache comes back on first use.
    EXPECT_NE(QRGetCursor(10016), nullptr);
    // The device keeps its record of a destroyed cursor, so a reload raises the count to 2.
    EXPECT_EQ(fDevice.cursors.size(), 2u);
}

TEST_F(QRCursorTest, ADeviceChangeDestroysTheCachedCursorsOnTheOldDevice)
{
    std::vector<std::string> rows(16, std::string(16, 'B'));
    OpenCursors({{kQRTypeCursor, 10016, 0, std::nullopt, CursorBytes(rows, 1, 2)}});
    TQRCursor* first = QRGetCursor(10016);
    ASSERT_TRUE(first->IsValid());
    {
        // Taking over as current device empties the cache while fDevice still exists to destroy
        // its own handles.
        TQRRecordingCursorDevice next;
        EXPECT_EQ(fDevice.destroyed, (std::vector<TQRCursorHandle>{fDevice.cursors[0].get()}));
        // The new device makes its own handle for the same id.
        EXPECT_TRUE(QRGetCursor(10016)->IsValid());
        EXPECT_EQ(next.cursors.size(), 1u);
        // Leaving, it takes its cursors with it: the cache never holds a handle of a gone device.
    }
    EXPECT_EQ(fDevice.cursors.size(), 1u);
    QRSetCursorDevice(&fDevice);
    EXPECT_TRUE(QRGetCursor(10016)->IsValid());
    EXPECT_EQ(fDevice.cursors.size(), 2u);
}

TEST_F(QRCursorTest, StandardKindsAndNoChange)
{
    OpenCursors({});
    // Six calls give five entries: 2 and 3 share the cross, and 0 leaves the cursor as it is.
    for (int32 kind : {1, 2, 3, 4, -1, 0})
        QRSetCursor(kind);
    EXPECT_EQ(fDevice.log, (std::vector<std::string>{"ibeam", "cross", "cross", "wait", "arrow"}));
}

TEST_F(QRCursorTest, OnlyTheOutermostHideAndShowReachTheDevice)
{
    // The count runs 0, -1, -2, -1, 0, and the device is called on leaving 0 and on returning to
    // it. Another starting value would shift those steps.
    ASSERT_EQ(QRGetCursorHideCount(), 0);
    QRHideCursor();
    QRHideCursor();
    QRShowCursor();
    EXPECT_EQ(fDevice.log, (std::vector<std::string>{"hide"}));
    EXPECT_EQ(QRGetCursorHideCount(), -1);
    QRShowCursor();
    EXPECT_EQ(fDevice.log, (std::vector<std::string>{"hide", "show"}));
    EXPECT_EQ(QRGetCursorHideCount(), 0);
}

TEST(QRRelativeMouse, TotalsKeepAddingWhileTheCursorIsHeldInTheBounds)
{
    TQRRecordingCursorDevice device;
    TQRRelativeMouse mouse;
    device.position = {50, 50};
    mouse.Begin({0, 0, 100, 100}, {50, 50}, true);
    EXPECT_TRUE(mouse.IsActive());
    EXPECT_TRUE(device.warps.empty());
    EXPECT_EQ(QRGetCursorHideCount(), -1);

    TQRPoint totals;
    // The total starts at the start point, so a move of 70 gives 50 + 70 = 120. As x = 120 is
    // outside the bounds, the cursor is put back at 50, and the next step counts from there: 60 -
    // 50 = 10 makes 130.
    device.position = {120, 50};
    mouse.GetMovement(totals);
    EXPECT_EQ(totals, (TQRPoint{120, 50}));
    EXPECT_EQ(device.position, (TQRPoint{50, 50}));
    device.position = {60, 50};
    mouse.GetMovement(totals);
    EXPECT_EQ(totals, (TQRPoint{130, 50}));
    device.position = {60, 40};
    mouse.GetMovement(totals);
    EXPECT_EQ(totals, (TQRPoint{130, 40}));

    mouse.End();
    EXPECT_FALSE(mouse.IsActive());
    EXPECT_EQ(device.position, (TQRPoint{50, 50}));
    EXPECT_EQ(QRGetCursorHideCount(), 0);
    EXPECT_EQ(device.log, (std::vector<std::string>{"hide", "show"}));
    mouse.EndIfActive();
    // One warp is the recentring and one the return in End(); EndIfActive() on an ended mouse adds
    // none.
    EXPECT_EQ(device.warps.size(), 2u);
}

TEST(QRRelativeMouse, AStartOutsideTheBoundsMovesTheCursorToTheirCentre)
{
    TQRRecordingCursorDevice device;
    TQRRelativeMouse mouse;
    device.position = {300, 7};
    mouse.Begin({0, 0, 100, 60}, {300, 7}, false);
    EXPECT_EQ(device.warps, (std::vector<TQRPoint>{{50, 30}}));
    TQRPoint totals;
    device.position = {55, 30};
    mouse.GetMovement(totals);
    // The warp to the centre is not counted as movement: 300 + (55 - 50) = 305, and y stays 7.
    EXPECT_EQ(totals, (TQRPoint{305, 7}));
    mouse.EndIfActive();
    EXPECT_EQ(device.position, (TQRPoint{300, 7}));
    EXPECT_TRUE(device.log.empty());
}
