#include "DesktopServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

void ErrorMessageBox::showMessageBox(QWidget* owner, const QString& text, const QString& title)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Critical, title, shown, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SystemFileDialog::prepare()
{
    initialDirectory = QDir::currentPath();
}

QString SystemFileDialog::chooseSystemFile(QWidget* owner)
{
    QFileDialog dialog(owner, QStringLiteral("Load System..."), initialDirectory,
                       QStringLiteral("Kinsmith Files (*.stm)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The file-type entry reads "Kinsmith Files", without its pattern.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // As with the plain open dialog, a typed name need not exist; the loader reports it.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!lastChosenPath.isEmpty())
        dialog.selectFile(lastChosenPath);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString chosen = dialog.selectedFiles().value(0);
    if (!chosen.isEmpty())
        lastChosenPath = chosen;
    return chosen;
}

void DesktopLinkOpener::openLink(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
