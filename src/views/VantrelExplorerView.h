#pragma once

#include <QTreeView>

#include "framework/View.h"

namespace vantrel {

class CVantrelExplorerDoc;

/// The right pane: the files of the folder selected in the tree, as a report
/// list. Registers itself with the document as m_pListView at every initial
/// update.
class CVantrelExplorerView : public QTreeView, public View {
    Q_OBJECT
public:
    CVantrelExplorerView(CVantrelExplorerDoc& document, QWidget* parent = nullptr);
    ~CVantrelExplorerView() override;

    CVantrelExplorerDoc* GetDocument() const;

    void OnInitialUpdate() override;
    QWidget* Widget() override { return this; }

protected:
    bool event(QEvent* event) override;
};

} // namespace vantrel
