// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "Controls.h"
#include "MosaicOptions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BusyWork;

/// The windows' button-face colour: the background of every picture box the engine
/// draws for them.
inline constexpr Rgb8 kButtonFace{240, 240, 240};

/// How the engine acts on the windows. The main window implements it with Qt; tests
/// use a recording fake. Controls are named by their objectName (`ResultCells`, `SourceThumbnail`);
/// the engine never sees a widget.
class EngineHost {
  public:
    virtual ~EngineHost() = default;

    /// The control values the engine reads, as they stand now.
    virtual MosaicOptions Options() = 0;

    /// The status panel's text (" Ready", " Loading picture...").
    virtual void SetStatus(std::string_view text) = 0;
    /// Width in pixels of the progress gauge panel, 0 .. the full width.
    virtual void SetGaugeWidth(int pixels) = 0;
    /// The application's title ("[Step 1/5] Quorvex" during a run).
    virtual void SetTitle(std::string_view text) = 0;
    /// The glyph of a button, by the name of a built-in picture ("Create", "Cancel").
    virtual void SetGlyph(Control control, std::string_view resource) = 0;
    /// The text a label shows now.
    virtual std::string LabelText(Control control) = 0;
    /// Puts a line into the run log list before its last `linesAfter` lines (at the end
    /// for 0, before the first when the list holds fewer), selected and scrolled into
    /// view.
    virtual void AddRunLogLine(const std::string& line, std::size_t linesAfter) = 0;
    virtual void SetEnabled(Control control, bool enabled) = 0;
    /// The main window's caption.
    virtual void SetCaption(std::string_view text) = 0;

    /// Black and Red for labels; Grey and ButtonFace for the progress gauge's text,
    /// which is hidden in the button face except while a result is being saved.
    enum class TextColour { Black, Red, Grey, ButtonFace };
    /// Text and colour of a label (or the caption of a panel such as `Memory`).
    virtual void SetLabel(Control control, std::string_view text,
                          TextColour colour = TextColour::Black) = 0;
    virtual void SetLabelColour(Control control, TextColour colour) = 0;
    /// Check state and caption of a check box, without running its click handler.
    virtual void SetCheckBox(Control control, bool checked, std::string_view caption) = 0;
    /// Moves a gauge (track bar) to `position`; like a user's move, it runs the gauge's
    /// change handler.
    virtual void SetGaugePosition(Control control, int position) = 0;
    /// Checks item `index` of a radio group; like a user's click, it runs the group's
    /// click handler.
    virtual void SetRadioGroupIndex(Control control, int index) = 0;
    /// Selects an item of a combo box; as with any combo set from code, no handler runs.
    virtual void SetComboIndex(Control control, int index) = 0;
    /// Replaces a combo box's items and selects `selected` (-1: none). No handler runs.
    virtual void SetComboItems(Control control, const std::vector<std::string>& items,
                               int selected) = 0;
    /// Appends an item to a combo box and selects it. No handler runs.
    virtual void AddComboItem(Control control, std::string_view text) = 0;
    virtual void SetVisible(Control control, bool visible) = 0;
    enum class Cursor { Arrow, HandPoint };
    /// The mouse cursor shown over a control.
    virtual void SetCursor(Control control, Cursor cursor) = 0;
    /// Replaces every item of a list box (the library-building tab's working list).
    virtual void SetListItems(Control control, const std::vector<std::string>& items) = 0;
    /// The caption of a push button ("Add Library").
    virtual void SetButtonText(Control control, std::string_view text) = 0;
    /// Brings page `index` of a page control to the front.
    virtual void ShowPage(Control control, int index) = 0;
    /// Chooses `folder` in a folder tree; like a user's choice, it runs the tree's
    /// change handler. A folder that does not exist changes nothing.
    virtual void ShowFolder(Control control, const std::string& folder) = 0;
    /// Position and maximum of a progress bar control.
    virtual void SetProgressBar(Control control, int position, int maximum) = 0;
    /// Shows `picture` in an image control, which takes a copy.
    virtual void ShowPicture(Control control, const Bitmap24& picture) = 0;
    /// Shows `area` (clipped to `picture`) of `picture` on the paint board at the same
    /// place; a board of another size first takes the whole picture.
    virtual void ShowBoardArea(const Bitmap24& picture, const PixelRect& area) = 0;
    /// Places the draggable zoom frame over the result thumbnail: a square of `side`
    /// pixels with its top-left corner at (left, top) in the thumbnail's coordinates.
    virtual void PlacePreviewFrame(int side, int left, int top) = 0;
    /// Opens the cell editor on `result` (it takes a copy): the locator window
    /// "Edit Multi-Photo Result", `width` x `height` pixels, shown if hidden, with the
    /// cell replacement window beside it at (20, 20).
    virtual void ShowCellEditor(const Bitmap24& result, int width, int height) = 0;

    /// The picture chosen in an open-picture dialog that starts in `folder`; nullopt
    /// when the user cancels.
    std::optional<std::string> ChoosePictureFile(const std::string& folder)
    {
        const Pause pause(*this);
        return AskForPictureFile(folder);
    }

    /// Modal message boxes. `Question` returns true for Yes.
    void Warning(std::string_view text)
    {
        const Pause pause(*this);
        ShowWarning(text);
    }
    void Information(std::string_view text)
    {
        const Pause pause(*this);
        ShowInformation(text);
    }
    bool Question(std::string_view text)
    {
        const Pause pause(*this);
        return AskQuestion(text);
    }

    /// Whether the host is waiting for the user: handling pending input for busy work,
    /// showing one of the dialogs above, or any modal window of its own (a file, colour
    /// or font dialog). Whatever starts meanwhile came from that input or ran in that
    /// wait, and `BusyWork` refuses it.
    bool PausedForInput() const { return pauses_ > 0 || ShowsModalWindow(); }

  private:
    friend class BusyWork;
    /// Counts one wait for the user, however it ends.
    struct Pause {
        EngineHost& host;
        explicit Pause(EngineHost& h) : host(h) { ++host.pauses_; }
        ~Pause() { --host.pauses_; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
    };
    /// The host's message pump, counted as a pause. Reachable only through a busy
    /// work's `BusyWork::PumpMessages`: input acts in the middle of an operation only
    /// while the engine is busy with it.
    void PauseForInput()
    {
        const Pause pause(*this);
        PumpMessages();
    }

    // What each host implements; the engine reaches them only through the counted
    // calls above.
    virtual std::optional<std::string> AskForPictureFile(const std::string& folder) = 0;
    virtual void ShowWarning(std::string_view text) = 0;
    virtual void ShowInformation(std::string_view text) = 0;
    virtual bool AskQuestion(std::string_view text) = 0;
    /// Handles pending window events, so that a click on "Create !" can abort a run.
    virtual void PumpMessages() = 0;
    /// Whether a modal window that the host's windows opened themselves waits for the
    /// user now.
    virtual bool ShowsModalWindow() const { return false; }

    int pauses_ = 0;
};

/// The progress gauge of long loops: its width is the full width times done over
/// total, truncated. A default-constructed gauge shows nothing (tests, silent calls).
class ProgressGauge {
  public:
    ProgressGauge() = default;
    ProgressGauge(EngineHost& host, int fullWidth) : host_(&host), fullWidth_(fullWidth) {}

    /// Width := Trunc(full width x done / total); nothing when total is not positive.
    void Set(double done, double total) const
    {
        if (host_ && total > 0)
            host_->SetGaugeWidth(int(fullWidth_ * done / total));
    }
    void Clear() const
    {
        if (host_)
            host_->SetGaugeWidth(0);
    }

  private:
    EngineHost* host_ = nullptr;
    int fullWidth_ = 0;
};
