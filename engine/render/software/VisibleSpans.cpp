#include "engine/render/software/VisibleSpans.h"

#include <algorithm>

namespace eng {

namespace {
// What a copy of some pixels costs against one blended pixel: a call through SDL's renderer and
// blitter is worth about a thousand of them on the software renderer.
constexpr long kCallCost = 1000;
constexpr long kMinSpanPixels = 128 * 128;
}  // namespace

std::vector<PixelSpan> findVisibleSpans(const SDL_Surface* surface, int width, int height) {
    if (!surface || long(width) * height < kMinSpanPixels) return {};
    std::vector<PixelSpan> spans;
    std::vector<std::size_t> open;  // spans that reach the band above, to join alike ones below
    std::vector<bool> seen(std::size_t(width), false);
    long drawn = 0;
    for (int top = 0; top < height; top += kSpanRows) {
        const int rows = std::min(kSpanRows, height - top);
        std::fill(seen.begin(), seen.end(), false);
        for (int y = top; y < top + rows; ++y) {
            const auto* row =
                static_cast<const Uint8*>(surface->pixels) + std::size_t(y) * std::size_t(surface->pitch);
            for (int x = 0; x < width; ++x)
                if (row[x * 4 + 3] != 0) seen[std::size_t(x)] = true;
        }
        std::vector<std::size_t> next;
        int x = 0;
        while (x < width) {
            while (x < width && !seen[std::size_t(x)]) ++x;
            if (x == width) break;
            const int left = x;
            int right = x;  // one past the last seen column
            while (x < width) {
                if (seen[std::size_t(x)]) {
                    right = ++x;
                    continue;
                }
                int gap = x;
                while (gap < width && !seen[std::size_t(gap)]) ++gap;
                if (gap == width || gap - x >= kSpanGap) break;
                x = gap;
            }
            x = right;
            const PixelSpan band{left, top, right - left, rows};
            drawn += long(band.w) * band.h;
            auto alike = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
                return spans[i].x == band.x && spans[i].w == band.w && spans[i].y + spans[i].h == top;
            });
            if (alike != open.end()) {
                spans[*alike].h += rows;
                next.push_back(*alike);
            } else {
                next.push_back(spans.size());
                spans.push_back(band);
            }
        }
        open = std::move(next);
    }
    const long whole = long(width) * height;
    if (drawn + long(spans.size()) * kCallCost < whole - kCallCost) return spans;
    return {};
}

}  // namespace eng
