/*
 * Builds a self-contained scene for checking the engine by eye: its textures are gradients
 * computed in memory, so only the title asks for a font. Launching sets up the director, fills one
 * scene with still and moving sprites, and hands it over to run. Entering the background stops the
 * director's animation and returning starts it again.
 */
#include "platform/common/TestCard.h"

#include <SDL.h>

#include "engine/actions/Action.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/LabelTTF.h"

namespace host {

namespace {

// A w × h texture with a vertical gradient from `top` to `bottom` and a darker border.
eng::Texture* gradient(int w, int h, eng::Color3B top, eng::Color3B bottom, const char* name) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < h; ++y) {
        // Runs from 0 on the top row to 1 on the bottom one; the test avoids dividing by zero for
        // a texture one pixel high.
        float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0;
        // The bytes widen to int before the subtraction, so a falling channel works: from 120 to
        // 40 at t = 0.5 gives 80.
        auto mix = [t](Uint8 a, Uint8 b) { return static_cast<Uint8>(a + (b - a) * t); };
        Uint8 r = mix(top.r, bottom.r), g = mix(top.g, bottom.g), b = mix(top.b, bottom.b);
        for (int x = 0; x < w; ++x) {
            bool edge = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            // The pitch is in bytes and a pixel takes four, and a row may be padded, so the row
            // step comes from the pitch and not from `w`. The border is three pixels wide at half
            // the brightness.
            px[y * (s->pitch / 4) + x] = edge ? SDL_MapRGBA(s->format, r / 2, g / 2, b / 2, 255)
                                              : SDL_MapRGBA(s->format, r, g, b, 255);
        }
    }
    return eng::Texture::createWithSurface(s, name);
}

// Application behind the engine card; applicationDidFinishLaunching does all the building, and no
// per-frame code is needed because actions drive the movement.
class TestCard : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto& d = eng::Director::get();
        // Set first, since the positions below are in these 540 × 960 design points.
        d.setDesignResolution({540, 960});
        d.setClearColor({24, 34, 52, 255});
        auto* scene = eng::Scene::create();

        auto* band = eng::LayerColor::create({40, 70, 60, 255}, 540, 320);
        band->setPosition(0, 0);
        scene->addChild(band, -1);

        // Two bamboo walls, a sprite with each transform the renderer supports, a spinning one.
        auto* wallTex = gradient(48, 960, {120, 190, 90}, {40, 100, 50}, "card/wall");
        // Placed by their centres, the 48-wide walls cover x from 0 to 48 and from 492 to 540,
        // flush with both sides.
        for (float x : {24.0f, 516.0f}) {
            auto* wall = eng::Sprite::createWithTexture(wallTex);
            wall->setPosition(x, 480);
            scene->addChild(wall);
        }
        auto* boxTex = gradient(96, 96, {250, 200, 80}, {220, 90, 40}, "card/box");
        // In order: plain, half size, rotated and flipped, about half opaque, and tinted blue.
        // White is the neutral tint.
        const struct {
            float x, y, scale, rotation;
            bool flip;
            std::uint8_t opacity;
            eng::Color3B tint;
        } boxes[] = {{150, 700, 1, 0, false, 255, {255, 255, 255}},
                     {270, 700, 0.5f, 0, false, 255, {255, 255, 255}},
                     {390, 700, 1, 30, true, 255, {255, 255, 255}},
                     {150, 540, 1, 0, false, 128, {255, 255, 255}},
                     {270, 540, 1, 0, false, 255, {120, 160, 255}}};
        for (const auto& b : boxes) {
            auto* s = eng::Sprite::createWithTexture(boxTex);
            s->setPosition(b.x, b.y);
            s->setScale(b.scale);
            s->setRotation(b.rotation);
            s->setFlippedX(b.flip);
            s->setOpacity(b.opacity);
            s->setColor(b.tint);
            scene->addChild(s);
        }
        auto* spinner = eng::Sprite::createWithTexture(boxTex);
        spinner->setPosition(390, 540);
        spinner->setScale(0.8f);
        // A full turn every two seconds ends at the angle it began with, so the repeat shows no
        // jump.
        spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 360)));
        scene->addChild(spinner);

        auto* climber =
            eng::Sprite::createWithTexture(gradient(40, 56, {240, 240, 250}, {60, 60, 90}, "card/ninja"));
        climber->setPosition(70, 120);
        // The four moves add up to zero: (70, 120) to (70, 300), (470, 300), (470, 120) and back,
        // in four seconds. The sequence runs once.
        climber->runAction(eng::Sequence::create(
            {eng::MoveBy::create(1.5f, {0, 180}), eng::MoveBy::create(0.5f, {400, 0}),
             eng::MoveBy::create(1.5f, {0, -180}), eng::MoveBy::create(0.5f, {-400, 0})}));
        scene->addChild(climber, 5);

        // The card still runs, without its title, if the label cannot be made.
        if (auto* title = eng::LabelTTF::create("Bamboo Climb - engine card", "Arial", 30)) {
            title->setPosition(270, 880);
            scene->addChild(title, 10);
        }
        d.runWithScene(scene);
        return true;
    }
    // runHost watches for this stop to end, then restarts its pacer so the time away is not made
    // up.
    void applicationDidEnterBackground() override { eng::Director::get().stopAnimation(); }
    void applicationWillEnterForeground() override { eng::Director::get().startAnimation(); }
};

}  // namespace

std::unique_ptr<eng::Application> createTestCard() {
    return std::make_unique<TestCard>();
}

}  // namespace host
