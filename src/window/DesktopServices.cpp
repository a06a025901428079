#include "window/DesktopServices.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

void ErrorMessageBox::showMessageBox(QWidget* owner, const QString& text, const QString& title)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Critical, title, shown, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ErrorMessageBox::showWarningList(QWidget* owner, const QStringList& lines,
                                      const QString& title)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlgWarnings"));
    dialog.setWindowTitle(title);
    auto* list = new QPlainTextEdit(&dialog);
    list->setObjectName(QStringLiteral("txtWarnings"));
    list->setAccessibleName(title);
    list->setReadOnly(true);
    list->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    list->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    list->setTabChangesFocus(true);
    list->setPlainText(lines.join(u'\n'));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(520, 280);
    list->setFocus();
    dialog.exec();
}

void SystemFileDialog::prepare()
{
    m_initialDirectory = QDir::currentPath();
}

QString SystemFileDialog::chooseSystemFile(QWidget* owner)
{
    // It opens in the folder of the last choice, not only on its name: a platform's own dialog
    // may show the name alone, which Open would then look for in the starting folder.
    const QString folder = m_lastChosenPath.isEmpty() ? m_initialDirectory
                                                      : QFileInfo(m_lastChosenPath).absolutePath();
    QFileDialog dialog(owner, QStringLiteral("Load System..."), folder,
                       QStringLiteral("Kinsmith Files (*.stm)"));
    // First: selecting the last choice below already asks the provider about that file.
    dialog.setIconProvider(&m_icons);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The file-type entry reads "Kinsmith Files", without its pattern.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // As with the plain open dialog, a typed name need not exist; the loader reports it.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!m_lastChosenPath.isEmpty())
        dialog.selectFile(m_lastChosenPath);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString chosen = dialog.selectedFiles().value(0);
    if (!chosen.isEmpty())
        m_lastChosenPath = chosen;
    return chosen;
}

namespace {
struct SaveFilter {
    CharacterFormat format;
    const char* filter;
    const char* suffix;
};
constexpr SaveFilter saveFilters[] = {{CharacterFormat::PlainText, "Plain text (*.txt)", "txt"},
                                      {CharacterFormat::Markdown, "Markdown (*.md)", "md"},
                                      {CharacterFormat::Json, "JSON (*.json)", "json"}};

const SaveFilter& saveFilterOf(CharacterFormat format)
{
    for (const SaveFilter& each : saveFilters)
        if (each.format == format)
            return each;
    return saveFilters[0];
}
} // namespace

std::optional<CharacterFileChooser::Choice>
CharacterSaveDialog::chooseCharacterFile(QWidget* owner, const Character& character)
{
    QFileDialog dialog(owner, QStringLiteral("Save Character"),
                       m_lastFolder.isEmpty() ? QDir::currentPath() : m_lastFolder);
    dialog.setIconProvider(&m_icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const SaveFilter& each : saveFilters)
        filters.append(QLatin1String(each.filter));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(QLatin1String(saveFilterOf(m_lastFormat).filter));
    // A name typed without an extension gets the one of the filter chosen.
    dialog.setDefaultSuffix(QLatin1String(saveFilterOf(m_lastFormat).suffix));
    // A name alone: the dialog stays in its folder. Another filter picked changes its extension.
    dialog.selectFile(suggestedFileName(character, m_lastFormat));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         for (const SaveFilter& each : saveFilters)
                             if (filter == QLatin1String(each.filter))
                                 dialog.setDefaultSuffix(QLatin1String(each.suffix));
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    Choice choice{dialog.selectedFiles().constFirst(), CharacterFormat::PlainText};
    for (const SaveFilter& each : saveFilters)
        if (dialog.selectedNameFilter() == QLatin1String(each.filter))
            choice.format = each.format;
    m_lastFolder = QFileInfo(choice.path).absolutePath();
    m_lastFormat = choice.format;
    return choice;
}

void DesktopLinkOpener::openLink(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
