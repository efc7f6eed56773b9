// SPDX-License-Identifier: GPL-3.0-or-later
// The estimated run time against what runs take on machines of different speeds.
#include "Engine.h"
#include "IniFile.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kA5 = 0, kA4 = 1, kA3 = 2, kA2 = 3, kA1 = 4, kA0 = 5;
constexpr int k75Dpi = 1, k150Dpi = 4, k300Dpi = 10, k600Dpi = 14;
constexpr int kLibraryPictures = 2000;

/// Seconds a JPEG save at quality 90 took on an eight-core machine under load, by
/// megabytes: measured, not derived from the estimate.
double MeasuredSave(double megabytes)
{
    static const struct {
        double megabytes, seconds;
    } measured[] = {{0, 0.008}, {1.4, 0.012}, {5.6, 0.018}, {22.5, 0.032}, {90, 0.336},
                    {202.5, 0.373}, {1000, 1.84}, {2000, 3.68}};
    for (std::size_t i = 1; i < std::size(measured); ++i)
        if (megabytes <= measured[i].megabytes || i + 1 == std::size(measured)) {
            const auto& a = measured[i - 1];
            const auto& b = measured[i];
            return a.seconds +
                   (b.seconds - a.seconds) * (megabytes - a.megabytes) / (b.megabytes - a.megabytes);
        }
    return 0;
}

/// How long the work of a run takes on one machine.
struct Machine {
    const char* name;
    double secondsPerPicture;                      ///< library analysis
    double processingFixed, megabytesPerSecond;    ///< query, cells
    double saveSlowdown, saveFixed;                ///< against `MeasuredSave`
    /// The blend, and each pass of its blur, by the result's megapixels.
    double blendMegapixelsPerSecond, blurPassMegapixelsPerSecond;
    /// What its settings file holds before: damaged entries only.
    const char *processTimes, *saveTimes, *analysisTimes;

    double Analysis() const { return secondsPerPicture * kLibraryPictures; }
    double Processing(double megabytes) const
    {
        return processingFixed + megabytes / megabytesPerSecond;
    }
    double Save(double megabytes) const
    {
        return saveFixed + saveSlowdown * MeasuredSave(megabytes);
    }
    double Blend(double megapixels) const { return megapixels / blendMegapixelsPerSecond; }
    double Blur(double passes, double megapixels) const
    {
        return passes * megapixels / blurPassMegapixelsPerSecond;
    }
};

struct EstimateFixture {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    explicit EstimateFixture(const Machine& machine)
    {
        engine.SettingsFile = folder.File("Quorvex.ini");
        engine.MasksFolder = folder.Path();
        engine.SeedFromClock = false;
        IniFile settings(engine.SettingsFile);
        settings.WriteString("Settings", "ProcessTimes", machine.processTimes);
        settings.WriteString("Settings", "SaveWorkTimes", machine.saveTimes);
        settings.WriteString("Settings", "AnalysisTimes", machine.analysisTimes);
        engine.ReadSpeedFactors();
        host.options.autosave = true;
    }
    void Size(int printSize, int density)
    {
        host.options.printSizeIndex = printSize;
        host.options.densityIndex = density;
        engine.CalculateSize(4000, 3000);
    }
    int Parts() const
    {
        const int limit = engine.SplitLimitMegabytes;
        return engine.ResultMegabytes <= limit ? 1 : engine.ResultMegabytes / limit + 1;
    }
    double Megapixels() const { return double(engine.ResultWidth) * engine.ResultHeight / 1e6; }
    /// The blend of a run with the current options on `machine`; 0 without one.
    double Blending(const Machine& machine) const
    {
        const MosaicOptions& o = host.options;
        return o.blend || o.useAsAlpha ? machine.Blend(Megapixels()) : 0;
    }
    /// The blur of the blending picture, once in a run; 0 without one.
    double Blurring(const Machine& machine) const
    {
        const MosaicOptions& o = host.options;
        return (o.blend || o.useAsAlpha) && o.alwaysBlur && o.blurAmount > 0
                   ? machine.Blur(o.blurAmount + 1, Megapixels())
                   : 0;
    }
    /// What a run of the current size and options takes on `machine`, without the
    /// analysis: the parts of a split run are saved while the next ones are made, on
    /// the same cores.
    double RealSeconds(const Machine& machine) const
    {
        return machine.Processing(engine.ResultMegabytes) + Blending(machine) +
               Blurring(machine) + Parts() * machine.Save(double(engine.ResultMegabytes) / Parts());
    }
    /// Learns a run of the current size and options on `machine`, its times off by
    /// `noise`.
    void Learn(const Machine& machine, bool analysed, double noise)
    {
        Engine::MeasuredRun run;
        run.analysis = analysed ? machine.Analysis() * noise : 0;
        run.processing = machine.Processing(engine.ResultMegabytes) * noise;
        run.savedMegabytes = double(engine.ResultMegabytes) / Parts();
        run.saving = machine.Save(run.savedMegabytes) * noise;
        run.blending = Blending(machine) * noise;
        run.blurring = Blurring(machine) * noise;
        engine.LearnRunTimes(run);
    }
    /// Whether the estimate of a run of the current size and options on `machine` is
    /// within a factor of 2 of what it takes there.
    void ExpectEstimateWithinTwice(const Machine& machine, double analysis = 0)
    {
        const double estimate = engine.EstimatedRunSeconds(host.options);
        const double real = analysis + RealSeconds(machine);
        EXPECT_TRUE(estimate >= real / 2 && estimate <= real * 2)
            << estimate << " s for " << real << " s at " << engine.ResultMegabytes << " MB";
    }
};

TEST(RunTimeEstimate, TwoRunsOfDifferentSizesPredictTheNextWithinAFactorOfTwoOnAnyMachine)
{
    const Machine machines[] = {
        {"sixteen cores", 0.0004, 0.05, 600, 0.5, 0, 600, 400, "1e300:1", "abc;5:",
         "2000:1e300"},
        {"a current four-core machine", 0.001, 0.2, 150, 1, 0, 150, 100, "nan:2;7:inf",
         "-3:2;4:0", ";;:"},
        {"a dual-core laptop", 0.005, 0.6, 25, 4, 0.1, 40, 25, "1:1e-9", "1e7:1", "2000:-5"},
        {"a single-core netbook on a slow disk", 0.02, 1.5, 6, 12, 0.4, 10, 6, "3,5:1",
         "1:1e300", "abc:def"},
    };
    // Both runs on a 4:3 source: the first of a new library on A4 at 150 dpi (6 MB, one
    // part), the second on A2 at 300 dpi (104 MB, three parts).
    const struct {
        int printSize, density;
    } nextRuns[] = {{kA5, k75Dpi},  {kA4, k300Dpi}, {kA3, k300Dpi},
                    {kA1, k300Dpi}, {kA0, k300Dpi}, {kA0, k600Dpi}};
    for (const Machine& machine : machines) {
        SCOPED_TRACE(machine.name);
        EstimateFixture f(machine);
        // The damaged entries taught nothing: the estimate is that of no recorded run.
        f.Size(kA4, k150Dpi);
        RecordingHost freshHost;
        freshHost.options = f.host.options;
        Engine fresh{freshHost};
        fresh.CalculateSize(4000, 3000);
        EXPECT_DOUBLE_EQ(f.engine.EstimatedRunSeconds(f.host.options),
                         fresh.EstimatedRunSeconds(freshHost.options));

        // A one-picture library analysed for real stands for one of 2000 pictures.
        const std::string picture = f.folder.File("Picture.bmp");
        ASSERT_EQ(SaveBmp(Bitmap24(8, 8, Rgb8{90, 90, 90}), picture), "");
        f.engine.LibraryCount = 1;
        f.engine.CellFileNames[1] = picture;
        f.engine.LibraryDirty = true;
        f.engine.AnalyseLibrary();
        f.engine.LibraryCount = kLibraryPictures;
        f.engine.LibraryDirty = true;
        if (machine.megabytesPerSecond == 150) {
            SCOPED_TRACE("before any recorded run");
            f.ExpectEstimateWithinTwice(machine, machine.Analysis());
        }
        f.Learn(machine, true, 1.2);
        f.engine.LibraryDirty = false;
        f.Size(kA2, k300Dpi);
        ASSERT_EQ(f.Parts(), 3);
        f.Learn(machine, false, 0.85);

        for (const auto& next : nextRuns) {
            f.Size(next.printSize, next.density);
            f.ExpectEstimateWithinTwice(machine);
        }
        // A library analysed again (say, for another cell size) adds what 2000 pictures
        // took before.
        f.engine.LibraryDirty = true;
        f.Size(kA4, k300Dpi);
        f.ExpectEstimateWithinTwice(machine, machine.Analysis());
        f.engine.LibraryDirty = false;

        // "Blend" at 50 % through a blur of 25: before a blended run the four-core
        // machine's speeds stand in; after blended runs of the two sizes of the plain
        // ones every size is estimated with its blend and blur, and the plain runs as
        // before.
        f.host.options.blend = true;
        f.host.options.alwaysBlur = true;
        f.host.options.blurAmount = 25;
        if (machine.megabytesPerSecond == 150) {
            SCOPED_TRACE("before any blended run");
            f.Size(kA0, k600Dpi);
            f.ExpectEstimateWithinTwice(machine);
        }
        // As many of them as the recorded processing times hold, so that only blended
        // runs teach the plain work.
        for (std::size_t run = 0; run < TimeModel::kRemembered / 2; ++run) {
            f.Size(kA4, k150Dpi);
            f.Learn(machine, false, 1.2);
            f.Size(kA2, k300Dpi);
            f.Learn(machine, false, 0.85);
        }
        for (const bool blended : {true, false}) {
            SCOPED_TRACE(blended ? "blended" : "plain");
            f.host.options.blend = blended;
            for (const auto& next : nextRuns) {
                f.Size(next.printSize, next.density);
                f.ExpectEstimateWithinTwice(machine);
            }
        }
        // "Use as Alpha" blends as "Blend" does; without "Always blur" there is no blur.
        f.Size(kA0, k600Dpi);
        f.host.options.useAsAlpha = true;
        f.ExpectEstimateWithinTwice(machine);
        f.host.options.alwaysBlur = false;
        f.ExpectEstimateWithinTwice(machine);
    }
}

} // namespace
