#pragma once
// The text of a PDF's pages, taken in a child process of its own. Some pages
// never end (a content stream that draws itself a billion times) or would
// take gigabytes; such a page ends the child, not the program, and a stop
// kills the child at once. The child ends with the thread that started it
// (the program killed outright too), and holds nothing of the program's but
// the document: no session-bus connection, no pipe, no other file.

#include "text/PdfOutline.h"

#include <QList>
#include <QMap>
#include <QString>

#include <atomic>

#include <sys/types.h>

namespace poppler {
class document;
}

class PdfPages
{
public:
    enum class Status {
        Page,      // *text holds the page's text
        Broken,    // the page cannot be found in the document
        Failed,    // the page took too long or too much memory, or broke the child
        Cancelled, // cancel() was called
    };

    // A page is given this long without a byte of its text, and this much
    // memory on top of what the program holds already.
    static constexpr int kPageSeconds = 60;
    static constexpr qint64 kMaxBytes = qint64(900) << 20;

    PdfPages() = default;
    ~PdfPages();
    PdfPages(const PdfPages &) = delete;
    PdfPages &operator=(const PdfPages &) = delete;

    // The document the pages are read from, before the first read(), and
    // the file it was loaded from: the only one the child keeps open.
    void setDocument(poppler::document *document, const QString &path);
    // The document's outline, maxLevel deep, asked before the first read():
    // the child that reads the pages reads it first, so a stop ends it too
    // and an outline deeper than poppler's recursion can take ends no more
    // than the child. Page when *entries holds it.
    Status outline(int maxLevel, QList<PdfOutlineEntry> *entries);
    // The text of page (counted from 0); pages are best asked in order, as
    // the child reads on ahead of the caller by a pipe's worth.
    // With the page's text come, for each height on it where an entry of
    // the outline read before points, the count of lines of text above it.
    Status read(int page, QString *text, QList<std::pair<double, int>> *linesAbove = nullptr);
    // Ends a read() running on another thread soon; any thread may call it.
    void cancel() { m_cancelled = true; }

private:
    bool start(int page, int outlineLevels = 0);
    void noteTop(const PdfOutlineEntry &entry);
    void stop();
    // False when the child died, fell silent or the read was cancelled.
    bool receive(void *data, qsizetype size, Status *why);

    poppler::document *m_document = nullptr;
    QString m_path;
    // The heights on each page the outline points to.
    QMap<int, QList<double>> m_tops;
    std::atomic<bool> m_cancelled = false;
    pid_t m_child = -1;
    int m_fd = -1;
    int m_next = -1; // the page the child sends next
    dev_t m_fileDevice = 0;
    ino_t m_fileInode = 0;
};
