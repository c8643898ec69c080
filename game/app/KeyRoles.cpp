/*
 * Looks up a button by layout file and tag in a fixed table and sets its key roles on the widget.
 */
#include "game/app/KeyRoles.h"

#include <string_view>

#include "engine/ui/Widget.h"
#include "game/app/GameAssets.h"

namespace key_roles {

namespace {

using W = eng::ui::Widget;
using namespace game_assets::tags;

struct Role {
    const char* file;
    int tag;
    unsigned roles;
};

// The pause panel's continue has both roles, so the Pause command opens the panel and also closes
// it.
constexpr Role kRoles[] = {
    {game_assets::kMenuScene, Menu::kPlay, W::kMainButton},
    {game_assets::kHudLayout, Hud::kPause, W::kPauseButton},
    {game_assets::kPauseLayout, Pause::kContinue, W::kMainButton | W::kPauseButton},
    {game_assets::kBackKeyLayout, BackKey::kContinue, W::kMainButton},
    {game_assets::kHelpLayout, Help::kClose, W::kMainButton},        // got it
    {game_assets::kFailureLayout, Failure::kClose, W::kMainButton},  // on to the results
    {game_assets::kResultsLayout, Results::kAgain, W::kMainButton},
};

}  // namespace

// File and tag must both match, and names are compared by their text. A button not in the table is
// left untouched.
void mark(eng::ui::Widget* widget, const std::string& file, int tag) {
    if (!widget) return;
    for (const Role& r : kRoles)
        if (r.tag == tag && file == std::string_view(r.file)) widget->setKeyRoles(r.roles);
}

}  // namespace key_roles
