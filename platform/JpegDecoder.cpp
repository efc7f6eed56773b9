// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDecoders.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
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
    std::vector<bool> wanted;
    if (limits.rowsRead && info.output_width == info.image_width &&
        info.output_height == info.image_height)
        wanted = limits.rowsRead(width, height);
    while (info.output_scanline < info.output_height && !errors.truncated) {
        const int y = int(info.output_scanline);
        if (std::size_t(y) < wanted.size() && !wanted[std::size_t(y)]) {
            int skip = 1;
            while (std::size_t(y + skip) < wanted.size() && !wanted[std::size_t(y + skip)])
                ++skip;
            jpeg_skip_scanlines(&info, JDIMENSION(skip));
            continue;
        }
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
    const std::function<bool(int)>* listener = nullptr;
    int reported = -1;
    bool stopped = false; ///< the listener asked to stop

    void ReportUpTo(int percent)
    {
        while (listener && reported < percent && !stopped)
            stopped = !(*listener)(++reported);
    }
};

// libjpeg's default sampling (chroma 2 x 2) makes one MCU row this many picture rows.
constexpr int kMcuRows = 2 * DCTSIZE;
// A strip shorter than this costs more in start-up and tables than it saves.
constexpr int kMinStripMcuRows = 8;

// Compresses rows [top, top + rows) of `picture` as a JPEG file of its own, with a restart
// marker before every MCU row but the first when `restartEveryMcuRow` is set. Every
// setting of the written file is made here, so that every strip gets the same tables;
// `dotsPerInch` above 0 is the print density of the JFIF header. `afterRow` hears each
// row written and returns whether to go on.
std::string CompressRows(const Bitmap24& picture, int top, int rows, int quality,
                         int dotsPerInch, bool restartEveryMcuRow, Compressor& jpeg,
                         JpegErrors& errors, const std::function<bool()>& afterRow)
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
    info.image_height = JDIMENSION(rows);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (dotsPerInch > 0 && dotsPerInch <= 0xFFFF) {
        info.density_unit = 1; // dots per inch
        info.X_density = info.Y_density = UINT16(dotsPerInch);
    }
    if (restartEveryMcuRow)
        info.restart_in_rows = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the rows it is given, whatever the pointer type says.
        JSAMPROW row = const_cast<std::uint8_t*>(picture.ScanLine(top + int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
        if (!afterRow())
            return "the save was cancelled";
    }
    jpeg_finish_compress(&info);
    return {};
}

// A whole JPEG file as CompressRows writes it: the markers up to the end of the scan
// header, the entropy-coded data, and the end-of-image marker.
struct StreamParts {
    std::size_t frameHeight = 0; ///< offset of the frame header's height field
    std::size_t dataStart = 0;   ///< first byte after the scan header
    std::size_t dataEnd = 0;     ///< offset of the end-of-image marker
};

std::optional<StreamParts> SplitStream(const std::string& bytes)
{
    const auto at = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
    StreamParts parts;
    std::size_t i = 2; // after the start-of-image marker
    while (i + 4 <= bytes.size() && at(i) == 0xFF) {
        const std::uint8_t marker = at(i + 1);
        const std::size_t length = std::size_t(at(i + 2)) << 8 | at(i + 3);
        if (marker == 0xC0)
            parts.frameHeight = i + 5;
        i += 2 + length;
        if (marker == 0xDA) {
            parts.dataStart = i;
            parts.dataEnd = bytes.size() - 2;
            if (parts.frameHeight == 0 || parts.dataStart > parts.dataEnd)
                return std::nullopt;
            return parts;
        }
    }
    return std::nullopt;
}

// Appends the entropy-coded data of a strip whose first MCU row is row `firstMcuRow` of the
// whole picture, its restart markers renumbered for their place in the whole. The data
// stuffs every 0xFF byte with 0x00, so 0xFF followed by D0..D7 is always a marker.
void AppendRenumbered(std::string_view data, int firstMcuRow, std::string& out)
{
    int restart = firstMcuRow;
    const std::size_t from = out.size();
    out.append(data);
    for (std::size_t i = from; i + 1 < out.size(); ++i) {
        if (std::uint8_t(out[i]) != 0xFF)
            continue;
        const auto next = std::uint8_t(out[i + 1]);
        if (next >= 0xD0 && next <= 0xD7)
            out[i + 1] = char(0xD0 + (restart++ & 7));
        ++i;
    }
}

// The strips of one picture, taken one at a time by whichever thread is free.
struct StripWork {
    StripWork(const Bitmap24& picture, int quality, int dotsPerInch, int stripRows)
        : picture(picture), quality(quality), dotsPerInch(dotsPerInch), stripRows(stripRows),
          count((picture.Height() + stripRows - 1) / stripRows)
    {
    }

    const Bitmap24& picture;
    const int quality;
    const int dotsPerInch;
    const int stripRows; ///< picture rows of every strip but the last
    const int count;
    std::vector<std::string> bytes = std::vector<std::string>(std::size_t(count));
    std::string error; ///< the first strip's failure, empty when none failed
    std::atomic<int> next{0};
    std::atomic<int> rowsDone{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    int finished = 0;

    // Encodes strips until none is left; `afterRow` runs after each row, on this thread.
    void Run(const std::function<void()>& afterRow)
    {
        for (int s = next++; s < count; s = next++) {
            const int top = s * stripRows;
            const int rows = std::min(stripRows, picture.Height() - top);
            if (!stop) {
                Compressor jpeg;
                JpegErrors failure;
                InstallErrors(reinterpret_cast<j_common_ptr>(&jpeg.info), failure);
                std::string error =
                    CompressRows(picture, top, rows, quality, dotsPerInch, true, jpeg, failure, [&] {
                        ++rowsDone;
                        afterRow();
                        return !stop;
                    });
                std::lock_guard lock(mutex);
                if (error.empty())
                    bytes[std::size_t(s)] = std::move(jpeg.destination.bytes);
                else if (!stop.exchange(true))
                    this->error = std::move(error);
            }
            std::lock_guard lock(mutex);
            ++finished;
            changed.notify_all();
        }
    }
    void NotifyRow()
    {
        std::lock_guard lock(mutex);
        changed.notify_all();
    }
};

// Joins the strips into one stream: the first strip's headers with the whole height, the
// strips' data, a restart marker between two strips, one end-of-image marker.
std::string JoinStrips(StripWork& work, int mcuRowsPerStrip, std::string& out)
{
    std::string joined;
    for (int s = 0; s < work.count; ++s) {
        const std::string& strip = work.bytes[std::size_t(s)];
        const std::optional<StreamParts> parts = SplitStream(strip);
        if (!parts)
            return "the encoder wrote a stream that cannot be joined";
        if (s == 0) {
            joined.append(strip, 0, parts->dataStart);
            joined[parts->frameHeight] = char(work.picture.Height() >> 8);
            joined[parts->frameHeight + 1] = char(work.picture.Height() & 0xFF);
        } else {
            joined += char(0xFF);
            joined += char(0xD0 + ((s * mcuRowsPerStrip - 1) & 7));
        }
        AppendRenumbered(
            std::string_view(strip).substr(parts->dataStart, parts->dataEnd - parts->dataStart),
            s * mcuRowsPerStrip, joined);
        std::string().swap(work.bytes[std::size_t(s)]);
    }
    joined += "\xFF\xD9";
    out.append(joined);
    return {};
}

std::string EncodeStrips(const Bitmap24& picture, int quality, int dotsPerInch,
                         int mcuRowsPerStrip, CompressProgress& progress, std::string& out)
{
    const int stripRows = mcuRowsPerStrip * kMcuRows;
    StripWork work(picture, quality, dotsPerInch, stripRows);
    const auto report = [&] {
        progress.ReportUpTo(int(std::int64_t{work.rowsDone} * 100 / picture.Height()));
        if (progress.stopped)
            work.stop = true;
    };
    const int helpers = std::min(work.count, QThreadPool::globalInstance()->maxThreadCount()) - 1;
    std::vector<QFuture<void>> running;
    for (int h = 0; h < helpers; ++h)
        running.push_back(QtConcurrent::run([&work] { work.Run([&work] { work.NotifyRow(); }); }));
    // The calling thread encodes strips too and alone talks to the listener, so that
    // progress and cancelling reach it where it expects them.
    try {
        work.Run(report);
        for (std::unique_lock lock(work.mutex); work.finished < work.count;) {
            work.changed.wait(lock);
            lock.unlock();
            report();
            lock.lock();
        }
        report();
    } catch (...) {
        // The listener threw (out of memory while it pumped messages): the helpers
        // still encode from `work` and the picture, so they stop before both go.
        work.stop = true;
        for (QFuture<void>& helper : running)
            helper.waitForFinished();
        throw;
    }
    // A helper that never started is run here and finds nothing left to do.
    for (QFuture<void>& helper : running)
        helper.waitForFinished();
    if (progress.stopped)
        return "the save was cancelled";
    if (!work.error.empty())
        return work.error;
    return JoinStrips(work, mcuRowsPerStrip, out);
}

// The strip size EncodeJpeg uses: as many strips as threads, none shorter than
// kMinStripMcuRows; 0 for a picture too small to be worth cutting, which is written
// without restart markers. Which of the two depends on the picture alone, so that the
// bytes of a file never depend on the thread count.
int AutomaticStripMcuRows(const Bitmap24& picture)
{
    const int mcuRows = (picture.Height() + kMcuRows - 1) / kMcuRows;
    if (mcuRows < 2 * kMinStripMcuRows)
        return 0;
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    const int strips = std::clamp(mcuRows / kMinStripMcuRows, 1, std::max(threads, 1));
    return (mcuRows + strips - 1) / strips;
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
        !error.empty()) {
        // Skipping rows is not possible in every kind of file: such a file is decoded
        // whole.
        if (limits.rowsRead) {
            DecodeLimits whole = limits;
            whole.rowsRead = nullptr;
            return DecodeJpeg(bytes, fileName, whole);
        }
        return DecodeFailure("JPEG", fileName, error);
    }
    return {std::move(picture), {}};
}

std::string EncodeJpegInStrips(const Bitmap24& picture, int quality, int mcuRowsPerStrip,
                               const std::function<bool(int)>& progress, std::string& out,
                               int dotsPerInch)
{
    if (picture.IsEmpty())
        return "the picture is empty";
    CompressProgress reporter;
    if (progress)
        reporter.listener = &progress;
    reporter.ReportUpTo(0);
    std::string encoded, error;
    // A height past the format's limit is left to libjpeg to refuse, as in one stream:
    // the strips alone would not notice it.
    if (mcuRowsPerStrip > 0 && picture.Height() <= JPEG_MAX_DIMENSION) {
        error = EncodeStrips(picture, quality, dotsPerInch, mcuRowsPerStrip, reporter, encoded);
    } else {
        Compressor jpeg;
        JpegErrors errors;
        InstallErrors(reinterpret_cast<j_common_ptr>(&jpeg.info), errors);
        int rowsDone = 0;
        error = CompressRows(picture, 0, picture.Height(), quality, dotsPerInch, false, jpeg,
                             errors, [&] {
            reporter.ReportUpTo(int(std::int64_t{++rowsDone} * 100 / picture.Height()));
            return !reporter.stopped;
        });
        encoded = std::move(jpeg.destination.bytes);
    }
    if (!error.empty())
        return error;
    reporter.ReportUpTo(100);
    if (reporter.stopped)
        return "the save was cancelled";
    out.append(encoded);
    return {};
}

std::string EncodeJpeg(const Bitmap24& picture, int quality,
                       const std::function<bool(int)>& progress, std::string& out, int dotsPerInch)
{
    return EncodeJpegInStrips(picture, quality, AutomaticStripMcuRows(picture), progress, out,
                              dotsPerInch);
}
