// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/BuiltInPictures.h"

#include <QImage>
#include <QString>

// The pictures are compiled into a static library: registering them by name keeps the
// linker from dropping them.
static void RegisterPictures()
{
    // The static is initialised once, on the first lookup, and C++ makes that first initialisation
    // thread-safe.
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)registered;
}

static QImage ResourceImage(std::string_view name)
{
    RegisterPictures();
    // For example, "Eye" gives ":/pictures/Eye.bmp"; a missing resource yields a null QImage.
    const QString path = QStringLiteral(":/pictures/") +
                         QString::fromUtf8(name.data(), qsizetype(name.size())) + ".bmp";
    return QImage(path);
}

Bitmap24 LoadFromResource(std::string_view name)
{
    return Bitmap24::FromImage(ResourceImage(name));
}

bool LoadFromResource(Bitmap24& picture, int index)
{
    // Indexes 1..16 map to array slots 0..15, so index 16 loads "Eye32".
    if (index < 1 || index > int(ResourcePictureNames.size()))
        return false;
    Bitmap24 loaded = LoadFromResource(ResourcePictureNames[std::size_t(index - 1)]);
    if (loaded.IsEmpty())
        return false;
    picture = std::move(loaded);
    return true;
}

QPixmap GlyphPixmap(std::string_view name)
{
    // The conversion adds an alpha channel that can be cleared; a null image stays null and is
    // caught below.
    QImage glyph = ResourceImage(name).convertToFormat(QImage::Format_ARGB32);
    if (glyph.isNull())
        return {};
    const QRgb background = glyph.pixel(0, glyph.height() - 1);
    for (int y = 0; y < glyph.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x)
            if (row[x] == background)
                row[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(glyph);
}
