// SPDX-License-Identifier: GPL-3.0-or-later
// A split run against the same run made in one part, over random configurations of
// every option group: the parts laid side by side are the one-part result pixel for
// pixel, and both runs give every cell the same picture and the same mean colour; a
// re-blend and a recolorize of the last part are those of the one-part result over the
// same columns.
#include "SmallRun.h"

#include "Random.h"
#include "MatchingDraws.h"

#include <sstream>
#include <vector>

namespace {

// Seeded configurations compared; fewer under a sanitizer, which runs every pixel slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kConfigurations = 40;
#else
constexpr int kConfigurations = 200;
#endif
constexpr int kLibraryPictures = 12;

Rgb8 AnyColour(Draw& draw)
{
    return {std::uint8_t(Pick(draw, 0, 255)), std::uint8_t(Pick(draw, 0, 255)),
            std::uint8_t(Pick(draw, 0, 255))};
}

// A picture of soft gradients under a few hard blocks, so that neighbouring cells,
// and the two sides of a join, differ.
Bitmap24 AnyPicture(Draw& draw, int width, int height)
{
    Bitmap24 picture(width, height);
    const Rgb8 a = AnyColour(draw), b = AnyColour(draw);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int t = (x * 255 / std::max(width - 1, 1) + y * 255 / std::max(height - 1, 1)) / 2;
            picture.SetPixel(x, y,
                             {std::uint8_t((a.r * (255 - t) + b.r * t) / 255),
                              std::uint8_t((a.g * (255 - t) + b.g * t) / 255),
                              std::uint8_t((a.b * (255 - t) + b.b * t) / 255)});
        }
    for (int blocks = Pick(draw, 0, 4); blocks > 0; --blocks) {
        const int x = Pick(draw, 0, width - 1), y = Pick(draw, 0, height - 1);
        FillRect(picture, {x, y, x + Pick(draw, 1, width), y + Pick(draw, 1, height)},
                 AnyColour(draw));
    }
    return picture;
}

// Every option group drawn from one seed. `Describe` says what was drawn, for a failure.
struct Configuration {
    std::ostringstream said;

    void Apply(Draw& draw, SmallRun& run, Engine& engine)
    {
        MosaicOptions& o = run.host.options;
        const TempFolder& folder = run.folder;
        o.densityIndex = Pick(draw, 0, 1);
        o.cellSizeIndex = Pick(draw, 0, 8);
        o.quality = Pick(draw, 0, 100);
        engine.PatternKind = Pick(draw, 0, 5);
        said << "density " << o.densityIndex << ", cell size " << o.cellSizeIndex << ", kind "
             << engine.PatternKind;
        if (Chance(draw, 20)) {
            o.patternOn = true;
            o.patternGauge = Pick(draw, 2, 6);
            said << ", Pattern " << o.patternGauge;
        }
        // Matching, variation and repeats.
        DrawMatchingOptions(draw, o, engine, said);
        // Masks, overlays and effects.
        if (Chance(draw, 45)) {
            Bitmap24 mask(Pick(draw, 4, 20), Pick(draw, 4, 20), Rgb8{0, 0, 0});
            FillRect(mask, {1, 1, mask.Width() - 1, mask.Height() - Pick(draw, 1, 3)},
                     Rgb8{255, 255, 255});
            FillRect(mask, {0, 0, Pick(draw, 1, 4), Pick(draw, 1, 4)}, Rgb8{128, 128, 128});
            ASSERT_EQ(SaveBmp(mask, folder.File("Masks/m_Drawn.bmp")), "");
            o.alphaMaskIndex = 1;
            o.alphaMaskName = "m_Drawn";
            auto& f = engine.MaskFactorTables.alphaMask;
            f[0][1] = std::array{1.0f, 1.2f, 1.5f}[std::size_t(Pick(draw, 0, 2))];
            f[2][1] = float(Pick(draw, -1, 1));
            f[3][1] = Chance(draw, 25) ? 1.0f : 0.0f;
            o.rotateMasks = Chance(draw, 25);
            said << ", alpha mask " << f[0][1] << "/" << f[2][1] << "/" << f[3][1] << " rotated "
                 << o.rotateMasks;
        }
        if (Chance(draw, 25)) {
            ASSERT_EQ(SaveBmp(AnyPicture(draw, 12, 12), folder.File("Masks/o_Drawn.bmp")), "");
            o.overlayIndex = 1;
            o.overlayName = "o_Drawn";
            engine.MaskFactorTables.overlay[0][1] = Chance(draw, 50) ? 1.0f : 1.3f;
            engine.MaskFactorTables.overlay[1][1] = float(Pick(draw, 0, 200));
            o.averageMix = Chance(draw, 50);
            said << ", overlay " << engine.MaskFactorTables.overlay[0][1] << " mix "
                 << o.averageMix;
        }
        o.effectIndex = Chance(draw, 50) ? Pick(draw, 1, 6) : 0;
        o.effectGauge1 = Pick(draw, 1, 10);
        o.effectGauge2 = Pick(draw, 1, 10);
        // A random ripple seeds the generator from the clock: no two runs share it.
        o.effectStyleIndex = Pick(draw, 1, 2);
        o.effectStyle = std::array{"Rimmed", "Round", "Doubleround"}[std::size_t(Pick(draw, 0, 2))];
        engine.ShadowOffsetX = Pick(draw, -6, 6);
        engine.ShadowOffsetY = Pick(draw, -6, 6);
        o.colorizeCells = Chance(draw, 20);
        o.colorize = o.overlayIndex > 0 && Chance(draw, 30);
        o.mergeWhite = Chance(draw, 20);
        said << ", effect " << o.effectIndex << ", colorize " << o.colorizeCells << "/"
             << o.colorize << ", merge white " << o.mergeWhite;
        // Canvas, background, source mask and blend.
        o.coloredCanvas = Chance(draw, 20);
        engine.CanvasColor = AnyColour(draw);
        if (Chance(draw, 20)) {
            o.backgroundIndex = 1;
            o.backgroundFile = folder.File("Back.bmp");
            ASSERT_EQ(SaveBmp(AnyPicture(draw, Pick(draw, 1, 50), Pick(draw, 1, 50)),
                              o.backgroundFile),
                      "");
        }
        if (Chance(draw, 30)) {
            const Bitmap24 mask = AnyPicture(draw, Pick(draw, 1, 30), Pick(draw, 1, 30));
            ASSERT_EQ(SaveBmp(mask, folder.File("Masks/s_Drawn.bmp")), "");
            engine.SourceMaskPicture = mask;
            o.sourceMaskIndex = 1;
            o.sourceMaskName = "s_Drawn";
            engine.MaskFactorTables.sourceMask[0][1] = float(Pick(draw, 0, 200));
            o.useAsAlpha = Chance(draw, 50);
        }
        o.blend = Chance(draw, 50);
        o.blendGauge = Pick(draw, 0, 100);
        o.alwaysBlur = Chance(draw, 35);
        o.blurAmount = Pick(draw, 0, 12);
        said << ", canvas " << o.coloredCanvas << ", background " << o.backgroundIndex
             << ", source mask " << o.sourceMaskIndex << " as alpha " << o.useAsAlpha
             << ", blend " << o.blend << " blur " << o.alwaysBlur << "/" << o.blurAmount;
        // Pre-filters, text and logo.
        engine.PrefilterCount = Pick(draw, 0, 3);
        for (int i = 0; i < engine.PrefilterCount; ++i)
            engine.PrefilterSequence[std::size_t(i)] =
                std::array<std::uint8_t, 6>{1, 2, 3, 253, 254, 255}[std::size_t(Pick(draw, 0, 5))];
        o.printTextOn = Chance(draw, 20);
        o.printText = "Harbour at dusk";
        o.printLogoOn = Chance(draw, 20);
        engine.LogoPicture = AnyPicture(draw, Pick(draw, 1, 70), Pick(draw, 1, 70));
        said << ", pre-filters " << engine.PrefilterCount << ", text " << o.printTextOn
             << ", logo " << o.printLogoOn;
    }
};

// What a run gave every cell: its picture's file and its mean colour.
struct CellChoice {
    std::string picture;
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const CellChoice&, const CellChoice&) = default;
};

std::vector<CellChoice> Choices(const Engine& engine)
{
    std::vector<CellChoice> cells;
    for (int column = 1; column <= engine.CellsAcross; ++column)
        for (int row = 1; row <= engine.CellsDown; ++row) {
            const int picture =
                engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)];
            cells.push_back(
                {engine.CellFileNames[std::size_t(std::clamp(picture, 0, kLibraryPictures))],
                 engine.CellGrid[Engine::GridIndex(Engine::kMeanRed, column, row)],
                 engine.CellGrid[Engine::GridIndex(Engine::kMeanGreen, column, row)],
                 engine.CellGrid[Engine::GridIndex(Engine::kMeanBlue, column, row)]});
        }
    return cells;
}

// The post stage's re-blend and then its recolorize of the result the run left:
// the post result after each, none when the run left none.
std::vector<Bitmap24> PostSteps(Engine& engine, RecordingHost& host)
{
    if (engine.PostResult.IsEmpty())
        return {};
    // The post stage sets the blend options it uses; the next run starts from the run's.
    const MosaicOptions runOptions = host.options;
    std::vector<Bitmap24> steps;
    for (const PostAction action : {PostAction::Reblend, PostAction::Recolorize}) {
        engine.PostEnhancement(action);
        steps.push_back(engine.PostResult);
    }
    host.options = runOptions;
    return steps;
}

// The first pixel at which `part` differs from its columns of `whole` (it holds the last
// `part.Width()` of them), as text; empty when there is none.
std::string FirstDifference(const Bitmap24& part, const Bitmap24& whole)
{
    if (part.Height() != whole.Height() || part.Width() > whole.Width())
        return "sizes " + std::to_string(part.Width()) + " x " + std::to_string(part.Height()) +
               " and " + std::to_string(whole.Width()) + " x " + std::to_string(whole.Height());
    const int left = whole.Width() - part.Width();
    for (int y = 0; y < part.Height(); ++y)
        for (int x = 0; x < part.Width(); ++x)
            if (!(part.Pixel(x, y) == whole.Pixel(left + x, y)))
                return "first at (" + std::to_string(left + x) + ", " + std::to_string(y) + ")";
    return {};
}

struct SplitAgainstOnePart : SmallRun {
    /// The saved parts of a split run in `parts` laid side by side.
    Bitmap24 Joined(int parts)
    {
        engine.PartCount = parts;
        return JoinedParts();
    }
    /// The fixture's engine made afresh with a library of `kLibraryPictures` patterned
    /// pictures, so that no state of an earlier configuration is left.
    void Refresh(Draw& draw, std::unique_ptr<Engine>& fresh)
    {
        host.options = MosaicOptions{};
        host.options.printSizeIndex = kA5;
        host.options.autosave = true;
        host.options.saveAsJpg = false;
        host.options.sourceFile = folder.File("Harbour.bmp");
        fresh = std::make_unique<Engine>(host);
        Install(*fresh);
        for (int i = 1; i <= kLibraryPictures; ++i) {
            const std::string path = folder.File("picture" + std::to_string(i) + ".bmp");
            ASSERT_EQ(SaveBmp(AnyPicture(draw, Pick(draw, 8, 40), Pick(draw, 8, 40)), path), "");
            fresh->CellFileNames[std::size_t(i)] = path;
        }
        fresh->LibraryCount = kLibraryPictures;
        fresh->SeedFromClock = false;
        engine.PartCount = 1;
        DeleteFile(WholeFile());
        for (int part = 1; part <= 7; ++part)
            DeleteFile(PartFile(part));
    }
};

TEST_F(SplitAgainstOnePart, TheJoinedPartsAreTheOnePartResultForEveryOption)
{
    int compared = 0;
    for (std::uint32_t seed = 1; compared < kConfigurations && seed <= 4 * kConfigurations;
         ++seed) {
        Draw draw(seed);
        std::unique_ptr<Engine> fresh;
        Refresh(draw, fresh);
        Engine& e = *fresh;
        Configuration configuration;
        configuration.Apply(draw, *this, e);
        // Sources from a single pixel across, never much taller than wide.
        const int width = std::array{1, 2, 3, 7, 40, 97, 150}[std::size_t(Pick(draw, 0, 6))];
        const int height = std::max(1, width * Pick(draw, 50, 200) / 100 + Pick(draw, 0, 2));
        SCOPED_TRACE("seed " + std::to_string(seed) + ": source " + std::to_string(width) +
                     " x " + std::to_string(height) + ", " + configuration.said.str());
        ASSERT_EQ(SaveBmp(AnyPicture(draw, width, height), host.options.sourceFile), "");
        e.LoadPicture();
        const std::uint32_t runSeed = std::uint32_t(draw());
        const int parity = Pick(draw, 0, 1);

        // The library is analysed once for both runs (its order, and with random pixels
        // its colours, follow the draws), and both runs start from the same draws.
        if (host.options.pixelComparison)
            e.IndexDatabase();
        else
            e.AnalyseLibrary();
        const auto run = [&](int availableMegabytes) {
            e.AvailableMemory = [availableMegabytes] { return availableMegabytes; };
            e.SplitLimitMegabytes = 1000;
            e.AlternateParity = parity;
            SetRandomSeed(runSeed);
            e.StartProcess();
        };
        run(0); // the memory is not known: one part
        ASSERT_EQ(e.PartCount, 1);
        Bitmap24 whole;
        ASSERT_TRUE(LoadAnyFile(WholeFile(), whole).Loaded());
        const std::vector<CellChoice> wholeCells = Choices(e);
        const std::vector<Bitmap24> wholePost = PostSteps(e, host);

        // One megabyte of memory: as many parts as the result needs to fit in it.
        run(1);
        if (e.PartCount < 2 || e.PartCount > 7)
            continue; // too small a result to split, or too large for this test
        ++compared;
        SCOPED_TRACE(std::to_string(e.PartCount) + " parts");
        EXPECT_TRUE(Choices(e) == wholeCells) << "the cells differ";
        const Bitmap24 joined = Joined(e.PartCount);
        ASSERT_EQ(joined.Width(), whole.Width());
        ASSERT_EQ(joined.Height(), whole.Height());
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < whole.Height(); ++y)
            for (int x = 0; x < whole.Width(); ++x)
                if (!(joined.Pixel(x, y) == whole.Pixel(x, y)) && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        ASSERT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ") of "
                                << whole.Width() << " x " << whole.Height();
        const std::vector<Bitmap24> partPost = PostSteps(e, host);
        ASSERT_EQ(partPost.size(), wholePost.size());
        for (std::size_t step = 0; step < partPost.size(); ++step)
            ASSERT_EQ(FirstDifference(partPost[step], wholePost[step]), "")
                << (step == 0 ? "re-blend" : "recolorize");
    }
    EXPECT_EQ(compared, kConfigurations) << "too few configurations could be split";
}

} // namespace
