/*
 * Tests the window-placement helpers of hm::ui. keep_on_screen runs against desk, a monitor_layout
 * built from a list of monitor rectangles that answers nearest-monitor, monitor-info and
 * enumeration queries much as the system does, and it also runs once against the machine's real
 * primary monitor. The table cases show that a rectangle moves only when less than half of its
 * pixels lie on some monitor, and then lands inside the nearest work area. The window tests
 * register a window class whose procedure records the flags of each WM_WINDOWPOSCHANGING, which
 * shows what each move_window call asks the system to do.
 */
#include "hm/ui/monitor_layout.hpp"
#include "hm/ui/window_placement.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

// Lets EXPECT_EQ compare RECTs field by field, and lets failures print them as (left, top)-(right,
// bottom).
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << '(' << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ')';
}

namespace {

// Right and bottom are exclusive edges, so at(1800, 100, 400, 300) is {1800, 100, 2200, 400}.
RECT at(LONG x, LONG y, LONG width, LONG height) { return {x, y, x + width, y + height}; }

// A desk of monitors that exists only in the test, with the system's nearest-
// monitor rules, so that layouts of several monitors can be tried where the
// virtual display has one.
struct monitor {
    // The whole monitor, which info reports as rcMonitor and which enumerate matches against.
    RECT area;
    // The work area, which is the monitor minus its task bar, reported as rcWork.
    RECT work;
};

class desk final : public hm::ui::monitor_layout {
public:
    explicit desk(std::vector<monitor> monitors) : monitors_(std::move(monitors)) {}

    // Both flags make the matching override report failure, so the tests can reach
    // keep_on_screen's failure paths.
    bool info_fails = false;
    bool enumeration_fails = false;

    // The monitor at the smallest squared distance from the point; because the comparison is
    // strict, a tie goes to the earlier monitor in the list.
    HMONITOR nearest_to_point(POINT p) const override {
        return nearest([&](const RECT& area) { return distance_sq(area, p); });
    }
    // The monitor sharing the most pixels with the rectangle, with ties going to the earlier one.
    // If nothing overlaps, the monitor nearest the rectangle's centre is used, so at(-500, 100,
    // 400, 300) is judged from (-300, 250).
    HMONITOR nearest_to_rect(const RECT& r) const override {
        std::int64_t best_overlap = 0;
        HMONITOR best = nullptr;
        for (std::size_t i = 0; i < monitors_.size(); ++i) {
            RECT overlap{};
            if (IntersectRect(&overlap, &monitors_[i].area, &r)) {
                // The product is taken in 64 bits so that very large overlaps cannot overflow.
                const std::int64_t px = std::int64_t(overlap.right - overlap.left) * (overlap.bottom - overlap.top);
                if (px > best_overlap) {
                    best_overlap = px;
                    best = handle_of(i);
                }
            }
        }
        if (best)
            return best;
        return nearest_to_point({r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2});
    }
    bool info(HMONITOR m, MONITORINFO& info) const override {
        // The caller must set cbSize to exactly sizeof(MONITORINFO); a larger structure is refused
        // as well.
        if (info_fails || info.cbSize != sizeof(MONITORINFO))
            return false;
        // at throws std::out_of_range for a handle that handle_of did not produce.
        const auto& found = monitors_.at(index_of(m));
        info.rcMonitor = found.area;
        info.rcWork = found.work;
        return true;
    }
    // The callback gets a null device context and a copy of each area that meets the clip. A FALSE
    // return stops the walk, yet the call still reports success.
    bool enumerate(const RECT& clip, MONITORENUMPROC callback, LPARAM data) const override {
        if (enumeration_fails)
            return false;
        for (std::size_t i = 0; i < monitors_.size(); ++i) {
            RECT overlap{}, area = monitors_[i].area;
            if (IntersectRect(&overlap, &area, &clip) && !callback(handle_of(i), nullptr, &area, data))
                break;
        }
        return true;
    }

private:
    // Indices are shifted by one so that no monitor gets a null handle; index_of undoes the shift.
    static HMONITOR handle_of(std::size_t i) { return reinterpret_cast<HMONITOR>(i + 1); }
    static std::size_t index_of(HMONITOR m) { return reinterpret_cast<std::size_t>(m) - 1; }

    static std::int64_t distance_sq(const RECT& area, POINT p) {
        // Right and bottom are exclusive, so a point on them is already one pixel outside. For {0,
        // 0, 1920, 1080}, the point (1920, 50) gives dx 1, dy 0, distance 1.
        const std::int64_t dx = p.x < area.left ? area.left - p.x : p.x >= area.right ? p.x - area.right + 1 : 0;
        const std::int64_t dy = p.y < area.top ? area.top - p.y : p.y >= area.bottom ? p.y - area.bottom + 1 : 0;
        return dx * dx + dy * dy;
    }
    template <class Distance>
    HMONITOR nearest(Distance distance) const {
        // With no monitors this still returns the handle of index 0, which info then fails to
        // find.
        std::size_t best = 0;
        for (std::size_t i = 1; i < monitors_.size(); ++i)
            if (distance(monitors_[i].area) < distance(monitors_[best].area))
                best = i;
        return handle_of(best);
    }

    std::vector<monitor> monitors_;
};

// A 1920 x 1080 monitor whose task bar takes the bottom 40 pixels.
const monitor full_hd{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};

TEST(keep_on_screen, moves_a_rectangle_only_when_less_than_half_of_it_would_be_seen) {
    const monitor right_of_full_hd{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}};
    // Lower than its neighbour: a rectangle across the seam loses its top right to no monitor.
    const monitor lower_right{{1920, 200, 3840, 1280}, {1920, 200, 3840, 1240}};
    // Left of the primary monitor, in negative coordinates.
    const monitor left_of_primary{{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}};
    // Task bar at the top.
    const monitor bar_on_top{{0, 0, 1920, 1080}, {0, 40, 1920, 1080}};

    // what labels the trace; given is the rectangle before keep_on_screen and expected is the
    // rectangle after it.
    struct placement_case {
        const char* what;
        std::vector<monitor> monitors;
        RECT given;
        RECT expected;
    };
    // Half of 400 x 300 is 60,000 pixels. At x = 1720, 200 columns x 300 = 60,000 are seen and the
    // rectangle stays. At 1721, 199 x 300 = 59,700 are seen and it moves to 1920 - 400 = 1520.
    const placement_case cases[] = {
        {"fully visible", {full_hd}, at(100, 100, 400, 300), at(100, 100, 400, 300)},
        {"36,000 of 120,000 pixels seen: pulled left by 280", {full_hd}, at(1800, 100, 400, 300), at(1520, 100, 400, 300)},
        {"exactly half seen stays", {full_hd}, at(1720, 100, 400, 300), at(1720, 100, 400, 300)},
        {"one column less than half", {full_hd}, at(1721, 100, 400, 300), at(1520, 100, 400, 300)},
        {"below the work area: the task bar does not count as hidden", {full_hd}, at(100, 900, 400, 300), at(100, 900, 400, 300)},
        {"mostly below the monitor: up onto the work area", {full_hd}, at(100, 1000, 400, 300), at(100, 740, 400, 300)},
        {"corner left of every monitor: moved to its left edge first", {full_hd}, at(-500, 100, 400, 300), at(0, 100, 400, 300)},
        {"corner above and left: both axes", {full_hd}, at(-50, -60, 400, 300), at(0, 0, 400, 300)},
        {"corner far right and below: to the edges, then into the work area", {full_hd}, at(2500, 1500, 400, 300), at(1520, 740, 400, 300)},
        {"larger than the work area: on its left and top edges", {full_hd}, at(500, 500, 2000, 1200), at(0, 0, 2000, 1200)},
        {"larger but mostly seen stays", {full_hd}, at(100, 100, 2000, 1200), at(100, 100, 2000, 1200)},
        {"across two monitors side by side", {full_hd, right_of_full_hd}, at(1800, 100, 400, 300), at(1800, 100, 400, 300)},
        {"two monitors together show half, though part lies on neither", {full_hd, lower_right}, at(1800, 0, 400, 400), at(1800, 0, 400, 400)},
        {"the same rectangle with only one of them", {full_hd}, at(1800, 0, 400, 400), at(1520, 0, 400, 400)},
        {"negative coordinates: corner pulled right, then up into the work area",
         {full_hd, left_of_primary}, at(-1300, 900, 400, 300), at(-1280, 684, 400, 300)},
        {"corner above the work area stays when the rectangle is seen", {bar_on_top}, at(100, -250, 400, 300), at(100, 0, 400, 300)},
        {"work area starting below a top task bar", {bar_on_top}, at(1800, 1000, 400, 300), at(1520, 780, 400, 300)},
        // 10,000 x 8,590 pixels times 50 wraps in 32 bits to a threshold of 327 pixels.
        {"a huge rectangle is measured without overflow", {full_hd}, at(1900, 1000, 10000, 8590), at(0, 0, 10000, 8590)},
    };
    // Each case gets a fresh desk, and SCOPED_TRACE tags any failure with the case's text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const desk monitors(c.monitors);
        RECT r = c.given;
        hm::ui::keep_on_screen(r, monitors);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(keep_on_screen, stops_where_the_monitors_cannot_be_read) {
    // When monitor info cannot be read, the rectangle is left exactly as given, even though it
    // lies entirely off screen.
    desk no_info({full_hd});
    no_info.info_fails = true;
    RECT r = at(-500, 100, 400, 300);
    hm::ui::keep_on_screen(r, no_info);
    EXPECT_EQ(r, at(-500, 100, 400, 300));

    // The corner has been brought to the monitor before the count fails.
    desk no_enumeration({full_hd});
    no_enumeration.enumeration_fails = true;
    r = at(-500, 100, 400, 300);
    hm::ui::keep_on_screen(r, no_enumeration);
    // The corner that lay left of every monitor is moved to the monitor's left edge.
    EXPECT_EQ(r, at(0, 100, 400, 300));
    r = at(1800, 100, 400, 300);
    hm::ui::keep_on_screen(r, no_enumeration);
    // Only 36,000 of 120,000 pixels are seen here, yet the rectangle stays because the visible
    // area cannot be counted.
    EXPECT_EQ(r, at(1800, 100, 400, 300));
}

TEST(keep_on_screen, brings_a_rectangle_onto_this_machines_own_monitor) {
    MONITORINFO primary{};
    primary.cbSize = sizeof primary;
    // Reads the machine's primary monitor; the assertion ends the test if that fails.
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary));
    const RECT& work = primary.rcWork;

    // The expectation relies on the primary being the monitor nearest to a point 5000 pixels past
    // its right edge; the rectangle ends flush with the work area's right edge.
    RECT r = at(primary.rcMonitor.right + 5000, work.top + 10, 200, 100);
    hm::ui::keep_on_screen(r);
    EXPECT_EQ(r, at(work.right - 200, work.top + 10, 200, 100));

    const RECT inside = at(work.left + 10, work.top + 10, 200, 100);
    r = inside;
    hm::ui::keep_on_screen(r);
    EXPECT_EQ(r, inside);
}

TEST(add_visible_area, adds_the_part_on_each_monitor_and_asks_for_the_next) {
    const RECT tested = at(100, 100, 400, 300);
    // The second field seeds total_px with 7, so the checks show that the callback adds to the
    // total rather than replacing it.
    hm::ui::visible_area_count count{&tested, 7};
    RECT left_half{0, 0, 300, 1000};
    RECT elsewhere{2000, 0, 3000, 1000};
    // The tested rectangle spans 100..500 by 100..400; within {0, 0, 300, 1000} only 200 x 300 of
    // it is seen. A TRUE return asks the enumeration to go on.
    EXPECT_TRUE(hm::ui::add_visible_area(nullptr, nullptr, &left_half, reinterpret_cast<LPARAM>(&count)));
    EXPECT_EQ(count.total_px, 7u + 200u * 300u);
    // No overlap adds nothing, but the enumeration is still told to continue.
    EXPECT_TRUE(hm::ui::add_visible_area(nullptr, nullptr, &elsewhere, reinterpret_cast<LPARAM>(&count)));
    EXPECT_EQ(count.total_px, 7u + 200u * 300u);
}

// Windows of the test whose procedure records the flags of every move the
// system is asked for.
class placement_windows : public testing::Test {
protected:
    // Only these bits are compared, so any other flags the system sets do not affect the
    // expectations.
    static constexpr UINT flags_of_interest =
        SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOOWNERZORDER;

    // A window whose user data is null records nothing; the vector it points to must outlive the
    // window's moves.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_WINDOWPOSCHANGING) {
            if (auto* seen = reinterpret_cast<std::vector<UINT>*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                seen->push_back(reinterpret_cast<const WINDOWPOS*>(lparam)->flags & flags_of_interest);
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    // Registers the class once for the whole suite and throws if registration fails, which aborts
    // the suite.
    static void SetUpTestSuite() {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = procedure;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = class_name;
        if (!RegisterClassExW(&c))
            throw std::runtime_error("RegisterClassExW failed");
    }

    // A borderless window, so that a child's client coordinates are its
    // parent's window coordinates shifted by the parent's position.
    HWND create(DWORD style, RECT r, HWND parent, std::vector<UINT>* seen) {
        // A popup is placed in screen coordinates, while a child is placed in its parent's client
        // coordinates.
        HWND w = CreateWindowExW(0, class_name, L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!w)
            throw std::runtime_error("CreateWindowExW failed");
        windows.push_back(w);
        // The vector is attached only after creation, so messages sent while the window is being
        // created are not recorded.
        SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(seen));
        return w;
    }

    // Windows are destroyed in reverse order, so a child goes before its parent. Destroying the
    // parent first would destroy the child with it and leave a stale handle.
    void TearDown() override {
        for (auto w = windows.rbegin(); w != windows.rend(); ++w)
            DestroyWindow(*w);
    }

    static constexpr const wchar_t* class_name = L"hm-test-placement";
    std::vector<HWND> windows;
};

TEST_F(placement_windows, move_window_asks_only_for_the_work_the_change_needs) {
    const RECT start = at(100, 100, 200, 150);
    struct move_case {
        const char* what;
        RECT target;
        UINT flags;
    };
    // Each case starts from a new window at start, and exactly one position-changing message is
    // expected per move.
    const move_case cases[] = {
        {"same place and size", start, 0x217},
        {"same place, new size", at(100, 100, 250, 150), 0x316},
        {"new place, same size", at(120, 90, 200, 150), 0x215},
        {"new place and size", at(120, 90, 250, 160), 0x314},
        {"inverted edges are swapped", {300, 250, 100, 100}, 0x217},
        {"inverted, elsewhere", {340, 230, 140, 80}, 0x215},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<UINT> seen;
        HWND w = create(WS_POPUP, start, nullptr, &seen);
        // Drops anything recorded between creation and the move being tested.
        seen.clear();
        hm::ui::move_window(w, c.target);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.flags) << std::hex;
        // The expected rectangle is the target with its edges sorted. {300, 250, 100, 100} becomes
        // {100, 100, 300, 250}, the start rectangle itself, so it expects the same flags as an
        // unchanged window.
        const RECT normal{std::min(c.target.left, c.target.right), std::min(c.target.top, c.target.bottom),
                          std::max(c.target.left, c.target.right), std::max(c.target.top, c.target.bottom)};
        EXPECT_EQ(hm::ui::window_rect(w), normal);
    }
}

TEST_F(placement_windows, a_child_is_read_and_placed_in_its_parents_client_coordinates) {
    // The parent records nothing, so only the child's moves appear in seen.
    HWND parent = create(WS_POPUP, at(300, 200, 400, 300), nullptr, nullptr);
    std::vector<UINT> seen;
    HWND child = create(WS_CHILD, at(10, 20, 50, 40), parent, &seen);

    EXPECT_EQ(hm::ui::window_rect(parent), at(300, 200, 400, 300));
    EXPECT_EQ(hm::ui::window_rect(child), at(10, 20, 50, 40));

    seen.clear();
    hm::ui::move_window(child, at(10, 20, 50, 40));
    hm::ui::move_window(child, at(30, 45, 50, 40));
    // The first call repeats the child's current rectangle and the second only moves it, giving
    // one recorded entry each.
    EXPECT_EQ(seen, (std::vector<UINT>{0x217, 0x215}));
    EXPECT_EQ(hm::ui::window_rect(child), at(30, 45, 50, 40));
    RECT on_screen{};
    GetWindowRect(child, &on_screen);
    // On screen, the child sits at the parent's origin plus its client position: 300 + 30 = 330
    // and 200 + 45 = 245.
    EXPECT_EQ(on_screen, at(330, 245, 50, 40));
}

TEST(window_rect, is_empty_for_a_window_that_does_not_exist) {
    // Uses the system's Static class, so this test needs no registration of its own.
    HWND gone = CreateWindowExW(0, L"Static", L"", WS_POPUP, 10, 10, 20, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    // A handle to a destroyed window yields an all-zero rectangle instead of a failure.
    EXPECT_EQ(hm::ui::window_rect(gone), (RECT{0, 0, 0, 0}));
}

}  // namespace
