// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include <QString>

namespace vantrel {

class Document;
class FrameWindow;

/// Which document, frame and texts make up the program's one kind of document.
struct DocTemplate {
    // The seven fields of the document string, in its order.
    QString m_strWindowTitle;  ///< the caption's first part
    QString m_strDocName;      ///< the base of new documents' titles; empty gives "Untitled"
    QString m_strFileNewName;
    QString m_strFilterName;   ///< the Open dialog's first filter
    QString m_strFilterExt;    ///< ".snarv": that filter's pattern and the default suffix
    QString m_strRegFileTypeId;
    QString m_strRegFileTypeName;

    std::function<std::unique_ptr<Document>()> m_createDocument;
    /// Builds the frame with its views for the document; the caller owns it.
    std::function<std::unique_ptr<FrameWindow>(Document&)> m_createFrame;

    /// Splits a document string ("title\nname\n...") into the fields; missing
    /// fields stay empty.
    static DocTemplate FromDocString(const QString& docString);
};

} // namespace vantrel
