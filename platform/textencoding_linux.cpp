// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QStringDecoder>

namespace platform {

QString decodeLocal8(QByteArrayView bytes)
{
    return QString::fromLocal8Bit(bytes);
}

QString decodeLocal8Prefix(QByteArrayView bytes)
{
    // Stateful, and never flushed: an incomplete sequence at the end stays in the decoder.
    QStringDecoder decoder(QStringDecoder::System);
    return decoder.decode(bytes);
}

QByteArray encodeLocal8(const QString &text)
{
    return text.toLocal8Bit();
}

} // namespace platform
