// SPDX-License-Identifier: GPL-3.0-or-later
// The post stage: anti-alias, re-blend and recolorize the finished result, step
// filters on a working copy of it with their 32 x 32 previews, the shadow offset
// steppers, and handing the result to the cell editor.
#include "Engine.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "ResultWindow.h"
#include "common/PictureFilters.h"
#include "run/RunLogFile.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kPreviewTileSide = 32;
// Cell editor widths by the edit window size combo's item; the height is 3/4 of it.
constexpr int kEditorWidths[] = {320, 640, 800, 1024, 1280, 1280};

// A post step control: its preview tile (engine member and image control) and the
// run log lines of its two directions.
struct PostFilter {
    Bitmap24 Engine::*preview;
    Control image;
    const char* downLine;
    const char* upLine;
};
const PostFilter kPostFilters[] = {
    {&Engine::LightenPreview, Control::PostLightenPreview, "Post-process: darken",
     "Post-process: lighten"},
    {&Engine::SaturationPreview, Control::PostSaturationPreview, "Post-process: de-saturate",
     "Post-process: saturate"},
    {&Engine::ContrastPreview, Control::PostContrastPreview, "Post-process: decrease contrast",
     "Post-process: increase contrast"},
    {&Engine::SharpenPreview, Control::PostSharpenPreview, "Post-process: Un-sharpen",
     "Post-process: sharpen"},
};

// One post step of `control` (one of the four post steppers) on `picture`. Returns the error of a
// sharpen that cannot run, else "".
std::string ApplyPostFilter(FilterStep control, bool up, const MosaicOptions& options,
                            Bitmap24& picture, ProgressGauge gauge)
{
    switch (control) {
    case FilterStep::PostLighten:
        if (up)
            Lighten(picture, options.postLightenStrength * 10, gauge);
        else
            Darken(picture, options.postLightenStrength * 10, gauge);
        break;
    case FilterStep::PostSaturation: {
        const int s = options.postSaturationStrength * 10;
        AdjustSaturation(picture, up ? 255 + s : 255 - s, gauge);
        break;
    }
    case FilterStep::PostContrast: {
        const int s = options.postContrastStrength * 10;
        AdjustContrast(picture, up ? s : -s, gauge);
        break;
    }
    case FilterStep::PostSharpen:
        if (up)
            return Sharpen(picture, picture, float(options.sharpenStrength / 10.0 + 1), gauge);
        BlurRepeat(picture, options.sharpenStrength);
        break;
    default:
        break;
    }
    return {};
}

} // namespace

void Engine::ResetPostPreviews()
{
    if (PausedForInput())
        return;
    for (const PostFilter& filter : kPostFilters) {
        this->*filter.preview = PostPreviewPicture;
        host_.ShowPicture(filter.image, this->*filter.preview);
    }
}

void Engine::TakePostResult(const Bitmap24& result, PartGeometry geometry, int dotsPerInch)
{
    if (PausedForInput())
        return;
    PostResult = result;
    postGeometry_ = std::move(geometry);
    postDotsPerInch_ = dotsPerInch;
    // A split run hands over its last part: the post stage works on that strip alone,
    // and its name says so wherever it is shown or saved.
    postName_ = ResultBaseName() + " (Post-Process Result" +
                (PartCount > 1 ? ", part " + std::to_string(PartCount) + " of " +
                                     std::to_string(PartCount)
                               : std::string()) +
                ")";
    postLogBaseName_ = LogBaseName;
    // The blurred copy the engine holds may be of another result's source.
    BlendBlurReady = false;
}

const std::string& Engine::PostLogBaseName() const
{
    return postLogBaseName_.empty() ? LogBaseName : postLogBaseName_;
}

// Post actions wait while a preview or a run is on, or while any other work (a blend)
// pauses for input.
bool Engine::PostStageBusy() const
{
    return PreviewMode != 0 || EngineBusy;
}

void Engine::PostEnhancement(PostAction action)
{
    if (PostStageBusy() || PostResult.IsEmpty())
        return;
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    switch (action) {
    case PostAction::AntiAlias:
        SmoothRect(PostResult, 0, 0, PostResult.Width(), PostResult.Height(), Gauge());
        break;
    case PostAction::Reblend:
    case PostAction::Recolorize: {
        host_.SetCheckBox(Control::Blend, true, "Blend");
        host_.SetGaugePosition(Control::BlendAmount, 75);
        // The source under the post result is drawn for each blend from what the post
        // stage holds, whatever other work did to the engine's own pictures meanwhile.
        Bitmap24 source(PostResult.Width(), PostResult.Height());
        postGeometry_.DrawSource(source);
        recolorizing_ = action == PostAction::Recolorize;
        BlendInWindow(source, PostResult, postGeometry_, false);
        recolorizing_ = false;
        break;
    }
    case PostAction::Refresh:
        break;
    }
    const MosaicOptions options = Options();
    ShowPostResult(options);
    const std::string path = FileInFolder(ResultFolder, postName_ + ".jpg");
    if (options.autosave) {
        const std::string error =
            path.empty() ? "No result folder is set: the post-process result was not saved."
                         : SaveJpeg(PostResult, path, ResultJpegQuality, {}, postDotsPerInch_);
        if (!error.empty())
            host_.Warning(error);
    }
    ResultFileName = path;
    if (action == PostAction::AntiAlias)
        RunLog.push_back("Post-process: anti-aliasing");
    else if (action == PostAction::Reblend)
        RunLog.push_back("Post-process: blending");
    SaveRunLogBesideResult(PostLogBaseName());
}

// The post result lies where it lies on the thumbnail of its whole result, which fills
// the thumbnail's picture area of the Creator page's result box: a part of a split
// print shows as the strip it is, at its own proportions.
void Engine::ShowPostResult(const MosaicOptions& options)
{
    Bitmap24 box(std::max(options.gridBoxWidth, 1), std::max(options.gridBoxHeight, 1),
                 kButtonFace);
    const ResultWindow& window = postGeometry_.window;
    const int whole = std::max(window.wholeWidth, 1);
    const auto boxX = [&](int x) { return int(std::int64_t{x} * PreviewBoxWidth / whole); };
    StretchDraw(box, {boxX(window.left), 0, boxX(window.left + window.width), PreviewBoxHeight},
                PostResult, PostResult.Bounds());
    host_.ShowPicture(Control::ResultThumbnail, box);
    HoldForViewer(PostResult, postName_);
}

void Engine::FiltersMouse(FilterStep control, int position)
{
    if (PausedForInput())
        return;
    if (control == FilterStep::PenThickness) {
        host_.SetLabel(Control::PenThicknessValue, std::to_string(position));
        return;
    }
    // The remembered position follows the control over its whole range, so that every
    // click is a step however many came before; it stops at the ends of that range
    // rather than wrapping round, which would turn the next "up" into a "down".
    int& remembered = StepPositions[std::size_t(control)];
    const bool up = position >= remembered;
    if (up && remembered < std::numeric_limits<int>::max())
        ++remembered;
    else if (!up && remembered > std::numeric_limits<int>::min())
        --remembered;

    const MosaicOptions options = Options();
    switch (control) {
    case FilterStep::PostLighten:
    case FilterStep::PostSaturation:
    case FilterStep::PostContrast:
    case FilterStep::PostSharpen:
        ApplyPostStep(control, up, options);
        break;
    case FilterStep::ShadowX:
    case FilterStep::ShadowY:
        StepShadowOffset(control, up);
        break;
    default:
        RecordPrefilterStep(control, up, options);
        break;
    }
}

void Engine::ApplyPostStep(FilterStep control, bool up, const MosaicOptions& options)
{
    if (PostStageBusy() || PostResult.IsEmpty())
        return;
    const PostFilter& filter = kPostFilters[std::size_t(control)];
    if (const std::string error = ApplyPostFilter(control, up, options, PostResult, Gauge());
        !error.empty()) {
        host_.Warning(error);
        return;
    }
    Bitmap24& preview = this->*filter.preview;
    Bitmap24 tile(kPreviewTileSide, kPreviewTileSide);
    CopyRect(tile, 0, 0, preview, preview.Bounds());
    ApplyPostFilter(control, up, options, tile, {});
    preview = std::move(tile);
    RunLog.push_back(up ? filter.upLine : filter.downLine);
    host_.ShowPicture(filter.image, preview);
    PostEnhancement(PostAction::Refresh);
    SaveRunLogBesideResult(PostLogBaseName());
}

// The shadow steppers: right and up are "up". The vertical label shows the offset
// negated, so that up reads as positive.
void Engine::StepShadowOffset(FilterStep control, bool up)
{
    if (control == FilterStep::ShadowX) {
        ShadowOffsetX += up ? 1 : -1;
        host_.SetLabel(Control::ShadowX, "Left/Right       " + std::to_string(ShadowOffsetX));
    } else {
        ShadowOffsetY += up ? -1 : 1;
        host_.SetLabel(Control::ShadowY, "Up/Down       " + std::to_string(-ShadowOffsetY));
    }
}

void Engine::ResetPostProcesses()
{
    if (PausedForInput())
        return;
    // A post result of another width belongs to no result of this size yet.
    if (PostResult.Width() == ResultBitmap.Width())
        PostResult = ResultBitmap;
    ResetPostPreviews();
    RunLog.push_back("Post-processes have reset");
    PostEnhancement(PostAction::Refresh);
    SaveRunLogBesideResult(PostLogBaseName());
}

void Engine::EditMosaic()
{
    if (PausedForInput())
        return;
    const int last = int(std::size(kEditorWidths)) - 1;
    const int width = kEditorWidths[std::clamp(Options().editWindowSizeIndex, 0, last)];
    host_.ShowCellEditor(ResultBitmap, width, TruncToInt(width * 0.75));
}
