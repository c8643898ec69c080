#include "game/app/KeyRoles.h"

#include <string_view>

#include "engine/ui/Widget.h"
#include "game/app/GameAssets.h"
#include "game/hud/LayerData.h"
#include "game/hud/LayerTotal.h"

namespace key_roles {

namespace {

using W = eng::ui::Widget;

struct Role {
    const char* file;
    int tag;
    unsigned roles;
};

constexpr Role kRoles[] = {
    {game_assets::kMenuScene, 3, W::kMainButton},                            // play
    {game_assets::kHudLayout, LayerData::Tag::kPause, W::kPauseButton},      // pause
    {game_assets::kPauseLayout, 471, W::kMainButton | W::kPauseButton},      // continue
    {game_assets::kBackKeyLayout, 706, W::kMainButton},                      // continue
    {game_assets::kHelpLayout, 606, W::kMainButton},                         // got it
    {game_assets::kFailureLayout, 599, W::kMainButton},                      // to the results
    {game_assets::kResultsLayout, LayerTotal::Tag::kAgain, W::kMainButton},  // play again
};

}  // namespace

void mark(eng::ui::Widget* widget, const std::string& file, int tag) {
    if (!widget) return;
    for (const Role& r : kRoles)
        if (r.tag == tag && file == std::string_view(r.file)) widget->setKeyRoles(r.roles);
}

}  // namespace key_roles
