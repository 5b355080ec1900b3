// Every control a person can use must be announced by a screen reader, and
// every picture-only button must say what it does.

#include "support/FormFixture.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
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
