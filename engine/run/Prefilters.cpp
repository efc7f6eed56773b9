// SPDX-License-Identifier: GPL-3.0-or-later
// The pre-filters: contrast, lighten/darken and saturation steps tried on a preview
// of the source, recorded as codes in `PrefilterSequence` and replayed on the whole
// source before it is used.
#include "Engine.h"

#include "common/PictureFilters.h"

namespace {

// A pre-filter step control: the codes it records and its run log lines.
struct PrefilterControl {
    std::uint8_t downCode, upCode;
    const char* downLine;
    const char* upLine;
};

// `PreLightenStep`, `PreSaturationStep` and `PreContrastStep`, in that order.
const PrefilterControl kPrefilterControls[] = {
    {254, 2, "Pre-process: darken", "Pre-process: lighten"},
    {253, 3, "Pre-process: de-saturate", "Pre-process: saturate"},
    {255, 1, "Pre-process: decrease contrast", "Pre-process: increase contrast"},
};

// Applies the step of `code` with the strength gauges as they stand; unknown codes do
// nothing.
void ApplyPrefilterCode(Bitmap24& picture, std::uint8_t code, const MosaicOptions& options,
                        ProgressGauge gauge)
{
    const int contrast = options.preContrastStrength * 10;
    const int light = options.preLightenStrength * 10;
    const int saturation = options.preSaturationStrength * 10;
    switch (code) {
    case 1:
        AdjustContrast(picture, contrast, gauge);
        break;
    case 255:
        AdjustContrast(picture, -contrast, gauge);
        break;
    case 2:
        Lighten(picture, light, gauge);
        break;
    case 254:
        Darken(picture, light, gauge);
        break;
    case 3:
        AdjustSaturation(picture, 255 + saturation, gauge);
        break;
    case 253:
        AdjustSaturation(picture, 255 - saturation, gauge);
        break;
    default:
        break;
    }
}

struct StrengthLabel {
    Control label;
    int MosaicOptions::*position;
};
const StrengthLabel kStrengthLabels[] = {
    {Control::PostSharpenValue, &MosaicOptions::sharpenStrength},
    {Control::PostContrastValue, &MosaicOptions::postContrastStrength},
    {Control::PostLightenValue, &MosaicOptions::postLightenStrength},
    {Control::PostSaturationValue, &MosaicOptions::postSaturationStrength},
    {Control::PreContrastValue, &MosaicOptions::preContrastStrength},
    {Control::PreLightenValue, &MosaicOptions::preLightenStrength},
    {Control::PreSaturationValue, &MosaicOptions::preSaturationStrength},
};

} // namespace

void Engine::PreProcesFiltering()
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    for (int i = 0; i < PrefilterCount && i < int(PrefilterSequence.size()); ++i)
        ApplyPrefilterCode(SourceBitmap, PrefilterSequence[std::size_t(i)], options, Gauge());
}

// The table holds 256 codes but the step count is kept below 256, so it never wraps
// round to 0 and silently drops every recorded step.
void Engine::RecordPrefilterStep(FilterStep control, bool up, const MosaicOptions& options)
{
    if (PrefilterCount >= EngineLimits::kPrefilterSteps) {
        host_.Warning("No more pre-filter steps can be recorded (255 at most). Reset the "
                      "pre-filters first.");
        return;
    }
    const PrefilterControl& step =
        kPrefilterControls[std::size_t(control) - std::size_t(FilterStep::PreLighten)];
    const std::uint8_t code = up ? step.upCode : step.downCode;
    ApplyPrefilterCode(PrefilterPreview, code, options, {});
    PrefilterSequence[std::size_t(PrefilterCount)] = code;
    RunLog.push_back(up ? step.upLine : step.downLine);
    host_.ShowPicture(Control::PrefilterPreview, PrefilterPreview);
    ++PrefilterCount;
}

void Engine::ResetPrefilters()
{
    if (PausedForInput())
        return;
    PrefilterCount = 0;
    PrefilterPreview = PrefilterOriginal;
    host_.ShowPicture(Control::PrefilterPreview, PrefilterPreview);
    AnalyseSource();
    CharacterizeLibrary();
}

void Engine::ShowFilterValues(StrengthGauge gauge)
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    host_.SetStatus(" Pre-filtering...");
    busy.PumpMessages();
    const StrengthLabel& shown = kStrengthLabels[std::size_t(gauge)];
    host_.SetLabel(shown.label, std::to_string(Options().*shown.position));
    host_.SetStatus(" Ready");
}
