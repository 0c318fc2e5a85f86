/*
 * Draws names through a stored function, by default Boost's unique_path, until a counter reaches
 * the budget.
 */
#include "uninstall/name_draws.hpp"

#include <boost/filesystem/operations.hpp>

#include <utility>

namespace uninstall {

name_draws::name_draws()
    : name_draws([](const boost::filesystem::path& model) { return boost::filesystem::unique_path(model); }) {}

name_draws::name_draws(draw_function draw) : draw_(std::move(draw)) {}

std::optional<boost::filesystem::path> name_draws::next(const boost::filesystem::path& model) {
    if (drawn_ == budget)
        return std::nullopt;
    // Counted before the draw, so a draw that throws still uses up its turn.
    ++drawn_;
    return draw_(model);
}

}  // namespace uninstall
