// SPDX-License-Identifier: GPL-3.0-or-later
// Every page of the main window at its fixed size: no control cut off, none over
// another. With QUORVEX_SCREENSHOTS set to a folder, each page is saved there as PNG.
#include "ControlWidgets.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"

#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

TEST(MainWindowLayout, EveryPageFitsTheFixedWindow)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    form.show();
    EXPECT_EQ(form.size(), QSize(877, 615));
    // The steppers' positions only tell up from down: they show their arrows, no number
    // beside the value labels of their gauges. The pen speed's number is its value.
    int steppers = 0;
    for (const Control control : kAllControls) {
        if (KindOf(control) != ControlKind::StepControl ||
            WindowOf(control) != ControlWindow::MainWindow)
            continue;
        SCOPED_TRACE(ObjectName(control));
        const auto* stepper = Widget<QSpinBox>(form, control);
        ASSERT_NE(stepper, nullptr);
        ASSERT_NE(stepper->findChild<QLineEdit*>(), nullptr);
        EXPECT_EQ(stepper->findChild<QLineEdit*>()->isHidden(), control != Control::PenThickness);
        ++steppers;
    }
    EXPECT_EQ(steppers, 10);

    auto* pages = Widget<QTabWidget>(form, Control::Pages);
    const std::vector<std::pair<int, QTabWidget*>> inner = {
        {0, Widget<QTabWidget>(form, Control::CreatorPages)},
        {6, Widget<QTabWidget>(form, Control::SettingsPages)}};
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QTabWidget* tabs = nullptr;
        for (const auto& [index, control] : inner)
            if (index == page)
                tabs = control;
        for (int sub = 0; sub < (tabs ? tabs->count() : 1); ++sub) {
            if (tabs)
                tabs->setCurrentIndex(sub);
            QCoreApplication::processEvents();
            const QString name = QString("page%1-%2").arg(page).arg(sub);
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
            SaveScreenshot(form, name);
        }
    }
}
