/*
 * Checks the SHA-256 code against known digests and checks that adding a text in pieces gives the
 * same digest as hashing it whole.
 */
#include "RCSha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Digest(const std::string& text)
{
    return TRCSha256::HexDigest(reinterpret_cast<const uint8*>(text.data()), text.size());
}

TEST(RCSha256, KnownDigests)
{
    EXPECT_EQ(Digest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Digest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the padding no longer fits the first block.
    EXPECT_EQ(Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Digest(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(RCSha256, PiecesGiveTheDigestOfTheWhole)
{
    std::string text;
    // 7 and 256 have no common factor, so 300 steps run through every byte value at least once.
    for (int i = 0; i < 300; ++i)
        text += char(i * 7);
    TRCSha256 sha;
    // The pieces are 1, 3, 7, 15, 31, 63 and 127 bytes long, 247 in all. The next step would be
    // 255, and std::min cuts it to the 53 bytes left.
    for (size_t at = 0, step = 1; at < text.size(); at += step, step = step * 2 + 1)
        sha.Add(reinterpret_cast<const uint8*>(text.data()) + at, std::min(step, text.size() - at));
    std::array<uint8, 32> pieces = sha.Finish();
    std::string hex;
    for (uint8 b : pieces) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    EXPECT_EQ(hex, Digest(text));
}

} // namespace
