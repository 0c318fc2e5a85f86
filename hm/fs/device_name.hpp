// Reserved device names inside paths: Windows takes an element named CON,
// PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9 for that device wherever it
// stands in a path, so "C:\Data\lpt2.txt" opens the printer port.
#pragma once

#include <string>

namespace hm::fs {

// Whether any element of `path` is such a name, in any case, also followed by
// an extension, by trailing dots or blanks, or by a colon and anything else
// ("nul.txt", "COM1 .log", "LPT2:"). COM and LPT take the superscript digits
// 1 to 3 as well, which the system counts as digits there.
bool has_device_name(const std::wstring& path);

}  // namespace hm::fs
