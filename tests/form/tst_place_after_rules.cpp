// The reading position when the rules rewrite the book: Play goes on at the
// start of a sentence of the new text, and a place kept in a text the rules
// changed is taken back to a sentence start when the file is opened again.

#include "support/FormFixture.h"
#include "support/TestFiles.h"

#include "app/StatusMessage.h"
#include "reader/Sentences.h"
#include "text/BookText.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A place is where a reading may begin: the text's start, or after a
// sentence's delimiter with nothing but blanks between.
bool isSentenceStart(const BookText &book, qsizetype at)
{
    if (at < 0 || at > book.length())
        return false;
    while (at > 0 && book.at(at - 1).isSpace())
        --at;
    return at == 0 || sentences::isDelimiter(book.at(at - 1));
}

void useRule(TForm1 &w, const QString &search, const QString &replacement)
{
    w.CheckListBox1->clear();
    w.EditReplace->setText(search);
    w.Edit1->setText(replacement);
    w.ButtonP->click();
    w.CheckListBox1->item(0)->setCheckState(Qt::Checked);
}

} // namespace

class TestPlaceAfterRules : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void playGoesOnAtASentenceOfTheNewText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("moves");     // Alt+Right before the rules
        QTest::addColumn<QString>("resumes"); // what the new text holds from the place on
        QTest::addColumn<QString>("said");
        QTest::newRow("longer before the place")
            << u"Один. Два три. Четыре пять."_qs << u"Один"_qs << u"Один-единственный"_qs << 2
            << u" Четыре пять."_qs << u"Правила применены: 1 замена"_qs;
        QTest::newRow("shorter before the place, line breaks")
            << u"Первый.\nВторой. Третий.\nЧетвёртый."_qs << u"р"_qs << QString() << 2
            << u" Тетий.\r\nЧетвётый."_qs << u"Правила применены: 4 замены"_qs;
        QTest::newRow("a delimiter replaced: the sentences join")
            << u"Было в том г. Потом. Конец."_qs << u"г. Потом"_qs << u"году потом"_qs << 1
            << u"Было в том году потом. Конец."_qs << u"Правила применены: 1 замена"_qs;
        QTest::newRow("the place inside what is replaced")
            << u"Да. Нет. Ещё."_qs << u"Да. Нет"_qs << u"Да, нет"_qs << 1
            << u"Да, нет. Ещё."_qs << u"Правила применены: 1 замена"_qs;
        QTest::newRow("nothing replaced")
            << u"Да. Нет. Ещё."_qs << u"Может быть"_qs << u"Пожалуй"_qs << 1
            << u" Нет. Ещё."_qs << u"Правила применены: замен нет"_qs;
    }
    void playGoesOnAtASentenceOfTheNewText()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(int, moves);
        QFETCH(QString, resumes);
        QFETCH(QString, said);
        FormFixture f;
        TForm1 &w = f.make();
        w.memText->setPlainText(text);
        for (int i = 0; i < moves; ++i)
            w.moveBySentence(1);
        useRule(w, search, replacement);
        w.Button16->click();

        const BookText &book = *w.book();
        QVERIFY2(isSentenceStart(book, w.SentenceStart), qPrintable(QString::number(w.SentenceStart)));
        QCOMPARE(book.mid(w.SentenceStart, book.length() - w.SentenceStart), resumes);
        QCOMPARE(w.memText->textCursor().position(), int(book.toDocument(w.SentenceStart)));
        QCOMPARE(w.StatusText->text(), said);

        // Play says that sentence first, from its beginning.
        w.bbtnPlay->click();
        QVERIFY(!f.engine->spoken().isEmpty());
        const qsizetype end = resumes.indexOf(u'.') + 1;
        QCOMPARE(f.engine->spoken().first(), sentences::spokenText(resumes.first(end)));
    }

    // Pause in a text the rules changed keeps a place of that text; the
    // file itself opened again is the same book, read from a sentence.
    void placeOfAChangedTextGivenBackAtASentence()
    {
        const QString file = m_dir.filePath(u"книга.txt"_qs);
        const QString text = u"Раз. Два. Три. Четыре пять шесть семь восемь. Девять."_qs;
        QVERIFY(testfiles::write(file, text.toUtf8()));
        FormFixture f;
        TForm1 &w = f.make();
        f.dialogs->answers.enqueue(file);
        w.Button3->click();
        QCOMPARE(w.memText->toPlainText(), text);
        w.moveBySentence(1);
        w.moveBySentence(1);
        useRule(w, u"Раз"_qs, u"Один-единственный раз"_qs);
        w.Button16->click();
        QCOMPARE(w.book()->mid(w.SentenceStart, 5), u" Три."_qs);
        w.bbtnPauseClick(); // keeps the place

        f.dialogs->answers.enqueue(file);
        w.Button3->click();
        QCOMPARE(w.memText->toPlainText(), text);
        QVERIFY2(isSentenceStart(*w.book(), w.SentenceStart), qPrintable(QString::number(w.SentenceStart)));
        QVERIFY(w.SentenceStart > 0);
        QVERIFY(w.StatusText->text().startsWith(u"Продолжение"_qs));
        w.bbtnPlay->click();
        QVERIFY(!f.engine->spoken().isEmpty());
        QVERIFY2(f.engine->spoken().first().startsWith(u' '), qPrintable(f.engine->spoken().first()));
    }
};

QTEST_MAIN(TestPlaceAfterRules)
#include "tst_place_after_rules.moc"
