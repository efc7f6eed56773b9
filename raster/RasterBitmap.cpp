// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterCore.h"

#include "Bitmap24.h"
#include "RasterResamplers.h"
#include "RasterTransfer.h"

#include <QPainter>

#include <new>

namespace {

/// Brackets an assignment: BeginUpdate now; EndUpdate and then Changed on the way out,
/// also when the assignment throws.
class AssignBracket {
  public:
    // Brackets are not copyable, so each one pairs one BeginUpdate with one EndUpdate.
    explicit AssignBracket(TBitmap32& bitmap) : bitmap_(bitmap) { bitmap_.BeginUpdate(); }
    // EndUpdate runs before Changed because ChangedArea reports to OnAreaChanged only while
    // updateCount_ is zero or a measurement runs, so an outermost bracket reports the whole bitmap
    // once, after the assignment.
    ~AssignBracket()
    {
        bitmap_.EndUpdate();
        bitmap_.Changed();
    }
    AssignBracket(const AssignBracket&) = delete;
    AssignBracket& operator=(const AssignBracket&) = delete;

  private:
    TBitmap32& bitmap_;
};

TColor32 FromRgb8(Rgb8 c)
{
    return ColorFromRGBA(c.r, c.g, c.b);
}

} // namespace

// Every bitmap starts with a nearest-neighbour resampler that it owns.
TBitmap32::TBitmap32() : resampler_(std::make_unique<TNearestResampler>(this)) {}

TBitmap32::~TBitmap32()
{
    // An owner may be in its own destruction: it must hear nothing from here on.
    OnChange = nullptr;
    OnResize = nullptr;
    OnHandleChanged = nullptr;
    OnAreaChanged = nullptr;
    savedAreaChanged_ = nullptr;
    // SetSize(0, 0) then frees the pixels while the callbacks are already null.
    BeginUpdate();
    Lock();
    SetSize(0, 0);
    resampler_.reset();
    Unlock();
}

bool TBitmap32::Empty() const
{
    // No storage or a zero side both count as empty.
    return !pixels_ || width_ == 0 || height_ == 0;
}

void TBitmap32::ResizeStorage(int& width, int& height, int newWidth, int newHeight)
{
    // The old pixels are freed and the sides zeroed before allocating, so a failed allocation
    // leaves a 0 x 0 bitmap whose clip rectangle matches it when the error is thrown. A refused
    // size and an allocation failure both end in that throw.
    pixels_.reset();
    width = 0;
    height = 0;
    if (newWidth >= 1 && newHeight >= 1) {
        if (Bitmap24::SizeIsAllowed(newWidth, newHeight))
            pixels_.reset(new (std::nothrow) TColor32[std::size_t(newWidth) * newHeight]);
        if (!pixels_) {
            ClipToBounds();
            throw ERasterError("Can't allocate the DIB handle");
        }
    }
    width = newWidth;
    height = newHeight;
    ClipToBounds();
    NotifyHandleChanged();
}

void TBitmap32::NotifyHandleChanged()
{
    if (OnHandleChanged)
        OnHandleChanged(this);
}

// --- assigning

void TBitmap32::Assign(const TPersistent* source)
{
    // Null empties the bitmap, a TBitmap32 gives its pixels and then its settings, and any other
    // source goes to TCustomMap::Assign. The bracket reports a single change for all of it.
    AssignBracket bracket(*this);
    if (!source) {
        SetSize(0, 0);
    } else if (const auto* bitmap = dynamic_cast<const TBitmap32*>(source)) {
        bitmap->CopyPixelsTo(*this);
        bitmap->CopySettingsTo(*this);
    } else {
        TCustomMap::Assign(source);
    }
}

void TBitmap32::Assign(const Bitmap24& picture, std::optional<Rgb8> transparentColor)
{
    AssignBracket bracket(*this);
    SetSize(picture.Width(), picture.Height());
    if (Empty())
        return;
    for (int y = 0; y < height_; ++y) {
        TColor32* row = ScanLine(y);
        for (int x = 0; x < width_; ++x) {
            const Rgb8 c = picture.Pixel(x, y);
            // Pixels equal to transparentColor keep their colour but get a zero top byte, which is
            // the alpha byte. With nullopt no pixel compares equal, so every pixel keeps
            // FromRgb8's value.
            row[x] = c == transparentColor ? FromRgb8(c) & 0x00FFFFFF : FromRgb8(c);
        }
    }
}

void TBitmap32::Assign(const QImage& picture)
{
    AssignBracket bracket(*this);
    // Converting to ARGB32 makes each row a run of 32-bit words, so rows are copied word for word
    // through each image's own scanline address.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    SetSize(argb.width(), argb.height());
    // The Empty() test stops the copy when SetSize left no storage.
    for (int y = 0; y < height_ && !Empty(); ++y)
        MoveWords32(reinterpret_cast<const TColor32*>(argb.constScanLine(y)), ScanLine(y), width_);
}

QImage TBitmap32::ToImage() const
{
    if (Empty())
        return {};
    // The image gets its own copy of the pixels, so later drawing on the bitmap does not change
    // it.
    QImage image(width_, height_, QImage::Format_ARGB32);
    for (int y = 0; y < height_; ++y)
        MoveWords32(ScanLine(y), reinterpret_cast<TColor32*>(image.scanLine(y)), width_);
    return image;
}

void TBitmap32::CopyPixelsTo(TBitmap32& dst) const
{
    dst.SetSize(width_, height_);
    // After SetSize both buffers hold width_ * height_ contiguous words, so one move copies
    // everything.
    if (!dst.Empty())
        MoveWords32(pixels_.get(), dst.pixels_.get(), width_ * height_);
}

void TBitmap32::CopySettingsTo(TBitmap32& dst) const
{
    dst.SetDrawMode(drawMode_);
    dst.SetCombineMode(combineMode_);
    dst.SetWrapMode(wrapMode_);
    dst.SetMasterAlpha(masterAlpha_);
    dst.OuterColor = OuterColor;
    // Setting the class name first gives dst a resampler of the same registered class, and Assign
    // then copies its parameters into it.
    dst.SetResamplerClassName(ResamplerClassName());
    if (resampler_ && dst.resampler_)
        dst.resampler_->Assign(resampler_.get());
    dst.font_ = font_;
}

// --- alpha, clearing and filling

void TBitmap32::SetAlphaAll(std::uint8_t alpha)
{
    if (!measuring_ && !Empty()) {
        // Only the top byte changes. For example, 0x80FF0000 with alpha 0x20 becomes 0x20FF0000.
        const std::size_t count = std::size_t(width_) * height_;
        for (std::size_t i = 0; i < count; ++i)
            pixels_[i] = (pixels_[i] & 0x00FFFFFF) | TColor32(alpha) << 24;
    }
    Changed();
}

void TBitmap32::Clear(TColor32 value)
{
    if (Empty())
        return;
    if (!measuring_) {
        // With a clip rectangle only that area is filled. Otherwise one fill covers the whole
        // buffer.
        if (isClipped_)
            FillRect(clipRect_.Left, clipRect_.Top, clipRect_.Right, clipRect_.Bottom, value);
        else
            FillWords32(pixels_.get(), width_ * height_, value);
    }
    Changed();
}

void TBitmap32::FillRect(int x1, int y1, int x2, int y2, TColor32 value)
{
    // x2 and y2 are exclusive, and nothing is clamped here, so callers pass a rectangle inside the
    // bitmap. For example, (2, 3, 5, 4) fills 3 pixels of row 3.
    for (int y = y1; y < y2; ++y)
        FillWords32(PixelAddress(x1, y), x2 - x1, value);
    ChangedArea({x1, y1, x2, y2}, AreaInfoRect);
}

void TBitmap32::FillRectClipped(int x1, int y1, int x2, int y2, TColor32 value)
{
    const TRect& c = clipRect_;
    // A rectangle is drawn only when it is non-empty and overlaps the clip rectangle, and it is
    // then clamped to it. For example, clip (0, 0, 100, 100) and (-10, 5, 20, 8) fill columns 0 to
    // 19 of rows 5 to 7.
    if (!measuring_ && x1 < x2 && y1 < y2 && x1 < c.Right && y1 < c.Bottom && x2 > c.Left &&
        y2 > c.Top) {
        x1 = ClampRange(x1, c.Left, c.Right);
        y1 = ClampRange(y1, c.Top, c.Bottom);
        x2 = ClampRange(x2, c.Left, c.Right);
        y2 = ClampRange(y2, c.Top, c.Bottom);
        // FillRect reports the area itself.
        FillRect(x1, y1, x2, y2, value);
        return;
    }
    // When measuring, or when there is no overlap, the unclamped rectangle is still reported.
    ChangedArea({x1, y1, x2, y2}, AreaInfoRect);
}

void TBitmap32::FillRectClippedRect(const TRect& r, TColor32 value)
{
    if (measuring_)
        ChangedArea(r, AreaInfoRect);
    else
        FillRectClipped(r.Left, r.Top, r.Right, r.Bottom, value);
}

// --- clipping

void TBitmap32::SetClipRect(const TRect& r)
{
    // The clip is kept inside the bounds, and its fixed and x256 forms follow it. On a 100 x 50
    // bitmap, (-5, 10, 200, 40) becomes (0, 10, 100, 40), which is (0, 2560, 25600, 10240) at
    // x256.
    IntersectRects(clipRect_, r, BoundsRect());
    clipRectFixed_ = FixedRectFromRect(clipRect_);
    clipRect256_ = {clipRect_.Left * 256, clipRect_.Top * 256, clipRect_.Right * 256,
                    clipRect_.Bottom * 256};
    // An unclipped bitmap lets Clear fill the buffer in one call.
    isClipped_ = !SameRect(clipRect_, BoundsRect());
}

// --- drawing onto other surfaces

void TBitmap32::DrawBitmapAt(int x, int y, const TBitmap32* src)
{
    if (src)
        src->DrawToBitmap(*this, x, y);
}

void TBitmap32::DrawToBitmap(TBitmap32& dst, int dstX, int dstY) const
{
    // The whole source lands at (dstX, dstY), limited by dst's clip rectangle, using this bitmap's
    // draw mode and OnPixelCombine.
    TransferBlock(&dst, dstX, dstY, dst.ClipRect(), this, BoundsRect(), drawMode_, OnPixelCombine);
}

void TBitmap32::StretchToBitmap(TBitmap32& dst, const TRect& dstRect) const
{
    TransferStretched(&dst, dstRect, dst.ClipRect(), this, BoundsRect(), resampler_.get(),
                      drawMode_, OnPixelCombine);
}

void TBitmap32::DrawTo(QPainter& painter, int x, int y) const
{
    if (Empty())
        return;
    // The QImage wraps the pixels without copying. Source composition replaces the painter's
    // pixels, alpha included, instead of blending, and the old mode is restored.
    const QImage shared(reinterpret_cast<const uchar*>(pixels_.get()), width_, height_, width_ * 4,
                        QImage::Format_ARGB32);
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(x, y, shared);
    painter.setCompositionMode(mode);
}

TBitmapCanvas::TBitmapCanvas(TBitmap32& bitmap) : bitmap_(bitmap)
{
    if (bitmap.Empty())
        return;
    // The painter writes straight into the bitmap's buffer, so the bitmap must keep its size while
    // the canvas lives. On an empty bitmap no painting begins and the destructor does nothing.
    pixels_ = QImage(reinterpret_cast<uchar*>(bitmap.PixelData()), bitmap.Width(), bitmap.Height(),
                     bitmap.Width() * 4, QImage::Format_ARGB32);
    begin(&pixels_);
    setFont(bitmap.Font());
}

TBitmapCanvas::~TBitmapCanvas()
{
    if (!isActive())
        return;
    end();
    // The bitmap reports a change once, when painting ends.
    bitmap_.Changed();
}

// --- settings

void TBitmap32::SetDrawMode(TDrawMode mode)
{
    // Each setter reports only a real change.
    if (mode != drawMode_) {
        drawMode_ = mode;
        Changed();
    }
}

void TBitmap32::SetCombineMode(TCombineMode mode)
{
    if (mode != combineMode_) {
        combineMode_ = mode;
        Changed();
    }
}

void TBitmap32::SetWrapMode(TWrapMode mode)
{
    if (mode != wrapMode_) {
        wrapMode_ = mode;
        Changed();
    }
}

void TBitmap32::SetMasterAlpha(std::uint32_t alpha)
{
    if (alpha != masterAlpha_) {
        masterAlpha_ = alpha;
        Changed();
    }
}

void TBitmap32::SetResampler(TCustomResampler* resampler)
{
    // The bitmap takes ownership of the resampler. Null is ignored, and so is the current one,
    // which reset would otherwise destroy.
    if (!resampler || resampler == resampler_.get())
        return;
    resampler_.reset(resampler);
    Changed();
}

std::string TBitmap32::ResamplerClassName() const
{
    return resampler_ ? resampler_->ClassName() : std::string();
}

void TBitmap32::SetResamplerClassName(const std::string& name)
{
    if (name.empty() || name == ResamplerClassName())
        return;
    // An unregistered name leaves the resampler as it is.
    if (const auto* entry = ResamplerRegistry().Find(name))
        SetResampler(entry->create(this).release());
}

// --- notification

void TBitmap32::Changed()
{
    ChangedArea(BoundsRect(), AreaInfoRect);
}

void TBitmap32::ChangedArea(const TRect& area, std::uint32_t info)
{
    // While measuring, areas are always reported but TCustomMap::Changed is skipped, so a
    // measuring pass reports areas without marking the map changed.
    if ((updateCount_ == 0 || measuring_) && OnAreaChanged)
        OnAreaChanged(*this, area, info);
    if (!measuring_)
        TCustomMap::Changed();
}

void TBitmap32::StartMeasure(TAreaChangedEvent callback)
{
    // The owner's callback is set aside until StopMeasure. Calls must not nest, since a second
    // StartMeasure would save the measuring callback over the owner's.
    measuring_ = true;
    savedAreaChanged_ = std::move(OnAreaChanged);
    OnAreaChanged = std::move(callback);
}

void TBitmap32::StopMeasure()
{
    measuring_ = false;
    OnAreaChanged = std::move(savedAreaChanged_);
    savedAreaChanged_ = nullptr;
}
