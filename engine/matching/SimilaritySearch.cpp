// SPDX-License-Identifier: GPL-3.0-or-later
// The similarity search: the library ranked by colour likeness to one of its pictures,
// the best shown as a sheet of tiles, for the "Match Probe" button and the cell editor.
#include "Engine.h"

#include "FileSystem.h"
#include "PictureFile.h"
#include "Random.h"
#include "common/PictureFilters.h"
#include "library/LibraryOrder.h"
#include "matching/PatchSampling.h"
#include "matching/QueryCells.h"

#include <algorithm>

namespace {

constexpr int kTargetSide = 24;
constexpr int kGlyphSide = 48;
constexpr int kTileSide = 50;
constexpr int kMaskThreshold = 150;
constexpr int kBlurAmount = 10;

/// Where a caller's tiles go and how they are laid out.
struct SheetLayout {
    int columns = 0, rows = 0;
    Control control;
};
constexpr SheetLayout kProbeSheet{7, 5, Control::ResultThumbnail};
// The candidate strip of the cell editor's replacement window (`ReplacementSheet`).
constexpr SheetLayout kEditorSheet{4, 8, Control::ReplacementSheet};

// A tile with no picture: the button face inside a one-pixel black frame.
Bitmap24 TileBackground()
{
    Bitmap24 background(kTileSide, kTileSide, kButtonFace);
    DrawRectangle(background, background.Bounds(), Pen{}, kButtonFace);
    return background;
}

// `picture` at tile size, showing where `mask` is white and `background` where it is
// black; an empty mask shows the picture whole.
Bitmap24 MaskedTile(const Bitmap24& picture, const Bitmap24& mask, const Bitmap24& background)
{
    Bitmap24 tile(kTileSide, kTileSide);
    StretchDraw(tile, picture);
    if (mask.IsEmpty())
        return tile;
    for (int y = 0; y < kTileSide; ++y) {
        std::uint8_t* to = tile.ScanLine(y);
        const std::uint8_t* under = background.ScanLine(y);
        const std::uint8_t* alpha = mask.ScanLine(y);
        for (int x = 0; x < kTileSide; ++x) {
            const int a = int(alpha[3 * x + 1] * 100 / 255.0);
            for (int ch = 0; ch < 3; ++ch) {
                std::uint8_t& c = to[3 * x + ch];
                c = std::uint8_t((c * a + under[3 * x + ch] * (100 - a)) / 100);
            }
        }
    }
    return tile;
}

// The file name under a tile: without its folder and its last four characters.
std::string TileCaption(const std::string& path)
{
    const std::string name = ExtractFileName(path);
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

Rgb8 Inverse(const PatchColour& colour)
{
    return {std::uint8_t(255 - colour.r), std::uint8_t(255 - colour.g),
            std::uint8_t(255 - colour.b)};
}

} // namespace

void Engine::SearchSimilar(SimilarityCaller caller, int editorPicture)
{
    // The search fills the candidate tables and may analyse the library; whatever
    // stopped or refused it leaves no abort behind for the next run.
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    AbortRequested = false;
    RankSimilar(caller, editorPicture);
    AbortRequested = false;
}

void Engine::RankSimilar(SimilarityCaller caller, int editorPicture)
{
    const int n = LibrarySize();
    if (n == 0) {
        RefuseUnusableLibrary();
        return;
    }
    const MosaicOptions options = Options();
    const int target = caller == SimilarityCaller::Probe ? Random(n - 2) + 1 : editorPicture;
    Bitmap24 picture;
    if (target < 0 || target > n || !FileExists(CellFileNames[std::size_t(target)]) ||
        !LoadAnyFile(CellFileNames[std::size_t(target)], picture).Loaded() || picture.IsEmpty()) {
        host_.Warning(
            "Color checked processed with errors (file not found).\r\nPlease check your ini file");
        return;
    }
    Bitmap24 targetCell(kTargetSide, kTargetSide);
    StretchDraw(targetCell, picture);
    if (options.blurForAnalysis)
        BlurRepeat(targetCell, kBlurAmount);
    Bitmap24 glyph(kGlyphSide, kGlyphSide);
    StretchDraw(glyph, picture);
    host_.ShowPicture(Control::MatchProbe, glyph);

    // The analysis brings the missing-picture flags up to date before they are trusted.
    AnalyseLibrary();
    if (AbortRequested || RefuseUnusableLibrary())
        return;
    const Bitmap24 mask = LoadAlphaMask(options, kTargetSide, kTargetSide);
    host_.SetStatus(" Searching similars...");
    PumpMessages();
    const PatchColour colour = MaskedMeanColour(targetCell, mask, 1, 1, kMaskThreshold);
    const ColourScoring scoring = options.pixelComparison   ? ColourScoring::ChannelBalance
                                  : options.colorImpression ? ColourScoring::ColourImpression
                                                            : ColourScoring::AverageColours;
    // Only the tiles' candidates are put in order.
    const SheetLayout layout = caller == SimilarityCaller::Probe ? kProbeSheet : kEditorSheet;
    CellCandidates ranked;
    RankColourCandidates(colour, CandidateWindow(int(colour.r), options.quality), scoring,
                         [&](int, bool) { return layout.columns * layout.rows; }, ranked);
    CandidateScores[0] = 0;
    CandidateIndices[0] = 0;
    for (std::size_t i = 0; i < ranked.ranked.size(); ++i) {
        CandidateScores[i + 1] = RankScore(ranked.ranked[i]);
        CandidateIndices[i + 1] = RankPosition(ranked.ranked[i]);
    }
    const int c = ranked.count;
    DrawTileSheet(caller, c, colour, options);
}

void Engine::DrawTileSheet(SimilarityCaller caller, int count, const PatchColour& target,
                           const MosaicOptions& options)
{
    const bool probe = caller == SimilarityCaller::Probe;
    const SheetLayout layout = probe ? kProbeSheet : kEditorSheet;
    const int tiles = layout.columns * layout.rows;
    // The probe's sheet fills the main window's preview, at least the size of the sheet.
    Bitmap24 sheet =
        probe ? Bitmap24(std::max(options.gridBoxWidth, layout.columns * kTileSide),
                         std::max(options.gridBoxHeight, layout.rows * kTileSide), kButtonFace)
              : Bitmap24(layout.columns * kTileSide, layout.rows * kTileSide, kButtonFace);
    const FontSpec font{"Arial", 7, false, false, probe ? Rgb8{0, 0, 0} : Inverse(target)};
    const Bitmap24 mask = LoadAlphaMask(options, kTileSide, kTileSide);
    const Bitmap24 background = TileBackground();

    // The editor picks replacements from these entries: none past the candidates.
    for (int t = count + 1; t <= std::min(tiles, EngineLimits::kLibraryPictures); ++t)
        CandidateIndices[std::size_t(t)] = 0;
    Bitmap24 picture;
    for (int t = 1; t <= tiles; ++t) {
        const int x = (t - 1) % layout.columns * kTileSide;
        const int y = (t - 1) / layout.columns * kTileSide;
        if (t <= count) {
            const std::string& path = CellFileNames[std::size_t(CandidateIndices[std::size_t(t)])];
            const bool loaded = LoadAnyFile(path, picture).Loaded() && !picture.IsEmpty();
            const Bitmap24 tile = loaded ? MaskedTile(picture, mask, background) : background;
            CopyRect(sheet, x, y, tile, tile.Bounds());
            DrawText(sheet, x + 5, y + 5, std::to_string(t), font);
            DrawText(sheet, x + 5, y + kTileSide - 16, TileCaption(path), font);
        } else {
            CopyRect(sheet, x, y, background, background.Bounds());
        }
        if (t % 10 == 0)
            Gauge().Set(t, tiles);
        PumpMessages();
    }
    Gauge().Clear();
    host_.ShowPicture(layout.control, sheet);
    host_.SetStatus(" Ready");
}
