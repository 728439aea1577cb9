// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FindField.h"

#include <QKeyEvent>

namespace vantrel {

// A line edit that turns two plain key presses into signals, so its owner decides what they do,
// and leaves editing to QLineEdit.
CFindField::CFindField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName("findField");
    setAccessibleName(QStringLiteral("Find files"));
    setPlaceholderText(QStringLiteral("Find files by name in the whole archive"));
    setClearButtonEnabled(true);
}

void CFindField::keyPressEvent(QKeyEvent* event)
{
    // The match is exact: with Shift held, say, Escape falls through to QLineEdit.
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        emit escapePressed();
        event->accept();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Down) {
        emit downPressed();
        event->accept();
        return;
    }
    // Without this call typing would have no effect.
    QLineEdit::keyPressEvent(event);
}

} // namespace vantrel
