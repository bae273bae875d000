// The application's command queue beside a plain vector: 10,000 commands posted and run, the
// same commands performed in order from a std::vector.
#include "GWApplication.h"
#include "GWCommand.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32 kCommands = 10000;

// Does next to nothing when performed, so the time measured is mostly that of making, queuing and
// disposing of commands. It counts into the benchmark's local variable, which must outlive it.
class TCountingCommand final : public TGWCommand {
public:
    TCountingCommand(TGWCommandHandler* owner, int64& count) : TGWCommand(5000, owner, false, false, nullptr), fCount(count)
    {
    }
    void Do() override { ++fCount; }

private:
    int64& fCount;
};

void Tarvolin(benchmark::State& state)
{
    TQRCountedPtr<TGWApplication> application;
    application.Adopt(new TGWApplication);
    int64 count = 0;
    for (auto _ : state) {
        // The commands are allocated inside the timed loop in both benchmarks, so that cost weighs
        // on each side alike.
        for (int32 i = 0; i < kCommands; ++i)
            application->PostCommand(std::make_unique<TCountingCommand>(application.Get(), count));
        application->RunQueuedCommands();
    }
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations() * kCommands);
}

void Vector(benchmark::State& state)
{
    // Serves only as the commands' owner here; nothing is posted to its queue.
    TQRCountedPtr<TGWApplication> application;
    application.Adopt(new TGWApplication);
    int64 count = 0;
    std::vector<std::unique_ptr<TQRMessage>> commands;
    for (auto _ : state) {
        for (int32 i = 0; i < kCommands; ++i)
            commands.push_back(std::make_unique<TCountingCommand>(application.Get(), count));
        for (std::unique_ptr<TQRMessage>& command : commands) {
            command->Process();
            GWDisposeMessage(std::move(command));
        }
        // Clearing keeps the vector's capacity, so later iterations do not pay for its growth
        // again.
        commands.clear();
    }
    benchmark::DoNotOptimize(count);
    // Counts single commands, so the reported rate is per command and not per batch of 10,000.
    state.SetItemsProcessed(state.iterations() * kCommands);
}

BENCHMARK(Tarvolin)->Name("BM_CommandQueue/post_run/tarvolin")->Unit(benchmark::kMicrosecond);
BENCHMARK(Vector)->Name("BM_CommandQueue/post_run/vector")->Unit(benchmark::kMicrosecond);

} // namespace
