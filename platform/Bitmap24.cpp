// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bitmap24.h"

#include <QImage>

#include <algorithm>
#include <cstring>

Bitmap24::Bitmap24(int width, int height, Rgb8 fill)
{
    if (!SizeIsAllowed(width, height))
        return;
    width_ = width;
    height_ = height;
    stride_ = StrideFor(width);
    if (fill.r == fill.g && fill.g == fill.b) {
        data_.assign(stride_ * std::size_t(height), fill.r);
        return;
    }
    data_.assign(stride_ * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(x, y, fill);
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
    Bitmap24 resized(width, height);
    const int keepRows = std::min(height, height_);
    const std::size_t keepBytes = std::size_t(std::min(width, width_)) * 3;
    for (int y = 0; y < keepRows; ++y)
        std::memcpy(resized.ScanLine(y), ScanLine(y), keepBytes);
    *this = std::move(resized);
    return true;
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
    return QImage(data_.data(), width_, height_, qsizetype(stride_), QImage::Format_BGR888);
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
