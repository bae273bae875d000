// Images drawn by code for the data file: the larger pictures of the interface, made from
// gradients, bevels and antialiased round shapes, the same bytes on every build.
#pragma once

#include "QRTypes.h"

#include <string>
#include <vector>

// Pixels 0xAARRGGBB, rows from the top; everything starts transparent.
class TRCCanvas {
public:
    TRCCanvas(int32 width, int32 height);

    int32 Width() const noexcept { return fWidth; }
    int32 Height() const noexcept { return fHeight; }
    uint32& At(int32 x, int32 y) { return fPixels[size_t(y) * size_t(fWidth) + size_t(x)]; }
    uint32* Pixels() noexcept { return fPixels.data(); }

    // Opaque fills; rects are clipped to the canvas.
    void Fill(int32 left, int32 top, int32 right, int32 bottom, uint32 color);
    // From the top colour on the first row to the bottom colour on the last.
    void VerticalGradient(int32 left, int32 top, int32 right, int32 bottom, uint32 topColor, uint32 bottomColor);
    // Light top and left edges, dark bottom and right edges, each width pixels deep.
    void Bevel(int32 left, int32 top, int32 right, int32 bottom, int32 width, uint32 light, uint32 dark);
    // Shapes in pixel units (pixel centres at +0.5), painted over what is there with their
    // coverage, sampled 4 x 4 per pixel.
    void RoundRect(double left, double top, double right, double bottom, double radius, uint32 color);
    void Disc(double centreX, double centreY, double radius, uint32 color);
    void Ring(double centreX, double centreY, double outer, double inner, uint32 color);

private:
    template <class Inside>
    void Cover(double left, double top, double right, double bottom, uint32 color, Inside inside);
    void Blend(int32 x, int32 y, uint32 color, int32 coverage);

    int32 fWidth;
    int32 fHeight;
    std::vector<uint32> fPixels;
};

// Draws the named picture at the size; false for a name no generator has.
bool RCGenerateImage(const std::string& name, TRCCanvas& canvas);
// The generators' names, for messages.
std::string RCImageGeneratorNames();
