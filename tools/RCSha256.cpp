/*
 * Computes SHA-256 digests of data that may arrive in pieces of any size. Add gathers bytes in a
 * 64-byte block and hands each full block to Compress, which folds it into the eight state words.
 * Finish sends the padding and the length through Add as well, writes out the state and resets the
 * object for the next message.
 */
#include "RCSha256.h"

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes.
constexpr uint32 kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The first 32 bits of the fractional parts of the square roots of the first 8 primes.
constexpr uint32 kInitial[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// n must lie between 1 and 31, since a shift by 32 is undefined for a 32-bit value; the callers
// use 2 to 25.
constexpr uint32 Rotate(uint32 x, int n) noexcept
{
    return x >> n | x << (32 - n);
}

} // namespace

TRCSha256::TRCSha256() noexcept
{
    Reset();
}

void TRCSha256::Reset() noexcept
{
    for (int i = 0; i < 8; ++i)
        fState[i] = kInitial[i];
    fBlockFill = 0;
    fTotalBytes = 0;
}

void TRCSha256::Compress(const uint8* block) noexcept
{
    uint32 w[64];
    // Words are read with the high byte first whatever the machine's byte order: 61 62 63 80
    // becomes 0x61626380. The casts come before the shifts so that a high byte is not shifted into
    // the sign of an int.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32(block[4 * i]) << 24 | uint32(block[4 * i + 1]) << 16 | uint32(block[4 * i + 2]) << 8 |
               block[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        uint32 s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32 s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32 a = fState[0], b = fState[1], c = fState[2], d = fState[3];
    uint32 e = fState[4], f = fState[5], g = fState[6], h = fState[7];
    for (int i = 0; i < 64; ++i) {
        uint32 t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        uint32 t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The values move down one place starting from h; in another order a value would be
        // overwritten before it was passed on.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The result is added to the old state, not stored over it, which chains each block to those
    // before it.
    fState[0] += a;
    fState[1] += b;
    fState[2] += c;
    fState[3] += d;
    fState[4] += e;
    fState[5] += f;
    fState[6] += g;
    fState[7] += h;
}

void TRCSha256::Add(const uint8* bytes, size_t count) noexcept
{
    fTotalBytes += count;
    while (count > 0) {
        // Takes what still fits in the block. With 60 bytes held and 10 to add, the first pass
        // takes 4 and compresses, and the second puts 6 in the emptied block.
        size_t take = 64 - fBlockFill;
        if (take > count)
            take = count;
        for (size_t i = 0; i < take; ++i)
            fBlock[fBlockFill + i] = bytes[i];
        fBlockFill += take;
        bytes += take;
        count -= take;
        if (fBlockFill == 64) {
            Compress(fBlock);
            fBlockFill = 0;
        }
    }
}

std::array<uint8, 32> TRCSha256::Finish() noexcept
{
    // A 1 bit, zeros up to 56 bytes into the last block, then the message length in bits.
    uint64 bits = fTotalBytes * 8;
    static constexpr uint8 kOne = 0x80;
    static constexpr uint8 kZero = 0;
    // The bit count was taken before this call because Add counts padding bytes in fTotalBytes
    // too.
    Add(&kOne, 1);
    // If the 1 bit lands beyond byte 56, the zeros fill and compress this block and run on into
    // another. A 3-byte message gets 52 zeros; a 60-byte one gets 3 to end its block and 56 more.
    while (fBlockFill != 56)
        Add(&kZero, 1);
    uint8 length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = uint8(bits >> (56 - 8 * i));
    // These 8 bytes bring the fill from 56 to 64, so Add compresses the last block and the state
    // is final.
    Add(length, 8);

    std::array<uint8, 32> digest;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = uint8(fState[i] >> (24 - 8 * j));
    Reset();
    return digest;
}

std::string TRCSha256::HexDigest(const uint8* bytes, size_t count)
{
    TRCSha256 sha;
    sha.Add(bytes, count);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8 b : sha.Finish()) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}
