// The spans of an image the software renderer copies in place of the whole image: rectangles that
// together hold every pixel that is not wholly transparent, found as rows of kSpanRows, each cut
// where a run of wholly transparent columns is at least kSpanGap wide, bands alike one above the
// other joined. None when copying only these would not pay (a small image, one with few
// transparent pixels or too scattered a shape): the image is then copied whole.
#pragma once

#include <SDL.h>

#include <vector>

namespace eng {

// A rectangle of an image (pixels, y down).
struct PixelSpan {
    int x = 0, y = 0, w = 0, h = 0;
};

inline constexpr int kSpanRows = 16, kSpanGap = 24;

// The spans of an RGBA32 image of width × height pixels (empty: copy it whole).
std::vector<PixelSpan> findVisibleSpans(const SDL_Surface* rgba, int width, int height);

}  // namespace eng
