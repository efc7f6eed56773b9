// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterCore.h"

#include <algorithm>
#include <climits>

void TPersistent::Assign(const TPersistent* source)
{
    if (!source)
        throw EConvertError("Cannot assign a nil to a " + ClassName() + ".");
    // The source decides how to copy itself into this object; the base AssignTo refuses with
    // EConvertError.
    source->AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& dest) const
{
    // Classes that accept a target override this; reaching the base means the pair of classes is
    // unsupported.
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName() + ".");
}

void TNotifiablePersistent::Changed()
{
    // Silent while an update bracket is open; EndUpdate does not fire the pending change.
    if (updateCount_ == 0 && OnChange)
        OnChange(this);
}

void TNotifiablePersistent::BeginUpdate()
{
    ++updateCount_;
}

void TNotifiablePersistent::EndUpdate()
{
    if (updateCount_ < 1)
        throw std::logic_error("Unpaired TThreadPersistent.EndUpdate");
    --updateCount_;
}

void TThreadPersistent::Lock()
{
    ++lockCount_;
    lock_.lock();
}

void TThreadPersistent::Unlock()
{
    lock_.unlock();
    --lockCount_;
}

bool TCustomMap::SetSize(int newWidth, int newHeight)
{
    // Negative sizes become 0; an unchanged size returns false with no notification.
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    if (newWidth == width_ && newHeight == height_)
        return false;
    ResizeStorage(width_, height_, newWidth, newHeight);
    // Storage is resized before Changed and OnResize, so handlers see the new size.
    Changed();
    NotifyResized();
    return true;
}

void TCustomMap::Delete()
{
    SetSize(0, 0);
}

bool TCustomMap::Empty() const
{
    return width_ == 0 || height_ == 0;
}

void TCustomMap::ResizeStorage(int& width, int& height, int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
}

void TCustomMap::NotifyResized()
{
    if (OnResize)
        OnResize(this);
}

TColor32 TCustomSampler::SampleAtInt(int x, int y)
{
    // The base SampleAtFixed and SampleAtFloat each call the other, so a subclass must override at
    // least one of them.
    return SampleAtFixed(FixedFromInt(x), FixedFromInt(y));
}

TColor32 TCustomSampler::SampleAtFixed(TFixed16 x, TFixed16 y)
{
    constexpr float kFixedToFloat = 1.0f / 65536;
    return SampleAtFloat(float(x) * kFixedToFloat, float(y) * kFixedToFloat);
}

TColor32 TCustomSampler::SampleAtFloat(float x, float y)
{
    return SampleAtFixed(FixedFromFloat(x), FixedFromFloat(y));
}

TRect TCustomSampler::SampleBounds() const
{
    return {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
}
