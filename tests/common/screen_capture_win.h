// Saves part of the screen as a 24-bit bitmap file: the end-to-end driver keeps one when a check
// fails, and the dialog screenshot tool saves each dialog with it.
#pragma once

#include <windows.h>

#include <string>

namespace zembrin::test {

// Copies the rectangle's screen pixels into a 24-bit DIB section, then writes a file header, the
// info header and the pixel rows. It returns false for an empty rectangle, or when the DIB, the
// memory DC, the copy, the open or a write fails.
inline bool SaveScreenRect(const RECT& rect, const std::wstring& path) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height makes a bottom-up DIB, which is the row order a bitmap file stores, so the
    // bits can be written exactly as they are.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap != nullptr && memory != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != FALSE;
        // Makes sure the copy has finished writing into bits before the bytes are read for the
        // file below.
        GdiFlush();
        SelectObject(memory, old);
    }
    if (ok) {
        // Rows are padded to a multiple of 4 bytes. For example, width 5 gives 15 bytes and a
        // stride of 16, and with height 2 imageSize is 32.
        const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
        const DWORD imageSize = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER file{};
        // This is the bitmap file signature that readers check first.
        file.bfType = 0x4D42;
        // A 24-bit image has no color table, so the pixels start right after the two headers.
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageSize;
        HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ok = out != INVALID_HANDLE_VALUE && WriteFile(out, &file, sizeof file, &written, nullptr) &&
             WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
             WriteFile(out, bits, imageSize, &written, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            CloseHandle(out);
        }
    }
    // Cleanup runs whether or not the file was written, and the screen DC is released last.
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    if (memory != nullptr) {
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace zembrin::test
