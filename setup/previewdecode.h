// SPDX-License-Identifier: MIT
#pragma once

#include "pictureload.h"

#include <QFuture>
#include <QSize>
#include <QString>

#include <memory>

namespace setup {

// A decode of a picture for the preview, running on a thread of its own.
struct PreviewDecode
{
    // The first frame, and for an animated picture the feed of the others, each decoded when
    // asked for. Finishes without a result when the decode was given up.
    QFuture<display::Picture> picture;
    // The decode goes on while this lives. Once its last copy goes, every later read of the file
    // fails, so the decode ends at its next read and hands nothing over.
    std::shared_ptr<void> wanted;
};

// Starts decoding the picture in the regular file at path, its format told by its content,
// upright as its orientation tag says and stretched to size (device pixels, proportions not
// kept), and returns at once. The thread opens and reads the file itself and owns all it uses:
// a file system that never answers holds that thread alone, and the caller may drop the decode
// at any time. The picture is null when path names no regular file or no picture that can be
// read.
[[nodiscard]] PreviewDecode startPreviewDecode(const QString &path, QSize size);

} // namespace setup
