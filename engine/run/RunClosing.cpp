// SPDX-License-Identifier: GPL-3.0-or-later
// The end of every run, finished, aborted or failed: sizes restored, statistics, the
// learned speed factors, the match indicator and the run log file.
#include "Engine.h"
#include "run/RunTime.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "run/RunLogFile.h"

#include <algorithm>
#include <cmath>

namespace {

// The last line of a run cut short (`how`: "cancelled", "failed"): what it left on disk.
// Files that are not a whole print are removed with the run; `kept` names those of a
// print that was saved whole before the cut and took its names (else empty).
std::string CutShortLine(const char* how, bool saved, const std::vector<std::string>& kept)
{
    std::string line = std::string("------------ Mosaic creation ") + how + ": ";
    if (!saved)
        return line + "no result file was written ------------";
    if (kept.empty())
        return line + "its unfinished result files were removed ------------";
    line += "kept ";
    for (std::size_t i = 0; i < kept.size(); ++i)
        line += (i > 0 ? ", " : "") + kept[i];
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
    const bool aborted = AbortRequested;
    // The statistics describe a finished grid only.
    const bool finished = !aborted && !outcome.failed;
    if (finished)
        Statistics();
    LearnSpeedFactors(clock, outcome);
    host_.SetLabel(Control::CreateCaption, "Create !");
    host_.SetGlyph(Control::Create, "Create");

    const double cells = std::max(1.0, double(CellsAcross) * CellsDown);
    const double matchIndicator =
        100 * (2 - 2 / (1 + std::exp(-outcome.matchTotal / (50 * cells))));
    if (finished) {
        RunLog.push_back("Library match indicator: " + std::to_string(TruncToInt(matchIndicator)) +
                         "%");
        RunLog.push_back("Library color match estimation: " +
                         host_.LabelText(Control::ProfileCoverage));
    }
    RunLog.push_back((aborted ? "Quorvex cancelled: " : "Quorvex finished: ") + ClockText());
    const double total = (Milliseconds() - clock.start) / 1000.0;
    RunLog.push_back("Total processing time " + FormatFixed(total, 5, 2) + " seconds");
    RunLog.push_back(finished  ? "------------ End of mosaic creation ------------"
                     : CutShortLine(aborted ? "cancelled" : "failed", outcome.saved,
                                    outcome.committed ? outcome.files
                                                      : std::vector<std::string>()));
    host_.SetLabel(Control::RenderTime, "Render time: " + FormatFixed(total, 3, 2) + " sec");
    RunStartTime.reset();
    // A preview is no run of the user's: it leaves no log file.
    if (PreviewMode == 0)
        SaveRunLogBesideResult(LogBaseName);

    host_.SetStatus(aborted ? " Aborted by user" : " Ready");
    host_.SetTitle(ApplicationTitle);
    host_.SetLabelColour(Control::Gauge, EngineHost::TextColour::ButtonFace);
    AbortRequested = false;
}

// An aborted run or a preview has not made the result folder yet; its log still goes
// there.
void Engine::SaveRunLogBesideResult(const std::string& baseName)
{
    if (!ResultFolder.empty())
        ForceDirectories(ResultFolder);
    if (const std::string error =
            runLogFiles_.Save(RunLog, FileInFolder(ResultFolder, baseName + ".log"));
        !error.empty())
        host_.Warning(error);
}
