// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDecoders.h"

// The reader of builds made without libwmf.
Decoded DecodeWmf(FileBytes, const std::string& fileName, const DecodeLimits&)
{
    return DecodeFailure("WMF", fileName, "WMF pictures are not supported by this build");
}
