// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of LoadAnyFileFuzz into the folder named on the command line:
// small valid files of every format and small hostile ones, each behind the byte that
// makes the fuzz target pick its extension.
#include "HostilePictures.h"
#include "PictureFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gif_lib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The positions of the extensions in the fuzz target's table.
enum Selector : std::uint8_t { kBmp = 0, kGif = 1, kWmf = 2, kIco = 3, kPng = 4, kJpg = 5 };

// Channels follow column, row and their XOR, so neighbouring pixels differ. The uint8_t casts wrap
// the products modulo 256: in the 10-wide sample, x = 9 gives red 270 - 256 = 14.
Bitmap24 Sample(int width, int height)
{
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(
                x, y, {std::uint8_t(x * 30), std::uint8_t(y * 40), std::uint8_t((x ^ y) * 20)});
    return picture;
}

// Where x + y is a multiple of 3 the pixel is fully transparent, so the formats that keep alpha
// get some. One ARGB source, converted to the requested format, yields the indexed, mono, grey and
// 16-bit grey variants.
QImage SampleImage(QImage::Format format)
{
    QImage image(12, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            image.setPixel(x, y, qRgba(x * 20, y * 25, 90, (x + y) % 3 ? 255 : 0));
    return image.convertToFormat(format);
}

// Encodes into memory through Qt's writer. The result of write is not checked here, but an encoder
// that produces nothing leaves the bytes empty, and WriteSeed then refuses them.
Bytes Written(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Only the progressive JPEG seed passes true.
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return Bytes(data.begin(), data.end());
}

// Goes through the program's own savers, which report failure as a non-empty text, so these seeds
// are exactly what the program writes. The file lives in the seed folder only until it has been
// read back. An empty result makes WriteSeed fail.
Bytes Saved(const std::string& folder, bool jpeg)
{
    const std::string path = folder + (jpeg ? "/sample.jpg" : "/sample.bmp");
    const Bitmap24 picture = Sample(10, 7);
    if (!(jpeg ? SaveJpeg(picture, path, 60) : SaveBmp(picture, path)).empty())
        return {};
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; an unreadable file gives an empty vector.
    Bytes bytes{std::istreambuf_iterator<char>(in), {}};
    // Removed so that the folder holds nothing but seeds.
    std::remove(path.c_str());
    return bytes;
}

// Output callback for giflib. UserData is the Bytes given to EGifOpen. Returning the full length
// tells giflib every byte was taken.
int AppendGifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Builds a GIF89 file with a 12 x 10 screen and a four-colour map. It holds one 9 x 7 frame placed
// at (1, 2), so the frame does not cover the screen. A graphics control block makes index 2
// transparent. Pixels cycle through (x + y) % 4, so all four indices occur. The flag switches
// between interlaced and sequential row order.
Bytes Gif(bool interlaced)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifWrite, &error);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 12, 10, 2, 0, map);
    GraphicsControlBlock control{};
    control.TransparentColor = 2;
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    EGifPutImageDesc(gif, 1, 2, 9, 7, interlaced, nullptr);
    for (int y = 0; y < 7; ++y) {
        GifPixelType line[9];
        for (int x = 0; x < 9; ++x)
            line[x] = GifPixelType((x + y) % 4);
        EGifPutLine(gif, line, 9);
    }
    // Closing writes the file's trailer through AppendGifWrite, so out is complete only after this
    // call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A placeable metafile with a window, a brush, a pen and a rectangle.
const Bytes kWmfFile = {
    0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x60, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x71, 0x57, 0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x34, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0B, 0x02, 0x00, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0C, 0x02, 0x64, 0x00, 0x64, 0x00, 0x07, 0x00, 0x00, 0x00,
    0xFC, 0x02, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x2D, 0x01,
    0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0xFA, 0x02, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x1B, 0x04,
    0x64, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// The first byte is the selector, which the fuzz target reduces modulo its extension count to
// choose the file's extension. The rest is the content. Empty content, meaning a failed encoder,
// returns false without creating a file. Otherwise the result is the stream's state after writing.
bool WriteSeed(const std::string& folder, const std::string& name, Selector selector,
               const Bytes& content)
{
    if (content.empty())
        return false;
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(selector));
    out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    // The application object exists before any Qt image writer runs, the ICO one included.
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The && chain stops at the first seed that cannot be made, so the seeds after it are not
    // written and the exit code is 1.
    const bool written =
        WriteSeed(folder, "bmp-24", kBmp, Saved(folder, false)) &&
        WriteSeed(folder, "bmp-8", kBmp, Written(SampleImage(QImage::Format_Indexed8), "BMP")) &&
        WriteSeed(folder, "bmp-1", kBmp, Written(SampleImage(QImage::Format_Mono), "BMP")) &&
        WriteSeed(folder, "jpg-baseline", kJpg, Saved(folder, true)) &&
        WriteSeed(folder, "jpg-progressive", kJpg,
                  Written(SampleImage(QImage::Format_RGB32), "JPEG", true)) &&
        WriteSeed(folder, "jpg-grey", kJpg,
                  Written(SampleImage(QImage::Format_Grayscale8), "JPEG")) &&
        WriteSeed(folder, "png-rgba", kPng, Written(SampleImage(QImage::Format_ARGB32), "PNG")) &&
        WriteSeed(folder, "png-palette", kPng,
                  Written(SampleImage(QImage::Format_Indexed8), "PNG")) &&
        WriteSeed(folder, "png-grey16", kPng,
                  Written(SampleImage(QImage::Format_Grayscale16), "PNG")) &&
        WriteSeed(folder, "png-mono", kPng, Written(SampleImage(QImage::Format_Mono), "PNG")) &&
        WriteSeed(folder, "gif", kGif, Gif(false)) &&
        WriteSeed(folder, "gif-interlaced", kGif, Gif(true)) &&
        WriteSeed(folder, "ico", kIco, Written(SampleImage(QImage::Format_ARGB32), "ICO")) &&
        WriteSeed(folder, "wmf", kWmf, kWmfFile) &&
        WriteSeed(folder, "jpg-49kb-claiming-32768-square", kJpg,
                  hostile::JpegClaiming32768Square()) &&
        WriteSeed(folder, "gif-29-bytes-claiming-32768-square", kGif,
                  hostile::GifOf29BytesClaiming32768Square()) &&
        WriteSeed(folder, "wmf-118-bytes-drawing-for-minutes", kWmf,
                  hostile::WmfOf118BytesDrawingForMinutes());
    return written ? 0 : 1;
}
