#include "toolkit/logic/JpegDecode.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <iterator>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

// libjpeg reports an error by calling error_exit, which must not return. libjpeg is C built
// without unwind tables, so no C++ exception may pass through it: error_exit longjmps back to the
// setjmp in one of the small functions below. Those functions hold no object with a destructor
// and make no allocation but libjpeg's own, so the jump skips nothing that needs cleaning up; the
// C state lives in JpegDecoder::State and is destroyed by the decoder.

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // A progression band came again out of order; the scans must still complete every band.
    bool reordered;
};

[[noreturn]] void ErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// A warning after which the picture is still whole: stray bytes between segments (but not before
// a restart marker, where they are what is left of a damaged interval that decoded as garbage),
// a JFIF version from the future, an Adobe or ICC marker that is not understood, scan parameters
// that sequential decoding ignores, and a progression band sent again from scratch (its new data
// replaces the old; that every band arrives in the end is checked after the scans). Every other
// warning (premature end, corrupt entropy data, a marker hit inside the data, a refinement of
// bits never sent) means lost image data that the picture would show as grey or garbage.
bool LeavesThePictureWhole(j_common_ptr info)
{
    const int marker = info->err->msg_parm.i[1];
    switch (info->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
        return marker < JPEG_RST0 || marker > JPEG_RST0 + 7;
    case JWRN_BOGUS_PROGRESSION:
        reinterpret_cast<ErrorManager*>(info->err)->reordered = true;
        return reinterpret_cast<j_decompress_ptr>(info)->Ah == 0;
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

void EmitMessage(j_common_ptr info, int level)
{
    // Levels 0 and up are trace messages, a bad thumbnail size or an unknown APP marker among them.
    if (level < 0 && !LeavesThePictureWhole(info))
        ErrorExit(info);
}

void OutputMessage(j_common_ptr) {}

void LimitScans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > MaxJpegScans) {
        std::snprintf(reinterpret_cast<ErrorManager*>(info->err)->message, JMSG_LENGTH_MAX,
                      "JPEG has more than %d scans", MaxJpegScans);
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
    }
}

} // namespace

struct JpegDecoder::State {
    jpeg_decompress_struct info;
    ErrorManager error;
    jpeg_progress_mgr progress;
    bool created;
};

namespace {

using State = JpegDecoder::State;

bool Create(State& s)
{
    s.info.err = jpeg_std_error(&s.error.pub);
    s.error.pub.error_exit = ErrorExit;
    s.error.pub.emit_message = EmitMessage;
    s.error.pub.output_message = OutputMessage;
    if (setjmp(s.error.jump))
        return false;
    jpeg_create_decompress(&s.info);
    s.created = true;
    s.info.mem->max_memory_to_use = MaxJpegWorkingMemory;
    s.progress.progress_monitor = LimitScans;
    s.info.progress = &s.progress;
    return true;
}

bool ScaleTo(State& s, int scale)
{
    if (setjmp(s.error.jump))
        return false;
    s.info.scale_num = 1;
    s.info.scale_denom = static_cast<unsigned>(scale);
    jpeg_calc_output_dimensions(&s.info);
    return true;
}

bool ReadHeaderOf(State& s, const unsigned char* data, unsigned long size)
{
    if (setjmp(s.error.jump))
        return false;
    jpeg_mem_src(&s.info, data, size);
    jpeg_read_header(&s.info, TRUE);
    // CMYK pictures (Adobe's, mostly) are converted here: libjpeg has no CMYK to RGB conversion.
    const bool cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    s.info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(&s.info);
    return true;
}

unsigned char Ink(unsigned value, unsigned key, bool inverted)
{
    // Adobe writes CMYK inverted: 255 is no ink.
    if (!inverted) {
        value = 255 - value;
        key = 255 - key;
    }
    return static_cast<unsigned char>((value * key + 127) / 255);
}

// Whether every coefficient of every component has arrived at full precision.
bool AllBandsComplete(const jpeg_decompress_struct& info)
{
    if (!info.coef_bits)
        return true;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0)
                return false;
    return true;
}

bool DecodeInto(State& s, unsigned char* rows, std::size_t stride)
{
    if (setjmp(s.error.jump))
        return false;
    // A progressive picture's scans have all been read once decompression starts.
    jpeg_start_decompress(&s.info);
    if (s.error.reordered && !AllBandsComplete(s.info)) {
        std::snprintf(s.error.message, JMSG_LENGTH_MAX,
                      "Corrupt JPEG data: inconsistent progression leaves bands incomplete");
        return false;
    }
    const JDIMENSION width = s.info.output_width;
    const int components = s.info.out_color_components;
    const bool inverted = s.info.saw_Adobe_marker;
    JSAMPARRAY line = (*s.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.info),
                                                  JPOOL_IMAGE, width * components, 1);
    while (s.info.output_scanline < s.info.output_height) {
        unsigned char* target = rows + s.info.output_scanline * stride;
        jpeg_read_scanlines(&s.info, line, 1);
        const JSAMPLE* source = line[0];
        for (JDIMENSION x = 0; x < width; ++x, source += components, target += 3) {
            if (components == 3) {
                target[0] = source[2];
                target[1] = source[1];
                target[2] = source[0];
            } else {
                target[0] = Ink(source[2], source[3], inverted);
                target[1] = Ink(source[1], source[3], inverted);
                target[2] = Ink(source[0], source[3], inverted);
            }
        }
    }
    jpeg_finish_decompress(&s.info);
    return true;
}

} // namespace

int JpegScaleFor(int fullWidth, int fullHeight, int shownWidth, int shownHeight)
{
    if (shownWidth <= 0 && shownHeight <= 0)
        return 1;
    int chosen = 1;
    for (int scale : JpegScales)
        if (JpegScaled(fullWidth, scale) >= shownWidth &&
            JpegScaled(fullHeight, scale) >= shownHeight)
            chosen = scale;
    return chosen;
}

JpegDecoder::JpegDecoder(const unsigned char* data, std::size_t size)
    : state_(new State{}), data_(data), size_(size)
{
    if (!Create(*state_))
        Fail();
}

JpegDecoder::~JpegDecoder()
{
    if (state_->created)
        jpeg_destroy_decompress(&state_->info);
}

bool JpegDecoder::Fail()
{
    failed_ = true;
    error_ = state_->error.message;
    return false;
}

bool JpegDecoder::ReadHeader()
{
    if (failed_)
        return false;
    if (size_ > ULONG_MAX) {
        failed_ = true;
        error_ = "JPEG file too large";
        return false;
    }
    if (!ReadHeaderOf(*state_, data_, static_cast<unsigned long>(size_)))
        return Fail();
    const jpeg_decompress_struct& info = state_->info;
    if (std::uint64_t{info.output_width} * info.output_height > MaxJpegPixels) {
        failed_ = true;
        error_ = "JPEG picture too large: " + std::to_string(info.output_width) + " x " +
                 std::to_string(info.output_height) + " pixels";
        return false;
    }
    fullWidth_ = width_ = static_cast<int>(info.output_width);
    fullHeight_ = height_ = static_cast<int>(info.output_height);
    headerRead_ = true;
    return true;
}

bool JpegDecoder::SetScale(int scale)
{
    if (failed_)
        return false;
    if (!headerRead_ ||
        std::find(std::begin(JpegScales), std::end(JpegScales), scale) == std::end(JpegScales)) {
        failed_ = true;
        error_ = "JPEG scale 1/" + std::to_string(scale) + " not available";
        return false;
    }
    if (!ScaleTo(*state_, scale))
        return Fail();
    width_ = static_cast<int>(state_->info.output_width);
    height_ = static_cast<int>(state_->info.output_height);
    return true;
}

bool JpegDecoder::Decode(unsigned char* rows, std::size_t stride)
{
    if (failed_)
        return false;
    if (!headerRead_ || stride < std::size_t(width_) * 3) {
        failed_ = true;
        error_ = "JPEG decoder used out of order";
        return false;
    }
    headerRead_ = false;
    if (!DecodeInto(*state_, rows, stride))
        return Fail();
    return true;
}
