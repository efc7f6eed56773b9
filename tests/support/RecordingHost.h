// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Canvas.h"
#include "EngineHost.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

/// An EngineHost for tests: it records what the engine shows, answers message boxes
/// from a script, and serves `options`, which the test sets and the engine's own
/// combo changes update.
class RecordingHost : public EngineHost {
  public:
    MosaicOptions options;
    std::vector<std::string> statuses, warnings, informations, questions;
    std::vector<int> gaugeWidths;
    std::string caption;
    std::map<std::string, std::string, std::less<>> labels;
    std::map<std::string, TextColour, std::less<>> labelColours;
    struct CheckState {
        bool checked = false;
        std::string caption;
    };
    std::map<std::string, CheckState, std::less<>> checkBoxes;
    std::map<std::string, int, std::less<>> comboIndexes;
    std::map<std::string, std::vector<std::string>, std::less<>> comboItems;
    std::map<std::string, bool, std::less<>> visible;
    std::map<std::string, Bitmap24, std::less<>> pictures;
    struct Frame {
        int side = 0, left = 0, top = 0;
    } previewFrame;
    std::deque<bool> questionAnswers;    ///< answers in order; Yes when empty
    std::deque<std::string> chosenFiles; ///< files the open dialog returns; cancel when empty
    int pumps = 0;

    MosaicOptions Options() override { return options; }
    void SetStatus(std::string_view text) override { statuses.emplace_back(text); }
    void SetGaugeWidth(int pixels) override { gaugeWidths.push_back(pixels); }
    void SetCaption(std::string_view text) override { caption = text; }
    std::vector<std::string> titles;
    void SetTitle(std::string_view text) override { titles.emplace_back(text); }
    std::map<std::string, std::string, std::less<>> glyphs;
    void SetGlyph(std::string_view control, std::string_view resource) override
    {
        glyphs[std::string(control)] = resource;
    }
    std::string LabelText(std::string_view control) override
    {
        const auto found = labels.find(control);
        return found == labels.end() ? std::string() : found->second;
    }
    std::vector<std::string> shownRunLog;
    void AddRunLogLine(const std::string& line) override { shownRunLog.push_back(line); }
    std::map<std::string, bool, std::less<>> enabled;
    void SetEnabled(std::string_view control, bool on) override
    {
        enabled[std::string(control)] = on;
    }
    void SetLabel(std::string_view control, std::string_view text, TextColour colour) override
    {
        labels[std::string(control)] = text;
        labelColours[std::string(control)] = colour;
    }
    void SetLabelColour(std::string_view control, TextColour colour) override
    {
        labelColours[std::string(control)] = colour;
    }
    void SetCheckBox(std::string_view control, bool checked, std::string_view text) override
    {
        checkBoxes[std::string(control)] = {checked, std::string(text)};
        if (control == "CheckBox4")
            options.blend = checked;
        if (control == "CheckBox10")
            options.randomBuild = checked;
        if (control == "CheckBox8")
            options.printTextOn = checked;
        if (control == "CheckBox9")
            options.printLogoOn = checked;
        if (control == "CheckBox2")
            options.resizeLibrary = checked;
    }
    std::map<std::string, int, std::less<>> radioGroups;
    void SetRadioGroupIndex(std::string_view control, int index) override
    {
        radioGroups[std::string(control)] = index;
        if (control == "RadioGroup3")
            options.mixType = index;
    }
    void SetComboIndex(std::string_view control, int index) override
    {
        comboIndexes[std::string(control)] = index;
        MirrorMixerList(control);
        if (control == "ComboBox3")
            options.cellSizeIndex = index;
        if (control == "ComboBox4")
            options.printSizeIndex = index;
        if (control == "ComboBox5")
            options.densityIndex = index;
        if (control == "ComboBox2")
            SelectLibrary(index);
    }
    void SetComboItems(std::string_view control, const std::vector<std::string>& items,
                       int selected) override
    {
        comboItems[std::string(control)] = items;
        comboIndexes[std::string(control)] = selected;
        if (control == "ComboBox1" && selected >= 0)
            options.sourceFile = items[std::size_t(selected)];
        if (control == "ComboBox7" && selected >= 0)
            options.subPictureFile = items[std::size_t(selected)];
        if (control == "ComboBox2") {
            options.libraryItems = items;
            SelectLibrary(selected);
        }
    }
    void AddComboItem(std::string_view control, std::string_view text) override
    {
        auto& items = comboItems[std::string(control)];
        items.emplace_back(text);
        comboIndexes[std::string(control)] = int(items.size()) - 1;
        if (control == "ComboBox1")
            options.sourceFile = text;
        if (control == "ComboBox7")
            options.subPictureFile = text;
        if (control == "ComboBox2") {
            options.libraryItems = items;
            SelectLibrary(comboIndexes[std::string(control)]);
        }
        MirrorMixerList(control);
    }
    /// Keeps the library combo's index and item text in the options.
    void SelectLibrary(int index)
    {
        const auto& items = comboItems["ComboBox2"];
        options.libraryIndex = index;
        options.libraryItem =
            index >= 0 && index < int(items.size()) ? items[std::size_t(index)] : std::string();
    }
    /// The mixer's history lists feed the options with their selected item.
    void MirrorMixerList(std::string_view control)
    {
        if (control != "ComboBox9" && control != "ComboBox10")
            return;
        const bool left = control == "ComboBox9";
        const int index = comboIndexes[std::string(control)];
        const auto& items = comboItems[std::string(control)];
        const bool valid = index >= 0 && std::size_t(index) < items.size();
        (left ? options.mixLeftIndex : options.mixRightIndex) = index;
        (left ? options.mixLeftFile : options.mixRightFile) =
            valid ? items[std::size_t(index)] : std::string();
    }
    void SetVisible(std::string_view control, bool shown) override
    {
        visible[std::string(control)] = shown;
    }
    std::map<std::string, std::vector<std::string>, std::less<>> listItems;
    void SetListItems(std::string_view control, const std::vector<std::string>& items) override
    {
        listItems[std::string(control)] = items;
        if (control == "ListBox2")
            options.libraryFiles = items;
    }
    std::map<std::string, std::string, std::less<>> buttonTexts;
    void SetButtonText(std::string_view control, std::string_view text) override
    {
        buttonTexts[std::string(control)] = text;
    }
    std::map<std::string, int, std::less<>> pages;
    void ShowPage(std::string_view control, int index) override
    {
        pages[std::string(control)] = index;
    }
    std::map<std::string, std::string, std::less<>> folders;
    void ShowFolder(std::string_view control, const std::string& folder) override
    {
        folders[std::string(control)] = folder;
        if (control == "DirectoryListBox1")
            options.scanFolder = folder;
    }
    struct ProgressState {
        int position = 0, maximum = 0;
    };
    std::map<std::string, ProgressState, std::less<>> progressBars;
    void SetProgressBar(std::string_view control, int position, int maximum) override
    {
        progressBars[std::string(control)] = {position, maximum};
    }
    void ShowPicture(std::string_view control, const Bitmap24& picture) override
    {
        pictures[std::string(control)] = picture;
    }
    /// The paint board's picture, as the engine showed it.
    Bitmap24 board;
    void ShowBoardArea(const Bitmap24& picture, const PixelRect& area) override
    {
        if (board.Width() != picture.Width() || board.Height() != picture.Height())
            board = picture;
        else
            CopyRect(board, area.left, area.top, picture, area);
    }
    void PlacePreviewFrame(int side, int left, int top) override
    {
        previewFrame = {side, left, top};
    }
    std::map<std::string, int, std::less<>> gaugePositions;
    void SetGaugePosition(std::string_view control, int position) override
    {
        gaugePositions[std::string(control)] = position;
        if (control == "GaugeBar6")
            options.blendGauge = position;
        if (control == "GaugeBar9")
            options.divisionsGauge = position;
    }
    struct CellEditorState {
        Bitmap24 result;
        int width = 0, height = 0, openings = 0;
    } cellEditor;
    void ShowCellEditor(const Bitmap24& result, int width, int height) override
    {
        cellEditor = {result, width, height, cellEditor.openings + 1};
    }
    std::optional<std::string> ChoosePictureFile(const std::string&) override
    {
        if (chosenFiles.empty())
            return std::nullopt;
        std::string file = chosenFiles.front();
        chosenFiles.pop_front();
        return file;
    }
    void Warning(std::string_view text) override { warnings.emplace_back(text); }
    void Information(std::string_view text) override { informations.emplace_back(text); }
    bool Question(std::string_view text) override
    {
        questions.emplace_back(text);
        if (questionAnswers.empty())
            return true;
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    /// Runs at every pump, as a click arriving during a long loop would.
    std::function<void()> onPump;
    void PumpMessages() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }
};
