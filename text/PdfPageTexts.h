#pragma once
// The text of a PDF's pages, extracted ahead of the reader on worker
// threads, each with its own copy of the document (a poppler document may
// not be shared between threads). Text extraction is most of the cost of
// reading a PDF book, and the window's thread is then left free to show the
// pages already done.

#include <QString>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace poppler { class document; }

class PdfPageTexts
{
public:
    // One page's text, extracted on the calling thread.
    static QString extract(poppler::document &document, int page);

    // How many workers pay off for a document of this many pages: none for
    // short documents, and none while the machine has no idle core, since
    // a process with threads pays for locking in every allocation, and
    // poppler allocates a lot.
    static int usefulWorkers(int pages);

    // How far the workers may run ahead of take(), in pages; bounds memory.
    static constexpr int kLookahead = 16;

    PdfPageTexts(std::string file, int pages, int workers);
    ~PdfPageTexts();
    PdfPageTexts(const PdfPageTexts &) = delete;
    PdfPageTexts &operator=(const PdfPageTexts &) = delete;

    // The page's text in reading order; pages are taken in order 0, 1, ...
    QString take(int page);

private:
    void work();

    const std::string m_file;
    const int m_pages;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QString> m_texts;
    std::vector<bool> m_ready;
    int m_nextToTake = 0;
    int m_nextToClaim = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
