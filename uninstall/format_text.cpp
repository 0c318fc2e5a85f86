/*
 * Substitutes one argument into a Boost.Format string and returns the formatted text.
 */
#include "uninstall/format_text.hpp"

#include <boost/format.hpp>

namespace uninstall {

std::wstring format_text(const std::wstring& argument, std::wstring_view format)
{
    boost::wformat formatter(std::wstring{format});
    // With too-many-args masked, a surplus argument is simply dropped instead of throwing.
    formatter.exceptions(boost::io::all_error_bits & ~boost::io::too_many_args_bit);
    return (formatter % argument).str();
}

}  // namespace uninstall
