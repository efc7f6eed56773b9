// SPDX-License-Identifier: GPL-3.0-or-later
// The photo mixer: two pictures combined by a pattern of bars or rectangles, previewed
// from their thumbnails and mixed at full size into the result folder's "Photo-Mix.jpg".
#include "Engine.h"

#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "common/Thumbnail.h"
#include "modes/PhotoMixing.h"
#include "run/RunLogFile.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Mixes two pictures through a black-on-white pattern. Each file choice loads a picture and keeps
// a thumbnail of it, at most 151 pixels a side. From the second load on, it redraws the preview.
// DefineMixer turns the shape, division and ratio options into division counts, division sizes and
// a pattern over the left thumbnail, and MixPreview mixes the thumbnails with them. CreateMix
// reloads both files at full size and mixes them through MixFullSize, which reuses the counts and
// stretches the same pattern. MixFileRead, MixTypeChange, DefineMixer and MixPreview return at
// once while the engine is paused for input.
constexpr int kThumbnailSide = 151;
constexpr Rgb8 kBlack{0, 0, 0};
enum MixShape { kVerticalBars = 0, kHorizontalBars = 1, kRectangles = 2 };
enum MixType { kReplace = 0, kStretch = 1 };

bool IsLeft(MixSender sender)
{
    return sender == MixSender::LeftButton || sender == MixSender::LeftList;
}

bool IsButton(MixSender sender)
{
    return sender == MixSender::LeftButton || sender == MixSender::RightButton;
}

// Loads a mixer picture; the error for the user, empty on success.
std::string LoadMixPicture(const std::string& file, Bitmap24& picture)
{
    if (file.empty())
        return "Choose a left and a right picture for the mix.";
    if (!FileExists(file))
        return "The picture " + file + " does not exist.";
    const PictureLoad load = LoadAnyFile(file, picture);
    if (load.status == PictureLoad::Status::NotAPicture)
        return "The file " + file + " is not a picture.";
    if (!load.Loaded())
        return load.error;
    if (picture.IsEmpty())
        return "The picture " + file + " has no pixels.";
    return {};
}

// The picture fitted into 151 x 151 with its proportions kept, at least one pixel a side.
Bitmap24 MixThumbnail(const Bitmap24& picture)
{
    const FittedSize fitted =
        FitIntoBox(picture.Width(), picture.Height(), kThumbnailSide, kThumbnailSide);
    Bitmap24 thumbnail(std::max(fitted.width, 1), std::max(fitted.height, 1));
    StretchDraw(thumbnail, picture);
    return thumbnail;
}

// Pixels of one of `divisions` divisions over `side` pixels: the divisions are spaced so
// that the first and the last one touch the edges. One division (or none) takes it all.
int DivisionSize(int side, int divisions)
{
    // Example: 151 pixels in 5 divisions gives 151 / 4 = 37 pixels, and a count of 0 or 1 gives
    // all 151.
    return divisions > 1 ? side / (divisions - 1) : side;
}

// Black divisions on white: for every `step`-th column i of divisions, every second
// division down, moved one down in odd columns.
Bitmap24 DrawPattern(int width, int height, int nx, int ny, int wx, int wy, int step)
{
    Bitmap24 pattern(width, height);
    // Bars step two columns, so every other bar is black. Rectangles step one, and the odd-column
    // shift makes a checkerboard. Both loops include nx and ny, so an axis with 0 divisions is
    // covered by one division.
    for (int i = 0; i <= nx; i += step)
        for (int j = 0; j <= ny; j += 2) {
            const int top = (i % 2 == 0 ? j : j + 1) * wy;
            FillRect(pattern, {i * wx, top, (i + 1) * wx, top + wy}, kBlack);
        }
    return pattern;
}

// `picture` stretched into a box of the view's size, filling its width or its height
// by the picture's proportions.
Bitmap24 FitIntoView(const Bitmap24& picture, int width, int height)
{
    Bitmap24 view(std::max(width, 1), std::max(height, 1), kButtonFace);
    // Example: a 400 x 200 picture in a 300 x 300 view has ratio 2, so it fills the width at 300 x
    // 150 from the top left, and the rest stays button face.
    const double ratio = double(picture.Width()) / picture.Height();
    const PixelRect area = ratio < 1.0 ? PixelRect{0, 0, TruncToInt(height * ratio), height}
                                       : PixelRect{0, 0, width, TruncToInt(width / ratio)};
    StretchDraw(view, area, picture, picture.Bounds());
    return view;
}

} // namespace

void Engine::MixFileRead(MixSender sender)
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    const bool left = IsLeft(sender);
    // A list sender reuses the file already named in the options. A button opens a dialog on the
    // source folder instead, and cancelling it changes nothing.
    std::string file = left ? options.mixLeftFile : options.mixRightFile;
    if (IsButton(sender)) {
        const std::optional<std::string> chosen = host_.ChoosePictureFile(options.sourceFolder);
        if (!chosen)
            return;
        file = *chosen;
    }
    if (!FileExists(file))
        return;
    Bitmap24 picture;
    if (const std::string error = LoadMixPicture(file, picture); !error.empty()) {
        host_.Warning(error);
        return;
    }
    (left ? MixLeftThumbnail : MixRightThumbnail) = MixThumbnail(picture);
    host_.ShowPicture(left ? Control::MixLeftThumbnail : Control::MixRightThumbnail,
                      left ? MixLeftThumbnail : MixRightThumbnail);
    host_.SetLabel(left ? Control::MixLeftSize : Control::MixRightSize, PixelSizeText(picture));
    if (IsButton(sender)) {
        // A file chosen by button is added to both lists, so either side can pick it later.
        host_.AddComboItem(Control::MixLeftFile, file);
        host_.AddComboItem(Control::MixRightFile, file);
        // Adding selects the new item in both lists; the other side keeps its picture.
        if (left)
            host_.SetComboIndex(Control::MixRightFile, options.mixRightIndex);
        else
            host_.SetComboIndex(Control::MixLeftFile, options.mixLeftIndex);
    }
    // This counts successful loads, not sides. The preview starts with the second load, and
    // CreateMix needs the same count.
    ++MixPicturesLoaded;
    if (MixPicturesLoaded >= 2)
        MixPreview();
    host_.SetVisible(Control::MixSizeWarning, host_.LabelText(Control::MixLeftSize) !=
                                                  host_.LabelText(Control::MixRightSize));
}

void Engine::MixTypeChange()
{
    if (PausedForInput())
        return;
    MixPreview();
}

void Engine::DefineMixer()
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    const int n = options.mixDivisions, a = options.mixRatio;
    int nx = 0, ny = 0, step = 2;
    if (options.mixShape == kVerticalBars) {
        nx = n;
    } else if (options.mixShape == kHorizontalBars) {
        ny = n;
    } else if (options.mixShape == kRectangles) {
        step = 1;
        nx = n;
        // Examples for n = 4: a = 0 gives 4 x 4, a = 3 gives 4 across and 12 down, and a = -3
        // gives 12 across and 4 down. Bars leave the other axis at 0 divisions.
        if (a == 0) {
            ny = nx;
        } else if (a < 0) {
            ny = n;
            nx = std::abs(ny * a);
        } else {
            ny = nx * a;
        }
    }
    const int width = MixLeftThumbnail.Width(), height = MixLeftThumbnail.Height();
    int wx = DivisionSize(width, nx), wy = DivisionSize(height, ny);
    // A division gains one pixel when the divisions cover less than the side minus half a
    // division. Example: an axis with 0 divisions gets 151, and 0 < 151 - 75 makes it 152. Five
    // divisions of 37 reach 185, so they stay at 37.
    if (nx * wx < TruncToInt(width - wx / 2.0))
        ++wx;
    if (ny * wy < TruncToInt(height - wy / 2.0))
        ++wy;
    MixDivisionsAcross = nx;
    MixDivisionsDown = ny;
    MixDivisionWidth = wx;
    MixDivisionHeight = wy;
    MixPattern = DrawPattern(width, height, nx, ny, wx, wy, step);
}

void Engine::MixPreview()
{
    if (PausedForInput())
        return;
    DefineMixer();
    MosaicOptions options = Options();
    const Bitmap24& left = MixLeftThumbnail;
    Bitmap24 right(left.Width(), left.Height());
    // The right thumbnail goes into a bitmap of the left one's size, so differently proportioned
    // pictures are cropped or left partly unfilled.
    CopyRect(right, 0, 0, MixRightThumbnail, MixRightThumbnail.Bounds());
    // Rectangles have no stretch mix, so the type goes back to Replace both on screen and in this
    // local copy.
    if (options.mixShape == kRectangles && options.mixType != kReplace) {
        host_.SetRadioGroupIndex(Control::MixType, kReplace);
        options.mixType = kReplace;
    }
    if (options.mixType == kReplace) {
        host_.ShowPicture(Control::MixPreview, ReplaceMix(left, right, MixPattern));
        return;
    }
    const int pw = options.mixPreviewWidth, ph = options.mixPreviewHeight;
    Bitmap24 preview(std::max(pw, 1), std::max(ph, 1), kButtonFace);
    // A vertical stretch mix is about twice as wide as high, so it fills the width and the top
    // half. A horizontal one fills the height and the middle half of the width.
    if (options.mixShape == kVerticalBars) {
        const Bitmap24 mix = StretchMix(left, right, true, MixDivisionsAcross, MixDivisionWidth);
        StretchDraw(preview, {0, 0, pw, ph / 2}, mix, mix.Bounds());
    } else if (options.mixShape == kHorizontalBars) {
        const Bitmap24 mix = StretchMix(left, right, false, MixDivisionsDown, MixDivisionHeight);
        StretchDraw(preview, {pw / 4, 0, 3 * pw / 4, ph}, mix, mix.Bounds());
    }
    host_.ShowPicture(Control::MixPreview, preview);
}

void Engine::CreateMix()
{
    if (MixPicturesLoaded < 2 || AbortRequested)
        return;
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    // The options as the mix was asked for, before its pause lets anything change them.
    const MosaicOptions options = Options();
    host_.SetStatus(" Creating Photo-Mix...");
    PumpMessages();
    Bitmap24 left, right;
    // The right file loads only if the left one did, so the first error is the one shown.
    std::string error = LoadMixPicture(options.mixLeftFile, left);
    if (error.empty())
        error = LoadMixPicture(options.mixRightFile, right);
    const Bitmap24 mix = error.empty() ? MixFullSize(options, left, right) : Bitmap24();
    // An empty mix after two good loads is reported as too large, as StretchMix returns empty past
    // the picture limits.
    if (error.empty() && mix.IsEmpty())
        error = "The two pictures are too large to be mixed.";
    if (error.empty()) {
        host_.ShowPicture(Control::MixResult,
                          FitIntoView(mix, options.mixResultWidth, options.mixResultHeight));
        // The mix is shown before saving, so it stays visible even when the save fails.
        error = SaveMix(mix, options.jpgQuality);
    }
    if (!error.empty())
        host_.Warning(error);
    Gauge().Clear();
    host_.SetStatus(" Ready");
}

Bitmap24 Engine::MixFullSize(const MosaicOptions& options, const Bitmap24& left,
                             const Bitmap24& right)
{
    // The counts come from the last DefineMixer on the thumbnails, and only the sizes are
    // recomputed here, without the extra pixel. Example: a left picture 1000 pixels wide in 5
    // divisions gives 250.
    MixDivisionWidth = DivisionSize(left.Width(), MixDivisionsAcross);
    MixDivisionHeight = DivisionSize(left.Height(), MixDivisionsDown);
    if (options.mixType == kReplace || options.mixShape == kRectangles) {
        // The thumbnail pattern is stretched to the left picture's size, so the full mix keeps the
        // preview's layout.
        Bitmap24 pattern(left.Width(), left.Height());
        StretchDraw(pattern, MixPattern);
        return ReplaceMix(left, right, pattern, Gauge());
    }
    if (options.mixShape == kVerticalBars)
        return StretchMix(left, right, true, MixDivisionsAcross, MixDivisionWidth, Gauge());
    return StretchMix(left, right, false, MixDivisionsDown, MixDivisionHeight, Gauge());
}

std::string Engine::SaveMix(const Bitmap24& mix, int quality)
{
    // The message is returned, not shown, so CreateMix warns with it like any other error.
    if (ResultFolder.empty())
        return "The Photo-Mix was not saved: no result folder is set.";
    ForceDirectories(ResultFolder);
    return SaveJpeg(mix, FileInFolder(ResultFolder, "Photo-Mix.jpg"), quality);
}
