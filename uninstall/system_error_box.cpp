#include "uninstall/system_error_box.hpp"

#include "hm/error.hpp"
#include "hm/ui/message_box.hpp"
#include "uninstall/localized_string.hpp"

#include <system_error>

namespace uninstall {

void show_system_error(DWORD code)
{
    auto text = hm::system_error_text(code, 0);
    if (text.empty())
        text = localized_string(text::unknown_error);
    try {
        // No caption: the box takes the application title.
        hm::ui::message_box(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::system_error&) {
        // Callers report an error from their own error paths; a second
        // exception from here would end the program instead.
        OutputDebugStringW(text.append(L"\n").c_str());
    }
}

}  // namespace uninstall
