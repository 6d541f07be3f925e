/*
 * Draws a PhotoScene in bands of 64 rows and hands each band to a WIC frame encoder that streams
 * into the file. One flag carries success through set-up, writing and the commits, so a failure
 * skips the remaining work but still reaches the releases, after which the process exits with 1.
 */
#pragma once
// The photograph-like scene of BenchPhoto.h as a PNG file, compressed by the imaging component's
// own encoder as a drawing program would write it. Call with COM initialised.

#include "BenchPhoto.h"

#include <windows.h>

#include <wincodec.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline void WritePhotoPng(const std::string& path, int width, int height, int grain)
{
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    const std::wstring name(path.begin(), path.end());
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // Each step uses a pointer the one before it filled, and && stops at the first failure.
    // SetPixelFormat may put another format in its argument, hence the comparison: the rows below
    // are blue-green-red.
    bool done = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           __uuidof(IWICImagingFactory),
                                           reinterpret_cast<void**>(&factory))) &&
                SUCCEEDED(factory->CreateStream(&stream)) &&
                SUCCEEDED(stream->InitializeFromFilename(name.c_str(), GENERIC_WRITE)) &&
                SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
                SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
                SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) &&
                SUCCEEDED(frame->Initialize(nullptr)) &&
                SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
                SUCCEEDED(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat24bppBGR;
    if (done) {
        PhotoScene scene(width, height, grain);
        // Rounds a row up to four bytes: a width of 5 gives 15 bytes of pixels and a stride of 16.
        const UINT stride = static_cast<UINT>((width * 3 + 3) / 4 * 4);
        std::vector<unsigned char> rows(static_cast<size_t>(stride) * 64);
        // Rows must be drawn once each from the top, since the scene's noise runs on from row to
        // row.
        for (int top = 0; done && top < height; top += 64) {
            const int count = std::min(64, height - top);
            for (int y = 0; y < count; ++y)
                scene.Row(top + y, rows.data() + static_cast<size_t>(y) * stride, true);
            done = SUCCEEDED(frame->WritePixels(static_cast<UINT>(count), stride,
                                                stride * static_cast<UINT>(count), rows.data()));
        }
        // The frame has to be committed before the encoder that holds it.
        done = done && SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    for (IUnknown* object : {static_cast<IUnknown*>(frame), static_cast<IUnknown*>(encoder),
                             static_cast<IUnknown*>(stream), static_cast<IUnknown*>(factory)})
        if (object)
            object->Release();
    if (!done) {
        std::fprintf(stderr, "cannot write %s as PNG\n", path.c_str());
        std::exit(1);
    }
}
