// The desktop host's choice of SDL video driver. With no display (an SSH session, a container, a
// server) SDL falls back on drivers that open no visible window (offscreen, dummy): the game would
// run unseen until killed. The host refuses them unless the user asked for one by name
// (SDL_VIDEODRIVER), and says in one line what to do instead.
#pragma once

#include <string>
#include <string_view>

namespace host {

// True for the drivers that draw where nobody can see it.
bool showsNothing(std::string_view driver);

// The line that refuses `driver` ("" when it is fine): `requested` is the driver the user named
// (the SDL_VIDEODRIVER hint or variable), null or empty when none.
std::string refuseVideoDriver(std::string_view driver, const char* requested);

// Starts SDL's video, holding back what the display libraries print while SDL looks for a display.
// False, with one line on stderr, when it cannot start or lands on a driver that shows nothing the
// user did not ask for. `requested` as above.
bool openVideo(const char* requested);

}  // namespace host
