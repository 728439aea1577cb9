// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace vantrel {

/// Locks a widget against drawing for a bulk change and repaints it once,
/// at once, when the change is over, on every path out.
class UpdateLock {
public:
    explicit UpdateLock(QWidget* widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~UpdateLock()
    {
        m_widget->setUpdatesEnabled(true);
        m_widget->repaint();
    }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

private:
    QWidget* m_widget;
};

} // namespace vantrel
