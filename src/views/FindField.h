// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace vantrel {

/// The field above the file list that finds files by a part of their name.
/// Escape gives up the search; Down goes on to the rows found.
class CFindField : public QLineEdit {
    Q_OBJECT
public:
    explicit CFindField(QWidget* parent = nullptr);

signals:
    void escapePressed();
    void downPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vantrel
