// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ErrorGuard.h"

#include <exception>
#include <new>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "base/Error.h"
#include "framework/Application.h"
#include "framework/CommandIds.h"
#include "framework/Document.h"
#include "framework/ShownText.h"

namespace vantrel {

namespace {

QString AppName()
{
    if (Application* app = Application::Instance())
        return app->LoadString(IDS_APP_NAME);
    return QCoreApplication::applicationName();
}

QMessageBox::Icon IconFor(GuardContext context, QMessageBox::Icon commandIcon)
{
    return context == GuardContext::Open ? QMessageBox::Warning : commandIcon;
}

/// True for the error that the open document's file is no longer the one it
/// read, which reading it again mends.
bool IsOpenFileChanged(const Error& error)
{
    const auto* fileError = dynamic_cast<const FileError*>(&error);
    if (!fileError || fileError->GetCause() != FileError::Cause::Changed)
        return false;
    const Application* app = Application::Instance();
    const Document* document = app ? app->GetDocument() : nullptr;
    return document && !document->GetPath().empty() && document->GetPath() == error.Path();
}

/// The standard box, with a Reload button beside OK that opens the document's file again.
void ShowChangedBox(QWidget* owner, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, AppName(), ShownMessage(text), QMessageBox::Ok, owner);
    box.setObjectName("errorBox");
    QPushButton* reload = box.addButton(QStringLiteral("&Reload"), QMessageBox::AcceptRole);
    reload->setObjectName("reloadButton");
    box.setDefaultButton(reload);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    if (box.clickedButton() != reload)
        return;
    // After the command that failed has returned all the way: the views it
    // came from (a row's activation, a menu) are rebuilt by the open.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (Application* app = Application::Instance())
            app->ReloadDocument();
    });
}

} // namespace

void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text)
{
    // Messages name files and entries, which come from archives and file
    // systems: shown by the rule the list shows their names by.
    QMessageBox box(icon, AppName(), ShownMessage(text), QMessageBox::Ok, owner);
    box.setObjectName("errorBox"); // its caption and its text are what a screen reader reads
    box.exec();
}

bool RunGuarded(QWidget* owner, GuardContext context, const std::function<void()>& action)
{
    // The box is shown after the handler has unwound, so every object that the
    // failed work held (files, wait cursor, drawing locks) is already released.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QString text;
    bool reloadMends = false;
    try {
        action();
        return true;
    } catch (const Error& error) {
        icon = IconFor(context, QMessageBox::Critical);
        text = QString::fromUtf8(error.what());
        reloadMends = IsOpenFileChanged(error);
    } catch (const std::bad_alloc&) {
        icon = QMessageBox::Warning;
        text = context == GuardContext::Open ? QStringLiteral("Failed to open document.")
                                             : QStringLiteral("Out of memory.");
    } catch (const std::exception& error) {
        icon = IconFor(context, QMessageBox::Critical);
        text = QStringLiteral("An unexpected error occurred: %1").arg(QString::fromUtf8(error.what()));
    } catch (...) {
        icon = IconFor(context, QMessageBox::Critical);
        text = QStringLiteral("An unexpected error occurred.");
    }
    if (reloadMends)
        ShowChangedBox(owner, icon, text);
    else
        ShowMessageBox(owner, icon, text);
    return false;
}

} // namespace vantrel
