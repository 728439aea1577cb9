// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace vantrel {

class Document;

/// What every pane that shows the document is besides its widget. A view
/// belongs to one document from its creation on; the framework calls
/// OnInitialUpdate after every new or successfully opened document.
class View {
public:
    explicit View(Document& document);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Document* GetDocument() const { return m_pDocument; }

    /// Called for every new or opened document, after the load.
    virtual void OnInitialUpdate() = 0;

    /// The first stop of command routing: true when the view handled `id`.
    virtual bool OnCommand(int id);

    /// The widget that is this view (the pane in the frame).
    virtual QWidget* Widget() = 0;

private:
    friend class Document;
    Document* m_pDocument;
};

} // namespace vantrel
