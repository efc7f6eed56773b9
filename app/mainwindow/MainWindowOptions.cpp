// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's view of the main window: every option it reads, taken from the widgets.
#include "mainwindow/MainWindow.h"
#include "ui_MainWindow.h"

#include "PathText.h"
#include "mainwindow/FolderBrowser.h"
#include "mainwindow/LibraryTab.h"

#include "RasterImageView.h"
#include "RasterRangeBars.h"

namespace {

// Converts a widget's text into the byte string the engine works with, through `BytesOfText`.
std::string Str(const QString& text)
{
    return BytesOfText(text);
}

// Returns the rows' texts in list order; an empty list gives an empty vector.
std::vector<std::string> ListItems(const QListWidget* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(Str(list->item(i)->text()));
    return items;
}

} // namespace

// Takes a snapshot of every option the engine reads, straight from the widgets at the moment of
// the call. Nothing is cached, so two calls around a user's change can differ. `libraryTab_` and
// `folderBrowser_` are created by the constructor, so this needs construction to have finished.
MosaicOptions MainWindow::Options() const
{
    MosaicOptions o;
    // Combo indices are Qt's current indices: -1 when the combo has no current item.
    o.cellSizeIndex = ui->CellSize->currentIndex();
    o.printSizeIndex = ui->PrintSize->currentIndex();
    o.densityIndex = ui->Density->currentIndex();
    // Gauge values are `TGaugeBar` positions, kept within the min and max that `ApplyGaugeRanges`
    // took from the form's properties.
    o.quality = ui->Quality->Position();
    o.randomBuild = ui->RandomBuild->isChecked();

    // Some combos are read both by text and by index, so the engine gets both the file name and
    // its place in the list.
    o.sourceFile = Str(ui->SourceFile->currentText());
    o.sourceFileIndex = ui->SourceFile->currentIndex();
    // Numeric edit fields are passed on as raw text, and so are the pixel count, colorize amount
    // and rotation limits below. Parsing them, and handling empty or invalid input, is left to the
    // engine.
    o.historyLimit = Str(ui->HistoryLimit->text());
    o.addSourceToHistory = ui->AddSourceToHistory->isChecked();
    // Copied from the folder that start-up found, not from a widget.
    o.sourceFolder = SourceFolder;
    // Box sizes are the widgets' current pixel sizes. The engine fits thumbnails and previews to
    // these boxes.
    o.sourceBoxWidth = ui->SourceThumbnail->width();
    o.sourceBoxHeight = ui->SourceThumbnail->height();
    o.gridBoxWidth = ui->ResultThumbnail->width();
    o.gridBoxHeight = ui->ResultThumbnail->height();
    o.zoomPreviewWidth = ui->ZoomPreview->width();
    o.zoomPreviewHeight = ui->ZoomPreview->height();

    o.libraryIndex = ui->Library->currentIndex();
    o.pixelComparison = ui->PixelComparison->isChecked();
    o.colorImpression = ui->ColorImpression->isChecked();
    o.blurForAnalysis = ui->BlurForAnalysis->isChecked();
    o.randomPixels = ui->RandomPixels->isChecked();
    o.randomPixelCount = Str(ui->RandomPixelCount->text());
    o.useEveryPicture = ui->UseEveryPicture->isChecked();
    o.randomizeEvery = ui->RandomizeEvery->isChecked();
    o.minimumDistance = ui->MinimumDistance->isChecked();
    o.distanceGauge = ui->RepeatDistance->Position();
    o.colorize = ui->OverlayColorize->isChecked();
    o.singleCell = ui->SingleCell->isChecked();

    o.subPictureFile = Str(ui->SubPictureFile->currentText());
    o.subCellSizeIndex = ui->SubCellSize->currentIndex();
    o.divisionsGauge = ui->SubOverlap->Position();
    o.subPictureBoxWidth = ui->SubPictureThumbnail->width();
    o.subPictureBoxHeight = ui->SubPictureThumbnail->height();
    o.subCellPrefixOn = ui->SubCellPrefixOn->isChecked();
    o.subCellPrefix = Str(ui->SubCellPrefix->text());
    // Lists every library name in combo order. The matching index is read separately into
    // `libraryIndex`.
    for (int i = 0; i < ui->Library->count(); ++i)
        o.libraryItems.push_back(Str(ui->Library->itemText(i)));

    o.libraryFiles = ListItems(ui->LibraryFiles);
    o.newLibraryName = libraryTab_->LibraryName();
    // Comes from the folder browser's own state rather than a widget, so it matches the folder
    // that `FolderBrowser::SetFolder` last set.
    o.scanFolder = folderBrowser_->Folder();
    o.includeSubfolders = ui->IncludeSubfolders->isChecked();
    o.resizeLibrary = ui->ResizeLibrary->isChecked();
    // A radio group's position is the index of its checked button, taken from names such as
    // "ResizeTo_0". If no button is checked it is -1, and if the group has no buttons it is 0.
    o.resizeIndex = Position(Control::ResizeTo);
    o.multiFile = ui->MultiFile->isChecked();
    o.cellsPerFileIndex = ui->CellsPerFile->currentIndex();
    o.overviewWidth = ui->SubCellMap->width();
    o.overviewHeight = ui->SubCellMap->height();

    o.alphaMaskIndex = ui->AlphaMask->currentIndex();
    o.alphaMaskName = Str(ui->AlphaMask->currentText());
    o.overlayIndex = ui->Overlay->currentIndex();
    o.effectIndex = ui->Effect->currentIndex();
    o.sourceMaskIndex = ui->SourceMask->currentIndex();
    o.sourceMaskName = Str(ui->SourceMask->currentText());

    o.blend = ui->Blend->isChecked();
    o.blendGauge = ui->BlendAmount->Position();
    o.useAsAlpha = ui->UseAsAlpha->isChecked();
    o.alwaysBlur = ui->AlwaysBlur->isChecked();
    o.blurAmount = ui->BlurAmount->Position();

    o.overlayName = Str(ui->Overlay->currentText());
    o.averageMix = ui->OverlayAverageMix->isChecked();
    o.effectGauge1 = ui->EffectDepth->Position();
    o.effectGauge2 = ui->EffectAmount->Position();
    o.effectStyleIndex = ui->EffectStyle->currentIndex();
    o.effectStyle = Str(ui->EffectStyle->currentText());
    o.colorizeCells = ui->ColorizeCells->isChecked();
    o.colorizeAmount = Str(ui->ColorizeAmount->text());
    o.mergeWhite = ui->MergeWhite->isChecked();
    o.coloredCanvas = ui->StartColoredCanvas->isChecked();
    o.backgroundIndex = ui->Background->currentIndex();
    o.backgroundFile = Str(ui->Background->currentText());
    o.rotateMasks = ui->RotateMasks->isChecked();
    o.rotateFrom = Str(ui->RotateFrom->text());
    o.rotateTo = Str(ui->RotateTo->text());
    o.rotateMinScale = Str(ui->MaskMinimumSize->text());
    o.saveVideo = ui->SaveVideo->isChecked();
    o.videoSizeIndex = ui->VideoSize->currentIndex();

    o.libraryItem = Str(ui->Library->currentText());
    o.cellSizeItem = Str(ui->CellSize->currentText());
    o.printSizeItem = Str(ui->PrintSize->currentText());
    o.densityItem = Str(ui->Density->currentText());
    o.patternItem = Str(ui->Pattern->currentText());
    o.effectItem = Str(ui->Effect->currentText());
    o.overlay32Index = ui->Overlay32->currentIndex();
    o.overlay32Name = Str(ui->Overlay32->currentText());
    o.randomMaskSize = ui->RandomMaskSize->isChecked();

    o.printTextOn = ui->PrintTextOn->isChecked();
    o.printText = Str(ui->PrintText->text());
    o.printLogoOn = ui->PrintLogoOn->isChecked();
    o.differentSaveLocation = ui->DifferentSaveLocation->isChecked();
    // The same text feeds `Engine::ResultFolder` through this edit's `textChanged` handler.
    o.saveLocation = Str(ui->SaveLocation->text());

    o.saveAsJpg = ui->SaveAsJpg->isChecked();
    o.jpgQuality = ui->JpgQuality->Position();
    o.autosave = ui->Autosave->isChecked();

    o.sharpenStrength = ui->PostSharpen->Position();
    o.postContrastStrength = ui->PostContrast->Position();
    o.postLightenStrength = ui->PostLighten->Position();
    o.postSaturationStrength = ui->PostSaturation->Position();
    o.preContrastStrength = ui->PreContrast->Position();
    o.preLightenStrength = ui->PreLighten->Position();
    o.preSaturationStrength = ui->PreSaturation->Position();
    o.editWindowSizeIndex = ui->EditWindowSize->currentIndex();

    o.patternOn = ui->SpecialPattern->isChecked();
    o.patternGauge = ui->SpecialPatternAmount->Position();
    o.randomPattern = ui->RandomPattern->isChecked();
    o.randomPatternGauge = ui->RandomPatternAmount->Position();
    o.autoRebuild = ui->AutoRebuild->isChecked();
    // True only if the pattern combo holds keyboard focus at the moment of the call.
    o.patternComboFocused = ui->Pattern->hasFocus();

    // The index of the page currently shown.
    o.activePage = ui->Pages->currentIndex();
    o.paintOnBackground = ui->PaintLoadBackground->isChecked();
    o.paintOver = ui->PaintOver->isChecked();
    o.boardZoom = ui->PaintScale->Position();
    o.boardWidth = ui->DrawBoard->width();
    o.boardHeight = ui->DrawBoard->height();

    o.mixLeftFile = Str(ui->MixLeftFile->currentText());
    o.mixLeftIndex = ui->MixLeftFile->currentIndex();
    o.mixRightFile = Str(ui->MixRightFile->currentText());
    o.mixRightIndex = ui->MixRightFile->currentIndex();
    o.mixDivisions = ui->MixDivisions->Position();
    o.mixRatio = ui->MixRatio->Position();
    // As with `ResizeTo`: if buttons "MixShape_0" to "MixShape_2" exist and the second is checked,
    // the shape is 1.
    o.mixShape = Position(Control::MixShape);
    o.mixType = Position(Control::MixType);
    o.mixPreviewWidth = ui->MixPreview->width();
    o.mixPreviewHeight = ui->MixPreview->height();
    o.mixResultWidth = ui->MixResult->width();
    o.mixResultHeight = ui->MixResult->height();

    // Unlike the gated handlers, reading these boxes has no side effects. It runs the same whether
    // or not work is busy.
    o.showPreviewWindow = ui->ShowPreviewWindow->isChecked();
    o.showGrid = ui->ShowGrid->isChecked();
    o.autoCharacterize = ui->AutoCharacterize->isChecked();
    return o;
}
