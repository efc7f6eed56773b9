// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControlAccess.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

/// The main window's controls as plain maps, for tests. A name never set reads as
/// false, 0, -1 (item index), "" or no items. As in the window, setting a check box or
/// a position to a new value runs `onChange` with the control's name; setting an item
/// index, a text or items runs nothing.
class FakeControls : public ControlAccess {
  public:
    std::map<std::string, bool, std::less<>> checked;
    std::map<std::string, int, std::less<>> positions;
    std::map<std::string, int, std::less<>> itemIndexes;
    std::map<std::string, std::string, std::less<>> texts;
    std::map<std::string, std::vector<std::string>, std::less<>> items;
    std::map<std::string, Rgb8, std::less<>> colours;
    /// The handler of check boxes, radio groups and gauges; may be empty.
    std::function<void(std::string_view name)> onChange;

    bool Checked(std::string_view name) const override { return Find(checked, name, false); }
    void SetChecked(std::string_view name, bool on) override { Change(checked, name, on); }
    int Position(std::string_view name) const override { return Find(positions, name, 0); }
    void SetPosition(std::string_view name, int position) override
    {
        Change(positions, name, position);
    }
    int ItemIndex(std::string_view name) const override { return Find(itemIndexes, name, -1); }
    void SetItemIndex(std::string_view name, int index) override
    {
        itemIndexes[std::string(name)] = index;
    }
    std::string Text(std::string_view name) const override
    {
        return Find(texts, name, std::string());
    }
    void SetText(std::string_view name, std::string_view text) override
    {
        texts[std::string(name)] = text;
    }
    std::vector<std::string> Items(std::string_view name) const override
    {
        return Find(items, name, std::vector<std::string>());
    }
    void SetItems(std::string_view name, const std::vector<std::string>& list) override
    {
        items[std::string(name)] = list;
    }
    void SetColour(std::string_view name, Rgb8 colour) override
    {
        colours[std::string(name)] = colour;
    }

  private:
    template <typename Map, typename Value>
    static Value Find(const Map& map, std::string_view name, Value fallback)
    {
        const auto found = map.find(name);
        return found == map.end() ? fallback : found->second;
    }
    template <typename Map, typename Value>
    void Change(Map& map, std::string_view name, Value value)
    {
        if (Find(map, name, Value{}) == value)
            return;
        map[std::string(name)] = value;
        if (onChange)
            onChange(name);
    }
};
