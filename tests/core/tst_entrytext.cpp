/*
 * Checks how dictionary::storedEntry turns a word and its pronunciation into the bytes of one
 * dictionary line, or throws AppError when cp1251 cannot hold the text. The data table feeds both
 * paths: a row with an expected line is compared byte for byte after encoding, and a row without
 * one must end in the exception.
 */
#include "base/AppError.h"
#include "dictionary/EntryText.h"
#include "text/Cp1251.h"

#include <QTest>

using namespace dictionary;

class TestEntryText : public QObject
{
    Q_OBJECT
private slots:
    // The file is cp1251: a stress typed as U+0301 is stored as the
    // voice's '+' before its vowel, and nothing becomes '?'.
    void storedEntry_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("pronunciation");
        QTest::addColumn<QString>("line");    // empty: refused
        QTest::addColumn<QString>("refused"); // a text the refusal names
        QTest::newRow("plain") << u"замок"_qs << u"з+амок"_qs << u"замок :\t<з+амок> /i"_qs << QString();
        QTest::newRow("stress after its vowel")
            << u"замок"_qs << u"за\u0301мок"_qs << u"замок :\t<з+амок> /i"_qs << QString();
        // The mark follows its vowel in the input and the plus precedes it in the output, so О
        // with U+0301 becomes +О; the letter case is kept and both words get their own plus.
        QTest::newRow("capital vowel, two words")
            << u"Море поле"_qs << u"МО\u0301РЕ по\u0301ле"_qs << u"Море поле :\t<М+ОРЕ п+оле> /i"_qs << QString();
        QTest::newRow("ё stressed") << u"ёж"_qs << u"ё\u0301ж"_qs << u"ёж :\t<+ёж> /i"_qs << QString();
        QTest::newRow("stress in the word is left out")
            << u"за\u0301мок"_qs << u"за\u0301мок"_qs << u"замок :\t<з+амок> /i"_qs << QString();
        QTest::newRow("stress on a consonant") << u"тест"_qs << u"т\u0301ест"_qs << QString() << u"U+0301"_qs;
        QTest::newRow("stress at the start") << u"тест"_qs << u"\u0301тест"_qs << QString() << u"U+0301"_qs;
        QTest::newRow("a letter cp1251 lacks") << u"Ōsaka"_qs << u"осака"_qs << QString() << u"«Ō» (U+014C)"_qs;
        QTest::newRow("in the pronunciation") << u"чай"_qs << u"茶"_qs << QString() << u"«茶» (U+8336)"_qs;
    }
    void storedEntry()
    {
        QFETCH(QString, word);
        QFETCH(QString, pronunciation);
        QFETCH(QString, line);
        QFETCH(QString, refused);
        if (!line.isEmpty()) {
            // The dictionary:: prefix is needed, since plain storedEntry here would name this test
            // slot.
            const QByteArray stored = dictionary::storedEntry(word, pronunciation);
            QCOMPARE(stored, cp1251::encode(line));
            QVERIFY(!stored.contains('?'));
            return;
        }
        try {
            dictionary::storedEntry(word, pronunciation);
            // Reached when nothing was thrown; QFAIL records the failure and returns.
            QFAIL("stored what the file cannot hold");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(refused), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"не сохранена"_qs), qPrintable(e.message()));
        }
    }
};

QTEST_APPLESS_MAIN(TestEntryText)
#include "tst_entrytext.moc"
