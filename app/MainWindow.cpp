// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "Engine.h"
#include "FolderBrowser.h"
#include "LibraryTab.h"
#include "OptionHandlers.h"
#include "PaintBoardPage.h"
#include "Presets.h"
#include "QtEngineHost.h"
#include "QtUpdaterHost.h"
#include "RasterRangeBars.h"
#include "SettingsFile.h"
#include "SmallServices.h"
#include "WebUpdater.h"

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

// The explicit length is needed because a string_view need not end in a null character.
QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

/// A radio group is a group box whose buttons are named "<group>_<index>".
QList<QRadioButton*> GroupButtons(const QWidget* form, std::string_view name)
{
    // A missing group box gives an empty list.
    QList<QRadioButton*> buttons;
    if (const auto* box = form->findChild<QGroupBox*>(Q(name)))
        for (int i = 0;; ++i) {
            auto* button = box->findChild<QRadioButton*>(Q(name) + "_" + QString::number(i));
            if (!button)
                break;
            buttons.append(button);
        }
    return buttons;
}

/// The bars have no meta-object of their own, so they are found as widgets.
TGaugeBar* FindGauge(const QWidget* form, std::string_view name)
{
    // The cast gives null when the named widget exists but is not a TGaugeBar, so callers fall
    // through to their radio-group handling.
    return dynamic_cast<TGaugeBar*>(form->findChild<QWidget*>(Q(name)));
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Ranges and positions are applied before ConnectControls assigns the gauges' OnChange
    // callbacks. So these start positions reach no engine handler.
    ApplyGaugeRanges();
    ShowSteppersAsArrows();
    // The host is made before the engine, which takes it by reference. The settings window is made
    // after both because it holds the engine and this form.
    host_ = std::make_unique<QtEngineHost>(*this);
    engine_ = std::make_unique<Engine>(*host_);
    // Until start-up has read the settings, nothing a control does is saved.
    engine_->SettingsLoading = true;
    // The settings window gets the two colour index members by reference, plus a callback that
    // reruns ShowRAM.
    settingsWindow_.reset(new SettingsWindow{*engine_, *this, BarColorIndex, PreviewColorIndex,
                                             [this] { ShowRAM(); }});
    AddPreviewFrame();
    // The folder tree opens on the folder the program was started from.
    folderBrowser_ =
        new FolderBrowser(*ui->DriveComboBox1, *ui->DirectoryListBox1, ui->FileListBox1, this);
    // The browser is built before ConnectControls, because Options and the library tab read its
    // folder.
    folderBrowser_->SetFolder(QDir::currentPath().toStdString());
    // The glyphs the buttons show at rest; a run swaps the Create button's.
    host_->SetGlyph("BitBtn3", "Create");
    host_->SetGlyph("BitBtn1", "Create");
    host_->SetGlyph("BitBtn5", "Match");
    // Engine, host, settings window and folder browser must all exist before these calls, since
    // the connected lambdas and the pages use them.
    ConnectControls();
    ConnectSettingsControls();
}

TForm1::~TForm1() = default;

void TForm1::ApplyGaugeRanges()
{
    // The form keeps each gauge's range and start position as dynamic properties.
    for (QWidget* widget : findChildren<QWidget*>()) {
        auto* gauge = dynamic_cast<TGaugeBar*>(widget);
        if (!gauge)
            continue;
        // A property missing from the form converts to 0, so such a gauge gets 0 for max, min and
        // position.
        gauge->SetMax(gauge->property("max").toInt());
        gauge->SetMin(gauge->property("min").toInt());
        gauge->SetPosition(gauge->property("position").toInt());
    }
}

void TForm1::ShowSteppersAsArrows()
{
    // A stepper's position only tells a step up from a step down; the value it steps
    // is shown by the label beside it, so the stepper shows its arrows alone.
    for (QSpinBox* stepper : findChildren<QSpinBox*>()) {
        // Only spin boxes whose names start with "UpDown" are turned into bare arrows; other spin
        // boxes keep their number field.
        if (!stepper->objectName().startsWith("UpDown"))
            continue;
        QStyleOptionSpinBox option;
        option.initFrom(stepper);
        option.subControls = QStyle::SC_SpinBoxUp;
        // The width of the up-arrow sub-control is used as the arrow column's width.
        const int arrows =
            stepper->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, stepper)
                .width();
        if (auto* number = stepper->findChild<QLineEdit*>())
            number->hide();
        // The fixed width is the arrow column plus the frame on both sides, which leaves no room
        // for the hidden number field.
        stepper->setFixedWidth(arrows + 2 * stepper->style()->pixelMetric(QStyle::PM_SpinBoxFrameWidth));
    }
}

void TForm1::ConnectControls()
{
    // The engine's own handlers; the option handlers of the pages come with their pages.
    Engine& e = *engine_;
    // The lambdas capture the engine by reference. Connections made with this as context end with
    // the form, and the form owns the engine.
    connect(ui->BitBtn3, &QPushButton::clicked, this,
            [&e] { e.StartProcess(StartButton::Create); });
    connect(ui->BitBtn1, &QPushButton::clicked, this,
            [&e] { e.StartProcess(StartButton::Quorvexize); });
    connect(ui->SpeedButton8, &QPushButton::clicked, this, [&e] { e.SourceRead(); });
    // currentIndexChanged also fires on changes from code. SetItemIndex, SetText and SetItems
    // block the combo's signals, so they do not reach these handlers.
    connect(ui->ComboBox7, &QComboBox::currentIndexChanged, this, [&e] { e.SourceAnalyse(true); });
    connect(ui->ComboBox14, &QComboBox::currentIndexChanged, this, [&e] { e.InitiateDivisions(); });
    // OnChange is a plain callback member, not a signal, so assigning it replaces any earlier
    // handler.
    ui->GaugeBar9->OnChange = [&e](QWidget*) { e.SetDivisions(); };
    connect(ui->CheckBox15, &QCheckBox::toggled, this, [&e] { e.SingleCellMosaic(); });
    connect(ui->BitBtn5, &QPushButton::clicked, this,
            [&e] { e.SearchSimilar(SimilarityCaller::Probe); });
    connect(ui->SpeedButton2, &QPushButton::clicked, this, [&e] { e.EditMosaic(); });
    for (QPushButton* preview : {ui->BitBtn6, ui->BitBtn7})
        connect(preview, &QPushButton::clicked, this, [&e] { e.ShowPreview(true); });
    connect(ui->SpeedButton4, &QPushButton::clicked, this,
            [&e] { e.SourceFileRead(SourceButton::Creator); });
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, [&e] { e.LoadPicture(); });
    connect(ui->ComboBox2, &QComboBox::currentIndexChanged, this, [&e] { e.DatabaseRead(); });
    // Each size-related control passes its own SizeSender so RecalculateSize knows which one
    // changed.
    for (const auto& [combo, sender] : {std::pair{ui->ComboBox3, SizeSender::CellSize},
                                        {ui->ComboBox4, SizeSender::PrintSize},
                                        {ui->ComboBox5, SizeSender::Density},
                                        {ui->ComboBox23, SizeSender::MixerSize}})
        connect(combo, &QComboBox::currentIndexChanged, this,
                [&e, sender] { e.RecalculateSize(sender); });
    for (const auto& [box, sender] : {std::pair{ui->CheckBox12, SizeSender::RandomPattern},
                                      {ui->CheckBox33, SizeSender::Pattern}})
        connect(box, &QCheckBox::toggled, this, [&e, sender] { e.RecalculateSize(sender); });
    ui->GaugeBar3->OnChange = [&e](QWidget*) { e.RecalculateSize(SizeSender::RandomPatternGauge); };
    ui->GaugeBar17->OnChange = [&e](QWidget*) { e.RecalculateSize(SizeSender::PatternGauge); };
    connect(&Timer1, &QTimer::timeout, this, [this] { ShowDateTime(); });
    connect(ui->SpeedButton11, &QPushButton::clicked, this, [this] { ShowAbout(); });
    // Only the interval is set here, so ShowDateTime runs once a second after the timer is
    // started.
    Timer1.setInterval(1000);
    // The option handlers and presets are connected before the pages are created.
    ConnectOptionHandlers();
    ConnectSmallServices();
    paintBoardPage_ = new PaintBoardPage(*this);
    libraryTab_ = new LibraryTab(*this);
    // The library tab is constructed first and connected in a separate call afterwards.
    libraryTab_->Connect();
    ConnectMixer();
}

void TForm1::ConnectSmallServices()
{
    smallServices_ = new SmallServices(*this, *settingsWindow_);
}

void TForm1::ConnectOptionHandlers()
{
    optionHandlers_ = std::make_unique<OptionHandlers>(*this);
    optionHandlers_->Connect();
    presets_ = std::make_unique<Presets>(*this);
    presets_->Connect();
}

void TForm1::AddPreviewFrame()
{
    // The zoom frame marks a detail of the source, so it lies on the source thumbnail
    // whose box the engine measures it in.
    auto* frame = new QFrame(ui->Image1);
    frame->setObjectName("pwin");
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet("border: 1px solid #00ffff");
    frame->setGeometry(0, 0, 0, 0);
    frame->hide();
}

void TForm1::ConnectSettingsControls()
{
    // Each name in kSettingsControls is bound to the first kind found: a check box, then a line
    // edit, then a combo, then a radio group. A name matching none of these leaves GroupButtons
    // empty and connects nothing.
    for (std::string_view name : kSettingsControls) {
        const auto save = [this, name] { SaveSettings(*settingsWindow_, name); };
        // Each control passes only its own name to SaveSettings, so a change saves that one entry.
        if (auto* box = findChild<QCheckBox*>(Q(name)))
            connect(box, &QCheckBox::toggled, this, save);
        else if (auto* edit = findChild<QLineEdit*>(Q(name)))
            connect(edit, &QLineEdit::textChanged, this, save);
        else if (auto* combo = findChild<QComboBox*>(Q(name)))
            connect(combo, &QComboBox::activated, this, save);
        else
            for (QRadioButton* button : GroupButtons(this, name))
                connect(button, &QRadioButton::toggled, this, [save](bool on) {
                    // toggled fires for the button being unchecked as well as the one being
                    // checked. Saving only on "on" means one switch saves once.
                    if (on)
                        save();
                });
    }
}

bool TForm1::Checked(std::string_view name) const
{
    const auto* button = findChild<QAbstractButton*>(Q(name));
    // Returns false when no button has the name or the button is not checkable.
    return button && button->isCheckable() && button->isChecked();
}

void TForm1::SetChecked(std::string_view name, bool checked)
{
    // A change from code runs the control's handler as a user's click does.
    if (auto* button = findChild<QAbstractButton*>(Q(name)); button && button->isCheckable())
        button->setChecked(checked);
}

int TForm1::Position(std::string_view name) const
{
    // A gauge takes precedence over a radio group of the same name.
    if (const TGaugeBar* gauge = FindGauge(this, name))
        return gauge->Position();
    const QList<QRadioButton*> buttons = GroupButtons(this, name);
    // For example, with RadioGroup1's second of three buttons checked, this returns 1.
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    // Returns -1 when the group has buttons but none is checked, and 0 when no such group is
    // found.
    return buttons.isEmpty() ? 0 : -1;
}

void TForm1::SetPosition(std::string_view name, int position)
{
    if (TGaugeBar* gauge = FindGauge(this, name)) {
        gauge->SetPosition(position);
        return;
    }
    const QList<QRadioButton*> buttons = GroupButtons(this, name);
    // A position outside the group's buttons is ignored; a gauge gets the value unchecked here.
    if (position >= 0 && position < buttons.size())
        buttons[position]->setChecked(true);
}

int TForm1::ItemIndex(std::string_view name) const
{
    if (const auto* combo = findChild<QComboBox*>(Q(name)))
        return combo->currentIndex();
    if (const auto* list = findChild<QListWidget*>(Q(name)))
        return list->currentRow();
    // Returns -1 when the name is neither a combo nor a list.
    return -1;
}

void TForm1::SetItemIndex(std::string_view name, int index)
{
    if (auto* combo = findChild<QComboBox*>(Q(name))) {
        // Signals are blocked so handlers such as ComboBox1's picture loader do not run for
        // changes from code.
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index);
    } else if (auto* list = findChild<QListWidget*>(Q(name))) {
        // The list's signals are blocked the same way, so currentRowChanged does not reach its
        // handlers.
        const QSignalBlocker quiet(list);
        list->setCurrentRow(index);
    }
}

std::string TForm1::Text(std::string_view name) const
{
    // Lookup order is line edit, then label, then combo; any other widget kind gives an empty
    // string.
    if (const auto* edit = findChild<QLineEdit*>(Q(name)))
        return edit->text().toStdString();
    if (const auto* label = findChild<QLabel*>(Q(name)))
        return label->text().toStdString();
    if (const auto* combo = findChild<QComboBox*>(Q(name)))
        return combo->currentText().toStdString();
    return {};
}

void TForm1::SetText(std::string_view name, std::string_view text)
{
    if (auto* edit = findChild<QLineEdit*>(Q(name)))
        edit->setText(Q(text));
    else if (auto* label = findChild<QLabel*>(Q(name)))
        label->setText(Q(text));
    else if (auto* combo = findChild<QComboBox*>(Q(name))) {
        const QSignalBlocker quiet(combo);
        // On a non-editable combo, setCurrentText selects a matching item and does nothing when
        // there is none. On an editable combo it sets the edit text.
        combo->setCurrentText(Q(text));
    }
}

std::vector<std::string> TForm1::Items(std::string_view name) const
{
    std::vector<std::string> items;
    // A combo takes precedence over a list of the same name; other names give an empty vector.
    if (const auto* combo = findChild<QComboBox*>(Q(name)))
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
    else if (const auto* list = findChild<QListWidget*>(Q(name)))
        for (int i = 0; i < list->count(); ++i)
            items.push_back(list->item(i)->text().toStdString());
    return items;
}

void TForm1::SetItems(std::string_view name, const std::vector<std::string>& items)
{
    QStringList texts;
    for (const std::string& item : items)
        texts.append(QString::fromStdString(item));
    // The combo is blocked so clearing and refilling it do not fire index handlers. The list is
    // not blocked, so its signals still run.
    if (auto* combo = findChild<QComboBox*>(Q(name))) {
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(texts);
    } else if (auto* list = findChild<QListWidget*>(Q(name))) {
        list->clear();
        list->addItems(texts);
    }
}

void TForm1::SetColour(std::string_view name, Rgb8 colour)
{
    if (auto* widget = findChild<QWidget*>(Q(name))) {
        QPalette palette = widget->palette();
        // The colour goes into the Window role. autoFillBackground is needed for the widget to
        // paint that role behind itself.
        palette.setColor(QPalette::Window, QColor(colour.r, colour.g, colour.b));
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }
}
