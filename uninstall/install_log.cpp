#include "uninstall/install_log.hpp"

#include <utility>

namespace uninstall {

install_log::~install_log() {
    while (first) {
        entry* next = first->next;
        delete first;
        first = next;
    }
    last = nullptr;
}

void install_log::append(std::int32_t kind, std::int32_t category, std::wstring path) {
    entry* e = new entry;
    e->kind = kind;
    e->category = category;
    e->path = std::move(path);
    e->prev = last;
    if (last)
        last->next = e;
    else
        first = e;
    last = e;
}

void install_log::read(const wchar_t* /*path*/) {
    // The reader lands with its tests.
}

}  // namespace uninstall
