// Timings of the dictionary and rule operations on book-sized input, for
// bench/run_dict_rules_bench.sh, which runs the outside references (tr, sort,
// uniq, sed) on the same files and prints the ratios.
//
//   bench_dict_rules prepare DIR          write the test books, rules, dictionaries
//   bench_dict_rules words BOOK           word analysis
//   bench_dict_rules replace BOOK         one ReplaceAllIgnoringCase
//   bench_dict_rules rules BOOK RULES OUT [window]
//                                         the rules in order, result to OUT (UTF-8);
//                                         with "window", all checked in the
//                                         window's rule list and applied by its
//                                         button, the book in its text view
//   bench_dict_rules dict FILE [window]   load, remove repeated words, save;
//                                         with "window", through the dictionary
//                                         tab's buttons
//
// Each timing is the best of five runs, printed in seconds.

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
#include "speech/FakeSpeech.h"

#include <QApplication>
#include <QListWidget>
#include <QToolButton>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>

namespace {

double bestOfFive(const std::function<void()> &run)
{
    double best = 1e100;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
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
};

struct Window
{
    std::shared_ptr<AnswerDialogs> dialogs = std::make_shared<AnswerDialogs>();
    TForm1 form{FormServices{std::make_shared<FakeSpeechEngine>(), std::make_shared<MemoryAudioOutput>(),
                             dialogs, std::make_shared<StderrMessages>()}};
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

int words(const QString &path)
{
    const QString text = cp1251::decode(readAll(path));
    qsizetype distinct = 0;
    const double s = bestOfFive([&] {
        const auto list = dictionary::analyseWords(text);
        distinct = dictionary::wordListLines(list).size();
    });
    std::printf("%.4f %lld\n", s, static_cast<long long>(distinct));
    return 0;
}

int replace(const QString &path)
{
    const QString text = cp1251::decode(readAll(path));
    qsizetype size = 0;
    const double s = bestOfFive([&] { size = rules::ReplaceAllIgnoringCase(text, u"что", u"ЧТО-ТО").size(); });
    std::printf("%.4f %lld\n", s, static_cast<long long>(size));
    return 0;
}

int applyRules(const QString &book, const QString &ruleFile, const QString &out, bool window)
{
    const QString text = cp1251::decode(readAll(book));
    const QStringList lines = rules::readRuleFile(ruleFile);
    QString result;
    double s = 0;
    if (!window) {
        s = bestOfFive([&] {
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
        for (int run = 0; run < 5; ++run) {
            w.form.memText->setPlainText(text); // loading the book is not part of it
            QElapsedTimer t;
            t.start();
            w.form.Button16->click();
            s = std::min(s, t.nsecsElapsed() / 1e9);
        }
        result = w.form.memText->toPlainText();
    }
    writeAll(out, result.toUtf8());
    std::printf("%.4f\n", s);
    return 0;
}

int dict(const QString &path, bool window)
{
    const QString out = path + u".saved"_qs;
    double load = 0, dedupe = 0, save = 0;
    qsizetype loaded = 0, unique = 0;
    if (!window) {
        QList<QByteArray> lines;
        load = bestOfFive([&] {
            lines = dictionary::readDictionaryFile(path);
            dictionary::RemoveCommentLines(lines);
        });
        QList<QByteArray> kept;
        dedupe = bestOfFive([&] { kept = dictionary::removeRepeatedWords(lines); });
        save = bestOfFive([&] { dictionary::writeDictionaryFile(out, kept); });
        loaded = lines.size();
        unique = kept.size();
    } else {
        Window w;
        const auto timed = [](QToolButton *button) {
            QElapsedTimer t;
            t.start();
            button->click();
            return t.nsecsElapsed() / 1e9;
        };
        load = dedupe = save = 1e100;
        for (int run = 0; run < 5; ++run) {
            w.dialogs->answer = path;
            load = std::min(load, timed(w.form.Button6));
            loaded = w.form.ListBox1->count();
            dedupe = std::min(dedupe, timed(w.form.Button11));
            unique = w.form.ListBox1->count();
            w.dialogs->answer = out;
            save = std::min(save, timed(w.form.Button5));
        }
    }
    QFile::remove(out);
    std::printf("%.4f %.4f %.4f %lld %lld\n", load, dedupe, save, static_cast<long long>(loaded),
                static_cast<long long>(unique));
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
    if (command == u"words" && args.size() == 3)
        return words(args[2]);
    if (command == u"replace" && args.size() == 3)
        return replace(args[2]);
    if (command == u"rules" && (args.size() == 5 || args.size() == 6))
        return applyRules(args[2], args[3], args[4], args.value(5) == u"window");
    if (command == u"dict" && (args.size() == 3 || args.size() == 4))
        return dict(args[2], args.value(3) == u"window");
    std::fprintf(stderr, "usage: see the comment at the top of bench_dict_rules.cpp\n");
    return 2;
}
