// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "Controls.h"

#include <string>
#include <string_view>
#include <vector>

/// The main window's controls as the settings and preset files see them: values read
/// and set by objectName (`RandomBuild`, `Quality`, `ColorizeAmount`). The main window
/// implements it over its widgets; tests use a map.
///
/// Setting a check box's state, a radio button or a gauge's position runs that
/// control's handler exactly as a user's change does; setting a combo box's item index
/// runs none. A name that is not a control of that kind reads as false, 0 or "" and
/// ignores what is set.
class ControlAccess {
  public:
    virtual ~ControlAccess() = default;

    virtual bool Checked(Control control) const = 0;
    virtual void SetChecked(Control control, bool checked) = 0;
    /// Gauge positions; radio groups' item index.
    virtual int Position(Control control) const = 0;
    virtual void SetPosition(Control control, int position) = 0;
    /// Combo and list boxes: the selected item, -1 when none.
    virtual int ItemIndex(Control control) const = 0;
    virtual void SetItemIndex(Control control, int index) = 0;
    /// Edit boxes, labels and combo boxes: the text shown.
    virtual std::string Text(Control control) const = 0;
    virtual void SetText(Control control, std::string_view text) = 0;
    /// Combo and list boxes: their items.
    virtual std::vector<std::string> Items(Control control) const = 0;
    virtual void SetItems(Control control, const std::vector<std::string>& items) = 0;
    /// Panels and shapes: the fill colour (`Gauge`, the progress bar). Controls that
    /// have no colour of their own ignore it.
    virtual void SetColour(Control /*control*/, Rgb8 /*colour*/) {}
};
