#include "hm/application_id.hpp"
#include "hm/product.hpp"
#include "support/application_mutex.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "uninstall/uninstaller.hpp"

#include <gtest/gtest.h>

namespace {

// The first test builds the object: it must run first in this program.
TEST(uninstaller, first_call_builds_the_object_and_fixes_the_current_product) {
    EXPECT_EQ(hm::current_product, 0u) << "something set the product before the object was built";
    hm::application_id() = L"Brelvane7";

    uninstall::uninstaller& u = uninstall::uninstaller::instance();

    EXPECT_EQ(hm::current_product, 0x0307u);
    EXPECT_TRUE(u.log_path.empty());
    EXPECT_EQ(u.dir_levels, -1);
    EXPECT_EQ(u.log.first, nullptr);
    EXPECT_EQ(u.log.last, nullptr);
    // Built under the product's kernel name, and not owned even though no
    // other program holds it.
    ASSERT_NE(u.mutex.handle(), nullptr);
    EXPECT_FALSE(u.mutex.owned());
    EXPECT_EQ(hm_test::probe_application_mutex(), WAIT_OBJECT_0);
}

TEST(uninstaller, every_call_answers_the_same_object) {
    uninstall::uninstaller& u = uninstall::uninstaller::instance();
    const HANDLE mutex = u.mutex.handle();
    EXPECT_EQ(&uninstall::uninstaller::instance(), &u);
    EXPECT_EQ(uninstall::uninstaller::instance().mutex.handle(), mutex);
}

// The product must find the mutex released, not abandoned, after an
// uninstaller that stopped at a failed check or a Cancel; "terminate" skips
// the exit processing and shows that the probe tells the two apart.
TEST(uninstaller, the_exit_processing_releases_a_mutex_that_is_still_owned) {
    // This program's own handle keeps the mutex alive after the helper ends.
    ASSERT_NE(uninstall::uninstaller::instance().mutex.handle(), nullptr);
    ASSERT_FALSE(uninstall::uninstaller::instance().mutex.owned());
    const struct {
        const wchar_t* arguments;
        DWORD expected;
    } cases[] = {
        {L"", WAIT_OBJECT_0},
        {L"terminate", WAIT_ABANDONED},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(hm_test::run_program(hm_test::helper_program("run_uninstaller_exit.exe"), c.arguments), 0u)
            << "the helper could not take the mutex";
        EXPECT_EQ(hm_test::probe_application_mutex(), c.expected) << "arguments: \"" << c.arguments << '"';
    }
}

}  // namespace
