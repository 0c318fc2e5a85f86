/*
 * Tests hm::named_semaphore, which adds one to a shared named semaphore while it lives and takes
 * back what it added when destroyed. A fixture handle, the onlooker, creates the semaphore before
 * any object under test, keeps it in existence and reads its count from outside. Helper processes
 * hold or abandon a count of their own. These show that other processes are counted, and that a
 * process ended without its destructors leaves its count behind.
 */
#include "hm/global_names.hpp"
#include "hm/named_semaphore.hpp"
#include "support/handle.hpp"
#include "support/sync_holder.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

namespace {

using hm_test::sync_holder;

class named_semaphore_test : public testing::Test {
protected:
    const std::wstring name = hm_test::unique_object_name(
        std::string("semaphore.") + testing::UnitTest::GetInstance()->current_test_info()->name());

    // The count as an onlooker with a handle of its own sees it, which also
    // keeps the semaphore alive between the holders under test.
    LONG count() const { return hm_test::semaphore_count(onlooker.get()); }

    // Created with count 0 and the class's maximum, so every test starts from zero.
    const hm_test::unique_handle onlooker{
        hm::create_global_semaphore(0, hm::named_semaphore::maximum_count, name.c_str())};
};

TEST_F(named_semaphore_test, counts_this_process_once_and_probing_changes_nothing) {
    hm::named_semaphore semaphore(name);
    // Read twice to show that probing leaves the count at 1.
    EXPECT_EQ(semaphore.current_count(), 1);
    EXPECT_EQ(semaphore.current_count(), 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(named_semaphore_test, counts_another_process_while_it_runs) {
    hm::named_semaphore semaphore(name);
    sync_holder holder(L"semaphore", name, sync_holder::ending::release);
    // 2 is one for this object and one for the holder process.
    EXPECT_EQ(semaphore.current_count(), 2);
    holder.finish();
    EXPECT_EQ(semaphore.current_count(), 1);
}

TEST_F(named_semaphore_test, a_process_ended_without_its_destructors_leaves_its_count) {
    hm::named_semaphore semaphore(name);
    sync_holder holder(L"semaphore", name, sync_holder::ending::abandon);
    holder.finish();
    // The abandoning holder never gave its count back, so 2 remains.
    EXPECT_EQ(semaphore.current_count(), 2);
}

TEST_F(named_semaphore_test, take_is_all_or_none) {
    // Held in an optional so that reset can run the destructor in the middle of the test.
    std::optional<hm::named_semaphore> semaphore(std::in_place, name);
    sync_holder holder(L"semaphore", name, sync_holder::ending::release);

    // 3 exceeds the count of 2, so take fails and removes nothing.
    EXPECT_FALSE(semaphore->take(3));
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(semaphore->take(2));
    EXPECT_EQ(count(), 0);

    // Having taken one count more than it added, it gives one back.
    semaphore.reset();
    // It added 1 and took 2, a balance of -1, so its destructor adds 1 back: 0 becomes 1.
    EXPECT_EQ(count(), 1);
    holder.finish();
    // The holder's normal exit takes back its own count: 1 becomes 0.
    EXPECT_EQ(count(), 0);
}

TEST_F(named_semaphore_test, the_destructor_takes_back_the_balance_it_added) {
    {
        hm::named_semaphore first(name);
        hm::named_semaphore second(name);
        // Each object added one.
        EXPECT_EQ(count(), 2);
    }
    EXPECT_EQ(count(), 0);
}

TEST_F(named_semaphore_test, a_balance_that_cannot_be_taken_back_stays) {
    {
        hm::named_semaphore semaphore(name);
        // The onlooker takes the one count this object added, so the destructor finds nothing to
        // take and the count stays at 0.
        ASSERT_EQ(WaitForSingleObject(onlooker.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    }
    EXPECT_EQ(count(), 0);
}

TEST_F(named_semaphore_test, without_a_semaphore_nothing_is_counted) {
    const std::wstring mutex_name = name + L".mutex";
    // A mutex holds the name, so no semaphore is opened: current_count reports 0 and take fails.
    const hm_test::unique_handle mutex(hm::create_global_mutex(FALSE, mutex_name.c_str()));
    ASSERT_TRUE(mutex);
    hm::named_semaphore semaphore(mutex_name);
    EXPECT_EQ(semaphore.current_count(), 0);
    EXPECT_FALSE(semaphore.take(1));
}

TEST_F(named_semaphore_test, a_semaphore_at_its_maximum_reports_zero) {
    const std::wstring full_name = name + L".full";
    // Count 0 and maximum 1; the object under test raises it to its maximum, and current_count
    // then reports 0.
    const hm_test::unique_handle small(hm::create_global_semaphore(0, 1, full_name.c_str()));
    ASSERT_TRUE(small);
    hm::named_semaphore semaphore(full_name);
    EXPECT_EQ(semaphore.current_count(), 0);
    // The wait succeeds, so the count really was 1 although it was reported as 0.
    EXPECT_EQ(WaitForSingleObject(small.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
