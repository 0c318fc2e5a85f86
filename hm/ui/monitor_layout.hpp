// The monitors that window placement measures a rectangle against: the
// system's own, or any list a caller supplies (a test's three-monitor desk on
// a machine that has one display).
#pragma once

#include <windows.h>

namespace hm::ui {

// The four questions placement asks about the monitors, with the answers of
// MonitorFromPoint, MonitorFromRect (both MONITOR_DEFAULTTONEAREST, so never
// null), GetMonitorInfoW and EnumDisplayMonitors.
class monitor_layout {
public:
    virtual ~monitor_layout() = default;

    virtual HMONITOR nearest_to_point(POINT point) const = 0;
    virtual HMONITOR nearest_to_rect(const RECT& rect) const = 0;
    // False when the monitor cannot be described; `info.cbSize` is set by the caller.
    virtual bool info(HMONITOR monitor, MONITORINFO& info) const = 0;
    // Calls `callback` with each monitor's rectangle for every monitor that
    // intersects `clip`; false when the enumeration fails.
    virtual bool enumerate(const RECT& clip, MONITORENUMPROC callback, LPARAM data) const = 0;

    // The monitors of this desktop, as the system reports them at each call.
    static const monitor_layout& system();
};

}  // namespace hm::ui
