// SPDX-License-Identifier: GPL-3.0-or-later
// Every interactive control of the main window has a handler once the window is
// built, or is on the short list of controls that only hold a value the engine reads.
#include "ControlWidgets.h"
#include "PortableFolder.h"
#include "RasterRangeBars.h"
#include "mainwindow/MainWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <set>

namespace {

// `isSignalConnected` is protected; a member pointer taken through a subclass reaches
// it for any object.
struct SignalProbe : QObject {
    static bool Connected(const QObject& object, const char* signature)
    {
        const QMetaObject* meta = object.metaObject();
        const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature));
        return index >= 0 && (object.*(&SignalProbe::isSignalConnected))(meta->method(index));
    }
};

bool AnyConnected(const QObject& object, std::initializer_list<const char*> signatures)
{
    for (const char* signature : signatures)
        if (SignalProbe::Connected(object, signature))
            return true;
    return false;
}

/// Whether a control of an interactive kind has a handler; nullopt for kinds that
/// show things only.
std::optional<bool> HasHandler(const QWidget& window, Control control)
{
    const QWidget* widget = Widget<QWidget>(window, control);
    switch (KindOf(control)) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        return AnyConnected(*widget, {"clicked(bool)", "toggled(bool)", "pressed()"});
    case ControlKind::RadioGroup:
        for (int i = 0; const QRadioButton* button = RadioButtonOf(window, control, i); ++i)
            if (!AnyConnected(*button, {"clicked(bool)", "toggled(bool)"}))
                return false;
        return true;
    case ControlKind::ComboBox:
        return AnyConnected(
            *widget, {"currentIndexChanged(int)", "activated(int)", "currentTextChanged(QString)"});
    case ControlKind::Edit:
        return AnyConnected(*widget, {"textChanged(QString)", "editingFinished()"});
    case ControlKind::StepControl:
        return AnyConnected(*widget, {"valueChanged(int)"});
    case ControlKind::Gauge: {
        const auto* gauge = dynamic_cast<const TGaugeBar*>(widget);
        return gauge && (gauge->OnChange || gauge->OnMouseUp);
    }
    default:
        return std::nullopt;
    }
}

// Controls whose value the engine or the settings read when they need it; changing
// them runs nothing by design.
const std::set<Control> kValueOnly = {
    Control::Split,              // read by a run: split into parts
    Control::RandomizeEvery,     // read by a run's matching
    Control::RotateMasks,        // read by the cell renderer
    Control::RandomMaskSize,     // read by the cell renderer
    Control::MergeWhite,         // read by the cell renderer
    Control::AutoRebuild,        // read by the handlers that may rebuild the preview
    Control::SpecialRandomBuild, // copied into "Random build" when a run starts
    Control::PaintOver,          // read by the paint board while painting
    Control::SaveVideo,          // read by a run, which saves its frames while drawing
    Control::Drive,              // the one drive, "/"
    Control::SaveAsJpg,          // read when a result is saved
    Control::SaveAsBitmap,       // read when a result is saved
};

} // namespace

TEST(ControlWalk, EveryInteractiveControlHasAHandlerOrOnlyHoldsAValue)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    std::vector<std::string> unconnected, listedButConnected;
    for (const Control control : kAllControls) {
        if (WindowOf(control) != ControlWindow::MainWindow)
            continue;
        const std::optional<bool> handled = HasHandler(form, control);
        if (!handled)
            continue;
        if (!*handled && !kValueOnly.contains(control))
            unconnected.emplace_back(ObjectName(control));
        if (*handled && kValueOnly.contains(control))
            listedButConnected.emplace_back(ObjectName(control));
    }
    EXPECT_EQ(unconnected, std::vector<std::string>{});
    EXPECT_EQ(listedButConnected, std::vector<std::string>{});
}
