/*
 * Puts a self-removal record where a child process can reach it through an inherited handle. One
 * constructor copies the whole record into a paging-file mapping; the other writes a prefix of it
 * to a file and maps that file read-only. In both, only the mapping handle is kept, and views and
 * file handles are closed before the constructor returns.
 */
#include "support/published_record.hpp"

#include "support/files.hpp"
#include "uninstall/scoped_handle.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace hm_test {

namespace {

SECURITY_ATTRIBUTES inheritable() {
    return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

}  // namespace

published_record::published_record(const uninstall::self_removal_record& record) {
    SECURITY_ATTRIBUTES attributes = inheritable();
    *mapping_.out() =
        CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, sizeof record, nullptr);
    if (!mapping_)
        throw std::runtime_error("CreateFileMappingW failed");
    void* const view = MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, 0, 0, 0);
    if (!view)
        throw std::runtime_error("MapViewOfFile failed");
    std::memcpy(view, &record, sizeof record);
    // Only the view goes; the mapping handle in mapping_ keeps the copied bytes alive for the
    // child to read.
    UnmapViewOfFile(view);
}

published_record::published_record(const uninstall::self_removal_record& record, std::size_t size,
                                   const boost::filesystem::path& backing_file) {
    const char* const bytes = reinterpret_cast<const char*>(&record);
    // Clipped to the record: a size of 10 writes its first 10 bytes, and a size beyond sizeof
    // record writes all of it. A size of 0 leaves an empty file, which the system refuses to map,
    // so the constructor then throws.
    write_file(backing_file, std::string(bytes, bytes + std::min(size, sizeof record)));
    const uninstall::file_handle file(CreateFileW(backing_file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        throw std::runtime_error("CreateFileW failed for " + backing_file.string());
    SECURITY_ATTRIBUTES attributes = inheritable();
    *mapping_.out() = CreateFileMappingW(file.handle(), &attributes, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping_)
        throw std::runtime_error("CreateFileMappingW failed for " + backing_file.string());
}

}  // namespace hm_test
