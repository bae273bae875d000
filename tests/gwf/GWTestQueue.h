// A command queue for tests and test programs: it stands where the application's queue
// stands, at the top of a window's handler chain.
#pragma once

#include "GWCommand.h"
#include "GWCommandHandler.h"
#include "GWHandler.h"

#include <memory>
#include <vector>

namespace GWTest {

// Stands where the application's queue stands: the top of the window's chain keeps what is
// posted, and RunQueue performs it in order as the application would.
class TTestQueue final : public TGWCommandHandler {
public:
    void PostCommand(std::unique_ptr<TQRMessage> message) override { queued.push_back(std::move(message)); }

    // Runs until nothing is queued; answers how many ran.
    int32 RunQueue()
    {
        int32 ran = 0;
        while (!queued.empty()) {
            std::unique_ptr<TQRMessage> message = std::move(queued.front());
            queued.erase(queued.begin());
            numbers.push_back(message->number);
            message->Process();
            GWDisposeMessage(std::move(message));
            ++ran;
        }
        return ran;
    }

    // Every command number run, in order.
    std::vector<int32> numbers;
    std::vector<std::unique_ptr<TQRMessage>> queued;
};

} // namespace GWTest
