/*
 * Writes messages and a progress bar to one stream so that they do not overwrite each other. line
 * erases the bar, prints its text and draws the bar again below it; bookProgress stores one book's
 * share and redraws at a limited rate. The bar shows the mean of the shares, and only on a
 * terminal. The language of messages comes from the environment.
 */
#include "cli/ProgressLines.h"

#include <QByteArray>

#include <unistd.h>

namespace recorder {

bool russianMessages()
{
    // An empty variable counts as unset. LC_ALL=C with LANG=ru_RU.UTF-8 gives English, since the
    // first filled one decides alone.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value.startsWith("ru");
    }
    return false;
}

QString localized(const QString &russian, const QString &english)
{
    return russianMessages() ? russian : english;
}

QString durationText(qint64 seconds)
{
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

ProgressLines::ProgressLines(int books, FILE *out)
    : m_out(out), m_terminal(isatty(fileno(out)) == 1), m_done(books, 0.0)
{
    m_started.start();
}

ProgressLines::~ProgressLines()
{
    clearBar();
}

void ProgressLines::line(const QString &text)
{
    clearBar();
    std::fputs(text.toLocal8Bit().constData(), m_out);
    std::fputc('\n', m_out);
    std::fflush(m_out);
    drawBar(true);
}

void ProgressLines::bookProgress(int book, double done)
{
    if (book < 0 || book >= m_done.size())
        return;
    m_done[book] = qBound(0.0, done, 1.0);
    drawBar(false);
}

void ProgressLines::clearBar()
{
    if (!m_barShown)
        return;
    std::fputs("\r\033[K", m_out);
    std::fflush(m_out);
    m_barShown = false;
}

// Redrawn a few times a second at most: a terminal over ssh should not get
// a line per sentence.
void ProgressLines::drawBar(bool force)
{
    if (!m_terminal || m_done.isEmpty())
        return;
    const qint64 now = m_started.elapsed();
    // m_lastDraw starts at -1000, so the first draw is not held back.
    if (!force && now - m_lastDraw < 250)
        return;
    m_lastDraw = now;
    double sum = 0;
    for (double d : std::as_const(m_done))
        sum += d;
    // Each book weighs the same whatever its length: shares 1.0 and 0.5 give 75%.
    const double done = sum / double(m_done.size());
    constexpr int width = 30;
    const int filled = int(done * width);
    QString bar = QStringLiteral("[") + QString(filled, QLatin1Char('#'))
        + QString(width - filled, QLatin1Char('.')) + QStringLiteral("] %1%").arg(int(done * 100), 3);
    if (done > 0.01 && done < 1.0) {
        // Assumes the pace so far goes on: 25% after 60 s leaves 60 * 0.75 / 0.25 = 180 s, shown
        // as 3:00.
        const qint64 left = qint64(double(now) / 1000.0 * (1.0 - done) / done);
        bar += localized(QStringLiteral("  осталось %1"), QStringLiteral("  %1 left")).arg(durationText(left));
    }
    std::fputs("\r\033[K", m_out);
    std::fputs(bar.toLocal8Bit().constData(), m_out);
    std::fflush(m_out);
    m_barShown = true;
}

} // namespace recorder
