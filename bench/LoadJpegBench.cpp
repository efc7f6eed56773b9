// SPDX-License-Identifier: GPL-3.0-or-later
// Times LoadAnyFile on a large JPEG against libjpeg-turbo decoding the same file into a
// plain buffer, which is the floor for any reader built on it. Writes the picture
// itself with SaveJpeg. Usage: LoadJpegBench [width height [repeats]]
#include "PictureFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using Clock = std::chrono::steady_clock;

Bitmap24 Photo(int width, int height)
{
    // Smooth gradients with fine texture, closer to a photo than flat colour.
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, row += 3) {
            row[0] = std::uint8_t(x * 255 / width);
            row[1] = std::uint8_t(y * 255 / height);
            row[2] = std::uint8_t((x * 7 + y * 13) % 256);
        }
    }
    return picture;
}

double DecodeWithLibjpeg(const std::vector<unsigned char>& bytes)
{
    const auto start = Clock::now();
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const std::size_t rowBytes = std::size_t(info.output_width) * 3;
    std::vector<unsigned char> pixels(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double LoadWithLoadAnyFile(const std::string& path)
{
    const auto start = Clock::now();
    Bitmap24 picture;
    const PictureLoad load = LoadAnyFile(path, picture);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!load.Loaded()) {
        std::fprintf(stderr, "%s\n", load.error.c_str());
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const int width = argc > 2 ? std::atoi(argv[1]) : 6000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 4000;
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::string path =
        (std::filesystem::temp_directory_path() / "quorvex-load-bench.jpg").string();
    if (const std::string error = SaveJpeg(Photo(width, height), path, 90); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};

    // The best of several runs, so that neither side pays for a cold cache.
    double ours = 1e9;
    double floor = 1e9;
    for (int i = 0; i < repeats; ++i) {
        ours = std::min(ours, LoadWithLoadAnyFile(path));
        floor = std::min(floor, DecodeWithLibjpeg(bytes));
    }
    std::filesystem::remove(path);
    std::printf("%d x %d JPEG, %zu bytes, best of %d\n", width, height, bytes.size(), repeats);
    std::printf("LoadAnyFile:              %8.1f ms\n", ours * 1000);
    std::printf("libjpeg-turbo to a buffer: %8.1f ms\n", floor * 1000);
    std::printf("ratio:                     %8.2f\n", ours / floor);
    return 0;
}
