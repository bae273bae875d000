// The visual editor's two mouse trackers: the marquee selects what a rubber-band rectangle
// touches, and the resize tracker resizes the selected parts live by a corner handle and, at the
// release, posts the undoable resize. Neither enters the undo history itself.
#pragma once

#include "GWTracker.h"
#include "QRArray.h"
#include "QRCountedPtr.h"
#include "VLPartSelection.h"

class TVLWindowPartEditorInterface;

constexpr int32 kVLCmdMarqueeTracker = 23011;
constexpr int32 kVLCmdResizeTracker = 23002;

class TVLPartMarqueeTracker final : public TGWTracker {
public:
    // The root is the part whose descendants are collected; the anchor is in screen coordinates.
    // With extend, the parts selected at the press are toggled.
    TVLPartMarqueeTracker(TVLWindowPartEditorInterface& editor, TGWLeafPart& root, const TVLPartSelection& selection,
                          bool extend, const TQRPoint& anchor);

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

private:
    uint8 fExtend;
    TQRCountedPtr<TGWLeafPart> fRoot;
    TVLPartSelection fPressSelection;
    TVLPartSelection fNewSelection;
    TQRCountedPtr<TVLWindowPartEditorInterface> fEditor;
};

class TVLPartResizeTracker final : public TGWTracker {
public:
    // The frame is the clicked part's root rectangle; the handle is its dragged corner. The
    // parts' edge bindings are suspended while the tracker lives.
    TVLPartResizeTracker(TVLWindowPartEditorInterface& editor, const TVLPartSelection& selection, int32 handle,
                         const TQRPoint& anchor, const TQRRect& frame);
    ~TVLPartResizeTracker() override;

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

    const TQRArray<TQRRect>& GetCurrentRects() const noexcept { return fCurrent; }

private:
    // A step that leaves the holding window or any part too small is refused.
    bool Accepts(int32 dw, int32 dh, const TQRArray<TQRRect>& grown) const;
    void ResizeTo(const TQRPoint& current);

    TVLPartSelection fSelection;
    int32 fHandle;
    TQRCountedPtr<TVLWindowPartEditorInterface> fEditor;
    TQRRect fFrame;
    TQRRect fPreviousFrame;
    TQRArray<TQRRect> fCurrent;
    TQRArray<TQRRect> fStart;
};
