// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EngineHost.h"

#include <QString>

class TForm1;
class QWidget;

/// The engine's host over the main window's widgets: controls are found by
/// objectName, first in the main window, then in the application's other windows.
/// Message boxes are modal; `PumpMessages` is Qt's event processing, so that a second
/// click on "Create !" reaches the engine during a run.
class QtEngineHost : public EngineHost {
  public:
    explicit QtEngineHost(TForm1& form) : form_(form) {}

    MosaicOptions Options() override;
    void SetStatus(std::string_view text) override;
    void SetGaugeWidth(int pixels) override;
    void SetTitle(std::string_view text) override;
    void SetGlyph(std::string_view control, std::string_view resource) override;
    std::string LabelText(std::string_view control) override;
    void AddRunLogLine(const std::string& line) override;
    void SetEnabled(std::string_view control, bool enabled) override;
    void SetCaption(std::string_view text) override;
    void SetLabel(std::string_view control, std::string_view text, TextColour colour) override;
    void SetLabelColour(std::string_view control, TextColour colour) override;
    void SetCheckBox(std::string_view control, bool checked, std::string_view caption) override;
    void SetGaugePosition(std::string_view control, int position) override;
    void SetRadioGroupIndex(std::string_view control, int index) override;
    void SetComboIndex(std::string_view control, int index) override;
    void SetComboItems(std::string_view control, const std::vector<std::string>& items,
                       int selected) override;
    void AddComboItem(std::string_view control, std::string_view text) override;
    void SetVisible(std::string_view control, bool visible) override;
    void SetListItems(std::string_view control, const std::vector<std::string>& items) override;
    void SetButtonText(std::string_view control, std::string_view text) override;
    void ShowPage(std::string_view control, int index) override;
    void ShowFolder(std::string_view control, const std::string& folder) override;
    void SetProgressBar(std::string_view control, int position, int maximum) override;
    void ShowPicture(std::string_view control, const Bitmap24& picture) override;
    void ShowBoardArea(const Bitmap24& picture, const PixelRect& area) override;
    void PlacePreviewFrame(int side, int left, int top) override;
    void ShowCellEditor(const Bitmap24& result, int width, int height) override;
    std::optional<std::string> ChoosePictureFile(const std::string& folder) override;
    void Warning(std::string_view text) override;
    void Information(std::string_view text) override;
    bool Question(std::string_view text) override;
    void PumpMessages() override;

    /// The last picture shown in each picture control, at full size (tests, the viewer).
    const Bitmap24* ShownPicture(std::string_view control) const;

  private:
    template <class T> T* Find(std::string_view name) const;

    TForm1& form_;
    std::vector<std::pair<std::string, Bitmap24>> shown_;
};
