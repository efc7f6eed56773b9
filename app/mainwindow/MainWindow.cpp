// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/MainWindow.h"
#include "ui_MainWindow.h"

#include "Engine.h"
#include "InstanceLock.h"
#include "PathText.h"
#include "RasterRangeBars.h"
#include "WebUpdater.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/FolderBrowser.h"
#include "mainwindow/LibraryTab.h"
#include "mainwindow/OptionHandlers.h"
#include "mainwindow/PaintBoardPage.h"
#include "mainwindow/QtEngineHost.h"
#include "mainwindow/SmallServices.h"
#include "settings/Presets.h"
#include "settings/SettingsFile.h"
#include "updates/QtUpdaterHost.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleOptionSpinBox>

namespace {

QString Q(std::string_view text)
{
    return TextOfBytes(text);
}

/// A radio group is a group box whose buttons are named "<group>_<index>".
QList<QRadioButton*> GroupButtons(const QWidget* form, Control group)
{
    QList<QRadioButton*> buttons;
    const QString name = Q(ObjectName(group));
    if (const auto* box = form->findChild<QGroupBox*>(name))
        for (int i = 0;; ++i) {
            auto* button = box->findChild<QRadioButton*>(name + "_" + QString::number(i));
            if (!button)
                break;
            buttons.append(button);
        }
    return buttons;
}

/// The bars have no meta-object of their own, so they are found as widgets.
TGaugeBar* FindGauge(const QWidget* form, Control gauge)
{
    return dynamic_cast<TGaugeBar*>(form->findChild<QWidget*>(Q(ObjectName(gauge))));
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    ApplyGaugeRanges();
    ShowSteppersAsArrows();
    host_ = std::make_unique<QtEngineHost>(*this);
    engine_ = std::make_unique<Engine>(*host_);
    busyGate_ = std::make_unique<BusyGate>(*engine_, *host_);
    // Until start-up has read the settings, nothing a control does is saved.
    engine_->SettingsLoading = true;
    settingsWindow_.reset(new SettingsWindow{*engine_, *this, BarColorIndex, PreviewColorIndex,
                                             [this] { ShowRAM(); }});
    AddPreviewFrame();
    // The folder tree opens on the folder the program was started from.
    folderBrowser_ = new FolderBrowser(*ui->Drive, *ui->FolderTree, ui->FolderFiles, this);
    folderBrowser_->SetFolder(BytesOfText(QDir::currentPath()));
    // The glyphs the buttons show at rest; a run swaps the Create button's.
    host_->SetGlyph(Control::Create, "Create");
    host_->SetGlyph(Control::Quorvexize, "Create");
    host_->SetGlyph(Control::MatchProbe, "Match");
    ConnectControls();
    ConnectSettingsControls();
}

MainWindow::~MainWindow() = default;

void MainWindow::ApplyGaugeRanges()
{
    // The form keeps each gauge's range and start position as dynamic properties.
    for (QWidget* widget : findChildren<QWidget*>()) {
        auto* gauge = dynamic_cast<TGaugeBar*>(widget);
        if (!gauge)
            continue;
        gauge->SetMax(gauge->property("max").toInt());
        gauge->SetMin(gauge->property("min").toInt());
        gauge->SetPosition(gauge->property("position").toInt());
    }
}

void MainWindow::ShowSteppersAsArrows()
{
    // A step control's position only tells a step up from a step down; the value it
    // steps is shown by the label beside it, so it shows its arrows alone. The pen
    // speed is the one whose number is its value.
    for (const Control control : kAllControls) {
        if (KindOf(control) != ControlKind::StepControl ||
            WindowOf(control) != ControlWindow::MainWindow || control == Control::PenThickness)
            continue;
        auto* stepper = findChild<QSpinBox*>(Q(ObjectName(control)));
        if (!stepper)
            continue;
        QStyleOptionSpinBox option;
        option.initFrom(stepper);
        option.subControls = QStyle::SC_SpinBoxUp;
        const int arrows =
            stepper->style()
                ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, stepper)
                .width();
        if (auto* number = stepper->findChild<QLineEdit*>())
            number->hide();
        stepper->setFixedWidth(arrows +
                               2 * stepper->style()->pixelMetric(QStyle::PM_SpinBoxFrameWidth));
    }
}

void MainWindow::ConnectControls()
{
    // The engine's own handlers; the option handlers of the pages come with their pages.
    // A start button's click acts at once: during its work it is the stop request. Every
    // other handler here changes the engine, and one set off while other work waits for
    // the user runs once that work has ended (`BusyGate::Deferred`).
    Engine& e = *engine_;
    BusyGate& gate = *busyGate_;
    connect(ui->Create, &QPushButton::clicked, this, [&e] { e.StartProcess(StartButton::Create); });
    connect(ui->Quorvexize, &QPushButton::clicked, this,
            [&e] { e.StartProcess(StartButton::Quorvexize); });
    connect(ui->SubPictureOpen, &QPushButton::clicked, this,
            gate.Deferred([&e] { e.SourceRead(); }));
    connect(ui->SubPictureFile, &QComboBox::currentIndexChanged, this,
            gate.Deferred([&e] { e.SourceAnalyse(true); }));
    connect(ui->SubCellSize, &QComboBox::currentIndexChanged, this,
            gate.Deferred([&e] { e.InitiateDivisions(); }));
    ui->SubOverlap->OnChange = gate.Deferred([&e] { e.SetDivisions(); });
    connect(ui->SingleCell, &QCheckBox::toggled, this,
            gate.Deferred([&e] { e.SingleCellMosaic(); }));
    connect(ui->MatchProbe, &QPushButton::clicked, this,
            gate.Deferred([&e] { e.SearchSimilar(SimilarityCaller::Probe); }));
    connect(ui->EditMosaic, &QPushButton::clicked, this, gate.Deferred([&e] { e.EditMosaic(); }));
    for (QPushButton* preview : {ui->Preview, ui->MaskerPreview})
        connect(preview, &QPushButton::clicked, this, gate.Deferred([&e] { e.ShowPreview(true); }));
    connect(ui->SourceOpen, &QPushButton::clicked, this,
            gate.Deferred([&e] { e.SourceFileRead(SourceButton::Creator); }));
    connect(ui->SourceFile, &QComboBox::currentIndexChanged, this,
            gate.Deferred([&e] { e.LoadPicture(); }));
    connect(ui->BackgroundOpen, &QPushButton::clicked, this,
            gate.Deferred([&e] { e.SourceFileRead(SourceButton::Background); }));
    connect(ui->Background, &QComboBox::currentIndexChanged, this,
            gate.Deferred([&e] { e.LoadPicture(); }));
    connect(ui->GetProfiles, &QPushButton::clicked, this,
            gate.Deferred([&e] { e.CharacterizeLibrary(); }));
    // "Random build" rebuilds the preview when "Auto rebuild" is on.
    connect(ui->RandomBuild, &QCheckBox::toggled, this,
            gate.Deferred([&e] { e.ShowPreview(false); }));
    connect(ui->Library, &QComboBox::currentIndexChanged, this,
            gate.Deferred([&e] { e.DatabaseRead(); }));
    for (const auto& [combo, sender] : {std::pair{ui->CellSize, SizeSender::CellSize},
                                        {ui->PrintSize, SizeSender::PrintSize},
                                        {ui->Density, SizeSender::Density},
                                        {ui->VideoSize, SizeSender::MixerSize}})
        connect(combo, &QComboBox::currentIndexChanged, this,
                gate.Deferred([&e, sender = sender] { e.RecalculateSize(sender); }));
    for (const auto& [box, sender] : {std::pair{ui->RandomPattern, SizeSender::RandomPattern},
                                      {ui->SpecialPattern, SizeSender::Pattern}})
        connect(box, &QCheckBox::toggled, this,
                gate.Deferred([&e, sender = sender] { e.RecalculateSize(sender); }));
    ui->RandomPatternAmount->OnChange =
        gate.Deferred([&e] { e.RecalculateSize(SizeSender::RandomPatternGauge); });
    ui->SpecialPatternAmount->OnChange =
        gate.Deferred([&e] { e.RecalculateSize(SizeSender::PatternGauge); });
    connect(&Timer1, &QTimer::timeout, this, [this] { ShowDateTime(); });
    connect(ui->OpenAbout, &QPushButton::clicked, this, gate.Deferred([this] { ShowAbout(); }));
    Timer1.setInterval(1000);
    ConnectOptionHandlers();
    ConnectSmallServices();
    paintBoardPage_ = new PaintBoardPage(*this);
    libraryTab_ = new LibraryTab(*this);
    libraryTab_->Connect();
    ConnectMixer();
    ConnectPostStage();
}

void MainWindow::ConnectSmallServices()
{
    smallServices_ = new SmallServices(*this, *settingsWindow_);
}

void MainWindow::ConnectOptionHandlers()
{
    optionHandlers_ = std::make_unique<OptionHandlers>(*this);
    optionHandlers_->Connect();
    presets_ = std::make_unique<Presets>(*this);
    presets_->Connect();
}

void MainWindow::AddPreviewFrame()
{
    // The zoom frame marks a detail of the source, so it lies on the source thumbnail
    // whose box the engine measures it in.
    auto* frame = new QFrame(ui->SourceThumbnail);
    frame->setObjectName(Q(ObjectName(Control::PreviewFrame)));
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet("border: 1px solid #00ffff");
    frame->setGeometry(0, 0, 0, 0);
    frame->hide();
}

void MainWindow::ConnectSettingsControls()
{
    // Saved once no work waits for the user: the file is the engine's as much as theirs.
    for (const Control control : kSettingsControls) {
        const auto save =
            busyGate_->Deferred([this, control] { SaveSettings(*settingsWindow_, control); });
        const QString name = Q(ObjectName(control));
        if (auto* box = findChild<QCheckBox*>(name))
            connect(box, &QCheckBox::toggled, this, save);
        else if (auto* edit = findChild<QLineEdit*>(name))
            connect(edit, &QLineEdit::textChanged, this, save);
        else if (auto* combo = findChild<QComboBox*>(name))
            connect(combo, &QComboBox::activated, this, save);
        else
            for (QRadioButton* button : GroupButtons(this, control))
                connect(button, &QRadioButton::toggled, this, [save](bool on) {
                    if (on)
                        save();
                });
    }
    // The result folder is the one SaveLocation shows, whoever sets it (the user, start-up
    // or the library manager): the engine saves there, and every settings save writes it.
    connect(ui->SaveLocation, &QLineEdit::textChanged, this, busyGate_->Deferred([this] {
        engine_->ResultFolder = BytesOfText(ui->SaveLocation->text());
    }));
}

bool MainWindow::Checked(Control control) const
{
    const auto* button = findChild<QAbstractButton*>(Q(ObjectName(control)));
    return button && button->isCheckable() && button->isChecked();
}

void MainWindow::SetChecked(Control control, bool checked)
{
    // A change from code runs the control's handler as a user's click does.
    if (auto* button = findChild<QAbstractButton*>(Q(ObjectName(control)));
        button && button->isCheckable())
        button->setChecked(checked);
}

int MainWindow::Position(Control control) const
{
    if (const TGaugeBar* gauge = FindGauge(this, control))
        return gauge->Position();
    const QList<QRadioButton*> buttons = GroupButtons(this, control);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return buttons.isEmpty() ? 0 : -1;
}

void MainWindow::SetPosition(Control control, int position)
{
    if (TGaugeBar* gauge = FindGauge(this, control)) {
        gauge->SetPosition(position);
        return;
    }
    const QList<QRadioButton*> buttons = GroupButtons(this, control);
    if (position >= 0 && position < buttons.size())
        buttons[position]->setChecked(true);
}

int MainWindow::ItemIndex(Control control) const
{
    if (const auto* combo = findChild<QComboBox*>(Q(ObjectName(control))))
        return combo->currentIndex();
    if (const auto* list = findChild<QListWidget*>(Q(ObjectName(control))))
        return list->currentRow();
    return -1;
}

void MainWindow::SetItemIndex(Control control, int index)
{
    if (auto* combo = findChild<QComboBox*>(Q(ObjectName(control)))) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index);
    } else if (auto* list = findChild<QListWidget*>(Q(ObjectName(control)))) {
        const QSignalBlocker quiet(list);
        list->setCurrentRow(index);
    }
}

std::string MainWindow::Text(Control control) const
{
    if (const auto* edit = findChild<QLineEdit*>(Q(ObjectName(control))))
        return BytesOfText(edit->text());
    if (const auto* label = findChild<QLabel*>(Q(ObjectName(control))))
        return BytesOfText(label->text());
    if (const auto* combo = findChild<QComboBox*>(Q(ObjectName(control))))
        return BytesOfText(combo->currentText());
    return {};
}

void MainWindow::SetText(Control control, std::string_view text)
{
    if (auto* edit = findChild<QLineEdit*>(Q(ObjectName(control))))
        edit->setText(Q(text));
    else if (auto* label = findChild<QLabel*>(Q(ObjectName(control))))
        label->setText(Q(text));
    else if (auto* combo = findChild<QComboBox*>(Q(ObjectName(control)))) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentText(Q(text));
    }
}

std::vector<std::string> MainWindow::Items(Control control) const
{
    std::vector<std::string> items;
    if (const auto* combo = findChild<QComboBox*>(Q(ObjectName(control))))
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(BytesOfText(combo->itemText(i)));
    else if (const auto* list = findChild<QListWidget*>(Q(ObjectName(control))))
        for (int i = 0; i < list->count(); ++i)
            items.push_back(BytesOfText(list->item(i)->text()));
    return items;
}

void MainWindow::SetItems(Control control, const std::vector<std::string>& items)
{
    QStringList texts;
    for (const std::string& item : items)
        texts.append(TextOfBytes(item));
    if (auto* combo = findChild<QComboBox*>(Q(ObjectName(control)))) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(texts);
    } else if (auto* list = findChild<QListWidget*>(Q(ObjectName(control)))) {
        list->clear();
        list->addItems(texts);
    }
}

void MainWindow::SetColour(Control control, Rgb8 colour)
{
    if (auto* widget = findChild<QWidget*>(Q(ObjectName(control)))) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, QColor(colour.r, colour.g, colour.b));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}
