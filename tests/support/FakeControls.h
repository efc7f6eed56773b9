// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControlPrinting.h"
#include "mainwindow/ControlAccess.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/// The main window's controls as plain maps, for tests. A control never set reads as
/// false, 0, -1 (item index), "" or no items. As in the window, setting a check box or
/// a position to a new value runs `onChange` with the control; setting an item
/// index, a text or items runs nothing.
class FakeControls : public ControlAccess {
  public:
    std::map<Control, bool> checked;
    std::map<Control, int> positions;
    std::map<Control, int> itemIndexes;
    std::map<Control, std::string> texts;
    std::map<Control, std::vector<std::string>> items;
    std::map<Control, Rgb8> colours;
    /// The handler of check boxes, radio groups and gauges; may be empty.
    std::function<void(Control control)> onChange;

    bool Checked(Control name) const override { return Find(checked, name, false); }
    void SetChecked(Control name, bool on) override { Change(checked, name, on); }
    int Position(Control name) const override { return Find(positions, name, 0); }
    void SetPosition(Control name, int position) override { Change(positions, name, position); }
    int ItemIndex(Control name) const override { return Find(itemIndexes, name, -1); }
    void SetItemIndex(Control name, int index) override { itemIndexes[name] = index; }
    std::string Text(Control name) const override { return Find(texts, name, std::string()); }
    void SetText(Control name, std::string_view text) override { texts[name] = text; }
    std::vector<std::string> Items(Control name) const override
    {
        return Find(items, name, std::vector<std::string>());
    }
    void SetItems(Control name, const std::vector<std::string>& list) override
    {
        items[name] = list;
    }
    void SetColour(Control name, Rgb8 colour) override { colours[name] = colour; }

  private:
    template <typename Map, typename Value>
    static Value Find(const Map& map, Control name, Value fallback)
    {
        const auto found = map.find(name);
        return found == map.end() ? fallback : found->second;
    }
    template <typename Map, typename Value> void Change(Map& map, Control name, Value value)
    {
        if (Find(map, name, Value{}) == value)
            return;
        map[name] = value;
        if (onChange)
            onChange(name);
    }
};
