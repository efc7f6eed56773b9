// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"

#include "PoolWork.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <cstring>

namespace {

// Implements the drawing routines on a Bitmap24, a picture of 3 bytes per pixel stored blue,
// green, red. Fills and rectangle outlines clip to the picture and write scan-line bytes directly,
// while ellipses and text go through a QPainter opened on the image that WrapAsImage returns.
// StretchDraw builds a nearest-pixel column map once, trims it to the source, then copies rows
// either on the calling thread or, for large areas, in bands on the global thread pool.
// StretchDrawSourceRows repeats the row mapping to report which source rows a stretch reads.
// CopyRect and the two-argument StretchDraw both pass through the four-rectangle StretchDraw.
QColor ToQColor(Rgb8 c)
{
    return QColor(c.r, c.g, c.b);
}

QFont ToQFont(const FontSpec& font)
{
    QFont f(QString::fromStdString(font.family));
    // A zero or negative size is raised to 1 point, since QFont does not accept sizes below 1.
    f.setPointSize(std::max(1, font.pointSize));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

template <typename Draw>
void Paint(Bitmap24& picture, const Pen& pen, std::optional<Rgb8> brush, Draw draw)
{
    // The painter is declared after the image, so it is destroyed, ending the painting, before the
    // image is.
    QImage image = picture.WrapAsImage();
    if (image.isNull())
        return;
    QPainter painter(&image);
    // A width of 0 or less means no outline, and an empty brush means no fill.
    painter.setPen(pen.width > 0 ? QPen(ToQColor(pen.colour), pen.width) : QPen(Qt::NoPen));
    painter.setBrush(brush ? QBrush(ToQColor(*brush)) : QBrush(Qt::NoBrush));
    draw(painter);
}

QRect ToQRect(const PixelRect& r)
{
    // QRect takes a width and height, not an exclusive corner: a rect from 2 to 6 (Width 4)
    // becomes a QRect at 2 with width 3.
    return QRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
}

// Clips `rect` to `bounds`.
PixelRect Intersect(const PixelRect& rect, const PixelRect& bounds)
{
    // The result may have right below left or bottom below top; callers test IsEmpty before using
    // it.
    return {std::max(rect.left, bounds.left), std::max(rect.top, bounds.top),
            std::min(rect.right, bounds.right), std::min(rect.bottom, bounds.bottom)};
}

} // namespace

void Fill(Bitmap24& picture, Rgb8 colour)
{
    FillRect(picture, picture.Bounds(), colour);
}

void FillRect(Bitmap24& picture, const PixelRect& rect, Rgb8 colour)
{
    const PixelRect r = Intersect(rect, picture.Bounds());
    if (r.IsEmpty())
        return;
    // Rows and columns run up to the exclusive right and bottom edges of the clipped rect.
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* p = picture.ScanLine(y) + 3 * r.left;
        for (int x = r.left; x < r.right; ++x, p += 3) {
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
        }
    }
}

void DrawRectangle(Bitmap24& picture, const PixelRect& rect, const Pen& pen,
                   std::optional<Rgb8> brush)
{
    if (rect.IsEmpty())
        return;
    // The fill comes first so that the outline is painted over it.
    if (brush)
        FillRect(picture, rect, *brush);
    if (pen.width <= 0)
        return;
    // The border is capped at the shorter side: pen width 5 on a 10 by 3 rect gives 3, so the top
    // and bottom strips cover it all. The four strips overlap at the corners, and FillRect clips
    // each of them.
    const int w = std::min(pen.width, std::min(rect.Width(), rect.Height()));
    FillRect(picture, {rect.left, rect.top, rect.right, rect.top + w}, pen.colour);
    FillRect(picture, {rect.left, rect.bottom - w, rect.right, rect.bottom}, pen.colour);
    FillRect(picture, {rect.left, rect.top, rect.left + w, rect.bottom}, pen.colour);
    FillRect(picture, {rect.right - w, rect.top, rect.right, rect.bottom}, pen.colour);
}

void DrawEllipse(Bitmap24& picture, const PixelRect& rect, const Pen& pen,
                 std::optional<Rgb8> brush)
{
    if (rect.IsEmpty())
        return;
    Paint(picture, pen, brush, [&](QPainter& p) { p.drawEllipse(ToQRect(rect)); });
}

void DrawText(Bitmap24& picture, int x, int y, const std::string& text, const FontSpec& font)
{
    QImage image = picture.WrapAsImage();
    if (image.isNull() || text.empty())
        return;
    QPainter painter(&image);
    painter.setFont(ToQFont(font));
    painter.setPen(ToQColor(font.colour));
    const QFontMetrics metrics(painter.font());
    // QPainter places text by its baseline, so the ascent is added to the top: y 10 with ascent 12
    // gives baseline 22.
    painter.drawText(QPoint(x, y + metrics.ascent()), QString::fromStdString(text));
}

PixelRect TextExtent(const std::string& text, const FontSpec& font)
{
    // Measured on a picture, whose resolution `DrawText` paints at, not on the screen.
    const QImage picture(1, 1, QImage::Format_BGR888);
    const QFontMetrics metrics(ToQFont(font), &picture);
    const QString s = QString::fromStdString(text);
    // The line runs from the origin to the advance width and is one line height tall.
    const QRect line(0, 0, metrics.horizontalAdvance(s), metrics.height());
    // The bounding rect is relative to the baseline, so it is moved down by the ascent to match
    // the top-left origin that DrawText uses.
    const QRect glyphs = metrics.boundingRect(s).translated(0, metrics.ascent());
    const QRect covered = s.isEmpty() ? line : line.united(glyphs);
    // QRect right and bottom are inclusive, so 1 is added to each to give the exclusive PixelRect
    // edges.
    return {covered.left(), covered.top(), covered.right() + 1, covered.bottom() + 1};
}

void StretchDraw(Bitmap24& dest, const PixelRect& destRect, const Bitmap24& source,
                 const PixelRect& sourceRect)
{
    // This check also keeps NearestSourceIndex from dividing by a zero destination size.
    if (destRect.IsEmpty() || sourceRect.IsEmpty())
        return;
    const PixelRect visible = Intersect(destRect, dest.Bounds());
    if (visible.IsEmpty())
        return;
    // The mapping uses the full rectangles and not the visible part, so clipping never shifts
    // which source pixel a destination pixel takes.
    const int dw = destRect.Width(), dh = destRect.Height();
    const int sw = sourceRect.Width(), sh = sourceRect.Height();

    // Column map once per call: per pixel it is one table look-up. The map rises with
    // x, so the columns whose source pixel lies inside the source form one run.
    std::vector<int> sourceX;
    sourceX.reserve(std::size_t(visible.Width()));
    for (int x = visible.left; x < visible.right; ++x)
        sourceX.push_back(sourceRect.left + NearestSourceIndex(x - destRect.left, sw, dw));
    std::size_t from = 0, to = sourceX.size();
    // Columns mapped left of the source picture are dropped from the front, and columns past its
    // width from the back.
    while (from < to && sourceX[from] < 0)
        ++from;
    while (to > from && sourceX[to - 1] >= source.Width())
        --to;
    if (from == to)
        return;
    const std::size_t runBytes = 3 * (to - from);

    // Draws destination rows `first` to `last` (exclusive), reaching each through
    // `rowAt(y)`.
    const auto drawRows = [&](int first, int last, auto rowAt) {
        const std::uint8_t* previous = nullptr;
        int previousSy = -1;
        for (int y = first; y < last; ++y) {
            // Rows mapped outside the source are skipped, which leaves those destination rows
            // unchanged.
            const int sy = sourceRect.top + NearestSourceIndex(y - destRect.top, sh, dh);
            if (sy < 0 || sy >= source.Height())
                continue;
            std::uint8_t* out = rowAt(y) + 3 * visible.left + 3 * from;
            // Enlarging 2 rows to 6 maps to source rows 0, 0, 0, 1, 1, 1, so each source row is
            // read once. `previous` starts as null in each call, so in a band it only ever points
            // at a row of that same band.
            if (sy == previousSy) {
                // A repeated source row gives the row just drawn again.
                std::memcpy(out, previous, runBytes);
                continue;
            }
            const std::uint8_t* in = source.ScanLine(sy);
            // Equal widths make the mapped columns consecutive, so the whole run is copied in one
            // memcpy.
            if (sw == dw) {
                std::memcpy(out, in + 3 * sourceX[from], runBytes);
            } else {
                for (std::size_t i = from; i < to; ++i, out += 3)
                    std::memcpy(out, in + 3 * sourceX[i], 3);
                // `out` is wound back to the start of the run so that `previous` points at the
                // row's first copied pixel.
                out -= runBytes;
            }
            previous = out;
            previousSy = sy;
        }
    };
    // The 64-bit product keeps the area of a large picture from overflowing int.
    if (std::int64_t{visible.Width()} * visible.Height() < kStretchDrawPoolPixels) {
        drawRows(visible.top, visible.bottom, [&dest](int y) { return dest.ScanLine(y); });
        return;
    }
    // The pool threads get row pointers only, taken here: they never reach into `dest`.
    std::vector<std::uint8_t*> rows;
    rows.reserve(std::size_t(visible.Height()));
    for (int y = visible.top; y < visible.bottom; ++y)
        rows.push_back(dest.ScanLine(y));
    // Up to four bands per pool thread, but never more bands than rows, so every band gets at
    // least one row.
    const int bands = std::min(visible.Height(),
                               4 * std::max(QThreadPool::globalInstance()->maxThreadCount(), 1));
    ForEachOnPool(bands, [&](int band) {
        const auto edge = [&](int b) {
            // With 10 rows in 4 bands, the edges are 0, 2, 5, 7, 10; each band writes only its own
            // destination rows.
            return visible.top + int(std::int64_t{visible.Height()} * b / bands);
        };
        drawRows(edge(band), edge(band + 1),
                 [&](int y) { return rows[std::size_t(y - visible.top)]; });
    });
}

std::vector<bool> StretchDrawSourceRows(const PixelRect& destBounds, const PixelRect& destRect,
                                        int sourceHeight, const PixelRect& sourceRect)
{
    // A negative height gives an empty list of flags.
    std::vector<bool> rows(std::size_t(std::max(sourceHeight, 0)), false);
    const PixelRect visible = Intersect(destRect, destBounds);
    if (destRect.IsEmpty() || sourceRect.IsEmpty() || visible.IsEmpty())
        return rows;
    for (int y = visible.top; y < visible.bottom; ++y) {
        // The same row mapping as drawRows, so the flags mark exactly the rows that mapping reads.
        const int sy = sourceRect.top +
                       NearestSourceIndex(y - destRect.top, sourceRect.Height(), destRect.Height());
        if (sy >= 0 && sy < sourceHeight)
            rows[std::size_t(sy)] = true;
    }
    return rows;
}

void StretchDraw(Bitmap24& dest, const Bitmap24& source)
{
    StretchDraw(dest, dest.Bounds(), source, source.Bounds());
}

void CopyRect(Bitmap24& dest, int x, int y, const Bitmap24& source, const PixelRect& sourceRect)
{
    // The destination rect is the same size as sourceRect, so each pixel maps 1:1 and the
    // single-memcpy path is taken.
    StretchDraw(dest, {x, y, x + sourceRect.Width(), y + sourceRect.Height()}, source, sourceRect);
}
