// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Canvas.h"
#include "ControlPrinting.h"
#include "EngineHost.h"

#include <algorithm>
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
    // Besides the combos, the check boxes, radio group, gauges, library file list and folder tree
    // below also write the engine's own choices into these fields, so a later Options() read sees
    // them.
    MosaicOptions options;
    // Each kind of message box appends its text in call order, so a test can check both how many
    // appeared and in what order.
    std::vector<std::string> statuses, warnings, informations, questions;
    // One entry per SetGaugeWidth call, oldest first.
    std::vector<int> gaugeWidths;
    std::string caption;
    std::map<Control, std::string> labels;
    std::map<Control, TextColour> labelColours;
    struct CheckState {
        bool checked = false;
        std::string caption;
    };
    std::map<Control, CheckState> checkBoxes;
    std::map<Control, int> comboIndexes;
    std::map<Control, std::vector<std::string>> comboItems;
    std::map<Control, bool> visible;
    std::map<Control, Bitmap24> pictures;
    struct Frame {
        int side = 0, left = 0, top = 0;
    } previewFrame;
    std::deque<bool> questionAnswers;    ///< answers in order; Yes when empty
    std::deque<std::string> chosenFiles; ///< files the open dialog returns; cancel when empty
    // Counts PumpMessages calls; onPump runs after each increment.
    int pumps = 0;

    /// How often the engine has read `options`.
    int optionReads = 0;
    // The count lets a test see whether the engine read the options again. The value returned is a
    // copy of options at this moment, so later test changes do not reach it.
    MosaicOptions Options() override
    {
        ++optionReads;
        return options;
    }
    void SetStatus(std::string_view text) override { statuses.emplace_back(text); }
    void SetGaugeWidth(int pixels) override { gaugeWidths.push_back(pixels); }
    void SetCaption(std::string_view text) override { caption = text; }
    std::vector<std::string> titles;
    void SetTitle(std::string_view text) override { titles.emplace_back(text); }
    std::map<Control, std::string> glyphs;
    void SetGlyph(Control control, std::string_view resource) override
    {
        glyphs[control] = resource;
    }
    std::string LabelText(Control control) override
    {
        const auto found = labels.find(control);
        return found == labels.end() ? std::string() : found->second;
    }
    std::vector<std::string> shownRunLog;
    void AddRunLogLine(const std::string& line, std::size_t linesAfter) override
    {
        // The line is inserted linesAfter lines before the end, clamped to the list's size. With
        // three lines shown, linesAfter 0 appends it, 1 puts it before the last line and 5 puts it
        // first.
        shownRunLog.insert(
            shownRunLog.end() - std::ptrdiff_t(std::min(linesAfter, shownRunLog.size())), line);
    }
    std::map<Control, bool> enabled;
    void SetEnabled(Control control, bool on) override { enabled[control] = on; }
    void SetLabel(Control control, std::string_view text, TextColour colour) override
    {
        labels[control] = text;
        labelColours[control] = colour;
    }
    void SetLabelColour(Control control, TextColour colour) override
    {
        labelColours[control] = colour;
    }
    void SetCheckBox(Control control, bool checked, std::string_view text) override
    {
        // The caption is stored with the state. Only the five controls below also change the
        // options; any other check box is only recorded.
        checkBoxes[control] = {checked, std::string(text)};
        if (control == Control::Blend)
            options.blend = checked;
        if (control == Control::RandomBuild)
            options.randomBuild = checked;
        if (control == Control::PrintTextOn)
            options.printTextOn = checked;
        if (control == Control::PrintLogoOn)
            options.printLogoOn = checked;
        if (control == Control::ResizeLibrary)
            options.resizeLibrary = checked;
    }
    std::map<Control, int> radioGroups;
    void SetRadioGroupIndex(Control control, int index) override
    {
        // Only the MixType group feeds the options.
        radioGroups[control] = index;
        if (control == Control::MixType)
            options.mixType = index;
    }
    void SetComboIndex(Control control, int index) override
    {
        comboIndexes[control] = index;
        // The mixer lists are mirrored first. The other listed combos then store the index in
        // their option field, and Library and SourceFile also refresh their item text.
        MirrorMixerList(control);
        if (control == Control::CellSize)
            options.cellSizeIndex = index;
        if (control == Control::PrintSize)
            options.printSizeIndex = index;
        if (control == Control::Density)
            options.densityIndex = index;
        if (control == Control::Library)
            SelectLibrary(index);
        if (control == Control::SourceFile)
            SelectSource(index);
    }
    void SetComboItems(Control control, const std::vector<std::string>& items,
                       int selected) override
    {
        comboItems[control] = items;
        // Items and selection replace the old ones together. A negative selection for
        // SubPictureFile leaves subPictureFile as it was.
        comboIndexes[control] = selected;
        if (control == Control::SourceFile)
            SelectSource(selected);
        if (control == Control::SubPictureFile && selected >= 0)
            options.subPictureFile = items[std::size_t(selected)];
        if (control == Control::Library) {
            options.libraryItems = items;
            SelectLibrary(selected);
        }
    }
    void AddComboItem(Control control, std::string_view text) override
    {
        auto& items = comboItems[control];
        items.emplace_back(text);
        // The added item becomes the selected one: with two items, adding a third sets the index
        // to 2. The sub-picture option takes the text itself, not an index.
        comboIndexes[control] = int(items.size()) - 1;
        if (control == Control::SourceFile)
            SelectSource(comboIndexes[control]);
        if (control == Control::SubPictureFile)
            options.subPictureFile = text;
        if (control == Control::Library) {
            options.libraryItems = items;
            SelectLibrary(comboIndexes[control]);
        }
        // Runs after the item is added, so the new index points at an existing item for the mixer
        // lists.
        MirrorMixerList(control);
    }
    /// Keeps the library combo's index and item text in the options.
    void SelectLibrary(int index)
    {
        const auto& items = comboItems[Control::Library];
        // An index outside the items, such as -1, is still stored but clears libraryItem.
        options.libraryIndex = index;
        options.libraryItem =
            index >= 0 && index < int(items.size()) ? items[std::size_t(index)] : std::string();
    }
    /// Keeps the source combo's index and, for a valid one, its item text in the options.
    void SelectSource(int index)
    {
        const auto& items = comboItems[Control::SourceFile];
        options.sourceFileIndex = index;
        // Unlike SelectLibrary, an index outside the items keeps the previous sourceFile text;
        // only the index changes.
        if (index >= 0 && index < int(items.size()))
            options.sourceFile = items[std::size_t(index)];
    }
    /// The mixer's history lists feed the options with their selected item.
    void MirrorMixerList(Control control)
    {
        if (control != Control::MixLeftFile && control != Control::MixRightFile)
            return;
        const bool left = control == Control::MixLeftFile;
        const int index = comboIndexes[control];
        const auto& items = comboItems[control];
        // An index outside the list, such as -1, is stored as it is and gives an empty file name
        // for that side.
        const bool valid = index >= 0 && std::size_t(index) < items.size();
        (left ? options.mixLeftIndex : options.mixRightIndex) = index;
        (left ? options.mixLeftFile : options.mixRightFile) =
            valid ? items[std::size_t(index)] : std::string();
    }
    void SetVisible(Control control, bool shown) override { visible[control] = shown; }
    std::map<Control, Cursor> cursors;
    void SetCursor(Control control, Cursor cursor) override { cursors[control] = cursor; }
    std::map<Control, std::vector<std::string>> listItems;
    void SetListItems(Control control, const std::vector<std::string>& items) override
    {
        listItems[control] = items;
        // Only the library file list feeds the options.
        if (control == Control::LibraryFiles)
            options.libraryFiles = items;
    }
    std::map<Control, std::string> buttonTexts;
    void SetButtonText(Control control, std::string_view text) override
    {
        buttonTexts[control] = text;
    }
    std::map<Control, int> pages;
    void ShowPage(Control control, int index) override { pages[control] = index; }
    std::map<Control, std::string> folders;
    void ShowFolder(Control control, const std::string& folder) override
    {
        folders[control] = folder;
        // Only the folder tree sets the scan folder in the options.
        if (control == Control::FolderTree)
            options.scanFolder = folder;
    }
    struct ProgressState {
        int position = 0, maximum = 0;
    };
    std::map<Control, ProgressState> progressBars;
    void SetProgressBar(Control control, int position, int maximum) override
    {
        progressBars[control] = {position, maximum};
    }
    void ShowPicture(Control control, const Bitmap24& picture) override
    {
        pictures[control] = picture;
    }
    /// The paint board's picture, as the engine showed it.
    Bitmap24 board;
    void ShowBoardArea(const Bitmap24& picture, const PixelRect& area) override
    {
        // A picture of a new size replaces the board whole. One of the same size only has `area`
        // copied into the same place, so the board builds up the result of all partial updates.
        if (board.Width() != picture.Width() || board.Height() != picture.Height())
            board = picture;
        else
            CopyRect(board, area.left, area.top, picture, area);
    }
    void PlacePreviewFrame(int side, int left, int top) override
    {
        previewFrame = {side, left, top};
    }
    std::map<Control, int> gaugePositions;
    void SetGaugePosition(Control control, int position) override
    {
        gaugePositions[control] = position;
        // Two gauges feed the options: BlendAmount sets the blend gauge and SubOverlap sets the
        // divisions gauge.
        if (control == Control::BlendAmount)
            options.blendGauge = position;
        if (control == Control::SubOverlap)
            options.divisionsGauge = position;
    }
    struct CellEditorState {
        Bitmap24 result;
        int width = 0, height = 0, openings = 0;
    } cellEditor;
    void ShowCellEditor(const Bitmap24& result, int width, int height) override
    {
        // Each call replaces the result and size and counts one more opening.
        cellEditor = {result, width, height, cellEditor.openings + 1};
    }
    /// Runs at every pump, as a click arriving during a long loop would.
    std::function<void()> onPump;
    /// Runs while each message box or file dialog is open, as a timer firing then would.
    std::function<void()> onDialog;

  protected:
    std::optional<std::string> AskForPictureFile(const std::string&) override
    {
        // The hook runs before the queue is read, so it can add files or act while the dialog is
        // open. If the queue is still empty after that, the dialog counts as cancelled.
        RunDialogHook();
        if (chosenFiles.empty())
            return std::nullopt;
        std::string file = chosenFiles.front();
        chosenFiles.pop_front();
        return file;
    }
    void ShowWarning(std::string_view text) override
    {
        RunDialogHook();
        warnings.emplace_back(text);
    }
    void ShowInformation(std::string_view text) override
    {
        RunDialogHook();
        informations.emplace_back(text);
    }
    bool AskQuestion(std::string_view text) override
    {
        RunDialogHook();
        // The question is recorded before it is answered. When no scripted answers are left, every
        // question gets Yes.
        questions.emplace_back(text);
        if (questionAnswers.empty())
            return true;
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    void PumpMessages() override
    {
        // The pump is counted before the hook runs, so onPump sees its own pump already in the
        // count.
        ++pumps;
        if (onPump)
            onPump();
    }

  private:
    // Shared by the four dialog overrides; does nothing when no hook is set.
    void RunDialogHook()
    {
        if (onDialog)
            onDialog();
    }
};
