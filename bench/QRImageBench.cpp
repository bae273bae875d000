// The shadow blur beside a convolution blur through pixman, in one run: the recursive filter
// costs the same whatever the radius, a convolution grows with the square of it. Also the
// decoding of a packed 'UImg' and a theme tint of its pixels.
#include "QRBlitter.h"
#include "QRImageData.h"
#include "QRImageFilters.h"
#include "QRStream.h"
#include "QRThemeColors.h"

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <vector>

namespace {

// Times two blurs, an image decoder and a tint on square pictures of 256 pixels a side. The pixel
// maps and pixman images point straight into vectors, which must keep their storage while a loop
// runs. The mask blur and the tint work in place and so start each step from a fresh copy; the
// convolution and the decoder write to a separate target. All count pixels as items, 65,536 a
// step.
constexpr int32 kSize = 256;

// A soft-edged disc of coverage.
std::vector<uint8> Disc()
{
    std::vector<uint8> bytes(size_t(kSize) * kSize);
    for (int32 y = 0; y < kSize; ++y)
        for (int32 x = 0; x < kSize; ++x) {
            const int32 dx = x - kSize / 2, dy = y - kSize / 2;
            // The radius is 256 / 3 = 85 and the edge is hard: on the middle row x = 212 gives 84
            // x 84 = 7056 < 7225 and so 255, while x = 213 gives 7225 and so 0.
            bytes[size_t(y) * kSize + size_t(x)] = dx * dx + dy * dy < (kSize / 3) * (kSize / 3) ? 255 : 0;
        }
    return bytes;
}

void BM_QRBlurMask(benchmark::State& state)
{
    const int32 radius = int32(state.range(0));
    const std::vector<uint8> source = Disc();
    std::vector<uint8> bytes = source;
    TQRPixelMap map;
    map.Set(bytes.data(), kSize, kSize, kSize, 8, 8, 1, true, kQRPixelFormatCoverage);
    for (auto _ : state) {
        // Without this copy each step would blur the last step's result. The sizes match, so the
        // vector keeps its storage and map stays valid. The copy is timed too.
        bytes = source;
        QRBlurMask(map, nullptr, radius, true, true);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_QRBlurMask)->Arg(1)->Arg(4)->Arg(16);

// A box kernel of 2 x radius + 1 on a side, in 16.16.
void BM_PixmanConvolution(benchmark::State& state)
{
    const int32 radius = int32(state.range(0));
    std::vector<uint8> source = Disc();
    std::vector<uint8> target(source.size());
    // pixman wants a row stride that is a multiple of four bytes, so kSize must remain one.
    pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8, kSize, kSize, reinterpret_cast<uint32_t*>(source.data()), kSize);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8, kSize, kSize, reinterpret_cast<uint32_t*>(target.data()), kSize);
    const int32 side = 2 * radius + 1;
    // The first two entries are overwritten with the kernel's sides; the rest are equal weights,
    // rounded down. For radius 1 each is 65536 / 9 = 7281, and the nine add up to 65529, just
    // under one.
    std::vector<pixman_fixed_t> params(size_t(2 + side * side), pixman_int_to_fixed(1) / (side * side));
    params[0] = pixman_int_to_fixed(side);
    params[1] = pixman_int_to_fixed(side);
    pixman_image_set_filter(from, PIXMAN_FILTER_CONVOLUTION, params.data(), int(params.size()));
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kSize, kSize);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    // pixman does not own the pixels it was given; the vectors free them after the images are
    // gone.
    pixman_image_unref(from);
    pixman_image_unref(to);
}
BENCHMARK(BM_PixmanConvolution)->Arg(1)->Arg(4)->Arg(16);

// A grey picture with runs, as the data file's images have them.
std::vector<uint32> GreyPicture()
{
    std::vector<uint32> pixels(size_t(kSize) * kSize);
    for (int32 y = 0; y < kSize; ++y)
        for (int32 x = 0; x < kSize; ++x) {
            // Squares of 8 pixels alternate between 150 and a grey that rises from 96 to 159 down
            // the picture. In rows 216 to 219 both are 150, so the run spans the whole row.
            const uint32 g = uint32(((x / 8) ^ (y / 8)) & 1 ? 150 : 96 + y / 4);
            pixels[size_t(y) * kSize + size_t(x)] = 0xFF000000u | g << 16 | g << 8 | g;
        }
    return pixels;
}

void BM_DecodePackedImage(benchmark::State& state)
{
    std::vector<uint32> pixels = GreyPicture();
    TQRPixelMap map;
    map.Set(pixels.data(), 4 * kSize, kSize, kSize, 32, 32, 4, true, kQRPixelFormatPlain);
    TQRBinaryStream written;
    QRWriteImage(written, map, true);
    std::vector<uint32> decoded(pixels.size());
    TQRPixelMap target;
    target.Set(decoded.data(), 4 * kSize, kSize, kSize, 32, 32, 4, true, kQRPixelFormatPlain);
    for (auto _ : state) {
        TQRBinaryStream stream;
        // Each step reads the same packed bytes from their start; the packing itself was done
        // once, outside the time.
        stream.InitOnBuffer(written.GetData(), written.GetPosition(), kQRStreamRead);
        TQRImageHeader header;
        QRReadImageHeader(stream, header);
        QRReadImagePlanes(stream, header, target);
        benchmark::DoNotOptimize(decoded.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_DecodePackedImage);

void BM_ThemeTint(benchmark::State& state)
{
    const std::vector<uint32> grey = GreyPicture();
    std::vector<uint32> pixels = grey;
    TQRPixelMap map;
    map.Set(pixels.data(), 4 * kSize, kSize, kSize, 32, 32, 4, true, kQRPixelFormatPlain);
    TQRBlitter blitter;
    blitter.transferFunction = QRThemeTint;
    for (auto _ : state) {
        // Restores the grey, so that no step tints an already tinted picture; this copy is part of
        // the time.
        pixels = grey;
        blitter.FillRect(map, nullptr, 0xFF849BAC);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_ThemeTint);

} // namespace
