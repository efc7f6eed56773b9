// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's view of the main window: every option it reads, taken from the widgets.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "FolderBrowser.h"
#include "LibraryTab.h"

#include "RasterImageView.h"
#include "RasterRangeBars.h"

namespace {

// The conversion goes through toStdString, giving UTF-8 text.
std::string Str(const QString& text)
{
    return text.toStdString();
}

// Items are read in row order; an empty list gives an empty vector.
std::vector<std::string> ListItems(const QListWidget* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(Str(list->item(i)->text()));
    return items;
}

} // namespace

// Builds a fresh snapshot from the widgets on every call, with nothing cached, so it reflects
// their state at the moment the engine asks. Combo indices are -1 when nothing is chosen.
MosaicOptions TForm1::Options() const
{
    MosaicOptions o;
    o.cellSizeIndex = ui->ComboBox3->currentIndex();
    o.printSizeIndex = ui->ComboBox4->currentIndex();
    o.densityIndex = ui->ComboBox5->currentIndex();
    o.quality = ui->GaugeBar5->Position();
    o.randomBuild = ui->CheckBox10->isChecked();

    o.sourceFile = Str(ui->ComboBox1->currentText());
    o.historyLimit = Str(ui->Edit1->text());
    o.addSourceToHistory = ui->CheckBox5->isChecked();
    // SourceFolder is a member of the form, not read from a widget.
    o.sourceFolder = SourceFolder;
    // Box sizes are the widgets' current pixel sizes, which the engine fits its previews into.
    o.sourceBoxWidth = ui->Image1->width();
    o.sourceBoxHeight = ui->Image1->height();
    o.gridBoxWidth = ui->Image2->width();
    o.gridBoxHeight = ui->Image2->height();
    o.zoomPreviewWidth = ui->Image22->width();
    o.zoomPreviewHeight = ui->Image22->height();

    o.libraryIndex = ui->ComboBox2->currentIndex();
    // The analysis method is passed as two booleans taken from separate radio buttons.
    o.pixelComparison = ui->RadioButton4->isChecked();
    o.colorImpression = ui->RadioButton6->isChecked();
    o.blurForAnalysis = ui->CheckBox40->isChecked();
    o.randomPixels = ui->CheckBox24->isChecked();
    // Numeric edits are passed as raw text, with no parsing here, so empty or non-numeric input
    // reaches the engine as it was typed.
    o.randomPixelCount = Str(ui->Edit8->text());
    o.useEveryPicture = ui->CheckBox19->isChecked();
    o.randomizeEvery = ui->CheckBox29->isChecked();
    o.minimumDistance = ui->CheckBox38->isChecked();
    o.distanceGauge = ui->GaugeBar19->Position();
    o.colorize = ui->RadioButton3->isChecked();
    o.singleCell = ui->CheckBox15->isChecked();

    o.subPictureFile = Str(ui->ComboBox7->currentText());
    o.subCellSizeIndex = ui->ComboBox14->currentIndex();
    o.divisionsGauge = ui->GaugeBar9->Position();
    o.subPictureBoxWidth = ui->Image16->width();
    o.subPictureBoxHeight = ui->Image16->height();
    o.subCellPrefixOn = ui->CheckBox18->isChecked();
    o.subCellPrefix = Str(ui->Edit5->text());
    // Every library entry is copied, not only the chosen one.
    for (int i = 0; i < ui->ComboBox2->count(); ++i)
        o.libraryItems.push_back(Str(ui->ComboBox2->itemText(i)));

    o.libraryFiles = ListItems(ui->ListBox2);
    // The new library's name comes from the library tab, and the folder to scan comes from the
    // folder browser.
    o.newLibraryName = libraryTab_->LibraryName();
    o.scanFolder = folderBrowser_->Folder();
    o.includeSubfolders = ui->CheckBox31->isChecked();
    o.resizeLibrary = ui->CheckBox2->isChecked();
    // Position gives -1 when the group has buttons but none is checked.
    o.resizeIndex = Position("RadioGroup1");
    o.multiFile = ui->CheckBox17->isChecked();
    o.cellsPerFileIndex = ui->ComboBox8->currentIndex();
    o.overviewWidth = ui->Image17->width();
    o.overviewHeight = ui->Image17->height();

    o.alphaMaskIndex = ui->ComboBox13->currentIndex();
    // For several combos both the index and the shown text are passed.
    o.alphaMaskName = Str(ui->ComboBox13->currentText());
    o.overlayIndex = ui->ComboBox16->currentIndex();
    o.effectIndex = ui->ComboBox15->currentIndex();
    o.sourceMaskIndex = ui->ComboBox20->currentIndex();
    o.sourceMaskName = Str(ui->ComboBox20->currentText());

    o.blend = ui->CheckBox4->isChecked();
    o.blendGauge = ui->GaugeBar6->Position();
    o.useAsAlpha = ui->CheckBox25->isChecked();
    o.alwaysBlur = ui->CheckBox39->isChecked();
    o.blurAmount = ui->GaugeBar21->Position();

    o.overlayName = Str(ui->ComboBox16->currentText());
    o.averageMix = ui->RadioButton1->isChecked();
    o.effectGauge1 = ui->GaugeBar1->Position();
    o.effectGauge2 = ui->GaugeBar2->Position();
    o.effectStyleIndex = ui->ComboBox17->currentIndex();
    o.effectStyle = Str(ui->ComboBox17->currentText());
    o.colorizeCells = ui->CheckBox20->isChecked();
    o.colorizeAmount = Str(ui->Edit7->text());
    o.mergeWhite = ui->CheckBox37->isChecked();
    o.coloredCanvas = ui->CheckBox22->isChecked();
    o.backgroundIndex = ui->ComboBox21->currentIndex();
    o.backgroundFile = Str(ui->ComboBox21->currentText());
    o.rotateMasks = ui->CheckBox41->isChecked();
    o.rotateFrom = Str(ui->Edit10->text());
    o.rotateTo = Str(ui->Edit11->text());
    o.rotateMinScale = Str(ui->Edit12->text());
    // videoSizeIndex is read from ComboBox23, the same combo connected with SizeSender::MixerSize.
    o.saveVideo = ui->CheckBox35->isChecked();
    o.videoSizeIndex = ui->ComboBox23->currentIndex();

    // These item texts repeat combos whose indices were read above.
    o.libraryItem = Str(ui->ComboBox2->currentText());
    o.cellSizeItem = Str(ui->ComboBox3->currentText());
    o.printSizeItem = Str(ui->ComboBox4->currentText());
    o.densityItem = Str(ui->ComboBox5->currentText());
    o.patternItem = Str(ui->ComboBox6->currentText());
    o.effectItem = Str(ui->ComboBox15->currentText());
    o.overlay32Index = ui->ComboBox18->currentIndex();
    o.overlay32Name = Str(ui->ComboBox18->currentText());
    o.randomMaskSize = ui->CheckBox42->isChecked();

    o.printTextOn = ui->CheckBox8->isChecked();
    o.printText = Str(ui->Edit3->text());
    o.printLogoOn = ui->CheckBox9->isChecked();
    o.differentSaveLocation = ui->CheckBox7->isChecked();
    o.saveLocation = Str(ui->Edit2->text());

    o.saveAsJpg = ui->RadioButton10->isChecked();
    o.jpgQuality = ui->JPGQuality->Position();
    o.autosave = ui->CheckBox27->isChecked();

    o.sharpenStrength = ui->GaugeBar10->Position();
    o.postContrastStrength = ui->GaugeBar11->Position();
    o.postLightenStrength = ui->GaugeBar12->Position();
    o.postSaturationStrength = ui->GaugeBar13->Position();
    o.preContrastStrength = ui->GaugeBar14->Position();
    o.preLightenStrength = ui->GaugeBar15->Position();
    o.preSaturationStrength = ui->GaugeBar16->Position();
    o.editWindowSizeIndex = ui->ComboBox12->currentIndex();

    o.patternOn = ui->CheckBox33->isChecked();
    o.patternGauge = ui->GaugeBar17->Position();
    o.randomPattern = ui->CheckBox12->isChecked();
    o.randomPatternGauge = ui->GaugeBar3->Position();
    o.autoRebuild = ui->CheckBox11->isChecked();
    // The pattern combo's keyboard focus at the moment of the call is part of the snapshot.
    o.patternComboFocused = ui->ComboBox6->hasFocus();

    // The index of the page in front.
    o.activePage = ui->PageControl1->currentIndex();
    o.paintOnBackground = ui->RadioButton7->isChecked();
    o.paintOver = ui->CheckBox36->isChecked();
    o.boardZoom = ui->GaugeBar18->Position();
    o.boardWidth = ui->DrawBoard->width();
    o.boardHeight = ui->DrawBoard->height();

    o.mixLeftFile = Str(ui->ComboBox9->currentText());
    o.mixLeftIndex = ui->ComboBox9->currentIndex();
    o.mixRightFile = Str(ui->ComboBox10->currentText());
    o.mixRightIndex = ui->ComboBox10->currentIndex();
    o.mixDivisions = ui->GaugeBar7->Position();
    o.mixRatio = ui->GaugeBar8->Position();
    // Both mixer radio groups are read through Position, so either gives -1 when none of its
    // buttons is checked.
    o.mixShape = Position("RadioGroup2");
    o.mixType = Position("RadioGroup3");
    o.mixPreviewWidth = ui->Image12->width();
    o.mixPreviewHeight = ui->Image12->height();
    o.mixResultWidth = ui->Image14->width();
    o.mixResultHeight = ui->Image14->height();

    // The last three options are plain check-box states.
    o.showPreviewWindow = ui->CheckBox26->isChecked();
    o.showGrid = ui->CheckBox13->isChecked();
    o.autoCharacterize = ui->CheckBox3->isChecked();
    return o;
}
