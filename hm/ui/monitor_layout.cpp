/*
 * Answers the monitor_layout questions with the system's own monitor calls, so each answer
 * reflects the desktop at that moment; system() hands out one function-local static instance,
 * built on its first call and shared by every caller, which keeps no state of its own.
 */
#include "hm/ui/monitor_layout.hpp"

namespace hm::ui {
namespace {

class system_monitors final : public monitor_layout {
public:
    HMONITOR nearest_to_point(POINT point) const override {
        return MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    }
    HMONITOR nearest_to_rect(const RECT& rect) const override {
        return MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST);
    }
    bool info(HMONITOR monitor, MONITORINFO& info) const override {
        return GetMonitorInfoW(monitor, &info) != 0;
    }
    bool enumerate(const RECT& clip, MONITORENUMPROC callback, LPARAM data) const override {
        return EnumDisplayMonitors(nullptr, &clip, callback, data) != 0;
    }
};

}  // namespace

const monitor_layout& monitor_layout::system() {
    // A function-local static is initialized once, even when several threads call system() at the
    // same time.
    static const system_monitors monitors;
    return monitors;
}

}  // namespace hm::ui
