#include "hm/app/initialize.hpp"

#include "hm/app/names.hpp"
#include "hm/application_id.hpp"
#include "hm/error.hpp"
#include "hm/fs/known_folders.hpp"
#include "hm/fs/module_path.hpp"
#include "hm/lang/locale.hpp"
#include "hm/scope_exit.hpp"
#include "hm/ui/hooks.hpp"
#include "hm/version_info.hpp"

#include <boost/filesystem/path.hpp>

#include <comdef.h>
#include <commctrl.h>
#include <shlwapi.h>

#include <cstdlib>
#include <locale>
#include <mutex>
#include <string>

namespace hm::app {
namespace {

constexpr std::uint32_t comctl32_6_0 = 0x60000;
constexpr int initialization_failed_exit_code = -11;

using dll_get_version_function = HRESULT(WINAPI*)(DLLVERSIONINFO*);

// The program may have filled the silent slot before this start-up ran
// (an unattended run asks for no box at all); the box then goes to the
// debugger output, as every silent box without a choice does.
bool silent() {
    try {
        const auto& is_silent = ui::hooks::instance().is_silent;
        return is_silent && is_silent();
    } catch (...) {
        return false;
    }
}

[[noreturn]] void end_initialization() {
    static const wchar_t text[] = L"Initialization Error";
    if (silent())
        OutputDebugStringW((std::wstring(text) + L"\n").c_str());
    else
        MessageBoxW(nullptr, text, nullptr, MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    std::exit(initialization_failed_exit_code);
}

// With winpthreads, std::call_once hangs every later call once its callable
// has thrown; so no exception may leave a stage run through it.
template <class Stage>
void run_once(std::once_flag& once, Stage stage) {
    std::call_once(once, [&stage] {
        bool done = false;
        try {
            done = stage();
        } catch (...) {
        }
        if (!done)
            end_initialization();
    });
}

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Whether the activation context, from the program's manifest, sends
// "comctl32.dll" to a side-by-side assembly: Common Controls 6.
bool common_controls_6_activated() {
    ACTCTX_SECTION_KEYED_DATA data = {};
    data.cbSize = sizeof(data);
    return FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &data);
}

std::wstring application_id_of_this_program() {
    const version_info info = version_info::of_module();
    std::wstring id = info.value(L"ApplicationId");
    if (id.empty())
        id = info.product_name();
    if (id.empty())
        id = fs::module_path().stem().wstring();
    return id;
}

}  // namespace

bool ensure_process_initialized() {
    static std::once_flag once;
    run_once(once, initialize_process);
    return true;
}

bool ensure_application_initialized() {
    ensure_process_initialized();
    static std::once_flag once;
    run_once(once, [] {
        initialize_application();
        return true;
    });
    return true;
}

bool initialize_process() {
    // The DLL search and redirection trust were set up before this, and
    // before every other initialiser, by the start-up's first entry
    // (hm/sec/guards_first.cpp).
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    return init_global_locale();
}

bool init_global_locale() {
    std::string name;
    wchar_t wide_name[LOCALE_NAME_MAX_LENGTH];
    if (LCIDToLocaleName(LOCALE_USER_DEFAULT, wide_name, LOCALE_NAME_MAX_LENGTH, 0) > 0) {
        // Locale names are ASCII.
        for (const wchar_t* unit = wide_name; *unit; ++unit)
            name += static_cast<char>(*unit & 0xFF);
    }
    // Locale changes made later by this thread then hold for the whole process.
    _configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
    lang::apply_locale(name);
    // Asking for the path facet makes Boost.Filesystem build its path locale
    // now, from the new global locale.
    boost::filesystem::path::codecvt();
    return std::has_facet<std::ctype<char>>(std::locale());
}

void initialize_application() {
    fs::program_data_dir();
    fs::roaming_data_dir();
    // Wine's comctl32 answers 5.81 even where the program's manifest has
    // given it the version 6 controls; there the activation is the proof.
    if (comctl32_version() < comctl32_6_0 && !(running_under_wine() && common_controls_6_activated()))
        throw_logic_error();
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_LINK_CLASS;
    InitCommonControlsEx(&controls);
    application_id() = application_id_of_this_program();
    instance_semaphore();
    _set_com_error_handler(com_error_handler);
}

std::uint32_t comctl32_version() {
    HMODULE module = GetModuleHandleW(L"Comctl32.dll");
    const bool loaded_here = !module;
    if (loaded_here) {
        module = LoadLibraryExW(L"Comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        // Windows 7 without its loader update refuses the search flag.
        if (!module)
            module = LoadLibraryExW(L"Comctl32.dll", nullptr, 0);
    }
    const scope_exit free_module{[&] {
        if (loaded_here && module)
            FreeLibrary(module);
    }};
    if (!module)
        return 0;
    const auto get_version = reinterpret_cast<dll_get_version_function>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetVersion")));
    if (!get_version)
        return 0;
    DLLVERSIONINFO info = {};
    info.cbSize = sizeof(info);
    if (FAILED(get_version(&info)))
        return 0;
    return (info.dwMajorVersion & 0xFFFF) << 16 | (info.dwMinorVersion & 0xFFFF);
}

void WINAPI com_error_handler(HRESULT hr, IErrorInfo*) {
    throw_system_error(hr);
}

}  // namespace hm::app
