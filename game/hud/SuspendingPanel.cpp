#include "game/hud/SuspendingPanel.h"

#include "engine/director/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "game/objects/ObjIds.h"
#include "game/toolkit/NodeTool.h"
#include "game/toolkit/PanelTool.h"

namespace {
const eng::Color4B kDim{0, 0, 0, 100};
}  // namespace

eng::Scene* SuspendingPanel::snapshot() const {
    const eng::Size visible = eng::Director::get().getVisibleSize();
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    auto* picture =
        eng::RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height));
    if (picture) {
        // The picture shows the run without its combo and level banners: a banner frozen in
        // mid-slide behind the panel would read as stuck. They slide on once the run resumes.
        eng::Node* run = links_.hud->getParent();
        std::vector<eng::Node*> hidden;
        for (eng::Node* child : run->getChildren())
            if (child->getTag() == NodeTag::kBanner && child->isVisible()) hidden.push_back(child);
        for (eng::Node* banner : hidden) banner->setVisible(false);
        picture->render(run, {0, 0, 0, 255});
        for (eng::Node* banner : hidden) banner->setVisible(true);
    }
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    if (picture) {
        if (eng::Sprite* sprite = eng::Sprite::createWithTexture(picture->getTexture())) {
            sprite->setPosition(visible.width / 2, visible.height / 2);
            layer->addChild(sprite);
        }
    }
    scene->addChild(eng::LayerColor::create(kDim, visible.width, visible.height));
    return scene;
}

void SuspendingPanel::open(const char* layout, int z, int continueTag, int menuTag, const char* name) {
    // One snapshot at a time, none once the scene is on its way out or while a fade runs.
    if (isOpen() || (links_.mayOpen && !links_.mayOpen()) || eng::Director::get().isInTransition()) return;
    // The picture first, so that it shows the run without the panel.
    eng::Scene* two = snapshot();
    if (!two) return;
    if (eng::ui::Widget* panel = PanelTool::loadCentred(layout, links_.hud)) {
        NodeTool::scaleSize(panel);
        two->addChild(panel, z);
        PanelTool::attachButton(panel, continueTag, layout, [this, name](int) { resume(name); });
        PanelTool::attachButton(panel, menuTag, layout, [this, name](int) {
            resume(name);
            if (links_.toMenu) links_.toMenu();
        });
    }
    snapshot_ = two;
    PanelTool::tracePanel(name, true);
    eng::Director::get().pushScene(two);
}

void SuspendingPanel::resume(const char* name) {
    if (!isOpen()) return;
    eng::RefPtr<eng::Scene> shown = std::move(snapshot_);
    snapshot_ = nullptr;
    PanelTool::tracePanel(name, false);
    if (eng::Director::get().getRunningScene() == shown.get()) eng::Director::get().popScene();
}
