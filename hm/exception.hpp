// The library's base for errors whose text is wide: derived classes say what
// went wrong as UTF-16, and what() hands it on as UTF-8, built once.
#pragma once

#include <exception>
#include <memory>
#include <string>

namespace hm {

class exception : public virtual std::exception {
public:
    exception() noexcept = default;
    // A copy converts its text again on its own first what(). A move takes
    // the converted text over, but leaves the source its standard text, as
    // copying the std::exception part would.
    exception(const exception& other) noexcept : standard_text_(other.standard_text_) {}
    exception(exception&& other) noexcept
        : standard_text_(other.standard_text_), utf8_message(std::move(other.utf8_message)) {}
    exception& operator=(const exception& other) noexcept;
    exception& operator=(exception&& other) noexcept;
    ~exception() override = default;

    virtual std::wstring message() const = 0;

    // Never throws: when the message cannot be built (it throws, or it is
    // empty) the standard text is answered, else "Unknown exception".
    const char* what() const noexcept override;

protected:
    // The text that std::exception would hold on other run-time libraries;
    // libstdc++'s std::exception has no room for one.
    explicit exception(const char* standard_text);

private:
    std::shared_ptr<const std::string> standard_text_;
    mutable std::unique_ptr<std::string> utf8_message;
};

}  // namespace hm
