// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a screen reader reads, through Qt's accessibility interfaces.
#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace vantrel::test {

/// What a screen reader reads as the name of `widget`.
inline QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("(not accessible)");
}

/// Every text a person sees in `window` is what its accessible name says: the
/// caption for the window, the text of each label, the label of each button.
inline void ExpectNamesAreTheVisibleTexts(QWidget* window)
{
    SCOPED_TRACE(window->objectName().toStdString());
    EXPECT_EQ(AccessibleName(window), window->windowTitle());
    for (QLabel* label : window->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->objectName().toStdString());
        // A label that names a field shows its "&" as the underlined key, not as text.
        const QString shown = label->buddy() ? QString(label->text()).remove(QLatin1Char('&')) : label->text();
        EXPECT_EQ(AccessibleName(label), shown);
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty())
            continue; // Qt's own picture buttons, such as the line edit's clear button
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(AccessibleName(button), QString(button->text()).remove(QLatin1Char('&')));
    }
}

} // namespace vantrel::test
