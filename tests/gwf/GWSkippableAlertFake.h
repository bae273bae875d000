// A skippable alert that records what it was asked to show and ticks its box as told.
#pragma once

#include "GWWindoidTrackers.h"
#include "QRCursor.h"

#include <vector>

namespace GWTest {

class TRecordingSkippableAlert final : public IGWSkippableAlert {
public:
    struct TShown {
        int32 kind;
        int16 listID;
        int32 index;
        // The cursor's hide counter while the alert was up.
        int32 cursorHideCount;
    };

    TRecordingSkippableAlert() { GWSetSkippableAlert(this); }
    ~TRecordingSkippableAlert() { GWSetSkippableAlert(nullptr); }
    TRecordingSkippableAlert(const TRecordingSkippableAlert&) = delete;
    TRecordingSkippableAlert& operator=(const TRecordingSkippableAlert&) = delete;

    int32 ShowAlertSkippable(int32 kind, int16 listID, int32 index, bool& skip) override
    {
        shown.push_back({kind, listID, index, QRGetCursorHideCount()});
        skip = tickBox;
        return 0;
    }

    std::vector<TShown> shown;
    // How the user leaves the don't-show-again box.
    bool tickBox = false;
};

} // namespace GWTest
