#include "uninstall/dialog_failure.hpp"

#include "uninstall/texts.hpp"

#include <new>
#include <system_error>

namespace uninstall {
namespace {

DWORD code_of_current_exception() {
    try {
        throw;
    } catch (const std::system_error& e) {
        return static_cast<DWORD>(e.code().value());
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return static_cast<DWORD>(E_FAIL);
    }
}

}  // namespace

INT_PTR end_after_failure(HWND dialog, INT_PTR result) noexcept {
    // Told while the dialog is still there to own the box: ending it hides it.
    try {
        show_system_error(code_of_current_exception());
    } catch (...) {
        // Nothing is left to tell the user with; the dialog ends all the same.
    }
    EndDialog(dialog, result);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    return TRUE;
}

}  // namespace uninstall
