// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDecoders.h"

// The reader of builds made without libwmf.
Decoded DecodeWmf(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits)
{
    return DecodeWmfOnto(bytes, fileName, limits, {255, 255, 255});
}

Decoded DecodeWmfOnto(FileBytes, const std::string& fileName, const DecodeLimits&, Rgb8)
{
    return DecodeFailure("WMF", fileName, "WMF pictures are not supported by this build");
}
