// SPDX-License-Identifier: MIT
#include "platform.h"

#include <QStringDecoder>
#include <QUtf8StringView>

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

namespace {

// A stray byte's stand-in: a low surrogate with no high one before it, which no valid text holds.
constexpr char16_t strayByteBase = 0xDC00;

bool isStrayByte(QStringView text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    return c >= strayByteBase + 0x80 && c <= strayByteBase + 0xFF
        && (at == 0 || !text[at - 1].isHighSurrogate());
}

// How many bytes the character starting at bytes[at] takes, or 0 where none valid starts there.
qsizetype characterLength(QByteArrayView bytes, qsizetype at)
{
    const auto lead = uchar(bytes[at]);
    const qsizetype length = lead < 0x80 ? 1
        : lead >= 0xC2 && lead < 0xE0    ? 2
        : lead >= 0xE0 && lead < 0xF0    ? 3
        : lead >= 0xF0 && lead < 0xF5    ? 4
                                         : 0;
    if (length == 0 || at + length > bytes.size())
        return 0;
    return QUtf8StringView(bytes.sliced(at, length)).isValidUtf8() ? length : 0;
}

} // namespace

QString decodeFileName(QByteArrayView bytes)
{
    if (QUtf8StringView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        if (const qsizetype length = characterLength(bytes, at)) {
            name += QString::fromUtf8(bytes.sliced(at, length));
            at += length;
        } else {
            name += QChar(char16_t(strayByteBase + uchar(bytes[at])));
            ++at;
        }
    }
    return name;
}

QByteArray encodeFileName(QStringView name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype start = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (!isStrayByte(name, at))
            continue;
        bytes += name.sliced(start, at - start).toUtf8();
        bytes += char(name[at].unicode() - strayByteBase);
        start = at + 1;
    }
    bytes += name.sliced(start).toUtf8();
    return bytes;
}

bool holdsStrayBytes(QStringView name)
{
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (isStrayByte(name, at))
            return true;
    }
    return false;
}

} // namespace platform
