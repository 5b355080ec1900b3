// A small document whose text expands far past what the window takes: the
// extraction is cut at its cap with a message, stays stoppable, and neither
// hangs nor fills memory.

#include "support/Documents.h"
#include "support/FormFixture.h"
#include "text/ExtractDocumentText.h"
#include "text/ZipReader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <sys/resource.h>

namespace {

// One paragraph's text: a thousand-odd characters of short Russian words.
QString lineText()
{
    QString line;
    for (int i = 0; i < 333; ++i)
        line += u"да "_qs;
    return line + u"да"_qs;
}

// Enough paragraphs to pass the cap by a few million characters, while the
// XML stays under the archive's limit for one member.
constexpr int kParagraphs = 70000;

QByteArray expandingDocx()
{
    const QByteArray paragraph = "<w:p><w:r><w:t>" + lineText().toUtf8() + "</w:t></w:r></w:p>";
    QByteArray body(paragraph.size() * kParagraphs, Qt::Uninitialized);
    for (int i = 0; i < kParagraphs; ++i)
        memcpy(body.data() + qsizetype(i) * paragraph.size(), paragraph.constData(), paragraph.size());
    return documents::docxDocument(body);
}

qint64 peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace

class TestExpandingDocuments : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_docx;
    const QString m_line = lineText();

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_docx = m_dir.filePath(u"expanding.docx"_qs);
        const QByteArray xml = expandingDocx();
        QVERIFY(xml.size() < ZipReader::kMaxEntryBytes);
        QVERIFY(qint64(m_line.size() + 1) * kParagraphs > extraction::kMaxCharacters + (1 << 20));
        QVERIFY(documents::writeZip(m_docx, {{u"[Content_Types].xml"_qs, "<?xml version=\"1.0\"?><Types/>"},
                                             {u"word/document.xml"_qs, xml}}));
        QVERIFY(QFileInfo(m_docx).size() < 1 << 20);
        qInfo("document of %lld bytes written, peak resident %lld MB", QFileInfo(m_docx).size(),
              peakResidentBytes() >> 20);
    }

    // The lines handed out are the document's text from its start, exactly
    // up to the cap, and the extraction says it was cut.
    void extractionStopsAtTheCap()
    {
        qint64 characters = 0;
        qint64 lines = 0;
        bool textMatches = true;
        extraction::Sink sink;
        sink.append = [&](QStringView line) {
            characters += (lines++ > 0 ? 1 : 0) + line.size();
            textMatches = textMatches && line == QStringView(m_line).first(line.size());
        };
        QElapsedTimer timer;
        timer.start();
        const extraction::Result result = extraction::ExtractDocumentText(m_docx, sink);
        qInfo("extraction cut at the cap after %lld ms, peak resident %lld MB", timer.elapsed(),
              peakResidentBytes() >> 20);

        QCOMPARE(result.outcome, ReadOutcome::Cut);
        QCOMPARE(result.characters, extraction::kMaxCharacters);
        QCOMPARE(characters, extraction::kMaxCharacters);
        QVERIFY(textMatches);
        QVERIFY(lines > 60000 && lines < kParagraphs);
        const QString message = extraction::outcomeMessage(m_docx, result);
        QVERIFY(message.contains(u"слишком длинный"_qs));
        QVERIFY(message.contains(m_docx));
        // Only the member's bytes are held whole, never the expanded text
        // beside them many times over.
        QVERIFY2(peakResidentBytes() < qint64(2) << 30, "peak resident memory above 2 GB");
    }

    // In the window: the cut text is shown with a message naming the file;
    // Stop during the extraction ends it with what was read so far.
    void windowShowsTheCutTextOrStops_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("cut at the cap") << false;
        QTest::newRow("stopped") << true;
    }
    void windowShowsTheCutTextOrStops()
    {
        QFETCH(bool, stop);
        FormFixture fx;
        TForm1 &form = fx.make();
        form.show();
        form.bbtnStop->setEnabled(false); // as when nothing is being read

        // The stop comes once the document's text has replaced the book.
        QTimer stopper;
        bool stopWasEnabled = false;
        if (stop) {
            stopper.setInterval(20);
            connect(&stopper, &QTimer::timeout, &form, [&] {
                if (form.memText->document()->firstBlock().text() != m_line)
                    return;
                stopper.stop();
                stopWasEnabled = form.bbtnStop->isEnabled();
                QTest::mouseClick(form.bbtnStop, Qt::LeftButton);
            });
            stopper.start();
        }
        QElapsedTimer timer;
        timer.start();
        qint64 stoppedAt = 0;
        if (stop)
            connect(form.bbtnStop, &QAbstractButton::clicked, &form, [&] { stoppedAt = timer.elapsed(); });
        // How long the window went without taking events, for the log.
        QTimer ticker;
        qint64 lastTick = 0;
        qint64 longestGap = 0;
        connect(&ticker, &QTimer::timeout, &form, [&] {
            longestGap = qMax(longestGap, timer.elapsed() - lastTick);
            lastTick = timer.elapsed();
        });
        ticker.start(10);
        fx.dialogs->answers.enqueue(m_docx);
        form.Button2->click();
        qInfo("window extraction ended after %lld ms (stop at %lld ms), longest pause in events "
              "%lld ms, peak resident %lld MB",
              timer.elapsed(), stoppedAt, longestGap, peakResidentBytes() >> 20);

        QVERIFY(fx.messages->errors.isEmpty());
        QTextDocument *document = form.memText->document();
        const qint64 shown = document->characterCount() - 1;
        QVERIFY(!form.bbtnStop->isEnabled());
        QCOMPARE(form.windowTitle(), m_docx);
        if (stop) {
            QVERIFY(stopWasEnabled);
            QVERIFY(fx.messages->informations.isEmpty());
            QVERIFY(shown > 0);
            QVERIFY(shown < extraction::kMaxCharacters);
        } else {
            QCOMPARE(fx.messages->informations.size(), 1);
            QVERIFY(fx.messages->informations.first().contains(u"слишком длинный"_qs));
            QVERIFY(fx.messages->informations.first().contains(m_docx));
            QCOMPARE(shown, extraction::kMaxCharacters);
        }
        // Whatever was read is the document's text from its start, whole
        // paragraphs and then part of one.
        QCOMPARE(document->firstBlock().text(), m_line);
        const QString last = document->lastBlock().text();
        QVERIFY(!last.isEmpty());
        QCOMPARE(last, m_line.first(last.size()));
    }
};

QTEST_MAIN(TestExpandingDocuments)
#include "tst_expanding_documents.moc"
