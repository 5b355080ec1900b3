/*
 * Extracts page texts on worker threads and hands them out in page order. Workers claim page
 * numbers from a shared counter, extract without holding the lock, then store the text and mark it
 * ready; take() waits for that mark and moves the window in which workers may claim. One mutex
 * guards all the shared state and one condition variable serves both sides.
 */
#include "text/PdfPageTexts.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <QFile>
#include <QThread>

#include <memory>

namespace {

QString fromUstring(const poppler::ustring &s)
{
    // ustring holds UTF-16 code units in the host's byte order.
    return QString(reinterpret_cast<const QChar *>(s.data()), qsizetype(s.size()));
}

} // namespace

QString PdfPageTexts::extract(poppler::document &document, int page)
{
    const std::unique_ptr<poppler::page> p(document.create_page(page));
    return p ? fromUstring(p->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout))
             : QString();
}

int PdfPageTexts::usefulWorkers(int pages)
{
    constexpr int kMinPages = 8;
    const int cores = QThread::idealThreadCount();
    if (pages < kMinPages || cores < 2)
        return 0;
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    bool ok = false;
    const double load = loadavg.open(QIODevice::ReadOnly)
        ? loadavg.readLine().split(' ').value(0).toDouble(&ok)
        : 0.0;
    // With 4 cores a load of 3.6 gives no workers and 3.2 gives two. An unreadable load does not
    // stand in the way.
    return ok && load > cores - 0.5 ? 0 : 2;
}

PdfPageTexts::PdfPageTexts(std::string file, int pages, int workers)
    : m_file(std::move(file)), m_pages(pages), m_texts(size_t(pages)), m_ready(size_t(pages))
{
    workers = qBound(1, workers, qMax(pages, 1));
    // Threads start at once, so the members they use must be complete: m_workers is declared last.
    for (int k = 0; k < workers; ++k)
        m_workers.emplace_back(&PdfPageTexts::work, this);
}

PdfPageTexts::~PdfPageTexts()
{
    {
        // Set under the lock, or a worker between its test and its sleep could miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread &t : m_workers)
        t.join();
}

QString PdfPageTexts::take(int page)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_ready[size_t(page)]; });
    // Opens the window by one page: pages 0 to 15 can be claimed at first, page 16 after take(0).
    m_nextToTake = page + 1;
    QString text = std::move(m_texts[size_t(page)]);
    m_texts[size_t(page)] = QString();
    lock.unlock();
    // Wakes all, since a single wake-up might reach a thread waiting for something else.
    m_changed.notify_all();
    return text;
}

void PdfPageTexts::work()
{
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(m_file));
    for (;;) {
        int page = 0;
        {
            // Pages go to whichever worker is free, so a worker the system
            // leaves waiting holds up one page, not every other one.
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] {
                return m_stopping || m_nextToClaim >= m_pages
                    || m_nextToClaim < m_nextToTake + kLookahead;
            });
            if (m_stopping || m_nextToClaim >= m_pages)
                return;
            page = m_nextToClaim++;
        }
        // A document that failed to load gives empty texts, still marked ready, so take() does not
        // wait forever.
        QString text = document ? extract(*document, page) : QString();
        {
            std::lock_guard lock(m_mutex);
            m_texts[size_t(page)] = std::move(text);
            m_ready[size_t(page)] = true;
        }
        m_changed.notify_all();
    }
}
