// SPDX-License-Identifier: GPL-3.0-or-later
// The end of every run, finished, aborted or failed: sizes restored, statistics, the
// learned speed factors, the match indicator and the run log file.
#include "Engine.h"
#include "run/RunTime.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "NumberText.h"
#include "run/RunLogFile.h"

#include <algorithm>
#include <cmath>

namespace {

// The last line of a cancelled run: what it left on disk. The files it wrote are whole
// results of their parts, so they stay.
std::string CancelledLine(const std::vector<std::string>& written)
{
    std::string line = "------------ Mosaic creation cancelled: ";
    if (written.empty())
        return line + "no result file was written ------------";
    line += "kept ";
    for (std::size_t i = 0; i < written.size(); ++i)
        line += (i > 0 ? ", " : "") + written[i];
    return line + " ------------";
}

} // namespace

void Engine::CloseRun(const RunClock& clock, const RunOutcome& outcome)
{
    Gauge().Clear();
    if (!AbortRequested) {
        host_.SetLabelColour(Control::PreviewCaption, EngineHost::TextColour::Black);
        Bitmap24 glyph(44, 44);
        StretchDraw(glyph, SourceBitmap);
        host_.ShowPicture(Control::Preview, glyph);
        host_.SetEnabled(Control::Preview, true);
    }
    SourceBitmap = SourceCopy;
    Statistics();
    LearnSpeedFactors(clock, outcome);
    const bool aborted = AbortRequested;
    host_.SetLabel(Control::CreateCaption, "Create !");
    host_.SetGlyph(Control::Create, "Create");

    const double cells = std::max(1.0, double(CellsAcross) * CellsDown);
    MatchSum = 100 * (2 - 2 / (1 + std::exp(-outcome.matchTotal / (50 * cells))));
    RunLog.push_back("Library match indicator: " + std::to_string(TruncToInt(MatchSum)) + "%");
    RunLog.push_back("Library color match estimation: " +
                     host_.LabelText(Control::ProfileCoverage));
    RunLog.push_back((aborted ? "Quorvex cancelled: " : "Quorvex finished: ") + ClockText());
    const double total = (NowMs() - clock.start) / 1000.0;
    RunLog.push_back("Total processing time " + FormatFixed(total, 5, 2) + " seconds");
    RunLog.push_back(aborted ? CancelledLine(outcome.written)
                             : "------------ End of mosaic creation ------------");
    host_.SetLabel(Control::RenderTime, "Render time: " + FormatFixed(total, 3, 2) + " sec");
    RunStartTime.reset();
    // A preview is no run of the user's: it leaves no log file.
    if (PreviewMode == 0)
        SaveRunLogBesideResult();

    host_.SetStatus(aborted ? " Aborted by user" : " Ready");
    host_.SetTitle(ApplicationTitle);
    host_.SetLabelColour(Control::Gauge, EngineHost::TextColour::ButtonFace);
    AbortRequested = false;
}

// The two estimates of the size panel learn from what this run measured: its saving
// and processing times join the recent runs' (see `TimeModel`), and the saving time
// against its estimate and the processing speed in MB per second are kept as the last
// run's factors. Only a run that saved a result of at least 1 MB teaches anything,
// and only finite, positive times: anything else would be divided by later.
void Engine::LearnSpeedFactors(const RunClock& clock, const RunOutcome& outcome)
{
    if (PreviewMode != 0 || AbortRequested || !outcome.saved || outcome.failed ||
        ResultMegabytes < 1)
        return;
    const std::int64_t saving = NowMs() - clock.step;
    const std::int64_t processing = clock.step - clock.start;
    if (saving <= 0 || processing <= 0)
        return;
    const double matchFactor = JpegSaveEstimate * 1000.0 / saving;
    const double speed = ResultMegabytes * 1000.0 / processing;
    if (!std::isfinite(matchFactor) || !std::isfinite(speed) || matchFactor <= 0 || speed <= 0)
        return;
    MemoryMatchFactor = float(matchFactor);
    ProcessSpeed = float(speed);
    const MosaicOptions options = host_.Options();
    ProcessTimes.Record(ResultMegabytes, processing / 1000.0 / RenderTimeFactor(options));
    // The last step of a split run saves its last part only; the earlier parts were
    // saved while the next ones were made.
    const int savedMegabytes = std::max(ResultMegabytes / std::max(PartCount, 1), 1);
    SaveTimes.Record(FormulaSaveTime(options, savedMegabytes).seconds, saving / 1000.0);
    IniFile settings(SettingsFile);
    if (!settings.WriteString("Settings", "MemoryMatchFactor", FormatFixed(matchFactor, 5, 4)) ||
        !settings.WriteString("Settings", "ProcessSpeed", FormatFixed(speed, 5, 4)) ||
        !settings.WriteString("Settings", "ProcessTimes", ProcessTimes.Text()) ||
        !settings.WriteString("Settings", "SaveTimes", SaveTimes.Text()))
        host_.Warning("Unable to write to " + SettingsFile);
}

// An aborted run or a preview has not made the result folder yet; its log still goes
// there.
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

void Engine::ReadSpeedFactors()
{
    const IniFile settings(SettingsFile);
    MemoryMatchFactor = SaneFactor(settings.ReadFloat("Settings", "MemoryMatchFactor", 1.0));
    ProcessSpeed = SaneFactor(settings.ReadFloat("Settings", "ProcessSpeed", 1.0));
    ProcessTimes = TimeModel::FromText(settings.ReadString("Settings", "ProcessTimes", ""));
    SaveTimes = TimeModel::FromText(settings.ReadString("Settings", "SaveTimes", ""));
}

void Engine::SaveRunLogBesideResult()
{
    if (!ResultFolder.empty())
        ForceDirectories(ResultFolder);
    if (const std::string error =
            runLogFiles_.Save(RunLog, FileInFolder(ResultFolder, LogBaseName + ".log"));
        !error.empty())
        host_.Warning(error);
}
