#include "hm/ui/window_placement.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace hm::ui {
namespace {

constexpr UINT move_flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

// The share of a rectangle that must lie on the monitors for it to stay put.
constexpr std::uint64_t visible_share_percent = 50;

LONG width(const RECT& r) { return r.right - r.left; }
LONG height(const RECT& r) { return r.bottom - r.top; }

// Distance of one coordinate from a half-open range [low, high), along one
// axis: 0 inside, and the corner on the high edge is outside but moves nowhere.
LONG shift_into(LONG value, LONG low, LONG high) {
    if (value < low)
        return low - value;
    if (value > high)
        return high - value;
    return 0;
}

std::optional<MONITORINFO> describe(const monitor_layout& monitors, HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitors.info(monitor, info))
        return std::nullopt;
    return info;
}

}  // namespace

RECT window_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

BOOL move_window(HWND window, RECT rect) {
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    const RECT current = window_rect(window);
    UINT flags = move_flags;
    if (rect.left == current.left && rect.top == current.top)
        flags |= SWP_NOMOVE;
    if (width(rect) == width(current) && height(rect) == height(current))
        flags |= SWP_NOSIZE;
    else
        flags |= SWP_NOCOPYBITS;
    return SetWindowPos(window, nullptr, rect.left, rect.top, width(rect), height(rect), flags);
}

void keep_on_screen(RECT& rect) { keep_on_screen(rect, monitor_layout::system()); }

void keep_on_screen(RECT& r, const monitor_layout& monitors) {
    // Pixels in 64 bits: the 32-bit product of a rectangle's sides and the
    // percentage wraps from about 9,300 pixels square on, and a wrapped
    // threshold would leave a rectangle far off screen where it is.
    const std::uint64_t area_px =
        std::uint64_t(std::max<LONG>(width(r), 0)) * std::uint64_t(std::max<LONG>(height(r), 0));

    const POINT corner{r.left, r.top};
    const auto corner_monitor = describe(monitors, monitors.nearest_to_point(corner));
    if (!corner_monitor)
        return;
    if (!PtInRect(&corner_monitor->rcMonitor, corner)) {
        const RECT& m = corner_monitor->rcMonitor;
        OffsetRect(&r, shift_into(r.left, m.left, m.right), shift_into(r.top, m.top, m.bottom));
    }

    visible_area_count count{&r, 0};
    if (!monitors.enumerate(r, add_visible_area, reinterpret_cast<LPARAM>(&count)))
        return;
    if (count.total_px >= area_px * visible_share_percent / 100)
        return;

    const auto rect_monitor = describe(monitors, monitors.nearest_to_rect(r));
    if (!rect_monitor)
        return;
    // Right before left and bottom before top: what does not fit ends on the
    // work area's left and top edges, where a window's caption and system
    // menu are.
    const RECT& work = rect_monitor->rcWork;
    if (r.right > work.right)
        OffsetRect(&r, work.right - r.right, 0);
    if (r.left < work.left)
        OffsetRect(&r, work.left - r.left, 0);
    if (r.bottom > work.bottom)
        OffsetRect(&r, 0, work.bottom - r.bottom);
    if (r.top < work.top)
        OffsetRect(&r, 0, work.top - r.top);
}

BOOL CALLBACK add_visible_area(HMONITOR, HDC, LPRECT monitor_rect, LPARAM count) {
    auto& c = *reinterpret_cast<visible_area_count*>(count);
    RECT visible{};
    IntersectRect(&visible, monitor_rect, c.tested);
    c.total_px += std::uint32_t(width(visible)) * std::uint32_t(height(visible));
    return TRUE;
}

}  // namespace hm::ui
