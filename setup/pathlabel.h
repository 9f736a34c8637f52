// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QString>

#include <functional>

namespace setup {

// path as it fits into width, where advance(text) is the width that text takes: whole when it
// fits; else the start of the folder part is kept and the rest of it gives way to "…", so the
// file name stays visible ("/home/us…/name.jpg"); a name too long even for that shows its end
// after "…". Never splits a surrogate pair.
[[nodiscard]] QString elidePath(
    const QString &path, qreal width, const std::function<qreal(const QString &)> &advance);

// The path label: one line of left-aligned plain text at the top of its box, on its own
// background. text() is always the whole path; what is drawn is cut by elidePath when the path
// is wider than the box.
class PathLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PathLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace setup
