// The window without a mouse: the order Tab walks, the keys of the commands,
// the text menu at the caret, zooming the text views, and reading from the
// sentence that holds the caret.

#include "app/ReadingMarks.h"
#include "app/StatusMessage.h"
#include "app/TForm1.h"
#include "reader/Sentences.h"
#include "text/BookText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>

namespace {

QString withKeys(const QString &role, const QKeySequence &keys)
{
    return QStringLiteral("%1 (%2)").arg(role, keys.toString(QKeySequence::NativeText));
}

void giveShortcut(QAbstractButton *button, const QKeySequence &keys)
{
    button->setShortcut(keys);
    button->setToolTip(withKeys(button->toolTip(), keys));
}

// An action that works while the focus is in the view (or its viewport).
QAction *viewAction(QWidget *view, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(view);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view->addAction(action);
    return action;
}

} // namespace

void TForm1::setUpKeyboard()
{
    // A text view must not trap the keyboard: Tab and Shift+Tab leave it.
    for (QPlainTextEdit *view : {memText, Memo1})
        view->setTabChangesFocus(true);

    giveShortcut(Button3, QKeySequence(Qt::CTRL | Qt::Key_O));
    giveShortcut(Button2, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    giveShortcut(Button4, QKeySequence(Qt::CTRL | Qt::Key_S));

    for (int i = 0; i < PageControl1->count(); ++i) {
        const QKeySequence keys(Qt::CTRL | Qt::Key(Qt::Key_1 + i));
        PageControl1->setTabToolTip(i, withKeys(PageControl1->tabText(i), keys));
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, i] {
            PageControl1->setCurrentIndex(i);
            PageControl1->setFocus(Qt::ShortcutFocusReason);
        });
    }

    // The text menus at the caret, for the keys that open a context menu.
    const QList<QKeySequence> menuKeys{QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)};
    const auto menuAtCaret = [](QPlainTextEdit *view, QMenu *menu) {
        menu->popup(view->viewport()->mapToGlobal(view->cursorRect().bottomLeft()));
    };
    connect(viewAction(memText, menuKeys), &QAction::triggered, this,
            [this, menuAtCaret] { menuAtCaret(memText, PopupMenu1); });
    connect(viewAction(Memo1, menuKeys), &QAction::triggered, this,
            [this, menuAtCaret] { menuAtCaret(Memo1, PopupMenu2); });

    // A disabled button takes no key; during a recording F5 is answered
    // here instead, so that the listener learns why nothing is read.
    m_playWhileRecording = new QShortcut(QKeySequence(Qt::Key_F5), this);
    m_playWhileRecording->setEnabled(false);
    connect(m_playWhileRecording, &QShortcut::activated, this, &TForm1::playAsked);

    N8->setShortcut(QKeySequence(Qt::Key_F8));
    addAction(N8); // F8 works wherever the focus is, as Play's F5 does

    for (QPlainTextEdit *view : {memText, Memo1})
        view->viewport()->installEventFilter(this);
    // The zoom keys work wherever the focus is, and the text views take
    // them before their own smaller zoom.
    const auto windowAction = [this](const QList<QKeySequence> &keys) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    connect(windowAction({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}), &QAction::triggered,
            this, [this] { zoom(m_zoomSteps + 1); });
    connect(windowAction({QKeySequence::ZoomOut}), &QAction::triggered, this, [this] { zoom(m_zoomSteps - 1); });
    connect(windowAction({QKeySequence(Qt::CTRL | Qt::Key_0)}), &QAction::triggered, this, [this] { zoom(0); });
    memText->setToolTip(QStringLiteral("Текст книги. F8 — читать отсюда, Shift+F10 — меню, "
                                       "Ctrl+колесо, Ctrl++, Ctrl+-, Ctrl+0 — масштаб"));
    Memo1->setToolTip(QStringLiteral("Слова книги. Shift+F10 — меню, "
                                     "Ctrl+колесо, Ctrl++, Ctrl+-, Ctrl+0 — масштаб"));
    chainFocus();
}

// Tab walks the window top to bottom, and each page in reading order; the
// pages not shown are skipped by Qt.
void TForm1::chainFocus()
{
    const QList<QWidget *> order{
        cbVoices, tbRate, PageControl1,
        memText, Button3, Button2, Button4,
        ListBox1, EditWord, EditPrononce, Button10, ButtonSUPD, ButtonSADD, ButtonSDEl,
        Button6, Button5, Button12, Button11, CheckBox1, Buttonss, Memo1,
        CheckListBox1, EditReplace, Edit1, ButtonU, ButtonP, ButtonD, Button18, Button17, Button19, CheckBoxReader, Button16,
        ListBox2, ButtonAdd, ButtonDel, CheckBox2, ButtonGoGo,
        bbtnPlay, bbtnPause, bbtnStop, Edit2, CheckBoxChapters, ComboBoxFF, SpeedButton1,
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm1::zoom(int steps)
{
    if (m_zoomFonts.isEmpty()) {
        // The window's font reaches every control that has none of its own;
        // the views and lists that have one are scaled alike.
        m_zoomFonts.insert(this, font());
        for (QWidget *w : findChildren<QWidget *>())
            if (w->testAttribute(Qt::WA_SetFont))
                m_zoomFonts.insert(w, w->font());
    }
    // From half the size to four times it.
    m_zoomSteps = qBound(-5, steps, 30);
    const qreal factor = 1.0 + m_zoomSteps / 10.0;
    for (auto it = m_zoomFonts.constBegin(); it != m_zoomFonts.constEnd(); ++it) {
        QFont f = it.value();
        if (f.pixelSize() > 0)
            f.setPixelSize(qMax(4, qRound(f.pixelSize() * factor)));
        else
            f.setPointSizeF(qMax(4.0, f.pointSizeF() * factor));
        it.key()->setFont(f);
    }
    // The line being read moved with the new size; the caret stays.
    m_readingMarks->keepInView(SentenceStart);
}

void TForm1::N8Click()
{
    // A recording's loop is not turned into reading aloud, as for Play.
    if (recording())
        return;
    // The sentence holding the caret starts after the delimiter before it.
    const QString &text = m_book->plain();
    qsizetype start = qMin<qsizetype>(memText->textCursor().selectionStart(), text.size());
    while (start > 0 && !sentences::isDelimiter(text.at(start - 1)))
        --start;
    // As Play: what the voice is saying now gives way at once.
    silenceVoice();
    StopRequested = false;
    m_rewoundByStop = false;
    CharactersRead = 0;
    SentenceStart = qint32(m_book->fromDocument(start));
    ScanPos = SentenceStart + 1;
    m_positionHeld = true; // a loop under way examines ScanPos next
    runReadingLoop();
}

void TForm1::setRecording(bool on)
{
    m_recording = on;
    if (m_playWhileRecording)
        m_playWhileRecording->setEnabled(on);
}

void TForm1::playAsked()
{
    if (!recording()) {
        bbtnPlay->click();
        return;
    }
    StatusText->say(QStringLiteral("Идёт запись книги: читать вслух можно, когда она закончится или будет остановлена (F7)"));
}
