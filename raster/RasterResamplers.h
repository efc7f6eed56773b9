// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterContainers.h"
#include "RasterCore.h"
#include "RasterOrdinalMaps.h"
#include "RasterTransforms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// The samplers a `TBitmap32` draws scaled with, the filter kernels of the kernel resampler,
/// samplers that wrap another sampler, and the registries through which a bitmap picks its
/// resampler and a kernel resampler its kernel by class name. Every bitmap starts with its
/// own `TNearestResampler`; the others are selectable by name.
///
/// Kernel weights are functions of the distance in source pixels; property setters store
/// the new value as given unless their contract says otherwise.

// ---------------------------------------------------------------------------------------
// Kernels

/// A filter kernel: a weight function of the distance from a sample position.
class TCustomKernel : public TPersistent, public TPublishedProperties {
  public:
    /// True when the kernel has negative lobes, so weighted sums need limiting to 0..255.
    virtual bool NeedsClamping() const { return false; }
    /// Weight at distance `x` (in source pixels).
    virtual float Evaluate(float x) const = 0;
    /// Distance beyond which every weight is 0.
    virtual float FilterWidth() const = 0;
    std::string ClassName() const override = 0;
    std::vector<TPublishedProperty> PublishedProperties() const override { return {}; }
    /// Another kernel takes over the published properties it shares with this one.
    void AssignTo(TPersistent& dest) const override;
};

class TBoxKernel : public TCustomKernel {
  public:
    float Evaluate(float x) const override;
    float FilterWidth() const override { return 1; }
    std::string ClassName() const override { return "TBoxKernel"; }
};

class TLinearKernel : public TCustomKernel {
  public:
    float Evaluate(float x) const override;
    float FilterWidth() const override { return 1; }
    std::string ClassName() const override { return "TLinearKernel"; }
};

class TCosineKernel : public TCustomKernel {
  public:
    float Evaluate(float x) const override;
    float FilterWidth() const override { return 1; }
    std::string ClassName() const override { return "TCosineKernel"; }
};

class TSplineKernel : public TCustomKernel {
  public:
    bool NeedsClamping() const override { return true; }
    float Evaluate(float x) const override;
    float FilterWidth() const override { return 2; }
    std::string ClassName() const override { return "TSplineKernel"; }
};

class TMitchellKernel : public TCustomKernel {
  public:
    bool NeedsClamping() const override { return true; }
    float Evaluate(float x) const override;
    float FilterWidth() const override { return 2; }
    std::string ClassName() const override { return "TMitchellKernel"; }
};

/// Cubic convolution with the free coefficient `Coeff` (default -0.5).
class TCubicKernel : public TCustomKernel {
  public:
    bool NeedsClamping() const override { return true; }
    float Evaluate(float x) const override;
    float FilterWidth() const override { return 2; }
    std::string ClassName() const override { return "TCubicKernel"; }
    std::vector<TPublishedProperty> PublishedProperties() const override;

    float Coeff() const { return coeff_; }
    void SetCoeff(float value) { coeff_ = value; }

  private:
    float coeff_ = -0.5f;
};

/// Hermite spline over four cells, shaped by `Bias` and `Tension` (both default 0).
class THermiteKernel : public TCustomKernel {
  public:
    bool NeedsClamping() const override { return true; }
    float Evaluate(float x) const override;
    float FilterWidth() const override { return 2; }
    std::string ClassName() const override { return "THermiteKernel"; }
    std::vector<TPublishedProperty> PublishedProperties() const override;

    float Bias() const { return bias_; }
    void SetBias(float value) { bias_ = value; }
    float Tension() const { return tension_; }
    void SetTension(float value) { tension_ = value; }

  private:
    float bias_ = 0;
    float tension_ = 0;
};

/// sinc(x) shaped by a window of half-width `Width` (default 3, at most 4): 0 from
/// `Width` on, else `WindowWeight`(|x|) * sinc(|x|).
class TWindowedSincKernel : public TCustomKernel {
  public:
    bool NeedsClamping() const override { return true; }
    float Evaluate(float x) const override;
    float FilterWidth() const override { return width_; }
    virtual float WindowWeight(float x) const = 0;
    std::vector<TPublishedProperty> PublishedProperties() const override;

    float Width() const { return width_; }
    /// Values above 4 are limited to 4.
    void SetWidth(float value);

  private:
    float width_ = 3;
};

class TLanczosKernel : public TWindowedSincKernel {
  public:
    float WindowWeight(float x) const override;
    std::string ClassName() const override { return "TLanczosKernel"; }
};

/// Window 2 ^ (-x^2 / `Sigma`), `Sigma` defaulting to 1.33.
class TGaussianKernel : public TWindowedSincKernel {
  public:
    float WindowWeight(float x) const override;
    std::string ClassName() const override { return "TGaussianKernel"; }
    std::vector<TPublishedProperty> PublishedProperties() const override;

    float Sigma() const { return sigma_; }
    /// 0 is refused (it would divide by zero); other values are stored.
    void SetSigma(float value);

  private:
    float sigma_ = 1.33f;
};

class TBlackmanKernel : public TWindowedSincKernel {
  public:
    float WindowWeight(float x) const override;
    std::string ClassName() const override { return "TBlackmanKernel"; }
};

class THannKernel : public TWindowedSincKernel {
  public:
    float WindowWeight(float x) const override;
    std::string ClassName() const override { return "THannKernel"; }
};

class THammingKernel : public TWindowedSincKernel {
  public:
    float WindowWeight(float x) const override;
    std::string ClassName() const override { return "THammingKernel"; }
};

/// sin(pi x) * `Coeff` / sinh(pi * `Coeff` * x), 1 at 0; `Width` 3 and `Coeff` 0.5 by default.
class TSinshKernel : public TCustomKernel {
  public:
    bool NeedsClamping() const override { return true; }
    float Evaluate(float x) const override;
    float FilterWidth() const override { return width_; }
    std::string ClassName() const override { return "TSinshKernel"; }
    std::vector<TPublishedProperty> PublishedProperties() const override;

    float Width() const { return width_; }
    void SetWidth(float value) { width_ = value; }
    float Coeff() const { return coeff_; }
    /// 0 is refused (it would make every weight 0 / 0); other values are stored.
    void SetCoeff(float value);

  private:
    float width_ = 3;
    float coeff_ = 0.5f;
};

// ---------------------------------------------------------------------------------------
// Samplers that wrap a sampler

/// Raised by a nested sampler that has no sampler to pass its work to.
class ENestedException : public ERasterError {
  public:
    using ERasterError::ERasterError;
};

/// Passes every operation to `Sampler` (not owned). Without one, each operation throws
/// ENestedException "Nested sampler is nil".
class TNestedSampler : public TCustomSampler, public TPublishedProperties {
  public:
    explicit TNestedSampler(TCustomSampler* sampler = nullptr) : sampler_(sampler) {}
    std::string ClassName() const override { return "TNestedSampler"; }

    TCustomSampler* Sampler() const { return sampler_; }
    void SetSampler(TCustomSampler* sampler) { sampler_ = sampler; }

    TColor32 SampleAtInt(int x, int y) override;
    TColor32 SampleAtFixed(TFixed16 x, TFixed16 y) override;
    TColor32 SampleAtFloat(float x, float y) override;
    void BeginSampling() override;
    void EndSampling() override;
    bool HasSampleBounds() const override;
    TRect SampleBounds() const override;

    std::vector<TPublishedProperty> PublishedProperties() const override;
    /// Another nested sampler takes over the published properties.
    void AssignTo(TPersistent& dest) const override;

  protected:
    /// `Sampler`, or throws ENestedException.
    TCustomSampler& Nested() const;

  private:
    TCustomSampler* sampler_;
};

/// Samples `Sampler` at the source position that `Transformation` (not owned) maps each
/// requested destination position to; without a transformation positions pass unchanged.
class TTransformer : public TNestedSampler {
  public:
    explicit TTransformer(TCustomSampler* sampler = nullptr,
                          TTransformation* transformation = nullptr)
        : TNestedSampler(sampler), transformation_(transformation)
    {
    }
    std::string ClassName() const override { return "TTransformer"; }

    TTransformation* Transformation() const { return transformation_; }
    void SetTransformation(TTransformation* transformation) { transformation_ = transformation; }

    /// The integer position mapped in 16.16 and sampled there.
    TColor32 SampleAtInt(int x, int y) override;
    TColor32 SampleAtFixed(TFixed16 x, TFixed16 y) override;
    TColor32 SampleAtFloat(float x, float y) override;
    /// Also prepares the transformation when it is not prepared.
    void BeginSampling() override;
    /// True when the nested sampler has bounds and the transformation maps bounds.
    bool HasSampleBounds() const override;
    /// The nested sampler's bounds mapped by the transformation.
    TRect SampleBounds() const override;

  protected:
    TFixedPoint SourceOf(TFixed16 x, TFixed16 y) const;
    TFloatPoint SourceOf(float x, float y) const;

  private:
    TTransformation* transformation_;
};

/// A transformer that reads the nested sampler's integer sample at the rounded source
/// position.
class TNearestTransformer : public TTransformer {
  public:
    using TTransformer::TTransformer;
    std::string ClassName() const override { return "TNearestTransformer"; }

    TColor32 SampleAtInt(int x, int y) override;
    TColor32 SampleAtFixed(TFixed16 x, TFixed16 y) override;
    TColor32 SampleAtFloat(float x, float y) override;
};

// ---------------------------------------------------------------------------------------
// Resamplers of a bitmap

/// How a bitmap resampler reads pixels: unchecked, clipped to the bitmap's ClipRect
/// (OuterColor outside), wrapped by its WrapMode, or clamped into ClipRect with the alpha
/// of every moved read cleared.
enum TPixelAccessMode : std::uint8_t { pamUnsafe, pamSafe, pamWrap, pamTransparentEdge };

/// Where the kernel resampler's `SampleAtFloat` takes its weights: from the kernel on every
/// read, or from a table made at `BeginSampling` (nearest row, or two rows mixed).
enum TKernelMode : std::uint8_t { kmDynamic, kmTableNearest, kmTableLinear };

/// A resampler that belongs to a bitmap (`Bitmap`, not owned, may be null). The bitmap owns
/// it once given to `TBitmap32::SetResampler`.
class TBitmap32Resampler : public TCustomResampler, public TPublishedProperties {
  public:
    explicit TBitmap32Resampler(TBitmap32* bitmap = nullptr) : bitmap_(bitmap) {}
    std::string ClassName() const override { return "TBitmap32Resampler"; }

    TBitmap32* Bitmap() const { return bitmap_; }
    /// Tells the owning bitmap, when there is one.
    void Changed() override;

    TPixelAccessMode PixelAccessMode() const { return pixelAccessMode_; }
    /// Stores a different mode and calls `Changed`.
    void SetPixelAccessMode(TPixelAccessMode mode);

    /// True: the bounds are those of the bitmap.
    bool HasSampleBounds() const override { return true; }
    /// The bitmap's ClipRect, grown by 1 on every side for `pamTransparentEdge`.
    TRect SampleBounds() const override;
    /// Copies the bitmap's ClipRect for the reads that follow, up to `EndSampling`.
    void BeginSampling() override;
    void EndSampling() override;

    /// A transformer sampling this resampler through `transformation`.
    virtual std::unique_ptr<TTransformer> CreateTransformer(TTransformation* transformation);

    std::vector<TPublishedProperty> PublishedProperties() const override;
    /// Another bitmap resampler takes over the published properties it shares.
    void AssignTo(TPersistent& dest) const override;

  protected:
    /// `read()` inside the sampling bracket; outside one, inside a bracket of its own, so
    /// that a sample taken without `BeginSampling` sees the bitmap as it is now.
    template <class Read> TColor32 SampleWithin(Read read)
    {
        if (sampling_)
            return read();
        BeginSampling();
        const TColor32 color = read();
        EndSampling();
        return color;
    }

    /// The clip rectangle copied at `BeginSampling`.
    TRect clipRect_;
    /// `clip` within `bitmap` as it is now: the bitmap may have shrunk since the clip was
    /// copied, and no read may go past its pixels.
    static TRect ReadableClip(const TBitmap32& bitmap, const TRect& clip);

  private:
    TBitmap32* bitmap_;
    TPixelAccessMode pixelAccessMode_ = pamSafe;
    bool sampling_ = false;
};

/// Nearest neighbour: the resampler of every new bitmap and the one the image views use.
class TNearestResampler : public TBitmap32Resampler {
  public:
    using TBitmap32Resampler::TBitmap32Resampler;
    std::string ClassName() const override { return "TNearestResampler"; }

    float FilterWidth() const override { return 1; }
    /// `StretchNearestCore`.
    void TransferScaled(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                        const TBitmap32& src, const TRect& srcRect, TDrawMode combineOp,
                        const TPixelCombineEvent& combineCallBack) override;
    /// Binds the pixel reader of `PixelAccessMode`.
    void BeginSampling() override;
    /// The pixel at (x, y) as the access mode reads it. Sampling without a bitmap gives 0;
    /// outside a sampling bracket each read binds the reader afresh.
    TColor32 SampleAtInt(int x, int y) override;
    /// The pixel at each coordinate rounded by FixedToIntRound (0x18000 reads 1).
    TColor32 SampleAtFixed(TFixed16 x, TFixed16 y) override;
    /// The pixel at each coordinate rounded half to even (2.5 reads 2).
    TColor32 SampleAtFloat(float x, float y) override;
    std::unique_ptr<TTransformer> CreateTransformer(TTransformation* transformation) override;

  private:
    std::function<TColor32(int x, int y)> pixelReader_;
};

/// Bilinear: stretches up by `StretchLinearCore`, down through a linear kernel.
class TLinearResampler : public TBitmap32Resampler {
  public:
    explicit TLinearResampler(TBitmap32* bitmap = nullptr);
    std::string ClassName() const override { return "TLinearResampler"; }

    float FilterWidth() const override { return 1; }
    /// `StretchLinearCore` when the destination is larger than the source both ways and
    /// the source is more than one pixel wide and high; else `ResampleKernelCore`.
    void TransferScaled(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                        const TBitmap32& src, const TRect& srcRect, TDrawMode combineOp,
                        const TPixelCombineEvent& combineCallBack) override;
    /// Binds the bitmap's bilinear reader of `PixelAccessMode`.
    void BeginSampling() override;
    /// The bilinear mix at the 16.16 position.
    TColor32 SampleAtFixed(TFixed16 x, TFixed16 y) override;
    /// SampleAtFixed at Round(x * 65536), Round(y * 65536).
    TColor32 SampleAtFloat(float x, float y) override;

  protected:
    const TLinearKernel& LinearKernel() const { return kernel_; }

  private:
    TLinearKernel kernel_;
    std::function<TColor32(TFixed16 x, TFixed16 y)> pixelReader_;
};

/// Box averages for reductions (`ResampleDraftCore`), bilinear otherwise.
class TDraftResampler : public TLinearResampler {
  public:
    using TLinearResampler::TLinearResampler;
    std::string ClassName() const override { return "TDraftResampler"; }

    void TransferScaled(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                        const TBitmap32& src, const TRect& srcRect, TDrawMode combineOp,
                        const TPixelCombineEvent& combineCallBack) override;
};

/// Separable filtering with an owned `Kernel` (a `TBoxKernel` at first).
class TKernelResampler : public TBitmap32Resampler {
  public:
    explicit TKernelResampler(TBitmap32* bitmap = nullptr);
    std::string ClassName() const override { return "TKernelResampler"; }

    TCustomKernel& Kernel() const { return *kernel_; }
    /// Takes ownership of `kernel`; null and the current kernel are ignored. Then `Changed`.
    void SetKernel(TCustomKernel* kernel);
    std::string KernelClassName() const { return kernel_->ClassName(); }
    /// Replaces the kernel by a new one of the class registered as `name` (exact case);
    /// an empty, current or unknown name changes nothing.
    void SetKernelClassName(const std::string& name);
    TKernelMode KernelMode() const { return kernelMode_; }
    void SetKernelMode(TKernelMode mode);
    int TableSize() const { return tableSize_; }
    /// Values below 2 become 2.
    void SetTableSize(int size);

    float FilterWidth() const override { return kernel_->FilterWidth(); }
    /// `ResampleKernelCore` with `Kernel`.
    void TransferScaled(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                        const TBitmap32& src, const TRect& srcRect, TDrawMode combineOp,
                        const TPixelCombineEvent& combineCallBack) override;
    /// Copies the bitmap's OuterColor; in a table mode builds the weight table.
    void BeginSampling() override;
    /// Frees the weight table.
    void EndSampling() override;
    /// The pixels around (x, y) weighed by the kernel in both directions; pixels outside
    /// the clip rectangle count as OuterColor. Channels are limited to 0..255.
    TColor32 SampleAtFloat(float x, float y) override;

    /// The weight table while sampling in a table mode: (2W + 1) columns for the integer
    /// offsets -W..W (W = Ceil(FilterWidth)) and TableSize + 1 rows for the fractions
    /// 0, 1/TableSize, .., 1, each row's weights in 1/256 summing to 256. Null otherwise.
    const TIntegerMap* WeightGrid() const { return weightGrid_.get(); }

    std::vector<TPublishedProperty> PublishedProperties() const override;

  private:
    /// The 2W + 1 weights of the offsets -W..W from a sample at fraction `fraction`.
    void WeightsAt(float fraction, std::vector<int>& weights) const;
    /// `SampleAtFloat` inside a sampling bracket.
    TColor32 WeighedSample(float x, float y) const;

    std::unique_ptr<TCustomKernel> kernel_;
    TKernelMode kernelMode_ = kmDynamic;
    int tableSize_ = 32;
    std::unique_ptr<TIntegerMap> weightGrid_;
    TColor32 outerColor_ = 0;
};

// ---------------------------------------------------------------------------------------
// Registries

/// Makes a resampler for `bitmap` (which may be null); the caller gives it to the bitmap.
using TResamplerFactory = std::function<std::unique_ptr<TBitmap32Resampler>(TBitmap32* bitmap)>;
using TKernelFactory = std::function<std::unique_ptr<TCustomKernel>()>;

/// The resampler classes by name: TNearestResampler, TLinearResampler, TDraftResampler,
/// TKernelResampler, in this order, registered on first use.
TClassList<TResamplerFactory>& ResamplerRegistry();
/// The kernel classes by name: TBoxKernel, TLinearKernel, TCosineKernel, TSplineKernel,
/// TCubicKernel, TMitchellKernel, TLanczosKernel, TGaussianKernel, TBlackmanKernel,
/// THannKernel, THammingKernel, TSinshKernel, THermiteKernel, registered on first use.
TClassList<TKernelFactory>& KernelRegistry();
