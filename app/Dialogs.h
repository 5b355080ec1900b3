#pragma once
// The window's one open-file and one save-file dialog. Each keeps its filter,
// filter index, title, default extension and last file name between commands:
// a command sets what it needs and everything else stays as the last one left
// it. Showing goes through a backend, so tests answer without a screen.

#include <QString>
#include <QStringList>

class QWidget;
class FileDialogBackend;

class TFileDialog
{
public:
    enum class Kind { Open, Save };

    TFileDialog(Kind kind, FileDialogBackend *backend, QWidget *parent)
        : m_kind(kind), m_backend(backend), m_parent(parent) {}

    QString Filter;       // "Description|pattern|Description|pattern"
    int FilterIndex = 1;  // 1-based
    QString Title;
    QString DefaultExt;   // ".txt", "*" or empty
    QString FileName;     // last chosen, full path
    QString InitialDir;

    Kind kind() const { return m_kind; }
    // Shows the dialog; true when the user chose a file (then in FileName).
    bool Execute();

    // The filter as the file dialog's name filters, "Description (pattern)".
    QStringList nameFilters() const;
    // A typed name without an extension gets DefaultExt (a save dialog's rule).
    // The filter every text-file dialog offers: all files, then text files.
    static QString textFilesFilter();
    static QString withDefaultExtension(const QString &fileName, const QString &defaultExt);

    // The dialog is shared, so a command may find it where another left it.
    // When it would open in folder (or name a file there), it proposes
    // instead (or, when that is empty, nothing in the home folder).
    void keepOutOf(const QString &folder, const QString &instead);

private:
    Kind m_kind;
    FileDialogBackend *m_backend;
    QWidget *m_parent;
};

using TOpenDialog = TFileDialog;
using TSaveDialog = TFileDialog;

class FileDialogBackend
{
public:
    virtual ~FileDialogBackend() = default;
    // Shows the dialog as configured; the chosen path, or empty when cancelled.
    // *filterIndex is updated to the filter the user ended on (1-based).
    virtual QString execute(const TFileDialog &dialog, QWidget *parent, int *filterIndex) = 0;
};

class QtFileDialogBackend : public FileDialogBackend
{
public:
    QString execute(const TFileDialog &dialog, QWidget *parent, int *filterIndex) override;
};
