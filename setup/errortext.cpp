// SPDX-License-Identifier: MIT
#include "errortext.h"

#include "platform.h"

namespace setup {

QString errorText(int error, const QString &path)
{
    const char *text = nullptr;
    switch (platform::fileErrorKind(error)) {
    case platform::FileErrorKind::NotFound:
        text = "「%1」が見つかりません。";
        break;
    case platform::FileErrorKind::NotAllowed:
        text = "「%1」へのアクセスが許可されていません。";
        break;
    case platform::FileErrorKind::DiskFull:
        text = "「%1」のあるディスクがいっぱいです。";
        break;
    case platform::FileErrorKind::OverQuota:
        text = "「%1」のあるディスクで使える容量を超えました。";
        break;
    case platform::FileErrorKind::ReadOnly:
        text = "「%1」は読み取り専用のディスクにあります。";
        break;
    case platform::FileErrorKind::TooLarge:
        text = "「%1」はファイルの大きさの上限を超えます。";
        break;
    case platform::FileErrorKind::InputOutput:
        text = "「%1」を読み書きできません（ディスクの入出力エラー）。";
        break;
    case platform::FileErrorKind::NotAFolder:
        text = "「%1」はフォルダーではありません。";
        break;
    case platform::FileErrorKind::IsAFolder:
        text = "「%1」はフォルダーです。";
        break;
    case platform::FileErrorKind::NotARegularFile:
        text = "「%1」は通常のファイルではありません。";
        break;
    case platform::FileErrorKind::NoMedium:
        text = "「%1」にメディアが入っていません。";
        break;
    case platform::FileErrorKind::NotAnswering:
        text = "「%1」が応答しません。";
        break;
    case platform::FileErrorKind::CutShort:
        text = "「%1」を最後まで読み取れませんでした。";
        break;
    case platform::FileErrorKind::Other:
        return QStringLiteral("「%1」: %2").arg(path, platform::systemErrorWords(error));
    }
    return QString::fromUtf8(text).arg(path);
}

QString pathRefusalText(const QString &path)
{
    if (path.contains(u'\r') || path.contains(u'\n'))
        return QStringLiteral("パスに改行が含まれているため、このファイルは選べません。\n") + path;
    if (platform::holdsStrayBytes(path))
        return QStringLiteral(
                   "パスに文字として読めない部分があるため、このファイルは選べません。\n")
            + path;
    return {};
}

} // namespace setup
