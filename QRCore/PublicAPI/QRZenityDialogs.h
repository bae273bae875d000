// The desktop's choosers: the zenity program, started with its argument vector (never through
// a shell). While it runs the program keeps drawing and its timers keep running, but input to
// its windows is dropped, as for the disabled owner of a modal dialog. zenity cannot tell
// which filter was chosen, nor show the "Options..." box.
#pragma once

#include "QRDialogProvider.h"

#include <functional>

namespace QRShim {

// Runs work that waits on another program as the choosers do: the work calls waiting while it
// waits, which lets drawing, timers and sent work go on, drops input, and holds a quit back
// until the work ends.
void QRRunModally(const std::function<void(const std::function<void()>& waiting)>& work);

class TQRZenityDialogs final : public TQRDialogProvider {
public:
    // The native id of the window a chooser is to stay above (X11), 0 for none.
    using TQRParentWindow = std::function<uint64()>;
    explicit TQRZenityDialogs(TQRParentWindow parent = {});

    // Without zenity the user is told so and the chooser answers as cancelled.
    TQRFileDialogResult Run(const TQRFileDialogRequest& request) override;

private:
    // zenity before 3.90 can attach its window to ours.
    bool CanAttach();

    TQRParentWindow fParent;
    int32 fCanAttach = -1;
};

} // namespace QRShim
