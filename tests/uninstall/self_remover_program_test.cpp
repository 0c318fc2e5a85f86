// The self-removal program as built: a GUI program that runs alone from the
// temporary folder, so it may need nothing but system libraries, and whose
// only resource is its manifest.

#include "support/files.hpp"
#include "support/helper_program.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Passes each char through unsigned char, since std::tolower on a negative char is undefined;
// import names are lowered so that "KERNEL32.dll" and "kernel32.dll" compare equal.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The parts of a PE file that these tests look at, read from its bytes.
class pe_file {
public:
    // Copies the bytes, checks the "MZ" DOS signature and follows e_lfanew to the PE signature; a
    // bogus e_lfanew throws from at() rather than reading out of range.
    explicit pe_file(const std::string& bytes) : bytes_(bytes.begin(), bytes.end()) {
        const auto dos = at<IMAGE_DOS_HEADER>(0);
        if (dos.e_magic != IMAGE_DOS_SIGNATURE)
            throw std::runtime_error("not a PE file");
        nt_offset_ = static_cast<std::size_t>(dos.e_lfanew);
        if (at<DWORD>(nt_offset_) != IMAGE_NT_SIGNATURE)
            throw std::runtime_error("no NT headers");
    }

    // The file header sits right after the four-byte PE signature.
    IMAGE_FILE_HEADER file_header() const { return at<IMAGE_FILE_HEADER>(nt_offset_ + sizeof(DWORD)); }

    // Both builds share the fields' offsets up to the subsystem.
    WORD subsystem() const {
        return at<WORD>(optional_header_offset() + offsetof(IMAGE_OPTIONAL_HEADER32, Subsystem));
    }

    // Walks the import descriptor array until a descriptor whose Name is 0, which is taken as the
    // zeroed end entry. Each name's RVA is mapped to a file offset and read up to its NUL, or to
    // the end of the file if none follows. A set collapses duplicate names.
    std::set<std::string> imported_libraries() const {
        const IMAGE_DATA_DIRECTORY imports = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
        std::set<std::string> names;
        for (std::size_t d = file_offset(imports.VirtualAddress);; d += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto descriptor = at<IMAGE_IMPORT_DESCRIPTOR>(d);
            if (descriptor.Name == 0)
                break;
            const std::size_t name = file_offset(descriptor.Name);
            if (name >= bytes_.size())
                throw std::runtime_error("import name past the end of the file");
            const auto end = std::find(bytes_.begin() + name, bytes_.end(), '\0');
            names.insert(lower(std::string(bytes_.begin() + name, end)));
        }
        return names;
    }

    bool has_debug_sections() const {
        for (WORD i = 0; i < file_header().NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER header = section(i);
            // The eight name bytes need not end in NUL, so the full fixed width is taken.
            const std::string name(reinterpret_cast<const char*>(header.Name), IMAGE_SIZEOF_SHORT_NAME);
            // A name starting with "/" is a long name kept in the string table, which is not read
            // here, so any such section counts as debug.
            if (name.compare(0, 6, ".debug") == 0 || name.compare(0, 1, "/") == 0)
                return true;
        }
        return false;
    }

private:
    // By value: the file's bytes keep no alignment.
    template <class T>
    T at(std::size_t offset) const {
        // Written as a subtraction so that offset + sizeof(T) cannot overflow.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T))
            throw std::runtime_error("PE structure past the end of the file");
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return value;
    }

    // The signature (4) and file header (20) come first, so the optional header starts 24 bytes
    // past nt_offset_.
    std::size_t optional_header_offset() const { return nt_offset_ + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER); }

    IMAGE_DATA_DIRECTORY directory(int index) const {
        // The optional header's magic tells PE32+ from PE32, and the data directories start at
        // offset 112 in the one and 96 in the other.
        const bool is64 = at<WORD>(optional_header_offset()) == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
        const std::size_t directories = optional_header_offset() + (is64 ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory)
                                                                         : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory));
        return at<IMAGE_DATA_DIRECTORY>(directories + index * sizeof(IMAGE_DATA_DIRECTORY));
    }

    IMAGE_SECTION_HEADER section(WORD index) const {
        // The section table follows the optional header at its declared SizeOfOptionalHeader,
        // which need not match sizeof of either struct.
        return at<IMAGE_SECTION_HEADER>(optional_header_offset() + file_header().SizeOfOptionalHeader +
                                        index * sizeof(IMAGE_SECTION_HEADER));
    }

    std::size_t file_offset(DWORD rva) const {
        for (WORD i = 0; i < file_header().NumberOfSections; ++i) {
            const IMAGE_SECTION_HEADER s = section(i);
            // Takes the larger of virtual and raw size, since either can be the smaller; e.g. RVA
            // 0x2010 in a section at 0x2000 with raw data at 0x600 maps to 0x610.
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
                return s.PointerToRawData + (rva - s.VirtualAddress);
        }
        throw std::runtime_error("address outside every section");
    }

    std::vector<char> bytes_;
    std::size_t nt_offset_ = 0;
};

const boost::filesystem::path& built_program() {
    // Resolved once on first use and shared by both tests.
    static const boost::filesystem::path path = hm_test::helper_program("self_remover.exe");
    return path;
}

TEST(self_remover_program, is_a_gui_program_of_this_build_that_needs_only_system_libraries) {
    // Malformed headers throw, which fails the test.
    const pe_file program(hm_test::read_file(built_program()));

#ifdef _WIN64
    EXPECT_EQ(program.file_header().Machine, IMAGE_FILE_MACHINE_AMD64);
#else
    EXPECT_EQ(program.file_header().Machine, IMAGE_FILE_MACHINE_I386);
#endif
    EXPECT_EQ(program.subsystem(), IMAGE_SUBSYSTEM_WINDOWS_GUI);
    // The C run-time of the tool chain is the system's own msvcrt.dll; every
    // library of the tool chain itself (C++, GCC, threads) must be inside.
    const std::set<std::string> allowed = {"kernel32.dll", "shlwapi.dll", "user32.dll", "msvcrt.dll"};
    for (const std::string& library : program.imported_libraries())
        EXPECT_TRUE(allowed.count(library)) << library << " would have to lie beside the program";
    // Also requires kernel32.dll, so an empty import list cannot pass the loop above vacuously.
    EXPECT_TRUE(program.imported_libraries().count("kernel32.dll"));
    // Every byte is carried inside the uninstaller.
    EXPECT_FALSE(program.has_debug_sections());
}

// Integer type IDs are recorded as they are; a named type is recorded as 0, so it still shows up
// and fails the comparison. Returning TRUE continues the enumeration.
BOOL CALLBACK collect_type(HMODULE, LPWSTR type, LONG_PTR list) {
    if (IS_INTRESOURCE(type))
        reinterpret_cast<std::vector<ULONG_PTR>*>(list)->push_back(reinterpret_cast<ULONG_PTR>(type));
    else
        reinterpret_cast<std::vector<ULONG_PTR>*>(list)->push_back(0);
    return TRUE;
}

TEST(self_remover_program, carries_only_its_manifest_which_any_architecture_can_use) {
    // Mapped as data only, so none of the program's code runs.
    const HMODULE module = LoadLibraryExW(built_program().c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << GetLastError();
    std::vector<ULONG_PTR> types;
    // The result is not checked; a failed enumeration leaves the list empty and the comparison
    // below fails.
    EnumResourceTypesW(module, collect_type, reinterpret_cast<LONG_PTR>(&types));
    EXPECT_EQ(types, std::vector<ULONG_PTR>{reinterpret_cast<ULONG_PTR>(RT_MANIFEST)})
        << "no version block, no icon, nothing but the manifest";

    const HRSRC found = FindResourceW(module, CREATEPROCESS_MANIFEST_RESOURCE_ID, RT_MANIFEST);
    ASSERT_NE(found, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(text, nullptr);
    // The resource is not NUL-terminated, so its length comes from SizeofResource. It is copied
    // before FreeLibrary because the pointer points into the mapped module.
    const std::string manifest(text, SizeofResource(module, found));
    FreeLibrary(module);

    const char* expected[] = {
        R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
        // A 64-bit build whose manifest said "x86" would lose Common Controls 6.
        R"(processorArchitecture="*" publicKeyToken="6595b64144ccf1df")",
        R"(level="asInvoker" uiAccess="false")",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
    };
    // Plain substring search, so each fragment's attribute order and spacing must match the
    // manifest text exactly.
    for (const char* part : expected)
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    // "x86" anywhere in the text fails, not only in processorArchitecture.
    EXPECT_EQ(manifest.find("x86"), std::string::npos);
}

}  // namespace
