// Times the install-log reader against reading the same file raw in one
// ReadFile: a log of 20,000 short entries in both encodings, and 8-bit logs of
// 10,000, 20,000 and 40,000 entries of about 1,000 characters each, whose
// times must grow with the number of lines, not with its square.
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

// Each short log below has this many numbered entries, and measure requires the reader to return
// exactly this count.
constexpr int entry_count = 20000;
constexpr int long_entry_counts[] = {10000, 20000, 40000};
// Close to the 8-bit form's limit of 1,023 bytes a line.
constexpr std::size_t long_entry_chars = 1000;
constexpr int runs = 7;
// A slow case (a reader gone quadratic) takes no further run once its runs
// have taken this long, so that the whole benchmark stays short.
constexpr double run_budget_ms = 10000;

// Five comment lines that open every log built here. Because measure compares the reader's count
// only with the numbered entries, the reader must not count these lines as entries.
const wchar_t header[] = L"// Uninstall Log File v1\r\n// Made by the installer\r\n// Install\r\n"
                         L"// Install Path : C:\\Program Files\\Harkmoor\\Brelvane 7\r\n"
                         L"// Shortcut Path : C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Brelvane 7\r\n";

std::wstring log_text() {
    std::wstring text = header;
    for (int k = 0; k < entry_count; ++k) {
        // Every 50th entry (k = 0, 50, 100, …) is a folder line with code 0000 and no file name.
        // The other 49 get code 0103 and a file under set_<k/50>; for example, k = 51 gives
        // "51:0103:1 -- …\data\set_1\file_51.dat".
        const bool folder = k % 50 == 0;
        text += std::to_wstring(k) + (folder ? L":0000:1 -- " : L":0103:1 -- ") +
                L"C:\\Program Files\\Harkmoor\\Brelvane 7\\data\\set_" + std::to_wstring(k / 50);
        if (!folder)
            text += L"\\file_" + std::to_wstring(k) + L".dat";
        text += L"\r\n";
    }
    return text;
}

// File entries whose lines, line end included, are long_entry_chars long.
std::wstring long_log_text(int count) {
    std::wstring text = header;
    for (int k = 0; k < count; ++k) {
        std::wstring line = std::to_wstring(k) + L":0100:1 -- C:\\Program Files\\Harkmoor\\Brelvane 7\\data\\set_" +
                            std::to_wstring(k / 50) + L"\\file_" + std::to_wstring(k) + L"_";
        // Pads with 'x' to leave room for ".dat" (4) and CRLF (2), so each finished line is
        // exactly long_entry_chars. For example, an 80-character prefix gets 1000 − 2 − 80 − 4 =
        // 914 x's. The unsigned subtraction relies on the prefix staying under 994 characters, and
        // here it stays under 100.
        line.append(long_entry_chars - 2 - line.size() - 4, L'x');
        text += line + L".dat\r\n";
    }
    return text;
}

std::string narrow_form(const std::wstring& text) {
    return std::string(text.begin(), text.end());  // the text is ASCII
}

std::string utf16_form(const std::wstring& text) {
    // The FF FE byte order mark, then each UTF-16 unit low byte first, so L'A' (0x41) becomes the
    // bytes 41 00.
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

void write_file(const boost::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps the CRLF line ends as written. Truncation matters because every long log
    // reuses one path, and a new file may be shorter than the one before.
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
    // One ReadFile covers the whole file, since the largest log here (40,000 × 1,000 bytes plus
    // the header) fits a DWORD count.
    const BOOL ok = ReadFile(file, bytes.get(), static_cast<DWORD>(size.QuadPart), &count, nullptr);
    CloseHandle(file);
    // A short read counts as a failure just like a failed call, so the baseline never times a
    // partial read.
    if (!ok || count != size.QuadPart)
        throw std::runtime_error("cannot read the log");
}

std::size_t read_log(const boost::filesystem::path& path) {
    uninstall::install_log log;
    log.read(path.c_str());
    std::size_t entries = 0;
    // Walks the list through next from first, so the timed work includes visiting every entry and
    // not only the parse.
    for (auto* e = log.first; e; e = e->next)
        ++entries;
    return entries;
}

double median_ms(const std::function<void()>& work) {
    std::vector<double> times;
    double total = 0;
    // Stops after runs runs, or once the total reaches run_budget_ms. At least one run always
    // happens, so times is never empty. For example, 4,000 ms runs stop after the third (12,000
    // ms), and the result is the middle of three.
    for (int i = 0; i < runs && total < run_budget_ms; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        total += times.back();
    }
    std::sort(times.begin(), times.end());
    // With 7 runs this is index 3, the true middle. With an even count, such as 2, it takes the
    // upper of the two middle values.
    return times[times.size() / 2];
}

// The reader's median time in ms; prints it with its ratio to the raw read.
double measure(const char* form, const boost::filesystem::path& path, const std::string& bytes, int entries) {
    write_file(path, bytes);
    // Checks the entry count once before any timing, so a reader that drops lines fails instead of
    // looking fast.
    if (read_log(path) != static_cast<std::size_t>(entries))
        throw std::runtime_error("the reader missed entries");
    const double raw = median_ms([&] { read_raw(path); });
    const double reader = median_ms([&] { read_log(path); });
    std::printf("  %-6s %6d entries %9zu bytes: reader %9.2f ms, raw read %7.3f ms, ratio %6.2f (goal <= 2)\n", form,
                entries, bytes.size(), reader, raw, reader / raw);
    return reader;
}

}  // namespace

int wmain() {
    try {
        const boost::filesystem::path dir =
            boost::filesystem::temp_directory_path() / boost::filesystem::unique_path(L"hm-bench-%%%%%%%%");
        boost::filesystem::create_directories(dir);
        std::printf("install log reader, median of %d runs (fewer once a case has taken %.0f s)\n", runs,
                    run_budget_ms / 1000);
        std::exception_ptr failure;
        try {
            std::printf("short paths\n");
            const std::wstring text = log_text();
            measure("8-bit", dir / L"narrow.ulog", narrow_form(text), entry_count);
            measure("UTF-16", dir / L"utf16.ulog", utf16_form(text), entry_count);
            std::printf("lines of %zu characters\n", long_entry_chars);
            // Starting at 0 skips the ratio for the first count. Later ratios compare 20,000 with
            // 10,000 lines and 40,000 with 20,000. Linear time gives about 2 and quadratic time
            // about 4, which the 2.4 goal tells apart.
            double previous = 0;
            for (const int count : long_entry_counts) {
                const double reader = measure("8-bit", dir / L"long.ulog", narrow_form(long_log_text(count)), count);
                if (previous > 0)
                    std::printf("  twice the lines: %.2f times the time (goal <= 2.4)\n", reader / previous);
                previous = reader;
            }
        } catch (...) {
            // Holds the error so the temporary folder is still removed. remove_all takes an
            // error_code so that a failed cleanup cannot replace the first exception.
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
