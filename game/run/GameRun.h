// The run controller: the layer of the game scene (z 0) that plays one run. It owns the course and
// the hero, advances the hero each frame and scrolls itself so the hero stays 300 points above the
// bottom of the screen, turns the climb into the distance, decides what each contact with a pickup
// or an obstacle does, runs the coins, the combo, the timed props and the two skills, and shows the
// run's effects and banners.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/app/SceneBase.h"
#include "game/objects/ObjIds.h"

namespace eng {
class Armature;
class Node;
}  // namespace eng

class GameScene;
class LayerMapManage;
class ObjGhost;
class ObjHero;

class GameRun : public LayerBase {
public:
    // Holds a run while the in-run shop is open: the frame work is skipped while it is set.
    static bool isPause;

    static GameRun* create(GameScene* scene);
    bool init() override;
    // What the run tells its scene: a prop started (its time bar shows), the run failed (the
    // failure panel opens). The scene sets them after building its layers.
    void setOnPropStarted(std::function<void(int propId)> onPropStarted) {
        onPropStarted_ = std::move(onPropStarted);
    }
    void setOnFailed(std::function<void()> onFailed) { onFailed_ = std::move(onFailed); }

    virtual int getPathHeight() const { return pathHeight_; }
    virtual void setPathHeight(int v) { pathHeight_ = v; }
    virtual int getCurMoneyNum() const { return curMoneyNum_; }
    virtual void setCurMoneyNum(int v) { curMoneyNum_ = v; }

    void initData();
    void initView();
    void contact();
    void registerTouch();
    void startGame();
    bool isStarted() const { return started_; }
    void update(float dt) override;

    // Distance: eye height × 10 / 960, truncated.
    void undatePathHeigt(float eyeHeight);
    static int distanceAt(float eyeHeight);
    // The lowest hero height at which the distance counts past `distance` (where its mark on the
    // walls stands, and where passing the best plays the new-record effect).
    static float markHeight(int distance);

    // After each frame's updates, contacts and actions (the scene's after-update step): in a frame
    // the run moved (started, not held by the shop) the hero is handed to the replay being
    // recorded and the ghost, when the run races one, shows its next frame.
    void afterFrame();
    ObjGhost* getGhost() const { return ghost_; }
    // The marks of the ranked distances on the walls, best first (two sprites each: left, right).
    const std::vector<eng::Node*>& getMarks() const { return marks_; }
    // The outcome of the hero touching a pickup or an obstacle.
    void collision(eng::Node* fruit);
    void BarrierCollision(eng::Node* barrier);
    void showFailView();

    // ---- props and skills (PropId: 1 double coins, 2 frozen, 3 sprint, 4 fire, 5 shield)
    void setPropTime(int id);
    bool judgePropTime(int id, float dt);
    void RefreshPropTime(float dt);
    void setPropTimeZero(int id);
    bool judgePropSkillTime(int id) const { return propTime_[id] > 0; }
    float getPropTime(int id) const { return propTime_[id]; }
    void castSkill0();
    void castSkill1();

    // ---- money and combo
    void addMoney(int amount);
    void addCombo(int n, bool hit);
    void addComboTime(float dt);
    void setCombo() {}
    int getComboCount() const { return comboCount_; }
    float getComboTime() const { return comboTime_; }
    void judgeNewDate();

    // ---- effects
    void showPropDoubleTx(bool show);
    void showPropFrozenTx(bool show);
    void showPropNewScoreTx(bool show);
    void showGameStartTx(float elapsed);
    void doTxPos(float eyeHeight);
    void releaseComboEffe(int count);
    void showLevel(int level);
    // Hides the combo and level banners and holds their slide while a panel is over the run (they
    // sit above the HUD), and shows them going on where they stood once it has gone.
    void holdBanners(bool hold);
    // Whether the combo and level banners and the full-screen effects (the start, the props', the
    // new record's) are drawn; they play and come and go the same either way. The idle demo draws
    // none: its logo and call to play stand where they show.
    void setEffectsShown(bool shown) { effectsShown_ = shown; }

    ObjHero* getHero() const { return hero_; }
    LayerMapManage* getMapManage() const { return course_; }
    GameScene* getGameScene() const { return scene_; }

private:
    // The marks of the record's ranked distances, taken when the run is built.
    void placeMarks();
    // The best's mark swells once as the hero passes it.
    void passBestMark();
    // A full-screen effect of the "tx" export: created on first use, kept for the run.
    eng::Armature* effect(eng::Armature*& slot, int index);
    // Shows (restarting its animation) or hides one effect; with hidesAtEnd it hides itself when
    // its animation completes.
    void showTx(eng::Armature*& slot, int index, const char* name, bool show, bool hidesAtEnd);
    // A harmful pickup or an obstacle hit under the shield: the shield is used up.
    void useShield();
    void traceFrame() const;
    void traceProp(int id, const char* action) const;
    void traceEffect(const char* name, bool show) const;
    void traceContact(int tag, int classId, const char* outcome) const;

    std::array<float, PropId::kCount> propTime_{};
    bool started_ = false;
    bool bannersHeld_ = false;
    bool effectsShown_ = true;
    int pathHeight_ = 0;
    int curMoneyNum_ = 0;
    eng::Size visibleSize_;
    LayerMapManage* course_ = nullptr;  // child
    ObjHero* hero_ = nullptr;           // child
    ObjGhost* ghost_ = nullptr;         // child, when the run races a recorded one
    std::vector<eng::Node*> marks_;     // the course layer's children
    GameScene* scene_ = nullptr;        // owner, not reached through
    std::function<void(int)> onPropStarted_;
    std::function<void()> onFailed_;
    eng::Armature* doubleTx_ = nullptr;  // children, created on first use
    eng::Armature* frozenTx_ = nullptr;
    eng::Armature* newScoreTx_ = nullptr;
    eng::Armature* startTx_ = nullptr;
    bool newRecordShown_ = false;
    int comboCount_ = 0;
    float comboTime_ = 0;
};
