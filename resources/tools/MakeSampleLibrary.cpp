// SPDX-License-Identifier: GPL-3.0-or-later
// quorvex-make-library <picture folder> <list file> <source picture> <stamps> <photos>
//
// Makes a sample library from freely licensed pictures: every file named in <stamps>
// (pictures with transparency, one path per line) is drawn onto a coloured background,
// and square tiles are cut from every photo named in <photos>. The square JPEG
// pictures go into <picture folder>, their paths into the library list file (one per
// line, CR LF), and the first photo, scaled down, becomes <source picture>.

#include "Bitmap24.h"
#include "PictureFile.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Side of every library picture, both stamps and tiles.
constexpr int kPictureSide = 128;
constexpr int kJpegQuality = 85;
constexpr std::size_t kMostStamps = 320;
constexpr std::size_t kMostTiles = 320;
// The tile side is one third of the photo's shorter side.
constexpr int kTilesAcrossShortSide = 3;
// Caps the longer side of the source picture; smaller photos are not enlarged.
constexpr int kSourceLongSide = 1024;

// Backgrounds spread around the colour wheel and over light and dark, so the library
// offers every mean colour a mosaic cell may ask for.
constexpr std::array<Rgb8, 12> kBackgrounds{{
    {230, 60, 50},
    {250, 160, 40},
    {250, 230, 80},
    {120, 200, 70},
    {40, 140, 80},
    {60, 200, 200},
    {50, 110, 210},
    {30, 40, 120},
    {140, 70, 190},
    {230, 120, 190},
    {30, 30, 30},
    {235, 235, 235},
}};

// Empty lines are dropped; a file that cannot be opened gives an empty list.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Every n-th entry, so that a long list is thinned evenly to at most `most` entries.
std::vector<std::string> Spread(const std::vector<std::string>& entries, std::size_t most)
{
    // The step is rounded up, so picking every step-th entry never gives more than `most`.
    // Example: 1000 entries and most = 320 give step 4 and 250 entries; 100 entries give step 1
    // and all are kept.
    const std::size_t step = std::max<std::size_t>(1, (entries.size() + most - 1) / most);
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < entries.size() && chosen.size() < most; i += step)
        chosen.push_back(entries[i]);
    return chosen;
}

Bitmap24 Scaled(const QImage& image, int width, int height)
{
    // Stretches to exactly width x height; callers pass square crops or sizes in the photo's own
    // proportions.
    return Bitmap24::FromImage(
        image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

Bitmap24 StampOnBackground(const QImage& stamp, Rgb8 background)
{
    QImage picture(kPictureSide, kPictureSide, QImage::Format_RGB888);
    picture.fill(QColor(background.r, background.g, background.b));
    // The stamp is fitted inside 7/8 of the side (112 of 128 pixels), keeping its proportions, and
    // centred, leaving a margin of background.
    const QImage fitted = stamp.scaled(kPictureSide * 7 / 8, kPictureSide * 7 / 8,
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&picture);
    painter.drawImage((kPictureSide - fitted.width()) / 2, (kPictureSide - fitted.height()) / 2,
                      fitted);
    painter.end();
    return Bitmap24::FromImage(picture);
}

// Saves pictures into the folder and keeps the paths of those that saved. Numbers come from the
// count of saved paths, so a failed save hands its number to the next picture.
class LibraryWriter {
  public:
    explicit LibraryWriter(std::string folder) : folder_(std::move(folder)) {}

    void Add(const Bitmap24& picture, const char* kind)
    {
        char name[32];
        // One counter is shared by both kinds. Example: after 250 stamps, the first tile is
        // "tile_0251.jpg".
        std::snprintf(name, sizeof name, "%s_%04zu.jpg", kind, paths_.size() + 1);
        const std::string path = folder_ + "/" + name;
        if (const std::string error = SaveJpeg(picture, path, kJpegQuality); !error.empty())
            std::cerr << error << "\n";
        else
            paths_.push_back(path);
    }

    // Returns false when the list file cannot be opened or written.
    bool WriteList(const std::string& listFile) const
    {
        std::ofstream file(listFile, std::ios::binary | std::ios::trunc);
        for (const std::string& path : paths_)
            file << path << "\r\n";
        file.close();
        return bool(file);
    }

    std::size_t Count() const { return paths_.size(); }

  private:
    std::string folder_;
    std::vector<std::string> paths_;
};

void AddStamps(LibraryWriter& library, const std::vector<std::string>& stamps)
{
    // `n` counts only the stamps that were drawn, so the backgrounds cycle through the readable
    // stamps.
    std::size_t n = 0;
    for (const std::string& path : Spread(stamps, kMostStamps)) {
        const QImage stamp(QString::fromStdString(path));
        if (stamp.isNull()) {
            std::cerr << "Skipped " << path << ": not a readable picture\n";
            continue;
        }
        library.Add(StampOnBackground(stamp, kBackgrounds[n++ % kBackgrounds.size()]), "stamp");
    }
}

std::vector<Bitmap24> TilesOf(Bitmap24& photo)
{
    // Example: a 1200 x 900 photo gives side 300 and a grid of 4 by 3, so 12 tiles; strips left
    // over at the right and bottom edges are dropped. A shorter side under 48 pixels gives no
    // tiles.
    const int side = std::min(photo.Width(), photo.Height()) / kTilesAcrossShortSide;
    std::vector<Bitmap24> tiles;
    if (side < 16)
        return tiles;
    const QImage image = photo.WrapAsImage();
    for (int y = 0; y + side <= photo.Height(); y += side)
        for (int x = 0; x + side <= photo.Width(); x += side)
            tiles.push_back(Scaled(image.copy(x, y, side, side), kPictureSide, kPictureSide));
    return tiles;
}

void AddTiles(LibraryWriter& library, const std::vector<std::string>& photos)
{
    // Example: 8 photos give 40 tiles each. The inner max keeps an empty list from dividing by
    // zero. With more than 320 photos each still gets 1, so the total can pass kMostTiles.
    const std::size_t perPhoto =
        std::max<std::size_t>(1, kMostTiles / std::max<std::size_t>(1, photos.size()));
    for (const std::string& path : photos) {
        Bitmap24 photo;
        if (const PictureLoad load = LoadAnyFile(path, photo); !load.Loaded()) {
            std::cerr << "Skipped " << path << ": " << load.error << "\n";
            continue;
        }
        const std::vector<Bitmap24> tiles = TilesOf(photo);
        // The step is rounded down. Example: 12 tiles and perPhoto 5 give step 2, so 6 tiles are
        // added. With fewer tiles than perPhoto, all are added.
        const std::size_t step = std::max<std::size_t>(1, tiles.size() / perPhoto);
        for (std::size_t i = 0; i < tiles.size(); i += step)
            library.Add(tiles[i], "tile");
    }
}

// Uses the first photo that loads; returns false when none loads or the save fails.
bool WriteSourcePicture(const std::vector<std::string>& photos, const std::string& target)
{
    for (const std::string& path : photos) {
        Bitmap24 photo;
        if (!LoadAnyFile(path, photo).Loaded())
            continue;
        // Example: 4000 x 3000 gives scale 0.256 and a 1024 x 768 picture; an 800 x 600 photo
        // keeps its size.
        const double scale =
            std::min(1.0, double(kSourceLongSide) / std::max(photo.Width(), photo.Height()));
        const Bitmap24 source = Scaled(photo.WrapAsImage(), std::max(1, int(photo.Width() * scale)),
                                       std::max(1, int(photo.Height() * scale)));
        return SaveJpeg(source, target, 90).empty();
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::cerr << "usage: quorvex-make-library <picture folder> <list file> <source picture> "
                     "<stamps list> <photos list>\n";
        return 2;
    }
    // The photo list is read once and used for both the tiles and the source picture.
    const std::vector<std::string> photos = ReadLines(argv[5]);
    LibraryWriter library(argv[1]);
    AddStamps(library, ReadLines(argv[4]));
    AddTiles(library, photos);
    // The list file is written only when at least one picture was saved. Failing here ends with
    // code 1, while a missing source picture below is only reported.
    if (library.Count() == 0 || !library.WriteList(argv[2])) {
        std::cerr << "No sample library was made\n";
        return 1;
    }
    if (!WriteSourcePicture(photos, argv[3]))
        std::cerr << "No sample source picture was made\n";
    std::cout << library.Count() << " pictures in the sample library\n";
    return 0;
}
