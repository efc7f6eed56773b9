// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlWidgets.h"
#include "PortableFolder.h"
#include "RasterImageView.h"
#include "RasterRangeBars.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/StartUp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <set>

namespace {

// The bars and the image view have no meta-object of their own: they are told apart
// by their C++ type.
bool IsOfKind(const QWidget& widget, ControlKind kind)
{
    // Maps each catalogue kind to the Qt class its widget must inherit. Some kinds share a class:
    // RadioGroup and GroupBox both accept a QGroupBox, Label and Picture a QLabel, and Swatch,
    // Panel and Frame any QFrame.
    switch (kind) {
    // Any QAbstractButton passes, so a check box or radio button also counts as a Button.
    case ControlKind::Button:
        return widget.inherits("QAbstractButton");
    case ControlKind::CheckBox:
        return widget.inherits("QCheckBox");
    case ControlKind::RadioButton:
        return widget.inherits("QRadioButton");
    case ControlKind::RadioGroup:
    case ControlKind::GroupBox:
        return widget.inherits("QGroupBox");
    case ControlKind::ComboBox:
        return widget.inherits("QComboBox");
    case ControlKind::Edit:
        return widget.inherits("QLineEdit");
    case ControlKind::Label:
    case ControlKind::Picture:
        return widget.inherits("QLabel");
    case ControlKind::Gauge:
        return dynamic_cast<const TGaugeBar*>(&widget) != nullptr;
    case ControlKind::StepControl:
        return widget.inherits("QSpinBox");
    case ControlKind::ListBox:
        return widget.inherits("QListWidget");
    case ControlKind::FolderTree:
        return widget.inherits("QTreeView");
    case ControlKind::Swatch:
    case ControlKind::Panel:
    case ControlKind::Frame:
        return widget.inherits("QFrame");
    case ControlKind::ImageView:
        return dynamic_cast<const TImgView32*>(&widget) != nullptr;
    case ControlKind::ProgressBar:
        return widget.inherits("QProgressBar");
    case ControlKind::PageControl:
        return widget.inherits("QTabWidget");
    case ControlKind::Page:
        // A page is recognised only by where it sits: its parent's parent must be a QTabWidget,
        // and a widget with no parent or no grandparent fails.
        return widget.parentWidget() && widget.parentWidget()->parentWidget() &&
               widget.parentWidget()->parentWidget()->inherits("QTabWidget");
    }
    // Reached only for a kind value outside the enumerators listed in the switch.
    return false;
}

QString Q(std::string_view text)
{
    // Builds the string from the view's pointer and length, so the view need not end in a null;
    // the bytes are read as UTF-8.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

TEST(ControlCatalogue, EveryControlIsOneWidgetOfItsKindInItsWindow)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    // Starts at Ended, so the assertion below fails unless CreateProgramWindows sets it to Ready.
    StartUpResult result = StartUpResult::Ended;
    const ProgramWindows windows = CreateProgramWindows(folder.Paths(), result);
    ASSERT_EQ(result, StartUpResult::Ready);
    // Finds the top-level window for a ControlWindow: the main window directly, any other by
    // matching object name, or null when no window has that name.
    const auto window = [&](ControlWindow of) -> const QWidget* {
        if (of == ControlWindow::MainWindow)
            return windows.main.get();
        for (const auto& other : windows.others)
            if (other->objectName() == Q(ObjectName(of)))
                return other.get();
        return nullptr;
    };
    for (const Control control : kAllControls) {
        SCOPED_TRACE(ObjectName(control));
        const QWidget* holder = window(WindowOf(control));
        ASSERT_NE(holder, nullptr) << ObjectName(WindowOf(control));
        // findChildren searches every level below the window, so exactly one widget anywhere in
        // that window may carry the control's object name.
        const QList<QWidget*> found = holder->findChildren<QWidget*>(Q(ObjectName(control)));
        ASSERT_EQ(found.size(), 1);
        EXPECT_TRUE(IsOfKind(*found.front(), KindOf(control)))
            << "a " << found.front()->metaObject()->className();
        if (KindOf(control) == ControlKind::RadioGroup) {
            // A radio group must hold at least one radio button, checked by asking for index 0.
            EXPECT_NE(RadioButtonOf(*holder, control, 0), nullptr);
        }
    }
}

TEST(ControlCatalogue, NamesAreUniqueAndDocumentedNamesLeadBack)
{
    std::set<std::string_view> objectNames;
    // Object names must be unique across the whole catalogue. A documented name may repeat, but
    // only in a different window, since the set is keyed by window and name together.
    std::set<std::pair<ControlWindow, std::string_view>> documented;
    for (const Control control : kAllControls) {
        SCOPED_TRACE(ObjectName(control));
        EXPECT_TRUE(objectNames.insert(ObjectName(control)).second);
        EXPECT_TRUE(documented.insert({WindowOf(control), DocumentedName(control)}).second);
        // Another window's numbered name may also be one of the main window's; the
        // main window's control is the one the name stands for.
        const std::optional<Control> back = ControlOfDocumentedName(DocumentedName(control));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(DocumentedName(*back), DocumentedName(control));
        if (WindowOf(control) == ControlWindow::MainWindow) {
            EXPECT_EQ(*back, control);
        } else {
            // A documented name shared by two windows other than the main window fails here,
            // because the lookup would return one of them for the other.
            EXPECT_TRUE(*back == control || WindowOf(*back) == ControlWindow::MainWindow);
        }
    }
    EXPECT_EQ(ControlOfDocumentedName("ComboBox3"), Control::CellSize);
    EXPECT_EQ(ControlOfDocumentedName("Image1"), Control::SourceThumbnail);
    EXPECT_EQ(ControlOfDocumentedName("Image2"), Control::ResultThumbnail);
    // The lookup is exact: the empty string, an unknown number, another letter case and an object
    // name used in place of a documented name all give nullopt.
    for (const std::string_view unknown : {"", "ComboBox99", "combobox3", "CellSize"})
        EXPECT_EQ(ControlOfDocumentedName(unknown), std::nullopt) << unknown;
}
