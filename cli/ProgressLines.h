#pragma once
// What the command-line recorder tells on standard error: one line per book
// and part, and, on a terminal, a bar with the time left under them.

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstdio>

namespace recorder {

// True when messages are to be in Russian: the first of LC_ALL,
// LC_MESSAGES and LANG that is set names a Russian locale.
bool russianMessages();
// The Russian or the English text, as russianMessages() decides.
QString localized(const QString &russian, const QString &english);

// "3:05", "1:02:03"
QString durationText(qint64 seconds);

class ProgressLines
{
public:
    ProgressLines(int books, FILE *out = stderr);
    ~ProgressLines();

    void line(const QString &text);
    // The share done of one book, 0..1.
    void bookProgress(int book, double done);

    bool terminal() const { return m_terminal; }

private:
    void drawBar(bool force);
    void clearBar();

    FILE *m_out;
    bool m_terminal;
    bool m_barShown = false;
    QList<double> m_done;
    QElapsedTimer m_started;
    qint64 m_lastDraw = -1000;
};

} // namespace recorder
