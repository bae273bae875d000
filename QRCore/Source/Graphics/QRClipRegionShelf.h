// Clip regions that ports and the clip savers drop are kept for the next ones they copy: a
// window's update sets, saves and drops one for each part it draws.
#pragma once

#include "QROwnedPtr.h"
#include "QRRegion.h"

// A copy of the region, in a region object dropped before when one is kept.
TQROwnedPtr<TQRRegion> QRCopyClipRegion(const TQRRegion& region);
// Keeps the region object for a later copy, or frees it; null does nothing.
void QRDropClipRegion(TQROwnedPtr<TQRRegion> region) noexcept;
