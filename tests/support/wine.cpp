#include "support/wine.hpp"

#include "support/files.hpp"
#include "support/process.hpp"

#include <windows.h>

#include <intrin.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hm_test::wine {
namespace {

// Wine's own exports, for tests only: the host's name of a file of the
// prefix, and a host program run to its end. Each with Wine's own calling
// convention, which a 32-bit caller must match: the first is cdecl, while
// ntdll's export pops its own arguments (its 32-bit symbol is
// ___wine_unix_spawnvp@8).
using unix_file_name_function = char*(CDECL*)(const wchar_t*);
using unix_spawn_function = NTSTATUS(WINAPI*)(char* const* arguments, int wait);

template <class Function>
Function wine_export(const wchar_t* module, const char* name) {
    const FARPROC address = GetProcAddress(GetModuleHandleW(module), name);
    if (!address)
        throw std::runtime_error(std::string("no ") + name + " outside Wine");
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

std::string unix_name(const boost::filesystem::path& path) {
    char* const name = wine_export<unix_file_name_function>(L"kernel32.dll", "wine_get_unix_file_name")(path.c_str());
    if (!name)
        throw std::runtime_error("no host name for " + path.string());
    std::string result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

void run_host_program_to_success(std::vector<std::string> arguments) {
    const std::string name = arguments.front();
    if (run_host_program(std::move(arguments)) != 0)
        throw std::runtime_error("the host's " + name + " failed");
}

}  // namespace

int run_host_program(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Waited for, Wine answers the program's exit code (255 when a signal ended it).
    return static_cast<int>(wine_export<unix_spawn_function>(L"ntdll.dll", "__wine_unix_spawnvp")(argv.data(), TRUE));
}

bool running() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void restart_prefix() {
    if (run_program(system_folder() / L"wineboot.exe", L"-r") != 0)
        throw std::runtime_error("wineboot -r failed");
}

void point_unix_link(const boost::filesystem::path& link, const boost::filesystem::path& target) {
    // -n replaces a link to a folder instead of making a new one inside it.
    run_host_program_to_success({"ln", "-sfn", unix_name(target), unix_name(link)});
}

void remove_unix_link(const boost::filesystem::path& link) {
    run_host_program_to_success({"rm", "-f", unix_name(link)});
}

bool emulated() {
    constexpr unsigned highest_extended_leaf = 0x80000000;
    constexpr unsigned first_brand_leaf = 0x80000002;
    constexpr unsigned brand_leaves = 3;
    std::array<int, 4> registers{};
    __cpuid(registers.data(), static_cast<int>(highest_extended_leaf));
    if (static_cast<unsigned>(registers[0]) < first_brand_leaf + brand_leaves - 1)
        return false;
    std::array<char, sizeof(registers) * brand_leaves + 1> brand{};
    for (unsigned leaf = 0; leaf < brand_leaves; ++leaf) {
        __cpuid(registers.data(), static_cast<int>(first_brand_leaf + leaf));
        std::memcpy(brand.data() + sizeof(registers) * leaf, registers.data(), sizeof(registers));
    }
    // Only the emulation in software ("TCG") names itself so; qemu's virtual
    // processors that run on the real one under KVM say "QEMU Virtual CPU".
    constexpr char emulator_brand[] = "QEMU TCG CPU";
    return std::strncmp(brand.data(), emulator_brand, sizeof(emulator_brand) - 1) == 0;
}

}  // namespace hm_test::wine
