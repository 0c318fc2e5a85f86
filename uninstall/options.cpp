#include "uninstall/options.hpp"

#include <boost/algorithm/string/predicate.hpp>

#include <windows.h>

#include <shellapi.h>

#include <memory>

namespace uninstall {
namespace {

const wchar_t log_option[] = L"log";

// The option's name in lower case, without its "/" or "-"; empty for an
// argument that is no option.
std::wstring option_name(const std::wstring& argument) {
    if (argument.size() < 2 || (argument[0] != L'/' && argument[0] != L'-'))
        return {};
    // Ordinal, not the user's locale: option names are ASCII, and the
    // Turkish "I" must not turn "/LOG" into something else.
    std::wstring name = argument.substr(1);
    for (wchar_t& c : name)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return name;
}

// Sets the flag that `name` stands for; false when it names none of them.
bool set_flag(options& parsed, const std::wstring& name) {
    if (name == L"quiet" || name == L"s")
        parsed.quiet = true;
    else if (name == L"keep-private")
        parsed.keep_private = true;
    else if (name == L"?" || name == L"help")
        parsed.help = true;
    else
        return false;
    return true;
}

bool is_flag(const std::wstring& argument) {
    options ignored;
    return set_flag(ignored, option_name(argument));
}

}  // namespace

options parse_options(const std::vector<std::wstring>& arguments) {
    options parsed;
    const auto not_understood = [&parsed](const std::wstring& argument) {
        if (parsed.not_understood.empty())
            parsed.not_understood = argument.empty() ? L"\"\"" : argument;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        const std::wstring name = option_name(argument);
        if (set_flag(parsed, name))
            continue;
        std::wstring file;
        if (name == log_option) {
            // "/log /quiet" forgot the file: taking "/quiet" as its name
            // would write to "\quiet" on the current drive and run loud.
            if (i + 1 < arguments.size() && !is_flag(arguments[i + 1]))
                file = arguments[++i];
        } else if (boost::algorithm::starts_with(name, L"log=")) {
            file = name.size() > 4 ? argument.substr(5) : std::wstring();
        } else {
            not_understood(argument);
            continue;
        }
        // One run, one log: of two files, neither is the obvious one.
        if (file.empty() || !parsed.log_file.empty())
            not_understood(argument);
        else
            parsed.log_file = file;
    }
    return parsed;
}

const options& command_line_options() noexcept {
    static const options parsed = [] {
        std::vector<std::wstring> arguments;
        int count = 0;
        const std::unique_ptr<LPWSTR, decltype(&LocalFree)> split(CommandLineToArgvW(GetCommandLineW(), &count),
                                                                  &LocalFree);
        if (!split) {
            options failed;
            failed.not_understood = GetCommandLineW();
            return failed;
        }
        for (int i = 1; i < count; ++i)
            arguments.emplace_back(split.get()[i]);
        return parse_options(arguments);
    }();
    return parsed;
}

}  // namespace uninstall
