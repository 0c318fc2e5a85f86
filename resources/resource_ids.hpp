// Ids of the uninstaller's resources and dialog controls, shared by the
// resource scripts and the code. Plain macros: the resource compiler's
// preprocessor reads this file too and knows nothing of C++.
#pragma once

// Resources
#define IDI_APP_ICON 128     // the application icon: windows, the About box
#define IDD_ABOUT_BOX 100    // dialog template of the About box
#define IDD_MAIN_DIALOG 102  // dialog template of the main dialog

// Main dialog (besides IDOK and IDCANCEL)
#define IDC_KEEP_PRIVATE 1000  // check box: keep the private parameters
#define IDC_STATUS_TEXT 1001   // names the product being removed
#define IDC_WAIT_TEXT 1002     // shown while the uninstall runs

// The main dialog's system-menu item that opens the About box. The low four
// bits of a system command belong to the system, so the id keeps them clear.
#define IDM_ABOUT_BOX 16

// About box (besides IDOK)
#define IDC_ABOUT_NAME 1019     // the uninstaller's name and version
#define IDC_ABOUT_LEGAL 1020    // the legal notice of the version block
#define IDC_ABOUT_ADDRESS 1122  // the maker's postal address, three lines
#define IDC_ABOUT_PHONE 1123
#define IDC_ABOUT_FAX 1124
#define IDC_ABOUT_EMAIL 1125
#define IDC_ABOUT_WEB 1715

// A control that the code never addresses.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
