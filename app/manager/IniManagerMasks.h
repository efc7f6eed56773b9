// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "manager/MaskFactors.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class IniFile;
class QTreeWidget;
class MainWindow;
namespace Ui {
class IniManagerWindow;
}

/// The library manager's "Masks" page: adding a mask to one of the four lists, the
/// " Mask Edit " group that shows the entry last clicked with its factors and pictures,
/// applying edited factors, and the mask help panel.
///
/// Factors go straight into the engine's `MaskFactorTables`, at the position that the
/// entry's mask holds in the main window's combo of its list (found by name; the n-th
/// entry of a name is the n-th combo item of that name). An entry that is not in the
/// combo, because start-up left out a mask whose file was missing, changes no table
/// entry. The page's lists reach the settings file with the manager's next save.
class MaskEditor : public QObject {
  public:
    MaskEditor(Ui::IniManagerWindow& ui, MainWindow& main, QWidget& window);

    /// The add buttons: asks for a picture in the masks folder, then `AddMaskFile`.
    void AddMask(MaskList list);
    /// Adds the picture at `path` to `list` as the entry named by its file name less its
    /// last four characters: checked, selected, shown in the editor, with the factors
    /// 1, 0 (alpha masks 1, 0, 0, 0), and appended to the main window's combo. A picture
    /// from elsewhere is copied into the masks folder as "<name>.bmp" (a ".bmp" file as
    /// it is, any other picture converted); nothing is written anywhere else. Refused
    /// with a message, changing nothing: a full list (99 masks), a name that is empty or
    /// holds a path separator or line break, a name whose file in the masks folder is
    /// another file, a file that is not a readable picture, and for 32-bit overlays one
    /// that is not a 32-bit bitmap with alpha. Returns whether the mask was added.
    bool AddMaskFile(MaskList list, const std::string& path);

    /// Shows the selected entry of `sender` (a mask list) in the editor: its factor
    /// texts, its pictures and the group caption; remembers the entry for `Update`.
    /// A picture that is missing or unreadable is reported and its previews stay empty;
    /// the factors are shown all the same. A null `sender` ("Cancel") only brings the
    /// small picture back in place of the small 32-bit view.
    void ShowAlphaMaskFactors(QTreeWidget* sender);
    /// "Update": the factor texts of the remembered entry become its factors, in its
    /// list row and in the tables. Each text is read with a point or a comma as decimal
    /// separator, as the settings file will hold it. A text that is not a number is
    /// reported and nothing changes. For the 32-bit overlay chosen in the main window
    /// the new F1 also goes to the entries its split files are drawn through. Returns
    /// whether the factors were applied; false also when no entry was clicked.
    bool UpdateAlphaMasks();

    /// The factors of entry `index` (1..99) of `kind`'s list in `settings`, stored in the
    /// tables at that mask's combo position. Nullopt, storing nothing, when the factor
    /// string does not read (a missing key included) or `index` is out of range.
    std::optional<std::array<float, 4>> ReadMaskFactors(const IniFile& settings, int index,
                                                        MaskList kind);

    /// "Show mask info" / "Hide mask info": shows or hides the help panel.
    void ShowMaskParameters();
    /// The help button is visible exactly on the "Masks" page.
    void ShowMaskHelpButton();

    /// The list of the entry the editor shows (0 before any list was clicked) and its
    /// 0-based row. A reload of the lists forgets it.
    std::uint8_t SelectedKind = 0;
    int SelectedEntry = 0;

  private:
    QTreeWidget* View(MaskList list) const;
    /// The main window's combo position of the mask of `row` in `list`'s view; -1 when
    /// the combo does not hold it.
    int ComboPosition(MaskList list, int row) const;
    void StoreAt(MaskList list, int position, const std::array<float, 4>& factors);
    void CopySplitOverlayFactor(int position, float f1);
    std::string RefusalToAdd(MaskList list, const std::string& path) const;
    std::string CopyIntoMasksFolder(MaskList list, const std::string& path) const;
    void ShowEditTexts(MaskList list, const QStringList& texts);
    void ShowMaskPictures(MaskList list, const std::string& path);
    void Show32BitPictures(const std::string& path);
    void Forget();

    Ui::IniManagerWindow& ui_;
    MainWindow& main_;
    QWidget& window_;
};
