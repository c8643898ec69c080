// A plain SDL program drawing what a run frame draws, for comparing the game window's processor
// time with (scripts/measure-cpu --plain): a 540 x 960 window with SDL's default renderer, 60 frames
// a second paced by sleeping until each is due (as the game's window is), each frame the two
// backdrop planes (each twice, scrolling), both bamboo walls, 36 sprites (obstacles, fruit and the
// hero) and a HUD strip (a blended bar, its frame and icons), with no logic at all.
//   plain_window ASSETS_DIR SECONDS
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

SDL_Texture* load(SDL_Renderer* r, const std::string& assets, const char* file) {
    SDL_Texture* t = IMG_LoadTexture(r, (assets + "/" + file).c_str());
    if (!t) std::fprintf(stderr, "plain_window: %s/%s: %s\n", assets.c_str(), file, IMG_GetError());
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: plain_window ASSETS_DIR SECONDS\n");
        return 2;
    }
    const std::string assets = argv[1];
    const double seconds = std::atof(argv[2]);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "plain_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Plain SDL", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, 0);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!r) {
        std::fprintf(stderr, "plain_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Texture* back = load(r, assets, "bg/m1_bk.png");
    SDL_Texture* front = load(r, assets, "bg/m1_bk2.png");
    SDL_Texture* wall = load(r, assets, "bg/m1.png");
    SDL_Texture* rock = load(r, assets, "zhudang/zd01.png");
    SDL_Texture* fruit = load(r, assets, "fruit/dj0/dj00.png");
    SDL_Texture* hero = load(r, assets, "hero/renzhe0.png");
    SDL_Texture* bar = load(r, assets, "bar/wb0.png");
    SDL_Texture* icon = load(r, assets, "bar/wb2.png");
    if (!back || !front || !wall || !rock || !fruit || !hero || !bar || !icon) return 1;
    for (SDL_Texture* t : {front, wall, rock, fruit, hero, bar, icon})
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);

    const Uint64 hz = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    const Uint64 frameTicks = hz / 60;
    Uint64 due = start;
    for (long frame = 0;; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) frame = -1;
        if (frame < 0 || double(SDL_GetPerformanceCounter() - start) / double(hz) >= seconds) break;
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        // The planes scroll down at different speeds, each drawn twice to tile the screen.
        for (auto [tex, speed] : {std::pair{back, 1}, std::pair{front, 3}}) {
            int y = int((frame * speed) % 960);
            SDL_Rect a{0, y - 960, 540, 960}, b{0, y, 540, 960};
            SDL_RenderCopy(r, tex, nullptr, &a);
            SDL_RenderCopy(r, tex, nullptr, &b);
        }
        SDL_Rect left{0, 0, 48, 960}, right{492, 0, 48, 960};
        SDL_RenderCopyEx(r, wall, nullptr, &left, 0, nullptr, SDL_FLIP_HORIZONTAL);
        SDL_RenderCopy(r, wall, nullptr, &right);
        for (int i = 0; i < 36; ++i) {
            const int x = 60 + (i * 97) % 400, y = int((i * 131 + frame * 3) % 1000) - 40;
            if (i % 3 == 0) {
                SDL_Rect d{x, y, 60, 44};
                SDL_RenderCopy(r, rock, nullptr, &d);
            } else {
                SDL_Rect s{(i % 4) * 64, 0, 64, 64}, d{x, y, 48, 48};
                SDL_RenderCopyEx(r, fruit, &s, &d, double(frame % 360), nullptr, SDL_FLIP_NONE);
            }
        }
        SDL_Rect heroSrc{0, 0, 128, 128}, heroAt{206, 600, 128, 128};
        SDL_RenderCopy(r, hero, &heroSrc, &heroAt);
        // The HUD strip: a dimmed band, the bar's frame and two icons.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 110);
        SDL_Rect strip{0, 0, 540, 64};
        SDL_RenderFillRect(r, &strip);
        SDL_Rect barAt{160, 8, 220, 48};
        SDL_RenderCopy(r, bar, nullptr, &barAt);
        for (int i = 0; i < 2; ++i) {
            SDL_Rect at{12 + i * 56, 10, 44, 44};
            SDL_RenderCopy(r, icon, nullptr, &at);
        }
        SDL_RenderPresent(r);
        // Asleep until the next frame is due; a late frame is not made up.
        due += frameTicks;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (due > now)
            SDL_Delay(Uint32((due - now) * 1000 / hz));
        else
            due = now;
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
