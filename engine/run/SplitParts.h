// SPDX-License-Identifier: GPL-3.0-or-later
// How a split run divides the whole result into vertical parts.
#pragma once

#include "ResultWindow.h"

/// The whole grid's columns (1-based) that part `part` (1..`parts`) of a grid `columns`
/// wide holds. The parts' columns follow each other without gap or overlap and differ
/// in count by one at most.
struct PartColumns {
    int first = 1, last = 0;
};
PartColumns SplitPartColumns(int columns, int parts, int part);
/// The most columns any of those parts holds.
int WidestPartColumns(int columns, int parts);
/// Whether `column` is the first column of one of those parts.
bool StartsPart(int column, int columns, int parts);
/// The window of the part that holds `columns` of a result `wholeWidth` x `height`
/// whose columns of cells lie `pitch` pixels apart.
ResultWindow PartWindow(const PartColumns& columns, int pitch, int wholeWidth, int height);
