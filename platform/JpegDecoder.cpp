// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDecoders.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// A progressive file may hold any number of scans, each a full pass over the
// picture; real files have about ten, so more than this is an attack on our time.
constexpr int kMaxScans = 500;
// Progressive decoding keeps every coefficient in memory; past this the file is refused.
constexpr long kMaxDecoderMemory = 2048L * 1024 * 1024;
// A sequential file with Huffman codes spends at least two bits (a DC code and an
// end-of-block code) on every 8 x 8 block of every component, so it cannot describe
// more pixels than this per byte.
constexpr std::int64_t kMostSequentialPixelsPerByte = 64 * 8 / 2;

// libjpeg's default error handler ends the process; this one jumps back to the caller
// with the library's message, and keeps warnings quiet.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    std::string message;
    bool truncated = false;
};

[[noreturn]] void JumpBack(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    char text[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, text);
    errors->message = text;
    std::longjmp(errors->jump, 1);
}

void NoteWarning(j_common_ptr info, int level)
{
    // A file that ends early decodes as grey; only a truncation counts as a failure,
    // the many harmless glitches of camera files do not.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrors*>(info->err)->truncated = true;
}

void InstallErrors(j_common_ptr info, JpegErrors& errors)
{
    info->err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBack;
    errors.manager.emit_message = NoteWarning;
}

void LimitScans(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        errors->message = "it holds too many scans";
        std::longjmp(errors->jump, 1);
    }
}

std::uint8_t Scale(int a, int b)
{
    return std::uint8_t((a * b + 127) / 255);
}

// Adobe writes CMYK inverted (255 means no ink), which is what libjpeg returns for
// such files; plain CMYK is turned into that form first.
void CmykRowToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const int c = inverted ? cmyk[0] : 255 - cmyk[0];
        const int m = inverted ? cmyk[1] : 255 - cmyk[1];
        const int y = inverted ? cmyk[2] : 255 - cmyk[2];
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        bgr[0] = Scale(y, k);
        bgr[1] = Scale(m, k);
        bgr[2] = Scale(c, k);
    }
}

struct Decompressor {
    jpeg_decompress_struct info{};
    ~Decompressor() { jpeg_destroy_decompress(&info); }
};

// Shrinks a picture larger than the caller allows to the smallest of libjpeg's
// scalings (1/8 .. 8/8) that still gives the caller the size it needs.
void ChooseScale(jpeg_decompress_struct& info, const DecodeLimits& limits)
{
    if (std::int64_t{info.image_width} * info.image_height <= limits.maxPixels ||
        limits.neededWidth <= 0 || limits.neededHeight <= 0)
        return;
    info.scale_denom = 8;
    for (unsigned eighths = 1; eighths <= 8; ++eighths) {
        info.scale_num = eighths;
        jpeg_calc_output_dimensions(&info);
        if (info.output_width >= JDIMENSION(limits.neededWidth) &&
            info.output_height >= JDIMENSION(limits.neededHeight))
            return;
    }
}

// A file of several scans keeps every DCT coefficient of the whole picture in
// memory while it is decoded, whatever the output scale.
std::size_t CoefficientBytes(j_decompress_ptr info)
{
    if (!jpeg_has_multiple_scans(info))
        return 0;
    std::size_t bytes = 0;
    for (int c = 0; c < info->num_components; ++c)
        bytes += std::size_t(info->comp_info[c].width_in_blocks) *
                 info->comp_info[c].height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
    return bytes;
}

// Everything between setjmp and the end lives in objects created before the jump
// point, so a longjmp out of libjpeg skips no destructor that matters.
std::string DecodeInto(FileBytes bytes, const DecodeLimits& limits, Decompressor& jpeg,
                       JpegErrors& errors, jpeg_progress_mgr& scans, Bitmap24& picture,
                       std::vector<std::uint8_t>& row)
{
    jpeg_decompress_struct& info = jpeg.info;
    if (setjmp(errors.jump))
        return errors.message;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    info.progress = &scans;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!info.progressive_mode && !info.arith_code &&
        std::int64_t{info.image_width} * info.image_height >
            kMostSequentialPixelsPerByte * std::int64_t(bytes.size()))
        return "the file is too small for the size it declares";
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    ChooseScale(info, limits);
    jpeg_calc_output_dimensions(&info);
    const int width = int(info.output_width), height = int(info.output_height);
    const std::size_t rowBytes = cmyk ? std::size_t(width) * 4 : 0;
    if (!ReserveDecode(width, height, limits,
                       PictureBytes(width, height) + rowBytes + CoefficientBytes(&info)))
        return "the picture is too large";
    jpeg_start_decompress(&info);
    if (!picture.SetSize(int(info.output_width), int(info.output_height)))
        return "the picture is too large";
    row.resize(rowBytes);
    while (info.output_scanline < info.output_height && !errors.truncated) {
        const int y = int(info.output_scanline);
        JSAMPROW target = cmyk ? row.data() : picture.ScanLine(y);
        jpeg_read_scanlines(&info, &target, 1);
        if (cmyk)
            CmykRowToBgr(row.data(), picture.ScanLine(y), picture.Width(), info.saw_Adobe_marker);
    }
    if (errors.truncated)
        return "the file ends early";
    jpeg_finish_decompress(&info);
    return {};
}

// Collects the compressed bytes in a string the destination owns, so that a save stopped
// half-way (cancelled, or failed inside the library) frees everything with the string.
struct StringDestination {
    jpeg_destination_mgr manager{};
    std::string bytes;
    std::array<JOCTET, 64 * 1024> block{};

    static StringDestination& Of(j_compress_ptr info)
    {
        return *reinterpret_cast<StringDestination*>(info->dest);
    }
    static void Start(j_compress_ptr info)
    {
        StringDestination& self = Of(info);
        self.manager.next_output_byte = self.block.data();
        self.manager.free_in_buffer = self.block.size();
    }
    static boolean Flush(j_compress_ptr info)
    {
        StringDestination& self = Of(info);
        if (!self.Append(self.block.size()))
            ERREXIT(info, JERR_OUT_OF_MEMORY);
        Start(info);
        return TRUE;
    }
    static void Finish(j_compress_ptr info)
    {
        StringDestination& self = Of(info);
        if (!self.Append(self.block.size() - self.manager.free_in_buffer))
            ERREXIT(info, JERR_OUT_OF_MEMORY);
    }
    // No exception may cross the library's C frames: a failed append is reported instead.
    bool Append(std::size_t count)
    {
        try {
            bytes.append(reinterpret_cast<const char*>(block.data()), count);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};

struct Compressor {
    jpeg_compress_struct info{};
    StringDestination destination;
    ~Compressor() { jpeg_destroy_compress(&info); }
};

struct CompressProgress {
    jpeg_progress_mgr manager{};
    const std::function<bool(int)>* listener = nullptr;
    int reported = -1;
    bool stopped = false; ///< the listener asked to stop

    void ReportUpTo(int percent)
    {
        while (reported < percent && !stopped)
            stopped = !(*listener)(++reported);
    }
};

void ReportCompression(j_common_ptr info)
{
    auto* progress = reinterpret_cast<CompressProgress*>(info->progress);
    const jpeg_progress_mgr& m = progress->manager;
    if (m.pass_limit <= 0 || m.total_passes <= 0)
        return;
    const long done = m.completed_passes * m.pass_limit + m.pass_counter;
    progress->ReportUpTo(int(done * 100 / (long(m.total_passes) * m.pass_limit)));
}

std::string CompressInto(const Bitmap24& picture, int quality, int dotsPerInch, Compressor& jpeg,
                         JpegErrors& errors, CompressProgress& progress)
{
    jpeg_compress_struct& info = jpeg.info;
    if (setjmp(errors.jump))
        return errors.message;
    jpeg_create_compress(&info);
    jpeg.destination.manager.init_destination = StringDestination::Start;
    jpeg.destination.manager.empty_output_buffer = StringDestination::Flush;
    jpeg.destination.manager.term_destination = StringDestination::Finish;
    info.dest = &jpeg.destination.manager;
    info.image_width = JDIMENSION(picture.Width());
    info.image_height = JDIMENSION(picture.Height());
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (dotsPerInch > 0 && dotsPerInch <= 0xFFFF) {
        info.density_unit = 1; // dots per inch
        info.X_density = info.Y_density = UINT16(dotsPerInch);
    }
    if (progress.listener) {
        progress.manager.progress_monitor = ReportCompression;
        info.progress = &progress.manager;
        progress.ReportUpTo(0);
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the rows it is given, whatever the pointer type says.
        JSAMPROW row = const_cast<std::uint8_t*>(picture.ScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
        if (progress.stopped)
            return "the save was cancelled";
    }
    jpeg_finish_compress(&info);
    if (progress.listener)
        progress.ReportUpTo(100);
    if (progress.stopped)
        return "the save was cancelled";
    return {};
}

} // namespace

Decoded DecodeJpeg(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits)
{
    if (bytes.empty())
        return DecodeFailure("JPEG", fileName, "the file is empty");
    Decompressor jpeg;
    JpegErrors errors;
    InstallErrors(reinterpret_cast<j_common_ptr>(&jpeg.info), errors);
    jpeg_progress_mgr scans{};
    scans.progress_monitor = LimitScans;
    Bitmap24 picture;
    std::vector<std::uint8_t> row;
    if (std::string error = DecodeInto(bytes, limits, jpeg, errors, scans, picture, row);
        !error.empty())
        return DecodeFailure("JPEG", fileName, error);
    return {std::move(picture), {}};
}

std::string EncodeJpeg(const Bitmap24& picture, int quality,
                       const std::function<bool(int)>& progress, std::string& out, int dotsPerInch)
{
    if (picture.IsEmpty())
        return "the picture is empty";
    Compressor jpeg;
    JpegErrors errors;
    InstallErrors(reinterpret_cast<j_common_ptr>(&jpeg.info), errors);
    CompressProgress reporter;
    if (progress)
        reporter.listener = &progress;
    if (std::string error = CompressInto(picture, quality, dotsPerInch, jpeg, errors, reporter);
        !error.empty())
        return error;
    out.append(jpeg.destination.bytes);
    return {};
}
