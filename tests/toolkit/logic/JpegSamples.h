#pragma once
// JPEG test data made on the fly with libjpeg's compressor: good pictures of known colours and a
// table of broken files derived from them. Portable, so native and Wine tests share the cases.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <jpeglib.h>

namespace jpegsamples {

struct Rgb {
    unsigned char r, g, b;
};

struct EncodeOptions {
    int quality = 100;
    bool progressive = false;
    // Store the colours as Adobe-style inverted CMYK instead of YCbCr.
    bool cmyk = false;
    // A custom progression; empty for libjpeg's own.
    std::vector<jpeg_scan_info> scans = {};
    // A restart marker after every this many rows of blocks; 0 for none.
    int restartRows = 0;
};

// Encodes a picture whose pixel colours come from `pixel`, without chroma subsampling so that
// solid blocks come back exact.
inline std::vector<unsigned char> Encode(int width, int height,
                                         const std::function<Rgb(int x, int y)>& pixel,
                                         const EncodeOptions& options = {})
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = options.cmyk ? 4 : 3;
    info.in_color_space = options.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (options.progressive)
        jpeg_simple_progression(&info);
    if (!options.scans.empty()) {
        info.scan_info = options.scans.data();
        info.num_scans = static_cast<int>(options.scans.size());
    }
    info.restart_in_rows = options.restartRows;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * info.input_components);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            const Rgb rgb = pixel(x, y);
            JSAMPLE* p = &row[static_cast<size_t>(x) * info.input_components];
            if (options.cmyk) {
                // Inverted CMYK with no black: each stored value is the colour's own channel.
                p[0] = rgb.r;
                p[1] = rgb.g;
                p[2] = rgb.b;
                p[3] = 255;
            } else {
                p[0] = rgb.r;
                p[1] = rgb.g;
                p[2] = rgb.b;
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// Four solid 16 x 16 blocks: the colours tests look for in the middle of each block.
constexpr Rgb BlockColors[4] = {{200, 30, 40}, {20, 180, 60}, {30, 60, 220}, {250, 250, 250}};

inline Rgb BlockPixel(int x, int y)
{
    return BlockColors[(y / 16) * 2 + (x / 16)];
}

inline std::vector<unsigned char> Blocks(const EncodeOptions& options = {})
{
    return Encode(32, 32, BlockPixel, options);
}

// A picture with detail everywhere, so that its entropy-coded data is long.
inline Rgb NoisePixel(int x, int y)
{
    const unsigned v = static_cast<unsigned>(x * 7919 + y * 104729) * 2654435761u;
    return {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 24)};
}

// A TIFF structure whose first directory holds the orientation tag (SHORT) and, behind it, a
// next-directory offset of `next` (0: none).
inline std::vector<unsigned char> TiffOrientationBlock(int orientation, bool bigEndian,
                                                       unsigned next = 0)
{
    std::vector<unsigned char> block;
    const auto put = [&](unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
            block.push_back(static_cast<unsigned char>(value >> shift));
        }
    };
    block.insert(block.end(), bigEndian ? std::initializer_list<unsigned char>{'M', 'M'}
                                        : std::initializer_list<unsigned char>{'I', 'I'});
    put(42, 2);
    put(8, 4); // the first directory
    put(1, 2); // one entry
    put(274, 2);
    put(3, 2); // SHORT
    put(1, 4);
    put(static_cast<unsigned>(orientation), 2);
    put(0, 2);
    put(next, 4);
    return block;
}

// The JPEG with an Exif APP1 segment holding `tiff` right after its start marker.
inline std::vector<unsigned char> WithExif(std::vector<unsigned char> jpeg,
                                           const std::vector<unsigned char>& tiff)
{
    std::vector<unsigned char> segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    const size_t length = segment.size() - 2;
    segment[2] = static_cast<unsigned char>(length >> 8);
    segment[3] = static_cast<unsigned char>(length);
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// Where a stored pixel (x, y) of a `width` x `height` picture with the Exif orientation shows
// in the upright picture.
inline std::pair<int, int> UprightPlace(int x, int y, int width, int height, int orientation)
{
    switch (orientation) {
    case 2:
        return {width - 1 - x, y};
    case 3:
        return {width - 1 - x, height - 1 - y};
    case 4:
        return {x, height - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {height - 1 - y, x};
    case 7:
        return {height - 1 - y, width - 1 - x};
    case 8:
        return {y, width - 1 - x};
    default:
        return {x, y};
    }
}

// A photo as a camera stores it: the upright picture `upright` of `width` x `height` pixels kept
// turned as the orientation says, the tag in an Exif block of either byte order.
inline std::vector<unsigned char> OrientedPhoto(int width, int height, int orientation,
                                                bool bigEndian,
                                                const std::function<Rgb(int x, int y)>& upright)
{
    const bool swapped = orientation >= 5;
    const int storedWidth = swapped ? height : width, storedHeight = swapped ? width : height;
    const std::vector<unsigned char> jpeg = Encode(storedWidth, storedHeight, [&](int x, int y) {
        const auto [ux, uy] = UprightPlace(x, y, storedWidth, storedHeight, orientation);
        return upright(ux, uy);
    });
    return WithExif(jpeg, TiffOrientationBlock(orientation, bigEndian));
}

// Four solid quarters of the upright picture: red top left, green top right, blue bottom left,
// white bottom right.
inline std::function<Rgb(int x, int y)> Quarters(int width, int height)
{
    return [=](int x, int y) { return BlockColors[(y >= height / 2) * 2 + (x >= width / 2)]; };
}

// The offset of the first marker FF code, or the size when there is none.
inline size_t FindMarker(const std::vector<unsigned char>& data, unsigned char code)
{
    for (size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == code)
            return i;
    return data.size();
}

// The offset of the first marker FF code at or after `from`, or the size when there is none.
inline size_t FindMarkerFrom(const std::vector<unsigned char>& data, unsigned char code,
                             size_t from)
{
    for (size_t i = from; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == code)
            return i;
    return data.size();
}

// Where the n-th scan (0 first) of a file starts, and its length: its SOS segment and
// entropy-coded data, up to the next marker that is no restart marker.
inline std::pair<size_t, size_t> ScanAt(const std::vector<unsigned char>& data, int n)
{
    size_t start = FindMarker(data, 0xDA);
    for (int i = 0; i < n; ++i)
        start = FindMarkerFrom(data, 0xDA, start + 2);
    size_t end = start + 2;
    while (end + 1 < data.size() &&
           !(data[end] == 0xFF && data[end + 1] != 0 && (data[end + 1] & 0xF8) != 0xD0))
        ++end;
    return {start, end - start};
}

// Inserts a copy of scan `n` right after it, or before the end of image marker.
inline std::vector<unsigned char> WithScanAgain(std::vector<unsigned char> data, int n,
                                                bool atTheEnd)
{
    const auto [start, length] = ScanAt(data, n);
    const std::vector<unsigned char> scan(data.begin() + start, data.begin() + start + length);
    const size_t at = atTheEnd ? data.size() - 2 : start + length;
    data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), scan.begin(), scan.end());
    return data;
}

// Leaves out scans, given from the last to the first.
inline std::vector<unsigned char> WithoutScans(std::vector<unsigned char> data,
                                               std::initializer_list<int> lastFirst)
{
    for (int n : lastFirst) {
        const auto [start, length] = ScanAt(data, n);
        data.erase(data.begin() + start, data.begin() + start + length);
    }
    return data;
}

// Claims another size in the frame header without adding any data.
inline std::vector<unsigned char> WithSize(std::vector<unsigned char> data, unsigned width,
                                           unsigned height)
{
    size_t frame = FindMarker(data, 0xC0);
    if (frame == data.size())
        frame = FindMarker(data, 0xC2);
    data[frame + 5] = static_cast<unsigned char>(height >> 8);
    data[frame + 6] = static_cast<unsigned char>(height);
    data[frame + 7] = static_cast<unsigned char>(width >> 8);
    data[frame + 8] = static_cast<unsigned char>(width);
    return data;
}

// A valid progression of more than 500 scans: every coefficient band of every component on its
// own, in three steps of successive approximation.
inline std::vector<jpeg_scan_info> ManyScans()
{
    std::vector<jpeg_scan_info> scans = {};
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 1});
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 1, 0});
    for (int c = 0; c < 3; ++c)
        for (int k = 1; k < 64; ++k) {
            scans.push_back({1, {c, 0, 0, 0}, k, k, 0, 2});
            scans.push_back({1, {c, 0, 0, 0}, k, k, 2, 1});
            scans.push_back({1, {c, 0, 0, 0}, k, k, 1, 0});
        }
    return scans;
}

struct BrokenFile {
    std::string name;
    std::vector<unsigned char> bytes;
};

// Files that no JPEG reader should accept as a good picture. An empty file is not among them: the
// picture class takes it as an empty picture.
inline std::vector<BrokenFile> BrokenFiles()
{
    const std::vector<unsigned char> good = Encode(64, 48, NoisePixel, {});
    const size_t scan = FindMarker(good, 0xDA);
    auto head = [&](size_t n) {
        return std::vector<unsigned char>(good.begin(), good.begin() + n);
    };
    auto bytes = [](std::string_view s) { return std::vector<unsigned char>(s.begin(), s.end()); };
    using namespace std::string_view_literals;

    std::vector<BrokenFile> files;
    files.push_back({"start of image only", head(2)});
    files.push_back({"cut in the headers", head(scan / 2)});
    files.push_back({"cut before the scan", head(scan)});
    files.push_back({"cut in the middle of the scan", head(scan + (good.size() - scan) / 2)});
    files.push_back({"end of image missing", head(good.size() - 2)});

    std::vector<unsigned char> noQuant = good;
    const size_t dqt = FindMarker(noQuant, 0xDB);
    noQuant.erase(noQuant.begin() + dqt,
                  noQuant.begin() + dqt + 2 + (noQuant[dqt + 2] << 8 | noQuant[dqt + 3]));
    files.push_back({"quantisation table missing", noQuant});

    std::vector<unsigned char> badHuffman = good;
    const size_t dht = FindMarker(badHuffman, 0xC4);
    std::memset(&badHuffman[dht + 5], 0xFF, 16);
    files.push_back({"bad Huffman table", badHuffman});

    std::vector<unsigned char> garbled = good;
    for (size_t i = scan + 40; i < garbled.size() - 2; i += 7)
        garbled[i] = static_cast<unsigned char>(garbled[i] * 31 + 17);
    files.push_back({"garbled scan data", garbled});

    std::vector<unsigned char> markerInScan = good;
    markerInScan[scan + 60] = 0xFF;
    markerInScan[scan + 61] = 0xD9;
    files.push_back({"end of image inside the scan", markerInScan});

    files.push_back({"PNG behind a JPEG name", bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv)});
    files.push_back({"text", bytes("not a picture at all\r\n"sv)});
    files.push_back({"bitmap", bytes("BM6\0\0\0\0\0\0\0006\0\0\0(\0\0\0"sv)});
    files.push_back({"header claims 65000 x 65000", WithSize(good, 65000, 65000)});
    files.push_back({"progressive claims 60000 x 60000",
                     WithSize(Encode(64, 48, NoisePixel, {.progressive = true}), 60000, 60000)});
    files.push_back({"more than 500 scans", Encode(16, 16, NoisePixel, {.scans = ManyScans()})});

    // Zero bits decode as short codes: the interval ends early, decoded as garbage, and the rest
    // of its bytes come as extraneous bytes before the next restart marker.
    std::vector<unsigned char> damagedInterval = Encode(64, 48, NoisePixel, {.restartRows = 1});
    const size_t rst0 = FindMarker(damagedInterval, 0xD0);
    const size_t rst1 = FindMarkerFrom(damagedInterval, 0xD1, rst0 + 2);
    std::fill(damagedInterval.begin() + rst0 + 2, damagedInterval.begin() + rst1, 0);
    files.push_back({"restart interval damaged", damagedInterval});

    // libjpeg's simple progression for YCbCr: scan 9, the last, refines the luminance's AC bands
    // to their last bit; refining them again adds bits that were never sent.
    const std::vector<unsigned char> progressive =
        Encode(64, 48, NoisePixel, {.progressive = true});
    files.push_back({"AC refinement sent twice", WithScanAgain(progressive, 9, true)});
    // Scans 0 and 6 send the DC values: without them the AC bands come first (a warning that
    // passes, as bands in another order do) and the picture has no DC values at all.
    files.push_back({"no DC scans", WithoutScans(progressive, {6, 0})});
    return files;
}

// Files with faults in their wrapping only: every reader shows the picture, libjpeg with a warning
// or a trace message.
inline std::vector<BrokenFile> WholePicturesWithWarnings()
{
    const std::vector<unsigned char> good = Blocks();
    const size_t app0 = FindMarker(good, 0xE0);
    const size_t afterApp0 = app0 + 2 + (good[app0 + 2] << 8 | good[app0 + 3]);
    std::vector<BrokenFile> files;

    std::vector<unsigned char> extraneous = good;
    extraneous.insert(extraneous.begin() + afterApp0, {0x00, 0x2A, 0x00});
    files.push_back({"three extraneous bytes after APP0", extraneous});

    std::vector<unsigned char> jfif3 = good;
    jfif3[app0 + 9] = 3;
    files.push_back({"JFIF major version 3", jfif3});

    std::vector<unsigned char> thumbnail = good;
    thumbnail[app0 + 16] = 40; // a 40 x 40 thumbnail that the segment does not hold
    thumbnail[app0 + 17] = 40;
    files.push_back({"JFIF thumbnail size that does not fit", thumbnail});

    std::vector<unsigned char> unknownApp = good;
    unknownApp.insert(unknownApp.begin() + afterApp0, {0xFF, 0xE7, 0x00, 0x05, 'Q', 'I', 'M'});
    files.push_back({"unknown APP7 marker", unknownApp});

    std::vector<unsigned char> adobe = good;
    adobe.insert(adobe.begin() + afterApp0,
                 {0xFF, 0xEE, 0x00, 0x0E, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 7});
    files.push_back({"Adobe marker with an unknown transform", adobe});

    // Some writers leave the spectral selection of a sequential scan zero; it is not used.
    std::vector<unsigned char> zeroSos = good;
    const size_t sos = FindMarker(zeroSos, 0xDA);
    const size_t parameters = sos + 5 + 2 * zeroSos[sos + 4];
    zeroSos[parameters] = zeroSos[parameters + 1] = zeroSos[parameters + 2] = 0;
    files.push_back({"sequential scan with zero spectral selection", zeroSos});

    // The first DC scan sent twice: the second replaces the first with the same values.
    files.push_back(
        {"progressive DC scan sent twice", WithScanAgain(Blocks({.progressive = true}), 0, false)});
    return files;
}

} // namespace jpegsamples
