# The libraries of the web build: built for WebAssembly by scripts/web-deps into one folder
# (BC_WEB_DEPS, with include/ and lib/), offered under the target names the desktop build gets from
# pkg-config and CMake packages, so the module lists stay the same. Archives are linked by path:
# the -l forms of some names switch on Emscripten's own ports, which download.
if(NOT BC_WEB_DEPS OR NOT EXISTS "${BC_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "BC_WEB_DEPS must name the folder scripts/web-deps printed")
endif()

# bc_web_target(NAME archive...)
function(bc_web_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} INTERFACE "${BC_WEB_DEPS}/include" "${BC_WEB_DEPS}/include/SDL2")
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${name} INTERFACE "${BC_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
endfunction()

bc_web_target(PkgConfig::SDL2 SDL2_image SDL2)
bc_web_target(PkgConfig::SDL2_TTF SDL2_ttf freetype)
bc_web_target(PkgConfig::SDL2_MIXER SDL2_mixer)
bc_web_target(PkgConfig::SQLITE sqlite3)
bc_web_target(PkgConfig::COMPRESS z zstd)
bc_web_target(nlohmann_json::nlohmann_json)
bc_web_target(pugixml::pugixml pugixml)
bc_web_target(box2d::box2d box2d)
