// Times the install-log reader on a generated log of 20,000 entries, in both
// encodings, against reading the same file raw in one ReadFile.
#include "uninstall/install_log.hpp"

#include <windows.h>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int entry_count = 20000;
constexpr int runs = 7;

std::wstring log_text() {
    std::wstring text =
        L"// Uninstall Log File v1\r\n// Made by the installer\r\n// Install\r\n"
        L"// Install Path : C:\\Program Files\\Harkmoor\\Brelvane 7\r\n"
        L"// Shortcut Path : C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Brelvane 7\r\n";
    for (int k = 0; k < entry_count; ++k) {
        const bool folder = k % 50 == 0;
        text += std::to_wstring(k) + (folder ? L":0000:1 -- " : L":0103:1 -- ") +
                L"C:\\Program Files\\Harkmoor\\Brelvane 7\\data\\set_" + std::to_wstring(k / 50);
        if (!folder)
            text += L"\\file_" + std::to_wstring(k) + L".dat";
        text += L"\r\n";
    }
    return text;
}

std::string narrow_form(const std::wstring& text) {
    return std::string(text.begin(), text.end());  // the text is ASCII
}

std::string utf16_form(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

void write_file(const boost::filesystem::path& path, const std::string& bytes) {
    boost::filesystem::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write the log");
}

// The baseline: the whole file in one ReadFile.
void read_raw(const boost::filesystem::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open the log");
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(size.QuadPart)]);
    DWORD count = 0;
    const BOOL ok = ReadFile(file, bytes.get(), static_cast<DWORD>(size.QuadPart), &count, nullptr);
    CloseHandle(file);
    if (!ok || count != size.QuadPart)
        throw std::runtime_error("cannot read the log");
}

std::size_t read_log(const boost::filesystem::path& path) {
    uninstall::install_log log;
    log.read(path.c_str());
    std::size_t entries = 0;
    for (auto* e = log.first; e; e = e->next)
        ++entries;
    return entries;
}

double median_ms(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void measure(const char* form, const boost::filesystem::path& path, const std::string& bytes) {
    write_file(path, bytes);
    if (read_log(path) != entry_count)
        throw std::runtime_error("the reader missed entries");
    const double raw = median_ms([&] { read_raw(path); });
    const double reader = median_ms([&] { read_log(path); });
    std::printf("  %-6s %9zu bytes: reader %8.2f ms, raw read %6.3f ms, ratio %6.1f\n", form, bytes.size(), reader,
                raw, reader / raw);
}

}  // namespace

int wmain() {
    try {
        const boost::filesystem::path dir =
            boost::filesystem::temp_directory_path() / boost::filesystem::unique_path(L"hm-bench-%%%%%%%%");
        boost::filesystem::create_directories(dir);
        std::printf("install log reader, %d entries, median of %d runs\n", entry_count, runs);
        const std::wstring text = log_text();
        std::exception_ptr failure;
        try {
            measure("8-bit", dir / L"narrow.ulog", narrow_form(text));
            measure("UTF-16", dir / L"utf16.ulog", utf16_form(text));
        } catch (...) {
            failure = std::current_exception();
        }
        boost::system::error_code ignored;
        boost::filesystem::remove_all(dir, ignored);
        if (failure)
            std::rethrow_exception(failure);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_install_log_read: %s\n", e.what());
        return 1;
    }
}
