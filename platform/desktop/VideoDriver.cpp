/*
 * Starts SDL's video subsystem first and judges the driver afterwards, because SDL's choice is
 * known only once it has started. openVideo hands the chosen name to refuseVideoDriver, whose
 * empty answer means success.
 */
#include "platform/desktop/VideoDriver.h"

#include <SDL.h>

#include <cstdio>

#include "engine/base/CaughtStderr.h"

namespace host {

namespace {
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (SDL_tolower(static_cast<unsigned char>(a[i])) != SDL_tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

bool showsNothing(std::string_view driver) {
    return sameName(driver, "offscreen") || sameName(driver, "dummy");
}

std::string refuseVideoDriver(std::string_view driver, const char* requested) {
    // A non-empty request is enough to pass: it is not compared with `driver`.
    if (!showsNothing(driver) || (requested && *requested)) return "";
    return "bamboo-climb: no display to show the game on (SDL found only its \"" + std::string(driver) +
           "\" video driver): run it where there is a display, or with --headless and --screenshot "
           "F:shot.png to see its frames";
}

bool openVideo(const char* requested) {
    // The desktop host passes SDL_GetHint's pointer, which SDL owns, so the text is copied before
    // SDL runs.
    const std::string asked = requested ? requested : "";
    eng::CaughtStderr chatter;
    const int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
    chatter.finish();
    if (rc != 0) {
        std::fprintf(stderr, "bamboo-climb: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    // A null name becomes "", which matches neither refused driver and so passes.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string refusal = refuseVideoDriver(driver ? driver : "", asked.c_str());
    if (refusal.empty()) return true;
    std::fprintf(stderr, "%s\n", refusal.c_str());
    // Video is still started here; the DesktopBackend destructor shuts it down.
    return false;
}

}  // namespace host
