/*
 * Installs the translations on the running application, then builds a button box and compares
 * three of its captions with the Russian words.
 */
#include "app/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

class TestQtTranslations : public QObject
{
    Q_OBJECT
private slots:
    // Qt's standard buttons (message boxes, file dialogs) speak the window's language.
    void standardButtonsAreRussian()
    {
        QVERIFY(installQtTranslations(*qApp));
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::Ignore);
        // A caption may carry an ampersand that marks its shortcut letter, so it is stripped
        // before the comparison.
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), u"Отмена"_qs);
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), u"Да"_qs);
        QCOMPARE(box.button(QDialogButtonBox::Ignore)->text().remove(QLatin1Char('&')), u"Пропустить"_qs);
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
