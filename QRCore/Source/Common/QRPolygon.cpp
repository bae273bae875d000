/*
 * Keeps a polygon as one block, a header with size and bounds followed by the points, and updates
 * the bounds as points are added. The room is fixed at construction.
 */
#include "QRPolygon.h"

#include "QRMemMgr.h"

#include <algorithm>

TQRPolygon::TQRPolygon(uint16 room) : fRoom(room)
{
    // 8000 points make the 64,020-byte block.
    fBlock = static_cast<THeader*>(QRMemMgr::Allocate(sizeof(THeader) + sizeof(TQRPoint) * room));
    *fBlock = {kEmptySize, 0, 0, 0, 0};
}

TQRPolygon::~TQRPolygon()
{
    QRMemMgr::Free(fBlock);
}

void TQRPolygon::GetBounds(TQRRect& out) const noexcept
{
    out.Set(fBlock->left, fBlock->top, fBlock->right, fBlock->bottom);
}

void TQRPolygon::MoveTo(int32 x, int32 y) noexcept
{
    // Resetting the size drops all earlier points, so a polygon holds a single outline.
    fBlock->size = kEmptySize;
    LineTo(x, y);
}

void TQRPolygon::LineTo(int32 x, int32 y) noexcept
{
    int32 count = CountPoints();
    // Points beyond the room are dropped silently and leave the bounds alone.
    if (count >= fRoom)
        return;
    Points()[count] = {x, y};
    // The size grows by 4 for each point, although a point takes 8 bytes in the block.
    fBlock->size += 4;
    // The first point sets the bounds, so that they never take in the origin by accident.
    if (count == 0) {
        *fBlock = {fBlock->size, y, x, y, x};
        return;
    }
    fBlock->top = std::min(fBlock->top, y);
    fBlock->left = std::min(fBlock->left, x);
    fBlock->bottom = std::max(fBlock->bottom, y);
    fBlock->right = std::max(fBlock->right, x);
}

void TQRPolygon::Offset(int32 dx, int32 dy) noexcept
{
    TQRPoint* points = Points();
    for (int32 i = 0, count = CountPoints(); i < count; ++i)
        points[i] = {QRWrapAdd(points[i].x, dx), QRWrapAdd(points[i].y, dy)};
    fBlock->left = QRWrapAdd(fBlock->left, dx);
    fBlock->right = QRWrapAdd(fBlock->right, dx);
    fBlock->top = QRWrapAdd(fBlock->top, dy);
    fBlock->bottom = QRWrapAdd(fBlock->bottom, dy);
}
