#include "app/Dialogs.h"
#include "app/FocusReturn.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QFileInfo>
#include <QRegularExpression>

QStringList TFileDialog::nameFilters() const
{
    QStringList out;
    const QStringList parts = Filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A pattern already shown in the description would be shown twice.
        static const QRegularExpression trailingPattern(QStringLiteral("\\s*\\([^()]*\\)$"));
        description.remove(trailingPattern);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*"); // files without an extension too
        }
        out << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return out;
}

QString TFileDialog::withDefaultExtension(const QString &fileName, const QString &defaultExt)
{
    QString ext = defaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || fileName.isEmpty())
        return fileName;
    if (!QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        return fileName + QLatin1Char('.') + ext;
    return fileName;
}

namespace {

bool sameFolder(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() ? ca == cb : QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

void TFileDialog::keepOutOf(const QString &folder, const QString &instead)
{
    const bool inside = (!FileName.isEmpty() && sameFolder(QFileInfo(FileName).absolutePath(), folder))
        || (FileName.isEmpty() && sameFolder(InitialDir, folder));
    if (!inside)
        return;
    FileName = instead;
    InitialDir = instead.isEmpty() ? QDir::homePath() : QFileInfo(instead).absolutePath();
}

bool TFileDialog::Execute()
{
    int index = FilterIndex;
    QString chosen;
    {
        const FocusReturn back(m_parent);
        chosen = m_backend->execute(*this, m_parent, &index);
    }
    if (chosen.isEmpty())
        return false;
    if (m_kind == Kind::Save)
        chosen = withDefaultExtension(chosen, DefaultExt);
    FileName = chosen;
    FilterIndex = index;
    InitialDir = QFileInfo(chosen).absolutePath();
    return true;
}

QString QtFileDialogBackend::execute(const TFileDialog &d, QWidget *parent, int *filterIndex)
{
    QFileDialog dialog(parent, d.Title);
    // Qt's own dialog, not the desktop's: a native one takes the keys on a
    // connection of its own, so the window never sees them, and its request
    // to be active again afterwards carries the time of a key from before
    // the dialog, which a window manager that prevents focus stealing
    // refuses (the window then stays inactive, and a screen reader answers
    // none of its keys). Qt's dialog is also read through the same
    // accessibility bridge as the window.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(d.kind() == TFileDialog::Kind::Save ? QFileDialog::AcceptSave
                                                             : QFileDialog::AcceptOpen);
    dialog.setFileMode(d.kind() == TFileDialog::Kind::Save ? QFileDialog::AnyFile
                                                           : QFileDialog::ExistingFile);
    // Saving replaces an existing file without asking, as the commands expect.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = d.nameFilters();
    dialog.setNameFilters(filters);
    if (d.FilterIndex >= 1 && d.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(d.FilterIndex - 1));
    if (!d.FileName.isEmpty()) {
        const QFileInfo info(d.FileName);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    } else if (!d.InitialDir.isEmpty()) {
        dialog.setDirectory(d.InitialDir);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    *filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (*filterIndex < 1)
        *filterIndex = d.FilterIndex;
    return dialog.selectedFiles().constFirst();
}

QString TFileDialog::textFilesFilter()
{
    return QStringLiteral("All files (*.*)|*.*|text files (*.txt)|*.txt");
}
