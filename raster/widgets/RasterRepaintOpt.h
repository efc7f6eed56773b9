// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterContainers.h"
#include "RasterCore.h"
#include "RasterLayers.h"

#include <vector>

/// The repaint optimiser's interface: it turns changed areas of the shown bitmap and of
/// layers into a short list of rectangles of the back buffer to repaint. The base does
/// nothing; a descendant does the bookkeeping.

/// `r` grown by `dx` and `dy` on every side, also when it is reversed (Left > Right or
/// Top > Bottom), where the growth points the other way.
void GrowArea(TRect& r, int dx, int dy);

class TCustomRepaintOptimizer {
  public:
    /// Works on `buffer` (the paint box's back buffer) and fills `invalidRects`; owns
    /// neither.
    TCustomRepaintOptimizer(TBitmap32& buffer, TRectList& invalidRects);
    /// Unregisters every collection.
    virtual ~TCustomRepaintOptimizer();
    TCustomRepaintOptimizer(const TCustomRepaintOptimizer&) = delete;
    TCustomRepaintOptimizer& operator=(const TCustomRepaintOptimizer&) = delete;

    virtual bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool value) { enabled_ = value; }

    /// Registers `collection` once and listens to its list changes.
    void AttachCollection(TLayerCollection* collection);
    void DetachCollection(TLayerCollection* collection);

    virtual void PaintStarting() {}
    virtual void PaintFinished() {}
    virtual void BufferPaintStarting() {}
    virtual void BufferPaintFinished() {}
    /// Forgets what is known about the buffer, so that the next paint repaints it all.
    virtual void ResetTiles() {}
    virtual bool HasPendingUpdates() const { return false; }
    /// Fills the rectangle list with what needs repainting.
    virtual void BuildDirtyRects() {}
    /// `area` of the buffer changed; with bit 30 of `info` set it is a line whose width is
    /// `info` and 0xFFFFFF.
    virtual void NoteChangedArea(const TRect& /*area*/, std::uint32_t /*info*/) {}
    virtual void NoteChangedLayer(TCustomLayer& /*layer*/) {}
    virtual void NoteBufferSize(int /*newWidth*/, int /*newHeight*/) {}

  protected:
    virtual void CollectionListChanged(TLayerCollection& /*sender*/,
                                       TLayerListNotification /*action*/, TCustomLayer* /*layer*/,
                                       int /*index*/)
    {
    }

    const std::vector<TLayerCollection*>& Collections() const { return collections_; }
    TBitmap32& Buffer() const { return buffer_; }
    TRectList& InvalidRects() const { return invalidRects_; }

  private:
    bool enabled_ = false;
    std::vector<TLayerCollection*> collections_;
    TBitmap32& buffer_;
    TRectList& invalidRects_;
};
