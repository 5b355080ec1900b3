#include "support/ScriptedFilter.h"
#include "text/ExtractDocumentText.h"

#include <QTest>

using namespace filter_result;

Q_DECLARE_METATYPE(QList<ScriptedText>)

namespace {

constexpr FilterResult kOther = FilterResult(0x00041704); // FILTER_W_MONIKER_CLIPPED
constexpr FilterResult kOtherError = FilterResult(0x8004170Cu);

struct Run
{
    QStringList lines;
    extraction::Result result;
    int eventsProcessed = 0;
    QStringList order; // calls and "events", interleaved
};

Run run(ScriptedFilter &filter)
{
    Run r;
    extraction::Sink sink;
    sink.append = [&](QStringView text, bool continues) {
        if (continues)
            r.lines.last() += text;
        else
            r.lines.append(text.toString());
    };
    sink.processEvents = [&] {
        ++r.eventsProcessed;
        filter.calls.append(QStringLiteral("events"));
    };
    r.result = extraction::extractFromFilter(filter, sink);
    r.order = filter.calls;
    return r;
}

} // namespace

class TestExtraction : public QObject
{
    Q_OBJECT
private slots:
    void resultCodes_data()
    {
        QTest::addColumn<QList<FilterResult>>("chunks");
        QTest::addColumn<QList<ScriptedText>>("texts");
        QTest::addColumn<QStringList>("lines");
        using C = QList<FilterResult>;
        using T = QList<ScriptedText>;
        QTest::newRow("last text ends the chunk without an empty line")
            << C{S_OK, S_OK} << T{{FILTER_S_LAST_TEXT, u"Один"_qs}, {FILTER_S_LAST_TEXT, u"Два"_qs}}
            << QStringList{u"Один"_qs, u"Два"_qs};
        QTest::newRow("S_OK asks for more, each piece a line")
            << C{S_OK} << T{{S_OK, u"на"_qs}, {S_OK, u"ча"_qs}, {FILTER_S_LAST_TEXT, u"ло"_qs}}
            << QStringList{u"на"_qs, u"ча"_qs, u"ло"_qs};
        QTest::newRow("no more text with no characters gives an empty line")
            << C{S_OK} << T{{S_OK, u"текст"_qs}, {FILTER_E_NO_MORE_TEXT, {}}}
            << QStringList{u"текст"_qs, QString()};
        QTest::newRow("no more text still appends what it reports")
            << C{S_OK} << T{{FILTER_E_NO_MORE_TEXT, u"хвост"_qs}} << QStringList{u"хвост"_qs};
        QTest::newRow("value chunk: one call, no text")
            << C{S_OK, S_OK} << T{{FILTER_E_NO_TEXT, {}}, {FILTER_S_LAST_TEXT, u"после"_qs}}
            << QStringList{QString(), u"после"_qs};
        QTest::newRow("embedding unavailable is skipped unread")
            << C{FILTER_E_EMBEDDING_UNAVAILABLE, S_OK} << T{{FILTER_S_LAST_TEXT, u"б"_qs}}
            << QStringList{u"б"_qs};
        QTest::newRow("link unavailable is skipped unread")
            << C{S_OK, FILTER_E_LINK_UNAVAILABLE, S_OK}
            << T{{FILTER_S_LAST_TEXT, u"а"_qs}, {FILTER_S_LAST_TEXT, u"б"_qs}}
            << QStringList{u"а"_qs, u"б"_qs};
        QTest::newRow("password on the first chunk gives nothing")
            << C{FILTER_E_PASSWORD, S_OK} << T{{FILTER_S_LAST_TEXT, u"тайна"_qs}} << QStringList{};
        QTest::newRow("password later keeps what came before")
            << C{S_OK, FILTER_E_PASSWORD, S_OK}
            << T{{FILTER_S_LAST_TEXT, u"до"_qs}, {FILTER_S_LAST_TEXT, u"после"_qs}}
            << QStringList{u"до"_qs};
        QTest::newRow("access refused stops at once")
            << C{S_OK, FILTER_E_ACCESS, S_OK}
            << T{{FILTER_S_LAST_TEXT, u"до"_qs}, {FILTER_S_LAST_TEXT, u"после"_qs}}
            << QStringList{u"до"_qs};
        QTest::newRow("other chunk results are read like chunks")
            << C{kOther, kOtherError} << T{{FILTER_S_LAST_TEXT, u"а"_qs}, {FILTER_S_LAST_TEXT, u"б"_qs}}
            << QStringList{u"а"_qs, u"б"_qs};
        QTest::newRow("other text results ask for more")
            << C{S_OK} << T{{kOtherError, u"а"_qs}, {kOther, u"б"_qs}, {FILTER_S_LAST_TEXT, u"в"_qs}}
            << QStringList{u"а"_qs, u"б"_qs, u"в"_qs};
        QTest::newRow("end of chunks at once") << C{} << T{} << QStringList{};
        QTest::newRow("a piece that filled the buffer goes on in the next")
            << C{S_OK, S_OK}
            << T{{S_OK, QString(extraction::kPieceCapacity, u'ж')}, {S_OK, u"и"_qs},
                 {FILTER_S_LAST_TEXT, u"дальше"_qs}, {FILTER_S_LAST_TEXT, u"второй"_qs}}
            << QStringList{QString(extraction::kPieceCapacity, u'ж') + u"и"_qs, u"дальше"_qs,
                           u"второй"_qs};
        QTest::newRow("a full piece with a NUL was cut by the NUL, not the buffer")
            << C{S_OK}
            << T{{S_OK, QString(u"а\0"_qs) + QString(extraction::kPieceCapacity - 2, u'ж')},
                 {FILTER_S_LAST_TEXT, u"б"_qs}}
            << QStringList{u"а"_qs, u"б"_qs};
    }
    void resultCodes()
    {
        QFETCH(QList<FilterResult>, chunks);
        QFETCH(QList<ScriptedText>, texts);
        QFETCH(QStringList, lines);
        ScriptedFilter filter;
        filter.chunks = chunks;
        filter.texts = texts;
        const Run r = run(filter);
        QCOMPARE(r.lines, lines);
        QCOMPARE(filter.initFlags, quint32(253));
    }

    void skippedChunksReadNoText()
    {
        ScriptedFilter filter;
        filter.chunks = {FILTER_E_EMBEDDING_UNAVAILABLE, FILTER_E_LINK_UNAVAILABLE};
        const Run r = run(filter);
        QCOMPARE(filter.calls.count(u"GetText"_qs), 0);
        QCOMPARE(filter.calls.count(u"GetChunk"_qs), 3);
    }

    void failedInitReadsNothing()
    {
        ScriptedFilter filter;
        filter.initResult = E_FAIL;
        filter.chunks = {S_OK};
        filter.texts = {{FILTER_S_LAST_TEXT, u"текст"_qs}};
        const Run r = run(filter);
        QVERIFY(r.lines.isEmpty());
        QCOMPARE(filter.calls, QStringList{u"Init"_qs});
    }

    // Events are processed after each GetChunk and before each GetText.
    void windowStaysResponsive()
    {
        ScriptedFilter filter;
        filter.chunks = {S_OK, FILTER_E_LINK_UNAVAILABLE};
        filter.texts = {{S_OK, u"а"_qs}, {FILTER_S_LAST_TEXT, u"б"_qs}};
        const Run r = run(filter);
        const QStringList expected{u"Init"_qs,    u"GetChunk"_qs, u"events"_qs, u"events"_qs,
                                   u"GetText"_qs, u"events"_qs,   u"GetText"_qs, u"GetChunk"_qs,
                                   u"events"_qs,  u"GetChunk"_qs, u"events"_qs};
        QCOMPARE(r.order, expected);
    }

    void everyCallOffersTheFullCapacity()
    {
        ScriptedFilter filter;
        filter.chunks = {S_OK};
        filter.texts = {{FILTER_S_LAST_TEXT, QString(70000, u'ж')}};
        const Run r = run(filter);
        QCOMPARE(filter.lastCapacity, extraction::kPieceCapacity);
        QCOMPARE(r.lines, QStringList{QString(65536, u'ж')});
    }

    void unknownResultsForeverEnd_data()
    {
        QTest::addColumn<bool>("fromGetChunk");
        QTest::addColumn<int>("lines");
        // The answer past the bound ends the extraction; a GetText answer's
        // text is appended before its result is looked at.
        QTest::newRow("GetChunk") << true << extraction::kMaxUnknownInARow;
        QTest::newRow("GetText") << false << extraction::kMaxUnknownInARow + 1;
    }
    void unknownResultsForeverEnd()
    {
        QFETCH(bool, fromGetChunk);
        QFETCH(int, lines);
        ScriptedFilter filter;
        if (fromGetChunk) {
            filter.chunkAfterScript = kOtherError;
            filter.textAfterScript = {FILTER_E_NO_TEXT, u"x"_qs};
        } else {
            filter.chunks = {S_OK};
            filter.textAfterScript = {kOther, u"x"_qs};
        }
        QCOMPARE(run(filter).lines.size(), lines);
    }

    // Known results in between start the count again: a long document whose
    // filter adds a warning to every chunk is read to its end.
    void knownResultsResetTheBound()
    {
        ScriptedFilter filter;
        for (int i = 0; i < 3 * extraction::kMaxUnknownInARow; ++i)
            filter.chunks << kOther << S_OK;
        filter.textAfterScript = {FILTER_S_LAST_TEXT, u"абзац"_qs};
        const Run r = run(filter);
        QCOMPARE(r.lines.size(), 6 * extraction::kMaxUnknownInARow);
    }

    // A filter that never ends is cut at the cap, as a line that runs on.
    void textIsCutAtTheCap()
    {
        ScriptedFilter filter;
        filter.chunks = {S_OK};
        filter.textAfterScript = {S_OK, QString(extraction::kPieceCapacity, u'я')};
        qint64 characters = 0;
        int lines = 0;
        extraction::Sink sink;
        sink.append = [&](QStringView text, bool continues) {
            characters += text.size();
            lines += continues ? 0 : 1;
        };
        const extraction::Result result = extraction::extractFromFilter(filter, sink);
        QCOMPARE(result.outcome, extraction::Outcome::TooLong);
        QCOMPARE(characters, extraction::kMaxCharacters);
        QCOMPARE(lines, 1);
        QVERIFY(!extraction::outcomeMessage(u"книга.docx"_qs, result).isEmpty());
    }

    // The caller's stop is heard at the next event pass; what came stays.
    void stopEndsAtTheNextEventPass()
    {
        ScriptedFilter filter;
        filter.chunkAfterScript = S_OK;
        filter.textAfterScript = {FILTER_S_LAST_TEXT, u"абзац"_qs};
        QStringList lines;
        int passes = 0;
        extraction::Sink sink;
        sink.append = [&](QStringView text, bool) { lines.append(text.toString()); };
        sink.processEvents = [&] { ++passes; };
        sink.stopRequested = [&] { return passes >= 7; };
        const extraction::Result result = extraction::extractFromFilter(filter, sink);
        QCOMPARE(result.outcome, extraction::Outcome::Stopped);
        QCOMPARE(lines.size(), 3);
        QVERIFY(extraction::outcomeMessage(u"книга.docx"_qs, result).isEmpty());
    }

    void windowPiece_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cyrillic kept") << u"Ёлка — «да»…"_qs << u"Ёлка — «да»…"_qs;
        QTest::newRow("chinese kept") << u"書 и 书"_qs << u"書 и 书"_qs;
        QTest::newRow("latin letters with diacritics kept") << u"Pétri Müller Łódź"_qs
                                                            << u"Pétri Müller Łódź"_qs;
        QTest::newRow("stress mark kept inside the word")
            << u"замо\u0301к и за\u0301мок"_qs << u"замо\u0301к и за\u0301мок"_qs;
        QTest::newRow("surrogate pair kept") << u"нота 𝄞"_qs << u"нота 𝄞"_qs;
        QTest::newRow("NUL ends the piece") << QString(u"до\0после"_qs) << u"до"_qs;
        QTest::newRow("line breaks stay") << u"а\nб"_qs << u"а\nб"_qs;
    }
    void windowPiece()
    {
        QFETCH(QString, piece);
        QFETCH(QString, shown);
        QCOMPARE(extraction::windowPiece(piece), shown);
    }

    void nulInsideAPieceThroughTheLoop()
    {
        ScriptedFilter filter;
        filter.chunks = {S_OK};
        filter.texts = {{S_OK, QString(u"а\0б"_qs)}, {FILTER_S_LAST_TEXT, u"в"_qs}};
        QCOMPARE(run(filter).lines, (QStringList{u"а"_qs, u"в"_qs}));
    }

    void fileWithoutFilterExtractsNothing()
    {
        QStringList lines;
        extraction::Sink sink;
        sink.append = [&](QStringView l, bool) { lines.append(l.toString()); };
        QCOMPARE(extraction::ExtractDocumentText(u"/nonexistent/книга.docx"_qs, sink).outcome,
                 extraction::Outcome::NoFilter);
        QVERIFY(lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
