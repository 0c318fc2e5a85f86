/*
 * Tests resource lookup in hm::res against two modules: this test program's own resources, and a
 * language module loaded as a data file and installed as the current resource module.
 * find_resource searches the language module first unless it is told to use the executable only,
 * and it gives a null view for a resource that is missing or has no bytes. resource_stream wraps
 * the found bytes in a memory stream without copying them. The other tests cover integer names and
 * types, falling back to the executable when no language module is set, and a bzip2-packed
 * resource that must unpack to the bytes of its plain twin.
 */
#include "hm/res/resource.hpp"

#include "hm/bzip2.hpp"
#include "hm/lang/settings.hpp"
#include "support/helper_program.hpp"
#include "support/record.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Resource scripts: resource_test.rc (this program) and
// programs/language_module.rc (the stand-in language module).

std::string bytes_of(const hm::res::resource_view& view) {
    // A null view gives an empty string, so a missing resource compares as empty.
    return view.data ? std::string(static_cast<const char*>(view.data), view.size) : std::string();
}

// Makes a program with other resources the language module, as a module of
// another language would be, and puts the executable back afterwards.
class with_language_module : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = hm_test::helper_program(L"language_module.exe").wstring();
        // As a data file, the module is mapped for its resources without running any of its code.
        // A failed ASSERT in SetUp skips the test body.
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << GetLastError();
        hm::lang::settings::instance().resource_module = module;
    }
    void TearDown() override {
        // The setting is cleared before FreeLibrary, so it never refers to an unloaded module.
        hm::lang::settings::instance().resource_module = nullptr;
        if (module)
            FreeLibrary(module);
    }

    HMODULE module = nullptr;
};

struct lookup_case {
    const wchar_t* name;
    bool exe_only;
    const char* expected;  // null: missing
};

// Each name is tried both ways. With exe_only true, the language module is skipped: LANG_ONLY is
// then missing, and IN_BOTH answers with the executable's text.
const lookup_case lookup_cases[] = {
    {L"IN_BOTH", false, "from the language module"},
    {L"IN_BOTH", true, "from the executable"},
    {L"LANG_ONLY", false, "only in the language module"},
    {L"LANG_ONLY", true, nullptr},
    {L"EXE_ONLY", false, "only in the executable"},
    {L"EXE_ONLY", true, "only in the executable"},
    {L"NOWHERE", false, nullptr},
    {L"NOWHERE", true, nullptr},
    {L"EMPTY", false, nullptr},
};

TEST_F(with_language_module, the_language_module_is_searched_first_then_the_executable) {
    for (const lookup_case& c : lookup_cases) {
        SCOPED_TRACE(hm_test::utf8(c.name) + (c.exe_only ? ", executable only" : ""));
        const hm::res::resource_view view = hm::res::find_resource(c.name, RT_RCDATA, c.exe_only);
        if (c.expected) {
            EXPECT_EQ(bytes_of(view), c.expected);
        } else {
            EXPECT_EQ(view.data, nullptr);
            EXPECT_EQ(view.size, 0u);
        }
    }
}

TEST_F(with_language_module, a_stream_reads_the_resource_in_place) {
    hm::imemstream stream = hm::res::resource_stream(RT_RCDATA, L"IN_BOTH");
    const hm::res::resource_view view = hm::res::find_resource(L"IN_BOTH", RT_RCDATA, false);
    // The stream's view has the same address and size as find_resource's answer, which shows the
    // stream reads the resource in place.
    EXPECT_EQ(stream.rdbuf()->view().data, view.data);
    EXPECT_EQ(stream.rdbuf()->view().size, view.size);
    std::string text;
    std::getline(stream, text);
    EXPECT_EQ(text, "from the language module");
}

TEST(resource, without_a_language_module_the_executable_answers) {
    hm::lang::settings::instance().resource_module = nullptr;
    EXPECT_EQ(bytes_of(hm::res::find_resource(L"IN_BOTH", RT_RCDATA, false)), "from the executable");
    // The setting that was null now holds this program's module handle, so the lookup falls back
    // to the executable as the resource module.
    EXPECT_EQ(hm::lang::settings::instance().resource_module, GetModuleHandleW(nullptr));
}

TEST(resource, integer_names_and_types) {
    // Integer ids work for both name and type, and the type is part of the lookup: name 5 under
    // RT_RCDATA is missing, and name 6 is missing under type 300.
    EXPECT_EQ(bytes_of(hm::res::find_resource(MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(300), false)), "a numbered type");
    EXPECT_EQ(hm::res::find_resource(MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(300), false).data, nullptr);
    EXPECT_EQ(hm::res::find_resource(MAKEINTRESOURCEW(5), RT_RCDATA, false).data, nullptr);
}

TEST(resource, a_missing_resource_gives_a_stream_at_its_end_with_an_empty_view) {
    // EMPTY exists, with no bytes: that counts as missing too.
    ASSERT_NE(FindResourceW(nullptr, L"EMPTY", RT_RCDATA), nullptr);
    for (const wchar_t* name : {L"NOWHERE", L"EMPTY"}) {
        hm::imemstream stream = hm::res::resource_stream(RT_RCDATA, name);
        // A missing resource gives a stream already at its end: the first get returns eof and sets
        // eofbit.
        EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
        EXPECT_TRUE(stream.eof());
        EXPECT_EQ(stream.rdbuf()->view().data, nullptr);
        EXPECT_EQ(stream.rdbuf()->view().size, 0u);
    }
}

TEST(resource, a_compressed_resource_unpacks_to_the_original_bytes) {
    const hm::res::resource_view original = hm::res::find_resource(L"PAYLOAD", RT_RCDATA, true);
    ASSERT_NE(original.data, nullptr);
    hm::imemstream compressed = hm::res::resource_stream(RT_RCDATA, L"PAYLOAD_BZ2");
    const auto packed = compressed.rdbuf()->view();
    ASSERT_NE(packed.data, nullptr);
    // The packed bytes must be fewer than the original's, which shows the resource really is
    // compressed.
    EXPECT_LT(packed.size, original.size);

    hm::memstream unpacked = hm::bzip2_decompress(packed.data, packed.size);
    const auto view = unpacked.rdbuf()->view();
    EXPECT_TRUE(std::string(view.data, view.size) == bytes_of(original));
}

}  // namespace
