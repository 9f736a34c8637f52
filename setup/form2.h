// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QKeyEvent;

namespace setup {

// The about box: the two-colour title, the version, the publisher line and the program icon,
// at fixed size. Its "Ｏ　Ｋ" button and its title bar close it; Enter and Esc do nothing.
// Its children, by object name: "Command1", "Picture1" (which has the focus when it
// opens) and "Label1" to "Label5".
class Form2 : public QDialog
{
    Q_OBJECT

public:
    explicit Form2(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Command1_Click();
};

} // namespace setup
