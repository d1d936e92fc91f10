/*
 * Answers the program's requests to the desktop with Qt calls. Message boxes and file choosers are
 * modal: they hold up the caller until answered, and a cancelled chooser gives an empty string.
 * The unattended switch is asked by messageBox and askYesNo, which then print to standard error
 * and return at once; the choosers do not ask it and still open.
 */
#include "desktop/qt_platform.h"

#include "desktop/tone_player.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// The captions of a box's buttons as the operator would see them: "[确定]".
QString buttonCaptions(const QMessageBox& box)
{
    // The second alternative covers captions without brackets: "&Yes" reads Yes.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&")); // "是(&Y)" reads 是
    QStringList captions;
    for (const QAbstractButton* button : box.buttons())
        captions.append(QLatin1Char('[') + QString(button->text()).remove(mnemonic) + QLatin1Char(']'));
    return captions.join(QLatin1Char(' '));
}

} // namespace

// With CARRIER_CONFIG_UNATTENDED set, a box is written to standard error,
// its buttons last, and taken as answered at once, so that a start without
// anyone at the screen (an installation check, a script) can be watched to
// its end.
bool QtPlatform::unattended()
{
    // Presence alone counts: an empty value or 0 also switches it on.
    return qEnvironmentVariableIsSet("CARRIER_CONFIG_UNATTENDED");
}

void QtPlatform::messageBox(const QString& text, const QString& title, Icon icon)
{
    QMessageBox box(icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon, title,
                    text, QMessageBox::Ok, QApplication::activeWindow());
    // The box is built even when it is not shown, because the printed captions are read from its
    // buttons.
    if (unattended()) {
        QTextStream(stderr) << "[" << title << "] " << text << ' ' << buttonCaptions(box) << Qt::endl;
        return;
    }
    box.exec();
}

bool QtPlatform::askYesNo(const QString& question, const QString& title)
{
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // Enter then answers No, the same answer the unattended path gives.
    box.setDefaultButton(QMessageBox::No);
    if (unattended()) {
        QTextStream(stderr) << "[" << title << "] " << question << ' ' << buttonCaptions(box) << " -> no" << Qt::endl;
        return false;
    }
    return box.exec() == QMessageBox::Yes;
}

QString QtPlatform::chooseFolder(const QString& title)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, QString(),
                                             QFileDialog::ShowDirsOnly);
}

QString QtPlatform::chooseOpenFile(const QString& title, const QString& startFolder,
                                   const QString& filterDescription, const QString& filterPattern)
{
    QFileDialog dialog(QApplication::activeWindow(), title, startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a name that does not exist yet is accepted
    QString pattern = filterPattern;
    // Every semicolon goes, so "*.txt;" becomes "*.txt". The pattern has to hold a single
    // wildcard, as two would run together.
    pattern.remove(QLatin1Char(';'));
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(filterDescription, pattern));
    // The empty check guards first(), which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString QtPlatform::chooseSaveFile(const QString& title, const QString& suggestedPath,
                                   const QString& filterDescription, const QString& filterPattern)
{
    QFileDialog dialog(QApplication::activeWindow(), title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(filterDescription, filterPattern));
    // From "*.txt" this takes "txt", which the dialog adds to a name typed without a suffix.
    dialog.setDefaultSuffix(QFileInfo(filterPattern).suffix());
    dialog.selectFile(suggestedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool QtPlatform::openDocument(const QString& path)
{
    // True means the desktop accepted the request, not that the document was opened without
    // trouble.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtPlatform::openWebPage(const QUrl& address)
{
    return QDesktopServices::openUrl(address);
}

void QtPlatform::tone(int frequencyHz, int durationMs)
{
    playTone(frequencyHz, durationMs);
}

QString QtPlatform::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

void QtPlatform::exitProgram(int code)
{
    // This only tells the event loop to end and then returns, so callers have to leave by
    // themselves, as FrmMain::load does.
    QCoreApplication::exit(code);
}
