// Placing a window: its rectangle in the coordinates it is moved in, a move
// that asks the system for no more work than the change needs, and bringing a
// rectangle back onto the monitors when too little of it would be seen.
#pragma once

#include "hm/ui/monitor_layout.hpp"

#include <windows.h>

#include <cstdint>

namespace hm::ui {

// Screen coordinates, or for a child window (WS_CHILD) its parent's client
// coordinates, as SetWindowPos expects them. A window that cannot be read
// gives the empty rectangle.
RECT window_rect(HWND window);

// Moves and sizes `window` to `rect` (in the coordinates of window_rect; an
// inverted rectangle is taken with its edges swapped). The position or the
// size that does not change is left to the system as it is, and a resized
// window is repainted rather than given its old client bits. The result of
// SetWindowPos.
BOOL move_window(HWND window, RECT rect);

// Moves `rect`, keeping its size, so that at least half of it lies on the
// monitors; when less would be seen it is pulled into the work area of its
// monitor (a rectangle larger than the work area then sits on the work area's
// left and top edges). The window itself is not touched.
void keep_on_screen(RECT& rect);
void keep_on_screen(RECT& rect, const monitor_layout& monitors);

// What add_visible_area adds to during one enumeration of the monitors.
struct visible_area_count {
    const RECT* tested;
    std::uint32_t total_px;  // visible pixels of *tested so far
};

// The EnumDisplayMonitors callback of keep_on_screen: adds the part of the
// tested rectangle that lies on one monitor to the count that `count` (a
// visible_area_count*) points to. Always TRUE, so every monitor is counted.
BOOL CALLBACK add_visible_area(HMONITOR monitor, HDC dc, LPRECT monitor_rect, LPARAM count);

}  // namespace hm::ui
