/*
 * Keeps the single process-wide hooks object and answers the application's title from its hook,
 * else version information, else the executable's name.
 */
#include "hm/ui/hooks.hpp"

#include "hm/fs/module_path.hpp"
#include "hm/version_info.hpp"

namespace hm::ui {

hooks& hooks::instance() {
    static hooks instance;
    return instance;
}

void set_icon_provider(std::function<HICON()> provider) {
    hooks::instance().icon = std::move(provider);
}

std::wstring application_title() {
    if (const auto& title = hooks::instance().title)
        return title();
    std::wstring name = version_info::of_module().display_name();
    // An empty display name counts as none.
    if (!name.empty())
        return name;
    return fs::module_path().stem().wstring();
}

}  // namespace hm::ui
