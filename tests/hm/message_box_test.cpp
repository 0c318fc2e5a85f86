/*
 * Tests hm::ui::message_box and message_box_params. They cover the default icons chosen from the
 * button flags, where text and caption come from, when a silent box goes to debugger output
 * instead, the order of hook calls around a shown box, how the owner is chosen, when right-to-left
 * reading is added, and the error thrown when the system refuses a box. Each test that shows a box
 * starts a box_answer before the call and calls finish afterwards; an empty optional from finish
 * means no box was found. The hooks live in one process-wide instance, so the fixture clears them
 * after every test. Windows made through window_factory are destroyed with the factory.
 */
#include "hm/ui/hooks.hpp"
#include "hm/ui/message_box.hpp"
#include "support/debug_output.hpp"
#include "support/dialog_driver.hpp"
#include "support/wine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

// Every box here is answered by a box_answer on another thread, which finds
// it among this thread's windows as a user would see it.

namespace {

using hm_test::box_answer;
using hm_test::seen_box;

// Wraps a resource number in the pointer form that message_box and message_box_params accept in
// place of a string, so a test can pass a string id where text is expected.
const wchar_t* string_id(int id) {
    return MAKEINTRESOURCEW(id);
}
// Ids looked up in the test program's string table; the text and caption test shows that
// missing_id loads as an empty string.
constexpr int caption_id = 7001;
constexpr int text_id = 7002;
constexpr int missing_id = 7003;

// Test windows: a class of our own, destroyed with the fixture.
class window_factory {
public:
    // The result of RegisterClassExW is not checked. A second factory alive at the same time, as
    // in the owner test's loop, keeps using the class already registered under the same name.
    window_factory() {
        WNDCLASSEXW window_class = {};
        window_class.cbSize = sizeof(window_class);
        // DefWindowProcW is enough, because these windows only need to exist with the styles and
        // owners the tests give them.
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = class_name;
        RegisterClassExW(&window_class);
    }
    window_factory(const window_factory&) = delete;
    window_factory& operator=(const window_factory&) = delete;
    // Destroys in reverse order of creation, so windows created after their owner go before it.
    ~window_factory() {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            DestroyWindow(*it);
    }

    // Hidden, so that creating it activates nothing.
    HWND create(DWORD style, DWORD ex_style = 0, HWND owner = nullptr) {
        // The position and size have no meaning for the tests. A null result is not recorded, so
        // the caller gets null and the destructor never sees it.
        const HWND window = CreateWindowExW(ex_style, class_name, L"test window", style, 10, 10, 200, 100, owner,
                                            nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window)
            windows.push_back(window);
        return window;
    }

private:
    static constexpr const wchar_t* class_name = L"hm_message_box_test";
    // Each window created successfully, in creation order.
    std::vector<HWND> windows;
};

// WS_OVERLAPPEDWINDOW includes WS_CAPTION. The uncaptioned style below has only a border, so the
// owner search passes over such windows.
constexpr DWORD captioned = WS_OVERLAPPEDWINDOW;
constexpr DWORD uncaptioned = WS_POPUP | WS_BORDER;
// Only a popup counts its owner as parent, which the root-owner walk follows.
constexpr DWORD captioned_popup = WS_POPUP | WS_CAPTION;

class message_box_test : public testing::Test {
protected:
    // Clears every hook, because hooks is a process-wide instance and a lambda left behind would
    // refer to locals of a finished test.
    ~message_box_test() override {
        hooks.title = nullptr;
        hooks.is_silent = nullptr;
        hooks.owner_window = nullptr;
        hooks.modal_notify = nullptr;
    }

    // The box shown by `show`, answered with `button`.
    template <class Show>
    std::optional<seen_box> answered(int button, Show show) {
        // The watcher starts before show so that it is already looking when the box appears, and
        // show blocks this thread until the box is answered. finish then returns what the watcher
        // saw, or nothing if no box came up.
        box_answer watcher(GetCurrentThreadId(), button);
        show();
        return watcher.finish();
    }

    // A reference to the singleton, so any assignment through it changes the hooks for every later
    // call in this process.
    hm::ui::hooks& hooks = hm::ui::hooks::instance();
    window_factory windows;
};

// Each case pairs the flags passed in with the flags params ends up holding. OK and OK/Cancel gain
// an exclamation icon and the yes/no sets gain a question icon. The three retry-style sets gain
// nothing, and flags that already carry an icon or default button stay as given.
TEST_F(message_box_test, a_box_without_icon_gets_the_default_of_its_buttons) {
    struct case_ {
        UINT flags;
        UINT expected;
    };
    const case_ cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
        {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
        {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
        {MB_CANCELTRYCONTINUE, MB_CANCELTRYCONTINUE},
        {MB_OK | MB_ICONHAND, MB_OK | MB_ICONHAND},
        // What the programs of this application pass.
        {MB_OK | MB_ICONEXCLAMATION, MB_OK | MB_ICONEXCLAMATION},
        {MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, MB_RETRYCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2},
    };
    for (const case_& c : cases) {
        // No watcher is running here, so building params must not show a box; only the computed
        // flags are compared.
        const hm::ui::message_box_params params(L"text", L"caption", c.flags);
        EXPECT_EQ(params.flags, c.expected) << std::hex << "flags 0x" << c.flags;
    }
}

// Shows a real box for each case and checks that message_box returns the button the watcher
// pressed. It also checks the buttons, icon, text and caption found on the box.
TEST_F(message_box_test, shows_the_buttons_and_icon_of_its_flags_and_answers_the_button_pressed) {
    struct case_ {
        UINT flags;
        std::set<int> buttons;
        const wchar_t* icon;  // null: none
        int pressed;
    };
    // The icon column follows the defaults of the previous test; MB_RETRYCANCEL gets no icon, so
    // its box must show none.
    const case_ cases[] = {
        {MB_OK, {IDOK}, IDI_EXCLAMATION, IDOK},
        {MB_YESNO, {IDYES, IDNO}, IDI_QUESTION, IDNO},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDI_QUESTION, IDYES},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, nullptr, IDRETRY},
        {MB_OK | MB_ICONINFORMATION, {IDOK}, IDI_INFORMATION, IDOK},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags);
        int answer = 0;
        const auto seen = answered(c.pressed, [&] { answer = hm::ui::message_box(L"the text", L"the caption", c.flags); });
        ASSERT_TRUE(seen);
        EXPECT_EQ(answer, c.pressed);
        EXPECT_EQ(seen->buttons, c.buttons);
        // System icons loaded with a null instance are shared handles, so the handle the box
        // displays can be compared directly; a null entry expects no icon at all.
        EXPECT_EQ(seen->icon, c.icon ? LoadIconW(nullptr, c.icon) : nullptr);
        EXPECT_EQ(seen->text, L"the text");
        EXPECT_EQ(seen->caption, L"the caption");
    }
}

TEST_F(message_box_test, texts_and_captions_come_from_pointers_string_ids_or_the_application_title) {
    // With a title hook set, a null or empty caption shows the hook's text.
    hooks.title = [] { return std::wstring(L"Title from the hook"); };
    struct case_ {
        const wchar_t* text;
        const wchar_t* caption;
        std::wstring shown_text;
        std::wstring shown_caption;
    };
    // Null and empty text both show as empty, and only the caption falls back to the title. String
    // ids are loaded from the program's string table.
    const case_ cases[] = {
        {L"plain", L"given", L"plain", L"given"},
        {nullptr, nullptr, L"", L"Title from the hook"},
        {L"", L"", L"", L"Title from the hook"},
        {string_id(text_id), string_id(caption_id), L"Text from the table", L"Caption from the table"},
        // A missing string stays empty: the title is not put in its place.
        {string_id(missing_id), string_id(missing_id), L"", L""},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown text " << testing::PrintToString(c.shown_text));
        // The same inputs are checked through params and through a shown box, so both paths must
        // agree.
        hm::ui::message_box_params params(c.text, c.caption, MB_OK);
        EXPECT_EQ(params.text(), c.shown_text);
        EXPECT_EQ(params.caption(), c.shown_caption);

        const auto seen = answered(IDOK, [&] { hm::ui::message_box(c.text, c.caption, MB_OK); });
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->text, c.shown_text);
        EXPECT_EQ(seen->caption, c.shown_caption);
    }
}

TEST_F(message_box_test, without_title_hook_or_display_name_the_caption_is_the_program_name) {
    // With no title hook set, both the caption and application_title fall back to the name of the
    // running program, here the test executable.
    hm::ui::message_box_params params(L"text", nullptr, MB_OK);
    EXPECT_EQ(params.caption(), std::wstring(L"message_box_test"));
    EXPECT_EQ(hm::ui::application_title(), L"message_box_test");
}

TEST_F(message_box_test, a_silent_box_without_choice_goes_to_the_debugger_output_as_a_line) {
    // The box's watcher is a second thread, and debugger output an exception.
    if (hm_test::wine::breaks_older_threads_in_exceptions())
        GTEST_SKIP() << "the emulator crashes debugger output once a second thread has started";
    // Each hook appends its name, so the list shows which hooks a silent box consults and in what
    // order; title and modal_notify must never appear.
    std::vector<std::string> calls;
    hooks.is_silent = [&] {
        calls.push_back("is_silent");
        return true;
    };
    hooks.modal_notify = [&](bool after) { calls.push_back(after ? "notify after" : "notify before"); };
    hooks.title = [&] {
        calls.push_back("title");
        return std::wstring(L"title");
    };
    // A shown box would enable its owner first.
    const HWND disabled = windows.create(captioned);
    // Starts disabled and must stay disabled, which shows that the silent path does not run the
    // step that would enable the owner.
    EnableWindow(disabled, FALSE);
    hooks.owner_window = [&] {
        calls.push_back("owner_window");
        return std::pair<HWND, HWND>{disabled, nullptr};
    };

    hm_test::debug_output_listener listener;
    int answer = 0;
    // The watcher would press Cancel, yet the answer is IDOK: no box was shown, and a silent box
    // without a choice answers OK by itself.
    const auto seen = answered(IDCANCEL, [&] { answer = hm::ui::message_box(L"silent text", nullptr, MB_OK); });
    EXPECT_FALSE(seen) << "a box was shown";
    EXPECT_EQ(answer, IDOK);
    // Only the text reaches debugger output, as one line ending in a newline; the caption is not
    // written.
    EXPECT_THAT(listener.lines(), testing::ElementsAre("silent text\n"));
    // The owner is still looked up after is_silent answers true, even though no box follows.
    EXPECT_THAT(calls, testing::ElementsAre("is_silent", "owner_window"));
    EXPECT_FALSE(IsWindowEnabled(disabled)) << "a silent box enabled a window";
}

TEST_F(message_box_test, a_box_with_a_choice_is_shown_even_in_silent_mode) {
    bool asked = false;
    hooks.is_silent = [&] {
        asked = true;
        return true;
    };
    int answer = 0;
    // MB_YESNO offers a choice, so the box appears in silent mode and is_silent is never called.
    const auto seen = answered(IDYES, [&] { answer = hm::ui::message_box(L"choose", L"caption", MB_YESNO); });
    ASSERT_TRUE(seen);
    EXPECT_EQ(answer, IDYES);
    EXPECT_FALSE(asked) << "is_silent is asked for boxes without a choice only";
}

TEST_F(message_box_test, calls_the_hooks_in_order_around_the_box) {
    std::mutex mutex;
    std::vector<std::string> calls;
    // Every hook and the caller append through record, which takes the mutex for each push, so the
    // list keeps the order in which calls reached it.
    const auto record = [&](const char* call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    };
    const HWND owner = windows.create(captioned);
    const HWND reenable = windows.create(captioned);
    // reenable starts disabled and must be enabled once the box returns, while owner is enabled
    // throughout.
    EnableWindow(reenable, FALSE);
    hooks.is_silent = [&] {
        record("is_silent");
        return false;
    };
    hooks.owner_window = [&] {
        record("owner_window");
        return std::pair{owner, reenable};
    };
    hooks.modal_notify = [&](bool after) {
        record(after ? "notify after" : "notify before");
        // The owner must already be enabled when the box is about to appear.
        if (!after) {
            EXPECT_TRUE(IsWindowEnabled(owner));
        }
    };
    hooks.title = [&] {
        record("title");
        return std::wstring(L"Hooked title");
    };

    // Used directly rather than through answered, so that record("returned") lands between the box
    // closing and finish.
    box_answer watcher(GetCurrentThreadId(), IDOK);
    hm::ui::message_box(L"text", nullptr, MB_OK);
    record("returned");
    const auto seen = watcher.finish();

    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->owner, owner);
    EXPECT_EQ(seen->caption, L"Hooked title");
    // The order is: the silence check, the owner lookup, notify before, the title for the null
    // caption, notify after, then the return to the caller.
    EXPECT_THAT(calls, testing::ElementsAre("is_silent", "owner_window", "notify before", "title", "notify after",
                                            "returned"));
    EXPECT_TRUE(IsWindowEnabled(reenable));
}

TEST_F(message_box_test, an_owner_that_is_also_to_be_reenabled_is_enabled_after_the_box_only) {
    const HWND owner = windows.create(captioned);
    // This window is both the owner and the window to re-enable, and it starts disabled.
    EnableWindow(owner, FALSE);
    bool enabled_before = true;
    hooks.owner_window = [&] { return std::pair{owner, owner}; };
    hooks.modal_notify = [&](bool after) {
        // Samples the owner's state at the moment the box is about to appear.
        if (!after)
            enabled_before = IsWindowEnabled(owner);
    };
    const auto seen = answered(IDOK, [&] { hm::ui::message_box(L"text", L"caption", MB_OK); });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->owner, owner);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // modal_notify runs before the guard would enable the owner; the state
    // while the box is up is the system's, so the order is what shows it.
    EXPECT_FALSE(enabled_before);
}

TEST_F(message_box_test, without_hooks_or_active_window_the_owner_is_the_first_captioned_root_of_the_thread) {
    // The search under test applies only when the thread has no active window, so that is asserted
    // first.
    ASSERT_EQ(GetActiveWindow(), nullptr);
    struct case_ {
        const char* name;
        // Builds the thread's windows; answers the owner expected.
        std::function<HWND(window_factory&)> build;
    };
    // The expected owner is the first captioned window of the thread whose root owner has a
    // caption. An uncaptioned root disqualifies the captioned popup it owns.
    const case_ cases[] = {
        {"no windows", [](window_factory&) -> HWND { return nullptr; }},
        {"uncaptioned windows only",
         [](window_factory& w) -> HWND {
             w.create(uncaptioned);
             w.create(uncaptioned);
             return nullptr;
         }},
        {"a captioned window beside an uncaptioned one",
         [](window_factory& w) {
             const HWND owner = w.create(captioned);
             w.create(uncaptioned);
             return owner;
         }},
        {"an uncaptioned window owned by a captioned one",
         [](window_factory& w) {
             const HWND root = w.create(captioned);
             w.create(uncaptioned, 0, root);
             return root;
         }},
        // The caption that counts is the root owner's.
        {"a captioned window owned by an uncaptioned one",
         [](window_factory& w) -> HWND {
             const HWND root = w.create(uncaptioned);
             w.create(captioned_popup, 0, root);
             return nullptr;
         }},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // A factory for each case, which shadows the fixture's, so one case's windows are
        // destroyed before the next case builds its own.
        window_factory windows;
        const HWND expected = c.build(windows);
        {
            // params lives only in this block, so its guard ends before the box is shown.
            const hm::ui::message_box_params params(L"text", L"caption", MB_OK);
            EXPECT_EQ(params.guard.owner, expected);
            // With no hook there is nothing to re-enable.
            EXPECT_EQ(params.guard.reenable, nullptr);
        }
        const auto seen = answered(IDOK, [&] { hm::ui::message_box(L"text", L"caption", MB_OK); });
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->owner, expected);
    }
}

// MB_RTLREADING must be added exactly when the owner has WS_EX_LAYOUTRTL, and the other flags must
// pass through unchanged.
TEST_F(message_box_test, an_owner_laid_out_right_to_left_gets_right_to_left_reading) {
    struct case_ {
        const char* name;
        DWORD ex_style;
        bool has_owner;
        bool rtl_reading;
    };
    const case_ cases[] = {
        {"right-to-left owner", WS_EX_LAYOUTRTL, true, true},
        {"left-to-right owner", 0, true, false},
        // Without an owner the application's language decides; French here.
        {"no owner", 0, false, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // Owners come from the fixture's factory, so they live until the test ends.
        const HWND owner = c.has_owner ? windows.create(captioned, c.ex_style) : nullptr;
        // The lambda captures owner by reference, and it is read only while params is built in
        // this same iteration.
        hooks.owner_window = [&] { return std::pair<HWND, HWND>{owner, nullptr}; };
        const UINT flags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
        const hm::ui::message_box_params params(L"text", L"caption", flags);
        EXPECT_EQ(params.flags, c.rtl_reading ? flags | MB_RTLREADING : flags);
    }
}

TEST_F(message_box_test, a_box_the_system_cannot_show_is_an_error_not_a_button) {
    std::vector<bool> notified;
    // A destroyed window as owner: the system refuses the box.
    const HWND gone = windows.create(captioned);
    // Destroyed at once, so the handle the hook returns is stale.
    DestroyWindow(gone);
    hooks.owner_window = [&] { return std::pair<HWND, HWND>{gone, nullptr}; };
    hooks.modal_notify = [&](bool after) { notified.push_back(after); };

    // The box fails before it appears, so the watcher finds nothing and the call throws instead of
    // answering.
    box_answer watcher(GetCurrentThreadId(), IDOK);
    try {
        const int answer = hm::ui::message_box(L"text", L"caption", MB_OK);
        ADD_FAILURE() << "answered " << answer;
    } catch (const std::system_error& error) {
        // The exception carries the system's code for an invalid window handle, in the system
        // category.
        EXPECT_EQ(error.code(), std::error_code(ERROR_INVALID_WINDOW_HANDLE, std::system_category()));
    }
    EXPECT_FALSE(watcher.finish());
    // modal_notify(false) ran before the failed attempt, and modal_notify(true) still ran while
    // the exception left message_box.
    EXPECT_THAT(notified, testing::ElementsAre(false, true)) << "the box's end ran on the way out";
}

}  // namespace
