// SPDX-License-Identifier: GPL-3.0-or-later
// What a finished run teaches the time estimates, and reading it back from the
// settings file.
#include "Engine.h"
#include "run/RunTime.h"

#include "IniFile.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>

namespace {

// Learned factors divide the estimates: a factor read back from the settings file
// must be a positive number of sane size, else it is forgotten.
float SaneFactor(double value)
{
    constexpr double kSmallest = 0.001, kLargest = 1000;
    if (!std::isfinite(value) || value <= 0)
        return 1.0f;
    return float(std::clamp(value, kSmallest, kLargest));
}

} // namespace

// A run teaches its processing time whether it saved or not, its saving time only
// when it wrote a file in its last step: the last part's, in a split run, whose
// earlier parts were saved while the next ones were made. Their saves, the blends and
// the blurs were measured as they happened and are no processing.
void Engine::LearnSpeedFactors(const RunClock& clock, const RunOutcome& outcome)
{
    if (PreviewMode != 0 || AbortRequested || outcome.failed)
        return;
    MeasuredRun run;
    run.analysis = clock.analysis / 1000.0;
    if (outcome.saved) {
        run.saving = (Milliseconds() - clock.step) / 1000.0;
        run.savedMegabytes = ResultBitmap.Width() / 1024.0 * ResultBitmap.Height() / 1000.0 * 3.0;
    }
    run.blending = clock.blending / 1000.0;
    run.blurring = blurMilliseconds_ / 1000.0;
    const std::int64_t processing = clock.step - clock.start - clock.analysis -
                                    clock.earlierSaves - clock.blending - blurMilliseconds_;
    run.processing = std::max<std::int64_t>(processing, 0) / 1000.0;
    LearnRunTimes(run);
}

void Engine::LearnRunTimes(const MeasuredRun& run)
{
    if (PausedForInput())
        return;
    // This program's own rule: the times of a result under 1 MB are mostly noise.
    if (ResultMegabytes < 1)
        return;
    const MosaicOptions options = Options();
    IniFile settings(SettingsFile);
    bool written = true;
    const auto write = [&](const char* key, const std::string& value) {
        written = settings.WriteString("Settings", key, value) && written;
    };
    if (run.analysis > 0 && LibraryCount > 0) {
        AnalysisTimes.Record(LibraryCount, run.analysis);
        write("AnalysisTimes", AnalysisTimes.Text());
    }
    if (run.processing > 0) {
        ProcessTimes.Record(ResultMegabytes, run.processing / RenderTimeFactor(options));
        ProcessSpeed = float(ResultMegabytes /
                             (run.analysis + run.processing + run.blending + run.blurring));
        write("ProcessSpeed", FormatFixed(ProcessSpeed, 5, 4));
        write("ProcessTimes", ProcessTimes.Text());
    }
    // A blend or a blur is learned only from a run that made it.
    if (run.blending > 0) {
        BlendTimes.Record(ResultMegapixels(), run.blending);
        write("BlendTimes", BlendTimes.Text());
    }
    if (const double work = BlurWork(options, ResultMegapixels()); run.blurring > 0 && work > 0) {
        BlurTimes.Record(work, run.blurring);
        write("BlurTimes", BlurTimes.Text());
    }
    if (run.saving > 0 && run.savedMegabytes > 0) {
        SaveTimes.Record(SaveWork(options, run.savedMegabytes), run.saving);
        MemoryMatchFactor = float(JpegSaveEstimate / std::max(PartCount, 1) / run.saving);
        write("MemoryMatchFactor", FormatFixed(MemoryMatchFactor, 5, 4));
        write("SaveWorkTimes", SaveTimes.Text());
    }
    if (!written)
        host_.Warning("Unable to write to " + SettingsFile);
    // The labels still show what was expected before this run.
    EstimateJpegTime(options);
}

// "SaveTimes" of earlier versions measured saves against a curve of seconds, not
// against their work: it stays in the file for them and is not read here.
void Engine::ReadSpeedFactors()
{
    if (PausedForInput())
        return;
    const IniFile settings(SettingsFile);
    MemoryMatchFactor = SaneFactor(settings.ReadFloat("Settings", "MemoryMatchFactor", 1.0));
    ProcessSpeed = SaneFactor(settings.ReadFloat("Settings", "ProcessSpeed", 1.0));
    ProcessTimes = TimeModel::FromText(settings.ReadString("Settings", "ProcessTimes", ""));
    SaveTimes = TimeModel::FromText(settings.ReadString("Settings", "SaveWorkTimes", ""));
    AnalysisTimes = TimeModel::FromText(settings.ReadString("Settings", "AnalysisTimes", ""));
    BlendTimes = TimeModel::FromText(settings.ReadString("Settings", "BlendTimes", ""),
                                     TimeModel::Costs::Growing);
    BlurTimes = TimeModel::FromText(settings.ReadString("Settings", "BlurTimes", ""),
                                    TimeModel::Costs::Growing);
}
