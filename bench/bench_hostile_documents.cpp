// Documents built to be slow to read (see tests/support/HostileDocuments.h),
// each read whole in a process of its own: its CPU seconds and peak memory,
// the same for a copy with a fifth of the count (linear when the ratio is
// near 5), and for a plain text file of the same size as the reference. A
// reading that passes the time limit is killed and shown as ">limit".
//
//   bench_hostile_documents [seconds limit, 60] [name filter]

#include "support/HostileDocuments.h"
#include "text/ExtractDocumentText.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Cost
{
    double cpu = -1;  // -1: killed at the limit
    long megabytes = 0;
    QString text;     // the first line read
};

Cost readInChild(const QString &path, int limit)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ::alarm(unsigned(limit));
        QString first;
        extraction::Sink sink;
        sink.append = [&](QStringView line) {
            if (first.isEmpty())
                first = line.toString();
        };
        extraction::ExtractDocumentText(path, sink);
        const QByteArray out = first.left(40).toUtf8();
        (void)!::write(pipeFds[1], out.constData(), size_t(out.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buffer[256];
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Cost cost;
    cost.megabytes = usage.ru_maxrss / 1024;
    cost.text = got > 0 ? QString::fromUtf8(buffer, int(got)) : QString();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        cost.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return cost;
}

QString seconds(const Cost &cost, int limit)
{
    return cost.cpu < 0 ? QStringLiteral(">%1").arg(limit) : QString::number(cost.cpu, 'f', 3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int limit = argc > 1 ? std::atoi(argv[1]) : 60;
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir;
    std::printf("%-48s %9s %6s %9s %6s %9s %6s  %s\n", "fixture", "CPU s", "MB", "fifth s", "ratio", "plain s",
                "ratio", "first line");
    for (const documents::HostileDocument &d : documents::hostileDocuments() + documents::hostilePdfs()) {
        if (!filter.isEmpty() && !d.name.contains(filter))
            continue;
        const QByteArray bytes = d.bytes(1);
        const QString whole = dir.filePath(d.fileName);
        const QString fifth = dir.filePath(QStringLiteral("fifth-") + d.fileName);
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        documents::writeFile(whole, bytes);
        documents::writeFile(fifth, d.bytes(5));
        documents::writeFile(plain, QByteArray(bytes.size(), 'a').replace(0, 1, "\n"));
        const Cost cost = readInChild(whole, limit);
        const Cost small = readInChild(fifth, limit);
        const Cost reference = readInChild(plain, limit);
        const auto ratio = [](const Cost &a, const Cost &b) {
            return a.cpu < 0 || b.cpu <= 0 ? QStringLiteral("-") : QString::number(a.cpu / b.cpu, 'f', 1);
        };
        std::printf("%-48s %9s %6ld %9s %6s %9s %6s  %s\n", qPrintable(d.name), qPrintable(seconds(cost, limit)),
                    cost.megabytes, qPrintable(seconds(small, limit)), qPrintable(ratio(cost, small)),
                    qPrintable(seconds(reference, limit)), qPrintable(ratio(cost, reference)),
                    qPrintable(cost.text));
        std::fflush(stdout);
    }
    return 0;
}
