// The uninstaller's user texts: its localized string table, the product's
// display name and the captions, the "%1%" formatter and the system-error box.
#pragma once

#include "uninstall/captions.hpp"
#include "uninstall/format_text.hpp"
#include "uninstall/localized_string.hpp"
#include "uninstall/string_id.hpp"
#include "uninstall/system_error_box.hpp"
