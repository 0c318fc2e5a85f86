// A text argument that may instead carry a string id in its pointer value,
// as MAKEINTRESOURCE does; message boxes take their text and caption so.
#pragma once

#include <string>

namespace hm::res {

class text_or_id {
public:
    // Null (no text), a NUL-terminated text, or a string id from 1 to 0xFFFF.
    text_or_id(const wchar_t* value) : text_or_id_(value) {}

    // A NUL-terminated text, "" for null; an id's text is loaded again on
    // each call (empty when missing) and stays valid until the next call or
    // the object's end.
    const wchar_t* c_str();

private:
    const wchar_t* text_or_id_;
    std::wstring loaded_;
};

}  // namespace hm::res
