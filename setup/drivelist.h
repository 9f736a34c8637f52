// SPDX-License-Identifier: MIT
#pragma once

#include "platform.h"

#include <QComboBox>
#include <QList>
#include <QString>

namespace setup {

using Volume = platform::Volume;

// The drive list: a drop-down of volumes, each shown by its root and its name.
class DriveList : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveList(const QList<Volume> &volumes, QWidget *parent = nullptr);

    // The root of the chosen volume.
    [[nodiscard]] QString drive() const;

    // Chooses the volume mounted on root, and changed() follows at once if that is another
    // volume than before. A root that is not listed leaves the choice as it is.
    void setDrive(const QString &root);

    // The roots of all listed volumes.
    [[nodiscard]] QStringList roots() const;

signals:
    // Another volume was chosen, by the user or by setDrive.
    void changed();
};

} // namespace setup
