// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QStyle;

/// Sets the raster library's "themes active" flag from `style`: every style draws themed
/// controls except the classic "windows" style. The controls call it when they are made and
/// whenever their style or palette changes, so the flag follows the running application.
void SyncThemesWithStyle(const QStyle& style);
