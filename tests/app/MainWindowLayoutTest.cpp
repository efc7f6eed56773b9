// SPDX-License-Identifier: GPL-3.0-or-later
// Every page of the main window at its fixed size: no control cut off, none over
// another. With QUORVEX_SCREENSHOTS set to a folder, each page is saved there as PNG.
#include "LayoutFaults.h"
#include "PortableFolder.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>

#include <gtest/gtest.h>

TEST(MainWindowLayout, EveryPageFitsTheFixedWindow)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    TForm1 form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    form.show();
    EXPECT_EQ(form.size(), QSize(877, 615));
    // The steppers' positions only tell up from down: they show their arrows, no number
    // beside the value labels of their gauges.
    for (const QSpinBox* stepper : form.findChildren<QSpinBox*>(QRegularExpression("^UpDown"))) {
        SCOPED_TRACE(stepper->objectName().toStdString());
        ASSERT_NE(stepper->findChild<QLineEdit*>(), nullptr);
        EXPECT_TRUE(stepper->findChild<QLineEdit*>()->isHidden());
    }

    auto* pages = form.findChild<QTabWidget*>("PageControl1");
    const std::vector<std::pair<int, QTabWidget*>> inner = {
        {0, form.findChild<QTabWidget*>("PageControl2")},
        {6, form.findChild<QTabWidget*>("PageControl3")}};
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
