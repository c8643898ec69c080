// The engine test card: a few sprites, a colour layer and a running action, so the hosts and their
// options can be exercised without the game's scenes.
#pragma once

#include <memory>

#include "engine/director/Application.h"

namespace host {

std::unique_ptr<eng::Application> createTestCard();

}  // namespace host
