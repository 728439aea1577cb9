// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OpenWithDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "desktop/ExecLine.h"
#include "framework/ShownText.h"

namespace vantrel {

namespace {

// Builds a list of applications for a file type, lets the user pick one, and starts a picked
// application on files. The constructor fills the list widget and m_rows in step, so a row number
// is the only link between what is shown and its entry. Each selection change turns that number
// into m_chosen, which decides whether the dialog can be accepted. StartApplication needs no
// dialog: it expands the entry's command line and launches each resulting command, gathering
// failures as text.
QString FromBytes(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

QString TypeText(const QMimeType& type)
{
    return type.comment().isEmpty() ? type.name() : type.comment();
}

} // namespace

OpenWithDialog::OpenWithDialog(const MimeApplications& applications, const QMimeType& type, const QString& what,
                               QWidget* parent)
    : QDialog(parent)
{
    setObjectName("openWithDialog");
    setWindowTitle(QStringLiteral("Open With"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Open %1 with:").arg(what), this);
    prompt->setObjectName("openWithPrompt");
    // Plain text is forced because QLabel otherwise guesses the format, and a file name that looks
    // like markup would be rendered instead of shown.
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);

    m_list = new QListWidget(this);
    m_list->setObjectName("openWithList");
    m_list->setAccessibleName(QStringLiteral("Applications"));
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list);

    // Each row added to m_list must push exactly one element to m_rows. Two matching applications
    // and three others give headings at rows 0 and 3, which are null in m_rows, and entries at
    // rows 1, 2, 4, 5 and 6.
    const auto addHeading = [&](const QString& text) {
        auto* item = new QListWidgetItem(text, m_list);
        // Enabled but not selectable, so a heading looks normal and cannot become the choice.
        item->setFlags(Qt::ItemIsEnabled);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        m_rows.push_back(nullptr);
    };
    const auto addApplication = [&](const DesktopEntry* entry) {
        // An entry without a name is listed by its id, so its row is not blank.
        const QString name = entry->name.empty() ? FromBytes(entry->id) : QString::fromStdString(entry->name);
        auto* item = new QListWidgetItem(ShownText(name), m_list);
        item->setToolTip(ShownText(FromBytes(entry->id)));
        const QString icon = QString::fromStdString(entry->icon);
        // An icon value is either an absolute path, loaded as a file, or a name looked up in the
        // icon theme. An empty one leaves the row without an icon.
        if (!icon.isEmpty())
            item->setIcon(icon.startsWith(QLatin1Char('/')) ? QIcon(icon) : QIcon::fromTheme(icon));
        m_rows.push_back(entry);
    };

    const std::vector<const DesktopEntry*> forType = applications.ForTypes(TypeAndAncestors(type));
    if (!forType.empty()) {
        addHeading(QStringLiteral("Applications for %1").arg(TypeText(type)));
        for (const DesktopEntry* entry : forType)
            addApplication(entry);
    }
    bool others = false;
    for (const DesktopEntry* entry : applications.All()) {
        // Entries are compared by address, so this skips duplicates only while ForTypes and All
        // point at the same objects.
        if (std::find(forType.begin(), forType.end(), entry) != forType.end())
            continue;
        // The heading waits for the first remaining entry, so no heading stands over an empty
        // section.
        if (!others)
            addHeading(forType.empty() ? QStringLiteral("All applications") : QStringLiteral("Other applications"));
        others = true;
        addApplication(entry);
    }
    if (m_rows.empty()) {
        auto* none = new QListWidgetItem(QStringLiteral("No application is installed that opens files."), m_list);
        none->setFlags(Qt::NoItemFlags);
        m_rows.push_back(nullptr);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_open = buttons->addButton(QStringLiteral("Open"), QDialogButtonBox::AcceptRole);
    m_open->setObjectName("openWithOpenButton");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("openWithCancelButton");
    layout->addWidget(buttons);
    // The entry pointers are not owned here, so the entries must outlive the dialog and any use of
    // its choice.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_chosen)
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &OpenWithDialog::OnSelectionChanged);
    connect(m_list, &QListWidget::itemActivated, this, [this] {
        if (m_chosen)
            accept();
    });

    // The default, or the first that fits the type, is chosen to begin with.
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row]) {
            m_list->setCurrentRow(static_cast<int>(row));
            break;
        }
    // Called directly because no selection signal comes when there is no application row, and the
    // Open button would then stay enabled.
    OnSelectionChanged();
    resize(420, 440);
}

// Both the selection and the current row are checked, since a row can be current without being
// selected. A heading, the placeholder or no selection gives null, which also disables the button.
void OpenWithDialog::OnSelectionChanged()
{
    const int row = m_list->currentRow();
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    m_chosen = !selected.isEmpty() && row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? m_rows[static_cast<std::size_t>(row)]
                                                                                                : nullptr;
    m_open->setEnabled(m_chosen != nullptr);
}

std::vector<std::string> TypeAndAncestors(const QMimeType& type)
{
    std::vector<std::string> types;
    if (!type.isValid())
        return types;
    types.push_back(type.name().toStdString());
    for (const QString& ancestor : type.allAncestors())
        types.push_back(ancestor.toStdString());
    return types;
}

QString StartApplication(const DesktopEntry& application, const std::vector<std::string>& paths)
{
    std::vector<std::vector<std::string>> commands;
    try {
        // The whole line is expanded before anything starts, so a malformed one returns its error
        // with no process launched.
        commands = ExpandExecLine(application.exec, paths, {application.icon, application.name, application.path});
    } catch (const ExecLineError& error) {
        return QString::fromUtf8(error.what());
    }
    QStringList failed;
    for (const std::vector<std::string>& command : commands) {
        QString program = FromBytes(command.front());
        // Looked up here, not by whatever starts it: never in the working folder.
        if (!program.startsWith(QLatin1Char('/')))
            program = QStandardPaths::findExecutable(program);
        if (program.isEmpty()) {
            // A failure is noted and the loop goes on, so one command that fails does not hold
            // back the rest.
            failed << QStringLiteral("%1: the program \"%2\" was not found.")
                          .arg(ShownText(QString::fromStdString(application.name)), ShownText(FromBytes(command.front())));
            continue;
        }
        QStringList arguments;
        // Element 0 is the program, so the arguments begin at 1. They are passed as separate
        // strings, and spaces or quotes in a file name need no escaping.
        for (std::size_t k = 1; k < command.size(); ++k)
            arguments << FromBytes(command[k]);
        // Left to run on its own, as the desktop's opener leaves it.
        if (!QProcess::startDetached(program, arguments, FromBytes(application.workingDirectory)))
            failed << QStringLiteral("%1: \"%2\" could not be started.")
                          .arg(ShownText(QString::fromStdString(application.name)), ShownText(program));
    }
    return failed.join(QLatin1Char('\n'));
}

} // namespace vantrel
