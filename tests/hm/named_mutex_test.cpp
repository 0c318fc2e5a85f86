/*
 * Tests hm::named_mutex against helpers that work on the same named mutex from another process.
 * They cover ownership as seen through owned() and by that process, try_lock failing while another
 * process holds the mutex, an abandoned mutex being taken, release by the destructor, initial
 * ownership at construction, and a name already held by a semaphore. Each test derives its object
 * name from its own test name, so tests never share kernel objects.
 */
#include "hm/global_names.hpp"
#include "hm/named_mutex.hpp"
#include "support/handle.hpp"
#include "support/sync_holder.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

namespace {

using hm_test::other_process_can_take_mutex;
using hm_test::sync_holder;

class named_mutex_test : public testing::Test {
protected:
    const std::wstring name = hm_test::unique_object_name(
        std::string("mutex.") + testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(named_mutex_test, is_built_not_owned_and_try_lock_keeps_other_processes_out) {
    // The second argument asks for initial ownership. The third argument is true in every test
    // here.
    hm::named_mutex mutex(name.c_str(), false, true);
    ASSERT_NE(mutex.handle(), nullptr);
    EXPECT_FALSE(mutex.owned());
    // other_process_can_take_mutex tries from a separate process, so it sees ownership as the
    // system does, not this object's own bookkeeping.
    EXPECT_TRUE(other_process_can_take_mutex(name));

    EXPECT_TRUE(mutex.try_lock());
    EXPECT_TRUE(mutex.owned());
    EXPECT_FALSE(other_process_can_take_mutex(name));

    mutex.unlock();
    EXPECT_FALSE(mutex.owned());
    EXPECT_TRUE(other_process_can_take_mutex(name));
}

TEST_F(named_mutex_test, try_lock_fails_while_another_process_holds_it) {
    hm::named_mutex mutex(name.c_str(), false, true);
    // The holder process takes the mutex and keeps it until finish, then releases it normally.
    sync_holder holder(L"mutex", name, sync_holder::ending::release);
    EXPECT_FALSE(mutex.try_lock());
    EXPECT_FALSE(mutex.owned());
    holder.finish();
    EXPECT_TRUE(mutex.try_lock());
}

TEST_F(named_mutex_test, a_mutex_abandoned_by_its_owner_counts_as_taken) {
    hm::named_mutex mutex(name.c_str(), false, true);
    // This holder exits without releasing. While it lives try_lock fails, and once it has exited
    // try_lock takes the abandoned mutex and reports ownership.
    sync_holder holder(L"mutex", name, sync_holder::ending::abandon);
    ASSERT_FALSE(mutex.try_lock());
    holder.finish();
    EXPECT_TRUE(mutex.try_lock());
    EXPECT_TRUE(mutex.owned());
}

TEST_F(named_mutex_test, the_destructor_releases_an_owned_mutex) {
    // A second handle keeps the kernel object alive after the first is closed.
    hm::named_mutex keeper(name.c_str(), false, true);
    {
        hm::named_mutex mutex(name.c_str(), false, true);
        // Taken and never unlocked, so only the destructor can release it before the check from
        // outside.
        ASSERT_TRUE(mutex.try_lock());
    }
    EXPECT_TRUE(other_process_can_take_mutex(name));
}

TEST_F(named_mutex_test, initial_ownership_of_a_new_mutex_is_immediate) {
    // A mutex created with initial ownership is owned on return, without waiting.
    hm::named_mutex mutex(name.c_str(), true, true);
    EXPECT_TRUE(mutex.owned());
    EXPECT_FALSE(other_process_can_take_mutex(name));
}

TEST_F(named_mutex_test, initial_ownership_of_a_held_mutex_waits_for_its_release) {
    sync_holder holder(L"mutex", name, sync_holder::ending::release);
    // A manual-reset event that the waiter sets once construction returns; the main thread times
    // its waits on it.
    const hm_test::unique_handle built(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    bool owned = false;
    // The mutex belongs to the thread that took it, so that thread also ends with it.
    std::thread waiter([&] {
        hm::named_mutex mutex(name.c_str(), true, true);
        owned = mutex.owned();
        SetEvent(built.get());
    });
    // If 500 ms pass without the event, construction is still blocked while the holder keeps the
    // mutex.
    const DWORD while_held = WaitForSingleObject(built.get(), 500);
    holder.finish();
    // After the holder releases, construction completes and the event is set.
    const DWORD after_release = WaitForSingleObject(built.get(), hm_test::default_timeout_ms);
    waiter.join();
    EXPECT_EQ(while_held, static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(after_release, static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(owned);
}

TEST_F(named_mutex_test, initial_ownership_of_an_abandoned_mutex_is_granted) {
    sync_holder holder(L"mutex", name, sync_holder::ending::abandon);
    // Keeps the abandoned mutex in existence once its holder is gone.
    hm::named_mutex keeper(name.c_str(), false, true);
    holder.finish();
    // keeper keeps the abandoned mutex in existence, so construction finds the same object and is
    // granted ownership of it.
    hm::named_mutex mutex(name.c_str(), true, true);
    EXPECT_TRUE(mutex.owned());
}

TEST_F(named_mutex_test, a_name_taken_by_another_kind_of_object_gives_a_null_mutex_never_owned) {
    // A semaphore takes the name first, so no mutex can be created or opened under it.
    const hm_test::unique_handle semaphore(hm::create_global_semaphore(0, 1, name.c_str()));
    ASSERT_TRUE(semaphore);
    for (const bool initial_owner : {false, true}) {
        hm::named_mutex mutex(name.c_str(), initial_owner, true);
        EXPECT_EQ(mutex.handle(), nullptr) << initial_owner;
        EXPECT_FALSE(mutex.owned()) << initial_owner;
        EXPECT_FALSE(mutex.try_lock()) << initial_owner;
        // unlock on the null, never-owned mutex must return without affecting the next case.
        mutex.unlock();
    }
}

}  // namespace
