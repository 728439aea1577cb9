// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <QString>

class QMenu;

namespace vantrel {

class Document;
class View;

/// The main window of the document: caption, command routing to its views,
/// files dropped on it, activation.
class FrameWindow : public QMainWindow {
    Q_OBJECT
public:
    FrameWindow(Document& document, QString windowTitle);
    ~FrameWindow() override;

    Document& GetDocument() const { return m_document; }

    /// The view that has, or last had, the keyboard focus; null before any had it.
    View* GetActiveView() const { return m_pActiveView; }
    void SetActiveView(View* view);

    /// The caption: the window title, " - " and the document's title.
    void OnUpdateFrameTitle();

    /// Brings the window to the front, restoring it when minimised.
    void ActivateFrame();

    /// Called when a new or opened document has been read: on the first display
    /// the first pane becomes the active view and takes the focus (shown or not);
    /// then every view gets its initial update.
    virtual void InitialUpdateFrame();

    /// Shows `text` in the status bar for `milliseconds`, then what it showed
    /// before. The frame without a status bar shows nothing.
    virtual void ShowStatusMessage(const QString& text, int milliseconds);

    /// The third stop of command routing: true when the frame handled `id`.
    virtual bool OnCommand(int id);

    /// An action that issues command `id` through the routing, with the first line
    /// of the command's string as its status prompt. `text` may carry a key hint
    /// after a tab, which the menu shows right-aligned.
    QAction* AddCommand(QMenu* menu, int id, const QString& text,
                        const QKeySequence& shortcut = {});

protected:
    /// The views in pane order, for the first display and pane cycling.
    virtual QList<View*> Panes() const = 0;

    /// The window stays when the document's SaveModified says so (the user cancelled).
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OnFocusChanged(QWidget* old, QWidget* now);

    Document& m_document;
    QString m_strWindowTitle;
    View* m_pActiveView = nullptr;
    bool m_bShownDocument = false;
};

} // namespace vantrel
