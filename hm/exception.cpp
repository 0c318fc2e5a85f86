/*
 * Shares an optional narrow standard text between copies and builds the UTF-8 form of message()
 * lazily on the first what(), caching it in a mutable member.
 */
#include "hm/exception.hpp"

#include "hm/utf8.hpp"

namespace hm {

exception::exception(const char* standard_text)
    : standard_text_(standard_text ? std::make_shared<const std::string>(standard_text) : nullptr) {}

exception& exception::operator=(const exception& other) noexcept {
    if (this != &other) {
        standard_text_ = other.standard_text_;
        // Dropping the cache makes the next what() convert this object's own message().
        utf8_message.reset();
    }
    return *this;
}

exception& exception::operator=(exception&& other) noexcept {
    if (this != &other) {
        standard_text_ = other.standard_text_;
        utf8_message = std::move(other.utf8_message);
    }
    return *this;
}

const char* exception::what() const noexcept {
    if (!utf8_message) {
        try {
            const std::wstring text = message();
            std::string utf8 = to_utf8(text.data(), text.data() + text.size());
            // An empty conversion is not cached, so a later call tries again.
            if (!utf8.empty())
                utf8_message = std::make_unique<std::string>(std::move(utf8));
        } catch (...) {
            // what() must not throw; the fallback texts below still answer.
        }
    }
    if (utf8_message)
        return utf8_message->c_str();
    if (standard_text_ && !standard_text_->empty())
        return standard_text_->c_str();
    return "Unknown exception";
}

}  // namespace hm
