#include "hm/memstream.hpp"

namespace hm {

// Only the char streams are used; every other unit links against these.
template class basic_membuf<char>;
template class basic_memstream<char>;
template class basic_imemstream<char>;

}  // namespace hm
