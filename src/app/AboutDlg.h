// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vantrel {

/// The about box: name and version, the maker's homepage and e-mail address,
/// OK. Fixed size; OK, Esc and the close box end it.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    /// Shows the box modally; returns how it ended.
    int DoModal() { return exec(); }

    static const QString kHomepage;
    static const QString kEmail;

private:
    /// A rectangle given in dialog units (a quarter of the font's average
    /// character width, an eighth of its height) in pixels.
    QRect FromDialogUnits(int x, int y, int width, int height) const;
};

} // namespace vantrel
