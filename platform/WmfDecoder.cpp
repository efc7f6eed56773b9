// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDecoders.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/ipa.h>

namespace {

// A metafile is a drawing, so its size in pixels is only what its header asks for;
// past these bounds the request is refused rather than rendered.
constexpr unsigned kMaxWmfSide = 16384;
constexpr std::uint64_t kMaxWmfPixels = std::uint64_t{64} << 20;
// The renderer's time grows with the cube of the drawn size (a pen as wide as the
// drawing sweeps the whole picture for every pixel of a line), so a drawing that asks
// for more than this is drawn smaller, its proportions kept. Every drawing then takes
// at most a few seconds a record, and the renderer is stopped between records when
// the whole drawing takes longer than kMaxWmfDrawingTime or holds more records than
// kMaxWmfRecords.
constexpr double kMaxDrawnSide = 1024;
constexpr int kMaxWmfRecords = 100000;
constexpr auto kMaxWmfDrawingTime = std::chrono::seconds(2);
constexpr std::size_t kPlaceableHeaderBytes = 22;
constexpr std::size_t kRecordHeaderBytes = 6; // size in 16-bit words, then the function
// Pixels per inch at which the drawing is rendered, that of a standard screen.
constexpr double kScreenDpi = 96;

// libwmf draws text with the 13 standard PostScript fonts, which it looks for as
// Type 1 files that Debian does not install with it; without any of them it refuses
// every metafile. The DejaVu faces the program already depends on stand in for them.
char kDejaVuFolder[] = "/usr/share/fonts/truetype/dejavu";

struct FontFile {
    const char* postScriptName;
    const char* fileName;
};

constexpr FontFile kStandardFonts[] = {
    {"Times-Roman", "DejaVuSerif.ttf"},
    {"Times-Italic", "DejaVuSerif-Italic.ttf"},
    {"Times-Bold", "DejaVuSerif-Bold.ttf"},
    {"Times-BoldItalic", "DejaVuSerif-BoldItalic.ttf"},
    {"Helvetica", "DejaVuSans.ttf"},
    {"Helvetica-Oblique", "DejaVuSans-Oblique.ttf"},
    {"Helvetica-Bold", "DejaVuSans-Bold.ttf"},
    {"Helvetica-BoldOblique", "DejaVuSans-BoldOblique.ttf"},
    {"Courier", "DejaVuSansMono.ttf"},
    {"Courier-Oblique", "DejaVuSansMono-Oblique.ttf"},
    {"Courier-Bold", "DejaVuSansMono-Bold.ttf"},
    {"Courier-BoldOblique", "DejaVuSansMono-BoldOblique.ttf"},
    {"Symbol", "DejaVuSans.ttf"},
};

// libwmf takes the table as writable C strings; it copies them.
struct FontTable {
    std::vector<std::string> texts;
    std::vector<wmfMapping> mappings;
    FontTable()
    {
        for (const FontFile& font : kStandardFonts) {
            texts.emplace_back(font.postScriptName);
            texts.emplace_back(font.fileName);
        }
        for (std::size_t i = 0; i < texts.size(); i += 2)
            mappings.push_back({texts[i].data(), texts[i + 1].data(), FT_ENCODING_NONE});
        mappings.push_back({nullptr, nullptr, FT_ENCODING_NONE});
    }
};

// The renderer draws into a picture of its own, cleared to white when the drawing
// begins and freed when the renderer closes. The session hooks the beginning and the end
// of the drawing: it clears the picture to its own background, and copies the drawing.
struct Hooks {
    Rgb8 background;
    void (*rendererBegin)(wmfAPI*) = nullptr;
    void (*rendererEnd)(wmfAPI*) = nullptr;
    Bitmap24 rendering; // empty until the drawing ends
};

// The true-colour pixels of the renderer's picture, rows from the top without padding,
// each 7 bits of transparency (0 is opaque), then red, green, blue; null when there is
// none. The picture is the first member of the renderer's private data (libwmf 0.2).
int* RendererPixels(const wmf_gd_t& device)
{
    void* picture = device.gd_data ? *static_cast<void* const*>(device.gd_data) : nullptr;
    return picture ? wmf_gd_image_pixels(picture) : nullptr;
}

void BeginOnBackground(wmfAPI* api)
{
    auto* hooks = static_cast<Hooks*>(api->user_data);
    hooks->rendererBegin(api);
    const wmf_gd_t& device = *WMF_GD_GetData(api);
    if (int* pixels = RendererPixels(device)) {
        const Rgb8 colour = hooks->background;
        std::fill_n(pixels, std::size_t(device.width) * device.height,
                    colour.r << 16 | colour.g << 8 | colour.b);
    }
}

void EndCopyingTheDrawing(wmfAPI* api)
{
    auto* hooks = static_cast<Hooks*>(api->user_data);
    const wmf_gd_t& device = *WMF_GD_GetData(api);
    if (const int* pixels = RendererPixels(device)) {
        hooks->rendering = Bitmap24(int(device.width), int(device.height));
        for (int y = 0; y < hooks->rendering.Height(); ++y)
            for (int x = 0; x < hooks->rendering.Width(); ++x, ++pixels)
                hooks->rendering.SetPixel(x, y,
                                          {std::uint8_t(*pixels >> 16), std::uint8_t(*pixels >> 8),
                                           std::uint8_t(*pixels)});
    }
    hooks->rendererEnd(api);
}

struct WmfSession {
    wmfAPI* api = nullptr;
    Hooks hooks;
    std::vector<std::uint8_t> input; // libwmf wants to read from writable memory
    ~WmfSession()
    {
        if (api)
            wmf_api_destroy(api);
    }
};

// The placeable header (key, handle, frame, units per inch, ...) is what gives a
// metafile its size; libwmf takes an empty or inverted frame, or zero units per inch,
// at face value and can then spend minutes drawing. Files without the header pass.
bool PlaceableHeaderIsSane(FileBytes bytes)
{
    constexpr std::uint8_t kKey[] = {0xD7, 0xCD, 0xC6, 0x9A};
    if (bytes.size() < 4 || !std::equal(std::begin(kKey), std::end(kKey), bytes.begin()))
        return true;
    if (bytes.size() < 22)
        return false;
    const auto word = [&](std::size_t at) { return std::int16_t(bytes[at] | bytes[at + 1] << 8); };
    const int left = word(6), top = word(8), right = word(10), bottom = word(12);
    const int unitsPerInch = std::uint16_t(word(14));
    return right > left && bottom > top && unitsPerInch > 0;
}

std::uint32_t Dword(FileBytes bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t Word(FileBytes bytes, std::size_t at)
{
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// Walks the records the way the renderer reads them, without drawing anything. The
// renderer allocates the largest record size the header claims and plays every
// record, so a header claiming more than the file holds, or a file of too many
// records, is refused here. Returns the reason, empty when the records are sane.
std::string CheckRecords(FileBytes bytes)
{
    const bool placeable = bytes.size() >= 4 && Dword(bytes, 0) == 0x9AC6CDD7u;
    const std::size_t header = placeable ? kPlaceableHeaderBytes : 0;
    if (bytes.size() < header + 18)
        return "it is not a metafile";
    const std::size_t headerWords = Word(bytes, header + 2);
    const std::uint64_t largestRecordBytes = std::uint64_t{Dword(bytes, header + 12)} * 2;
    if (largestRecordBytes > bytes.size())
        return "its header claims records larger than the file";
    int records = 0;
    for (std::size_t at = header + headerWords * 2; at + kRecordHeaderBytes <= bytes.size();) {
        const std::uint32_t words = Dword(bytes, at);
        if (words == 3 && Word(bytes, at + 4) == 0)
            break; // the end record
        if (++records > kMaxWmfRecords)
            return "it holds too many drawing records";
        if (words < 3)
            break; // the renderer stops here and reports the damage
        at += std::size_t(words) * 2;
    }
    return {};
}

// Hears the renderer after every record it plays; a non-zero answer stops it.
int StopWhenLate(void* context, float)
{
    const auto deadline = *static_cast<std::chrono::steady_clock::time_point*>(context);
    return std::chrono::steady_clock::now() > deadline ? 1 : 0;
}

std::string Open(WmfSession& session)
{
    FontTable fonts;
    char* fontFolders[] = {kDejaVuFolder, nullptr};
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    options.fontdirs = fontFolders;
    options.font.ps = fonts.mappings.data();
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP |
                                WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&session.api, flags, &options) != wmf_E_None)
        return "the metafile renderer cannot start";
    if (wmf_mem_open(session.api, session.input.data(), long(session.input.size())) != wmf_E_None)
        return "it is not a metafile";
    return {};
}

std::string Render(WmfSession& session, const DecodeLimits& limits)
{
    wmfD_Rect bounds{};
    if (wmf_scan(session.api, 0, &bounds) != wmf_E_None)
        return "the drawing is damaged";
    unsigned width = 0;
    unsigned height = 0;
    if (wmf_display_size(session.api, &width, &height, kScreenDpi, kScreenDpi) != wmf_E_None ||
        width == 0 || height == 0)
        return "the drawing has no size";
    if (width > kMaxWmfSide || height > kMaxWmfSide ||
        std::uint64_t{width} * height > kMaxWmfPixels)
        return "the drawing is too large";
    if (const double larger = std::max(width, height); larger > kMaxDrawnSide) {
        width = std::max(1u, unsigned(width * kMaxDrawnSide / larger));
        height = std::max(1u, unsigned(height * kMaxDrawnSide / larger));
    }
    // The renderer's picture of four bytes a pixel, then ours.
    if (!ReserveDecode(int(width), int(height), limits, 3 * PictureBytes(int(width), int(height))))
        return "the drawing is too large";
    wmf_gd_t* device = WMF_GD_GetData(session.api);
    device->type = wmf_gd_png; // with no output: the picture is freed when the renderer closes
    device->bbox = bounds;
    device->width = width;
    device->height = height;
    auto* functions = static_cast<wmfFunctionReference*>(session.api->function_reference);
    session.hooks.rendererBegin = functions->device_begin;
    session.hooks.rendererEnd = functions->device_end;
    functions->device_begin = BeginOnBackground;
    functions->device_end = EndCopyingTheDrawing;
    session.api->user_data = &session.hooks;
    auto deadline = std::chrono::steady_clock::now() + kMaxWmfDrawingTime;
    wmf_status_function(session.api, &deadline, StopWhenLate);
    if (const wmf_error_t played = wmf_play(session.api, 0, &bounds); played != wmf_E_None)
        return played == wmf_E_UserExit ? "the drawing takes too long" : "the drawing is damaged";
    if (session.hooks.rendering.IsEmpty())
        return "the drawing could not be rendered";
    wmf_mem_close(session.api);
    wmf_api_destroy(session.api);
    session.api = nullptr;
    return {};
}

} // namespace

Decoded DecodeWmf(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits)
{
    return DecodeWmfOnto(bytes, fileName, limits, {255, 255, 255});
}

Decoded DecodeWmfOnto(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits,
                      Rgb8 background)
{
    if (bytes.empty())
        return DecodeFailure("WMF", fileName, "the file is empty");
    if (!PlaceableHeaderIsSane(bytes))
        return DecodeFailure("WMF", fileName, "its header gives no valid size");
    if (std::string error = CheckRecords(bytes); !error.empty())
        return DecodeFailure("WMF", fileName, error);
    WmfSession session;
    session.hooks.background = background;
    session.input.assign(bytes.begin(), bytes.end());
    std::string error = Open(session);
    if (error.empty())
        error = Render(session, limits);
    if (!error.empty())
        return DecodeFailure("WMF", fileName, error);
    return {std::move(session.hooks.rendering), {}};
}
