/*
 * Runs the sentence cursor over short texts and checks where it cuts them, what is to be spoken
 * and where it stops. The helper walk() feeds a text, heading marks and a starting position to
 * sentences::walk and gathers every step in a Walk, which the tests compare with their rows. The
 * end position of one walk can start the next, which is how a reading in parts is tested. Single
 * steps are also asked for directly, through examine and peekNext.
 */
#include "reader/SentenceCursor.h"

#include <QTest>

namespace {

// A text already in the program's positions: line breaks are "\r\n".
struct CrLfText
{
    QString s;
    qsizetype length() const { return s.size(); }
    QChar at(qsizetype i) const { return s.at(i); }
    QString mid(qsizetype start, qsizetype count) const { return s.mid(start, count); }
};

struct Walk
{
    // Sentences with nothing to say are left out here but not in ranges, so the two lists may
    // differ in length: "Ну..." gives one entry here and three there.
    QStringList spoken;
    QStringList ranges; // "start+length" of every sentence ended
    // Tells a run stopped by its budget from one that reached the end of the text.
    bool budgetUsedUp = false;
    // Where the run stopped; given to walk() as its start, it continues the reading.
    sentences::Position end;
};

// Steps through the text as the reader does when nothing interrupts it.
Walk walk(const QString &text, qint32 budget, sentences::Position at = {}, const QList<int> &headingStarts = {})
{
    // The walk takes its input from text() and headings() and reports each ended sentence to
    // sentence(); the position it moves along is in the base and is read back afterwards as
    // walker.at.
    struct Walker : sentences::PlainWalker
    {
        CrLfText book;
        sentences::Headings marks;
        Walk w;
        const CrLfText &text() const { return book; }
        const sentences::Headings &headings() const { return marks; }
        void sentence(const sentences::Step &step)
        {
            // Recorded before the check for empty speech, so that silent sentences can be seen by
            // the tests.
            w.ranges << QStringLiteral("%1+%2").arg(step.start).arg(step.length);
            if (!step.spoken.isEmpty())
                w.spoken << step.spoken;
        }
    } walker{{at}, {text}, {}, {}};
    // The marks must be in place before the walk begins. They all get the same title, so what the
    // rows expect to hear comes from the text and not from the mark.
    for (const int start : headingStarts)
        walker.marks.append({u"Глава"_qs, 1, start});
    // A budget of 0 sets no limit; the rows that use it run to the end of the text.
    walker.w.budgetUsedUp = sentences::walk(walker, budget) == sentences::Ended::Budget;
    walker.w.end = walker.at;
    return walker.w;
}

} // namespace

class TestSentenceCursor : public QObject
{
    Q_OBJECT
private slots:
    void cutting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("budget");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<bool>("budgetUsedUp");
        QTest::addColumn<int>("endStart");
        QTest::addColumn<int>("endScan");
        // The full stop belongs to the range but is not spoken, and the space after it opens the
        // next sentence. At the end the start equals the length, 8, and the scan position, which
        // counts characters from 1, is one more.
        QTest::newRow("two sentences") << u"Да. Нет."_qs << 0 << QStringList{u"Да"_qs, u" Нет"_qs}
                                       << QStringList{u"0+3"_qs, u"3+5"_qs} << false << 8 << 9;
        // Question and exclamation marks are spoken, and each ends a sentence, so the second one
        // stands alone.
        QTest::newRow("question and exclamation") << u"Что?!"_qs << 0 << QStringList{u"Что?"_qs, u"!"_qs}
                                                  << QStringList{u"0+4"_qs, u"4+1"_qs} << false << 5 << 6;
        QTest::newRow("tail without delimiter") << u"Раз. два"_qs << 0 << QStringList{u"Раз"_qs, u" два"_qs}
                                                << QStringList{u"0+4"_qs, u"4+4"_qs} << false << 8 << 9;
        // The ellipsis character ends nothing: from position 6 the text runs on through the line
        // break to the last digit, 14 characters.
        QTest::newRow("tail after an ellipsis character") << u"Конец.\r\nИ всё…\r\n1887"_qs << 0
                                                          << QStringList{u"Конец"_qs, u"\r\nИ всё…\r\n1887"_qs}
                                                          << QStringList{u"0+6"_qs, u"6+14"_qs} << false << 20 << 21;
        // The sentence start stays at 4, because the blank rest is never ended, while the scan
        // position still passes the end.
        QTest::newRow("blank tail is no sentence") << u"Раз.\r\n  "_qs << 0 << QStringList{u"Раз"_qs}
                                                   << QStringList{u"0+4"_qs} << false << 4 << 9;
        // A budget of 1 lets two sentences through. The scan position stays on the second full
        // stop, character 5, and the tail is left for the next run.
        QTest::newRow("tail after a used-up budget") << u"А. Б. В"_qs << 1 << QStringList{u"А"_qs, u" Б"_qs}
                                                     << QStringList{u"0+2"_qs, u"2+3"_qs} << true << 5 << 5;
        // The second and third period each end a sentence of one character with nothing to say.
        QTest::newRow("three periods") << u"Ну..."_qs << 0 << QStringList{u"Ну"_qs}
                                       << QStringList{u"0+3"_qs, u"3+1"_qs, u"4+1"_qs} << false << 5 << 6;
        // A period inside a number cuts like any other and is not spoken; the semicolon is kept.
        QTest::newRow("decimal number") << u"Пи 3.14;"_qs << 0 << QStringList{u"Пи 3"_qs, u"14;"_qs}
                                        << QStringList{u"0+5"_qs, u"5+3"_qs} << false << 8 << 9;
        QTest::newRow("colon keeps, period drops") << u"Итак: всё."_qs << 0
                                                   << QStringList{u"Итак:"_qs, u" всё"_qs}
                                                   << QStringList{u"0+5"_qs, u"5+5"_qs} << false << 10 << 11;
        // A line break counts as two characters and goes to the sentence after it: 5+6 is the
        // break, three letters and the full stop.
        QTest::newRow("CR LF leads the next sentence") << u"Один.\r\nДва.\r\nТри."_qs << 0
                                                       << QStringList{u"Один"_qs, u"\r\nДва"_qs, u"\r\nТри"_qs}
                                                       << QStringList{u"0+5"_qs, u"5+6"_qs, u"11+6"_qs}
                                                       << false << 17 << 18;
        QTest::newRow("text opens with a line break") << u"\r\nА."_qs << 0 << QStringList{u"\r\nА"_qs}
                                                      << QStringList{u"0+4"_qs} << false << 4 << 5;
        QTest::newRow("line break is no delimiter") << u"А\r\nБ!"_qs << 0 << QStringList{u"А\r\nБ!"_qs}
                                                    << QStringList{u"0+5"_qs} << false << 5 << 6;
        QTest::newRow("empty text") << QString() << 0 << QStringList{} << QStringList{} << false << 0 << 1;
        QTest::newRow("no delimiter") << u"просто слова, «и» (всё)…"_qs << 0
                                      << QStringList{u"просто слова, «и» (всё)…"_qs} << QStringList{u"0+24"_qs}
                                      << false << 24 << 25;
        // The run stops with the third sentence, one more than the budget, and character 8 is its
        // full stop.
        QTest::newRow("budget 2") << u"А. Б. В. Г."_qs << 2 << QStringList{u"А"_qs, u" Б"_qs, u" В"_qs}
                                  << QStringList{u"0+2"_qs, u"2+3"_qs, u"5+3"_qs} << true << 8 << 8;
        QTest::newRow("budget larger than the text") << u"А. Б."_qs << 5 << QStringList{u"А"_qs, u" Б"_qs}
                                                     << QStringList{u"0+2"_qs, u"2+3"_qs} << false << 5 << 6;
    }
    void cutting()
    {
        QFETCH(QString, text);
        QFETCH(int, budget);
        QFETCH(QStringList, spoken);
        QFETCH(QStringList, ranges);
        QFETCH(bool, budgetUsedUp);
        QFETCH(int, endStart);
        QFETCH(int, endScan);
        const Walk w = walk(text, budget);
        QCOMPARE(w.spoken, spoken);
        QCOMPARE(w.ranges, ranges);
        QCOMPARE(w.budgetUsedUp, budgetUsedUp);
        QCOMPARE(w.end.sentenceStart, endStart);
        QCOMPARE(w.end.scanPos, endScan);
    }

    // A heading is a sentence of its own, ends the sentence before it even
    // without a full stop, and is followed by the pause of a blank line; a
    // scene break is that pause alone. A chapter thus begins at its heading.
    void headingsAndBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("headings");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<QStringList>("ranges");
        // The heading mark at 10 closes the sentence before it. The heading's range takes in its
        // own line break, 8 + 2 characters, and the second break goes to the text that follows.
        QTest::newRow("a text file's heading") << u"Конец…\r\n\r\nГЛАВА II\r\n\r\nНачало. Да."_qs << QList<int>{10}
                                               << QStringList{u"Конец…\r\n\r\n"_qs, u"ГЛАВА II\r\n\r\n"_qs,
                                                              u"\r\nНачало"_qs, u" Да"_qs}
                                               << QStringList{u"0+10"_qs, u"10+10"_qs, u"20+9"_qs, u"29+4"_qs};
        // The text has one line break after the heading, but two are spoken, to make the pause of
        // a blank line.
        QTest::newRow("a document's heading opens it") << u"Ночь\r\nБагровый и белый.\r\nДа."_qs << QList<int>{0}
                                                       << QStringList{u"Ночь\r\n\r\n"_qs, u"Багровый и белый"_qs,
                                                                      u"\r\nДа"_qs}
                                                       << QStringList{u"0+6"_qs, u"6+17"_qs, u"23+5"_qs};
        // Neither line before the heading has a full stop; without the mark at 13 the date would
        // run into the chapter's title.
        QTest::newRow("a chapter ends with a date line") << u"Конец\r\n1912\r\nГлава\r\nТекст."_qs << QList<int>{13}
                                                         << QStringList{u"Конец\r\n1912\r\n"_qs, u"Глава\r\n\r\n"_qs,
                                                                        u"Текст"_qs}
                                                         << QStringList{u"0+13"_qs, u"13+7"_qs, u"20+6"_qs};
        // The full stop ends the heading at 8, before its line break. The pause is added all the
        // same, and the real break opens the next sentence.
        QTest::newRow("a heading with its full stop") << u"Глава I.\r\nТекст."_qs << QList<int>{0}
                                                      << QStringList{u"Глава I\r\n\r\n"_qs, u"\r\nТекст"_qs}
                                                      << QStringList{u"0+8"_qs, u"8+8"_qs};
        QTest::newRow("two headings") << u"ЧАСТЬ I\r\nГЛАВА I\r\nДа."_qs << QList<int>{0, 9}
                                      << QStringList{u"ЧАСТЬ I\r\n\r\n"_qs, u"ГЛАВА I\r\n\r\n"_qs, u"Да"_qs}
                                      << QStringList{u"0+9"_qs, u"9+9"_qs, u"18+3"_qs};
        // The pause is joined to the sentence before the stars. The stars have a range of their
        // own, 4+11, with nothing spoken, hence three ranges and two spoken texts.
        QTest::newRow("stars") << u"Раз.\r\n\r\n* * *\r\n\r\nДва."_qs << QList<int>{}
                               << QStringList{u"Раз\r\n\r\n"_qs, u"\r\nДва"_qs}
                               << QStringList{u"0+4"_qs, u"4+11"_qs, u"15+6"_qs};
        QTest::newRow("stars together") << u"Раз.\r\n***\r\nДва."_qs << QList<int>{}
                                        << QStringList{u"Раз\r\n\r\n"_qs, u"Два"_qs}
                                        << QStringList{u"0+4"_qs, u"4+7"_qs, u"11+4"_qs};
        // A scene break also closes a sentence that has no full stop, here at 5 where the dashes
        // begin.
        QTest::newRow("dashes, no full stop before") << u"Раз\r\n———\r\nДва."_qs << QList<int>{}
                                                     << QStringList{u"Раз\r\n\r\n"_qs, u"Два"_qs}
                                                     << QStringList{u"0+5"_qs, u"5+5"_qs, u"10+4"_qs};
        // One dash does not make a scene break, even alone on its line; it stays in the sentence
        // that follows.
        QTest::newRow("a dash of dialogue is no break") << u"Раз.\r\n— Два.\r\n—\r\nТри."_qs << QList<int>{}
                                                        << QStringList{u"Раз"_qs, u"\r\n— Два"_qs, u"\r\n—\r\nТри"_qs}
                                                        << QStringList{u"0+4"_qs, u"4+8"_qs, u"12+9"_qs};
    }
    void headingsAndBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, headings);
        QFETCH(QStringList, spoken);
        QFETCH(QStringList, ranges);
        const Walk w = walk(text, 0, {}, headings);
        QCOMPARE(w.spoken, spoken);
        QCOMPARE(w.ranges, ranges);
        // What is made ahead is what is then said.
        for (qsizetype i = 0; i + 1 < w.ranges.size(); ++i) {
            // Turns "10+10" back into 20, the place where the next sentence starts. The last range
            // is left out of the loop, as nothing follows it.
            const qint32 end = w.ranges[i].section(u'+', 0, 0).toInt() + w.ranges[i].section(u'+', 1).toInt();
            sentences::Headings marks;
            for (const int start : headings)
                marks.append({u"Глава"_qs, 1, start});
            const sentences::Step next = sentences::peekNext(CrLfText{text}, end, 1000, marks);
            QVERIFY(next.kind == sentences::Step::Kind::Sentence);
            // The spoken list holds no empty texts, so at a scene break peekNext has to pass over
            // the silent range and give the sentence behind it.
            QVERIFY(w.spoken.contains(next.spoken));
        }
    }

    // The run after a used-up budget looks at the same delimiter again: an
    // empty sentence that counts as its first.
    void nextPartBeginsWithAnEmptySentence()
    {
        const QString text = u"А. Б. В. Г."_qs;
        const Walk first = walk(text, 2);
        // The first run stopped at start 8 and scan position 8, on the third full stop. Seen
        // again, it gives the empty 8+0, and " Г." follows as the second sentence, which the
        // budget of 2 still allows.
        const Walk second = walk(text, 2, first.end);
        QCOMPARE(second.ranges, (QStringList{u"8+0"_qs, u"8+3"_qs}));
        QCOMPARE(second.spoken, QStringList{u" Г"_qs});
        QVERIFY(!second.budgetUsedUp);
        // A tail is spoken by the run that reaches the end, once.
        const Walk a = walk(u"А. Б. В"_qs, 1);
        // The first run leaves off at 5, before the tail. This one speaks it, and a third run from
        // where this one ended must find nothing more.
        const Walk b = walk(u"А. Б. В"_qs, 1, a.end);
        QCOMPARE(b.spoken, QStringList{u" В"_qs});
        QCOMPARE(walk(u"А. Б. В"_qs, 1, b.end).spoken, QStringList{});
    }

    // The positions come from outside (Stop, an edit shortening the text):
    // a step never reads outside the text.
    void positionsOutsideTheTextEndTheRun_data()
    {
        QTest::addColumn<int>("sentenceStart");
        QTest::addColumn<int>("scanPos");
        QTest::addColumn<int>("kind");
        // Scan positions count from 1, so in the three characters of "Да." the valid ones are 1 to
        // 3; both 0 and 4 have to give End.
        QTest::newRow("before the text") << 0 << 0 << int(sentences::Step::Kind::End);
        QTest::newRow("past the end") << 0 << 4 << int(sentences::Step::Kind::End);
        QTest::newRow("last character") << 0 << 3 << int(sentences::Step::Kind::Sentence);
        // The full stop at 3 still ends a sentence, though the start given lies far behind it; the
        // start has to be brought back into the text.
        QTest::newRow("start beyond the delimiter") << 7 << 3 << int(sentences::Step::Kind::Sentence);
    }
    void positionsOutsideTheTextEndTheRun()
    {
        QFETCH(int, sentenceStart);
        QFETCH(int, scanPos);
        QFETCH(int, kind);
        const sentences::Step step = sentences::examine(CrLfText{u"Да."_qs}, {sentenceStart, scanPos});
        QCOMPARE(int(step.kind), kind);
        // The bounds hold for an End step as well, so a caller can use its range without looking
        // at the kind first.
        QVERIFY(step.start >= 0 && step.start + step.length <= 3);
    }
};

QTEST_GUILESS_MAIN(TestSentenceCursor)
#include "tst_sentencecursor.moc"
