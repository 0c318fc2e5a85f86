// A part of the screen as the user sees it, as pixels a test can look at and
// as a PNG file that any viewer opens.
#pragma once

#include <boost/filesystem/path.hpp>

#include <windows.h>

#include <cstdint>
#include <vector>

namespace hm_test {

struct screen_picture {
    int width = 0;
    int height = 0;
    // 0x00RRGGBB, rows from the top.
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The pixels of `on_screen` (screen coordinates): whatever lies on top
// shows too, as in any screenshot. Throws std::runtime_error.
screen_picture take_picture(const RECT& on_screen);

// Writes `picture` to `png`, encoded by the system's imaging component; the
// folder is created when missing. Throws std::runtime_error.
void save_png(const screen_picture& picture, const boost::filesystem::path& png);

}  // namespace hm_test
