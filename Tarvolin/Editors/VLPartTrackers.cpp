/*
 * Runs two mouse drags in the part editor, both applied live while the mouse moves. The marquee
 * turns anchor and mouse point into a rectangle in the root part's coordinates, collects the parts
 * there and sets the editor's selection anew at each changed move. The resize keeps a rectangle
 * per selected part, grows them step by step from the last accepted step, and posts one command at
 * the end phase if a rectangle differs from its start. Edge bindings are suspended from
 * construction to destruction of the resize tracker.
 */
#include "VLPartTrackers.h"

#include "GWBaseWindow.h"
#include "GWNodePart.h"
#include "VLPartEditingCommands.h"
#include "VLWindowPartEditor.h"

#include <algorithm>

namespace {

// A window holding the parts is never made smaller than this, and no part than 1.
constexpr int32 kSmallestWindow = 6;
constexpr int32 kSmallestPart = 1;

// The nearest window at or above the part; the editor's own window for a tree without one.
TGWBaseWindow* HoldingWindow(TGWLeafPart* part)
{
    for (; part; part = part->GetParent())
        if (auto* window = dynamic_cast<TGWBaseWindow*>(part))
            return window;
    // Null when neither the part nor an ancestor is a window; Accepts then checks the sizes of the
    // parts alone.
    return nullptr;
}

// Keeps the selection's order, in which the constructor also filled fCurrent, so part i belongs to
// rectangle i.
void SelectionParts(const TVLPartSelection& selection, TQRPtrArray<TGWLeafPart>& out)
{
    for (uint32 i = 0; i < selection.GetCount(); ++i)
        VLAppend(out, TQRCountedPtr<TGWLeafPart>(selection.At(i).GetPart()));
}

} // namespace

// ---- Marquee -----------------------------------------------------------------------------------

TVLPartMarqueeTracker::TVLPartMarqueeTracker(TVLWindowPartEditorInterface& editor, TGWLeafPart& root,
                                             const TVLPartSelection& selection, bool extend, const TQRPoint& anchor)
    : TGWTracker(kVLCmdMarqueeTracker, &editor, false, false, nullptr, nullptr, nullptr, anchor, false),
      fExtend(extend ? 1 : 0),
      fRoot(&root),
      fPressSelection(selection),
      fEditor(&editor)
{
}

// Returns this to go on tracking and null at the end phase. Nothing is left to commit then, since
// each changed move has already set the selection; only the marquee is taken away.
TGWCommand* TVLPartMarqueeTracker::TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint&, TQRPoint& current,
                                              bool changed)
{
    TVLWindowPartEditorInterface& editor = *fEditor.Get();
    if (phase == kGWTrackEnd) {
        editor.SetMarquee(kQRInvertedRect);
        return nullptr;
    }
    if (phase != kGWTrackMove || !changed)
        return this;
    TQRRect rect = {std::min(anchor.x, current.x), std::min(anchor.y, current.y), std::max(anchor.x, current.x),
                    std::max(anchor.y, current.y)};
    // The conversions work in place, from screen through editor and root coordinates to those of
    // fRoot, which CollectPartsInRect is given.
    editor.ScreenToLocalRect(rect);
    editor.LocalToRootRect(rect);
    fRoot->RootToLocalRect(rect);
    TQRPtrArray<TGWLeafPart> collected;
    TVLWindowPartEditorInterface::CollectPartsInRect(*fRoot.Get(), rect, collected);
    // Toggles against the selection at the press, not the one set by the last move, so a part the
    // marquee leaves again gets its first state back. With A and B selected at the press and B and
    // C collected, B is removed and A appended, giving C and A.
    if (fExtend) {
        for (uint32 i = 0; i < fPressSelection.GetCount(); ++i) {
            TGWLeafPart* part = fPressSelection.At(i).GetPart();
            uint32 at = 0;
            while (at < collected.GetCount() && collected[at].Get() != part)
                ++at;
            if (at < collected.GetCount())
                collected.RemoveRange(at, 1);
            else
                VLAppend(collected, TQRCountedPtr<TGWLeafPart>(part));
        }
    }
    fNewSelection.Clear();
    for (uint32 i = 0; i < collected.GetCount(); ++i)
        fNewSelection.Add(collected[i].Get());
    editor.SetSelection(fNewSelection);
    // The rectangle is now in fRoot's coordinates and goes back to the editor's for drawing.
    fRoot->LocalToRootRect(rect);
    editor.RootToLocalRect(rect);
    editor.SetMarquee(rect);
    editor.InvalidateRectUpward(kQRInvertedRect);
    return this;
}

// ---- Resize ------------------------------------------------------------------------------------

TVLPartResizeTracker::TVLPartResizeTracker(TVLWindowPartEditorInterface& editor, const TVLPartSelection& selection,
                                           int32 handle, const TQRPoint& anchor, const TQRRect& frame)
    : TGWTracker(kVLCmdResizeTracker, &editor, false, false, nullptr, nullptr, nullptr, anchor, false),
      fSelection(selection),
      fHandle(handle),
      fEditor(&editor),
      fFrame(frame),
      fPreviousFrame(frame)
{
    // The rectangles are measured before the bindings are suspended. fStart keeps them unchanged
    // for the comparison and the undo at the end; fCurrent moves on with each accepted step.
    for (uint32 i = 0; i < fSelection.GetCount(); ++i) {
        TQRRect r;
        fSelection.At(i).GetPart()->GetBoundsInRoot(r);
        VLAppend(fCurrent, r);
    }
    VLAssignRectList(fStart, fCurrent);
    fSelection.SuspendConstraints();
}

TVLPartResizeTracker::~TVLPartResizeTracker()
{
    fSelection.RestoreConstraints();
}

// Checks the grown rectangles before anything is applied, so a refused step leaves parts and
// fCurrent untouched. The window test adds the step to its present size: at 100 wide, a dw of -94
// leaves 6 and passes, -95 is refused.
bool TVLPartResizeTracker::Accepts(int32 dw, int32 dh, const TQRArray<TQRRect>& grown) const
{
    for (uint32 i = 0; i < grown.GetCount(); ++i)
        if (grown[i].Width() < kSmallestPart || grown[i].Height() < kSmallestPart)
            return false;
    TGWBaseWindow* window = fSelection.IsEmpty() ? nullptr : HoldingWindow(fSelection.FirstPart());
    if (!window)
        return true;
    TQRRect content;
    window->GetFrameRect(content);
    return content.Width() + dw >= kSmallestWindow && content.Height() + dh >= kSmallestWindow;
}

void TVLPartResizeTracker::ResizeTo(const TQRPoint& current)
{
    TVLWindowPartEditorInterface& editor = *fEditor.Get();
    TQRPoint point = current;
    editor.ScreenToLocalPoint(point);
    editor.LocalToRootPoint(point);
    // The handle picks one vertical and one horizontal edge to follow the mouse; the opposite
    // edges stay.
    if (fHandle == kVLHandleTopLeft || fHandle == kVLHandleBottomLeft)
        fFrame.left = point.x;
    else
        fFrame.right = point.x;
    if (fHandle == kVLHandleTopLeft || fHandle == kVLHandleTopRight)
        fFrame.top = point.y;
    else
        fFrame.bottom = point.y;
    // The step is a change of size, not of position: a right edge going from 100 to 110 gives dw
    // 10, and so does a left edge going from 20 to 10.
    const int32 dw = fFrame.Width() - fPreviousFrame.Width();
    const int32 dh = fFrame.Height() - fPreviousFrame.Height();
    TQRArray<TQRRect> grown;
    VLAssignRectList(grown, fCurrent);
    VLGrowRectsByHandle(grown, fHandle, dw, dh);
    if (!Accepts(dw, dh, grown)) {
        // Back to the last accepted frame, so that the next move is measured from where the parts
        // really are.
        fFrame = fPreviousFrame;
        return;
    }
    VLAssignRectList(fCurrent, grown);
    // Invalidated on both sides of the change: first where the frames were, then where they are
    // now.
    fSelection.InvalidateFrames();
    TQRPtrArray<TGWLeafPart> parts;
    SelectionParts(fSelection, parts);
    VLApplyRootRects(parts, fCurrent);
    fSelection.InvalidateFrames();
    fPreviousFrame = fFrame;
    editor.InvalidateRectUpward(kQRInvertedRect);
    editor.UpdatePartEditorWindow();
}

TGWCommand* TVLPartResizeTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool changed)
{
    if (phase == kGWTrackMove && changed)
        ResizeTo(current);
    if (phase != kGWTrackEnd)
        return this;
    // Compares with the start, so a drag that comes back to its first size posts no command. The
    // parts already have their new bounds here, which is why the old rectangles are handed to the
    // command separately.
    bool resized = false;
    for (uint32 i = 0; i < fCurrent.GetCount(); ++i)
        resized = resized || fCurrent[i] != fStart[i];
    if (resized) {
        auto command = std::make_unique<TVLResizePartsCommand>(*fEditor.Get(), fSelection, fCurrent);
        command->SetOldRects(fStart);
        fEditor->PostEditCommand(std::move(command));
    }
    return nullptr;
}
