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

    // Chooses root again after the volume on notReady did not open, as setDrive does; the
    // next Down or Up on the closed list steps on from notReady, so the keys pass a volume
    // that never opens.
    void putBack(const QString &root, const QString &notReady);

    // The roots of all listed volumes.
    [[nodiscard]] QStringList roots() const;

signals:
    // Another volume was chosen, by the user or by setDrive.
    void changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Tells readers that the text shown has changed.
    void tellReadersShown();

    QString mShown; // as readers were last told
    int mStepFrom = -1; // where the next step of the keys starts, if not at the chosen volume
};

} // namespace setup
