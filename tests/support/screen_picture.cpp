/*
 * Captures a screen rectangle as a 32-bit pixel array and writes such arrays to PNG files.
 * take_picture copies the screen into a bitmap through a memory device context, then reads it back
 * top-down with the unused byte cleared. save_png hands that same array unchanged to the PNG
 * encoder, so a saved file holds what a test compared. Scope guards release handles and COM
 * objects on every path, errors included.
 */
#include "support/screen_picture.hpp"

#include <boost/filesystem/operations.hpp>

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace hm_test {
namespace {

using Microsoft::WRL::ComPtr;

// The default argument is evaluated at the call, so the last error of the failing call is read
// before anything else can change it. HRESULTs arrive as their bits and print as eight hex digits.
[[noreturn]] void fail(const std::string& what, DWORD error = GetLastError()) {
    char code[16] = {};
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(error));
    throw std::runtime_error(what + " failed (error " + code + ")");
}

void check(HRESULT result, const char* what) {
    if (FAILED(result))
        fail(what, static_cast<DWORD>(result));
}

// COM for the calling thread while the object lives, in whatever apartment
// the thread has already chosen.
class com_use {
public:
    // RPC_E_CHANGED_MODE means the thread already belongs to another apartment, where COM is still
    // usable. The destructor's SUCCEEDED test then skips CoUninitialize, while an S_FALSE result
    // is balanced like S_OK.
    com_use() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {
        if (FAILED(result_) && result_ != RPC_E_CHANGED_MODE)
            fail("CoInitializeEx", static_cast<DWORD>(result_));
    }
    com_use(const com_use&) = delete;
    com_use& operator=(const com_use&) = delete;
    ~com_use() {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }

private:
    HRESULT result_;
};

struct release_screen_dc {
    void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
struct delete_dc {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct delete_object {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using screen_dc = std::unique_ptr<std::remove_pointer_t<HDC>, release_screen_dc>;
using memory_dc = std::unique_ptr<std::remove_pointer_t<HDC>, delete_dc>;
using bitmap_handle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, delete_object>;

}  // namespace

screen_picture take_picture(const RECT& on_screen) {
    screen_picture picture;
    // A rectangle {10, 20, 110, 70} gives 100 by 50 pixels; an empty or inverted one throws before
    // any handle is taken.
    picture.width = on_screen.right - on_screen.left;
    picture.height = on_screen.bottom - on_screen.top;
    if (picture.width <= 0 || picture.height <= 0)
        throw std::runtime_error("no area to take a picture of");

    const screen_dc screen(GetDC(nullptr));
    if (!screen)
        fail("GetDC");
    // Declared before the device context, so that it is deleted after it.
    const bitmap_handle bitmap(CreateCompatibleBitmap(screen.get(), picture.width, picture.height));
    const memory_dc memory(CreateCompatibleDC(screen.get()));
    if (!bitmap || !memory)
        fail("making a bitmap like the screen");
    // BitBlt copies into whatever bitmap is selected into the memory context, so this one must be
    // selected first.
    const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    const BOOL copied = BitBlt(memory.get(), 0, 0, picture.width, picture.height, screen.get(), on_screen.left,
                               on_screen.top, SRCCOPY);
    // GetDIBits wants the bitmap out of every device context.
    SelectObject(memory.get(), previous);
    if (!copied)
        fail("BitBlt");

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = picture.width;
    format.bmiHeader.biHeight = -picture.height;  // negative: rows from the top
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    // GetDIBits returns the number of rows it copied; anything short of every row counts as
    // failure.
    if (GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(picture.height), picture.pixels.data(), &format,
                  DIB_RGB_COLORS) != picture.height)
        fail("GetDIBits");
    // A pixel read as 0xFF336699 becomes 0x00336699, so every pixel matches the 0x00RRGGBB layout
    // whatever the fourth byte held.
    for (std::uint32_t& pixel : picture.pixels)
        pixel &= 0x00FFFFFF;
    return picture;
}

void save_png(const screen_picture& picture, const boost::filesystem::path& png) {
    boost::filesystem::create_directories(png.parent_path());
    // Declared before the COM pointers, so it is destroyed after them and uninitializes COM only
    // once they are released.
    const com_use com;
    ComPtr<IWICImagingFactory> factory;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
          "creating the imaging factory");
    ComPtr<IWICStream> stream;
    check(factory->CreateStream(&stream), "CreateStream");
    check(stream->InitializeFromFilename(png.wstring().c_str(), GENERIC_WRITE), "opening the picture's file");
    ComPtr<IWICBitmapEncoder> encoder;
    check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder), "creating a PNG encoder");
    check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache), "starting the PNG file");
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    check(encoder->CreateNewFrame(&frame, &options), "CreateNewFrame");
    check(frame->Initialize(options.Get()), "starting the picture");
    check(frame->SetSize(static_cast<UINT>(picture.width), static_cast<UINT>(picture.height)), "SetSize");
    // The pixels as they are, blue first, the fourth byte unused.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    // SetPixelFormat may replace the requested format with the nearest one it supports, hence the
    // check afterwards.
    check(frame->SetPixelFormat(&format), "SetPixelFormat");
    if (format != GUID_WICPixelFormat32bppBGR)
        throw std::runtime_error("the PNG encoder does not take 32-bit pixels");
    // A 100-pixel row is 400 bytes; the buffer is height times that, with no padding between rows.
    const UINT stride = static_cast<UINT>(picture.width) * sizeof(std::uint32_t);
    check(frame->WritePixels(static_cast<UINT>(picture.height), stride,
                             static_cast<UINT>(picture.pixels.size() * sizeof(std::uint32_t)),
                             reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(picture.pixels.data()))),
          "writing the pixels");
    // The frame is committed before the encoder, whose commit completes the file.
    check(frame->Commit(), "finishing the picture");
    check(encoder->Commit(), "finishing the PNG file");
}

}  // namespace hm_test
