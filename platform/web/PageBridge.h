// What the web host tells the page it runs in (index.html, page.js). Each call is a function of the
// page's `bcPage` object; a page without it (or without the function) ignores the call.
#pragma once

#include <string>

namespace host::web::page {

// The page asked for the game's trace (its address has ?trace).
bool traceWanted();
// The later pack's files (a run's images, the chunks, the sounds) are in /assets already; else the
// page calls bc_web_later_assets once they are.
bool laterAssetsMounted();
// One trace event as its JSON text, the same line the desktop trace file gets.
void trace(const std::string& json);
// A write to the save store was committed: copy the store to the browser's storage.
void syncSaves();
// The game asks to leave (the host activity's callGameExit): the page asks the player.
void askExit();
// The running scene changed to the one of this name (its game class, or its kind): the page shows
// what belongs over it (the hint to turn a phone held sideways, over the menu).
void scene(const std::string& name);
// A panel was shown or hidden (the trace's panel event, for a page that did not ask for the
// trace): the page shows its fullscreen switch with the settings.
void panel(const std::string& name, bool shown);
// The game has started: the page hides its loading text.
void started();
// The game could not start: the page shows the reason.
void failed(const std::string& why);

}  // namespace host::web::page
