// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterStyleThemes.h"

#include "RasterSystem.h"

#include <QStyle>

// Compared case-insensitively, so "Windows" also switches themes off.
void SyncThemesWithStyle(const QStyle& style)
{
    SetThemesActive(style.name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0);
}
