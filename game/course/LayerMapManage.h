// The course of one run: stacks randomly chosen chunks above each other ahead of the hero (the kind
// by the difficulty stage), creates the chunks' pickups and obstacles in bands of 480 points as each
// band comes into view, removes them once they are three bands below, tiles the bamboo walls, and
// raises the stage, calling what its owner handed it (setOnLevel) to announce each new level.
//
// The run controller adds it at its layer's origin, so its coordinates are course coordinates (y up
// from the start of the course), and the hero its owner hands it (setHero) is its sibling: the
// hero's eye height, read every frame, drives everything. All thirty chunks are read once, at creation;
// afterwards stacking a chunk only copies its records. Chunk choice draws from the clock and random seam.
//
// Trace: "chunk" {kind, index, base, top} each time a chunk is stacked, "band" {band, created,
// removed} each time a band is populated.
#pragma once

#include <array>
#include <functional>
#include <utility>

#include "engine/base/RefVector.h"
#include "engine/scene/Scene.h"
#include "game/app/GameAssets.h"
#include "game/course/LayerMap.h"
#include "game/course/ObjType.h"

namespace eng {
class Sprite;
}

class ObjHero;

class LayerMapManage : public eng::Layer {
public:
    static constexpr int kKinds = game_assets::kChunkKinds;             // a, b, c
    static constexpr int kChunksPerKind = game_assets::kChunksPerKind;  // files 1..10
    static constexpr float kBandHeight = 480;
    static constexpr float kScreenHeight = 960;
    static constexpr float kCourseStart = 1920;  // the first chunk is stacked here
    static LayerMapManage* create();
    bool init() override;
    // Called with the number of each new level as the stage rises (the run shows its banner).
    void setOnLevel(std::function<void(int)> onLevel) { onLevel_ = std::move(onLevel); }
    // The hero whose eye height drives the course (non-owning; its owner hands it in). Without
    // one the course stands still.
    void setHero(ObjHero* hero) { hero_ = hero; }

    void initData();
    void initView();
    // Stacks chunk `index` of `kind` at the base height.
    void LoadWaitObjType(int kind, int index);
    // Chooses the next chunk by the current stage's shares and stacks it.
    void randMapLoad();
    // Raises the stage when the eye height has passed its end (at most one step a call).
    void judgeDiffLev(float eye);
    // Creates the objects of band b (course heights 480 b ≤ y < 480 b + 480).
    void LoadObj(int band);
    // Removes the objects created for band b (nothing for b < 0).
    void removeObjects(int band);
    void LoadBamboo();
    // Places the bamboo pair of segment n (960 n to 960 n + 960) along both walls.
    void changeBanboo(int segment);
    void update(float dt) override;

    // The chunk kind a draw r (0..99) gives in a stage: a below A, b below A + B, c for the rest.
    static int chooseKind(int level, long r);

    // ---- state, for the run and for tests
    // The chunk of a kind and index (null when its file could not be read).
    LayerMap* getChunk(int kind, int index) const;
    const eng::RefVector<ObjType>& getWaiting() const { return waiting; }
    // The live objects of band b (the list b mod 4).
    const eng::RefVector<eng::Node>& getLive(int band) const;
    float getBaseHeight() const { return baseHeight; }
    float getTopHeight() const { return topHeight; }
    int getNextBand() const { return nextBand; }
    int getBambooSegment() const { return bambooSegment; }
    // The level last announced, minus one.
    int getLevelCounter() const { return levelCounter; }
    // The bamboo pair used for segments n with n mod 3 = i (either may be null without the image).
    std::pair<eng::Sprite*, eng::Sprite*> getBambooPair(int i) const {
        return bamboo[static_cast<std::size_t>((i % 3 + 3) % 3)];
    }

    LayerMapManage() = default;

private:
    void announceLevel(int level);

    std::array<std::array<eng::RefPtr<LayerMap>, kChunksPerKind>, kKinds> pools;
    std::array<eng::RefVector<eng::Node>, 4> live;
    eng::RefVector<ObjType> waiting;
    std::array<std::pair<eng::Sprite*, eng::Sprite*>, 3> bamboo{};  // children
    float baseHeight = 0;
    float topHeight = 0;
    int nextBand = 0;
    int bambooSegment = 0;
    int levelCounter = 0;
    std::function<void(int)> onLevel_;
    ObjHero* hero_ = nullptr;  // sibling, not owned
};
