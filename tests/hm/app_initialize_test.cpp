/*
 * Starts copies of a helper host program whose version or manifest resources have been rewritten,
 * and checks what its start-up code derives from them. resource_bytes reads one resource out of a
 * program loaded as data, update_resource writes bytes back in place of resource 1, and host_copy
 * gives each case a fresh copy in its own folder so no change carries into the next case. The
 * first test runs a copy in "check" mode against the expected id and title, then in "hold" mode,
 * paced by two named events, to read the instance semaphore while the host runs and after it
 * exits. The second test strips the manifest and expects an ownerless OK box, the exit code -11
 * and no semaphore.
 */
#include "support/dialog_driver.hpp"
#include "support/handle.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "support/sync_holder.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// app_start_host is linked with the start-up object, which runs before its
// entry point; these tests start copies of it whose resources they change.

namespace {

namespace fs = boost::filesystem;

// Kept as a DWORD so it compares directly with the unsigned exit code that wait returns, in which
// -11 reads as 0xFFFFFFF5.
constexpr DWORD initialization_failed = static_cast<DWORD>(-11);
// What windres gives resources without a LANGUAGE statement.
constexpr WORD resource_language = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Loading as a data file maps the resources without running any of the program's code; the bytes
// are copied before FreeLibrary because the locked pointer is only valid while the module stays
// mapped.
std::vector<char> resource_bytes(const fs::path& program, const wchar_t* type, WORD id) {
    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        throw std::runtime_error("cannot load the program as data");
    std::vector<char> bytes;
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type)) {
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        bytes.assign(data, data + SizeofResource(module, found));
    }
    FreeLibrary(module);
    // A resource that is absent or empty throws here, so a case never writes an empty block over a
    // real one.
    if (bytes.empty())
        throw std::runtime_error("resource missing");
    return bytes;
}

// Replaces resource `id` of `type` in the program.
void update_resource(const fs::path& program, const wchar_t* type, WORD id, const std::vector<char>& bytes) {
    const HANDLE update = BeginUpdateResourceW(program.c_str(), FALSE);
    if (!update)
        throw std::runtime_error("BeginUpdateResourceW failed");
    // Resources are keyed by type, id and language; with a language other than that of the
    // existing resource, this would add a second resource beside the old one instead of replacing
    // it.
    const BOOL updated = UpdateResourceW(update, type, MAKEINTRESOURCEW(id), resource_language,
                                         const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    // When UpdateResourceW fails, passing TRUE discards the pending changes so the file is left as
    // it was; either failure throws.
    if (!EndUpdateResourceW(update, !updated) || !updated)
        throw std::runtime_error("updating a resource failed");
}

// A copy of the host under `name` in a folder of its own on C:.
class host_copy {
public:
    // path is built from folder, which works only because folder is declared first and so is
    // constructed before it; the copy fails rather than overwrite an existing file.
    explicit host_copy(const std::wstring& name) : path(folder / name) {
        if (!CopyFileW(hm_test::helper_program(L"app_start_host.exe").c_str(), path.c_str(), TRUE))
            throw std::runtime_error("cannot copy the host");
    }

    hm_test::temp_dir folder;
    fs::path path;
};

std::wstring instance_semaphore_name(const std::wstring& application_id) {
    return L"Global\\" + application_id + L".{a3526b56-ca7c-4e16-8a26-da7758a378fd}";
}

TEST(app_initialize, fixes_the_application_id_and_counts_the_program_while_it_runs) {
    struct case_ {
        const char* name;
        std::wstring file_name;
        std::function<void(const fs::path&)> change;
        std::wstring application_id;
        // What message boxes show without a caption: the display name, else the file name.
        std::wstring title;
    };
    const case_ cases[] = {
        {"no names in the version block: the file name up to its last dot", L"hm.start.host.exe",
         [](const fs::path& program) {
             update_resource(program, RT_VERSION, 1, resource_bytes(program, RT_VERSION, 3));
         },
         L"hm.start.host", L"hm.start.host"},
        {"the version block's application id", L"app_start_host.exe", [](const fs::path&) {}, L"HmStartHost",
         L"HmStartProduct 7.07"},
        {"no application id: the product name", L"app_start_host.exe",
         [](const fs::path& program) {
             update_resource(program, RT_VERSION, 1, resource_bytes(program, RT_VERSION, 2));
         },
         L"HmStartProduct", L"HmStartProduct 7.07"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        host_copy host(c.file_name);
        c.change(host.path);

        // The expected id and the expected title are passed on the host's command line, and the
        // host must exit with 0.
        EXPECT_EQ(hm_test::run_program(host.path, L"check " + c.application_id + L" \"" + c.title + L"\""), 0u);

        const hm_test::named_event ready(L"host-ready");
        const hm_test::named_event finish(L"host-finish");
        hm_test::child_process holder(host.path, L"hold " + ready.name + L" " + finish.name);
        // Waiting for the ready event ensures the host has passed its start-up, so the semaphore
        // exists before it is opened.
        holder.wait_for(ready.handle.get());
        const hm_test::unique_handle semaphore(
            OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, instance_semaphore_name(c.application_id).c_str()));
        ASSERT_TRUE(semaphore) << "no instance-count semaphore for the expected id";
        EXPECT_EQ(hm_test::semaphore_count(semaphore.get()), 1);
        SetEvent(finish.handle.get());
        EXPECT_EQ(holder.wait(), 0u);
        // This test's own handle keeps the semaphore alive after the host exits, so a count back
        // at 0 shows the host released its unit.
        EXPECT_EQ(hm_test::semaphore_count(semaphore.get()), 0) << "the count outlived the program";
    }
}

TEST(app_initialize, without_common_controls_6_the_program_shows_the_failure_and_ends_with_minus_11) {
    host_copy host(L"app_start_host.exe");
    // The manifest without its dependency on Common Controls 6.
    const std::string stripped =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\n";
    update_resource(host.path, RT_MANIFEST, 1, std::vector<char>(stripped.begin(), stripped.end()));

    hm_test::child_process program(host.path, L"check HmStartHost \"HmStartProduct 7.07\"");
    // Answering the box with IDOK lets the failing start-up continue to its exit instead of
    // waiting for a user.
    hm_test::box_answer watcher(program.main_thread_id(), IDOK);
    EXPECT_EQ(program.wait(), initialization_failed);
    const auto seen = watcher.finish();
    ASSERT_TRUE(seen) << "no box was shown";
    EXPECT_EQ(seen->text, L"Initialization Error");
    EXPECT_EQ(seen->buttons, std::set<int>{IDOK});
    // No window of the program exists yet at this point of start-up, so the box has no owner.
    EXPECT_EQ(seen->owner, nullptr);

    const hm_test::unique_handle semaphore(
        OpenSemaphoreW(SYNCHRONIZE, FALSE, instance_semaphore_name(L"HmStartHost").c_str()));
    EXPECT_FALSE(semaphore) << "a program that failed to start was counted";
}

}  // namespace
