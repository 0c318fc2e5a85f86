/*
 * Builds a minimal module image inside guarded pages, so that the resource functions accept it.
 * The image holds a DOS header, NT headers whose resource data directory points at a three-level
 * directory, and one data entry pointing at the caller's bytes at the end of the pages. The
 * constructor fills a local image_start, copies it to the start of the pages and only then makes
 * them read-only. That order matters because offsets within image_start double as RVAs from the
 * module base.
 */
#include "support/guarded_resource.hpp"

#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace hm_test {
namespace {

// The three levels of a resource directory (type, name, language) down to
// the one resource's data entry; offsets are counted from its start.
struct resource_directory {
    IMAGE_RESOURCE_DIRECTORY types;
    IMAGE_RESOURCE_DIRECTORY_ENTRY type;
    IMAGE_RESOURCE_DIRECTORY names;
    IMAGE_RESOURCE_DIRECTORY_ENTRY name;
    IMAGE_RESOURCE_DIRECTORY languages;
    IMAGE_RESOURCE_DIRECTORY_ENTRY language;
    IMAGE_RESOURCE_DATA_ENTRY data;
};

// What the loader looks at in a mapped image to find a resource: the DOS and
// NT headers, whose data directory points at the resource directory.
struct image_start {
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS nt;
    resource_directory resources;
};

// Sets the high bit that marks an entry as leading to a further directory; the offset counts from
// the start of resource_directory.
DWORD subdirectory_at(std::size_t offset) {
    return IMAGE_RESOURCE_DATA_IS_DIRECTORY | static_cast<DWORD>(offset);
}

}  // namespace

guarded_resource::guarded_resource(const wchar_t* type, WORD name, const std::vector<char>& bytes) {
    if (!IS_INTRESOURCE(type))
        throw std::invalid_argument("only integer resource types");
    // The header sits at the start and the bytes at the end of the same span, so they must not
    // overlap: with a 4096-byte span, at most 4096 - sizeof(image_start) bytes fit.
    if (bytes.size() > pages.size() - sizeof(image_start))
        throw std::length_error("resource too large for its page");
    bytes_ = pages.place_at_end(bytes);

    image_start image{};
    image.dos.e_magic = IMAGE_DOS_SIGNATURE;
    image.dos.e_lfanew = offsetof(image_start, nt);
    image.nt.Signature = IMAGE_NT_SIGNATURE;
#ifdef _WIN64
    image.nt.FileHeader.Machine = IMAGE_FILE_MACHINE_AMD64;
#else
    image.nt.FileHeader.Machine = IMAGE_FILE_MACHINE_I386;
#endif
    image.nt.FileHeader.SizeOfOptionalHeader = sizeof(image.nt.OptionalHeader);
    image.nt.FileHeader.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_DLL;
    image.nt.OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR_MAGIC;
    image.nt.OptionalHeader.SectionAlignment = static_cast<DWORD>(pages.size());
    image.nt.OptionalHeader.FileAlignment = static_cast<DWORD>(pages.size());
    image.nt.OptionalHeader.SizeOfImage = static_cast<DWORD>(pages.size());
    image.nt.OptionalHeader.SizeOfHeaders = static_cast<DWORD>(pages.size());
    image.nt.OptionalHeader.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    IMAGE_DATA_DIRECTORY& directory = image.nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    directory.VirtualAddress = offsetof(image_start, resources);
    directory.Size = sizeof(resource_directory);

    resource_directory& r = image.resources;
    r.types.NumberOfIdEntries = 1;
    // An integer type is a pointer whose low word is the id, which is why string types are refused
    // above.
    r.type.Name = LOWORD(reinterpret_cast<ULONG_PTR>(type));
    r.type.OffsetToData = subdirectory_at(offsetof(resource_directory, names));
    r.names.NumberOfIdEntries = 1;
    r.name.Name = name;
    r.name.OffsetToData = subdirectory_at(offsetof(resource_directory, languages));
    r.languages.NumberOfIdEntries = 1;
    r.language.Name = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    r.language.OffsetToData = offsetof(resource_directory, data);
    // A data entry's offset, unlike the directory offsets, is an RVA counted from the module base
    // at pages.begin().
    r.data.OffsetToData = static_cast<DWORD>(bytes_ - pages.begin());
    r.data.Size = static_cast<DWORD>(bytes.size());

    // Written before the pages turn read-only, since afterwards any write into them faults.
    std::memcpy(pages.begin(), &image, sizeof(image));
    pages.protect(PAGE_READONLY);
}

}  // namespace hm_test
