// Fresh names for what the self-removal creates in the system's temporary
// folder, from one budget for all of them. Each name is tried by creating
// it; one that someone planted costs a draw, and once the budget is spent
// the self-removal gives up instead of spinning.
#pragma once

#include <boost/filesystem/path.hpp>

#include <functional>
#include <optional>

namespace uninstall {

class name_draws {
public:
    // A name made from a model whose '%' each stand for a random hexadecimal digit.
    using draw_function = std::function<boost::filesystem::path(const boost::filesystem::path& model)>;

    static constexpr int budget = 100;

    // Random names (Boost's unique_path).
    name_draws();
    // Names from `draw`, for tests that script them.
    explicit name_draws(draw_function draw);

    // The next name for `model`; none once `budget` names have been drawn.
    // Boost.Filesystem's errors (no random source) pass through.
    std::optional<boost::filesystem::path> next(const boost::filesystem::path& model);

    int drawn() const noexcept { return drawn_; }

private:
    draw_function draw_;
    int drawn_ = 0;
};

}  // namespace uninstall
