/*
 * Checks the names that the app layer derives from an application id against the kernel objects
 * themselves, by opening the expected global names directly. hm::application_id is storage shared
 * by the whole test process: the first test expects it to be empty, so it relies on running before
 * the later tests store "Brelvane7". instance_semaphore hands out one object on every call, so the
 * counts seen here include this test process.
 */
#include "hm/app/names.hpp"
#include "hm/application_id.hpp"
#include "hm/named_mutex.hpp"
#include "support/handle.hpp"
#include "support/sync_holder.hpp"

#include <gtest/gtest.h>

#include <windows.h>

// These tests build the real names of the application id "Brelvane7", which
// are shared across the whole Wine prefix: they run under a resource lock.

namespace {

const wchar_t* const mutex_kernel_name = L"Global\\Brelvane7.{5ead623c-dfcd-474d-8e3c-e6978cac039e}";
const wchar_t* const semaphore_kernel_name = L"Global\\Brelvane7.{a3526b56-ca7c-4e16-8a26-da7758a378fd}";

TEST(application_id, is_empty_until_start_up_stores_it) {
    EXPECT_TRUE(hm::application_id().empty());
    hm::application_id() = L"Brelvane7";
    EXPECT_EQ(hm::application_id(), L"Brelvane7");
    EXPECT_EQ(&hm::application_id(), &hm::application_id());
}

TEST(application_mutex_name, appends_the_mutex_guid) {
    EXPECT_EQ(hm::app::application_mutex_name(L"Brelvane7"), L"Brelvane7.{5ead623c-dfcd-474d-8e3c-e6978cac039e}");
}

TEST(application_mutex_name, as_a_global_mutex_is_the_name_the_product_opens) {
    hm::named_mutex mutex(hm::app::application_mutex_name(L"Brelvane7").c_str(), true, true);
    ASSERT_TRUE(mutex.owned());
    const hm_test::unique_handle opened(OpenMutexW(SYNCHRONIZE, FALSE, mutex_kernel_name));
    ASSERT_TRUE(opened);
    // This thread already owns the mutex, so a zero-timeout wait through the second handle
    // succeeds at once. The ReleaseMutex below undoes only that extra acquisition, and the mutex
    // stays held for the check that follows.
    EXPECT_EQ(WaitForSingleObject(opened.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0))
        << "the owning thread takes it again";
    ReleaseMutex(opened.get());
    EXPECT_FALSE(hm_test::other_process_can_take_mutex(hm::app::application_mutex_name(L"Brelvane7")));
}

TEST(instance_semaphore, counts_this_process_once_under_the_product_name) {
    hm::application_id() = L"Brelvane7";
    hm::named_semaphore& semaphore = hm::app::instance_semaphore();
    EXPECT_EQ(&hm::app::instance_semaphore(), &semaphore);
    EXPECT_EQ(semaphore.current_count(), 1);

    const hm_test::unique_handle opened(OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, semaphore_kernel_name));
    ASSERT_TRUE(opened);
    EXPECT_EQ(hm_test::semaphore_count(opened.get()), 1);
}

TEST(instance_semaphore, another_program_of_the_application_counts_until_it_exits) {
    hm::application_id() = L"Brelvane7";
    hm::named_semaphore& semaphore = hm::app::instance_semaphore();
    hm_test::sync_holder other(L"instance", L"Brelvane7", hm_test::sync_holder::ending::release);
    // The holder's unit adds to this process's own one, and finishing it returns that unit.
    EXPECT_EQ(semaphore.current_count(), 2);
    other.finish();
    EXPECT_EQ(semaphore.current_count(), 1);
}

}  // namespace
