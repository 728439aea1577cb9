// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutDlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTextOption>
#include <QPushButton>

#include "app/Resource.h"

namespace vantrel {

// Builds a fixed-size modal box whose children are placed in dialog units, so that the layout
// follows the font in use when the box is constructed. The constructor creates each child,
// converts its place through FromDialogUnits and then freezes the window size; nothing is laid out
// again afterwards.
const QString CAboutDlg::kHomepage = QStringLiteral("www.example.org/vantrel");
const QString CAboutDlg::kEmail = QStringLiteral("vantrel@example.org");

namespace {

// Static text whose tabs stop every eight average characters, so that the
// values after "Homepage:\t" and "E-Mail:\t\t" line up.
class TabbedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws the text directly instead of calling QLabel's own painting, so alignment and word wrap
    // set on the label have no effect here.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTabStopDistance(8 * fontMetrics().averageCharWidth());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(contentsRect()), text(), option);
    }
};

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("aboutBox");
    // No accessible names here: the caption, the texts and the button's label are what is read.
    setWindowTitle(QStringLiteral("Info über VantrelExplorer"));
    setModal(true);

    auto* version = new QLabel(QStringLiteral("VantrelExplorer Version %1").arg(QLatin1String(kProgramVersion)), this);
    version->setObjectName("versionText");
    version->setTextFormat(Qt::PlainText);
    version->setGeometry(FromDialogUnits(40, 10, 119, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setGeometry(FromDialogUnits(156, 54, 50, 16));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // "Homepage:" is nine characters and passes the first stop at about eight, so one tab reaches
    // the second; the shorter "E-Mail:" needs two.
    auto* contact = new TabbedLabel(QStringLiteral("Homepage:\t%1\nE-Mail:\t\t%2").arg(kHomepage, kEmail), this);
    contact->setObjectName("contactText");
    contact->setTextFormat(Qt::PlainText);
    contact->setGeometry(FromDialogUnits(40, 23, 166, 25));

    const QRect frame = FromDialogUnits(0, 0, 213, 77);
    setFixedSize(frame.size());
    ok->setFocus();
}

// Multiplies before dividing, so that only the final fraction is cut off. With an average width of
// 7 and a height of 16, (40, 10, 119, 8) becomes (70, 20, 208, 16).
QRect CAboutDlg::FromDialogUnits(int x, int y, int width, int height) const
{
    const QFontMetrics metrics(font());
    const int unitX = metrics.averageCharWidth();
    const int unitY = metrics.height();
    return QRect(x * unitX / 4, y * unitY / 8, width * unitX / 4, height * unitY / 8);
}

} // namespace vantrel
