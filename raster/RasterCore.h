// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "RasterBlend.h"
#include "RasterLowLevel.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

class QIODevice;

/// The colour type with its makers, rectangles, the gamma table, the notification and
/// locking base classes, the 32-bit bitmap `TBitmap32` and the sampler bases.

// ---------------------------------------------------------------------------------------
// Colours

/// A platform colour: 00BBGGRR, or, when negative, a system colour whose index is the low
/// byte. Gives FFRRGGBB (alpha 255, the top byte dropped); system colours come from the
/// application palette.
TColor32 ColorFromWinColor(std::int32_t color);
constexpr TColor32 ColorFromRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                 std::uint8_t a = 255)
{
    return TColor32(a) << 24 | TColor32(r) << 16 | TColor32(g) << 8 | b;
}
constexpr TColor32 GrayColor(std::uint8_t intensity, std::uint8_t a = 255)
{
    return ColorFromRGBA(intensity, intensity, intensity, a);
}
constexpr std::uint8_t AlphaOf(TColor32 c)
{
    return std::uint8_t(c >> 24);
}
/// Round(x * 65536), half to even.
TFixed16 FixedFromFloat(float x);
constexpr TFixed16 FixedFromInt(int i)
{
    return TFixed16(std::uint32_t(i) << 16);
}

// ---------------------------------------------------------------------------------------
// Points and rectangles: Right and Bottom exclusive.

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};
struct TFloatRect {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};
struct TFixedRect {
    TFixed16 Left = 0;
    TFixed16 Top = 0;
    TFixed16 Right = 0;
    TFixed16 Bottom = 0;
    friend bool operator==(const TFixedRect&, const TFixedRect&) = default;
};

enum TRectRoundMode { RoundNearest, RoundOutward, RoundInward };

constexpr TPoint MakePoint(int x, int y)
{
    return {x, y};
}
constexpr TRect RectOf(int l, int t, int r, int b)
{
    return {l, t, r, b};
}
constexpr TFixedRect FixedRectOf(TFixed16 l, TFixed16 t, TFixed16 r, TFixed16 b)
{
    return {l, t, r, b};
}
/// Each coordinate shifted left by 16.
TFixedRect FixedRectFromRect(const TRect& r);
TFloatRect FloatRectFromRect(const TRect& r);
/// Nearest: each coordinate rounded half to even. Outward: Left/Top floored, Right/Bottom
/// ceiled. Inward: the opposite, then Right := Left when Left > Right (Bottom likewise).
TRect RectFromFloatRect(const TFloatRect& f, TRectRoundMode rounding);
/// As `RectFromFloatRect`; Nearest adds 0x7FFF and shifts right by 16.
TRect RectFromFixedRect(const TFixedRect& f, TRectRoundMode rounding);
/// `d` := the overlap of `r1` and `r2`. True when it has Right >= Left and Bottom >= Top
/// (zero-sized overlaps included); otherwise `d` becomes all zero and the result is false.
bool IntersectRects(TRect& d, const TRect& r1, const TRect& r2);
bool SameRect(const TRect& r1, const TRect& r2);
void InflateRectBy(TRect& r, int dx, int dy);
void OffsetRectBy(TRect& r, int dx, int dy);
bool RectIsEmpty(const TRect& r);
bool PointInRect(const TRect& r, const TPoint& p);

// ---------------------------------------------------------------------------------------
// Gamma

/// Weights of the interpolating pixel readers; start-up sets it with gamma 0.7.
extern std::array<std::uint8_t, 256> GammaTable;
/// Entry i := Round(255 * (i / 255) ^ g), half to even.
void SetGammaTable(float g);

// ---------------------------------------------------------------------------------------
// Errors

/// The library's general error.
class ERasterError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
/// An object cannot take over another's state: "Cannot assign a <source> to a <target>.".
class EConvertError : public ERasterError {
  public:
    using ERasterError::ERasterError;
};

// ---------------------------------------------------------------------------------------
// Persistent objects

/// Base of the library's objects that can take over each other's state.
class TPersistent {
  public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    /// Takes over the state of `source`. The base asks `source->AssignTo(*this)`; a null
    /// source throws EConvertError unless an override accepts it.
    virtual void Assign(const TPersistent* source);
    /// Gives this object's state to `dest`; the base throws EConvertError.
    virtual void AssignTo(TPersistent& dest) const;
    /// The class name ("TBitmap32"), as registries and error texts use it.
    virtual std::string ClassName() const { return "TPersistent"; }
};

using TNotifyEvent = std::function<void(TPersistent* sender)>;

/// An object that tells `OnChange` about changes, held back between `BeginUpdate` and
/// `EndUpdate`.
class TNotifiablePersistent : public TPersistent {
  public:
    std::string ClassName() const override { return "TNotifiablePersistent"; }

    /// Fires `OnChange` when no update is open. `EndUpdate` fires nothing itself.
    virtual void Changed();
    virtual void BeginUpdate();
    /// Throws std::logic_error "Unpaired TThreadPersistent.EndUpdate" when none is open.
    virtual void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    TNotifyEvent OnChange;

  protected:
    int updateCount_ = 0;
};

/// Adds a lock for the few places that guard an object across calls.
class TThreadPersistent : public TNotifiablePersistent {
  public:
    std::string ClassName() const override { return "TThreadPersistent"; }

    /// Counts the lock, then enters it; re-entrant on one thread.
    void Lock();
    void Unlock();
    int LockCount() const { return lockCount_; }

  private:
    std::recursive_mutex lock_;
    std::atomic<int> lockCount_{0};
};

/// A two-dimensional map of values with a size.
class TCustomMap : public TThreadPersistent {
  public:
    std::string ClassName() const override { return "TCustomMap"; }

    int Width() const { return width_; }
    int Height() const { return height_; }

    /// Negative values count as 0. When the size differs: `ResizeStorage`, `Changed`,
    /// `NotifyResized`, and true; else false and nothing happens. Contents are not kept.
    virtual bool SetSize(int newWidth, int newHeight);
    /// SetSize(0, 0).
    virtual void Delete();
    virtual bool Empty() const;

    TNotifyEvent OnResize;

  protected:
    /// Makes storage for the new size and sets `width` and `height` (the members).
    virtual void ResizeStorage(int& width, int& height, int newWidth, int newHeight);
    /// Fires `OnResize`.
    virtual void NotifyResized();

    int height_ = 0;
    int width_ = 0;
};

// ---------------------------------------------------------------------------------------
// The 32-bit bitmap

/// How a bitmap is drawn onto another: copied, blended by alpha, by `OnPixelCombine`, or
/// copied except where it equals its `OuterColor`.
enum TDrawMode : std::uint8_t { dmOpaque, dmBlend, dmCustom, dmTransparent };

/// Per-pixel callback of `dmCustom`: combines `f` into `b` with master alpha `m`.
using TPixelCombineEvent = std::function<void(TColor32 f, TColor32& b, std::uint32_t m)>;

class TBitmap32;
/// A change notification with the changed area and the kind of area.
using TAreaChangedEvent =
    std::function<void(TBitmap32& sender, const TRect& area, std::uint32_t info)>;

/// The Info of every area notification raised here: the area is a plain rectangle.
constexpr std::uint32_t AreaInfoRect = 0x80000000;

/// Reads colour samples at integer, 16.16 fixed or float positions. A concrete sampler
/// overrides at least one of `SampleAtFixed` and `SampleAtFloat`: by default each of the
/// two calls the other.
class TCustomSampler : public TNotifiablePersistent {
  public:
    std::string ClassName() const override { return "TCustomSampler"; }

    /// SampleAtFixed(X shl 16, Y shl 16).
    virtual TColor32 SampleAtInt(int x, int y);
    /// SampleAtFloat(X * 1/65536, Y * 1/65536) in single precision.
    virtual TColor32 SampleAtFixed(TFixed16 x, TFixed16 y);
    /// SampleAtFixed(FixedFromFloat(X), FixedFromFloat(Y)).
    virtual TColor32 SampleAtFloat(float x, float y);
    virtual void BeginSampling() {}
    virtual void EndSampling() {}
    /// False in the base, where `SampleBounds` is the whole 32-bit plane.
    virtual bool HasSampleBounds() const { return false; }
    virtual TRect SampleBounds() const;
};

/// A sampler that can also draw a source rectangle scaled into a destination bitmap.
class TCustomResampler : public TCustomSampler {
  public:
    std::string ClassName() const override { return "TCustomResampler"; }

    virtual float FilterWidth() const = 0;
    /// Draws `srcRect` of `src` scaled onto `dstRect` of `dst`, writing only inside
    /// `dstClip`, combined by `combineOp` (and `combineCallBack` for `dmCustom`).
    virtual void TransferScaled(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                                const TBitmap32& src, const TRect& srcRect, TDrawMode combineOp,
                                const TPixelCombineEvent& combineCallBack) = 0;
};

/// The raster library's picture: Width x Height `TColor32` pixels in plain heap memory,
/// row 0 at the top, pixel (x, y) at element x + y * Width. Reads and fills are limited to
/// `ClipRect`; `Changed` and `ChangedArea` tell `OnChange` and `OnAreaChanged` about
/// changes. All of it runs on one thread; `Lock` guards the few callers that need it.
class TBitmap32 : public TCustomMap {
  public:
    /// Empty (0 x 0), MasterAlpha 255, OuterColor 0, dmOpaque, cmBlend, wmClamp, a default
    /// font and its own nearest-neighbour resampler.
    TBitmap32();
    /// Disconnects every notification first, so that an owner in its own destruction
    /// hears nothing, then releases the pixels under the lock.
    ~TBitmap32() override;

    std::string ClassName() const override { return "TBitmap32"; }

    // --- size and storage
    bool Empty() const override;
    TRect BoundsRect() const { return {0, 0, width_, height_}; }
    /// The pixel memory; null when the bitmap has no pixels.
    TColor32* PixelData() { return pixels_.get(); }
    const TColor32* PixelData() const { return pixels_.get(); }
    /// Address of row `y`, of pixel (x, y), the value of pixel (x, y): no bounds check.
    TColor32* ScanLine(int y) { return pixels_.get() + std::ptrdiff_t(y) * width_; }
    const TColor32* ScanLine(int y) const { return pixels_.get() + std::ptrdiff_t(y) * width_; }
    TColor32* PixelAddress(int x, int y) { return ScanLine(y) + x; }
    const TColor32* PixelAddress(int x, int y) const { return ScanLine(y) + x; }
    TColor32 PixelAt(int x, int y) const { return ScanLine(y)[x]; }
    void SetPixelAt(int x, int y, TColor32 value) { ScanLine(y)[x] = value; }

    // --- assigning
    /// Null empties the bitmap; a TBitmap32 gives its pixels and settings; any other type
    /// throws EConvertError. Runs inside BeginUpdate/EndUpdate and ends with `Changed`.
    void Assign(const TPersistent* source) override;
    /// A 24-bit picture: alpha 255 everywhere, except 0 on the pixels whose colour equals
    /// `transparentColor` when one is given. Ends with `Changed`.
    void Assign(const Bitmap24& picture, std::optional<Rgb8> transparentColor = std::nullopt);
    /// A 32-bit picture: its alpha is kept (any format, converted to non-premultiplied
    /// ARGB first). Ends with `Changed`.
    void Assign(const QImage& picture);
    /// A deep ARGB32 copy of the pixels, alpha kept; a null image when empty.
    QImage ToImage() const;
    /// Sizes `dst` like this bitmap and copies the pixels.
    virtual void CopyPixelsTo(TBitmap32& dst) const;
    /// DrawMode, CombineMode, WrapMode, MasterAlpha, OuterColor, the resampler and the font.
    virtual void CopySettingsTo(TBitmap32& dst) const;

    // --- files and streaming
    /// Loads any picture file through the program's codecs (the extension picks the
    /// reader). A 32-bit BMP keeps its alpha; an icon or a metafile gets alpha 255 where
    /// it covers the background and 0 elsewhere; every other picture gets alpha 255. On failure the bitmap is
    /// unchanged and the error, naming the file, is returned; empty on success.
    std::string LoadBitmapFile(const std::string& fileName);
    /// Writes an uncompressed 32-bit BMP file, whatever the extension, each pixel's fourth
    /// byte its alpha, through a temporary file renamed over the target. Returns the
    /// error, empty on success; an empty bitmap is refused.
    std::string SaveBitmapFile(const std::string& fileName) const;
    /// The streamed "Data": int32 Width, int32 Height (little endian), then the pixels'
    /// bytes (blue, green, red, alpha), rows from the top.
    virtual void WritePixelData(QIODevice& stream) const;
    /// Reads what `WritePixelData` writes, then `Changed`. A truncated or implausible
    /// stream leaves the bitmap unchanged and returns the error; empty on success.
    virtual std::string ReadPixelData(QIODevice& stream);
    /// Whether "Data" is written against `ancestor` (null: no ancestor): when there is no
    /// ancestor and this bitmap has pixels, when the ancestor is no TBitmap32, or when it
    /// is one with other size or pixels.
    bool DataIsStored(const TPersistent* ancestor) const;

    // --- alpha, clearing and filling (each ends in a notification)
    void ResetAlphaAll() { SetAlphaAll(255); }
    /// Unless measuring, sets the alpha byte of every pixel; then `Changed`.
    void SetAlphaAll(std::uint8_t alpha);
    /// Nothing when empty; unless measuring, every pixel (or the ClipRect while clipped)
    /// becomes `value`; then `Changed`.
    void Clear(TColor32 value = 0);
    /// Fills (x1, y1)-(x2, y2) without clipping, then `ChangedArea`.
    void FillRect(int x1, int y1, int x2, int y2, TColor32 value);
    /// Fills the rectangle clamped into ClipRect when it meets it (and not measuring);
    /// always reports the (clamped) rectangle through `ChangedArea`.
    void FillRectClipped(int x1, int y1, int x2, int y2, TColor32 value);
    /// In measuring only reports `r`; else FillRectClipped with its corners.
    void FillRectClippedRect(const TRect& r, TColor32 value);

    // --- clipping and pixel readers
    /// ClipRect := `r` intersected with the bounds (all zero when they do not meet).
    void SetClipRect(const TRect& r);
    void ClipToBounds() { SetClipRect(BoundsRect()); }
    const TRect& ClipRect() const { return clipRect_; }
    const TFixedRect& ClipRectFixed() const { return clipRectFixed_; }
    /// ClipRect with every coordinate shifted left by 8.
    const TRect& ClipRect256() const { return clipRect256_; }
    bool IsClipped() const { return isClipped_; }
    /// The pixel inside ClipRect, else OuterColor.
    TColor32 PixelClipped(int x, int y) const;
    /// The pixel at (x, y) mapped into ClipRect by `WrapMode`'s rule.
    TColor32 PixelWrapped(int x, int y) const;
    /// Pixel (X shr 8, Y shr 8) mixed with its right and lower neighbours by the 24.8
    /// fractions, weighted through `GammaTable`; no bounds check.
    TColor32 PixelBilinear256(int x, int y) const;
    /// OuterColor left of or above ClipRect256 and beyond it; the plain pixel on its last
    /// column or row; interpolated inside.
    TColor32 PixelBilinear256Safe(int x, int y) const;
    /// The 24.8 readers at 16.16 positions, converted by (v + 127) shr 8.
    TColor32 PixelBilinearFixed(TFixed16 x, TFixed16 y) const;
    TColor32 PixelBilinearFixedSafe(TFixed16 x, TFixed16 y) const;
    /// The four neighbours read wrapped and mixed by the 24.8 fractions.
    TColor32 PixelBilinearWrapped(int x, int y) const;

    // --- drawing onto other surfaces
    /// Nothing when `src` is null; else src->DrawToBitmap(*this, x, y).
    void DrawBitmapAt(int x, int y, const TBitmap32* src);
    /// This whole bitmap at (dstX, dstY) of `dst`, clipped to dst's ClipRect, by DrawMode.
    void DrawToBitmap(TBitmap32& dst, int dstX, int dstY) const;
    /// This whole bitmap scaled into `dstRect` of `dst` through `Resampler`.
    void StretchToBitmap(TBitmap32& dst, const TRect& dstRect) const;
    /// Copies the pixels 1:1 at (x, y) of the painter's device, alpha included.
    void DrawTo(QPainter& painter, int x, int y) const;
    /// The font that `TBitmapCanvas` draws text with.
    const QFont& Font() const { return font_; }
    void SetFont(const QFont& font) { font_ = font; }

    // --- settings
    TDrawMode DrawMode() const { return drawMode_; }
    void SetDrawMode(TDrawMode mode);
    TCombineMode CombineMode() const { return combineMode_; }
    void SetCombineMode(TCombineMode mode);
    TWrapMode WrapMode() const { return wrapMode_; }
    void SetWrapMode(TWrapMode mode);
    std::uint32_t MasterAlpha() const { return masterAlpha_; }
    void SetMasterAlpha(std::uint32_t alpha);
    /// What clipped reads return outside ClipRect; storing it notifies nobody.
    TColor32 OuterColor = 0;

    TCustomResampler* Resampler() const { return resampler_.get(); }
    /// Takes ownership of `resampler`; null and the current one are ignored. The old
    /// resampler is freed, then `Changed`.
    void SetResampler(TCustomResampler* resampler);
    std::string ResamplerClassName() const;
    /// Replaces the resampler by a new one of the registered class `name`; an empty,
    /// current or unknown name changes nothing.
    void SetResamplerClassName(const std::string& name);

    // --- notification
    void Changed() override;
    /// Fires `OnAreaChanged` with `area` when no update is open or while measuring, then,
    /// unless measuring, `OnChange` when no update is open.
    virtual void ChangedArea(const TRect& area, std::uint32_t info);
    /// While measuring, pixels stay untouched, area notifications go to `callback` and
    /// `OnChange` stays silent.
    void StartMeasure(TAreaChangedEvent callback);
    void StopMeasure();
    bool Measuring() const { return measuring_; }

    TNotifyEvent OnHandleChanged;
    TPixelCombineEvent OnPixelCombine;
    TAreaChangedEvent OnAreaChanged;

  protected:
    /// Reallocates the pixels (not kept, not initialised), resets the clip rectangle and
    /// notifies `OnHandleChanged`. A size past Bitmap24's limits or failed allocation
    /// throws ERasterError "Can't allocate the DIB handle" with the bitmap left empty.
    void ResizeStorage(int& width, int& height, int newWidth, int newHeight) override;
    virtual void NotifyHandleChanged();

  private:
    std::unique_ptr<TColor32[]> pixels_;
    TRect clipRect_;
    TFixedRect clipRectFixed_;
    TRect clipRect256_;
    bool isClipped_ = false;
    TDrawMode drawMode_ = dmOpaque;
    TCombineMode combineMode_ = cmBlend;
    TWrapMode wrapMode_ = wmClamp;
    QFont font_;
    std::uint32_t masterAlpha_ = 255;
    TAreaChangedEvent savedAreaChanged_;
    bool measuring_ = false;
    std::unique_ptr<TCustomResampler> resampler_;
};

/// Draws on a bitmap's pixels with the bitmap's font, the way any QPainter draws. When the
/// canvas ends, the bitmap reports the change (`Changed`, whole bitmap), so that no caller
/// has to remember to. On an empty bitmap the canvas is not active and draws nothing. The
/// bitmap must keep its size while the canvas lives.
class TBitmapCanvas : public QPainter {
  public:
    explicit TBitmapCanvas(TBitmap32& bitmap);
    ~TBitmapCanvas();
    TBitmapCanvas(const TBitmapCanvas&) = delete;
    TBitmapCanvas& operator=(const TBitmapCanvas&) = delete;

  private:
    TBitmap32& bitmap_;
    QImage pixels_; // shares the bitmap's pixel memory
};
