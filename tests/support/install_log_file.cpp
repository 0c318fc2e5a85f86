/*
 * Writes install logs in the installer's line format as UTF-16LE bytes, through write_file.
 */
#include "support/install_log_file.hpp"

#include "support/files.hpp"

#include <cstddef>

namespace hm_test {

std::string utf16_log_bytes(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        // Each UTF-16 unit goes out low byte first: L'A' (0x0041) becomes 0x41, 0x00.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

void write_install_log(const boost::filesystem::path& file, const std::vector<log_item>& items) {
    std::wstring text = L"// Uninstall Log File v1\n"
                        L"// Written by a test\n"
                        L"// Install\n"
                        L"// Install Path : C:\\Brelvane\n"
                        L"// Shortcut Path : C:\\Menu\\Brelvane\n";
    int n = 0;
    for (const log_item& item : items) {
        // Kind fills the high bits and category the low byte: kind 2, category -1 gives 0x2FF,
        // written "02FF".
        const unsigned code = (static_cast<unsigned>(item.kind) << 8) | (static_cast<unsigned>(item.category) & 0xFF);
        std::wstring hex(4, L'0');
        for (std::size_t i = 0; i < hex.size(); ++i)
            hex[hex.size() - 1 - i] = L"0123456789ABCDEF"[(code >> (4 * i)) & 0xF];
        // Numbers lines from 0, e.g. "0:02FF:1 -- C:\Brelvane\a.txt".
        text += std::to_wstring(n++) + L":" + hex + L":1 --";
        if (!item.path.empty())
            text += L" " + item.path;
        text += L"\n";
    }
    write_file(file, utf16_log_bytes(text));
}

}  // namespace hm_test
