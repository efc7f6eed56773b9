// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterResamplers.h"
#include "RasterTransfer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Looks the exact class name up in the kernel registry and builds a fresh kernel from the entry's
// factory. An unknown name gives nullptr, which each caller asserts against before use.
std::unique_ptr<TCustomKernel> MakeKernel(const std::string& name)
{
    const auto* entry = KernelRegistry().Find(name);
    return entry != nullptr ? entry->create() : nullptr;
}

TEST(Kernels, ValuesWidthsAndClamping)
{
    // Expected values worked out by hand from each kernel's formula (defaults: cubic
    // -0.5, windows 3 wide, Gaussian sigma 1.33, sinsh 0.5).
    const struct {
        const char* name;
        // FilterWidth(). Every sample listed at that distance reads 0, and the box reads 0 already
        // at 0.6 although its width is 1.
        float width;
        bool clamps;
        std::vector<std::pair<float, float>> values; // (x, weight)
    } cases[] = {
        {"TBoxKernel", 1, false, {{0, 1}, {0.5f, 1}, {-0.5f, 1}, {0.6f, 0}}},
        {"TLinearKernel", 1, false, {{0, 1}, {0.25f, 0.75f}, {-0.25f, 0.75f}, {1, 0}, {-1, 0}}},
        {"TCosineKernel", 1, false, {{0, 1}, {0.25f, 0.8535534f}, {0.5f, 0.5f}, {1, 0}}},
        {"TSplineKernel", 2, true, {{0, 2.0f / 3}, {1, 1.0f / 6}, {-1.5f, 0.0208333f}, {2, 0}}},
        {"TMitchellKernel", 2, true, {{0, 0.8888889f}, {1, 0.0555556f}, {2, 0}}},
        {"TCubicKernel", 2, true, {{0, 1}, {0.5f, 0.5625f}, {-1.5f, -0.0625f}, {1, 0}}},
        {"THermiteKernel",
         2,
         true,
         {{0, 1}, {0.5f, 0.5625f}, {-0.5f, 0.5625f}, {1.5f, -0.0625f}, {-1.5f, -0.0625f}, {1, 0}}},
        {"TLanczosKernel", 3, true, {{0, 1}, {0.5f, 0.6079271f}, {1.5f, -0.1350949f}, {3, 0}}},
        {"TGaussianKernel", 3, true, {{0, 1}, {0.5f, 0.5588504f}, {-1.5f, -0.0656897f}}},
        {"TBlackmanKernel", 3, true, {{0.5f, 0.5685095f}, {1.5f, -0.0721502f}}},
        {"THannKernel", 3, true, {{0.5f, 0.5939743f}, {1.5f, -0.1061033f}}},
        {"THammingKernel", 3, true, {{0.5f, 0.5973860f}, {1.5f, -0.1145916f}}},
        {"TSinshKernel", 3, true, {{0, 1}, {0.5f, 0.5755919f}, {1.5f, -0.0956394f}, {1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kernel = MakeKernel(c.name);
        ASSERT_NE(kernel, nullptr);
        EXPECT_EQ(kernel->ClassName(), c.name);
        EXPECT_FLOAT_EQ(kernel->FilterWidth(), c.width);
        EXPECT_EQ(kernel->NeedsClamping(), c.clamps);
        // The tolerance 2e-6 absorbs float rounding of the hand values. For example, TCubicKernel
        // at 0.5 is 1.5 * 0.125 - 2.5 * 0.25 + 1 = 0.5625, and TLanczosKernel at 0.5 is sinc(0.5)
        // * sinc(0.5 / 3) ≈ 0.6366 * 0.9549 ≈ 0.6079.
        for (const auto& [x, weight] : c.values)
            EXPECT_NEAR(kernel->Evaluate(x), weight, 2e-6) << "x = " << x;
    }
}

// A Lanczos width of 6 is cut to 4 while 2 is accepted. A Gaussian sigma of 0 and a sinsh
// coefficient of 0 are rejected and the previous 1.33 and 0.5 kept, so later evaluation yields
// numbers, not NaN.
TEST(Kernels, SettersValidateTheNewValue)
{
    TLanczosKernel lanczos;
    lanczos.SetWidth(6);
    EXPECT_EQ(lanczos.Width(), 4);
    lanczos.SetWidth(2);
    EXPECT_EQ(lanczos.Width(), 2);

    TGaussianKernel gaussian;
    gaussian.SetSigma(0); // would divide by zero
    EXPECT_FLOAT_EQ(gaussian.Sigma(), 1.33f);
    gaussian.SetSigma(2);
    EXPECT_EQ(gaussian.Sigma(), 2);
    EXPECT_FALSE(std::isnan(gaussian.Evaluate(0.5f)));

    TSinshKernel sinsh;
    sinsh.SetCoeff(0); // every weight would be 0 / 0
    EXPECT_EQ(sinsh.Coeff(), 0.5f);
    sinsh.SetCoeff(1);
    EXPECT_EQ(sinsh.Coeff(), 1);
    EXPECT_FALSE(std::isnan(sinsh.Evaluate(0.5f)));
}

// Assign copies the properties that source and target both publish: a second Gaussian takes Width
// and Sigma, a Hann takes Width alone, and an object that is no kernel raises EConvertError.
TEST(Kernels, AssignCopiesSharedPublishedProperties)
{
    TGaussianKernel gaussian;
    gaussian.SetWidth(2);
    gaussian.SetSigma(0.75f);
    TGaussianKernel copy;
    copy.Assign(&gaussian);
    EXPECT_EQ(copy.Width(), 2);
    EXPECT_EQ(copy.Sigma(), 0.75f);
    THannKernel hann; // shares Width only
    hann.Assign(&gaussian);
    EXPECT_EQ(hann.Width(), 2);
    TIntegerMap notAKernel;
    EXPECT_THROW(notAKernel.Assign(&gaussian), EConvertError);
}

// Both registries are checked in full and in order, so adding, removing or reordering a class
// changes these lists; each factory must also build an object reporting its registered name.
TEST(Registries, HoldTheClassesInOrder)
{
    const std::vector<std::string> resamplers = {"TNearestResampler", "TLinearResampler",
                                                 "TDraftResampler", "TKernelResampler"};
    const std::vector<std::string> kernels = {
        "TBoxKernel",      "TLinearKernel",  "TCosineKernel",   "TSplineKernel",   "TCubicKernel",
        "TMitchellKernel", "TLanczosKernel", "TGaussianKernel", "TBlackmanKernel", "THannKernel",
        "THammingKernel",  "TSinshKernel",   "THermiteKernel"};
    ASSERT_EQ(ResamplerRegistry().Count(), int(resamplers.size()));
    for (int i = 0; i < ResamplerRegistry().Count(); ++i) {
        EXPECT_EQ(ResamplerRegistry()[i].className, resamplers[std::size_t(i)]);
        // Resampler factories take the bitmap to sample; here they get none, and only the class
        // name is checked.
        EXPECT_EQ(ResamplerRegistry()[i].create(nullptr)->ClassName(), resamplers[std::size_t(i)]);
    }
    ASSERT_EQ(KernelRegistry().Count(), int(kernels.size()));
    for (int i = 0; i < KernelRegistry().Count(); ++i)
        EXPECT_EQ(KernelRegistry()[i].create()->ClassName(), kernels[std::size_t(i)]);
    // Lookup by name is case-sensitive: the lower-case spelling finds nothing.
    EXPECT_EQ(ResamplerRegistry().Find("tnearestresampler"), nullptr);
}

// A new bitmap starts with TNearestResampler. Naming another class replaces it with one bound to
// the same bitmap, and an unknown name leaves the current resampler in place.
TEST(Registries, BitmapPicksItsResamplerByName)
{
    TBitmap32 bitmap;
    EXPECT_EQ(bitmap.ResamplerClassName(), "TNearestResampler");
    bitmap.SetResamplerClassName("TLinearResampler");
    EXPECT_EQ(bitmap.ResamplerClassName(), "TLinearResampler");
    EXPECT_EQ(static_cast<TBitmap32Resampler*>(bitmap.Resampler())->Bitmap(), &bitmap);
    bitmap.SetResamplerClassName("TNoSuchResampler");
    EXPECT_EQ(bitmap.ResamplerClassName(), "TLinearResampler");
}

// A kernel resampler starts with TBoxKernel, ignores unknown kernel names and raises a table size
// of 1 to 2. Assign then carries the kernel class, the kernel's own Sigma, the table size, the
// kernel mode and the pixel access mode over to the copy.
TEST(KernelResampler, KernelByNameAndSettingsCopy)
{
    TKernelResampler resampler;
    EXPECT_EQ(resampler.KernelClassName(), "TBoxKernel");
    resampler.SetKernelClassName("TNoSuchKernel");
    EXPECT_EQ(resampler.KernelClassName(), "TBoxKernel");
    resampler.SetKernelClassName("TGaussianKernel");
    // Kernel() returns the kernel just chosen by name, so the cast to TGaussianKernel matches its
    // class.
    static_cast<TGaussianKernel&>(resampler.Kernel()).SetSigma(0.5f);
    resampler.SetTableSize(1);
    EXPECT_EQ(resampler.TableSize(), 2);
    resampler.SetKernelMode(kmTableLinear);
    resampler.SetPixelAccessMode(pamWrap);

    TKernelResampler copy;
    copy.Assign(&resampler);
    EXPECT_EQ(copy.KernelClassName(), "TGaussianKernel");
    EXPECT_EQ(static_cast<TGaussianKernel&>(copy.Kernel()).Sigma(), 0.5f);
    EXPECT_EQ(copy.TableSize(), 2);
    EXPECT_EQ(copy.KernelMode(), kmTableLinear);
    EXPECT_EQ(copy.PixelAccessMode(), pamWrap);
}

// A linear kernel is sampled through a table of 4 steps, with one row per fraction and weights
// scaled so that 256 stands for 1.
TEST(KernelResampler, WeightTableRowsStayWithinOneStep)
{
    TBitmap32 bitmap;
    bitmap.SetSize(2, 1);
    TKernelResampler resampler(&bitmap);
    resampler.SetKernelClassName("TLinearKernel");
    resampler.SetTableSize(4);
    resampler.SetKernelMode(kmTableNearest);
    resampler.BeginSampling();
    const TIntegerMap* grid = resampler.WeightGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Width(), 3); // offsets -1, 0, 1
    ASSERT_EQ(grid->Height(), 5);
    // Row i is the fraction i / 4: the last row is a whole step, never more.
    const int expected[5][3] = {
        {0, 256, 0}, {0, 192, 64}, {0, 128, 128}, {0, 64, 192}, {0, 0, 256}};
    // Column j holds offset j - 1, and the linear weight is (1 - distance) * 256. At fraction 1/4
    // the pixel at offset 0 lies 0.25 away and gets 192, and the one at +1 lies 0.75 away and gets
    // 64.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(grid->Value(j, i), expected[i][j]) << "row " << i << ", column " << j;
    // The table lives only between BeginSampling and EndSampling; afterwards WeightGrid is null
    // again.
    resampler.EndSampling();
    EXPECT_EQ(resampler.WeightGrid(), nullptr);
}

// Pixel 0 is black and pixel 1 grey 200. The linear kernel must give the same colours whether
// weights are computed per sample or read from the table, by the nearest row or by interpolating
// between rows.
TEST(KernelResampler, SamplesBetweenPixelsInEveryMode)
{
    TBitmap32 bitmap;
    bitmap.SetSize(2, 1);
    bitmap.SetPixelAt(0, 0, 0xFF000000);
    bitmap.SetPixelAt(1, 0, 0xFFC8C8C8); // 200
    bitmap.OuterColor = 0xFF000000;
    TKernelResampler resampler(&bitmap);
    resampler.SetKernelClassName("TLinearKernel");
    for (TKernelMode mode : {kmDynamic, kmTableNearest, kmTableLinear}) {
        SCOPED_TRACE(int(mode));
        resampler.SetKernelMode(mode);
        resampler.BeginSampling();
        EXPECT_EQ(resampler.SampleAtFloat(0.5f, 0), 0xFF646464u); // halfway: 100
        EXPECT_EQ(resampler.SampleAtFloat(1, 0), 0xFFC8C8C8u);
        EXPECT_EQ(resampler.SampleAtFloat(5, 0), 0xFF000000u); // outside: OuterColor
        resampler.EndSampling();
    }
}

// NaN compares false with every bound, and 1e30 and -3e9 lie outside the int range. Yet in every
// kernel mode each such position must read the outer colour, and an ordinary read afterwards must
// still see the bitmap's grey.
TEST(KernelResampler, PositionsThatAreNoNumbersOrFarOutReadTheOuterColour)
{
    TBitmap32 bitmap;
    bitmap.SetSize(2, 2);
    bitmap.Clear(0xFF808080);
    // The outer colour differs from every pixel, so each read shows whether it came from outside.
    bitmap.OuterColor = 0x12345678;
    TKernelResampler resampler(&bitmap);
    resampler.SetKernelClassName("TLinearKernel");
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> positions[] = {{nan, 0},    {0, nan},   {inf, 0},  {0, -inf},
                                                 {-inf, inf}, {1e30f, 0}, {0, -3e9f}};
    for (TKernelMode mode : {kmDynamic, kmTableNearest, kmTableLinear}) {
        resampler.SetKernelMode(mode);
        resampler.BeginSampling();
        for (const auto& [x, y] : positions) {
            SCOPED_TRACE(std::to_string(int(mode)) + ": " + std::to_string(x) + ", " +
                         std::to_string(y));
            EXPECT_EQ(resampler.SampleAtFloat(x, y), 0x12345678u);
        }
        EXPECT_EQ(resampler.SampleAtFloat(0, 0), 0xFF808080u);
        resampler.EndSampling();
    }
}

// Each resampler begins sampling an 8 x 8 bitmap that then shrinks to 1 x 1. A read at the old far
// corner (7, 7) must stay within the one remaining pixel or give the outer colour, and (0, 0) must
// see the new pixel.
TEST(BitmapResamplers, ABitmapThatShrankWhileSamplingIsReadOnlyWithinItsPixels)
{
    TBitmap32 bitmap;
    bitmap.SetSize(8, 8);
    bitmap.OuterColor = 0x12345678;
    TNearestResampler nearest(&bitmap);
    TKernelResampler kernel(&bitmap);
    nearest.SetPixelAccessMode(pamTransparentEdge);
    const struct {
        const char* name;
        // Held by reference to the shared base, so one loop drives both kinds.
        TBitmap32Resampler& resampler;
        TColor32 atFarCorner;
    } cases[] = {
        // Clamped into the one pixel left, its alpha cleared as for any clamped read.
        {"nearest, transparent edge", nearest, 0x00102030},
        {"kernel", kernel, 0x12345678},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the 8 x 8 size so the second case also starts from the large bitmap.
        bitmap.SetSize(8, 8);
        c.resampler.BeginSampling();
        // The shrink happens after BeginSampling, so the size seen when sampling began no longer
        // holds.
        bitmap.SetSize(1, 1);
        bitmap.Clear(0xFF102030);
        EXPECT_EQ(c.resampler.SampleAtFloat(7, 7), c.atFarCorner);
        EXPECT_EQ(c.resampler.SampleAtFloat(0, 0), 0xFF102030u);
        c.resampler.EndSampling();
    }
}

// By default a position outside gives the outer colour and the bounds equal the bitmap.
// pamTransparentEdge clamps to the edge pixel with alpha cleared and widens the bounds, and
// pamWrap follows the bitmap's wrap mode. BeginSampling is called again after each mode change.
TEST(NearestResampler, ReadsByAccessMode)
{
    TBitmap32 bitmap;
    bitmap.SetSize(3, 1);
    bitmap.SetPixelAt(0, 0, 0xFF000010);
    bitmap.SetPixelAt(1, 0, 0xFF000011);
    bitmap.SetPixelAt(2, 0, 0xFF000012);
    bitmap.OuterColor = 0x12345678;
    // The bitmap's default resampler is a TNearestResampler, which makes this cast hold.
    TNearestResampler& resampler = static_cast<TNearestResampler&>(*bitmap.Resampler());
    resampler.BeginSampling();
    EXPECT_EQ(resampler.SampleAtFixed(0x18000, 0), 0xFF000011u); // 1.5 rounds down
    EXPECT_EQ(resampler.SampleAtFloat(2.5f, 0), 0xFF000012u);    // half to even
    EXPECT_EQ(resampler.SampleAtInt(-1, 0), 0x12345678u);        // safe: OuterColor
    EXPECT_EQ(resampler.SampleBounds(), (TRect{0, 0, 3, 1}));

    resampler.SetPixelAccessMode(pamTransparentEdge);
    resampler.BeginSampling();
    EXPECT_EQ(resampler.SampleAtInt(-1, 0), 0x00000010u);
    EXPECT_EQ(resampler.SampleAtInt(1, 0), 0xFF000011u);
    // With the edge mode the bounds grow by one pixel on each side of the 3 x 1 bitmap.
    EXPECT_EQ(resampler.SampleBounds(), (TRect{-1, -1, 4, 2}));

    resampler.SetPixelAccessMode(pamWrap);
    bitmap.SetWrapMode(wmRepeat);
    resampler.BeginSampling();
    // Column 4 wraps with period 3 onto column 1.
    EXPECT_EQ(resampler.SampleAtInt(4, 0), 0xFF000011u);
}

TEST(BitmapResamplers, SampleTheBitmapAsItIsWithoutBeginSampling)
{
    // Without a sampling bracket every read sees the bitmap as it is at that moment: the
    // outer colour while it is empty, its pixels once it has some.
    const char* names[] = {"TNearestResampler", "TLinearResampler", "TKernelResampler"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TBitmap32 bitmap;
        bitmap.SetResamplerClassName(name);
        ASSERT_EQ(bitmap.ResamplerClassName(), name);
        bitmap.OuterColor = 0x12345678;
        // The reference is taken once while the bitmap is empty, and the same object must follow
        // the later resize and clip change.
        TCustomResampler& resampler = *bitmap.Resampler();
        EXPECT_EQ(resampler.SampleAtFloat(1, 1), 0x12345678u);
        bitmap.SetSize(3, 3);
        bitmap.Clear(0xFF204060);
        EXPECT_EQ(resampler.SampleAtFloat(1, 1), 0xFF204060u);
        // (2, 2) lies inside the 3 x 3 pixels but outside this clip, so the clip rectangle, not
        // just the size, bounds the reads.
        bitmap.SetClipRect({0, 0, 1, 1});
        EXPECT_EQ(resampler.SampleAtFloat(2, 2), 0x12345678u) << "outside the new clip";
    }
}

// A nested sampler without an inner sampler throws ENestedException on BeginSampling and on reads.
// A transformer built from the nearest resampler prepares its transformation in BeginSampling,
// then reads where the inverse map points. (0, 0) maps to (1, 0), and 0.25 maps to 1.25, whose
// nearest pixel is also 1.
TEST(NestedSamplers, ForwardOrReportTheMissingSampler)
{
    TBitmap32 bitmap;
    bitmap.SetSize(2, 1);
    bitmap.SetPixelAt(1, 0, 0xFFABCDEF);
    TNestedSampler empty;
    try {
        empty.BeginSampling();
        FAIL();
    } catch (const ENestedException& e) {
        EXPECT_STREQ(e.what(), "Nested sampler is nil");
    }
    EXPECT_THROW(empty.SampleAtInt(0, 0), ENestedException);

    /// Maps x to x + 1.
    struct Step : TTransformation {
        TFloatPoint InverseMapFloat(float x, float y) override { return {x + 1, y}; }
    } step;
    // CreateTransformer belongs to the bitmap resampler, so the cast is made only once the class
    // name confirms it; otherwise transformer stays null and the assertion ends the test.
    auto transformer =
        bitmap.Resampler()->ClassName() == "TNearestResampler"
            ? static_cast<TBitmap32Resampler*>(bitmap.Resampler())->CreateTransformer(&step)
            : nullptr;
    ASSERT_NE(transformer, nullptr);
    EXPECT_EQ(transformer->ClassName(), "TNearestTransformer");
    transformer->BeginSampling();
    EXPECT_TRUE(step.IsPrepared());
    EXPECT_EQ(transformer->SampleAtInt(0, 0), 0xFFABCDEFu);
    EXPECT_EQ(transformer->SampleAtFloat(0.25f, 0), 0xFFABCDEFu);
    // The reported bounds stay those of the 2 x 1 bitmap, not shifted by the step.
    EXPECT_EQ(transformer->SampleBounds(), (TRect{0, 0, 2, 1}));
}

// The test covers every registered kernel at enlarging, reducing, equal and strongly reducing
// scales. Each destination pixel gets one entry whose integer weights sum to exactly 256 and whose
// positions fall inside the source span 3 .. 3 + srcW - 1.
TEST(KernelMapping, WeightsSumTo256InsideTheSource)
{
    for (int k = 0; k < KernelRegistry().Count(); ++k) {
        const auto kernel = KernelRegistry()[k].create();
        SCOPED_TRACE(kernel->ClassName());
        for (const auto& [srcW, dstW] :
             std::vector<std::pair<int, int>>{{4, 9}, {9, 4}, {5, 5}, {7, 2}}) {
            SCOPED_TRACE(std::to_string(srcW) + " onto " + std::to_string(dstW));
            const TKernelMapping mapping =
                BuildKernelMapping(10, 10 + dstW, 10, 10 + dstW, 3, 3 + srcW, *kernel);
            ASSERT_EQ(mapping.size(), std::size_t(dstW));
            for (const TKernelEntry& entry : mapping) {
                int sum = 0;
                for (const TKernelWeight& w : entry) {
                    EXPECT_GE(w.position, 3);
                    EXPECT_LT(w.position, 3 + srcW);
                    sum += w.weight;
                }
                EXPECT_EQ(sum, 256);
            }
        }
    }
}

TEST(KernelMapping, LinearReductionAndSmallSources)
{
    TLinearKernel linear;
    // Positions -1, 0, 1, 2 lie 0.75, 0.25, 0.25, 0.75 stretched-kernel units from 0.5, giving
    // 0.25, 0.75, 0.75, 0.25. These sum to 2 and normalise to 32, 96, 96, 32 out of 256.
    const TKernelMapping halved = BuildKernelMapping(0, 2, 0, 2, 0, 4, linear);
    // Column 0 centres on source 0.5 with the kernel twice as wide; column -1 is clamped to 0.
    EXPECT_EQ(halved[0], (TKernelEntry{{0, 32}, {0, 96}, {1, 96}, {2, 32}}));
    // A one-pixel source gives every destination pixel that pixel at full weight 256, and an empty
    // source gives no entries at all.
    EXPECT_EQ(BuildKernelMapping(0, 3, 0, 3, 5, 6, linear),
              (TKernelMapping(3, TKernelEntry{{5, 256}})));
    EXPECT_TRUE(BuildKernelMapping(0, 3, 0, 3, 5, 5, linear).empty());
}

/// Each resampler by name stretching `srcRect` of `src` onto `dstW` x `dstH`.
std::unique_ptr<TBitmap32> StretchedBy(const std::string& resampler, const std::string& kernel,
                                       const TBitmap32& src, const TRect& srcRect, int dstW,
                                       int dstH)
{
    TBitmap32 source;
    source.Assign(&src);
    source.SetResamplerClassName(resampler);
    // Only a kernel resampler takes a kernel name, so the others ignore `kernel` and callers pass
    // an empty string for them.
    if (auto* kernelResampler = dynamic_cast<TKernelResampler*>(source.Resampler()))
        kernelResampler->SetKernelClassName(kernel);
    auto dst = std::make_unique<TBitmap32>();
    dst->SetSize(dstW, dstH);
    dst->Clear(0);
    // dmOpaque with no callback writes the resampled colours unmodified.
    TransferStretched(dst.get(), dst->BoundsRect(), dst->ClipRect(), &source, srcRect,
                      source.Resampler(), dmOpaque, {});
    return dst;
}

// A 3 x 3 block of one colour, framed in red, is stretched from its own rectangle by every
// resampler and every registered kernel. The targets are an enlarged 8 x 7, a reduced 2 x 2 and a
// mixed 1 x 5, and any weight reaching the frame would mix red into some pixel.
TEST(Resamplers, ReadOnlyInsideTheSourceRectangle)
{
    // A uniform 3 x 3 block inside a frame of another colour: whatever the resampler and
    // scale, the result is the block's colour alone.
    const TColor32 block = 0xFF30A060;
    TBitmap32 src;
    src.SetSize(5, 5);
    src.Clear(0xFFFF0000);
    src.FillRect(1, 1, 4, 4, block);
    std::vector<std::pair<std::string, std::string>> samplers = {
        {"TNearestResampler", ""}, {"TLinearResampler", ""}, {"TDraftResampler", ""}};
    for (int k = 0; k < KernelRegistry().Count(); ++k)
        samplers.emplace_back("TKernelResampler", KernelRegistry()[k].className);
    for (const auto& [resampler, kernel] : samplers) {
        SCOPED_TRACE(resampler + " " + kernel);
        for (const auto& [w, h] : std::vector<std::pair<int, int>>{{8, 7}, {2, 2}, {1, 5}}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            const auto dst = StretchedBy(resampler, kernel, src, {1, 1, 4, 4}, w, h);
            // ASSERT stops at the first wrong pixel instead of reporting every pixel of a failing
            // size.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(dst->PixelAt(x, y), block) << x << "," << y;
        }
    }
}

TEST(Resamplers, BlendsOfRampsStayBetweenTheirEnds)
{
    // A horizontal ramp 0, 50, 100, 150 stretched up: every resampler gives a row that
    // rises from 0 to 150 and stays within them (kernels with negative lobes included).
    TBitmap32 src;
    src.SetSize(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetPixelAt(x, y, GrayColor(std::uint8_t(50 * x)));
    for (const char* resampler : {"TLinearResampler", "TDraftResampler"}) {
        SCOPED_TRACE(resampler);
        const auto dst = StretchedBy(resampler, "", src, src.BoundsRect(), 10, 3);
        // previous starts at -1 so the first column, expected 0, passes the rising check.
        int previous = -1;
        for (int x = 0; x < 10; ++x) {
            // Only the low byte of each pixel in the middle of the three rows is compared.
            const int value = int(dst->PixelAt(x, 1) & 255);
            EXPECT_GE(value, previous);
            EXPECT_LE(value, 150);
            previous = value;
        }
        EXPECT_EQ(dst->PixelAt(0, 1) & 255, 0u);
        EXPECT_EQ(dst->PixelAt(9, 1) & 255, 150u);
    }
}

// Each destination pixel covers exactly one 2 x 2 source block, so the draft reduction must give
// the plain mean of its four values.
TEST(Resamplers, DraftReductionAveragesBlocks)
{
    TBitmap32 src;
    src.SetSize(4, 2);
    const TColor32 values[2][4] = {{0xFF000000, 0xFF646464, 0xFF101010, 0xFF101010},
                                   {0xFFC8C8C8, 0xFF282828, 0xFF101010, 0xFF303030}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetPixelAt(x, y, values[y][x]);
    const auto dst = StretchedBy("TDraftResampler", "", src, src.BoundsRect(), 2, 1);
    EXPECT_EQ(dst->PixelAt(0, 0), 0xFF555555u); // (0 + 100 + 200 + 40) / 4
    EXPECT_EQ(dst->PixelAt(1, 0), 0xFF181818u); // (16 * 3 + 48) / 4
}

// The default TBoxKernel doubles each source column: columns 0 and 1 come from the
// half-transparent white, 2 and 3 from the transparent pixel. dmTransparent skips pixels equal to
// OuterColor, leaving black. The inverting callback turns 0x80FFFFFF into 0x7F000000 and 0 into
// 0xFFFFFFFF.
TEST(Resamplers, CombineOperationsApplyToResampledPixels)
{
    // Two source columns, the second equal to OuterColor, doubled by a box kernel.
    TBitmap32 src;
    src.SetSize(2, 1);
    src.SetPixelAt(0, 0, 0x80FFFFFF);
    src.SetPixelAt(1, 0, 0x00000000);
    src.SetResamplerClassName("TKernelResampler");
    const auto drawn = [&](TDrawMode op, const TPixelCombineEvent& callBack) {
        TBitmap32 dst;
        dst.SetSize(4, 1);
        dst.Clear(0xFF000000);
        TransferStretched(&dst, dst.BoundsRect(), dst.ClipRect(), &src, src.BoundsRect(),
                          src.Resampler(), op, callBack);
        // Copies the four pixels of the only row out before dst goes out of scope.
        return std::vector<TColor32>{dst.ScanLine(0), dst.ScanLine(0) + 4};
    };
    const TColor32 h = 0x80FFFFFF;
    const TColor32 b = 0xFF000000;
    EXPECT_EQ(drawn(dmOpaque, {}), (std::vector<TColor32>{h, h, 0, 0}));
    EXPECT_EQ(drawn(dmTransparent, {}), (std::vector<TColor32>{h, h, b, b}));
    EXPECT_EQ(drawn(dmCustom, [](TColor32 f, TColor32& d, std::uint32_t) { d = ~f; }),
              (std::vector<TColor32>{0x7F000000, 0x7F000000, 0xFFFFFFFF, 0xFFFFFFFF}));
    const std::vector<TColor32> blended = drawn(dmBlend, {});
    EXPECT_EQ(blended[0] & 0xFFFFFF, 0x808080u); // white at alpha 128 over black
    EXPECT_EQ(blended[3], b);                    // alpha 0 leaves the background
}

} // namespace
