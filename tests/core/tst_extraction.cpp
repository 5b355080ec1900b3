/*
 * Drives the text extraction with a scripted reader, so that openings, endings and paragraph lists
 * can be set without real documents. Tests of the reading loop fill a ScriptedReader, pass it
 * through run or straight to extractFromReader with a Sink of lambdas, and compare the lines
 * appended, the order of calls or the returned Result. The remaining tests call windowLine,
 * outcomeMessage and ExtractDocumentText directly. The sinks capture local variables by reference,
 * so they must not outlive the function that made them.
 */
#include "support/ScriptedReader.h"
#include "text/ExtractDocumentText.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<Paragraph>)
Q_DECLARE_METATYPE(ReadOutcome)

namespace {

struct Run
{
    QStringList lines;
    extraction::Result result;
    QStringList order; // reader calls and "events", interleaved
};

// Leaves stopRequested unset, so a run ends by the reader's script and not by the caller.
Run run(ScriptedReader &reader)
{
    Run r;
    extraction::Sink sink;
    sink.append = [&](QStringView line) { r.lines.append(line.toString()); };
    // Goes into the reader's own call list, so the event passes fall between its open and next
    // entries in the order they happened.
    sink.processEvents = [&] { reader.calls.append(QStringLiteral("events")); };
    r.result = extraction::extractFromReader(reader, sink);
    r.order = reader.calls;
    return r;
}

QList<Paragraph> body(const QStringList &texts)
{
    QList<Paragraph> paragraphs;
    for (const QString &t : texts)
        paragraphs.append({t});
    return paragraphs;
}

} // namespace

class TestExtraction : public QObject
{
    Q_OBJECT
private slots:
    // How a document opens and ends decides what the window gets and the
    // outcome it hears of.
    void outcomes_data()
    {
        QTest::addColumn<ReadOutcome>("opens");
        QTest::addColumn<QList<Paragraph>>("paragraphs");
        QTest::addColumn<ReadOutcome>("ends");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<ReadOutcome>("outcome");
        using O = ReadOutcome;
        const QList<Paragraph> two = body({u"Один"_qs, u"Два"_qs});
        const QStringList both{u"Один"_qs, u"Два"_qs};
        QTest::newRow("read to the end") << O::Complete << two << O::Complete << both << O::Complete;
        QTest::newRow("password on opening gives nothing")
            << O::Password << two << O::Complete << QStringList{} << O::Password;
        QTest::newRow("password later keeps what came before")
            << O::Complete << two << O::Password << both << O::Password;
        QTest::newRow("forbids on opening") << O::Forbids << two << O::Complete << QStringList{} << O::Forbids;
        QTest::newRow("forbids later keeps what came before")
            << O::Complete << two << O::Forbids << both << O::Forbids;
        QTest::newRow("damaged") << O::Damaged << two << O::Complete << QStringList{} << O::Damaged;
        QTest::newRow("broken part way") << O::Complete << two << O::ReadInPart << both << O::ReadInPart;
        QTest::newRow("no text layer") << O::Complete << QList<Paragraph>{} << O::NoTextLayer
                                       << QStringList{} << O::NoTextLayer;
        // Spaces, a null string and a tab all count as blank as long as the reader's keepBlank
        // flag is not set.
        QTest::newRow("blank paragraphs are dropped")
            << O::Complete << body({u"  "_qs, u"а"_qs, QString(), u"\t"_qs, u"б"_qs}) << O::Complete
            << QStringList{u"а"_qs, u"б"_qs} << O::Complete;
        QTest::newRow("a paragraph far longer than any buffer stays one line")
            << O::Complete << body({QString(200000, u'ж'), u"дальше"_qs}) << O::Complete
            << QStringList{QString(200000, u'ж'), u"дальше"_qs} << O::Complete;
        // The literal operator takes its length from the compiler, so the NUL and the б after it
        // reach the extraction; б is dropped, and the next paragraph still comes through.
        QTest::newRow("a NUL ends the line")
            << O::Complete << body({QString(u"а\0б"_qs), u"в"_qs}) << O::Complete
            << QStringList{u"а"_qs, u"в"_qs} << O::Complete;
    }
    void outcomes()
    {
        QFETCH(ReadOutcome, opens);
        QFETCH(QList<Paragraph>, paragraphs);
        QFETCH(ReadOutcome, ends);
        QFETCH(QStringList, lines);
        QFETCH(ReadOutcome, outcome);
        ScriptedReader reader;
        reader.openOutcome = opens;
        reader.paragraphs = paragraphs;
        reader.endOutcome = ends;
        const Run r = run(reader);
        QCOMPARE(r.lines, lines);
        QCOMPARE(r.result.outcome, outcome);
    }

    void blankParagraphsStayWhereTheyMatter()
    {
        ScriptedReader reader;
        // With this flag the null string is passed on as an empty line between the two letters.
        reader.keepBlank = true;
        reader.paragraphs = body({u"а"_qs, QString(), u"б"_qs});
        // The inner parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(run(reader).lines, (QStringList{u"а"_qs, QString(), u"б"_qs}));
    }

    // Events are processed after each paragraph is read and after the end.
    void windowStaysResponsive()
    {
        ScriptedReader reader;
        reader.paragraphs = body({u"а"_qs, u"б"_qs});
        // Two paragraphs take three next calls, since the third one finds the end; an event pass
        // follows each of the three.
        const QStringList expected{u"open"_qs, u"next"_qs,   u"events"_qs, u"next"_qs,
                                   u"events"_qs, u"next"_qs, u"events"_qs};
        QCOMPARE(run(reader).order, expected);
    }

    void failedOpeningReadsNothing()
    {
        ScriptedReader reader;
        reader.openOutcome = ReadOutcome::Damaged;
        reader.paragraphs = body({u"текст"_qs});
        const Run r = run(reader);
        QVERIFY(r.lines.isEmpty());
        // Neither a next call nor an event pass may follow a failed opening.
        QCOMPARE(reader.calls, QStringList{u"open"_qs});
    }

    // A reader that never ends is cut at the cap, line breaks counted.
    void textIsCutAtTheCap()
    {
        ScriptedReader reader;
        reader.endless = true;
        reader.afterScript = {QString(65536, u'я')};
        qint64 characters = 0;
        qint64 lines = 0;
        // Only append is set here, so the extraction must run without processEvents and
        // stopRequested.
        extraction::Sink sink;
        // Adds one character for the break before every line but the first; the postfix increment
        // also counts the lines.
        sink.append = [&](QStringView line) { characters += (lines++ > 0 ? 1 : 0) + line.size(); };
        const extraction::Result result = extraction::extractFromReader(reader, sink);
        QCOMPARE(result.outcome, ReadOutcome::Cut);
        QCOMPARE(characters, extraction::kMaxCharacters);
        QCOMPARE(result.characters, extraction::kMaxCharacters);
        // A full line costs 65537 with its break, the first one 65536. Were the cap 131100, two
        // full lines would take 131073, and the third a break and 26 letters, which gives 131100 /
        // 65537 + 1 = 3 lines.
        QCOMPARE(lines, extraction::kMaxCharacters / 65537 + 1);
        QVERIFY(!extraction::outcomeMessage(u"книга.docx"_qs, result).isEmpty());
    }

    // The caller's stop is heard at the next event pass; what came stays.
    void stopEndsAtTheNextEventPass()
    {
        ScriptedReader reader;
        reader.endless = true;
        reader.afterScript = {u"абзац"_qs};
        QStringList lines;
        int passes = 0;
        extraction::Sink sink;
        sink.append = [&](QStringView line) { lines.append(line.toString()); };
        sink.processEvents = [&] { ++passes; };
        sink.stopRequested = [&] { return passes >= 4; };
        const extraction::Result result = extraction::extractFromReader(reader, sink);
        QCOMPARE(result.outcome, ReadOutcome::Stopped);
        // One pass follows each paragraph read, so the stop comes up after the fourth; that
        // paragraph is read but not appended, which leaves three.
        QCOMPARE(lines.size(), 3);
        QVERIFY(extraction::outcomeMessage(u"книга.docx"_qs, result).isEmpty());
    }

    // The details come with the text; the headings that came make the table
    // of contents, at their places in the book with line breaks as CR LF.
    void detailsAndContents()
    {
        ScriptedReader reader;
        reader.details.title = u"Каштанка"_qs;
        reader.details.author = u"А. П. Чехов"_qs;
        reader.paragraphs = {{u"Каштанка"_qs, ParagraphKind::Title},
                             {u" Глава  первая "_qs, ParagraphKind::Heading, 1},
                             {u"Текст"_qs},
                             {u"Сцена"_qs, ParagraphKind::Heading, 2}};
        const extraction::Result result = run(reader).result;
        QCOMPARE(result.info.title, u"Каштанка"_qs);
        QCOMPARE(result.info.author, u"А. П. Чехов"_qs);
        QStringList contents;
        // The title is put in last, so a percent marker inside it could not be taken for a
        // placeholder.
        for (const ContentsEntry &e : result.info.contents)
            contents.append(QStringLiteral("%1 %2 %3").arg(e.level).arg(e.position).arg(e.title));
        // The book's own title is no chapter of it.
        QCOMPARE(contents, (QStringList{u"1 10 Глава первая"_qs, u"2 34 Сцена"_qs}));
    }

    void windowLine_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cyrillic kept") << u"Ёлка — «да»…"_qs << u"Ёлка — «да»…"_qs;
        QTest::newRow("chinese kept") << u"書 и 书"_qs << u"書 и 书"_qs;
        QTest::newRow("latin letters with diacritics kept") << u"Pétri Müller Łódź"_qs
                                                            << u"Pétri Müller Łódź"_qs;
        QTest::newRow("stress mark kept inside the word")
            << u"замо\u0301к и за\u0301мок"_qs << u"замо\u0301к и за\u0301мок"_qs;
        // The clef takes two UTF-16 units, and both must survive.
        QTest::newRow("surrogate pair kept") << u"нота 𝄞"_qs << u"нота 𝄞"_qs;
        QTest::newRow("NUL ends the line") << QString(u"до\0после"_qs) << u"до"_qs;
        QTest::newRow("line breaks stay") << u"а\nб"_qs << u"а\nб"_qs;
    }
    void windowLine()
    {
        QFETCH(QString, paragraph);
        QFETCH(QString, shown);
        QCOMPARE(extraction::windowLine(paragraph), shown);
    }

    void outcomeMessages_data()
    {
        QTest::addColumn<ReadOutcome>("outcome");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QStringList>("lost");
        using O = ReadOutcome;
        QTest::newRow("damaged") << O::Damaged << false << u"повреждён"_qs << QStringList{};
        QTest::newRow("password") << O::Password << false << u"защищён паролем"_qs << QStringList{};
        QTest::newRow("forbids") << O::Forbids << false << u"запрещает извлекать"_qs << QStringList{};
        QTest::newRow("no text layer") << O::NoTextLayer << false << u"нет текстового слоя"_qs << QStringList{};
        // A document that was read to its end but gave no text still gets a message.
        QTest::newRow("empty") << O::Complete << false << u"нет текста"_qs << QStringList{};
        QTest::newRow("broken before any text") << O::ReadInPart << false << u"нет текста"_qs << QStringList{};
        QTest::newRow("cut") << O::Cut << true << u"слишком длинный"_qs << QStringList{};
        // The same outcome without text, above, is reported; once some text has come, no message
        // is expected.
        QTest::newRow("password after some text") << O::Password << true << QString() << QStringList{};
        QTest::newRow("stopped") << O::Stopped << false << QString() << QStringList{};
        QTest::newRow("no reader") << O::NotThisFormat << false << QString() << QStringList{};
        const QString chapter = u"глава \"c2.xhtml\" повреждена и пропущена"_qs;
        QTest::newRow("read in part")
            << O::ReadInPart << true << u"\"книга.pdf\" извлечён не полностью: "_qs + chapter + u"."_qs << QStringList{chapter};
        // Of three losses the first is quoted and the others are only counted, hence the 2.
        QTest::newRow("read in part, more than once")
            << O::ReadInPart << true << chapter + u" (и ещё пропусков: 2)."_qs << QStringList{chapter, u"a"_qs, u"b"_qs};
        // Without text, a known reason changes the wording: the same outcome with an empty list,
        // above, says that there is no text.
        QTest::newRow("broken before any text, with the reason")
            << O::ReadInPart << false << u"повреждён: "_qs + chapter << QStringList{chapter};
    }
    void outcomeMessages()
    {
        QFETCH(ReadOutcome, outcome);
        QFETCH(bool, hasText);
        QFETCH(QString, says);
        QFETCH(QStringList, lost);
        extraction::Result result;
        result.outcome = outcome;
        result.hasText = hasText;
        result.lost = lost;
        const QString message = extraction::outcomeMessage(u"книга.pdf"_qs, result);
        // contains is true for an empty string, so this comparison is what checks the rows that
        // expect silence.
        QCOMPARE(message.isEmpty(), says.isEmpty());
        QVERIFY2(message.contains(says), qPrintable(message));
    }

    void fileWithoutReaderExtractsNothing()
    {
        QStringList lines;
        extraction::Sink sink;
        sink.append = [&](QStringView l) { lines.append(l.toString()); };
        // The expected outcome is NotThisFormat and not Damaged, one for which outcomeMessage
        // returns nothing.
        QCOMPARE(extraction::ExtractDocumentText(u"/nonexistent/книга.docx"_qs, sink).outcome,
                 ReadOutcome::NotThisFormat);
        QVERIFY(lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
