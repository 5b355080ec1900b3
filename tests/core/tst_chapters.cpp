// The table of contents of real books and of small generated documents:
// each format's own table or headings, at their places in the text.

#include "support/Corpus.h"
#include "support/Documents.h"
#include "text/ExtractDocumentText.h"
#include "text/TextHeadings.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

struct Extracted
{
    QString text; // line breaks as CR LF, as the window counts them
    QList<ContentsEntry> contents;
};

Extracted extract(const QString &path)
{
    QStringList lines;
    extraction::Sink sink;
    sink.append = [&lines](QStringView line) { lines.append(line.toString()); };
    const extraction::Result result = extraction::ExtractDocumentText(path, sink);
    return {lines.join(u"\r\n"_qs), result.info.contents};
}

QString describe(const QList<ContentsEntry> &contents, qsizetype first, qsizetype count)
{
    QStringList out;
    for (qsizetype i = first; i < qMin(contents.size(), first + count); ++i)
        out.append(QStringLiteral("%1 %2").arg(contents[i].level).arg(contents[i].title));
    return out.join(u" | "_qs);
}

} // namespace

class TestChapters : public QObject
{
    Q_OBJECT

private slots:
    void corpusBooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<bool>("titlesInText"); // each title begins its place
        QTest::newRow("EPUB 2, NCX") << "documents/epub/ebookreader_mayakovskiy-opf2.epub" << -1 << 1
                                     << "2 Ночь | 1 Утро | 1 Порт" << false;
        QTest::newRow("EPUB 3, nav") << "documents/epub/ebookreader_epub3-opf3_childrens_literature.epub" << -1 << 0
                                     << "1 SECTION IV FAIRY STORIES—MODERN FANTASTIC TALES | 2 BIBLIOGRAPHY | 2 INTRODUCTORY"
                                     << false;
        QTest::newRow("FB2 sections") << "documents/fb2/ebookreader_mayakovskiy.fb2" << -1 << 0
                                      << "" << true;
        // The line after the heading names the chapter; the appendix's
        // chapter is one too.
        QTest::newRow("Капитанская дочка") << "books/pushkin_kapitanskaya_dochka.utf8.txt" << 15 << 0
                                           << "1 ГЛАВА I. СЕРЖАНТ ГВАРДИИ | 1 ГЛАВА II. ВОЖАТЫЙ | 1 ГЛАВА III. КРЕПОСТЬ"
                                           << true;
        QTest::newRow("Капитанская дочка, appendix") << "books/pushkin_kapitanskaya_dochka.utf8.txt" << 15 << 13
                                                     << "1 ГЛАВА XIV. СУД | 1 ПРОПУЩЕННАЯ ГЛАВА" << true;
        QTest::newRow("Каштанка") << "books/chekhov_kashtanka.utf8.txt" << 7 << 0
                                  << "1 Глава первая. Дурное поведение | 1 Глава вторая. Таинственный незнакомец"
                                     " | 1 Глава третья. Новое, очень приятное знакомство"
                                  << true;
        QTest::newRow("Анна Каренина") << "books/tolstoy_anna_karenina.utf8.txt" << -1 << 0
                                       << "1 Часть первая | 2 I | 2 II" << true;
        // Saved from the plain text: its chapters are lines that read as headings.
        QTest::newRow("DOCX of heading lines") << "documents/derived/derived_pushkin_kapitanskaya_dochka.docx"
                                               << 15 << 0
                                               << "1 ГЛАВА I. СЕРЖАНТ ГВАРДИИ | 1 ГЛАВА II. ВОЖАТЫЙ | 1 ГЛАВА III. КРЕПОСТЬ"
                                               << true;
    }

    void corpusBooks()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        QFETCH(int, from);
        QFETCH(QString, entries);
        QFETCH(bool, titlesInText);
        const QString path = corpus::path(file);
        if (path.isEmpty())
            QSKIP("the shared corpus is not available");
        const Extracted book = extract(path);
        QVERIFY(book.contents.size() >= 3);
        if (count >= 0)
            QCOMPARE(book.contents.size(), count);
        if (!entries.isEmpty())
            QCOMPARE(describe(book.contents, from, 3), entries);
        qint64 previous = -1;
        for (const ContentsEntry &e : book.contents) {
            QVERIFY2(e.position >= previous && e.position < book.text.size(), qPrintable(e.title));
            QVERIFY(e.level >= 0 && e.level <= 3);
            // A title of several paragraphs begins with the first.
            if (titlesInText) {
                const QString first = book.text.mid(e.position, e.title.size()).section(u"\r\n"_qs, 0, 0).simplified();
                QVERIFY2(!first.isEmpty() && e.title.startsWith(first), qPrintable(e.title));
            }
            previous = e.position;
        }
    }

    // Each format's own marks of its headings, three levels from the
    // book's shallowest kept.
    void generatedDocuments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected"); // level, position, title
        auto para = [](const QByteArray &style, const QByteArray &text) {
            return "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
        };
        QTest::newRow("DOCX Heading 1-4") << "a.docx"
            << documents::zipBytes(documents::docx(para("Heading1", "Глава") + para("Normal", "Текст.")
                                                   + para("Heading2", "Сцена") + para("Heading4", "Пункт")
                                                   + "<w:p><w:pPr><w:outlineLvl w:val=\"2\"/></w:pPr><w:r><w:t>Три</w:t></w:r></w:p>"))
            << "1 0 Глава | 2 15 Сцена | 3 29 Три";
        QTest::newRow("HTML h1-h4") << "a.html"
            << QByteArray("<html><body><h1>Один</h1><p>Да.</p><h3>Три</h3><h4>Четыре</h4></body></html>")
            << "1 0 Один | 3 11 Три";
        QTest::newRow("RTF outline levels") << "a.rtf"
            << QByteArray("{\\rtf1\\ansi\\pard\\outlinelevel0 Part\\par\\pard Body.\\par\\pard\\outlinelevel1 Sub\\par}")
            << "1 0 Part | 2 13 Sub";
        // Two pages and an outline that names them.
        auto stream = [](const QByteArray &content) {
            return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
        };
        auto page = [](const QByteArray &contents) {
            return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + contents
                + " /Resources << /Font << /F1 7 0 R >> >> >>";
        };
        QTest::newRow("PDF outline") << "a.pdf"
            << documents::pdf({"<< /Type /Catalog /Pages 2 0 R /Outlines 8 0 R >>",
                               "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
                               page("4 0 R"), stream("BT /F1 12 Tf 72 700 Td (Opening) Tj 0 -40 Td (Body one.) Tj ET"),
                               page("6 0 R"), stream("BT /F1 12 Tf 72 700 Td (Closing) Tj 0 -40 Td (Body two.) Tj ET"),
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                               "<< /Type /Outlines /First 9 0 R /Last 10 0 R /Count 2 >>",
                               "<< /Title (Opening) /Parent 8 0 R /Next 10 0 R /Dest [3 0 R /Fit] >>",
                               "<< /Title (Closing) /Parent 8 0 R /Prev 9 0 R /Dest [5 0 R /Fit] >>"})
            << "1 0 Opening | 1 20 Closing";
        // A title of several paragraphs is one chapter.
        QTest::newRow("FB2 title of two paragraphs") << "a.fb2"
            << documents::fb2("<body><section><title><p>Глава 1</p><p>Сказка</p></title><p>Текст.</p></section>"
                              "<section><title><p>Глава 2.</p><p>Быль</p></title><p>Ещё.</p></section>"
                              "<section><title><p>Глава 3</p></title><p>Всё.</p></section></body>")
            << "1 0 Глава 1. Сказка | 1 25 Глава 2. Быль | 1 47 Глава 3";
        // The body's own title names the author and the book: no chapter.
        QTest::newRow("FB2 body title") << "a.fb2"
            << documents::fb2("<body><title><p>Автор</p><p>Книга</p></title><section><title><p>Глава 1</p>"
                              "</title><p>Текст.</p></section></body>")
            << "1 14 Глава 1";
        // A book saved from plain text names its chapters on the line after.
        QTest::newRow("DOCX heading lines and their names") << "a.docx"
            << documents::zipBytes(documents::docx(para("Normal", "Глава первая") + para("Normal", "Дурное поведение")
                                                   + para("Normal", "Текст.") + para("Normal", "Глава вторая")
                                                   + para("Normal", "Утро")))
            << "1 0 Глава первая. Дурное поведение | 1 40 Глава вторая";
        QTest::newRow("HTML heading broken into lines") << "a.html"
            << QByteArray("<html><body><h1>Часть<br>первая</h1><h2>Глава</h2><p>Да.</p></body></html>")
            << "1 0 Часть. первая | 2 15 Глава";
        // The levels the book has, from its shallowest.
        QTest::newRow("HTML h4-h6 only") << "a.html"
            << QByteArray("<html><body><h4>Один</h4><p>Да.</p><h5>Два</h5><h6>Три</h6></body></html>")
            << "1 0 Один | 2 11 Два | 3 16 Три";
        QTest::newRow("EPUB: three levels from the shallowest") << "a.epub"
            << documents::zipBytes(documents::epub({{"c1", "<h5>Глава</h5><p>Да.</p><h6>Сцена</h6>"},
                                                    {"c2", "<h2>Том</h2><h5>Глава</h5>"}},
                                                   "<itemref idref=\"c1\"/><itemref idref=\"c2\"/>"))
            << "1 19 Том";
        QTest::newRow("EPUB without a table: headings") << "a.epub"
            << documents::zipBytes(documents::epub({{"c1", "<p>Да.</p><h2>Начало</h2>"}}, "<itemref idref=\"c1\"/>"))
            << "1 5 Начало";
    }

    void generatedDocuments()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(documents::writeFile(path, bytes));
        QStringList got;
        for (const ContentsEntry &e : extract(path).contents)
            got.append(QStringLiteral("%1 %2 %3").arg(e.level).arg(e.position).arg(e.title));
        QCOMPARE(got.join(u" | "_qs), expected);
    }

    void headingLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chapters") << "ГЛАВА I\nТекст.\nГлава 2. Дорога\nглава 3\nГлава\nГЛАВА XIV"
                                  << "1 0 ГЛАВА I | 1 17 Глава 2. Дорога | 1 50 ГЛАВА XIV";
        QTest::newRow("parts and numerals") << "Часть первая\n\nI\n\nТекст. I\nII\n\nIII"
                                            << "1 0 Часть первая | 2 16 I | 2 37 III";
        QTest::newRow("no headings") << "Глава семьи пришёл.\nЧасть текста.\nXI век.\nВот глава\nГлава *" << "";
        // The line after a heading of its number alone names the chapter.
        QTest::newRow("named chapters")
            << "  Глава первая\n  Дурное поведение\n \n  Молодая собака.\nГЛАВА II\nВОЖАТЫЙ\n— Сторона.\n"
               "Глава 3:\n«Дуэль»\nТекст."
            << "1 0 Глава первая. Дурное поведение | 1 58 ГЛАВА II. ВОЖАТЫЙ | 1 89 Глава 3: «Дуэль»";
        // A chapter's first sentence stays its text.
        QTest::newRow("first sentences are no names")
            << "Глава 1\nБыло утро.\nГлава 2\n— Кто там?\nГлава 3\nОтец мой служил при графе\nи вышел в отставку.\n"
               "Глава 4\nОтец мой Андрей Петрович Гринев в молодости своей служил при графе\nТекст.\n"
               "Глава 5. Дорога\nЛес\nТекст.\nГлава 6\nзаря была\nТекст.\nГлава 7\nКонец"
            << "1 0 Глава 1 | 1 21 Глава 2 | 1 42 Глава 3 | 1 99 Глава 4 | 1 184 Глава 5. Дорога | "
               "1 214 Глава 6 | 1 242 Глава 7";
        // A word that qualifies the heading's, a footnote's mark after it.
        QTest::newRow("qualified heading") << "ПРИЛОЖЕНИЕ\nПРОПУЩЕННАЯ ГЛАВА *\nМы приближались к Волге.\n"
                                              "Часть вторая\nТекст.\nЗаключительная глава\nТекст."
                                           << "2 12 ПРОПУЩЕННАЯ ГЛАВА | 1 59 Часть вторая | 2 81 Заключительная глава";
    }

    void headingLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QStringList got;
        for (const ContentsEntry &e : textheadings::find(text))
            got.append(QStringLiteral("%1 %2 %3").arg(e.level).arg(e.position).arg(e.title));
        QCOMPARE(got.join(u" | "_qs), expected);
    }
};

QTEST_GUILESS_MAIN(TestChapters)
#include "tst_chapters.moc"
