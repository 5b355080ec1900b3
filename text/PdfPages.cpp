#include "text/PdfPages.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdio>
#include <memory>

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const void *data, size_t size)
{
    const auto *at = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t done = ::write(fd, at, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        at += done;
        size -= size_t(done);
    }
    return true;
}

// What the process has mapped now, in bytes.
qint64 addressSpace()
{
    long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return qint64(pages) * ::sysconf(_SC_PAGESIZE);
}

// In the child: every descriptor the program had open is closed but the
// standard ones, the pipe to the program and the document's file. Kept
// open, a session-bus connection would keep the program's name on the bus
// owned after the program is gone.
void closeAllBut(int pipe, dev_t device, ino_t inode)
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir) {
        // Without /proc the document may be unreadable to the child: then
        // its pages fail, and nothing of the program's is held.
        ::close_range(3, unsigned(pipe) - 1, 0);
        ::close_range(unsigned(pipe) + 1, ~0U, 0);
        return;
    }
    int open[1024];
    int count = 0;
    for (;;) {
        count = 0;
        while (const dirent *entry = ::readdir(dir)) {
            const int fd = std::atoi(entry->d_name);
            if (fd <= 2 || fd == pipe || fd == ::dirfd(dir))
                continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device && st.st_ino == inode)
                continue;
            if (count < int(std::size(open)))
                open[count++] = fd;
        }
        for (int i = 0; i < count; ++i)
            ::close(open[i]);
        if (count < int(std::size(open)))
            break;
        ::rewinddir(dir);
    }
    ::closedir(dir);
}

// The child, when asked for the outline: each entry as its level, page,
// top (in millionths of the page's height) and title's length, then the
// title, and a level of 0 after the last.
bool sendOutline(const QString &path, int maxLevel, int fd, const std::function<void(const PdfOutlineEntry &)> &note)
{
    return readPdfOutline(path, maxLevel, [fd, &note](const PdfOutlineEntry &e) {
        note(e);
        const QStringView title = QStringView(e.title).first(qMin<qsizetype>(e.title.size(), 4096));
        const qint32 header[4] = {e.level, e.page, e.top < 0 ? -1 : qint32(std::lround(e.top * 1e6)),
                                  qint32(title.size())};
        return writeAll(fd, header, sizeof header) && writeAll(fd, title.data(), size_t(title.size()) * 2);
    }) && writeAll(fd, std::array<qint32, 4>{}.data(), 4 * sizeof(qint32));
}

// The lines of a page's text above each height given, in the same layout
// as the page's text: what places an entry of the outline at its line.
QList<qint32> linesAbove(poppler::page &page, const QList<double> &tops)
{
    QList<qint32> counts;
    const poppler::rectf box = page.page_rect();
    for (const double top : tops) {
        const poppler::ustring text = page.text(poppler::rectf(0, 0, box.width(), top * box.height()),
                                                poppler::page::non_raw_non_physical_layout);
        const QStringView view(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
        qint32 lines = 0;
        for (const QStringView line : view.split(QLatin1Char('\n')))
            lines += !line.trimmed().isEmpty();
        counts.append(lines);
    }
    return counts;
}

// The child: each page from the first as a header (0, or 1 for a page that
// cannot be found; its length in UTF-16 units) and its text, until the end
// or until the parent is gone. Only poppler and plain system calls run here:
// the parent's other threads do not exist in the child.
[[noreturn]] void sendPages(poppler::document &document, const QString &path, int first, int outlineLevels,
                            QMap<int, QList<double>> &tops, int fd, qint64 limit,
                            const std::function<void(const PdfOutlineEntry &)> &note)
{
    const rlimit memory{rlim_t(limit), rlim_t(limit)};
    ::setrlimit(RLIMIT_AS, &memory);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    try {
        if (outlineLevels > 0 && !sendOutline(path, outlineLevels, fd, note))
            ::_exit(1);
        for (int page = first; page < document.pages(); ++page) {
            const std::unique_ptr<poppler::page> p(document.create_page(page));
            poppler::ustring text;
            if (p)
                text = p->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout);
            const QList<qint32> lines = p ? linesAbove(*p, tops.value(page)) : QList<qint32>();
            const qint32 header[3] = {p ? 0 : 1, qint32(text.size()), qint32(lines.size())};
            if (!writeAll(fd, header, sizeof header) || !writeAll(fd, text.data(), text.size() * 2)
                || !writeAll(fd, lines.data(), size_t(lines.size()) * sizeof(qint32)))
                ::_exit(1);
        }
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(0);
}

} // namespace

PdfPages::~PdfPages()
{
    stop();
}

void PdfPages::setDocument(poppler::document *document, const QString &path)
{
    m_document = document;
    m_path = path;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        m_fileDevice = st.st_dev;
        m_fileInode = st.st_ino;
    }
}

bool PdfPages::start(int page, int outlineLevels)
{
    int fds[2];
    if (!m_document || ::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const qint64 limit = addressSpace() + kMaxBytes;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Killed with the thread that reads the pages, however the program
        // ends; if it ended before this took hold, the child ends now.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(3);
        ::close(fds[0]);
        closeAllBut(fds[1], m_fileDevice, m_fileInode);
        sendPages(*m_document, m_path, page, outlineLevels, m_tops, fds[1], limit,
                  [this](const PdfOutlineEntry &e) { noteTop(e); });
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return false;
    }
    m_child = child;
    m_fd = fds[0];
    m_next = page;
    return true;
}

void PdfPages::stop()
{
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        while (::waitpid(m_child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_child = -1;
    m_fd = -1;
    m_next = -1;
}

bool PdfPages::receive(void *data, qsizetype size, Status *why)
{
    using Clock = std::chrono::steady_clock;
    auto *at = static_cast<char *>(data);
    auto heard = Clock::now();
    while (size > 0) {
        if (m_cancelled) {
            *why = Status::Cancelled;
            return false;
        }
        pollfd ready{m_fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, 100);
        if (n == 0 || (n < 0 && errno == EINTR)) {
            if (Clock::now() - heard > std::chrono::seconds(kPageSeconds)) {
                *why = Status::Failed;
                return false;
            }
            continue;
        }
        const ssize_t got = n < 0 ? -1 : ::read(m_fd, at, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            *why = Status::Failed;
            return false;
        }
        at += got;
        size -= got;
        heard = Clock::now();
    }
    return true;
}

void PdfPages::noteTop(const PdfOutlineEntry &entry)
{
    if (entry.page < 0 || entry.top < 0)
        return;
    // Each height costs the page one more reading of its text: of an outline
    // that points a thousand times into one page, the entries past these go
    // by their titles or to the top of the page.
    constexpr qsizetype kMaxTops = 64;
    QList<double> &tops = m_tops[entry.page];
    if (tops.size() < kMaxTops && !tops.contains(entry.top))
        tops.append(entry.top);
}

PdfPages::Status PdfPages::outline(int maxLevel, QList<PdfOutlineEntry> *entries)
{
    if (m_cancelled)
        return Status::Cancelled;
    stop();
    m_tops.clear();
    if (!start(0, maxLevel))
        return Status::Failed;
    Status why = Status::Failed;
    QList<PdfOutlineEntry> got;
    for (;;) {
        qint32 header[4] = {0, 0, 0, 0};
        if (!receive(header, sizeof header, &why) || header[0] < 0 || header[3] < 0 || header[3] > 4096) {
            stop();
            return why;
        }
        if (header[0] == 0)
            break;
        QString title(header[3], Qt::Uninitialized);
        if (!receive(title.data(), qsizetype(header[3]) * 2, &why)) {
            stop();
            return why;
        }
        got.append({std::move(title), header[0], header[1], header[2] < 0 ? -1.0 : header[2] / 1e6});
        noteTop(got.last());
    }
    *entries = std::move(got);
    return Status::Page;
}

PdfPages::Status PdfPages::read(int page, QString *text, QList<std::pair<double, int>> *linesAbove)
{
    if (m_cancelled)
        return Status::Cancelled;
    if (m_child < 0 || m_next != page) {
        stop();
        if (!start(page))
            return Status::Failed;
    }
    Status why = Status::Failed;
    qint32 header[3] = {0, 0, 0};
    // More text than a window holds is no page of a book.
    constexpr qint32 kMaxPageUnits = qint32(64) << 20;
    const QList<double> tops = m_tops.value(page);
    if (!receive(header, sizeof header, &why) || header[1] < 0 || header[1] > kMaxPageUnits
        || (header[2] != 0 && header[2] != tops.size())) {
        stop();
        return why;
    }
    QString received(header[1], Qt::Uninitialized);
    QList<qint32> lines(header[2]);
    if (!receive(received.data(), qsizetype(header[1]) * 2, &why)
        || !receive(lines.data(), lines.size() * qsizetype(sizeof(qint32)), &why)) {
        stop();
        return why;
    }
    if (linesAbove) {
        linesAbove->clear();
        for (qsizetype i = 0; i < lines.size(); ++i)
            linesAbove->append({tops.at(i), lines.at(i)});
    }
    ++m_next;
    if (header[0] != 0)
        return Status::Broken;
    *text = std::move(received);
    return Status::Page;
}
