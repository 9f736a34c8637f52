// SPDX-License-Identifier: MIT
// The decoders of each format, for openDecoder(): each reads the header from the device's
// current position and gives null when the content is not its format or the header is broken.
#pragma once

#include "decoder.h"

namespace display {

// decoder, once its readHeader() has read the header; null if that failed.
template <typename FormatDecoder>
[[nodiscard]] std::unique_ptr<Decoder> withHeader(std::unique_ptr<FormatDecoder> decoder)
{
    if (!decoder->readHeader())
        return nullptr;
    return decoder;
}

[[nodiscard]] std::unique_ptr<Decoder> openPng(QIODevice &device);
[[nodiscard]] std::unique_ptr<Decoder> openBmp(QIODevice &device);
[[nodiscard]] std::unique_ptr<Decoder> openGif(QIODevice &device);
[[nodiscard]] std::unique_ptr<Decoder> openJpeg(QIODevice &device);

} // namespace display
