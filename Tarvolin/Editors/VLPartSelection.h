// The visual editor's selection: the parts of the edited tree that the commands act on, in the
// order they were added, each with the frame and the four corner handles drawn over it.
#pragma once

#include "GWEdgeBinding.h"
#include "GWLeafPart.h"
#include "QRArray.h"
#include "QRCountedPtr.h"
#include "QRException.h"
#include "QRRect.h"

#include <memory>
#include <utility>

class TQRPort;

// Appends to a list that grows as it needs; 0x80010002 when it cannot.
template <class T, class U>
void VLAppend(TQRArray<T>& list, U&& value)
{
    if (list.GrowthAmount() == 0)
        list.SetGrowth(8);
    if (!list.Append(std::forward<U>(value)))
        QRThrow(kQRErrNoMemory);
}

// Side of a corner handle, in pixels.
constexpr int32 kVLHandleSize = 4;
// Corner handles: what HitCornerHandle answers and what the resize trackers drag.
constexpr int32 kVLHandleNone = -1;
constexpr int32 kVLHandleTopLeft = 0;
constexpr int32 kVLHandleTopRight = 1;
constexpr int32 kVLHandleBottomLeft = 2;
constexpr int32 kVLHandleBottomRight = 3;

// One selected part. Copies share the part and own copies of the saved binding.
class TVLSelectionEntry {
public:
    TVLSelectionEntry() = default;
    TVLSelectionEntry(TGWLeafPart* part, bool nested);
    TVLSelectionEntry(const TVLSelectionEntry& other);
    TVLSelectionEntry& operator=(const TVLSelectionEntry& other);
    TVLSelectionEntry(TVLSelectionEntry&& other) noexcept = default;
    TVLSelectionEntry& operator=(TVLSelectionEntry&& other) noexcept = default;
    // The frame is invalidated as the entry goes.
    ~TVLSelectionEntry();

    TGWLeafPart* GetPart() const noexcept { return fPart.Get(); }
    bool IsNested() const noexcept { return fNested != 0; }
    void SetNested(bool nested) noexcept { fNested = nested ? 1 : 0; }
    uint8 GetFlag() const noexcept { return fFlag; }
    void SetFlag(uint8 flag) noexcept { fFlag = flag; }
    const TGWEdgeBinding* GetSavedBinding() const noexcept { return fSavedBinding.get(); }

    // Clears the part's edge binding for a change of bounds, keeping it here; nothing when it
    // is clear already.
    void SaveConstraints();
    // Gives a kept binding back to the part.
    void RestoreConstraints();

    // The frame and the handles in the part's own coordinates, when they meet the update
    // rectangle (in the port's coordinates).
    void DrawFrame(TQRPort& port, const TQRRect& update) const;
    // The eight pieces of the frame; nothing for a part outside any window.
    void InvalidateFrame() const;
    // The handle under the point (root coordinates), kVLHandleNone when none.
    int32 HitCornerHandle(const TQRPoint& point) const;

private:
    TQRCountedPtr<TGWLeafPart> fPart;
    std::unique_ptr<TGWEdgeBinding> fSavedBinding;
    uint8 fFlag = 0;
    uint8 fNested = 0;
};

// The handle squares of a frame, in the order of the handle numbers.
void VLHandleRects(const TQRRect& frame, TQRRect (&out)[4]);
// The handle of the frame under the point, kVLHandleNone when none; right and bottom edges
// are outside each square.
int32 VLHitHandle(const TQRRect& frame, const TQRPoint& point);

class TVLPartSelection {
public:
    using TEntries = TQRArray<TVLSelectionEntry>;

    TVLPartSelection() = default;
    TVLPartSelection(const TVLPartSelection& other);
    TVLPartSelection& operator=(const TVLPartSelection& other);

    uint32 GetCount() const noexcept { return fEntries.GetCount(); }
    bool IsEmpty() const noexcept { return fEntries.GetCount() == 0; }
    TVLSelectionEntry& At(uint32 index) { return fEntries[index]; }
    const TVLSelectionEntry& At(uint32 index) const { return fEntries[index]; }

    // The index of the part's entry, -1 when the part is not selected.
    int32 Find(const TGWLeafPart* part) const noexcept;
    bool Contains(const TGWLeafPart* part) const noexcept { return Find(part) >= 0; }
    // Appends the part (nested 0) and invalidates its frame; nothing when it is selected.
    void Add(TGWLeafPart* part);
    // Destroys the entry, invalidating its frame.
    void Remove(uint32 index);
    void Clear();
    // An entry is nested exactly when one of the part's ancestors is selected too.
    void UpdateNestedFlags();
    void SuspendConstraints();
    void RestoreConstraints();
    void InvalidateFrames() const;
    // Null when empty.
    TGWLeafPart* FirstPart() const noexcept;
    TGWLeafPart* LastPart() const noexcept;
    // The first selected part (the last with fromLast) whose bounds, in the reference part's
    // coordinates, contain the point; null when none.
    TGWLeafPart* PartAt(TGWLeafPart& reference, const TQRPoint& point, bool fromLast) const;
    // The parts in array order, nested flags computed.
    void FromParts(const TQRPtrArray<TGWLeafPart>& parts);
    void Assign(const TVLPartSelection& other);
    void DrawFrames(TQRPort& port, const TQRRect& update) const;
    // The same parts, in any order.
    bool HasSameParts(const TVLPartSelection& other) const noexcept;

private:
    TEntries fEntries;
};

// The target becomes a copy of the source.
void VLAssignRectList(TQRArray<TQRRect>& target, const TQRArray<TQRRect>& source);
// Every rectangle grows by the drag of the handle; another handle changes nothing.
void VLGrowRectsByHandle(TQRArray<TQRRect>& list, int32 handle, int32 dx, int32 dy);
