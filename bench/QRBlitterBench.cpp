// Copy, alpha blend and scaled copies of 32-bit maps through TQRBlitter beside the same
// operations through pixman, in one run: a 1024 x 768 map copied, blended and enlarged, and a
// large image drawn at a quarter of its width and height. Both sides scale bilinearly.
#include "QRBlitter.h"

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <memory>
#include <vector>

namespace {

constexpr int32 kWidth = 1024;
constexpr int32 kHeight = 768;
// The scaled copy enlarges by a quarter, so that every destination pixel mixes four.
constexpr int32 kScaledWidth = 1280;
constexpr int32 kScaledHeight = 960;
// The reduced copy: a photograph-sized source shown at a quarter of its size.
constexpr int32 kLargeWidth = 4096;
constexpr int32 kLargeHeight = 3072;

// A picture with smooth colour and an alpha that runs across all values, the same for both.
struct TPicture {
    TPicture(int32 w, int32 h) : width(w), height(h), pixels(size_t(w) * size_t(h))
    {
        for (int32 y = 0; y < h; ++y)
            for (int32 x = 0; x < w; ++x) {
                const uint32 a = uint32(x * 255 / (w - 1));
                const uint32 r = uint32(y * 255 / (h - 1)) * a / 255;
                const uint32 g = uint32((x ^ y) & 0xFF) * a / 255;
                const uint32 b = uint32((x + y) & 0xFF) * a / 255;
                pixels[size_t(y) * size_t(w) + size_t(x)] = a << 24 | r << 16 | g << 8 | b;
            }
        map.Set(pixels.data(), w * 4, w, h, 32, 32, 4, true, kQRPixelFormatPlain);
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4);
    }
    ~TPicture() { pixman_image_unref(image); }

    int32 width;
    int32 height;
    std::vector<uint32> pixels;
    TQRPixelMap map;
    pixman_image_t* image;
};

enum class TOperation { kCopy, kBlend, kScale, kScaleDown };

struct TPictures {
    explicit TPictures(TOperation operation)
        : source(operation == TOperation::kScaleDown ? kLargeWidth : kWidth,
                 operation == TOperation::kScaleDown ? kLargeHeight : kHeight),
          destination(operation == TOperation::kScale ? kScaledWidth : kWidth,
                      operation == TOperation::kScale ? kScaledHeight : kHeight)
    {
    }
    TPicture source;
    TPicture destination;
};

// Both sides of an operation work on the same pictures, made once: so they read and write the
// same memory, and neither gains from where its buffers happened to land.
TPictures& PicturesFor(TOperation operation)
{
    static std::unique_ptr<TPictures> made[4];
    std::unique_ptr<TPictures>& pictures = made[int(operation)];
    if (!pictures)
        pictures = std::make_unique<TPictures>(operation);
    return *pictures;
}

void Tarvolin(benchmark::State& state, TOperation operation)
{
    TPictures& pictures = PicturesFor(operation);
    TPicture& source = pictures.source;
    TPicture& destination = pictures.destination;
    TQRBlitter blitter;
    blitter.clip = kQRHugeRect;
    for (auto _ : state) {
        blitter.CopyPixels(destination.map, nullptr, source.map, nullptr, false,
                           operation == TOperation::kBlend);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * destination.width * destination.height);
}

void Pixman(benchmark::State& state, TOperation operation)
{
    TPictures& pictures = PicturesFor(operation);
    TPicture& source = pictures.source;
    TPicture& destination = pictures.destination;
    if (source.width != destination.width) {
        pixman_transform_t transform;
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(source.width) / destination.width),
                                    pixman_double_to_fixed(double(source.height) / destination.height));
        pixman_image_set_transform(source.image, &transform);
        pixman_image_set_filter(source.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    const pixman_op_t op = operation == TOperation::kBlend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    for (auto _ : state) {
        pixman_image_composite32(op, source.image, nullptr, destination.image, 0, 0, 0, 0, 0, 0,
                                 destination.width, destination.height);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * destination.width * destination.height);
}

BENCHMARK_CAPTURE(Tarvolin, copy, TOperation::kCopy)->Name("BM_Blit/copy/tarvolin");
BENCHMARK_CAPTURE(Pixman, copy, TOperation::kCopy)->Name("BM_Blit/copy/pixman");
BENCHMARK_CAPTURE(Tarvolin, blend, TOperation::kBlend)->Name("BM_Blit/blend/tarvolin");
BENCHMARK_CAPTURE(Pixman, blend, TOperation::kBlend)->Name("BM_Blit/blend/pixman");
BENCHMARK_CAPTURE(Tarvolin, scale, TOperation::kScale)->Name("BM_Blit/scale/tarvolin");
BENCHMARK_CAPTURE(Pixman, scale, TOperation::kScale)->Name("BM_Blit/scale/pixman");
BENCHMARK_CAPTURE(Tarvolin, scale_down, TOperation::kScaleDown)->Name("BM_Blit/scale_down/tarvolin");
BENCHMARK_CAPTURE(Pixman, scale_down, TOperation::kScaleDown)->Name("BM_Blit/scale_down/pixman");

} // namespace
