// SPDX-License-Identifier: MIT
// The speech line box's rule, without a window: what it holds of what is typed, pasted,
// committed by an input method or read from the settings file.
#pragma once

#include <QString>
#include <QValidator>

namespace setup {

// The most characters the box holds. A character is what the user sees as one (a grapheme
// cluster): a letter with its combining marks, an emoji with its modifiers, a character outside
// the Basic Multilingual Plane.
inline constexpr qsizetype speechLineLimit = 42;

struct SpeechBoxText
{
    QString text;
    qsizetype cursor = 0;

    friend bool operator==(const SpeechBoxText &, const SpeechBoxText &) = default;
};

// text with the cursor at cursor, as the box keeps it: every line break (CR LF, CR, LF) becomes
// a space, since the settings file takes one line only; and where it holds more than
// speechLineLimit characters, the characters just before the cursor give way (what was being
// typed or pasted there), then those at the end. Never splits a character.
[[nodiscard]] SpeechBoxText speechBoxText(const QString &text, qsizetype cursor);

// Holds the box to speechBoxText on every change: typing, pasting, input methods, setText.
class SpeechLineValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

} // namespace setup
