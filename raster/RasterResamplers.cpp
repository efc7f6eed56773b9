// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterResamplers.h"

#include "RasterTransfer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double Sinc(double a)
{
    // Normalised sinc sin(pi a) / (pi a), with the limit 1 taken at 0 to avoid 0 / 0; it is 0 at
    // every other integer and about 0.637 at 0.5.
    return a == 0 ? 1.0 : std::sin(kPi * a) / (kPi * a);
}

/// A float property of `Owner` read and written through its accessor pair.
template <class Owner>
TPublishedProperty FloatProperty(std::string name, float (Owner::*get)() const,
                                 void (Owner::*set)(float))
{
    // Wraps the member-function pointers in lambdas, so PublishProperty receives a getter and a
    // setter working on an Owner reference.
    return PublishProperty<float, Owner>(
        std::move(name), TPropertyKind::pkFloat, [get](const Owner& o) { return (o.*get)(); },
        [set](Owner& o, float value) { (o.*set)(value); });
}

/// Published properties are copied only within one family of classes.
template <class Family> void AssignWithinFamily(const TPersistent& self, TPersistent& dest)
{
    // A destination of the same family gets every published property but the events; any other
    // type falls to the base TPersistent::AssignTo, which throws EConvertError. That call is
    // qualified so the virtual override does not run again.
    if (dynamic_cast<Family*>(&dest) != nullptr)
        CopyPublishedProperties(self, dest, kAllButEvents);
    else
        self.TPersistent::AssignTo(dest);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Kernels

void TCustomKernel::AssignTo(TPersistent& dest) const
{
    // Assigning to another kernel copies published properties, whatever the two kernel classes
    // are.
    AssignWithinFamily<TCustomKernel>(*this, dest);
}

float TBoxKernel::Evaluate(float x) const
{
    // Closed interval: both -0.5 and 0.5 give 1.
    return x >= -0.5f && x <= 0.5f ? 1.0f : 0.0f;
}

float TLinearKernel::Evaluate(float x) const
{
    // A triangle with peak 1 at 0 and 0 from +-1 outward; 0.25 gives 0.75.
    if (x >= -1 && x < 0)
        return 1 + x;
    if (x >= 0 && x < 1)
        return 1 - x;
    return 0;
}

float TCosineKernel::Evaluate(float x) const
{
    // (cos(pi x) + 1) / 2: 1 at 0, 0.5 at +-0.5, 0 from |x| = 1 on.
    return std::fabs(x) < 1 ? float((std::cos(kPi * x) + 1) / 2) : 0.0f;
}

float TSplineKernel::Evaluate(float x) const
{
    const double a = std::fabs(x);
    // Piecewise cubic: 2/3 at 0, and both pieces give 1/6 at |x| = 1, so the curve is continuous;
    // it is 0 from 2 on.
    if (a < 1)
        return float(0.5 * a * a * a - a * a + 2.0 / 3.0);
    if (a < 2)
        return float((2 - a) * (2 - a) * (2 - a) / 6);
    return 0;
}

float TMitchellKernel::Evaluate(float x) const
{
    const double a = std::fabs(x);
    // Both pieces meet at 1/18 for |x| = 1; the centre value is 8/9 and the outer piece reaches 0
    // at |x| = 2.
    if (a < 1)
        return float((7 * a * a * a - 12 * a * a + 16.0 / 3.0) / 6);
    if (a < 2)
        return float((-7.0 / 3.0 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3.0) / 6);
    return 0;
}

float TCubicKernel::Evaluate(float x) const
{
    const double a = std::fabs(x);
    const double c = coeff_;
    // For any coeff_, both pieces give 0 at |x| = 1 and the outer one gives 0 at 2; the centre
    // value is 1.
    if (a < 1)
        return float((c + 2) * a * a * a - (c + 3) * a * a + 1);
    if (a < 2)
        return float(c * (a * a * a - 5 * a * a + 8 * a - 4));
    return 0;
}

std::vector<TPublishedProperty> TCubicKernel::PublishedProperties() const
{
    return {FloatProperty("Coeff", &TCubicKernel::Coeff, &TCubicKernel::SetCoeff)};
}

float THermiteKernel::Evaluate(float x) const
{
    // whole = floor(x) picks one of the four unit segments -2..1, and t is the fraction of x
    // within it, in [0, 1).
    const double whole = std::floor(x);
    const double t = std::fabs(whole - x);
    // s scales the tangents by tension, and bias shifts weight between m0 and m1.
    const double s = (1 - tension_) / 2;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double h1 = -2 * t3 + 3 * t2;
    const double h2 = t3 - t2;
    const double h3 = t3 - 2 * t2 + t;
    const double m0 = (1 - bias_) * s;
    const double m1 = (1 + bias_) * s;
    const double d = m1 - m0;
    // Outside [-2, 2) the kernel is 0. At integers t is 0, so x = 0 gives 1 and x = -2, -1 and 1
    // give 0.
    switch (int(whole)) {
    case -2:
        return float(h2 * m0);
    case -1:
        return float(h3 * m0 + h1 + d * h2);
    case 0:
        return float(d * h3 + (1 - h1) - h2 * m1);
    case 1:
        return float(-h3 * m1);
    default:
        return 0;
    }
}

std::vector<TPublishedProperty> THermiteKernel::PublishedProperties() const
{
    return {FloatProperty("Bias", &THermiteKernel::Bias, &THermiteKernel::SetBias),
            FloatProperty("Tension", &THermiteKernel::Tension, &THermiteKernel::SetTension)};
}

float TWindowedSincKernel::Evaluate(float x) const
{
    const float a = std::fabs(x);
    // Zero from |x| = width_ on; a width of 0 or less makes every value 0, so WindowWeight never
    // divides by it.
    return a >= width_ ? 0.0f : float(WindowWeight(a) * Sinc(a));
}

void TWindowedSincKernel::SetWidth(float value)
{
    // Capped at 4; no lower bound is applied.
    width_ = std::min(value, 4.0f);
}

std::vector<TPublishedProperty> TWindowedSincKernel::PublishedProperties() const
{
    return {FloatProperty("Width", &TWindowedSincKernel::Width, &TWindowedSincKernel::SetWidth)};
}

float TLanczosKernel::WindowWeight(float x) const
{
    // Sinc of x / width: 1 at 0, 0 at the width.
    return float(Sinc(x / Width()));
}

float TGaussianKernel::WindowWeight(float x) const
{
    // 2^(-x^2 / sigma): sigma 1 and x 1 give 0.5.
    return float(std::exp2(-double(x) * x / sigma_));
}

void TGaussianKernel::SetSigma(float value)
{
    // Zero and NaN are refused and the old sigma kept, as either would spoil the exponent for
    // every x.
    if (value != 0 && !std::isnan(value))
        sigma_ = value;
}

std::vector<TPublishedProperty> TGaussianKernel::PublishedProperties() const
{
    // Width comes from the windowed-sinc base, then Sigma is added.
    auto properties = TWindowedSincKernel::PublishedProperties();
    properties.push_back(
        FloatProperty("Sigma", &TGaussianKernel::Sigma, &TGaussianKernel::SetSigma));
    return properties;
}

float TBlackmanKernel::WindowWeight(float x) const
{
    // 1 at 0 (0.42 + 0.5 + 0.08) and 0 at the width (0.42 - 0.5 + 0.08).
    return float(0.42 + 0.5 * std::cos(kPi * x / Width()) + 0.08 * std::cos(2 * kPi * x / Width()));
}

float THannKernel::WindowWeight(float x) const
{
    // 1 at 0, 0 at the width.
    return float(0.5 + 0.5 * std::cos(kPi * x / Width()));
}

float THammingKernel::WindowWeight(float x) const
{
    // 1 at 0, 0.08 at the width.
    return float(0.54 + 0.46 * std::cos(kPi * x / Width()));
}

float TSinshKernel::Evaluate(float x) const
{
    // At 0 the formula is 0 / 0; its limit there is 1.
    if (x == 0)
        return 1;
    return float(std::sin(kPi * x) * coeff_ / std::sinh(kPi * coeff_ * x));
}

void TSinshKernel::SetCoeff(float value)
{
    // A zero coefficient would make sinh 0 for every x; zero and NaN keep the old value.
    if (value != 0 && !std::isnan(value))
        coeff_ = value;
}

std::vector<TPublishedProperty> TSinshKernel::PublishedProperties() const
{
    return {FloatProperty("Width", &TSinshKernel::Width, &TSinshKernel::SetWidth),
            FloatProperty("Coeff", &TSinshKernel::Coeff, &TSinshKernel::SetCoeff)};
}

// ---------------------------------------------------------------------------------------
// Samplers that wrap a sampler

TCustomSampler& TNestedSampler::Nested() const
{
    // Every forwarding method reaches the inner sampler through here, so a missing one throws at
    // the first call instead of being dereferenced.
    if (sampler_ == nullptr)
        throw ENestedException("Nested sampler is nil");
    return *sampler_;
}

TColor32 TNestedSampler::SampleAtInt(int x, int y)
{
    return Nested().SampleAtInt(x, y);
}

TColor32 TNestedSampler::SampleAtFixed(TFixed16 x, TFixed16 y)
{
    return Nested().SampleAtFixed(x, y);
}

TColor32 TNestedSampler::SampleAtFloat(float x, float y)
{
    return Nested().SampleAtFloat(x, y);
}

// The inner sampler prepares its own state for the sampling pass.
void TNestedSampler::BeginSampling()
{
    Nested().BeginSampling();
}

void TNestedSampler::EndSampling()
{
    Nested().EndSampling();
}

bool TNestedSampler::HasSampleBounds() const
{
    return Nested().HasSampleBounds();
}

TRect TNestedSampler::SampleBounds() const
{
    return Nested().SampleBounds();
}

std::vector<TPublishedProperty> TNestedSampler::PublishedProperties() const
{
    // Read-only: the setter ignores the value.
    return {PublishProperty<TPersistent*, TNestedSampler>(
        "Sampler", TPropertyKind::pkObject,
        [](const TNestedSampler& o) { return static_cast<TPersistent*>(o.Sampler()); },
        [](TNestedSampler&, TPersistent*) {})};
}

void TNestedSampler::AssignTo(TPersistent& dest) const
{
    AssignWithinFamily<TNestedSampler>(*this, dest);
}

TFixedPoint TTransformer::SourceOf(TFixed16 x, TFixed16 y) const
{
    // Maps an output point back to the source by the inverse transformation; with no
    // transformation it is the identity.
    return transformation_ != nullptr ? transformation_->InverseMapFixed(x, y) : TFixedPoint{x, y};
}

TFloatPoint TTransformer::SourceOf(float x, float y) const
{
    return transformation_ != nullptr ? transformation_->InverseMapFloat(x, y) : TFloatPoint{x, y};
}

TColor32 TTransformer::SampleAtInt(int x, int y)
{
    // Integer points are promoted to fixed point, so the inverse mapping keeps its fraction and
    // the inner sampler can interpolate.
    const TFixedPoint p = SourceOf(FixedFromInt(x), FixedFromInt(y));
    return Nested().SampleAtFixed(p.X, p.Y);
}

TColor32 TTransformer::SampleAtFixed(TFixed16 x, TFixed16 y)
{
    const TFixedPoint p = SourceOf(x, y);
    return Nested().SampleAtFixed(p.X, p.Y);
}

TColor32 TTransformer::SampleAtFloat(float x, float y)
{
    const TFloatPoint p = SourceOf(x, y);
    return Nested().SampleAtFloat(p.X, p.Y);
}

void TTransformer::BeginSampling()
{
    // The inner sampler is prepared first, then the transformation, before any point is mapped.
    TNestedSampler::BeginSampling();
    if (transformation_ != nullptr)
        transformation_->EnsurePrepared();
}

bool TTransformer::HasSampleBounds() const
{
    // Bounds are known only when both the inner sampler and the transformation provide them.
    return Nested().HasSampleBounds() &&
           (transformation_ == nullptr || transformation_->HasMappedBounds());
}

TRect TTransformer::SampleBounds() const
{
    const TRect bounds = Nested().SampleBounds();
    // The inner bounds are carried forward through the transformation.
    return transformation_ != nullptr ? transformation_->MappedBounds(bounds) : bounds;
}

TColor32 TNearestTransformer::SampleAtInt(int x, int y)
{
    // Integer inverse mapping, so the inner sampler is read at whole pixels.
    const TPoint p =
        Transformation() != nullptr ? Transformation()->InverseMapInt(x, y) : TPoint{x, y};
    return Nested().SampleAtInt(p.X, p.Y);
}

TColor32 TNearestTransformer::SampleAtFixed(TFixed16 x, TFixed16 y)
{
    const TFixedPoint p = SourceOf(x, y);
    // An exact half rounds down here: 0x28000 (2.5) gives 2.
    return Nested().SampleAtInt(FixedToIntRound(p.X), FixedToIntRound(p.Y));
}

TColor32 TNearestTransformer::SampleAtFloat(float x, float y)
{
    const TFloatPoint p = SourceOf(x, y);
    // lrint rounds halves by the current rounding mode, to even by default: 2.5 gives 2 but 3.5
    // gives 4, where the fixed-point path gives 3.
    return Nested().SampleAtInt(int(std::lrint(p.X)), int(std::lrint(p.Y)));
}

// ---------------------------------------------------------------------------------------
// Resamplers of a bitmap

void TBitmap32Resampler::Changed()
{
    // A change of a resampler setting is reported as a change of its bitmap.
    if (bitmap_ != nullptr)
        bitmap_->Changed();
}

void TBitmap32Resampler::SetPixelAccessMode(TPixelAccessMode mode)
{
    // An unchanged mode sends no notification.
    if (mode == pixelAccessMode_)
        return;
    pixelAccessMode_ = mode;
    Changed();
}

TRect TBitmap32Resampler::SampleBounds() const
{
    // Without a bitmap the bounds are unlimited; transparent-edge mode widens the clip by one
    // pixel on each side for the faded border.
    if (bitmap_ == nullptr)
        return TCustomResampler::SampleBounds();
    TRect bounds = bitmap_->ClipRect();
    if (pixelAccessMode_ == pamTransparentEdge)
        InflateRectBy(bounds, 1, 1);
    return bounds;
}

void TBitmap32Resampler::BeginSampling()
{
    // ClipRect is copied once per pass; later changes to the bitmap's ClipRect are seen only at
    // the next BeginSampling.
    clipRect_ = bitmap_ != nullptr ? bitmap_->ClipRect() : TRect{};
    sampling_ = true;
}

void TBitmap32Resampler::EndSampling()
{
    sampling_ = false;
}

TRect TBitmap32Resampler::ReadableClip(const TBitmap32& bitmap, const TRect& clip)
{
    TRect readable{};
    // The copied clip is cut to the pixel area; the result of the intersection is not checked, and
    // callers test the rectangle with RectIsEmpty or PointInRect.
    IntersectRects(readable, clip, {0, 0, bitmap.Width(), bitmap.Height()});
    return readable;
}

std::unique_ptr<TTransformer> TBitmap32Resampler::CreateTransformer(TTransformation* transformation)
{
    // The transformer samples through this resampler.
    return std::make_unique<TTransformer>(this, transformation);
}

std::vector<TPublishedProperty> TBitmap32Resampler::PublishedProperties() const
{
    return {PublishProperty<int, TBitmap32Resampler>(
        "PixelAccessMode", TPropertyKind::pkEnumeration,
        [](const TBitmap32Resampler& o) { return int(o.PixelAccessMode()); },
        [](TBitmap32Resampler& o, int mode) {
            // Stored values outside 0..3 are clamped to the nearest mode.
            o.SetPixelAccessMode(TPixelAccessMode(std::clamp(mode, 0, 3)));
        })};
}

void TBitmap32Resampler::AssignTo(TPersistent& dest) const
{
    AssignWithinFamily<TBitmap32Resampler>(*this, dest);
}

void TNearestResampler::TransferScaled(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                                       const TBitmap32& src, const TRect& srcRect,
                                       TDrawMode combineOp,
                                       const TPixelCombineEvent& combineCallBack)
{
    StretchNearestCore(dst, dstRect, dstClip, src, srcRect, combineOp, combineCallBack);
}

void TNearestResampler::BeginSampling()
{
    // The base call comes first so that ClipRect is copied before the transparent-edge reader
    // captures it; the reader is chosen once per pass, so samples skip the mode switch.
    TBitmap32Resampler::BeginSampling();
    const TBitmap32* bitmap = Bitmap();
    if (bitmap == nullptr) {
        // With no bitmap, every sample is 0.
        pixelReader_ = [](int, int) { return TColor32(0); };
        return;
    }
    if (bitmap->Empty()) {
        // For an empty bitmap, every sample is its OuterColor, read at call time.
        pixelReader_ = [bitmap](int, int) { return bitmap->OuterColor; };
        return;
    }
    switch (PixelAccessMode()) {
    case pamUnsafe:
        // No range check here: the caller must keep coordinates inside the bitmap.
        pixelReader_ = [bitmap](int x, int y) { return bitmap->PixelAt(x, y); };
        break;
    case pamSafe:
        pixelReader_ = [bitmap](int x, int y) { return bitmap->PixelClipped(x, y); };
        break;
    case pamWrap:
        pixelReader_ = [bitmap](int x, int y) { return bitmap->PixelWrapped(x, y); };
        break;
    case pamTransparentEdge:
        pixelReader_ = [bitmap, copied = clipRect_](int x, int y) {
            // The readable clip is recomputed on each call from the pass's copy, so it follows the
            // bitmap's current size.
            const TRect clip = ReadableClip(*bitmap, copied);
            if (RectIsEmpty(clip))
                return bitmap->OuterColor;
            // Outside the clip, the nearest edge pixel is read and its alpha cleared while its
            // colour stays: with clip 0..10, x -1 reads x 0 with alpha 0, and so does x -50.
            const int cx = ClampRange(x, clip.Left, clip.Right - 1);
            const int cy = ClampRange(y, clip.Top, clip.Bottom - 1);
            const TColor32 color = bitmap->PixelAt(cx, cy);
            return cx == x && cy == y ? color : color & 0x00FFFFFF;
        };
        break;
    }
}

TColor32 TNearestResampler::SampleAtInt(int x, int y)
{
    return SampleWithin([&] { return pixelReader_(x, y); });
}

TColor32 TNearestResampler::SampleAtFixed(TFixed16 x, TFixed16 y)
{
    return SampleAtInt(FixedToIntRound(x), FixedToIntRound(y));
}

TColor32 TNearestResampler::SampleAtFloat(float x, float y)
{
    return SampleAtInt(int(std::lrint(x)), int(std::lrint(y)));
}

std::unique_ptr<TTransformer> TNearestResampler::CreateTransformer(TTransformation* transformation)
{
    return std::make_unique<TNearestTransformer>(this, transformation);
}

TLinearResampler::TLinearResampler(TBitmap32* bitmap) : TBitmap32Resampler(bitmap) {}

void TLinearResampler::TransferScaled(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                                      const TBitmap32& src, const TRect& srcRect,
                                      TDrawMode combineOp,
                                      const TPixelCombineEvent& combineCallBack)
{
    // The linear stretch runs only when the target is larger in both directions and the source is
    // at least 2 x 2; a 1 x 1 source or any shrink goes through the kernel path with kernel_.
    const bool enlarging = dstRect.Width() > srcRect.Width() && dstRect.Height() > srcRect.Height();
    if (enlarging && srcRect.Width() > 1 && srcRect.Height() > 1)
        StretchLinearCore(dst, dstRect, dstClip, src, srcRect, combineOp, combineCallBack);
    else
        ResampleKernelCore(dst, dstRect, dstClip, src, srcRect, kernel_, combineOp,
                           combineCallBack);
}

void TLinearResampler::BeginSampling()
{
    TBitmap32Resampler::BeginSampling();
    const TBitmap32* bitmap = Bitmap();
    if (bitmap == nullptr || bitmap->Empty()) {
        // No bitmap gives 0; an empty bitmap gives its OuterColor as it was when the pass began.
        const TColor32 outer = bitmap != nullptr ? bitmap->OuterColor : 0;
        pixelReader_ = [outer](TFixed16, TFixed16) { return outer; };
        return;
    }
    switch (PixelAccessMode()) {
    case pamUnsafe:
        pixelReader_ = [bitmap](TFixed16 x, TFixed16 y) {
            return bitmap->PixelBilinearFixed(x, y);
        };
        break;
    case pamSafe:
        pixelReader_ = [bitmap](TFixed16 x, TFixed16 y) {
            return bitmap->PixelBilinearFixedSafe(x, y);
        };
        break;
    case pamWrap:
        pixelReader_ = [bitmap](TFixed16 x, TFixed16 y) {
            // Converts 16.16 to 24.8 with rounding: 0x18000 (1.5) gives (98304 + 127) >> 8 = 384.
            // The sum is taken in 64 bits so values near INT_MAX do not overflow, and an exact
            // half step rounds down.
            const auto to256 = [](TFixed16 v) { return int((std::int64_t(v) + 127) >> 8); };
            return bitmap->PixelBilinearWrapped(to256(x), to256(y));
        };
        break;
    case pamTransparentEdge:
        // Unlike the nearest reader, this clamps to the copied clip itself, not cut to the pixel
        // area; off-clip points read the clamped edge bilinearly with alpha cleared.
        pixelReader_ = [bitmap, clip = clipRect_](TFixed16 x, TFixed16 y) {
            if (RectIsEmpty(clip))
                return bitmap->OuterColor;
            const TFixed16 cx =
                std::clamp(x, FixedFromInt(clip.Left), FixedFromInt(clip.Right - 1));
            const TFixed16 cy =
                std::clamp(y, FixedFromInt(clip.Top), FixedFromInt(clip.Bottom - 1));
            const TColor32 color = bitmap->PixelBilinearFixedSafe(cx, cy);
            return cx == x && cy == y ? color : color & 0x00FFFFFF;
        };
        break;
    }
}

TColor32 TLinearResampler::SampleAtFixed(TFixed16 x, TFixed16 y)
{
    return SampleWithin([&] { return pixelReader_(x, y); });
}

TColor32 TLinearResampler::SampleAtFloat(float x, float y)
{
    // Float goes to fixed point; the base SampleAtInt also ends here by way of SampleAtFixed.
    return SampleAtFixed(FixedFromFloat(x), FixedFromFloat(y));
}

void TDraftResampler::TransferScaled(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                                     const TBitmap32& src, const TRect& srcRect,
                                     TDrawMode combineOp, const TPixelCombineEvent& combineCallBack)
{
    // Draft resampling always uses the linear kernel.
    ResampleDraftCore(dst, dstRect, dstClip, src, srcRect, LinearKernel(), combineOp,
                      combineCallBack);
}

// Starts with a box kernel, so kernel_ is never null; SetKernel ignores null.
TKernelResampler::TKernelResampler(TBitmap32* bitmap)
    : TBitmap32Resampler(bitmap), kernel_(std::make_unique<TBoxKernel>())
{
}

void TKernelResampler::SetKernel(TCustomKernel* kernel)
{
    // Takes ownership of kernel and deletes the previous one; the current pointer is ignored, as
    // resetting to it would delete it.
    if (kernel == nullptr || kernel == kernel_.get())
        return;
    kernel_.reset(kernel);
    Changed();
}

void TKernelResampler::SetKernelClassName(const std::string& name)
{
    if (name.empty() || name == kernel_->ClassName())
        return;
    // An unknown name is ignored and the current kernel kept, without notification.
    if (const auto* entry = KernelRegistry().Find(name)) {
        kernel_ = entry->create();
        Changed();
    }
}

void TKernelResampler::SetKernelMode(TKernelMode mode)
{
    if (mode == kernelMode_)
        return;
    kernelMode_ = mode;
    Changed();
}

void TKernelResampler::SetTableSize(int size)
{
    // Sizes below 2 are raised to 2.
    size = std::max(size, 2);
    if (size == tableSize_)
        return;
    tableSize_ = size;
    Changed();
}

void TKernelResampler::TransferScaled(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                                      const TBitmap32& src, const TRect& srcRect,
                                      TDrawMode combineOp,
                                      const TPixelCombineEvent& combineCallBack)
{
    ResampleKernelCore(dst, dstRect, dstClip, src, srcRect, *kernel_, combineOp, combineCallBack);
}

void TKernelResampler::WeightsAt(float fraction, std::vector<int>& weights) const
{
    // The taps span ceil(FilterWidth) pixels on each side of the centre tap, which stands at index
    // reach.
    const int reach = int(std::ceil(kernel_->FilterWidth()));
    weights.assign(std::size_t(2 * reach + 1), 0);
    int sum = 0;
    for (int j = 0; j <= 2 * reach; ++j) {
        // Tap j lies at distance (j - reach) - fraction from the sample point and is weighted in
        // 1/256 units. If FilterWidth is 1, a linear kernel at fraction 0.25 gives 0, 192 and 64.
        weights[std::size_t(j)] =
            int(std::lrint(kernel_->Evaluate(float(j - reach) - fraction) * 256));
        sum += weights[std::size_t(j)];
    }
    // The centre tap absorbs the rounding error, so the weights sum to exactly 256.
    weights[std::size_t(reach)] += 256 - sum;
}

void TKernelResampler::BeginSampling()
{
    TBitmap32Resampler::BeginSampling();
    // OuterColor is read once per pass, for taps and positions outside the bitmap.
    outerColor_ = Bitmap() != nullptr ? Bitmap()->OuterColor : 0;
    weightGrid_.reset();
    // Dynamic mode computes weights for each sample, so no table is built.
    if (kernelMode_ == kmDynamic)
        return;
    std::vector<int> weights;
    // Called only to learn the tap count, which becomes the grid's width.
    WeightsAt(0, weights);
    weightGrid_ = std::make_unique<TIntegerMap>();
    // Example: a table size of 32 gives 33 rows, for fractions 0, 1/32, ..., 1.
    weightGrid_->SetSize(int(weights.size()), tableSize_ + 1);
    // Row i holds the fraction i / TableSize, so the last row is 1 and none goes past it.
    for (int i = 0; i <= tableSize_; ++i) {
        WeightsAt(float(i) / float(tableSize_), weights);
        std::copy(weights.begin(), weights.end(), weightGrid_->ValPtr(0, i));
    }
}

void TKernelResampler::EndSampling()
{
    // Without a table, WeighedSample falls back to computing the weights directly.
    weightGrid_.reset();
    TBitmap32Resampler::EndSampling();
}

TColor32 TKernelResampler::SampleAtFloat(float x, float y)
{
    // A position that is not a number, or too far out for the pixel arithmetic, lies
    // outside every bitmap.
    constexpr float kFarthest = 1 << 24;
    // kFarthest is 2^24, beyond which a float no longer holds every integer.
    if (!(std::fabs(x) <= kFarthest && std::fabs(y) <= kFarthest))
        return SampleWithin([this] { return outerColor_; });
    return SampleWithin([&] { return WeighedSample(x, y); });
}

TColor32 TKernelResampler::WeighedSample(float x, float y) const
{
    const auto weightsFor = [this](float fraction, std::vector<int>& weights) {
        if (weightGrid_ == nullptr) {
            WeightsAt(fraction, weights);
            return;
        }
        // Nearest mode rounds to the closest row with no blending; the other table mode blends row
        // and next by t. Table size 4, fraction 0.3: position 1.2, row 1, t 0.2, giving 0.8 x row
        // 1 + 0.2 x row 2.
        const float position = fraction * float(tableSize_);
        const int row =
            kernelMode_ == kmTableNearest ? int(std::lrint(position)) : int(std::floor(position));
        // next is capped at the last row, so a position on the last row does not read past the
        // table.
        const int next = std::min(row + 1, tableSize_);
        const float t = kernelMode_ == kmTableNearest ? 0.0f : position - float(row);
        weights.resize(std::size_t(weightGrid_->Width()));
        for (int j = 0; j < weightGrid_->Width(); ++j)
            weights[std::size_t(j)] = int(
                std::lrint(weightGrid_->Value(j, row) * (1 - t) + weightGrid_->Value(j, next) * t));
    };
    // floor, not truncation, so negative positions keep their fraction in [0, 1): -0.25 gives
    // whole -1 and fraction 0.75.
    const float wholeX = std::floor(x);
    const float wholeY = std::floor(y);
    std::vector<int> weightsX;
    std::vector<int> weightsY;
    weightsFor(x - wholeX, weightsX);
    weightsFor(y - wholeY, weightsY);
    // The tap count is 2 x reach + 1, so halving it recovers reach.
    const int reach = int(weightsX.size() / 2);
    // No bitmap gives an empty readable area, so every tap reads outerColor_.
    const TRect readable = Bitmap() != nullptr ? ReadableClip(*Bitmap(), clipRect_) : TRect{};
    std::array<std::int64_t, 4> sums{};
    for (int j = 0; j < int(weightsY.size()); ++j) {
        const int py = int(wholeY) + j - reach;
        for (int i = 0; i < int(weightsX.size()); ++i) {
            const int px = int(wholeX) + i - reach;
            const TColor32 color =
                PointInRect(readable, {px, py}) ? Bitmap()->PixelAt(px, py) : outerColor_;
            // The product of the two 1/256 weights is in 1/65536 units and is kept in 64 bits.
            const std::int64_t weight =
                std::int64_t(weightsX[std::size_t(i)]) * weightsY[std::size_t(j)];
            // Byte n of the pixel is summed into sums[n]: blue, green, red, alpha.
            for (int channel = 0; channel < 4; ++channel)
                sums[channel] += std::int64_t((color >> (8 * channel)) & 255) * weight;
        }
    }
    return ColorFromWeightedSums(sums);
}

std::vector<TPublishedProperty> TKernelResampler::PublishedProperties() const
{
    // Base properties come first, then the kernel's.
    auto properties = TBitmap32Resampler::PublishedProperties();
    properties.push_back(PublishProperty<std::string, TKernelResampler>(
        "KernelClassName", TPropertyKind::pkString,
        [](const TKernelResampler& o) { return o.KernelClassName(); },
        [](TKernelResampler& o, const std::string& name) { o.SetKernelClassName(name); }));
    // Read-only: the setter ignores the value, so among the published properties the kernel is
    // changed through KernelClassName.
    properties.push_back(PublishProperty<TPersistent*, TKernelResampler>(
        "Kernel", TPropertyKind::pkObject,
        [](const TKernelResampler& o) { return static_cast<TPersistent*>(&o.Kernel()); },
        [](TKernelResampler&, TPersistent*) {}));
    properties.push_back(PublishProperty<int, TKernelResampler>(
        "KernelMode", TPropertyKind::pkEnumeration,
        [](const TKernelResampler& o) { return int(o.KernelMode()); },
        [](TKernelResampler& o, int mode) {
            // Values outside 0..2 are clamped to the nearest mode.
            o.SetKernelMode(TKernelMode(std::clamp(mode, 0, 2)));
        }));
    // The setter raises sizes below 2.
    properties.push_back(PublishProperty<int, TKernelResampler>(
        "TableSize", TPropertyKind::pkInteger,
        [](const TKernelResampler& o) { return o.TableSize(); },
        [](TKernelResampler& o, int size) { o.SetTableSize(size); }));
    return properties;
}

// ---------------------------------------------------------------------------------------
// Registries

namespace {

template <class Resampler> void AddResampler(TClassList<TResamplerFactory>& list)
{
    // One instance is built with no argument only to read its ClassName as the key; the factory
    // creates resamplers on a given bitmap.
    list.Add(Resampler().ClassName(),
             [](TBitmap32* bitmap) { return std::make_unique<Resampler>(bitmap); });
}

template <class Kernel> void AddKernel(TClassList<TKernelFactory>& list)
{
    // An instance made only for its ClassName keys the factory.
    list.Add(Kernel().ClassName(), [] { return std::make_unique<Kernel>(); });
}

} // namespace

TClassList<TResamplerFactory>& ResamplerRegistry()
{
    // A function-local static, built on the first call; its initialisation is thread-safe under
    // the language rules.
    static TClassList<TResamplerFactory> registry = [] {
        TClassList<TResamplerFactory> list;
        AddResampler<TNearestResampler>(list);
        AddResampler<TLinearResampler>(list);
        AddResampler<TDraftResampler>(list);
        AddResampler<TKernelResampler>(list);
        return list;
    }();
    return registry;
}

TClassList<TKernelFactory>& KernelRegistry()
{
    // Built the same way; SetKernelClassName looks names up here.
    static TClassList<TKernelFactory> registry = [] {
        TClassList<TKernelFactory> list;
        AddKernel<TBoxKernel>(list);
        AddKernel<TLinearKernel>(list);
        AddKernel<TCosineKernel>(list);
        AddKernel<TSplineKernel>(list);
        AddKernel<TCubicKernel>(list);
        AddKernel<TMitchellKernel>(list);
        AddKernel<TLanczosKernel>(list);
        AddKernel<TGaussianKernel>(list);
        AddKernel<TBlackmanKernel>(list);
        AddKernel<THannKernel>(list);
        AddKernel<THammingKernel>(list);
        AddKernel<TSinshKernel>(list);
        AddKernel<THermiteKernel>(list);
        return list;
    }();
    return registry;
}
