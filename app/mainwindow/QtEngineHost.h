// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EngineHost.h"

#include <QString>

#include <optional>

class MainWindow;
class QWidget;

/// The engine's host over the main window's widgets: each control is found by its
/// objectName in the window the control catalogue gives it.
/// Message boxes are modal; `PumpMessages` (reached only through `BusyWork`) is Qt's
/// event processing, so that a second click on "Create !" reaches the engine during a
/// run.
class QtEngineHost : public EngineHost {
  public:
    explicit QtEngineHost(MainWindow& form) : form_(form) {}

    MosaicOptions Options() override;
    void SetStatus(std::string_view text) override;
    void SetGaugeWidth(int pixels) override;
    void SetTitle(std::string_view text) override;
    void SetGlyph(Control control, std::string_view resource) override;
    std::string LabelText(Control control) override;
    void AddRunLogLine(const std::string& line, std::size_t linesAfter) override;
    void SetEnabled(Control control, bool enabled) override;
    void SetCaption(std::string_view text) override;
    void SetLabel(Control control, std::string_view text, TextColour colour) override;
    void SetLabelColour(Control control, TextColour colour) override;
    void SetCheckBox(Control control, bool checked, std::string_view caption) override;
    void SetGaugePosition(Control control, int position) override;
    void SetRadioGroupIndex(Control control, int index) override;
    void SetComboIndex(Control control, int index) override;
    void SetComboItems(Control control, const std::vector<std::string>& items,
                       int selected) override;
    void AddComboItem(Control control, std::string_view text) override;
    void SetVisible(Control control, bool visible) override;
    void SetCursor(Control control, Cursor cursor) override;
    void SetListItems(Control control, const std::vector<std::string>& items) override;
    void SetButtonText(Control control, std::string_view text) override;
    void ShowPage(Control control, int index) override;
    void ShowFolder(Control control, const std::string& folder) override;
    void SetProgressBar(Control control, int position, int maximum) override;
    void ShowPicture(Control control, const Bitmap24& picture) override;
    void ShowBoardArea(const Bitmap24& picture, const PixelRect& area) override;
    void PlacePreviewFrame(int side, int left, int top) override;
    void ShowCellEditor(const Bitmap24& result, int width, int height) override;

    /// The last picture shown in each picture control, at full size (tests, the viewer).
    const Bitmap24* ShownPicture(Control control) const;

    /// Shows `text` in the status panel until `EndNotice`: the status texts set
    /// meanwhile wait, and the latest of them (or, without one, the text the notice
    /// covered) shows again then.
    void ShowNotice(std::string_view text);
    /// Ends the notice of `ShowNotice`, if one shows.
    void EndNotice();

  private:
    std::optional<std::string> AskForPictureFile(const std::string& folder) override;
    void ShowWarning(std::string_view text) override;
    void ShowInformation(std::string_view text) override;
    bool AskQuestion(std::string_view text) override;
    void PumpMessages() override;
    bool ShowsModalWindow() const override;
    template <class T> T* Find(Control control) const;
    /// The window a message box belongs to: the one the user works in (the manager, an
    /// editor window), so that the message never brings another window up over it; the
    /// main window when no window of the program is active.
    QWidget* MessageOwner() const;

    MainWindow& form_;
    std::vector<std::pair<Control, Bitmap24>> shown_;
    /// The status text a notice covers, while one shows.
    std::optional<QString> coveredStatus_;
};
