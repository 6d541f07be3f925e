#pragma once
// A photograph-like JPEG for the picture benchmarks: smooth gradients, a sun, waves and fine
// grain, in libjpeg's default 4:2:0 sampling. The shapes scale with the width, so that a larger
// picture shows the same scene in more detail.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

// The scene's rows, blue-green-red or red-green-blue; `grain` is the largest random step added to
// each channel.
class PhotoScene {
public:
    PhotoScene(int width, int height, int grain) : width_(width), height_(height), grain_(grain) {}

    void Row(int y, unsigned char* row, bool blueFirst)
    {
        const double unit = width_ / 1920.0;
        for (int x = 0; x < width_; ++x) {
            seed_ = seed_ * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed_ >> 16) % (2 * grain_ + 1)) - grain_;
            const double dx = x - width_ * 0.6, dy = y - height_ * 0.4;
            const bool sun = dx * dx + dy * dy < 150.0 * 150.0 * unit * unit;
            const double wave = 40.0 * std::sin(x / (90.0 * unit)) * std::cos(y / (70.0 * unit));
            const int r = sun ? 250 : static_cast<int>(40 + 120.0 * y / height_ + wave);
            const int g = sun ? 220 : static_cast<int>(90 + 60.0 * x / width_ - wave);
            const int b = sun ? 120 : static_cast<int>(200 - 80.0 * y / height_ + wave / 2);
            row[x * 3 + (blueFirst ? 2 : 0)] =
                static_cast<unsigned char>(std::clamp(r + noise, 0, 255));
            row[x * 3 + 1] = static_cast<unsigned char>(std::clamp(g + noise, 0, 255));
            row[x * 3 + (blueFirst ? 0 : 2)] =
                static_cast<unsigned char>(std::clamp(b + noise, 0, 255));
        }
    }

private:
    int width_, height_, grain_;
    unsigned seed_ = 12345;
};

inline void WritePhoto(const std::string& path, int width, int height, int quality, int grain)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    PhotoScene scene(width, height, grain);
    while (info.next_scanline < info.image_height) {
        scene.Row(static_cast<int>(info.next_scanline), row.data(), false);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}
