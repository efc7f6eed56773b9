// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <cstdint>
#include <string>

class Engine;
class TForm1;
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
    explicit OptionHandlers(TForm1& form);

    /// Binds every handler to its controls and the engine's `FollowSpecial` to this.
    void Connect();

    /// GaugeBar5 "Quality": `CellDivisions`, `AccuracyValue`, Label16 and the block
    /// demo in Image5 (random pixels instead while `VariationCount` is 40).
    void SetAccuracy();
    /// GaugeBar4: `VariationCount` from the variation table, Label22 and Label13.
    void SetVariation();
    /// GaugeBar6: Label15 and the blend demo in Image4.
    void SetBlend();
    /// Marks the library analysis out of date; no control is bound to it.
    void SetSubCells();
    /// ComboBox6 / ComboBox19: `PatternKind`, the other combo, the size, the pattern
    /// pictures; a change on ComboBox6 marks the library analysis dirty unless the
    /// new pattern shares the old one's analysis.
    void SetPattern(QWidget* sender);
    /// ComboBox13: `MaskIndex` (0 unless the sender is ComboBox13), the mask pictures.
    void SetMask(QWidget* sender);
    /// ComboBox16: `OverlayIndex` and its picture; no preview when sent by ComboBox18.
    void SetOverlay(QWidget* sender);
    /// ComboBox20: `SourceMaskIndex`, the sampled source mask and its thumbnail.
    void SetSourceMask();
    /// ComboBox18: splits the chosen 32-bit picture into the masks folder's
    /// "m_32BitMask.bmp" (grey 255 - alpha), "o_32BitOverlay.bmp" (the colours) and
    /// "o_32BitMask.bmp", then chooses the alpha-mask and overlay entries that name the
    /// first two and gives them the chosen entry's F1. Refused with a message when
    /// either list lacks its entry. Item 0 clears the masks. Runs once at a time.
    void Set32Bitmask();
    /// BitBtn8: the mask options back to their start, each handler run with `sender`.
    void ResetMasks(QWidget* sender);
    /// ComboBox15 / ComboBox17: the effect's captions, sub-types and preview.
    void SelectGraphicFX(QWidget* sender);
    /// GaugeBar1 / GaugeBar2 released: the effect preview, Label74 and Label75.
    void UpdateFX();
    /// GaugeBar21: Label139; the blurred blend picture is made again.
    void SetBlendBlur();
    /// The canvas colour buttons: asks for a colour and shows it in the swatches; the
    /// paint page's button (SpeedButton22) also lays the board anew in that colour.
    void SetCanvasColor(QWidget* sender);
    /// Copies the duplicated controls from the page in front to their twins.
    void FollowSpecial();
    /// RadioButton1..3, the overlay type: the preview again (rendering reads the type
    /// from the buttons).
    void OverlayType();
    /// CheckBox19: the "no colour match" warning.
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
    void ShowMaskFile(const std::string& name, std::initializer_list<const char*> images);
    bool LoadMaskFile(const std::string& name, Bitmap24& picture);

    TForm1& form_;
    Engine& engine_;
    bool following_ = false;
    bool overlay32Busy_ = false;
};
