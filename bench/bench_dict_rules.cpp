// Timings of the dictionary and rule operations on book-sized input, for
// bench/run_dict_rules_bench.sh, which runs the outside references (tr, sort,
// uniq, sed) on the same files and prints the ratios.
//
//   bench_dict_rules prepare DIR          write the test books, rules, dictionaries
//   bench_dict_rules words BOOK...        word analysis
//   bench_dict_rules replace BOOK...      one ReplaceAllIgnoringCase
//   bench_dict_rules rules BOOK RULES OUT [window]
//                                         the rules in order, result to OUT (UTF-8);
//                                         with "window", all checked in the
//                                         window's rule list and applied by its
//                                         button, the book in its text view
//   bench_dict_rules dict FILE... [window]
//                                         load, remove repeated words, save;
//                                         with "window", through the dictionary
//                                         tab's buttons
//
// Each timing is the best of $BENCH_RUNS runs (5 by default), in seconds of
// wall-clock time or, with BENCH_CLOCK=cpu, of CPU time;
// several files given at once are timed by turns.

#include "BenchText.h"
#include "dictionary/DictionaryEntry.h"
#include "dictionary/DictionaryFile.h"
#include "dictionary/DictionaryList.h"
#include "dictionary/WordAnalysis.h"
#include "rules/ReplacementRule.h"
#include "rules/RuleFile.h"
#include "text/Cp1251.h"
#include "text/TextCodec.h"
#include "app/TForm1.h"
#include "support/FakeSpeech.h"

#include <QApplication>
#include <QListWidget>
#include <QToolButton>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextDocument>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

int runs()
{
    const int n = qEnvironmentVariableIntValue("BENCH_RUNS");
    return n > 0 ? n : 5;
}

// Seconds on the chosen clock: wall-clock, or with BENCH_CLOCK=cpu the CPU
// time of the process, which time spent waiting for a busy machine's other
// work does not inflate.
class Clock
{
public:
    Clock() : m_cpu(qgetenv("BENCH_CLOCK") == "cpu") { m_wall.start(); m_start = std::clock(); }
    double seconds() const
    {
        return m_cpu ? double(std::clock() - m_start) / CLOCKS_PER_SEC : m_wall.nsecsElapsed() / 1e9;
    }

private:
    bool m_cpu;
    QElapsedTimer m_wall;
    std::clock_t m_start;
};

// Best time of run(k) for each input k. The inputs take turns, so that a
// machine busy with other work slows all of them alike.
QList<double> bestOfEach(int inputs, const std::function<void(int)> &run)
{
    QList<double> best(inputs, 1e100);
    for (int r = 0; r < runs(); ++r) {
        for (int k = 0; k < inputs; ++k) {
            const Clock t;
            run(k);
            best[k] = std::min(best[k], t.seconds());
        }
    }
    return best;
}

double bestOf(const std::function<void()> &run)
{
    return bestOfEach(1, [&](int) { run(); }).first();
}

QString joined(const QList<double> &times)
{
    QStringList parts;
    for (double t : times)
        parts.append(QString::number(t, 'f', 4));
    return parts.join(u' ');
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// A book of exactly `chars` characters, through cp1251 once so that the
// cp1251 and UTF-8 files hold the same text.
QString makeBook(qsizetype chars)
{
    return cp1251::decode(cp1251::encode(benchtext::russian(chars)));
}

struct Rule
{
    const char16_t *search;
    const char16_t *replacement;
};

constexpr Rule kRules[] = {
    {u"т. е.", u"то есть"}, {u"т. д.", u"так далее"}, {u"г.", u"год"}, {u"и т. п.", u"и тому подобное"},
    {u"см.", u"смотри"}, {u"что", u"што"}, {u"Левин", u"Лёвин"}, {u"Анна", u"Аня"},
    {u"Вронский", u"Вронской"}, {u"Кити", u"Китти"}, {u"Облонский", u"Облонской"},
    {u"Степан Аркадьич", u"Стива"}, {u"Алексей Александрович", u"Каренин"}, {u"сказал", u"промолвил"},
    {u"говорил", u"молвил"}, {u"княгиня", u"княжна"}, {u"тоже", u"также"}, {u"теперь", u"нынче"},
    {u"очень", u"весьма"}, {u"может быть", u"быть может"}, {u"…", u"..."}, {u"--", u"—"},
    {u"ё", u"е"}, {u"графиня", u"графинюшка"}, {u"Долли", u"Дарья Александровна"},
    {u"Сережа", u"Серёжа"}, {u"всё", u"все"}, {u"ничего", u"ничего-с"}, {u"опять", u"снова"},
    {u"только", u"лишь"}, {u"вдруг", u"внезапно"}, {u"Константин", u"Костя"}, {u"лошадь", u"конь"},
    {u"доктор", u"врач"}, {u"письмо", u"записку"}, {u"ребенок", u"дитя"}, {u"мужик", u"крестьянин"},
    {u"хорошо", u"ладно"}, {u"здравствуйте", u"добрый день"}, {u"разумеется", u"конечно"},
    {u"№", u"номер"}, {u"%", u" процентов"}, {u"XIX", u"девятнадцатый"}, {u":)", u"  "},
    {u"***", u"   "}, {u"т.е.", u"то есть"}, {u"проч.", u"прочее"}, {u"др.", u"другие"},
    {u"ул.", u"улица"}, {u"руб.", u"рублей"},
};

QString sedEscape(QStringView s, QStringView special)
{
    QString out;
    for (QChar c : s) {
        if (special.contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

// A dictionary of `lines` lines: entries with about one word in ten
// repeated, some lines without a colon and some comment lines.
QList<QByteArray> makeDictionary(qsizetype lines)
{
    QList<QByteArray> out;
    out.reserve(lines);
    QRandomGenerator rng(7);
    for (qsizetype i = 0; i < lines; ++i) {
        const quint32 r = rng.bounded(100);
        if (r == 0) {
            out.append(cp1251::encode(u"// комментарий"));
        } else if (r == 1) {
            out.append(QByteArray());
        } else {
            const qsizetype n = r < 10 ? rng.bounded(qint64(i + 1)) : i;
            const QString word = u"слово"_qs + QString::number(n);
            out.append(cp1251::encode(dictionary::ComposeDictionaryEntry(word, u"сл+ово"_qs + QString::number(n))));
        }
    }
    return out;
}

// The window with a silent voice; its file dialogs answer with `answer`.
class AnswerDialogs : public FileDialogBackend
{
public:
    QString answer;
    QString execute(const TFileDialog &, QWidget *, int *) override { return answer; }
};

class StderrMessages : public MessageBoxes
{
public:
    void error(QWidget *, const QString &text) override
    {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    }
    void information(QWidget *, const QString &) override {}
    bool abortOrIgnore(QWidget *, const QString &) override { return false; }
    bool yesNo(QWidget *, const QString &) override { return false; }
};

struct Window
{
    std::shared_ptr<AnswerDialogs> dialogs = std::make_shared<AnswerDialogs>();
    TForm1 form{FormServices{std::make_shared<FakeSpeechEngine>(), std::make_shared<MemoryAudioOutput>(),
                             dialogs, std::make_shared<StderrMessages>(), nullptr}};
};

int prepare(const QString &dir)
{
    for (const auto &[name, chars] : {std::pair{"book5", 5'000'000}, std::pair{"book10", 10'000'000}}) {
        const QString book = makeBook(chars);
        writeAll(dir + u'/' + QLatin1String(name) + u".cp1251.txt"_qs, cp1251::encode(book));
        writeAll(dir + u'/' + QLatin1String(name) + u".utf8.txt"_qs, book.toUtf8());
    }
    QStringList ruleLines;
    QString sed;
    for (const Rule &r : kRules) {
        ruleLines.append(QString::fromUtf16(r.search) + u';' + QString::fromUtf16(r.replacement));
        sed += u"s/"_qs + sedEscape(r.search, u".*[]^$\\/") + u'/' + sedEscape(r.replacement, u"&\\/")
             + u"/gI\n"_qs;
    }
    rules::writeRuleFile(dir + u"/rules.txt"_qs, ruleLines);
    writeAll(dir + u"/rules.sed"_qs, sed.toUtf8());
    dictionary::writeDictionaryFile(dir + u"/dict200k.txt"_qs, makeDictionary(200'000));
    dictionary::writeDictionaryFile(dir + u"/dict400k.txt"_qs, makeDictionary(400'000));
    return 0;
}

// Each book's time, in argument order, then the first book's distinct words.
int words(const QStringList &paths)
{
    QList<QString> texts;
    for (const QString &path : paths)
        texts.append(cp1251::decode(readAll(path)));
    qsizetype distinct = 0;
    const QList<double> times = bestOfEach(int(texts.size()), [&](int k) {
        const auto list = dictionary::analyseWords(texts[k]);
        if (k == 0)
            distinct = dictionary::wordListLines(list).size();
    });
    std::printf("%s %lld\n", qPrintable(joined(times)), static_cast<long long>(distinct));
    return 0;
}

// Each book's time for one replacement, in argument order.
int replace(const QStringList &paths)
{
    QList<QString> texts;
    for (const QString &path : paths)
        texts.append(cp1251::decode(readAll(path)));
    constexpr int kCalls = 10; // one call is too short to time on a busy machine
    const QList<double> times = bestOfEach(int(texts.size()), [&](int k) {
        for (int i = 0; i < kCalls; ++i)
            rules::ReplaceAllIgnoringCase(texts[k], u"что", u"ЧТО-ТО");
    });
    QList<double> perCall;
    for (double t : times)
        perCall.append(t / kCalls);
    std::printf("%s\n", qPrintable(joined(perCall)));
    return 0;
}

int applyRules(const QString &book, const QString &ruleFile, const QString &out, bool window)
{
    const QString text = cp1251::decode(readAll(book));
    const QStringList lines = rules::readRuleFile(ruleFile);
    QString result;
    double s = 0;
    if (!window) {
        s = bestOf([&] {
            result = text;
            for (const QString &line : lines)
                result = rules::applyRuleLine(result, line);
        });
    } else {
        Window w;
        w.form.CheckListBox1->clear();
        for (const QString &line : lines) {
            auto *item = new QListWidgetItem(line, w.form.CheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        s = 1e100;
        for (int run = 0; run < runs(); ++run) {
            w.form.memText->setPlainText(text); // loading the book is not part of it
            const Clock t;
            w.form.Button16->click();
            s = std::min(s, t.seconds());
        }
        // The raw text: the plain one would show no-break spaces as spaces.
        result = w.form.memText->document()->toRawText();
        result.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    }
    writeAll(out, result.toUtf8());
    std::printf("%.4f\n", s);
    return 0;
}

// For each file, in argument order: load, remove repeated words, save
// (seconds), then the lines after loading and after the removal.
int dict(const QStringList &paths, bool window)
{
    const int n = int(paths.size());
    QList<QList<QByteArray>> loaded(n);
    QList<QList<QByteArray>> kept(n);
    QList<qsizetype> loadedCount(n), keptCount(n);
    const auto out = [&](int k) { return paths[k] + u".saved"_qs; };
    QList<double> load, dedupe, save;
    if (!window) {
        load = bestOfEach(n, [&](int k) {
            loaded[k] = dictionary::readDictionaryFile(paths[k]);
            dictionary::RemoveCommentLines(loaded[k]);
        });
        dedupe = bestOfEach(n, [&](int k) { kept[k] = dictionary::removeRepeatedWords(loaded[k]); });
        save = bestOfEach(n, [&](int k) { dictionary::writeDictionaryFile(out(k), kept[k]); });
        for (int k = 0; k < n; ++k) {
            loadedCount[k] = loaded[k].size();
            keptCount[k] = kept[k].size();
        }
    } else {
        std::vector<std::unique_ptr<Window>> windows;
        for (int k = 0; k < n; ++k)
            windows.push_back(std::make_unique<Window>());
        load = bestOfEach(n, [&](int k) {
            windows[k]->dialogs->answer = paths[k];
            windows[k]->form.Button6->click();
            loadedCount[k] = windows[k]->form.ListBox1->count();
        });
        // Each removal starts from the freshly loaded file; the reload is not timed.
        dedupe = QList<double>(n, 1e100);
        for (int r = 0; r < runs(); ++r) {
            for (int k = 0; k < n; ++k) {
                windows[k]->dialogs->answer = paths[k];
                windows[k]->form.Button6->click();
                const Clock t;
                windows[k]->form.Button11->click();
                dedupe[k] = std::min(dedupe[k], t.seconds());
                keptCount[k] = windows[k]->form.ListBox1->count();
            }
        }
        save = bestOfEach(n, [&](int k) {
            windows[k]->dialogs->answer = out(k);
            windows[k]->form.Button5->click();
        });
    }
    for (int k = 0; k < n; ++k) {
        QFile::remove(out(k));
        std::printf("%.4f %.4f %.4f %lld %lld\n", load[k], dedupe[k], save[k],
                    static_cast<long long>(loadedCount[k]), static_cast<long long>(keptCount[k]));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    if (command == u"prepare" && args.size() == 3)
        return prepare(args[2]);
    const QStringList rest = args.mid(2);
    if (command == u"words" && !rest.isEmpty())
        return words(rest);
    if (command == u"replace" && !rest.isEmpty())
        return replace(rest);
    if (command == u"rules" && (args.size() == 5 || args.size() == 6))
        return applyRules(args[2], args[3], args[4], args.value(5) == u"window");
    if (command == u"dict" && !rest.isEmpty()) {
        const bool window = rest.last() == u"window";
        return dict(window ? rest.first(rest.size() - 1) : rest, window);
    }
    std::fprintf(stderr, "usage: see the comment at the top of bench_dict_rules.cpp\n");
    return 2;
}
