#pragma once

#include <QTreeView>

#include "framework/View.h"

namespace vantrel {

class CVantrelExplorerDoc;

/// The left pane: the archive's folders as a tree, built from the scratch
/// folder's skeleton at every initial update.
class CLeftView : public QTreeView, public View {
    Q_OBJECT
public:
    CLeftView(CVantrelExplorerDoc& document, QWidget* parent = nullptr);
    ~CLeftView() override;

    CVantrelExplorerDoc* GetDocument() const;

    void OnInitialUpdate() override;
    QWidget* Widget() override { return this; }
};

} // namespace vantrel
