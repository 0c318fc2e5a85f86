/*
 * Tests the process-wide hook table: there is only one instance, every hook starts empty, a new
 * icon provider releases the one it replaces, and a title hook takes precedence over the program's
 * name. Each test sets hooks on that shared instance and empties them again before it ends, so
 * later tests see the table as it started.
 */
#include "hm/ui/hooks.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

namespace {

TEST(ui_hooks, start_empty_in_one_instance) {
    hm::ui::hooks& hooks = hm::ui::hooks::instance();
    // Two calls return the same address, so the table is one shared object.
    EXPECT_EQ(&hm::ui::hooks::instance(), &hooks);
    EXPECT_FALSE(hooks.title);
    EXPECT_FALSE(hooks.icon);
    EXPECT_FALSE(hooks.dialog_module);
    EXPECT_FALSE(hooks.reserved_module);
    EXPECT_FALSE(hooks.is_silent);
    EXPECT_FALSE(hooks.owner_window);
    EXPECT_FALSE(hooks.modal_notify);
    EXPECT_FALSE(hooks.reserved_notify);
}

TEST(ui_hooks, a_new_icon_provider_replaces_and_destroys_the_one_before) {
    const HICON first_icon = LoadIconW(nullptr, IDI_APPLICATION);
    const HICON second_icon = LoadIconW(nullptr, IDI_WARNING);
    // Only the provider captures this pointer, so use_count shows whether the provider is still
    // alive: 2 while it is held, 1 once it has been destroyed.
    auto first_state = std::make_shared<int>(1);
    hm::ui::set_icon_provider([first_state, first_icon] { return first_icon; });
    EXPECT_EQ(first_state.use_count(), 2);
    EXPECT_EQ(hm::ui::hooks::instance().icon(), first_icon);

    hm::ui::set_icon_provider([second_icon] { return second_icon; });
    EXPECT_EQ(first_state.use_count(), 1) << "the replaced provider is still held";
    EXPECT_EQ(hm::ui::hooks::instance().icon(), second_icon);

    hm::ui::set_icon_provider(nullptr);
    EXPECT_FALSE(hm::ui::hooks::instance().icon);
}

TEST(ui_hooks, the_title_hook_wins_over_the_program_name) {
    // With no title hook, the title comes from the program's name: here ui_hooks_test.
    EXPECT_EQ(hm::ui::application_title(), L"ui_hooks_test");
    hm::ui::hooks::instance().title = [] { return std::wstring(L"Hooked"); };
    EXPECT_EQ(hm::ui::application_title(), L"Hooked");
    // Cleared so that later tests see the title hook empty.
    hm::ui::hooks::instance().title = nullptr;
}

}  // namespace
