// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/DocTemplate.h"

#include <QStringList>

namespace vantrel {

// Assigns the lines of a document string to the template's texts by position; the two factory
// functions stay empty for the caller to set.
DocTemplate DocTemplate::FromDocString(const QString& docString)
{
    const QStringList fields = docString.split(QLatin1Char('\n'));
    DocTemplate result;
    QString* const targets[] = {&result.m_strWindowTitle,  &result.m_strDocName,
                                &result.m_strFileNewName,  &result.m_strFilterName,
                                &result.m_strFilterExt,    &result.m_strRegFileTypeId,
                                &result.m_strRegFileTypeName};
    // Pieces past the last target are dropped; an empty piece keeps its place.
    for (qsizetype i = 0; i < fields.size() && i < qsizetype(std::size(targets)); ++i)
        *targets[i] = fields[i];
    return result;
}

} // namespace vantrel
