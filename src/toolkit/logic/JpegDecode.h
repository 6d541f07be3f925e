#pragma once
// Decoding a JPEG file held in memory into 24-bit BGR rows. Every libjpeg error, and every warning
// of corrupt or missing data (which libjpeg would paper over with grey), becomes a failed result
// with libjpeg's message: libjpeg's own handling would print to stderr and end the process.
// Warnings that leave the picture whole (stray bytes between segments, odd APP markers, scan
// parameters that are not used) do not.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The largest picture accepted, in pixels. A header may claim up to 65500 x 65500 pixels from a few
// bytes of data; a background picture needs far less, and memory may not hold more.
constexpr std::uint64_t MaxJpegPixels = std::uint64_t{64} << 20;
// The working memory libjpeg may use beside the output rows: a progressive picture keeps all its
// coefficients, up to 6 bytes a pixel.
constexpr long MaxJpegWorkingMemory = 512L << 20;
// More scans than any real progressive picture has; a file with thousands of tiny scans would keep
// the decoder busy for minutes.
constexpr int MaxJpegScans = 500;

// The scale denominators libjpeg's IDCT decodes at directly: 1/1, 1/2, 1/4 and 1/8 of the size,
// each far faster and smaller than decoding the whole picture and shrinking it afterwards.
constexpr int JpegScales[] = {1, 2, 4, 8};

// The coarsest of JpegScales at which a picture of the full size still has at least as many pixels
// as shown in each direction; 1 when nothing is shown yet (0 x 0), so the whole picture is kept.
int JpegScaleFor(int fullWidth, int fullHeight, int shownWidth, int shownHeight);

// The size of a picture decoded at 1/scale: libjpeg rounds up.
constexpr int JpegScaled(int full, int scale)
{
    return (full + scale - 1) / scale;
}

class JpegDecoder {
public:
    // The data must outlive the decoder.
    JpegDecoder(const unsigned char* data, std::size_t size);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the header and checks the size; false with Error() set when the data is no JPEG
    // picture that can be decoded here.
    bool ReadHeader();
    // The picture's own size.
    int FullWidth() const { return fullWidth_; }
    int FullHeight() const { return fullHeight_; }
    // After ReadHeader, decode at 1/scale of the full size, one of JpegScales; false with Error()
    // set for another value.
    bool SetScale(int scale);
    // The size Decode writes: the full size, or the scaled size after SetScale.
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Decodes the whole picture after a successful ReadHeader: Height() rows of Width() pixels,
    // blue, green, red, the first row at `rows` and each next one `stride` bytes further
    // (stride >= Width() * 3). False with Error() set on failure; the rows may then be partly
    // written.
    bool Decode(unsigned char* rows, std::size_t stride);

    const std::string& Error() const { return error_; }

    // libjpeg's C state, defined where libjpeg is included.
    struct State;

private:
    bool Fail();

    // Plain C data only: libjpeg keeps pointers into it, and it is left by longjmp.
    std::unique_ptr<State> state_;
    const unsigned char* data_;
    std::size_t size_;
    int fullWidth_ = 0;
    int fullHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool headerRead_ = false;
    bool failed_ = false;
    std::string error_;
};
