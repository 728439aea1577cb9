// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QWidget;

namespace vantrel {

/// What the guarded code was doing, which decides the wording and the icon of
/// the box: a failed open is a warning, a failed command stops with an error.
enum class GuardContext { Open, Command };

/// The one place where the core's exceptions meet the user. Runs `action`; a
/// FileError, FormatError or any other vantrel::Error, memory exhaustion, or any
/// other exception it throws is shown in the standard message box (captioned with
/// the application's name, owned by `owner`) and goes no further, so no
/// exception ever reaches Qt's event loop. When the error is that the open
/// document's file has changed since it was read, the box also offers Reload,
/// which opens that file again once the box is closed. True when `action`
/// returned normally.
bool RunGuarded(QWidget* owner, GuardContext context, const std::function<void()>& action);

/// The standard message box: the application's name as caption, an OK button.
void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text);

} // namespace vantrel
