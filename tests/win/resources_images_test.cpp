// The program's icons, bitmaps, cursor, manifest and version resource.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resource_ids.h"

namespace zembrin {
namespace {

HMODULE Program() {
    return GetModuleHandleW(nullptr);
}

// The bytes of a resource; empty when it is missing.
std::vector<BYTE> ResourceBytes(unsigned id, LPCWSTR type) {
    HRSRC resource = FindResourceW(Program(), MAKEINTRESOURCEW(id), type);
    if (!resource) {
        return {};
    }
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(Program(), resource)));
    if (!data) {
        return {};
    }
    return std::vector<BYTE>(data, data + SizeofResource(Program(), resource));
}

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(ResourceImages, IconsComeIn16And32And48Pixels) {
    for (unsigned id : {IDI_PROGRAM, IDI_NETWORK}) {
        SCOPED_TRACE(::testing::Message() << "icon " << id);
        std::vector<BYTE> group = ResourceBytes(id, RT_GROUP_ICON);
        ASSERT_GE(group.size(), 6u);
        WORD count = 0;
        std::memcpy(&count, group.data() + 4, 2);
        ASSERT_EQ(group.size(), 6 + count * sizeof(GroupIconEntry));
        std::set<int> sizes;
        for (WORD i = 0; i < count; ++i) {
            GroupIconEntry entry;
            std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
            EXPECT_EQ(entry.width, entry.height);
            sizes.insert(entry.width);
        }
        EXPECT_EQ(sizes, (std::set<int>{16, 32, 48}));
        for (int size : {16, 32, 48}) {
            HICON icon = static_cast<HICON>(
                LoadImageW(Program(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
            EXPECT_NE(icon, nullptr) << size;
            DestroyIcon(icon);
        }
    }
}

// A 4-bit bitmap resource decoded to palette indexes, top row first.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::vector<std::vector<int>> rows;
};

Bitmap LoadBitmapResource(unsigned id) {
    Bitmap bitmap;
    std::vector<BYTE> bytes = ResourceBytes(id, RT_BITMAP);
    if (bytes.size() < sizeof(BITMAPINFOHEADER)) {
        return bitmap;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data(), sizeof header);
    bitmap.width = header.biWidth;
    bitmap.height = header.biHeight;
    bitmap.bitCount = header.biBitCount;
    if (header.biBitCount != 4 || header.biCompression != BI_RGB) {
        return bitmap;
    }
    std::size_t colors = header.biClrUsed ? header.biClrUsed : 16;
    std::size_t offset = header.biSize + colors * 4;
    std::size_t stride = ((header.biWidth * 4 + 31) / 32) * 4;
    if (bytes.size() < offset + stride * header.biHeight) {
        return bitmap;
    }
    for (int y = header.biHeight - 1; y >= 0; --y) {
        std::vector<int> row;
        const BYTE* line = bytes.data() + offset + stride * y;
        for (int x = 0; x < header.biWidth; ++x) {
            row.push_back(x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 0x0F);
        }
        bitmap.rows.push_back(row);
    }
    return bitmap;
}

// The number of pixels in each row that differ from the background (the top-left pixel), in
// columns first to first + 15.
std::vector<int> InkPerRow(const Bitmap& bitmap, int first) {
    std::vector<int> counts;
    int background = bitmap.rows[0][first];
    for (const std::vector<int>& row : bitmap.rows) {
        int count = 0;
        for (int x = first; x < first + 16; ++x) {
            count += row[x] != background ? 1 : 0;
        }
        counts.push_back(count);
    }
    return counts;
}

TEST(ResourceImages, ToolbarStripHoldsFiveSixteenColourImages) {
    Bitmap strip = LoadBitmapResource(IDB_TOOLBAR);
    EXPECT_EQ(strip.bitCount, 4);
    ASSERT_EQ(strip.width, 5 * 16);
    ASSERT_EQ(strip.height, 16);
    ASSERT_EQ(strip.rows.size(), 16u);
    for (int image = 0; image < 5; ++image) {
        int ink = 0;
        for (int count : InkPerRow(strip, image * 16)) {
            ink += count;
        }
        EXPECT_GT(ink, 40) << "image " << image;
    }
}

// The ascending mark narrows towards the top, the descending one towards the bottom.
TEST(ResourceImages, SortMarksPointUpAndDown) {
    struct Case {
        unsigned id;
        bool up;
    };
    for (Case c : {Case{IDB_SORT_UP, true}, Case{IDB_SORT_DOWN, false}}) {
        SCOPED_TRACE(::testing::Message() << "bitmap " << c.id);
        Bitmap mark = LoadBitmapResource(c.id);
        ASSERT_EQ(mark.width, 16);
        ASSERT_EQ(mark.height, 16);
        ASSERT_EQ(mark.rows.size(), 16u);
        std::vector<int> ink;
        for (int count : InkPerRow(mark, 0)) {
            if (count > 0) {
                ink.push_back(count);
            }
        }
        ASSERT_GE(ink.size(), 3u);
        for (std::size_t i = 1; i < ink.size(); ++i) {
            if (c.up) {
                EXPECT_GT(ink[i], ink[i - 1]);
            } else {
                EXPECT_LT(ink[i], ink[i - 1]);
            }
        }
        HBITMAP loaded = static_cast<HBITMAP>(LoadImageW(Program(), MAKEINTRESOURCEW(c.id),
                                                         IMAGE_BITMAP, 16, 16, LR_LOADMAP3DCOLORS));
        EXPECT_NE(loaded, nullptr);
        DeleteObject(loaded);
    }
}

TEST(ResourceImages, LinkCursorIsACursorWithItsHotSpotAtTheTop) {
    HCURSOR cursor = LoadCursorW(Program(), MAKEINTRESOURCEW(IDCUR_LINK));
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_LT(info.yHotspot, 4u);
    EXPECT_LT(info.xHotspot, 16u);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
}

TEST(ResourceManifest, AsksForCommonControlsSix) {
    std::vector<BYTE> manifest = ResourceBytes(1, RT_MANIFEST);
    std::string text(manifest.begin(), manifest.end());
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);

    // And the process runs with them: its activation context sends comctl32.dll to the
    // side-by-side assembly.
    ACTCTX_SECTION_KEYED_DATA data{};
    data.cbSize = sizeof data;
    EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                         L"comctl32.dll", &data));
}

TEST(ResourceVersion, CarriesTheFixedVersionRecord) {
    std::vector<BYTE> version = ResourceBytes(1, RT_VERSION);
    ASSERT_GT(version.size(), 40 + sizeof(VS_FIXEDFILEINFO));
    // The fixed record follows the "VS_VERSION_INFO" key, aligned to 4 bytes.
    const DWORD signature = 0xFEEF04BD;
    bool found = false;
    for (std::size_t offset = 0; offset + sizeof(VS_FIXEDFILEINFO) <= version.size(); offset += 4) {
        VS_FIXEDFILEINFO info;
        std::memcpy(&info, version.data() + offset, sizeof info);
        if (info.dwSignature == signature) {
            found = true;
            EXPECT_EQ(info.dwFileType, static_cast<DWORD>(VFT_APP));
            EXPECT_EQ(HIWORD(info.dwFileVersionMS), 1);
            break;
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace zembrin
