// The resources and image header of the built Windows program, read back with the Win32 API.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/wide_text.h"
#include "win32_test_support.h"

namespace ostrelo {
namespace {

using namespace win32_testing;
using platform::to_wide;

// Each test gets its own mapping of the program as data: SetUp loads it, the helpers read from it,
// and TearDown frees it. The program's code is not run.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        path = to_wide(built_program("ostrelo.exe"));
        module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // When this fails the test body is skipped but TearDown still runs, so TearDown has to
        // check for a null module.
        ASSERT_NE(module, nullptr) << platform::last_win32_error().message;
    }
    void TearDown() override {
        if (module != nullptr) ::FreeLibrary(module);
    }

    // Takes the type first, while FindResourceW wants the name first. The bytes are copied out, so
    // the result stays valid after the module is freed. A resource that is not found gives an
    // empty string.
    std::string resource(const wchar_t* type, const wchar_t* name) {
        HRSRC found = ::FindResourceW(module, name, type);
        if (found == nullptr) return {};
        const HGLOBAL loaded = ::LoadResource(module, found);
        return std::string(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module, found));
    }

    // Both failures, no version resource and an unreadable one, end in an empty block, so callers
    // need a single check.
    std::vector<char> version_block() {
        DWORD ignored = 0;
        const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
        std::vector<char> block(size);
        if (size == 0 || !::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) block.clear();
        return block;
    }

    std::wstring path;
    HMODULE module = nullptr;
};

TEST_F(ProgramResources, VersionFixedPartAndTranslation) {
    std::vector<char> block = version_block();
    ASSERT_FALSE(block.empty());
    // VerQueryValueW hands out pointers into the block and allocates nothing, so the block must
    // outlive both this pointer and the translation below.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit numbers, high word first: 0x00000006 is 0 and 6, and 0x00010000
    // is 1 and 0, together 0.6.1.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00000006u);  // 0.6
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);  // .1.0
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00000006u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translation = nullptr;
    ASSERT_TRUE(
        ::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes here: one pair is two WORDs, so a second pair would make it 8.
    ASSERT_EQ(length, 4u) << "exactly one language and code page pair";
    EXPECT_EQ(translation[0], 0x0000);
    EXPECT_EQ(translation[1], 0x04B0);
}

TEST_F(ProgramResources, VersionStrings) {
    std::vector<char> block = version_block();
    ASSERT_FALSE(block.empty());
    const std::pair<const wchar_t*, const wchar_t*> expected[] = {
        {L"CompanyName", L"ostrelo"}, {L"FileDescription", L"Ostrelo"}, {L"FileVersion", L"0.6.1"},
        {L"ProductName", L"Ostrelo"}, {L"ProductVersion", L"0.6.1"},
    };
    for (const auto& [key, value] : expected) {
        wchar_t* text = nullptr;
        UINT length = 0;
        // The table's name is the translation pair written as eight hex digits, 0000 and then
        // 04b0. If the pair in the resource changes, this key has to change with it.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\000004b0\\") + key;
        ASSERT_TRUE(::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
            << platform::from_wide(key);
        EXPECT_EQ(std::wstring(text), value) << platform::from_wide(key);
    }
}

#pragma pack(push, 2)
// The fields take 4 + 2 + 2 + 4 + 2 = 14 bytes, as they lie in the resource. Default packing would
// round the struct up to 16, and the size check and the copy would reach past a single entry.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bit_count;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ProgramResources, IconGroup32512HoldsOne32BitImageOf32Pixels) {
    const std::string group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(32512));
    // The group starts with three WORDs, 6 bytes, so one entry of 14 bytes needs at least 20.
    ASSERT_GE(group.size(), 6 + sizeof(GroupIconEntry));
    WORD header[3];
    std::memcpy(header, group.data(), sizeof header);
    EXPECT_EQ(header[1], 1) << "an icon group";
    ASSERT_EQ(header[2], 1) << "one image";
    GroupIconEntry entry{};
    // Copied and not cast, because the string's bytes at offset 6 carry no alignment promise for
    // the struct.
    std::memcpy(&entry, group.data() + 6, sizeof entry);
    EXPECT_EQ(entry.width, 32);
    EXPECT_EQ(entry.height, 32);
    EXPECT_EQ(entry.bit_count, 32);
    // The entry's id leads from the group to the image itself, whose real size must match the size
    // the entry states.
    EXPECT_EQ(resource(RT_ICON, MAKEINTRESOURCEW(entry.id)).size(), entry.bytes);

    // And the system can make an icon of it.
    HICON icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(32512), IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(icon, nullptr) << platform::last_win32_error().message;
    ICONINFO info{};
    // GetIconInfo makes two new bitmaps that belong to the caller, so both are deleted below
    // besides the icon.
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP colour{};
    ::GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
}

// The last parameter carries the address of the caller's int. Returning TRUE keeps the enumeration
// going, so every name is counted and not just the first.
BOOL CALLBACK count_name(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

TEST_F(ProgramResources, ManifestIsTheCommonControlsDependencyAlone) {
    int manifests = 0;
    ::EnumResourceNamesW(module, RT_MANIFEST, count_name, reinterpret_cast<LONG_PTR>(&manifests));
    EXPECT_EQ(manifests, 1);
    const std::string manifest = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    for (const char* part :
         {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "processorArchitecture=\"*\"",
          "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\"", "type=\"win32\""}) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    // Nothing else: no privilege level, no compatibility list, no second dependency.
    EXPECT_EQ(manifest.find("trustInfo"), std::string::npos);
    EXPECT_EQ(manifest.find("compatibility"), std::string::npos);
    // Searching from the front and from the back meets at the same offset only when the tag does
    // not occur twice.
    EXPECT_EQ(manifest.find("<dependency>"), manifest.rfind("<dependency>"));
}

TEST_F(ProgramResources, WindowedProgramWithOneMebibyteStack) {
    // Reads the file from disk instead of the mapped module, so the headers are seen exactly as
    // they were stored.
    const std::optional<std::string> image = read_file(platform::from_wide(path));
    ASSERT_TRUE(image && image->size() > 0x200);
    IMAGE_DOS_HEADER dos{};
    std::memcpy(&dos, image->data(), sizeof dos);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    IMAGE_NT_HEADERS64 nt{};
    // The DOS header at offset 0 says where the NT headers start, so its signature is checked
    // before e_lfanew is used.
    std::memcpy(&nt, image->data() + dos.e_lfanew, sizeof nt);
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    // Must hold before the fields below are read: the 32-bit optional header stores the stack size
    // in a narrower field, so the 64-bit struct would misread it.
    ASSERT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    EXPECT_EQ(nt.OptionalHeader.SizeOfStackReserve, 1024u * 1024u);
}

}  // namespace
}  // namespace ostrelo
