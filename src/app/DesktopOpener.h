// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QMimeType>
#include <QString>

namespace vantrel {

/// How a file is handed to the desktop to be shown: its type, the application
/// the desktop opens files of that type with, and the hand-over itself. The real
/// desktop is asked through xdg-utils (xdg-mime, xdg-open); tests put their own
/// in its place.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    /// The desktop entry that opens files of `mimeType` ("org.gnome.eog.desktop"):
    /// empty when the desktop has none, nothing when it cannot be asked at all.
    virtual std::optional<QString> DefaultApplication(const QString& mimeType) = 0;

    /// Hands the file at `path` to its default application; false when that
    /// could not even be started.
    virtual bool Open(const QString& path) = 0;

    /// The desktop of this run: the real one, or the one a test put in its place.
    static DesktopOpener& Current();

    /// For tests: `opener` stands in for the desktop until this is called with null.
    static void SetForTesting(DesktopOpener* opener);
};

/// The type of the file at `path`, as the desktop tells it by name and content.
QMimeType TypeOfFile(const QString& path);

/// True when the desktop would run a file of `type` rather than show it:
/// executables (whatever derives from application/x-executable: ELF, AppImages,
/// shell, Python, Perl and other scripts), JavaScript, desktop entries and
/// shortcuts, Windows and DOS programs, Java archives, installers and registry
/// files, and what Wine registers for Windows' own program types. Decided by
/// the type itself: JSON, though derived from JavaScript, is data.
bool DesktopWouldRun(const QMimeType& type);

/// True when nothing is known of the type (application/octet-stream): no
/// application can be its default, but the user may still choose one.
bool IsUnknownType(const QMimeType& type);

/// True when the file at `path` is of such a type by its name or by its content:
/// a program named "notes.txt" is still a program.
bool DesktopWouldRunFile(const QString& path);

} // namespace vantrel
