// The About box: the uninstaller's own name, version and legal notice with
// the maker's contact lines, centred on the main dialog that opens it.
#pragma once

#include <windows.h>

namespace uninstall {

// The procedure of dialog template IDD_ABOUT_BOX, for DialogBoxParamW with
// the main dialog as owner. Ends the box with the id of the button that
// closed it (IDOK or IDCANCEL); no exception leaves it.
INT_PTR CALLBACK about_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace uninstall
