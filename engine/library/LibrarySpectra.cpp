// SPDX-License-Identifier: GPL-3.0-or-later
// The hue spectra of the source cells and of the library, side by side, and how much
// of the source's colours the library covers.
#include "Engine.h"

#include "NumberText.h"
#include "common/ColourConversions.h"

#include <cmath>

namespace {

constexpr int kSpectrumWidth = 360;
constexpr int kSpectrumHeight = 154;
constexpr int kDotRadius = 4;
const Rgb8 kSpectrumBackground{0xFF, 0xFB, 0xF0};

// The background inside a one-pixel black frame.
Bitmap24 BlankSpectrum()
{
    Bitmap24 spectrum(kSpectrumWidth, kSpectrumHeight);
    DrawRectangle(spectrum, spectrum.Bounds(), Pen{}, kSpectrumBackground);
    return spectrum;
}

// One dot per colour: across by hue, down by saturation within three bands of value
// (bright at the top). Greys have no hue and sit at the left edge.
void DrawSpectrumDot(Bitmap24& spectrum, int r, int g, int b)
{
    const Hsv hsv = RGBToHSV(r, g, b);
    const int x = std::isnan(hsv.h) ? 0 : TruncToInt(hsv.h);
    const double band = hsv.v >= 0.7 ? 52 : hsv.v >= 0.4 ? 104 : 156;
    const int y = TruncToInt(band - hsv.s * 100.0 / 2);
    const Rgb8 colour{std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
    DrawEllipse(spectrum, {x - kDotRadius, y - kDotRadius, x + kDotRadius, y + kDotRadius},
                Pen{colour, 1}, colour);
}

// Percentage of the source spectrum's dots whose pixels the library spectrum covers
// too. The frame's right column and bottom row lie inside the counted area, so the
// total is never zero.
double Coverage(const Bitmap24& source, const Bitmap24& library)
{
    int total = 0, covered = 0;
    for (int y = 2; y <= kSpectrumHeight - 1; ++y)
        for (int x = 2; x <= kSpectrumWidth - 1; ++x)
            if (source.Pixel(x, y) != kSpectrumBackground) {
                ++total;
                if (library.Pixel(x, y) != kSpectrumBackground)
                    ++covered;
            }
    return covered * 100.0 / total;
}

} // namespace

void Engine::CharacterizeLibrary()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    host_.SetStatus(" Generating color spectra...");
    if (PrefilterCount > 0)
        AnalyseSource();
    PumpMessages();

    Bitmap24 source = BlankSpectrum();
    const int cells = CellsAcross * CellsDown;
    for (int k = 1; k <= cells; ++k)
        DrawSpectrumDot(source, CellMeanR[std::size_t(k)], CellMeanG[std::size_t(k)],
                        CellMeanB[std::size_t(k)]);
    host_.ShowPicture(Control::ProfileSource, source);

    // Pictures that could not be read carry a made-up grey and are never used.
    Bitmap24 library = BlankSpectrum();
    const auto& planes = LibraryColorPlanes;
    for (int i = 1; i <= LibraryCount; ++i)
        if (!PictureMissing[std::size_t(i)])
            DrawSpectrumDot(library, TruncToInt(planes.red[std::size_t(i)]),
                            TruncToInt(planes.green[std::size_t(i)]),
                            TruncToInt(planes.blue[std::size_t(i)]));
    host_.ShowPicture(Control::ProfileLibrary, library);

    host_.SetLabel(Control::ProfileCoverage, FormatFixed(Coverage(source, library), 2, 0) + "%");
    host_.SetStatus(" Ready");
}
