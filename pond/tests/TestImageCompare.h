// Picture comparisons of the pond's tests: how many pixels two pictures of one size disagree on, and
// how many pixels a drawing covered on its canvas.
#pragma once

#include "TestDevice.h"

#include <cstdlib>

// Pixels whose colour differs by more than a little (the sum of the channels' differences).
inline size_t CountChangedPixels(const CTestImage& a, const CTestImage& b, int tolerance = 24)
{
    size_t changed = 0;
    for (size_t i = 0; i < a.Pixels.size() && i < b.Pixels.size(); ++i)
    {
        int distance = 0;
        for (const int shift : {16, 8, 0})
            distance += std::abs(int((a.Pixels[i] >> shift) & 0xFF) - int((b.Pixels[i] >> shift) & 0xFF));
        changed += distance > tolerance ? 1 : 0;
    }
    return changed;
}

// Pixels whose colour is not the canvas colour (alpha ignored).
inline size_t CountCoveredPixels(const CTestImage& image, uint32_t canvas)
{
    size_t covered = 0;
    for (const uint32_t pixel : image.Pixels)
        covered += (pixel & 0xFFFFFF) != (canvas & 0xFFFFFF) ? 1 : 0;
    return covered;
}
