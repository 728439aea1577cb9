// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ScreenFit.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

namespace vantrel {

namespace {

constexpr const char* kFilterName = "dialogScreenFit";
constexpr const char* kScrolledTextName = "messageTextScroll";

/// The frame the window manager draws around `window`: its own once it has
/// one, before that the frame of the window it belongs to, the best guess.
QMargins FrameOf(const QWidget& window)
{
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    for (const QWidget* candidate : {&window, owner}) {
        if (candidate && candidate->windowHandle()) {
            const QMargins frame = candidate->windowHandle()->frameMargins();
            if (!frame.isNull())
                return frame;
        }
    }
    return {};
}

QRect AvailableFor(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

/// A message box sizes itself to its text, however long, and lets no layout
/// shrink it: the text goes into a scrolled area as tall as the room leaves,
/// the buttons stay below it. The box then measures itself again, as it does
/// whenever its layout changes, and comes to the size the area asks for.
/// Needs the box as its layout has laid it out.
void ScrollMessageText(QMessageBox& box, const QSize& room)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    QLabel* text = nullptr;
    for (QLabel* label : box.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->text() == box.text())
            text = label;
    if (!grid || !text)
        return;
    auto* scroll = new QScrollArea(&box);
    scroll->setObjectName(kScrolledTextName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    const int otherWidth = box.width() - text->width();
    const int otherHeight = box.height() - text->height();
    scroll->setMinimumSize(std::min(text->width() + bar, room.width() - otherWidth),
                           std::max(room.height() - otherHeight, 3 * text->fontMetrics().height()));
    delete grid->replaceWidget(text, scroll);
    scroll->setWidget(text);
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&box, &relayout);
    // The box wraps its text only where it measures it too wide for a line, and
    // it measures the area now: in the area the lines wrap at its width.
    text->setWordWrap(true);
}

/// No larger than `room`, as far as the window's minimum size allows.
/// `laidOut`: its children stand where its layout puts them at its size.
void FitSize(QWidget& window, const QSize& room, bool laidOut)
{
    auto* box = qobject_cast<QMessageBox*>(&window);
    if (box && !laidOut)
        return;
    if (box && box->height() > room.height() && !box->findChild<QScrollArea*>(kScrolledTextName))
        ScrollMessageText(*box, room);
    const QSize size = window.size().boundedTo(room).expandedTo(window.minimumSize());
    if (size != window.size())
        window.resize(size);
}

/// Moved wholly inside `available` where it lies partly outside; a window
/// wider or taller than it keeps its top left corner on the screen.
void FitPosition(QWidget& window, const QRect& available)
{
    const QRect frame = window.frameGeometry();
    const int x = std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int y = std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        window.move(x, y);
}

QSize RoomFor(const QWidget& window, const QRect& available)
{
    return available.size().shrunkBy(FrameOf(window));
}

/// Fits each dialog as it is shown and whenever it grows. A dialog is sized
/// before its own show handling, so that Qt centres it over its owner at the
/// size it will have. A message box measures its text in that handling, and a
/// filter sees a resize before the layout has moved the children, so a box is
/// looked at once it is shown. A dialog's place is mended only then, or when
/// it grows on the screen: moving it earlier would keep Qt from placing it
/// over its owner.
class DialogFit : public QObject {
public:
    explicit DialogFit(QObject* parent) : QObject(parent) { setObjectName(kFilterName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::ShowToParent && type != QEvent::Resize)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || m_fitting || !dialog->isVisible())
            return false;
        const QRect available = AvailableFor(*dialog);
        if (available.isEmpty())
            return false;
        const bool shown = type == QEvent::ShowToParent ||
                           (type == QEvent::Resize && dialog->windowHandle() && dialog->windowHandle()->isExposed());
        m_fitting = true;
        FitSize(*dialog, RoomFor(*dialog, available), type == QEvent::ShowToParent);
        if (shown)
            FitPosition(*dialog, available);
        m_fitting = false;
        return false;
    }

private:
    bool m_fitting = false; ///< the resize and move it makes itself are not looked at again
};

} // namespace

void FitToScreen(QWidget& window)
{
    const QRect available = AvailableFor(window);
    if (available.isEmpty())
        return;
    FitSize(window, RoomFor(window, available), true);
    FitPosition(window, available);
}

void KeepDialogsOnScreen(QCoreApplication& app)
{
    if (!app.findChild<DialogFit*>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly))
        app.installEventFilter(new DialogFit(&app));
}

} // namespace vantrel
