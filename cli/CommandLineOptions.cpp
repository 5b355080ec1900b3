/*
 * Turns the recorder's command line into one checked CommandLineOptions, or throws UsageError with
 * a message for the user. parseCommandLine parses the arguments, answers help, version and the
 * voice list through earlyOutput, then checks the remaining values and loads the rule file.
 * workerArguments goes the other way and writes the checked options back as arguments for one
 * book. An option added to one of the two has to be considered in the other, or a worker would
 * record with a different choice.
 */
#include "cli/CommandLineOptions.h"

#include "recorder/AudiobookTags.h"

#include "base/AppError.h"
#include "cli/BookJob.h"
#include "recorder/PartNaming.h"
#include "cli/ProgressLines.h"
#include "rules/RuleFile.h"
#include "speech/SpeechEngine.h"
#include "text/DocumentFormats.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace recorder {

namespace {

QString tr2(const char *russian, const char *english)
{
    return localized(QString::fromUtf8(russian), QString::fromUtf8(english));
}

// toInt reports failure for empty text, trailing letters and numbers beyond the int range, so ok
// is tested before the bounds. Both bounds are allowed: with -10 and 10, "-r 10" passes and "-r
// 11" throws. An option's default text goes through the same check as a typed one.
int integerOption(const QCommandLineParser &parser, const QString &name, int low, int high, const QString &what)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < low || value > high)
        throw UsageError(tr2("Неверное значение %1 «%2»: нужно целое число от %3 до %4.",
                             "Invalid %1 \"%2\": an integer from %3 to %4 is expected.")
                             .arg(what, parser.value(name)).arg(low).arg(high));
    return value;
}

// Builds the --list-voices output, one voice a line with tabs between the fields. The four-string
// form of arg fills all the markers in one pass, so a "%2" inside a voice's id or name is printed
// as it stands.
QString voiceList(const QList<VoiceToken> &voices)
{
    QString text;
    for (const VoiceToken &voice : voices)
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(voice.id, voice.attributes.value(QStringLiteral("Name")),
                         voice.attributes.value(QStringLiteral("Language")), voice.engine);
    return text;
}

} // namespace

// A voice by its engine name, its name or its language; the first Russian
// voice when none is asked for.
VoiceToken chooseVoice(const QList<VoiceToken> &voices, const QString &wanted)
{
    if (wanted.isEmpty()) {
        // The returned token is a copy, so it does not depend on the caller's list. Without a
        // Russian voice the first of the list is taken, whatever its language; only an empty list
        // throws here.
        if (const VoiceToken *russian = firstRussianVoice(voices))
            return *russian;
        if (!voices.isEmpty())
            return voices.first();
        throw UsageError(tr2("Голоса речевого движка не найдены.", "The speech engine has no voices."));
    }
    // The kind of match outranks the order of the voices: the whole list is searched for one key
    // before the next is tried. If the wanted text is the Name of the first voice and the id of
    // the second, the second is returned. Among voices that match on the same key, such as several
    // with one Language, the first listed wins.
    for (const QString &key : {QStringLiteral("key"), QStringLiteral("id"), QStringLiteral("Name"),
                               QStringLiteral("Language")})
        for (const VoiceToken &voice : voices) {
            const QString value = key == QLatin1String("key") ? voice.key()
                : key == QLatin1String("id")                  ? voice.id
                                                              : voice.attributes.value(key);
            if (value.compare(wanted, Qt::CaseInsensitive) == 0)
                return voice;
        }
    throw UsageError(tr2("Голос «%1» не найден; список голосов: --list-voices.",
                         "No voice \"%1\"; see --list-voices.").arg(wanted));
}

// The first arg call fills %1 and %2 together; each later call replaces the lowest-numbered marker
// left, so the thread count goes to %3 and the format names to %4. Reordering the calls would swap
// them. The options and defaults are written out by hand and must be kept in step with
// parseCommandLine.
QString helpText(const QString &program)
{
    return tr2("Использование: %1 [параметры] КНИГА...\n"
               "Записывает каждую книгу в MP3 по частям, как кнопка записи программы Vilmeru:\n"
               "0001Книга.mp3, 0002Книга.mp3... с тегами и списком воспроизведения Книга.m3u8.\n"
               "Текстовые файлы читаются как при открытии,\n"
               "остальные документы (%4) — как при извлечении.\n\n"
               "Параметры:\n"
               "  -o ПАПКА        куда записывать (по умолчанию рядом с каждой книгой)\n"
               "  -m МИНУТЫ       длина части в минутах, 0 — одним файлом (по умолчанию 0)\n"
               "  --chapters      каждая глава оглавления начинает новую часть\n"
               "  --chapters-from N  записать главы начиная с N-й (по оглавлению, с 1)\n"
               "  --chapters-to M    записать главы до M-й включительно\n"
               "  --resume        продолжить прерванную запись книги с первой несохранённой части\n"
               "  -b КБИТ/С       битрейт: %2 (по умолчанию 64)\n"
               "  -v ГОЛОС        имя или язык голоса (по умолчанию первый русский)\n"
               "  -r ТЕМП         темп речи от -10 до 10 (по умолчанию 0)\n"
               "  --title НАЗВАНИЕ  название книги в тегах (по умолчанию своё или имя записи)\n"
               "  --author АВТОР  автор книги в тегах (по умолчанию свой)\n"
               "  --rules ФАЙЛ    применить к тексту все правила замены из файла\n"
               "  --dictionary ФАЙЛ  словарь исключений голоса вместо словаря пользователя\n"
               "  --as-printed    читать текст как напечатан: числа, сокращения, римские цифры\n"
               "                  и «е» вместо «ё» — без переделки, как при снятом флажке\n"
               "                  «Читать как читатель»\n"
               "  -j N            сколько книг записывать одновременно (по умолчанию %3)\n"
               "  --list-voices   показать голоса и выйти\n"
               "  -h, --help      показать эту справку\n"
               "  --version       показать версию\n\n"
               "Код возврата: 0 — все книги записаны, 1 — некоторые нет, 2 — ошибка в параметрах.\n",
               "Usage: %1 [options] BOOK...\n"
               "Records each book to MP3 in parts, as Vilmeru's record button does:\n"
               "0001Book.mp3, 0002Book.mp3... with tags and a playlist Book.m3u8.\n"
               "Plain text files are read as Open reads them, other\n"
               "documents (%4) as Extract does.\n\n"
               "Options:\n"
               "  -o DIR          where to write (default: beside each book)\n"
               "  -m MINUTES      part length in minutes, 0 = one file (default 0)\n"
               "  --chapters      each chapter of the table of contents starts a new part\n"
               "  --chapters-from N  record the chapters from the Nth (as the contents list them, from 1)\n"
               "  --chapters-to M    record the chapters up to the Mth\n"
               "  --resume        go on with an interrupted recording of the book from its first part not saved\n"
               "  -b KBPS         bit rate: %2 (default 64)\n"
               "  -v VOICE        voice name or language (default: the first Russian voice)\n"
               "  -r RATE         speaking rate from -10 to 10 (default 0)\n"
               "  --title TITLE   the book's title in the tags (default: its own, else the recording's name)\n"
               "  --author AUTHOR  the book's author in the tags (default: its own)\n"
               "  --rules FILE    apply every replacement rule of the file to the text\n"
               "  --dictionary FILE  the voice's exception dictionary instead of the user's\n"
               "  --as-printed    read the text as printed: numbers, abbreviations, Roman\n"
               "                  numerals and е for ё left as they are, as with the box\n"
               "                  «Читать как читатель» unticked\n"
               "  -j N            books recorded at once (default %3)\n"
               "  --list-voices   list the voices and exit\n"
               "  -h, --help      show this help\n"
               "  --version       show the version\n\n"
               "Exit status: 0 every book recorded, 1 some were not, 2 a usage error.\n")
        .arg(program, offeredBitrates().join(QStringLiteral(", ")))
        .arg(QThread::idealThreadCount())
        .arg(extractedFormatNames());
}

// The list has no program name in front, while parseCommandLine takes its first argument for one,
// so whoever starts the worker supplies it. An option is left out where its absence means the
// same.
QStringList CommandLineOptions::workerArguments(const QString &book) const
{
    // -j is always 1 here, since its default would be the machine's thread count. The voice goes
    // by key(), the first thing chooseVoice compares, and not by the text the user typed.
    QStringList args{QStringLiteral("--worker"), QStringLiteral("-j"), QStringLiteral("1"),
                     QStringLiteral("-m"), QString::number(job.partMinutes), QStringLiteral("-b"), job.bitrate,
                     QStringLiteral("-v"), job.voice.key(), QStringLiteral("-r"), QString::number(job.rate)};
    // parseCommandLine has made the folder absolute, so a worker started in another directory
    // writes to the same place.
    if (!job.outputFolder.isEmpty())
        args << QStringLiteral("-o") << job.outputFolder;
    if (job.partPerChapter)
        args << QStringLiteral("--chapters");
    if (!job.title.isEmpty())
        args << QStringLiteral("--title") << job.title;
    if (!job.author.isEmpty())
        args << QStringLiteral("--author") << job.author;
    // Only the path is passed on: the worker reads the rule lines from the file again.
    if (!rulesFile.isEmpty())
        args << QStringLiteral("--rules") << rulesFile;
    if (!dictionary.isEmpty())
        args << QStringLiteral("--dictionary") << dictionary;
    if (job.asPrinted)
        args << QStringLiteral("--as-printed");
    // Zero stands for no limit and must not be passed on, because parseCommandLine accepts chapter
    // numbers from 1.
    if (job.chaptersFrom > 0)
        args << QStringLiteral("--chapters-from") << QString::number(job.chaptersFrom);
    if (job.chaptersTo > 0)
        args << QStringLiteral("--chapters-to") << QString::number(job.chaptersTo);
    if (job.resume)
        args << QStringLiteral("--resume");
    // After "--" the parser takes everything as a book, so a file named "-m.txt" is not read as an
    // option.
    return args << QStringLiteral("--") << book;
}

// The order of the checks matters. Help and version return before the engine is asked for its
// voices, so they work even when it fails; the voice list needs the engine but no book. Past that
// point a failed check throws and no options are returned.
CommandLineOptions parseCommandLine(const QStringList &arguments, SpeechEngine &engine)
{
    QCommandLineParser parser;
    // An option takes a value only when it is given a value name, here the third argument; the
    // fourth is its default. Descriptions stay empty because the help comes from helpText and not
    // from the parser.
    const QCommandLineOption output(QStringLiteral("o"), {}, QStringLiteral("dir"));
    const QCommandLineOption minutes(QStringLiteral("m"), {}, QStringLiteral("minutes"), QStringLiteral("0"));
    const QCommandLineOption bitrate(QStringLiteral("b"), {}, QStringLiteral("kbps"), QStringLiteral("64"));
    const QCommandLineOption voice(QStringLiteral("v"), {}, QStringLiteral("voice"));
    const QCommandLineOption rate(QStringLiteral("r"), {}, QStringLiteral("rate"), QStringLiteral("0"));
    const QCommandLineOption rules(QStringLiteral("rules"), {}, QStringLiteral("file"));
    const QCommandLineOption dictionary(QStringLiteral("dictionary"), {}, QStringLiteral("file"));
    const QCommandLineOption jobs(QStringLiteral("j"), {}, QStringLiteral("n"),
                                  QString::number(QThread::idealThreadCount()));
    const QCommandLineOption listVoices(QStringLiteral("list-voices"), {});
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version(QStringLiteral("version"), {});
    const QCommandLineOption worker(QStringLiteral("worker"), {});
    const QCommandLineOption chapters(QStringLiteral("chapters"), {});
    const QCommandLineOption title(QStringLiteral("title"), {}, QStringLiteral("title"));
    const QCommandLineOption author(QStringLiteral("author"), {}, QStringLiteral("author"));
    const QCommandLineOption asPrinted(QStringLiteral("as-printed"), {});
    const QCommandLineOption chaptersFrom(QStringLiteral("chapters-from"), {}, QStringLiteral("n"));
    const QCommandLineOption chaptersTo(QStringLiteral("chapters-to"), {}, QStringLiteral("m"));
    const QCommandLineOption resume(QStringLiteral("resume"), {});
    parser.addOptions({output, minutes, bitrate, voice, rate, rules, dictionary, jobs, listVoices, help, version, worker,
                       chapters, title, author, asPrinted, chaptersFrom, chaptersTo, resume});
    parser.addPositionalArgument(QStringLiteral("books"), {});

    // parse only reports failure, where process would print the message and exit by itself; here
    // the caller gets the error as an exception.
    if (!parser.parse(arguments))
        throw UsageError(parser.errorText());
    const QString program = QFileInfo(arguments.value(0)).fileName();
    CommandLineOptions options;
    if (parser.isSet(help)) {
        options.earlyOutput = helpText(program);
        return options;
    }
    if (parser.isSet(version)) {
        options.earlyOutput = QStringLiteral("%1 %2\n").arg(program, QCoreApplication::applicationVersion());
        return options;
    }
    QList<VoiceToken> voices;
    QString error;
    if (!engine.listVoices(&voices, &error))
        throw UsageError(error);
    if (parser.isSet(listVoices)) {
        options.earlyOutput = voiceList(voices);
        return options;
    }

    options.worker = parser.isSet(worker);
    options.books = parser.positionalArguments();
    if (options.books.isEmpty())
        throw UsageError(tr2("Не указано ни одной книги.", "No book given."));
    options.job.partMinutes = integerOption(parser, minutes.names().first(), 0, 1000000, tr2("длины части", "part length"));
    options.job.bitrate = parser.value(bitrate);
    if (!isOfferedBitrate(options.job.bitrate))
        throw UsageError(tr2("Битрейт «%1» не поддерживается; можно: %2.", "Bit rate \"%1\" is not offered; use %2.")
                             .arg(options.job.bitrate, offeredBitrates().join(QStringLiteral(", "))));
    options.job.rate = integerOption(parser, rate.names().first(), -10, 10, tr2("темпа", "rate"));
    options.jobs = integerOption(parser, jobs.names().first(), 1, 256, tr2("числа одновременных книг", "jobs"));
    options.job.voice = chooseVoice(voices, parser.value(voice));
    options.job.partPerChapter = parser.isSet(chapters);
    options.job.asPrinted = parser.isSet(asPrinted);
    options.job.resume = parser.isSet(resume);
    constexpr int kMaxChapter = 1000000;
    // These two have no default, so an unset one would give integerOption an empty text and throw;
    // hence the isSet tests.
    if (parser.isSet(chaptersFrom))
        options.job.chaptersFrom = integerOption(parser, chaptersFrom.names().first(), 1, kMaxChapter,
                                                 tr2("первой главы", "first chapter"));
    if (parser.isSet(chaptersTo))
        options.job.chaptersTo = integerOption(parser, chaptersTo.names().first(), 1, kMaxChapter,
                                               tr2("последней главы", "last chapter"));
    // Compared only when both ends were given. Equal ends are allowed: 3 to 3 is one chapter,
    // while 5 to 3 throws.
    if (options.job.chaptersFrom > 0 && options.job.chaptersTo > 0 && options.job.chaptersTo < options.job.chaptersFrom)
        throw UsageError(tr2("Последняя глава (%2) раньше первой (%1).", "The last chapter (%2) comes before the first (%1).")
                             .arg(options.job.chaptersFrom)
                             .arg(options.job.chaptersTo));
    // A newline or an escape has no place in a tag.
    options.job.title = withoutControls(parser.value(title).simplified());
    // In both tags simplified runs first: it trims the ends and folds each run of white space,
    // line breaks included, into one space. withoutControls then has only the other control
    // characters left to deal with.
    options.job.author = withoutControls(parser.value(author).simplified());

    if (parser.isSet(output)) {
        options.job.outputFolder = QDir(parser.value(output)).absolutePath();
        if (!QDir().mkpath(options.job.outputFolder))
            throw UsageError(tr2("Не удалось создать папку %1.", "Cannot create the folder %1.")
                                 .arg(QDir::toNativeSeparators(options.job.outputFolder)));
    }
    if (parser.isSet(rules)) {
        options.rulesFile = QFileInfo(parser.value(rules)).absoluteFilePath();
        // Read now, so that a bad file stops the run before a book is started. AppError becomes
        // UsageError, so the caller handles a bad rule file like any other wrong option.
        try {
            options.job.ruleLines = rules::readRuleFile(options.rulesFile);
        } catch (const AppError &e) {
            throw UsageError(e.message());
        }
    }
    if (parser.isSet(dictionary)) {
        options.dictionary = QFileInfo(parser.value(dictionary)).absoluteFilePath();
        // A FIFO, a device or a folder would leave the voice without its words.
        const QString why = unreadableReason(options.dictionary, russianMessages());
        // An empty reason means the file can be read. The words are not loaded here; only the path
        // is kept.
        if (!why.isEmpty())
            throw UsageError(tr2("Словарь %1 не читается: %2.", "Cannot read the dictionary %1: %2.")
                                 .arg(QDir::toNativeSeparators(options.dictionary), why));
    }
    return options;
}

} // namespace recorder
