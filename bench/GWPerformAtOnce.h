// A window's next handler for benchmarks: it performs what is posted at once, as the
// application's queue would when it next runs.
#pragma once

#include "GWCommandHandler.h"

#include <memory>

class TPerformAtOnce final : public TGWCommandHandler {
public:
    void PostCommand(std::unique_ptr<TQRMessage> message) override
    {
        message->Process();
        GWDisposeMessage(std::move(message));
    }
};
