// The point list that the ports' polygon operations take: a start point and appended points,
// with the point count and the bounding rectangle kept as it grows.
#pragma once

#include "QRRect.h"
#include "QRTypes.h"

class TQRPolygon {
public:
    static constexpr uint16 kDefaultRoom = 8000;

    // Room for the given number of points; the block is allocated once and never grows.
    explicit TQRPolygon(uint16 room = kDefaultRoom);
    TQRPolygon(const TQRPolygon&) = delete;
    TQRPolygon& operator=(const TQRPolygon&) = delete;
    ~TQRPolygon();

    // 10 + 4 per point, as the size word of the stored form counts it.
    int32 GetSize() const noexcept { return fBlock->size; }
    int32 CountPoints() const noexcept { return (fBlock->size - kEmptySize) / 4; }
    uint16 GetRoom() const noexcept { return fRoom; }
    // x, y pairs in the order they were added.
    const TQRPoint* GetPoints() const noexcept { return reinterpret_cast<const TQRPoint*>(fBlock + 1); }
    void GetBounds(TQRRect& out) const noexcept;

    // Starts anew at the point. Without room the polygon stays empty.
    void MoveTo(int32 x, int32 y) noexcept;
    // Appends the point; once the room is used up points are dropped silently.
    void LineTo(int32 x, int32 y) noexcept;
    void Offset(int32 dx, int32 dy) noexcept;

private:
    static constexpr int32 kEmptySize = 10;

    // The stored form: the size word and the bounds as top, left, bottom, right; the points
    // follow in the same block.
    struct THeader {
        int32 size;
        int32 top;
        int32 left;
        int32 bottom;
        int32 right;
    };

    TQRPoint* Points() noexcept { return reinterpret_cast<TQRPoint*>(fBlock + 1); }

    THeader* fBlock;
    uint16 fRoom;
};
