// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "Controls.h"

#include <cstdint>
#include <string>

class Engine;
class MainWindow;
class QWidget;

/// The list entries through which a split 32-bit overlay reaches the mosaic.
inline constexpr const char* kSplitMaskName = "m_32BitMask";
inline constexpr const char* kSplitOverlayName = "o_32BitOverlay";

/// The change handlers of the main window's option controls: they mirror options
/// into engine globals, show the small demonstration pictures and keep duplicated
/// controls in step. `sender` is the control whose change called the handler (or
/// another one when a handler is called from code), as in the window's events.
class OptionHandlers {
  public:
    explicit OptionHandlers(MainWindow& form);

    /// Binds every handler to its controls and the engine's `FollowSpecial` to this.
    void Connect();

    /// `Quality` "Quality": `CellDivisions`, `AccuracyValue`, `QualityValue` and the block
    /// demo in `QualityDemo` (random pixels instead while `VariationCount` is 40).
    void SetAccuracy();
    /// `Variation`: `VariationCount` from the variation table, `VariationValue` and
    /// `QualityCaption`.
    void SetVariation();
    /// `BlendAmount`: `BlendAmountValue` and the blend demo in `BlendDemo`.
    void SetBlend();
    /// Marks the library analysis out of date; no control is bound to it.
    void SetSubCells();
    /// `Pattern` / `MaskerPattern`: `PatternKind`, the other combo, the size, the pattern
    /// pictures; a change on `Pattern` marks the library analysis dirty unless the
    /// new pattern shares the old one's analysis.
    void SetPattern(QWidget* sender);
    /// `AlphaMask`: `MaskIndex` (0 unless the sender is `AlphaMask`), the mask pictures.
    void SetMask(QWidget* sender);
    /// `Overlay`: `OverlayIndex` and its picture; no preview when sent by `Overlay32`.
    void SetOverlay(QWidget* sender);
    /// `SourceMask`: `SourceMaskIndex`, the sampled source mask and its thumbnail.
    void SetSourceMask();
    /// `Overlay32`: splits the chosen 32-bit picture into the masks folder's
    /// "m_32BitMask.bmp" (grey 255 - alpha), "o_32BitOverlay.bmp" (the colours) and
    /// "o_32BitMask.bmp", then chooses the alpha-mask and overlay entries that name the
    /// first two and gives them the chosen entry's F1. Refused with a message when
    /// either list lacks its entry. Item 0 clears the masks. Runs once at a time.
    void Set32Bitmask();
    /// `MaskerReset`: the mask options back to their start, each handler run with `sender`.
    void ResetMasks(QWidget* sender);
    /// `Effect` / `EffectStyle`: the effect's captions, sub-types and preview.
    void SelectGraphicFX(QWidget* sender);
    /// `EffectDepth` / `EffectAmount` released: the effect preview, `EffectDepthValue` and
    /// `EffectAmountValue`.
    void UpdateFX();
    /// `BlurAmount`: `BlurAmountValue`; the blurred blend picture is made again.
    void SetBlendBlur();
    /// The canvas colour buttons: asks for a colour and shows it in the swatches; the
    /// paint page's button (`PaintCanvasColour`) also lays the board anew in that colour.
    void SetCanvasColor(QWidget* sender);
    /// Copies the duplicated controls from the page in front to their twins.
    void FollowSpecial();
    /// `OverlayAverageMix`, `OverlayTransparent`, `OverlayColorize`, the overlay type: the preview
    /// again (rendering reads the type from the buttons).
    void OverlayType();
    /// `UseEveryPicture`: the "no colour match" warning.
    void UseEveryPicture();
    /// The analysis method radio buttons: `AnalysisMethod`, dirty when it changed.
    void ChangeAnalysisMethod(QWidget* sender);

    /// List position of the chosen 32-bit overlay, 0 = none.
    std::uint8_t Overlay32Index = 0;

  private:
    void Apply32BitOverlay(int index);
    bool Split32BitPicture(const std::string& path);
    Bitmap24 EffectPreviewCell() const;
    void DrawEffectPreview(int effect);
    void ShowMaskFile(const std::string& name, std::initializer_list<Control> images);
    bool LoadMaskFile(const std::string& name, Bitmap24& picture);

    MainWindow& form_;
    Engine& engine_;
    bool following_ = false;
    bool overlay32Busy_ = false;
};
