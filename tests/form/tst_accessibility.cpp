// Every control a person can use must be announced by a screen reader, and
// every picture-only button must say what it does.

#include "support/FormFixture.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

void showActive(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    // Every stop of Tab on every page is focused with a name for the screen
    // reader to say, an empty field too (what Orca says of them is in
    // scripts/a11y-check.sh).
    void everyTabStopIsAnnounced_data()
    {
        QTest::addColumn<int>("page");
        for (int page = 0; page < 4; ++page)
            QTest::addRow("page %d", page + 1) << page;
    }
    void everyTabStopIsAnnounced()
    {
        QFETCH(int, page);
        FormFixture fx;
        fx.engine->voices = {{u"anna"_qs, u"Fake"_qs, u"Анна"_qs, 22050, {}, {}}};
        TForm1 &form = fx.make();
        form.PageControl1->setCurrentIndex(page);
        showActive(form);
        form.cbVoices->setFocus();
        QStringList silent;
        QSet<QWidget *> visited;
        for (int i = 0; i < 80 && !visited.contains(QApplication::focusWidget()); ++i) {
            QWidget *focus = QApplication::focusWidget();
            visited.insert(focus);
            QTest::keyClick(focus, Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY(now);
            // What the bridge reads of the object it is told has the focus.
            QAccessibleInterface *told = QAccessible::queryAccessibleInterface(now);
            if (!told || !told->state().focused || told->text(QAccessible::Name).trimmed().isEmpty())
                silent << u"%1 (%2 in %3)"_qs.arg(now->objectName(), QString::fromLatin1(now->metaObject()->className()),
                                                   now->parentWidget()->objectName());
        }
        QVERIFY(visited.size() > 10);
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(u"; "_qs)));
    }

    // The voice box is named «Голос» and says the voice; its editor, which
    // holds the focus, is «Голос» with the voice as its value.
    void voiceBoxSaysItsNameAndValue()
    {
        FormFixture fx;
        fx.engine->voices = {{u"anna"_qs, u"Fake"_qs, u"Анна"_qs, 22050, {}, {}},
                             {u"irina"_qs, u"Fake"_qs, u"Ирина"_qs, 22050, {}, {}}};
        TForm1 &form = fx.make();
        form.cbVoices->setCurrentIndex(1);
        const QString voice = form.cbVoices->currentText();
        QVERIFY(voice.contains(u"Ирина"_qs));
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(form.cbVoices);
        QCOMPARE(box->text(QAccessible::Name), u"Голос: "_qs + voice);
        QCOMPARE(box->text(QAccessible::Value), voice);
        QAccessibleInterface *editor = QAccessible::queryAccessibleInterface(form.cbVoices->lineEdit());
        QCOMPARE(editor->text(QAccessible::Name), u"Голос"_qs);
        QCOMPARE(editor->text(QAccessible::Value), voice);
    }

    // A screen reader names a box that takes the focus by its label when it
    // has one, else by its name: either way the value is in it (Orca said
    // only «Битрейт combo box» while the label was the box's buddy).
    void boxesSayTheirValuesOnFocus_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("bit rate") << u"ComboBoxFF"_qs;
        QTest::newRow("voice") << u"cbVoices"_qs;
    }
    void boxesSayTheirValuesOnFocus()
    {
        QFETCH(QString, box);
        FormFixture fx;
        fx.engine->voices = {{u"anna"_qs, u"Fake"_qs, u"Анна"_qs, 22050, {}, {}},
                             {u"irina"_qs, u"Fake"_qs, u"Ирина"_qs, 22050, {}, {}}};
        TForm1 &form = fx.make();
        auto *combo = form.findChild<QComboBox *>(box);
        combo->setCurrentIndex(combo->count() - 1);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(combo);
        QStringList said;
        // A label of its own: the group box around it is said as a panel.
        for (const auto &relation : iface->relations(QAccessible::Label))
            if (relation.first->role() == QAccessible::StaticText)
                said << relation.first->text(QAccessible::Name);
        if (said.isEmpty())
            said << iface->text(QAccessible::Name);
        QVERIFY2(said.join(u' ').contains(combo->currentText()), qPrintable(said.join(u" | "_qs)));
    }

    // The counts under the book and beside the word list say their numbers.
    void countLabelsSayTheirNumbers_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("characters") << u"Label4"_qs << u"Символов 29"_qs;
        QTest::newRow("read") << u"Label8"_qs << u"Прочитано символов 29"_qs;
        QTest::newRow("minutes") << u"Label9"_qs << u"Время звучания 0 мин"_qs;
        QTest::newRow("distinct words") << u"Label12"_qs << u"Разных слов 5"_qs;
    }
    void countLabelsSayTheirNumbers()
    {
        QFETCH(QString, label);
        QFETCH(QString, name);
        FormFixture fx;
        TForm1 &form = fx.make();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"книга.txt"_qs);
        QVERIFY(testfiles::write(path, u"Раз два три. Раз четыре пять."_qs.toUtf8()));
        form.OpenTextFile(path);
        fx.control<QAbstractButton>("Buttonss")->click();
        fx.control<QAbstractButton>("bbtnPlay")->click();
        QTRY_VERIFY(!form.readerRunning());
        QCOMPARE(nameOf(form.findChild<QLabel *>(label)), name);
    }

    // The rules list says each rule's check mark, also after Space changes
    // it, and the rule it comes to when Tab reaches it.
    void rulesListSaysChecksAndCurrentRule()
    {
        FormFixture fx;
        TForm1 &form = fx.make();
        QListWidget *rules = form.CheckListBox1;
        QVERIFY(rules->count() > 1);
        for (int row = 0; row < rules->count(); ++row) {
            QListWidgetItem *item = rules->item(row);
            QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(rules)->tableInterface()->cellAt(row, 0);
            const bool checked = item->checkState() == Qt::Checked;
            QCOMPARE(cell->state().checked, checked);
            QCOMPARE(cell->text(QAccessible::Name),
                     item->text() + (checked ? u", отмечено"_qs : u", не отмечено"_qs));
        }
        form.PageControl1->setCurrentIndex(2);
        showActive(form);
        form.PageControl1->setFocus();
        QTest::keyClick(form.PageControl1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rules);
        // Qt would make the first rule current without selecting it; a
        // screen reader names the selected item of the list it comes to.
        QListWidgetItem *first = rules->item(0);
        QCOMPARE(rules->currentItem(), first);
        QVERIFY(first->isSelected());
        QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(rules)->focusChild();
        QVERIFY(focus && focus->state().selected);
        const auto mark = [](const QListWidgetItem *item) {
            return item->text() + (item->checkState() == Qt::Checked ? u", отмечено"_qs : u", не отмечено"_qs);
        };
        QCOMPARE(focus->text(QAccessible::Name), mark(first));
        const Qt::CheckState was = first->checkState();
        QTest::keyClick(rules, Qt::Key_Space);
        QVERIFY(first->checkState() != was);
        QCOMPARE(QAccessible::queryAccessibleInterface(rules)->tableInterface()->cellAt(0, 0)->text(QAccessible::Name),
                 mark(first));
        // A rule added later says its mark too.
        form.EditReplace->setText(u"т.е."_qs);
        form.Edit1->setText(u"то есть"_qs);
        fx.control<QAbstractButton>("ButtonP")->click();
        const int last = rules->count() - 1;
        QCOMPARE(QAccessible::queryAccessibleInterface(rules)->tableInterface()->cellAt(last, 0)->text(QAccessible::Name),
                 mark(rules->item(last)));
    }

    // Ctrl+G opens the list of chapters on the chapter being read, selected
    // and focused. (That the screen reader is told of it as the list opens
    // is an event of the accessibility bus: scripts/a11y-check.sh.)
    void chapterListSaysTheCurrentChapter()
    {
        FormFixture fx;
        TForm1 &form = fx.make();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"книга.txt"_qs);
        QVERIFY(testfiles::write(path, u"ГЛАВА I\nРаз. Два.\nГЛАВА II\nТри. Четыре.\nГЛАВА III\nПять."_qs.toUtf8()));
        form.OpenTextFile(path);
        form.moveByChapter(1);
        showActive(form);
        form.memText->setFocus();
        QTest::keyClick(form.memText, Qt::Key_G, Qt::ControlModifier);
        auto *dialog = form.findChild<QDialog *>(u"ChapterDialog"_qs);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *list = dialog->findChild<QListWidget *>(u"ChapterList"_qs);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
        QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(list)->focusChild();
        QVERIFY(focus && focus->state().selected);
        QCOMPARE(focus->text(QAccessible::Name), u"ГЛАВА II"_qs);
        QTest::keyClick(list, Qt::Key_Escape);
    }

    void everyControlHasAnAccessibleName()
    {
        FormFixture fx;
        TForm1 &form = fx.make();
        QStringList unnamed;
        QStringList silentPictures;
        int interactive = 0;
        for (QWidget *w : form.findChildren<QWidget *>()) {
            const bool isControl = qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
                || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractItemView *>(w)
                || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractSlider *>(w)
                || qobject_cast<QAbstractSpinBox *>(w);
            // Parts of composite widgets (a combo's line edit, a spin box's
            // editor, scroll bars) are announced through their owner.
            if (!isControl || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))
                || qobject_cast<QTabBar *>(w->parentWidget()))
                continue;
            ++interactive;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            const QString name = iface ? iface->text(QAccessible::Name) : QString();
            if (name.trimmed().isEmpty())
                unnamed << w->objectName();
            if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->text().isEmpty() && b->toolTip().isEmpty())
                silentPictures << w->objectName();
        }
        QVERIFY(interactive > 40);
        QVERIFY2(unnamed.isEmpty(), qPrintable(u"no accessible name: "_qs + unnamed.join(u", "_qs)));
        QVERIFY2(silentPictures.isEmpty(), qPrintable(u"no tooltip: "_qs + silentPictures.join(u", "_qs)));
    }

    void playbackKeysAreShownInTheirTooltips()
    {
        FormFixture fx;
        fx.make();
        for (const char *name : {"bbtnPlay", "bbtnPause", "bbtnStop", "SpeedButton1"}) {
            auto *b = fx.control<QToolButton>(name);
            QVERIFY(!b->shortcut().isEmpty());
            QVERIFY2(b->toolTip().contains(b->shortcut().toString(QKeySequence::NativeText)), name);
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
