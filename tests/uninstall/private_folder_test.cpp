// The self-removal's private folder and the names drawn for it and for the
// program inside: a name that exists is never used, the draws for both come
// from one budget of 100, and what was made goes again unless it is kept.

#include "uninstall/name_draws.hpp"
#include "uninstall/private_folder.hpp"
#include "uninstall/temp_program.hpp"

#include "support/files.hpp"
#include "support/temp_dir.hpp"

#include <windows.h>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = boost::filesystem;

// Each % becomes one lowercase hexadecimal digit, as the first test's patterns check: eight for
// the folder, five for the program.
const fs::path folder_model = L"hm-%%%%%%%%";
const fs::path program_model = L"hm-%%%%%.tmp";
const std::string content = "MZ the program's bytes";

// Hands out the given names in order, then the last one over and over.
uninstall::name_draws scripted(std::vector<fs::path> names) {
    // The lambda keeps its own copy of the names and a counter. std::min holds the index at the
    // last name once the list is used up, so {"a", "b"} gives a, b, b, b.
    return uninstall::name_draws([names, next = std::size_t{0}](const fs::path&) mutable {
        return names.at(std::min(next++, names.size() - 1));
    });
}

// Alternates the two models over exactly the budget and checks every name against its model. More
// than 90 of the 100 must be distinct. A draw past the budget gives no name, and drawn() stays at
// the budget.
TEST(name_draws, follow_the_model_and_stop_after_the_budget) {
    uninstall::name_draws names;
    std::set<std::string> drawn;
    for (int i = 0; i < uninstall::name_draws::budget; ++i) {
        const auto name = names.next(i % 2 ? folder_model : program_model);
        ASSERT_TRUE(name) << "draw " << i;
        EXPECT_TRUE(std::regex_match(name->string(), std::regex(i % 2 ? "hm-[0-9a-f]{8}" : "hm-[0-9a-f]{5}\\.tmp")))
            << name->string();
        drawn.insert(name->string());
    }
    EXPECT_GT(drawn.size(), 90u) << "the names are hardly random";
    EXPECT_FALSE(names.next(folder_model));
    EXPECT_EQ(names.drawn(), uninstall::name_draws::budget);
}

// The first two names are taken, one by a file and one by a folder holding a program. The
// constructor must draw a third and create that folder empty, and both others' contents stay as
// they were.
TEST(private_folder, never_opens_a_name_that_exists_and_draws_again) {
    const hm_test::temp_dir parent;
    hm_test::write_file(parent / "hm-00000001", "someone else's file");
    fs::create_directory(parent / "hm-00000002");
    hm_test::write_file(parent / "hm-00000002" / "planted.exe", "someone else's program");
    auto names = scripted({"hm-00000001", "hm-00000002", "hm-00000003"});

    uninstall::private_folder folder(parent.path(), folder_model, names);

    EXPECT_EQ(names.drawn(), 3);
    EXPECT_EQ(folder.path(), parent / "hm-00000003");
    EXPECT_TRUE(fs::is_directory(folder.path()));
    EXPECT_TRUE(fs::is_empty(folder.path()));
    EXPECT_EQ(hm_test::read_file(parent / "hm-00000001"), "someone else's file");
    EXPECT_EQ(hm_test::read_file(parent / "hm-00000002" / "planted.exe"), "someone else's program");
}

// The parent is missing, so creating the folder fails for a reason other than a taken name. That
// throws after the first draw instead of drawing again.
TEST(private_folder, a_folder_that_cannot_be_created_is_an_error) {
    const hm_test::temp_dir parent;
    auto names = scripted({"hm-00000001"});
    EXPECT_THROW(uninstall::private_folder(parent / "no such folder", folder_model, names), std::system_error);
    EXPECT_EQ(names.drawn(), 1) << "only a taken name is worth another draw";
}

// Both folders go out of scope at the closing brace, and only the one that was kept stays.
TEST(private_folder, is_removed_unless_kept) {
    const hm_test::temp_dir parent;
    auto names = scripted({"hm-00000001", "hm-00000002"});
    {
        uninstall::private_folder dropped(parent.path(), folder_model, names);
        uninstall::private_folder kept(parent.path(), folder_model, names);
        kept.keep();
    }
    EXPECT_FALSE(fs::exists(parent / "hm-00000001"));
    EXPECT_TRUE(fs::is_directory(parent / "hm-00000002"));
}

// Every name taken: the folder and the program share the 100 draws, and a
// folder made before the budget ran out goes again.
TEST(private_folder, shares_one_budget_with_the_program_and_gives_up_when_it_is_spent) {
    // In the first case no folder is ever made. In the second, the 100th draw makes hm-free, which
    // leaves the program no draw, so its constructor throws and the folder's destructor removes
    // hm-free. In the third, the folder takes one draw and the program's 99 all meet the planted
    // file.
    const struct {
        const char* name;
        int folder_names_taken;
        bool program_names_taken;
    } cases[] = {
        {"every folder name taken", uninstall::name_draws::budget, false},
        {"the last draw spent on the folder", uninstall::name_draws::budget - 1, false},
        {"every program name taken", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hm_test::temp_dir parent;
        fs::create_directory(parent / "hm-taken");
        int folder_draws = 0;
        // Counts only the folder model's draws, so the first folder_names_taken of them name the
        // existing hm-taken folder.
        uninstall::name_draws names([&](const fs::path& model) -> fs::path {
            if (model == folder_model)
                return folder_draws++ < c.folder_names_taken ? "hm-taken" : "hm-free";
            return c.program_names_taken ? "hm-taken.tmp" : "hm-free.tmp";
        });
        try {
            uninstall::private_folder folder(parent.path(), folder_model, names);
            if (c.program_names_taken)
                hm_test::write_file(folder.path() / "hm-taken.tmp", "someone else's");
            uninstall::temp_program program(content.data(), content.size(), folder.path(), program_model, names);
            FAIL() << "more than " << uninstall::name_draws::budget << " names were drawn";
        } catch (const std::system_error& e) {
            // Spending the budget ends in a system_error carrying ERROR_FILE_EXISTS, whichever
            // constructor spent the last draw.
            EXPECT_EQ(e.code().value(), ERROR_FILE_EXISTS);
        }
        EXPECT_EQ(names.drawn(), uninstall::name_draws::budget);
        // Nothing is ever written into the folder that was already there.
        EXPECT_TRUE(fs::is_empty(parent / "hm-taken"));
        if (c.program_names_taken) {
            // The planted file keeps the folder; the program was never written.
            EXPECT_EQ(hm_test::read_file(parent / "hm-free" / "hm-taken.tmp"), "someone else's");
            EXPECT_FALSE(fs::exists(parent / "hm-free" / "hm-free.tmp"));
        } else {
            EXPECT_FALSE(fs::exists(parent / "hm-free")) << "the folder made stayed";
        }
    }
}

}  // namespace
