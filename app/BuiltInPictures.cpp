// SPDX-License-Identifier: GPL-3.0-or-later
#include "BuiltInPictures.h"

#include <QImage>
#include <QString>

// The pictures are compiled into a static library: registering them by name keeps the
// linker from dropping them.
static void RegisterPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)registered;
}

Bitmap24 LoadFromResource(std::string_view name)
{
    RegisterPictures();
    const QString path = QStringLiteral(":/pictures/") +
                         QString::fromUtf8(name.data(), qsizetype(name.size())) + ".bmp";
    return Bitmap24::FromImage(QImage(path));
}

bool LoadFromResource(Bitmap24& picture, int index)
{
    if (index < 1 || index > int(ResourcePictureNames.size()))
        return false;
    Bitmap24 loaded = LoadFromResource(ResourcePictureNames[std::size_t(index - 1)]);
    if (loaded.IsEmpty())
        return false;
    picture = std::move(loaded);
    return true;
}
