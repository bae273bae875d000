#include "QRException.h"
#include "QRSystemServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class TFakeClock : public TQRSystemServices {
public:
    uint64 milliseconds = 0;
    uint64 GetMilliseconds() override { return milliseconds; }
};

TEST(QRSystemServices, TicksAreSixteenMillisecondsOfTheFullClock)
{
    TFakeClock clock;
    QRSetSystemServices(&clock);
    const struct {
        uint64 milliseconds;
        uint32 ticks;
    } cases[] = {
        {0, 0}, {15, 0}, {16, 1}, {1000, 62}, {1007, 62}, {1008, 63},
        // Past the 32-bit millisecond count, ticks go on; they wrap only at 2^36 ms.
        {0x100000000ull, 0x10000000u}, {0xFFFFFFFFFull, 0xFFFFFFFFu}, {0x1000000000ull, 0},
    };
    for (const auto& c : cases) {
        clock.milliseconds = c.milliseconds;
        EXPECT_EQ(QRTickCount(), c.ticks) << c.milliseconds;
    }
    QRSetSystemServices(nullptr);
    EXPECT_NE(&QRSystemServices(), &clock);
}

TEST(QRSystemServices, PlainClockGoesOn)
{
    TQRSystemServices& services = QRSystemServices();
    uint64 earlier = services.GetMilliseconds();
    EXPECT_GT(earlier, 0u);
    EXPECT_GE(services.GetMilliseconds(), earlier);
}

TEST(QRSystemServices, PlainFormsAnswerWithoutAPlatform)
{
    TQRSystemServices& services = QRSystemServices();
    EXPECT_FALSE(services.IsKeyDown(0x01));
    EXPECT_FALSE(services.IsKeyToggled(0x14));
    int32 x = 5, y = 5;
    services.GetCursorPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    uint16 rgb[3] = {0x12FF, 0x0080, 0xABCD};
    EXPECT_FALSE(services.ChooseColor(rgb));
    EXPECT_EQ(rgb[0], 0x12FF);
    const char* saved = std::getenv("LC_ALL");
    std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(services.GetDecimalSeparator(), '.');
    if (saved)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(QRSystemServices, OpeningAMissingDocumentAsksNoProgram)
{
    EXPECT_EQ(QRSystemServices().OpenDocument("/nonexistent/tarvolin-test/readme.txt"), kQRErrNotFound);
    EXPECT_EQ(QRSystemServices().OpenDocument("-missing-option-like-name"), kQRErrNotFound);
}

} // namespace
