// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bitmap24.h"

#include "PoolWork.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

// Pictures from this size on get memory of their own from the system, given back whole
// when they go. It comes in ordinary pages: large pages, which the system must find
// whole and clear at the first touch, made the first fill of a fresh result several
// times slower on a machine whose free memory is not backed until it is touched.
constexpr std::size_t kOwnMemoryFrom = std::size_t(4) << 20;

// Sets `bytes` bytes from `at` to `value`. The first write to fresh memory takes its
// page faults, which cost more than the writing: a large fill goes over the pool in
// blocks, so that every core takes its share of them.
void FillBytes(std::uint8_t* at, std::uint8_t value, std::size_t bytes)
{
    constexpr std::size_t kBlock = std::size_t(2) << 20;
    if (bytes < kOwnMemoryFrom) {
        std::memset(at, value, bytes);
        return;
    }
    ForEachOnPool(int((bytes + kBlock - 1) / kBlock), [=](int block) {
        const std::size_t begin = std::size_t(block) * kBlock;
        std::memset(at + begin, value, std::min(kBlock, bytes - begin));
    });
}

std::shared_ptr<std::uint8_t[]> NewPixels(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes < kOwnMemoryFrom)
        return std::make_shared_for_overwrite<std::uint8_t[]>(bytes);
    void* block =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return std::shared_ptr<std::uint8_t[]>(static_cast<std::uint8_t*>(block),
                                           [bytes](std::uint8_t* p) { ::munmap(p, bytes); });
}

} // namespace

Bitmap24::Bitmap24(int width, int height, Rgb8 fill)
{
    if (!SizeIsAllowed(width, height))
        return;
    width_ = width;
    height_ = height;
    stride_ = StrideFor(width);
    capacity_ = stride_ * std::size_t(height);
    pixels_ = NewPixels(capacity_);
    bits_ = pixels_.get();
    if (!bits_)
        return;
    if (fill.r == fill.g && fill.g == fill.b) {
        FillBytes(bits_, fill.r, capacity_);
        return;
    }
    FillBytes(bits_, 0, capacity_);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(x, y, fill);
}

Bitmap24::Bitmap24(Bitmap24&& other) noexcept
    : width_(other.width_), height_(other.height_), stride_(other.stride_),
      pixels_(std::move(other.pixels_)), bits_(std::exchange(other.bits_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

Bitmap24& Bitmap24::operator=(Bitmap24&& other) noexcept
{
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        stride_ = other.stride_;
        pixels_ = std::move(other.pixels_);
        bits_ = std::exchange(other.bits_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void Bitmap24::CopyPixels()
{
    const std::size_t bytes = stride_ * std::size_t(height_);
    std::shared_ptr<std::uint8_t[]> own = NewPixels(bytes);
    if (bytes > 0)
        std::memcpy(own.get(), bits_, bytes);
    pixels_ = std::move(own);
    bits_ = pixels_.get();
    capacity_ = bytes;
}

void Bitmap24::Relayout(int left, int width, int height)
{
    const std::size_t stride = StrideFor(width);
    // A picture without memory has no bytes to move, nor room for any.
    if (!bits_) {
        width_ = width;
        height_ = height;
        stride_ = stride;
        return;
    }
    const int keepRows = std::min(height, height_);
    const std::size_t keepBytes = std::size_t(std::clamp(width_ - left, 0, width)) * 3;
    const auto moveRow = [&](int y) {
        std::uint8_t* to = bits_ + std::size_t(y) * stride;
        std::memmove(to, bits_ + std::size_t(y) * stride_ + std::size_t(left) * 3, keepBytes);
        std::memset(to + keepBytes, 255, stride - keepBytes);
    };
    // A row never lands on a row not yet moved: narrower rows move from the top down,
    // wider ones from the bottom up.
    if (stride <= stride_) {
        for (int y = 0; y < keepRows; ++y)
            moveRow(y);
    } else {
        for (int y = keepRows - 1; y >= 0; --y)
            moveRow(y);
    }
    FillBytes(bits_ + std::size_t(keepRows) * stride, 255, std::size_t(height - keepRows) * stride);
    width_ = width;
    height_ = height;
    stride_ = stride;
}

bool Bitmap24::SizeIsAllowed(int width, int height)
{
    return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide &&
           std::int64_t{width} * height <= kMaxPixels;
}

bool Bitmap24::SetSize(int width, int height)
{
    if (!SizeIsAllowed(width, height))
        return false;
    if (width == width_ && height == height_)
        return true;
    if (pixels_.use_count() == 1 && StrideFor(width) * std::size_t(height) <= capacity_) {
        Relayout(0, width, height);
        return true;
    }
    Bitmap24 resized(width, height);
    const int keepRows = std::min(height, height_);
    const std::size_t keepBytes = std::size_t(std::min(width, width_)) * 3;
    for (int y = 0; y < keepRows; ++y)
        std::memcpy(resized.ScanLine(y), std::as_const(*this).ScanLine(y), keepBytes);
    *this = std::move(resized);
    return true;
}

void Bitmap24::Reserve(std::size_t bytes)
{
    if (bytes <= capacity_ && pixels_.use_count() <= 1)
        return;
    const std::size_t used = stride_ * std::size_t(height_);
    capacity_ = std::max(bytes, used);
    std::shared_ptr<std::uint8_t[]> block = NewPixels(capacity_);
    if (used > 0)
        std::memcpy(block.get(), bits_, used);
    pixels_ = std::move(block);
    bits_ = pixels_.get();
}

void Bitmap24::KeepColumns(int left, int width)
{
    left = std::clamp(left, 0, width_);
    width = std::clamp(width, 0, width_ - left);
    if (pixels_.use_count() > 1) {
        Bitmap24 kept(width, height_);
        for (int y = 0; y < height_; ++y)
            std::memcpy(kept.ScanLine(y), std::as_const(*this).ScanLine(y) + std::size_t(left) * 3,
                        std::size_t(width) * 3);
        *this = std::move(kept);
        return;
    }
    Relayout(left, width, height_);
}

bool operator==(const Bitmap24& a, const Bitmap24& b)
{
    if (a.width_ != b.width_ || a.height_ != b.height_)
        return false;
    const std::size_t rowBytes = std::size_t(a.width_) * 3;
    for (int y = 0; y < a.height_; ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), rowBytes) != 0)
            return false;
    return true;
}

QImage Bitmap24::WrapAsImage()
{
    if (IsEmpty())
        return {};
    return QImage(ScanLine(0), width_, height_, qsizetype(stride_), QImage::Format_BGR888);
}

QImage Bitmap24::ToImage() const
{
    if (IsEmpty())
        return {};
    return QImage(bits_, width_, height_, qsizetype(stride_), QImage::Format_BGR888).copy();
}

Bitmap24 Bitmap24::FromImage(const QImage& image)
{
    if (image.isNull() || !SizeIsAllowed(image.width(), image.height()))
        return {};
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    Bitmap24 picture(bgr.width(), bgr.height());
    const std::size_t rowBytes = std::size_t(bgr.width()) * 3;
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(picture.ScanLine(y), bgr.constScanLine(y), rowBytes);
    return picture;
}
