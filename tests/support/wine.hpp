// Where Wine and Windows differ: the code does what Windows needs, and a test
// tolerates Wine's answer only through one of the names below, each with the
// difference it stands for.
#pragma once

namespace hm_test::wine {

// True under Wine (its ntdll exports wine_get_version).
bool running();

// Enter right after a dialog appears: Windows sends the command of the
// focused push button (the first tab stop), Wine 8 that of the template's
// default button.
inline bool enter_takes_the_default_button() { return running(); }

}  // namespace hm_test::wine
