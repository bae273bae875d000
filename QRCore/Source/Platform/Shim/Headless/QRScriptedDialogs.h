// The choosers of the headless back end: they take their answers, in order, from the script.
#pragma once

#include "QRDialogProvider.h"

#include <deque>
#include <string>

namespace QRShim {

class TQRHeadlessBackEnd;

class TQRScriptedDialogs final : public TQRDialogProvider {
public:
    struct TAnswer {
        TQRFileDialogKind kind = TQRFileDialogKind::kOpen;
        bool cancel = false;
        // Native code page.
        std::string path;
        // -1 keeps the chooser's own.
        int32 filter = -1;
        // An answer for the colour chooser: 0xRRGGBB.
        bool colour = false;
        uint32 rgb = 0;
    };

    explicit TQRScriptedDialogs(TQRHeadlessBackEnd& owner) : fOwner(owner) {}

    void Queue(const TAnswer& answer) { fAnswers.push_back(answer); }
    // The box's state in every answer from now on.
    void SetOptions(bool checked);

    // A chooser with no answer queued, or with an answer of another kind, fails the run and
    // is cancelled.
    TQRFileDialogResult Run(const TQRFileDialogRequest& request) override;
    // The same for the colour chooser: false when cancelled.
    bool ChooseColor(uint8 rgb[3]);

private:
    // The next answer, or null (the run then fails, with the text naming the chooser).
    const TAnswer* Next(const std::string& chooser);

    TQRHeadlessBackEnd& fOwner;
    TAnswer fCurrent;
    std::deque<TAnswer> fAnswers;
    bool fOptionsSet = false;
    bool fOptions = false;
};

} // namespace QRShim
