/*
 * Builds a one-attribute process list in pointer-aligned storage, puts the handle list into it,
 * and deletes it in the destructor; the object must outlive the CreateProcessW call that uses it.
 */
#include "uninstall/inherited_handles.hpp"

#include "hm/error.hpp"

namespace uninstall {

inherited_handles::inherited_handles(std::initializer_list<HANDLE> handles) : handles_(handles) {
    constexpr DWORD attributes = 1;
    SIZE_T size = 0;
    // Answers only the size that the list needs.
    InitializeProcThreadAttributeList(nullptr, attributes, 0, &size);
    // Rounds up to whole pointers: 50 bytes take 7 pointers, 56 bytes take exactly 7.
    storage_.resize((size + sizeof(void*) - 1) / sizeof(void*));
    const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, attributes, 0, &size))
        hm::throw_system_error(static_cast<int>(GetLastError()));
    list_ = list;
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
        const DWORD error = GetLastError();
        // A throwing constructor runs no destructor, so the initialized list is deleted here.
        DeleteProcThreadAttributeList(list_);
        hm::throw_system_error(static_cast<int>(error));
    }
}

inherited_handles::~inherited_handles() {
    DeleteProcThreadAttributeList(list_);
}

}  // namespace uninstall
