/*
 * Packs bytes into runs and literals and unpacks them again, through memory streams in raw, hex
 * and six-bit coding. Packed and Unpacked are the two directions, and the tests mostly feed one
 * into the other. Fixed examples pin down the packet format first; random round trips, the layout
 * of the text codings and shortened data follow. Raw data that ends early is reported by a short
 * count and the stream's error, the text codings throw.
 */
#include "QRPackBits.h"

#include "QRException.h"
#include "QRStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using TBytes = std::vector<uint8>;

// With a step of 4 only every fourth byte is packed, and the count is the size divided by the
// step, so bytes left over at the end are dropped.
TBytes Packed(const TBytes& input, TQRTokenCoding coding = TQRTokenCoding::kRaw, int32 step = 1)
{
    TQRMemoryStream stream;
    QRWritePackBits(input.data(), stream, int32(input.size()) / step, step, coding);
    EXPECT_FALSE(stream.HasError());
    return TBytes(stream.GetData(), stream.GetData() + stream.GetPosition());
}

// Unpacks count bytes from data, answering what was written; the stream is left for inspection.
TBytes Unpacked(const TBytes& data, int32 count, TQRMemoryStream& stream,
                TQRTokenCoding coding = TQRTokenCoding::kRaw, int32 step = 1, int32* written = nullptr)
{
    // An empty vector may have a null data pointer, so an empty literal with length 0 takes its
    // place.
    stream.InitOnBuffer(data.empty() ? "" : static_cast<const void*>(data.data()), int32(data.size()),
                        kQRStreamRead);
    // The filler marks bytes the reader did not write: the gaps between steps and whatever lies
    // beyond short data.
    TBytes out(size_t(count) * size_t(step), 0xEE);
    const int32 n = QRReadPackBits(out.data(), stream, count, step, coding);
    if (written)
        *written = n;
    return out;
}

TBytes Repeated(size_t n, uint8 b) { return TBytes(n, b); }

} // namespace

TEST(QRPackBits, KnownEncodings)
{
    TBytes distinct(128);
    for (size_t i = 0; i < distinct.size(); ++i)
        distinct[i] = uint8(i);
    // A literal packet holds at most 127 bytes and its header is the length less one, so 128
    // distinct bytes become header 126 with 127 bytes, then header 0 with the last one.
    TBytes twoLiterals = {126};
    twoLiterals.insert(twoLiterals.end(), distinct.begin(), distinct.begin() + 127);
    twoLiterals.insert(twoLiterals.end(), {0, 127});
    // A run's header is 257 less its length: 0xFE stands for 3 repeats and 0x81 for 128, so 200
    // equal bytes split into 128 and 72 (0xB9). A pair inside a literal stays in it, while three
    // equal bytes end the literal and start a run.
    struct {
        TBytes input, packed;
    } const cases[] = {
        {{7, 7, 7}, {0xFE, 7}},
        {{7, 7}, {0xFF, 7}},
        {{9}, {0, 9}},
        {{1, 2, 2, 3}, {3, 1, 2, 2, 3}},
        {{1, 2, 2, 2}, {0, 1, 0xFE, 2}},
        {{1, 2, 2, 2, 2, 5}, {0, 1, 0xFD, 2, 0, 5}},
        {Repeated(200, 4), {0x81, 4, 0xB9, 4}},
        {Repeated(128, 4), {0x81, 4}},
        {Repeated(129, 4), {0x81, 4, 0, 4}},
        {distinct, twoLiterals},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Packed(c.input), c.packed) << "input of " << c.input.size();
        TQRMemoryStream stream;
        EXPECT_EQ(Unpacked(c.packed, int32(c.input.size()), stream), c.input);
        EXPECT_FALSE(stream.HasError());
    }
    // The reader also takes 0x80 as 129 repeats.
    TQRMemoryStream stream;
    // 257 - 0x80 is 129, one more than the longest run the writer makes.
    EXPECT_EQ(Unpacked({0x80, 3}, 129, stream), Repeated(129, 3));
}

// A count that ends inside a packet keeps the rest of that packet consumed.
TEST(QRPackBits, CountEndsInsideAPacket)
{
    // Three packets: six times 6 (257 - 0xFB), the literals 10, 11, 12, and the literal 9.
    const TBytes data = {0xFB, 6, 2, 10, 11, 12, 0, 9};
    TQRMemoryStream stream;
    EXPECT_EQ(Unpacked(data, 4, stream), TBytes({6, 6, 6, 6}));
    // Only 4 of the 6 repeats were wanted, yet the packet is used up and the next read starts at
    // the literals. That read takes two of three and again ends behind its packet, at 2 + 4 = 6.
    EXPECT_EQ(stream.GetPosition(), 2);
    TBytes next(3);
    EXPECT_EQ(QRReadPackBits(next.data(), stream, 2, 1, TQRTokenCoding::kRaw), 2);
    EXPECT_EQ(next, TBytes({10, 11, 0}));
    EXPECT_EQ(stream.GetPosition(), 6);
}

TEST(QRPackBits, RoundTripsInEveryCodingAndStep)
{
    std::mt19937 random(3);
    for (int round = 0; round < 60; ++round) {
        TBytes input;
        // The first three rounds take the sizes 0, 1 and 2, which give a count of 0 with step 4.
        const size_t size = round < 3 ? size_t(round) : size_t(random() % 3000);
        while (input.size() < size) {
            // About one run in four may reach 300 bytes, well past the 128 that fit into one
            // packet.
            const size_t run = 1 + random() % (random() % 4 == 0 ? 300 : 4);
            const uint8 b = uint8(random());
            for (size_t i = 0; i < run && input.size() < size; ++i)
                input.push_back(random() % 3 ? b : uint8(random()));
        }
        for (const TQRTokenCoding coding : {TQRTokenCoding::kHex, TQRTokenCoding::kRaw, TQRTokenCoding::kSixBit})
            for (const int32 step : {1, 4}) {
                const int32 count = int32(input.size()) / step;
                const TBytes data = Packed(input, coding, step);
                TQRMemoryStream stream;
                int32 written = 0;
                const TBytes out = Unpacked(data, count, stream, coding, step, &written);
                EXPECT_EQ(written, count);
                EXPECT_FALSE(stream.HasError());
                for (int32 i = 0; i < count; ++i)
                    ASSERT_EQ(out[size_t(i * step)], input[size_t(i * step)]) << "coding " << int(coding) << " step " << step;
            }
    }
}

// Six-bit text breaks its line before every 400th byte and after the final flush; hex is two
// digits per byte with no breaks.
TEST(QRPackBits, TextCodings)
{
    TBytes input(1000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = uint8(i * 7);
    const TBytes sixBit = Packed(input, TQRTokenCoding::kSixBit);
    // The input has no repeats, so it packs into 8 literals, 1008 bytes with their headers: two
    // breaks at the multiples of 400 and one after the flush.
    EXPECT_EQ(std::count(sixBit.begin(), sixBit.end(), 10), 3);
    EXPECT_EQ(sixBit.back(), 10);
    for (const uint8 c : sixBit)
        EXPECT_TRUE(c == 10 || (c >= '0' && c <= 'o'));
    EXPECT_EQ(Packed({5, 5, 5}, TQRTokenCoding::kHex), TBytes({'F', 'E', '0', '5'}));
    const TBytes raw = Packed(input);
    EXPECT_EQ(Packed(input, TQRTokenCoding::kHex).size(), 2 * raw.size());
}

// Data that ends early or holds nonsense never reads or writes beyond its bounds.
TEST(QRPackBits, ShortAndCorruptData)
{
    std::mt19937 random(8);
    const TBytes input = [&] {
        TBytes v(500);
        // Seven zeros alternate with fourteen rising bytes, so the cuts below fall into runs as
        // well as literals.
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = uint8(i / 7 % 3 ? i : 0);
        return v;
    }();
    const TBytes raw = Packed(input);
    for (size_t cut = 0; cut < raw.size(); ++cut) {
        const TBytes data(raw.begin(), raw.begin() + ptrdiff_t(cut));
        TQRMemoryStream stream;
        int32 written = -1;
        const TBytes out = Unpacked(data, int32(input.size()), stream, TQRTokenCoding::kRaw, 1, &written);
        EXPECT_LT(written, int32(input.size()));
        EXPECT_TRUE(stream.HasError());
        for (int32 i = 0; i < written; ++i)
            ASSERT_EQ(out[size_t(i)], input[size_t(i)]);
        for (size_t i = size_t(written); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "untouched beyond the data";
    }
    for (int round = 0; round < 200; ++round) {
        TBytes data(random() % 64);
        for (uint8& b : data)
            b = uint8(random());
        TQRMemoryStream stream;
        // The result is left unchecked: random bytes may be valid packets, and the reader only has
        // to return.
        Unpacked(data, int32(random() % 400), stream);
    }
    for (const TQRTokenCoding coding : {TQRTokenCoding::kHex, TQRTokenCoding::kSixBit}) {
        TBytes text = Packed(input, coding);
        text.resize(text.size() / 2);
        TQRMemoryStream stream;
        try {
            Unpacked(text, int32(input.size()), stream, coding);
            ADD_FAILURE() << "no exception";
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrEndOfData);
        }
    }
}
