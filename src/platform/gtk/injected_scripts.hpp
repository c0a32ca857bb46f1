// The scripts the window injects into the page, kept as .js files beside
// this header (scripts/) and embedded into the program at build time as the
// packed front end is (.incbin; CMakeLists.txt writes the assembly). Each is
// a NUL-terminated text.
#pragma once

extern "C" {
// scripts/link_click.js: new-window links go to the system's handler.
extern const char kestrane_script_link_click[];
// scripts/drag_region.js: the title bar moves and maximises the window.
extern const char kestrane_script_drag_region[];
}
