#include "support/published_record.hpp"

#include <cstring>
#include <stdexcept>

namespace hm_test {

published_record::published_record(const std::wstring& name, const uninstall::self_removal_record& record)
    : name_(name),
      mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof record, name.c_str())) {
    if (!mapping_)
        throw std::runtime_error("CreateFileMappingW failed");
    void* const view = MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, 0, 0, 0);
    if (!view)
        throw std::runtime_error("MapViewOfFile failed");
    std::memcpy(view, &record, sizeof record);
    UnmapViewOfFile(view);
}

}  // namespace hm_test
