// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ShownText.h"

#include <string>

#include <QStringList>

#include "encodings/VisibleText.h"

namespace vantrel {

// Turns names and messages into displayable text by running UTF-8 bytes through VisibleText; both
// other functions end in the string_view overload.
QString ShownText(std::string_view utf8)
{
    const std::string shown = VisibleText(utf8, "\xEF\xBF\xBD");
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString ShownText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return ShownText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString ShownMessage(const QString& text)
{
    // split keeps empty parts by default, so "a\n\nb" keeps its blank middle line.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = ShownText(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace vantrel
