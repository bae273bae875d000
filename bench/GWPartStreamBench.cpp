// A tree of 10,000 leaf, image and node parts with ids, edge bindings and text styles, four
// levels deep, read through the registry and written into a memory stream, beside the same
// text cut into tokens by the tokenizer alone: the floor that any reader of the format pays.
#include "GWImagePart.h"
#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "QRStream.h"
#include "QRToken.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Builds one large part tree, keeps its written form as text and times three jobs on it: reading
// the text into parts, writing those parts out again, and only cutting the text into tokens.
// TreeText makes the text on its first call and also resets and fills the registry, so a benchmark
// has to call it before it reads or writes parts. The three rates are all taken over the length of
// that text, so they can be compared directly.
constexpr int32 kParts = 10000;
constexpr int32 kGroups = 20;
constexpr int32 kRowsPerGroup = 10;

// Every part gets an id, a place and a size; every third an edge binding, every fifth a
// text style of its own.
void Dress(TGWLeafPart& part, int32 index)
{
    // The index stays below 65,536, so it cannot reach the top byte with the 'P', and no two
    // dressed parts share an id.
    part.SetID(TQRFourCC('P' << 24) | index);
    part.SetBounds({index % 97, index % 53, index % 97 + 40, index % 53 + 16}, false, false);
    if (index % 3 == 0) {
        TGWEdgeBinding binding;
        binding.fLeft = 1;
        binding.fRight = 1;
        part.SetEdgeBinding(binding);
    }
    if (index % 5 == 0)
        part.SetTextStyleByParts(-1, TQRString255("DejaVu Sans"), int16(9 + index % 7), int16(index % 3));
}

const std::string& TreeText()
{
    static const std::string text = [] {
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        TQRCountedPtr<TGWNodePart> root;
        TGWNodePart::Create(root);
        int32 made = 1;
        std::vector<TQRCountedPtr<TGWNodePart>> rows;
        for (int32 g = 0; g < kGroups; ++g) {
            TQRCountedPtr<TGWNodePart> group;
            // From g = 10 on the last character leaves the digits ('0' + 10 is ':'), but the group
            // ids stay distinct. Row ids repeat from group to group.
            TGWNodePart::CreateIn(*root.Get(), 'G000' + g, {0, 0, 400, 300}, group);
            ++made;
            for (int32 r = 0; r < kRowsPerGroup; ++r) {
                TQRCountedPtr<TGWNodePart> row;
                TGWNodePart::CreateIn(*group.Get(), 'R000' + r, {0, r * 20, 400, r * 20 + 20}, row);
                rows.push_back(row);
                ++made;
            }
        }
        // The root, 20 groups and 200 rows already make 221 parts, so this loop adds 9,779 more to
        // reach kParts.
        for (int32 i = 0; made < kParts; ++i, ++made) {
            TQRCountedPtr<TGWLeafPart> part;
            if (i % 2 == 0) {
                TGWLeafPart::Create(part);
            } else {
                TQRCountedPtr<TGWImagePart> image;
                TGWImagePart::Create(image);
                image->SetTile(i % 4 == 1);
                part = image.Get();
            }
            Dress(*part.Get(), i);
            // Dealing the parts out in turn gives each row 48 or 49 of them: part 200 goes to row
            // 0 again.
            rows[size_t(i) % rows.size()]->AddChild(part.Get());
        }
        TQRMemoryStream stream;
        TokenSetDefaultState(stream);
        TGWPartRegistry::WritePart(stream, *root.Get());
        // The position after writing is the length of the text. It is copied out because the
        // stream ends with this lambda.
        std::string written(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
        root->Detach();
        return written;
    }();
    return text;
}

void Read(benchmark::State& state)
{
    const std::string& text = TreeText();
    for (auto _ : state) {
        TQRMemoryStream stream;
        stream.InitOnBuffer(text.data(), int32(text.size()), kQRStreamRead);
        TQRCountedPtr<TGWLeafPart> part;
        TGWPartRegistry::ReadPart(stream, part);
        benchmark::DoNotOptimize(part.Get());
        // Taking the tree apart is not timed. The part is released here, because at the end of the
        // scope the clock would be running again.
        state.PauseTiming();
        part->Detach();
        part = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void Write(benchmark::State& state)
{
    const std::string& text = TreeText();
    TQRMemoryStream in;
    in.InitOnBuffer(text.data(), int32(text.size()), kQRStreamRead);
    TQRCountedPtr<TGWLeafPart> part;
    TGWPartRegistry::ReadPart(in, part);
    // The tree was read before the loop, so a step holds only the writing, into a new stream each
    // time.
    for (auto _ : state) {
        TQRMemoryStream out;
        TokenSetDefaultState(out);
        TGWPartRegistry::WritePart(out, *part.Get());
        benchmark::DoNotOptimize(out.GetPosition());
    }
    part->Detach();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void TokensOnly(benchmark::State& state)
{
    const std::string& text = TreeText();
    for (auto _ : state) {
        TQRMemoryStream stream;
        stream.InitOnBuffer(text.data(), int32(text.size()), kQRStreamRead);
        TQRTokenBuffer token;
        int32 tokens = 0;
        // Any result other than kQRNoError ends the count, the end of the text included.
        while (TokenReadNext(stream, token) == kQRNoError)
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

BENCHMARK(Read)->Name("BM_PartStream/read/tarvolin")->Unit(benchmark::kMillisecond);
BENCHMARK(Write)->Name("BM_PartStream/write/tarvolin")->Unit(benchmark::kMillisecond);
BENCHMARK(TokensOnly)->Name("BM_PartStream/read/tokens_only")->Unit(benchmark::kMillisecond);
