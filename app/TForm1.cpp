/*
 * Builds the main window of a program that reads books aloud and records them as MP3, and joins
 * its controls to the code behind them. The constructor's order matters: the builders make the
 * controls, layOut places them, the voice and the book objects follow, and the handlers are
 * connected last because they use all of these. A handler connected through bind runs inside
 * guarded, which turns an exception into a message box. Files dropped or named at start go through
 * openFile, which either loads plain text or extracts a document. Book positions are translated by
 * m_book before they reach the text view.
 */
#include "app/TForm1.h"

#include "base/AppError.h"
#include "app/MprisPlayer.h"
#include "app/ReadingMarks.h"
#include "app/StatusMessage.h"
#include "app/TabStopDelegate.h"
#include "recorder/LameEncoder.h"
#include "rules/ReplacementRule.h"
#include "speech/AudioDeviceOutput.h"
#include "speech/EngineSet.h"
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"
#include "recorder/PartNaming.h"
#include "text/BookFile.h"
#include "reader/ReadingPlaces.h"
#include "text/BookContents.h"
#include "text/BookText.h"
#include "text/DocumentFormats.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The constructor takes its engines, sound, dialogs, messages and encoders from such a set, so a
// caller can hand it other objects in place of these.
FormServices FormServices::real()
{
    FormServices s;
    s.engine = systemEngines();
    s.soundOutput = std::make_shared<AudioDeviceOutput>();
    s.dialogs = std::make_shared<QtFileDialogBackend>();
    s.messages = std::make_shared<QtMessageBoxes>();
    s.dictionary = std::make_shared<ExceptionFile>();
    // Needs the application object to exist already: Qt works out the program's directory from it.
    s.encoders = std::make_shared<recorder::LameEncoderProvider>(QCoreApplication::applicationDirPath());
    return s;
}

namespace {

// The book and the lists are drawn larger than the controls: these sizes at
// the usual desktop font of about 13 pixels, and in step with a larger one.
int desktopScaled(int pixels)
{
    // QFontInfo gives the size in pixels even when the desktop sets its font in points. With a 16
    // pixel desktop font a size of 19 becomes 19 * 16 / 13 = 23; with a 10 pixel one the sum gives
    // 14 and qMax keeps 19, so text never gets smaller than asked.
    const int desktop = QFontInfo(QApplication::font()).pixelSize();
    return qMax(pixels, pixels * desktop / 13);
}

// Gives the widget or action back with its own type, so that it can be created, named and stored
// in one expression.
template<typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The desktop theme's icon comes first, and the style's standard picture stands in when the theme
// has none of that name.
QIcon themed(const char *themeName, QStyle::StandardPixmap fallback)
{
    const QString name = QLatin1String(themeName);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    // The style draws its icons anew on every call; several buttons share one.
    static QHash<int, QIcon> cache;
    // The cache is keyed by the standard picture and not by the theme name, so buttons with
    // different theme names but the same fallback share one entry.
    auto it = cache.find(int(fallback));
    if (it == cache.end())
        it = cache.insert(int(fallback), QApplication::style()->standardIcon(fallback));
    return *it;
}

// A picture-only button still tells a screen reader and a mouse user its role.
QToolButton *pictureButton(QWidget *parent, const char *name, const char *themeName,
                           QStyle::StandardPixmap fallback, const QString &role,
                           const QString &description = {})
{
    // The role serves as tooltip and as accessible name, and as the description too when none is
    // given. Callers that want a key mentioned or a larger icon set those again afterwards, as
    // playButton does.
    auto *b = named(new QToolButton(parent), name);
    b->setIcon(themed(themeName, fallback));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(role);
    b->setAccessibleName(role);
    b->setAccessibleDescription(description.isEmpty() ? role : description);
    // A tool button takes the focus by Tab alone unless told otherwise; this lets a click give it
    // the focus as well.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// A panel keeps its height, unless its controls need more (larger fonts, a
// theme with larger controls): then it grows rather than squeezing them.
// Called once its controls are laid out.
void atLeastHigh(QWidget *panel, int height)
{
    // The hint comes from the panel's layout, so a panel without one yet would get only the given
    // height. For 73 asked and a hint of 90 the minimum becomes 90. The fixed vertical policy then
    // keeps the panel from taking spare height, which goes to the pages.
    panel->setMinimumHeight(qMax(height, panel->minimumSizeHint().height()));
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    return named(new QLabel(text, parent), name);
}

} // namespace

// Both dialogs take their raw pointer out of services before m_services moves it away, so they
// must stay ahead of m_services in the class, whose declaration order decides the order of
// initialisation. The pointer stays good after the move, as m_services then owns the same object.
TForm1::TForm1(FormServices services, QWidget *parent)
    : QMainWindow(parent),
      OpenDialog1(TFileDialog::Kind::Open, services.dialogs.get(), this),
      SaveDialog1(TFileDialog::Kind::Save, services.dialogs.get(), this),
      m_services(std::move(services))
{
    accessibility::install();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vilmeru 03.07.2010"));
    resize(791, 543);
    // The desktop's own font and size: a reader with weak sight has set it
    // larger there, and a fixed small size would undo that.

    buildVoiceGroup();
    buildBookPage();
    buildDictionaryPage();
    buildRulesPage();
    buildBatchPage();
    buildPlaybackPanel();
    buildMenus();
    // Places what the builders above have made, so it has to come after all of them; it also
    // creates the status line, which sayStatus needs.
    layOut();

    // A plain pointer to an object m_services owns. It is set before the voice is made, because
    // the voice is given it.
    SpMMAudioOut1 = m_services.soundOutput.get();
    SpVoice1 = new SpVoice(m_services.engine, SpMMAudioOut1, m_services.dictionary);
    // The handler may throw when the user chooses to abort; the exception then leaves through the
    // voice's own call and ends in the guarded that started the command.
    SpVoice1->setFailureHandler([this](const QString &call, const QString &reason) {
        reportSpeechFailure(call, reason);
    });

    // Made after buildBookPage has put the help text into the document, and before the contents,
    // which are handed this object.
    m_book = new BookText(memText->document(), this);
    m_readingMarks = std::make_unique<ReadingMarks>(memText);
    // After the book's own copy, which it asks for positions.
    m_places = std::make_unique<ReadingPlaces>();
    m_places->load();
    m_contents = new BookContents(memText->document(), m_book, this);
    // Queued, so the entries are copied once control is back in the event loop and not in the
    // middle of the change that caused the signal. Until then BookInfo.contents still holds the
    // earlier list.
    connect(m_contents, &BookContents::changed, this, [this] { BookInfo.contents = m_contents->entries(); },
            Qt::QueuedConnection);
    // From here on a change of a control runs its handler. The voice, the book and the status line
    // exist by now, which the handlers rely on.
    connectHandlers();
    setUpKeyboard();
    setUpNavigation();
    setAcceptDrops(true);
    Timer1->start();
    // Guarded, so a failure at start is shown as a message and the window still opens; an
    // exception leaving the constructor would destroy the half-built window.
    guarded([this] { FormCreate(); });
    loadSettings();
    new MprisPlayer(this);
}

TForm1::~TForm1()
{
    // Done in the body, while the members are still alive: the voice was given a plain pointer to
    // the sound output, and m_services, which owns that output, is destroyed only after the body
    // ends.
    delete SpVoice1;
}

void TForm1::buildVoiceGroup()
{
    GroupBox1 = named(new QGroupBox(QStringLiteral("Voice")), "GroupBox1");
    cbVoices = named(new QComboBox(GroupBox1), "cbVoices");
    // Editable so that a voice can be looked for by typing; with NoInsert the typed text is not
    // added to the list as if it were a voice.
    cbVoices->setEditable(true);
    cbVoices->setInsertPolicy(QComboBox::NoInsert);
    cbVoices->setEditText(QStringLiteral("cbVoices"));
    cbVoices->setFixedWidth(233);
    cbVoices->setAccessibleName(QStringLiteral("Голос"));
    cbVoices->setToolTip(QStringLiteral("Голос, которым читается книга"));
    lName = label(GroupBox1, "lName", QString());
    lName->setAccessibleName(QStringLiteral("Сведения о голосе"));
    Label3 = label(GroupBox1, "Label3", QStringLiteral("Темп"));
    tbRate = named(new QSlider(Qt::Horizontal, GroupBox1), "tbRate");
    tbRate->setRange(-10, 10);
    // The middle of the range, the voice's ordinary pace. The arrow keys move by 1 and Page Up or
    // Page Down by 2.
    tbRate->setValue(0);
    tbRate->setSingleStep(1);
    tbRate->setPageStep(2);
    tbRate->setTickInterval(1);
    tbRate->setTickPosition(QSlider::TicksBelow);
    tbRate->setAccessibleName(QStringLiteral("Темп речи"));
    tbRate->setToolTip(QStringLiteral("Темп речи: от -10 (медленно) до 10 (быстро)"));
    Label3->setBuddy(tbRate);

    auto *row = new QHBoxLayout(GroupBox1);
    auto *voiceColumn = new QVBoxLayout;
    voiceColumn->addWidget(cbVoices);
    voiceColumn->addWidget(lName);
    row->addLayout(voiceColumn, 1);
    row->addWidget(Label3);
    row->addWidget(tbRate, 1);

    // Lies over the voice controls while a long operation shows its progress.
    ProgressBar1 = named(new QProgressBar(GroupBox1), "ProgressBar1");
    // The bar is a child of the group box but is left out of its layout, so it takes no room from
    // the voice controls. Being created last, it is stacked above them. Its size must then be set
    // by hand.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setAccessibleName(QStringLiteral("Ход выполнения"));
    ProgressBar1->hide();
    // Tells eventFilter of each resize of the box, where the bar is stretched to cover it again.
    GroupBox1->installEventFilter(this);
}

void TForm1::buildBookPage()
{
    TabSheet1 = named(new QWidget, "TabSheet1");
    memText = named(new QPlainTextEdit(TabSheet1), "memText");
    QFont bookFont(QStringLiteral("Arial"));
    // In pixels, as desktopScaled counts them; this replaces the point size the font was made
    // with.
    bookFont.setPixelSize(desktopScaled(19));
    memText->setFont(bookFont);
    memText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memText->setAccessibleName(QStringLiteral("Текст книги"));
    // Stands in the view until a book is opened; openStartFile clears it when the book named at
    // start could not be read.
    memText->setPlainText(helpText());
    // Qt then sends a signal instead of showing the field's own menu, and connectHandlers answers
    // it with PopupMenu1.
    memText->setContextMenuPolicy(Qt::CustomContextMenu);

    Panel1 = named(new QFrame(TabSheet1), "Panel1");
    Button3 = named(new QPushButton(themed("document-open", QStyle::SP_DialogOpenButton),
                                    QStringLiteral("Открыть"), Panel1), "Button3");
    Button3->setToolTip(QStringLiteral("Открыть текстовый файл книги"));
    Button2 = named(new QPushButton(themed("document-import", QStyle::SP_FileDialogContentsView),
                                    QStringLiteral("Извлечь"), Panel1), "Button2");
    Button2->setToolTip(QStringLiteral("Извлечь текст из документа (%1)").arg(extractedFormatNames()));
    Button4 = named(new QPushButton(themed("document-save", QStyle::SP_DialogSaveButton),
                                    QStringLiteral("Сохранить"), Panel1), "Button4");
    Button4->setToolTip(QStringLiteral("Сохранить текст книги в файл"));
    Label1 = label(Panel1, "Label1", QStringLiteral("Нет словаря"));
    // Makes a label whose accessible name is put together from what it counts and the number its
    // caption ends with. A caption ending in " 12" on Label9 is heard as "Время звучания 12 мин".
    const auto countLabel = [this](const char *name, const QString &what, const QString &unit = {}) {
        auto *l = named(new QLabel(Panel1), name);
        accessibility::nameCount(l, what, unit);
        // A first caption such as "Label4" gives no number: the digit has to follow a space or
        // begin the text. A screen reader therefore hears just what the label counts until a real
        // caption is set.
        l->setText(QLatin1String(name));
        return l;
    };
    Label4 = countLabel("Label4", QStringLiteral("Символов"));
    Label8 = countLabel("Label8", QStringLiteral("Прочитано символов"));
    Label9 = countLabel("Label9", QStringLiteral("Время звучания"), QStringLiteral("мин"));

    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(4, 2, 4, 2);
    panel->addWidget(Button3);
    panel->addWidget(Button2);
    panel->addWidget(Button4);
    panel->addSpacing(12);
    panel->addWidget(Label1);
    panel->addStretch(1);
    panel->addWidget(Label4);
    panel->addWidget(Label8);
    panel->addWidget(Label9);

    auto *page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(2, 2, 2, 2);
    page->addWidget(memText, 1);
    page->addWidget(Panel1);
}

void TForm1::buildDictionaryPage()
{
    TabSheet2 = named(new QWidget, "TabSheet2");
    // Keeps the family of the window's font and changes only its size, so the lists follow the
    // desktop.
    QFont listFont = font();
    listFont.setPixelSize(desktopScaled(16));

    ListBox1 = named(new QListWidget(TabSheet2), "ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setCursor(Qt::PointingHandCursor);
    ListBox1->setFont(listFont);
    // Lets the list measure one entry and use that height for the rest, which keeps a dictionary
    // of many thousand words quick to lay out.
    ListBox1->setUniformItemSizes(true);
    // A view does not take ownership of its delegate, so the list is also made its parent and
    // deletes it.
    ListBox1->setItemDelegate(new TabStopDelegate(25, ListBox1));
    ListBox1->setAccessibleName(QStringLiteral("Словарь произношений"));
    ListBox1->setToolTip(QStringLiteral("Двойной щелчок — прослушать произношение"));
    EditWord = named(new QLineEdit(TabSheet2), "EditWord");
    EditWord->setFont(listFont);
    EditWord->setAccessibleName(QStringLiteral("Слово"));
    EditPrononce = named(new QLineEdit(TabSheet2), "EditPrononce");
    EditPrononce->setFont(listFont);
    EditPrononce->setCursor(Qt::PointingHandCursor);
    EditPrononce->setAccessibleName(QStringLiteral("Произношение"));
    EditPrononce->setToolTip(QStringLiteral("Двойной щелчок — прослушать произношение"));
    // Brings the double click and the Enter key to eventFilter, which plays the pronunciation;
    // ListBox1 gets the same filter in connectHandlers.
    EditPrononce->installEventFilter(this);
    EditPrononce->setAccessibleDescription(QStringLiteral("Enter или двойной щелчок — прослушать произношение"));

    Button10 = pictureButton(TabSheet2, "Button10", "edit-find", QStyle::SP_FileDialogContentsView,
                             QStringLiteral("Найти слово в словаре"));
    ButtonSUPD = pictureButton(TabSheet2, "ButtonSUPD", "view-refresh", QStyle::SP_BrowserReload,
                               QStringLiteral("Обновить выбранную запись"));
    ButtonSADD = pictureButton(TabSheet2, "ButtonSADD", "list-add", QStyle::SP_FileDialogNewFolder,
                               QStringLiteral("Добавить запись в словарь"));
    ButtonSDEl = pictureButton(TabSheet2, "ButtonSDEl", "list-remove", QStyle::SP_TrashIcon,
                               QStringLiteral("Удалить выбранную запись"));
    Button6 = pictureButton(TabSheet2, "Button6", "document-open", QStyle::SP_DialogOpenButton,
                            QStringLiteral("Загрузить словарь"));
    Button5 = pictureButton(TabSheet2, "Button5", "document-save", QStyle::SP_DialogSaveButton,
                            QStringLiteral("Сохранить словарь"));
    Button12 = pictureButton(TabSheet2, "Button12", "document-import", QStyle::SP_FileDialogDetailedView,
                             QStringLiteral("Добавить словарь из файла"));
    Button11 = pictureButton(TabSheet2, "Button11", "edit-clear", QStyle::SP_DialogResetButton,
                             QStringLiteral("Удалить повторяющиеся слова"));
    CheckBox1 = named(new QCheckBox(QStringLiteral("A->Я"), TabSheet2), "CheckBox1");
    QFont sortFont = font();
    sortFont.setPixelSize(desktopScaled(19));
    sortFont.setBold(true);
    CheckBox1->setFont(sortFont);
    // The caption "A->Я" is a picture made of letters and means little when spoken, so the name
    // says it in words.
    CheckBox1->setAccessibleName(QStringLiteral("Сортировать словарь по алфавиту"));
    CheckBox1->setToolTip(CheckBox1->accessibleName());
    Label2 = label(TabSheet2, "Label2", QStringLiteral("Слов"));
    Buttonss = named(new QPushButton(QStringLiteral("Анализ текста"), TabSheet2), "Buttonss");
    Buttonss->setToolTip(QStringLiteral("Составить список слов книги с числом употреблений"));
    Memo1 = named(new QPlainTextEdit(TabSheet2), "Memo1");
    Memo1->setPlainText(QStringLiteral("Слова употребляемые в \nтексте"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1->setAccessibleName(QStringLiteral("Слова книги"));
    Label6 = label(TabSheet2, "Label6", QStringLiteral("Оригинальных"));
    Label12 = label(TabSheet2, "Label12", QString());
    Label12->setAccessibleName(QStringLiteral("Число разных слов"));

    auto *edits = new QHBoxLayout;
    edits->addWidget(EditWord, 1);
    edits->addWidget(EditPrononce, 1);
    auto *editButtons = new QHBoxLayout;
    for (QToolButton *b : {Button10, ButtonSUPD, ButtonSADD, ButtonSDEl})
        editButtons->addWidget(b);
    editButtons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(ListBox1, 1);
    left->addLayout(edits);
    left->addLayout(editButtons);

    auto *fileButtons = new QVBoxLayout;
    for (QToolButton *b : {Button6, Button5, Button12, Button11})
        fileButtons->addWidget(b);
    fileButtons->addWidget(CheckBox1);
    fileButtons->addStretch(1);
    fileButtons->addWidget(Label2);

    auto *words = new QVBoxLayout;
    words->addWidget(Buttonss);
    auto *wordRow = new QHBoxLayout;
    wordRow->addWidget(Memo1, 1);
    auto *counts = new QVBoxLayout;
    counts->addWidget(Label6);
    counts->addWidget(Label12);
    counts->addStretch(1);
    wordRow->addLayout(counts);
    words->addLayout(wordRow, 1);

    auto *page = new QHBoxLayout(TabSheet2);
    page->addLayout(left, 3);
    page->addLayout(fileButtons);
    page->addLayout(words, 2);
}

void TForm1::buildRulesPage()
{
    TabSheet3 = named(new QWidget, "TabSheet3");
    QFont listFont = font();
    listFont.setPixelSize(desktopScaled(16));
    CheckListBox1 = named(new QListWidget(TabSheet3), "CheckListBox1");
    CheckListBox1->setFont(listFont);
    CheckListBox1->setAccessibleName(QStringLiteral("Правила замены"));
    for (const rules::RuleListItem &rule : rules::defaultRules()) {
        // Given the list as its parent, the item appends itself to it, and the list owns it. The
        // rows keep the order of defaultRules. No handler is connected yet, so filling the list
        // does not run CheckListBox1Click.
        auto *item = new QListWidgetItem(rule.line, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A row shows a check box only once it has a check state, so it is set for rules that
        // start switched off too.
        item->setCheckState(rule.checked ? Qt::Checked : Qt::Unchecked);
    }
    EditReplace = named(new QLineEdit(QStringLiteral("исходное слово"), TabSheet3), "EditReplace");
    EditReplace->setAccessibleName(QStringLiteral("Искомый текст"));
    Label7 = label(TabSheet3, "Label7", QStringLiteral(">>>>"));
    Edit1 = named(new QLineEdit(QStringLiteral("замена"), TabSheet3), "Edit1");
    Edit1->setAccessibleName(QStringLiteral("Замена"));
    ButtonU = pictureButton(TabSheet3, "ButtonU", "view-refresh", QStyle::SP_BrowserReload,
                            QStringLiteral("Обновить выбранное правило"));
    ButtonP = pictureButton(TabSheet3, "ButtonP", "list-add", QStyle::SP_FileDialogNewFolder,
                            QStringLiteral("Добавить правило"));
    ButtonD = pictureButton(TabSheet3, "ButtonD", "list-remove", QStyle::SP_TrashIcon,
                            QStringLiteral("Удалить выбранное правило"));
    Button18 = pictureButton(TabSheet3, "Button18", "document-open", QStyle::SP_DialogOpenButton,
                             QStringLiteral("Открыть файл правил"));
    Button17 = pictureButton(TabSheet3, "Button17", "document-save", QStyle::SP_DialogSaveButton,
                             QStringLiteral("Сохранить правила в файл"));
    Button19 = pictureButton(TabSheet3, "Button19", "document-import", QStyle::SP_FileDialogDetailedView,
                             QStringLiteral("Добавить правила из файла"));
    Button16 = pictureButton(TabSheet3, "Button16", "system-run", QStyle::SP_CommandLink,
                             QStringLiteral("Применить отмеченные правила к тексту книги"));
    Button16->setIconSize(QSize(48, 48));

    auto *edits = new QHBoxLayout;
    edits->addWidget(EditReplace, 1);
    edits->addWidget(Label7);
    edits->addWidget(Edit1, 1);
    auto *editButtons = new QHBoxLayout;
    for (QToolButton *b : {ButtonU, ButtonP, ButtonD})
        editButtons->addWidget(b);
    editButtons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(CheckListBox1, 1);
    left->addLayout(edits);
    left->addLayout(editButtons);
    auto *right = new QVBoxLayout;
    for (QToolButton *b : {Button18, Button17, Button19})
        right->addWidget(b);
    right->addStretch(1);
    // A listener who wants the book read exactly as printed turns this off.
    CheckBoxReader = named(new QCheckBox(QStringLiteral("Читать как читатель"), TabSheet3), "CheckBoxReader");
    // Must stay ahead of the connect below: the slot uses SpVoice1, which does not exist while the
    // pages are being built. It also means that this first "on" is not passed to the voice here;
    // only later changes are.
    CheckBoxReader->setChecked(true);
    CheckBoxReader->setAccessibleName(QStringLiteral("Читать числа, римские цифры, сокращения и ё как читатель"));
    CheckBoxReader->setToolTip(QStringLiteral("Числа, даты, римские цифры, сокращения и буква ё — так, как их "
                                              "читает человек; выключите, чтобы голос читал текст как напечатан"));
    // Runs for a click and for a change made by the program alike, as toggled reports both. It is
    // connected directly and so stands outside guarded.
    connect(CheckBoxReader, &QCheckBox::toggled, this, [this](bool on) { SpVoice1->setFrontEnd(on); });
    right->addWidget(CheckBoxReader);
    right->addWidget(Button16);
    auto *page = new QHBoxLayout(TabSheet3);
    page->addLayout(left, 1);
    page->addLayout(right);
}

void TForm1::buildBatchPage()
{
    TabSheet4 = named(new QWidget, "TabSheet4");
    ListBox2 = named(new QListWidget(TabSheet4), "ListBox2");
    ListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox2->setAccessibleName(QStringLiteral("Книги для записи"));
    Panel7 = named(new QFrame(TabSheet4), "Panel7");
    ButtonAdd = pictureButton(Panel7, "ButtonAdd", "list-add", QStyle::SP_FileDialogNewFolder,
                              QStringLiteral("Добавить книгу в список"));
    ButtonDel = pictureButton(Panel7, "ButtonDel", "list-remove", QStyle::SP_TrashIcon,
                              QStringLiteral("Убрать книгу из списка"));
    ButtonGoGo = pictureButton(Panel7, "ButtonGoGo", "media-record", QStyle::SP_MediaPlay,
                               QStringLiteral("Записать все книги списка в MP3"));
    // Twice the size pictureButton gives, as this is the main command of the page.
    ButtonGoGo->setIconSize(QSize(48, 48));
    CheckBox2 = named(new QCheckBox(QStringLiteral("Обработка \"обработкой\""), Panel7), "CheckBox2");
    CheckBox2->setAccessibleName(QStringLiteral("Применять правила замены к каждой книге"));
    auto *panel = new QHBoxLayout(Panel7);
    panel->addWidget(ButtonAdd);
    panel->addWidget(ButtonDel);
    panel->addWidget(CheckBox2);
    panel->addStretch(1);
    panel->addWidget(ButtonGoGo);
    auto *page = new QVBoxLayout(TabSheet4);
    page->addWidget(ListBox2, 1);
    page->addWidget(Panel7);
}

void TForm1::buildPlaybackPanel()
{
    Panel6 = named(new QFrame, "Panel6");
    // The four main commands have keys, and their tooltips say which.
    const auto playButton = [this](const char *name, const char *theme, QStyle::StandardPixmap fallback,
                                   const QString &role, Qt::Key key) {
        // One key sequence serves the shortcut, the tooltip and the spoken description, so the
        // three cannot drift apart: for F6 they read "Пауза (F6)" and "Пауза, клавиша F6".
        const QKeySequence shortcut(key);
        QToolButton *b = pictureButton(Panel6, name, theme, fallback, role);
        b->setShortcut(shortcut);
        // Replaces the tooltip pictureButton has set, which is the bare role without its key.
        b->setToolTip(QStringLiteral("%1 (%2)").arg(role, shortcut.toString(QKeySequence::NativeText)));
        b->setAccessibleDescription(QStringLiteral("%1, клавиша %2").arg(role, shortcut.toString(QKeySequence::NativeText)));
        b->setFixedSize(90, 50);
        b->setIconSize(QSize(32, 32));
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    bbtnPlay = playButton("bbtnPlay", "media-playback-start", QStyle::SP_MediaPlay,
                          QStringLiteral("Читать вслух"), Qt::Key_F5);
    bbtnPause = playButton("bbtnPause", "media-playback-pause", QStyle::SP_MediaPause,
                           QStringLiteral("Пауза"), Qt::Key_F6);
    bbtnStop = playButton("bbtnStop", "media-playback-stop", QStyle::SP_MediaStop,
                          QStringLiteral("Стоп"), Qt::Key_F7);
    Label10 = label(Panel6, "Label10", QStringLiteral("Длина части, мин (0- одним файлом)"));
    Label10->setWordWrap(true); // two lines rather than a window too wide for small screens
    Edit2 = named(new QSpinBox(Panel6), "Edit2");
    // Zero means one file for the whole book, as the label beside it says; the spin box holds
    // whatever is typed between 0 and 999.
    Edit2->setRange(0, 999);
    Edit2->setValue(0);
    Edit2->setWrapping(false);
    Edit2->setAccessibleName(QStringLiteral("Длина части в минутах"));
    Label10->setBuddy(Edit2);
    CheckBoxChapters = named(new QCheckBox(QStringLiteral("По главам"), Panel6), "CheckBoxChapters");
    CheckBoxChapters->setAccessibleName(QStringLiteral("Новая часть с каждой главы"));
    CheckBoxChapters->setToolTip(QStringLiteral("Каждая глава оглавления начинает новую часть"));
    Label11 = label(Panel6, "Label11", QStringLiteral("Битрейт"));
    ComboBoxFF = named(new QComboBox(Panel6), "ComboBoxFF");
    // The accessibility factory picks its class by this property. A combo box whose interface was
    // asked for earlier would get the usual one, which speaks the bare value.
    accessibility::nameWithValue(ComboBoxFF, QStringLiteral("Битрейт %1 kbs"));
    ComboBoxFF->addItems(recorder::offeredBitrates());
    // Filling the list and choosing the entry both change the index, so they come before the
    // connect below: sayStatus needs StatusText, which layOut creates only later.
    ComboBoxFF->setCurrentIndex(1);
    // A change is said aloud: screen readers pass over a combo box's own
    // change events.
    connect(ComboBoxFF, &QComboBox::currentIndexChanged, this, [this] {
        sayStatus(QStringLiteral("Битрейт %1 kbs").arg(ComboBoxFF->currentText()));
    });
    Label11->setBuddy(ComboBoxFF);
    Label5 = label(Panel6, "Label5", QStringLiteral("kbs"));
    SpeedButton1 = playButton("SpeedButton1", "media-record", QStyle::SP_DriveHDIcon,
                              QStringLiteral("Записать книгу в MP3"), Qt::Key_F9);
    // Narrower than the 90 by 50 that playButton gives to the three reading buttons.
    SpeedButton1->setFixedSize(50, 50);

    auto *row = new QHBoxLayout(Panel6);
    row->addWidget(bbtnPlay);
    row->addWidget(bbtnPause);
    row->addWidget(bbtnStop);
    row->addStretch(1);
    row->addWidget(Label10);
    row->addWidget(Edit2);
    row->addWidget(CheckBoxChapters);
    row->addSpacing(8);
    row->addWidget(Label11);
    row->addWidget(ComboBoxFF);
    row->addWidget(Label5);
    row->addSpacing(8);
    row->addWidget(SpeedButton1);
}

void TForm1::buildMenus()
{
    // The first menu belongs to the book's text and the second to the word list; connectHandlers
    // opens each at the place clicked.
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    N1 = named(PopupMenu1->addAction(QStringLiteral("Добавить в словарь")), "N1");
    N2 = named(PopupMenu1->addAction(QStringLiteral("Сказать вслух")), "N2");
    N3 = named(PopupMenu1->addAction(QStringLiteral("Сказать что нибудь просто так")), "N3");
    N4 = named(PopupMenu1->addAction(QStringLiteral("Копировать в буфер обмена")), "N4");
    N7 = named(PopupMenu1->addAction(QStringLiteral("Очистить")), "N7");
    PopupMenu1->addSeparator();
    N8 = named(PopupMenu1->addAction(QStringLiteral("Читать отсюда")), "N8");
    PopupMenu2 = named(new QMenu(this), "PopupMenu2");
    N5 = named(PopupMenu2->addAction(QStringLiteral("Добавить в словарь")), "N5");
    N6 = named(PopupMenu2->addAction(QStringLiteral("Сказать вслух")), "N6");
    Timer1 = named(new QTimer(this), "Timer1");
    // Two seconds between ticks. The timer stays idle until the constructor starts it, after its
    // handler is connected.
    Timer1->setInterval(2000);
}

void TForm1::layOut()
{
    PageControl1 = named(new QTabWidget, "PageControl1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Книга"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Словарь"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Обработка"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Пакетная обработка"));
    PageControl1->setCurrentIndex(0);

    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(GroupBox1);
    // The stretch of 1 gives the pages all the height left over; the panels above and below keep
    // theirs.
    column->addWidget(PageControl1, 1);
    column->addWidget(Panel6);
    // On a small or much magnified screen the window may be smaller than its
    // controls need: they then scroll, and the one given the focus is
    // brought into view; the status line below stays in sight.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("centralScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // not a stop of Tab: its controls are
    // The contents follow the size of the window, but not below their own minimum, and that is
    // when the scroll bars appear.
    scroll->setWidgetResizable(true);
    scroll->setWidget(central);
    setCentralWidget(scroll);
    // The application outlives the window, so scroll is given as the context: the connection ends
    // with it, and the lambda is not called with a dangling pointer.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget *, QWidget *now) {
        // There is no widget when the focus leaves the program, and one outside the scrolled area,
        // in a dialog for instance, is none of its concern.
        if (!now || !scroll->widget()->isAncestorOf(now))
            return;
        // The whole box, not only the line it edits in.
        while (now->parentWidget() && now->parentWidget()->focusProxy() == now)
            now = now->parentWidget();
        // All of it: an edit box's own idea of where it is would be its caret.
        const QRect whole(now->mapTo(scroll->widget(), QPoint()), now->size());
        // Centre and margins together cover the widget with 8 pixels to spare. A button of 90 by
        // 50 at (100, 200) has its centre at (144, 224) and margins of 53 and 33, so 91 to 197
        // across and 191 to 257 down come into view.
        scroll->ensureVisible(whole.center().x(), whole.center().y(), whole.width() / 2 + 8, whole.height() / 2 + 8);
    });
    StatusBar1 = named(new QStatusBar, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusText = named(new StatusMessage(StatusBar1), "StatusText");
    StatusBar1->addWidget(StatusText, 1);
    setStatusBar(StatusBar1);
    // The three panels have their layouts by now, which the minimum heights are worked out from.
    atLeastHigh(GroupBox1, 73);
    atLeastHigh(Panel1, 49);
    atLeastHigh(Panel6, 75);
    // The tab widget's own estimate leaves a page a few pixels short of what
    // its controls need; the window's smallest size must show them all.
    for (QWidget *page : {TabSheet1, TabSheet2, TabSheet3, TabSheet4})
        page->setMinimumSize(page->minimumSizeHint());
}

// Runs the handler at once and shows what it throws as an error message. Qt does not support
// exceptions passing through its event loop, so a slot that can throw has to be wrapped in this.
// The caller is not told of the failure; openStartFile keeps a flag of its own for that.
template<typename F>
void TForm1::guarded(F &&handler)
{
    try {
        handler();
    } catch (const AppError &e) {
        // Comes first so that the message stays a QString; the branch below has to decode the
        // bytes of what() by the system's encoding.
        messages().error(this, e.message());
    } catch (const std::exception &e) {
        messages().error(this, QString::fromLocal8Bit(e.what()));
    }
}

// Connects a signal to a member without parameters. The lambda takes none either, so Qt drops
// whatever the signal carries, such as the new row, and the handler reads the current state from
// the controls.
template<typename Signal, typename Sender>
void TForm1::bind(Sender *sender, Signal signal, void (TForm1::*handler)())
{
    connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

void TForm1::connectHandlers()
{
    ListBox1->installEventFilter(this); // Enter listens to the entry
    bind(cbVoices, &QComboBox::currentIndexChanged, &TForm1::cbVoicesChange);
    bind(tbRate, &QSlider::valueChanged, &TForm1::tbRateChange);

    bind(bbtnPlay, &QToolButton::clicked, &TForm1::bbtnPlayClick);
    bind(bbtnPause, &QToolButton::clicked, &TForm1::bbtnPauseClick);
    bind(bbtnStop, &QToolButton::clicked, &TForm1::bbtnStopClick);
    bind(N2, &QAction::triggered, &TForm1::N2Click);
    bind(N4, &QAction::triggered, &TForm1::N4Click);
    bind(N6, &QAction::triggered, &TForm1::N6Click);
    bind(N7, &QAction::triggered, &TForm1::N7Click);
    bind(N8, &QAction::triggered, &TForm1::N8Click);

    bind(Button3, &QPushButton::clicked, &TForm1::Button3Click);
    bind(Button4, &QPushButton::clicked, &TForm1::Button4Click);
    bind(Button2, &QPushButton::clicked, &TForm1::Button2Click);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButton1Click(); }); });
    bind(Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    bind(ButtonAdd, &QToolButton::clicked, &TForm1::ButtonAddClick);
    bind(ButtonDel, &QToolButton::clicked, &TForm1::ButtonDelClick);
    bind(ButtonGoGo, &QToolButton::clicked, &TForm1::ButtonGoGoClick);

    bind(Button6, &QToolButton::clicked, &TForm1::Button6Click);
    bind(Button12, &QToolButton::clicked, &TForm1::Button12Click);
    bind(Button5, &QToolButton::clicked, &TForm1::Button5Click);
    // The arrow keys change the row without a click, and a click on the current row does not
    // change it, so both signals are needed. A click on another row sends both, and the handler
    // runs twice; it must bear that.
    bind(ListBox1, &QListWidget::currentRowChanged, &TForm1::ListBox1Click);
    bind(ListBox1, &QListWidget::itemClicked, &TForm1::ListBox1Click);
    bind(ListBox1, &QListWidget::itemDoubleClicked, &TForm1::ListBox1DblClick);
    bind(ButtonSADD, &QToolButton::clicked, &TForm1::ButtonSADDClick);
    bind(ButtonSUPD, &QToolButton::clicked, &TForm1::ButtonSUPDClick);
    bind(ButtonSDEl, &QToolButton::clicked, &TForm1::ButtonSDElClick);
    bind(Button10, &QToolButton::clicked, &TForm1::Button10Click);
    bind(Button11, &QToolButton::clicked, &TForm1::Button11Click);
    // Sent for the user's own clicks and not when the program sets the box, so restoring its state
    // by setChecked does not run the handler.
    bind(CheckBox1, &QCheckBox::clicked, &TForm1::CheckBox1Click);
    bind(N1, &QAction::triggered, &TForm1::N1Click);
    bind(N5, &QAction::triggered, &TForm1::N5Click);
    bind(Buttonss, &QPushButton::clicked, &TForm1::ButtonssClick);

    // A click shows the rule even when it is already the current one.
    bind(CheckListBox1, &QListWidget::currentRowChanged, &TForm1::CheckListBox1Click);
    bind(CheckListBox1, &QListWidget::itemClicked, &TForm1::CheckListBox1Click);
    bind(ButtonP, &QToolButton::clicked, &TForm1::ButtonPClick);
    bind(ButtonU, &QToolButton::clicked, &TForm1::ButtonUClick);
    bind(ButtonD, &QToolButton::clicked, &TForm1::ButtonDClick);
    bind(Button18, &QToolButton::clicked, &TForm1::Button18Click);
    bind(Button17, &QToolButton::clicked, &TForm1::Button17Click);
    bind(Button19, &QToolButton::clicked, &TForm1::Button19Click);
    bind(Button16, &QToolButton::clicked, &TForm1::Button16Click);

    // A scrolling view reports the place in the coordinates of its viewport, hence the mapping
    // from there. popup returns at once and does not hold up the caller while the menu is open.
    connect(memText, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(memText->viewport()->mapToGlobal(at)); });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu2->popup(Memo1->viewport()->mapToGlobal(at)); });
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The one place that sizes the progress bar, which no layout looks after. The event is not
    // consumed, so the box still lays out its own controls.
    if (watched == GroupBox1 && event->type() == QEvent::Resize)
        ProgressBar1->setGeometry(GroupBox1->rect());
    if (watched == EditPrononce && event->type() == QEvent::MouseButtonDblClick) {
        guarded([this] { EditPrononceDblClick(); });
        // Consumed, so the field does not also select the word under the mouse.
        return true;
    }
    // Enter listens to an entry, as the double click does.
    if ((watched == EditPrononce || watched == ListBox1) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key and Enter the one on the number pad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EditPrononce)
                guarded([this] { EditPrononceDblClick(); });
            else
                guarded([this] { ListBox1DblClick(); });
            // Consumed as well: neither the field nor the list gets to act on the key itself.
            return true;
        }
    }
    // Wheel and drop events reach a scrolling view through its viewport, so that is the object
    // compared here, not the view.
    if (watched == memText->viewport() || watched == Memo1->viewport()) {
        if (event->type() == QEvent::Wheel) {
            // An editable view scrolls on Ctrl+wheel; here it zooms.
            const auto *wheel = static_cast<QWheelEvent *>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                // One step for each wheel event, whatever its size: 120 gives one step up and -240
                // one step down. A purely sideways movement has a delta of 0 and leaves the size
                // alone.
                if (const int delta = wheel->angleDelta().y(); delta != 0)
                    zoom(m_zoomSteps + (delta > 0 ? 1 : -1));
                // Returned even when nothing was zoomed, so that the view does not scroll while
                // Ctrl is held.
                return true;
            }
        }
        // A file dropped on a view is opened, not pasted as its name.
        if (dropFiles(event))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Shared by eventFilter and the window's own drag handlers. True means the event was a drag of a
// local file and is dealt with; false leaves it to the usual handling, so text dragged into a view
// is still inserted.
bool TForm1::dropFiles(QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    // The enter and move events are derived from QDropEvent, so this cast holds for all three
    // types let through above.
    auto *drop = static_cast<QDropEvent *>(event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    // Only the first entry is looked at, here and when the file is opened; further files in the
    // same drag are passed over.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    // Always a copy: told that the file was moved, the program it was dragged from might delete
    // the original.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // The path is copied out now, as the drag's data is gone by the time the timer fires. With
        // the window as context, the call is dropped if the window is destroyed first.
        const QString path = urls.first().toLocalFile();
        // The drag's source waits for the drop to return; the book loads after.
        QTimer::singleShot(0, this, [this, path] { guarded([this, &path] { openFile(path); }); });
    }
    // Also for enter and move, which have to be accepted before a drop can follow.
    return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!dropFiles(event))
        QMainWindow::dragEnterEvent(event);
}

void TForm1::dropEvent(QDropEvent *event)
{
    if (!dropFiles(event))
        QMainWindow::dropEvent(event);
}

// Throws AppError when the file cannot be opened for extraction, so it is to be called inside
// guarded, as the drop and openStartFile do.
void TForm1::openFile(const QString &path)
{
    // A document the filters read is extracted even when it is text inside
    // (HTML, RTF, FB2); only plain text is opened as a book file.
    if (bookfile::isPlainText(path)) {
        OpenTextFile(path);
        return;
    }
    // Extraction takes an unreadable file for an empty document; the user
    // who named the file hears why it stays empty.
    QFile file(path);
    // Opened only to learn whether it can be read. Path and reason are filled in by one call of
    // arg, so a "%2" that happens to be in a file name is not taken for a placeholder.
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удаётся открыть файл \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    // ExtractDocument gets the path and not this handle, so the file is released first.
    file.close();
    ExtractDocument(path);
}

void TForm1::openStartFile(const QString &path)
{
    // guarded swallows the exception, so the flag is what tells success from failure: it is set
    // only when openFile has returned normally. Capturing by reference is fine, as guarded runs
    // the lambda before it returns.
    bool opened = false;
    guarded([&] {
        openFile(path);
        opened = true;
    });
    // What stood in the view before would otherwise look like the book that was asked for.
    if (!opened)
        memText->clear();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The program ends once the command in progress returns; a reading or a
    // recording then ends after its sentence instead of running on unseen,
    // and a batch records no further book.
    StopRequested = true;
    // Closing can arrive inside a running command, through processMessages. The flags let that
    // command see it and wind up by itself.
    m_closing = true;
    // Taken while the book and its positions are still in the window, and before the settings are
    // written.
    rememberPlace();
    saveSettings();
    QMainWindow::closeEvent(event);
}

// Handles the waiting events and returns without waiting for new ones. Handlers of other controls,
// and closeEvent, can run within this call, so a command that uses it must check StopRequested
// afterwards and not assume that the window's state is as it left it.
void TForm1::processMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TForm1::sayStatus(const QString &text)
{
    StatusText->say(text);
}

// Finds the tab by its page, so the order of the tabs can change freely. For a widget that is no
// page the index is -1 and Qt ignores the call; tabCaption then returns an empty text.
void TForm1::setTabCaption(QWidget *page, const QString &caption)
{
    PageControl1->setTabText(PageControl1->indexOf(page), caption);
}

QString TForm1::tabCaption(QWidget *page) const
{
    return PageControl1->tabText(PageControl1->indexOf(page));
}

// Start and length count in the book's text, not in the view's document. Both ends are translated
// separately, since the two may differ in length over the same range. Unlike placeCaret it does
// not limit them, so the caller has to pass a range inside the book.
void TForm1::selectBookRange(qsizetype start, qsizetype length)
{
    const qsizetype from = m_book->toDocument(start);
    const qsizetype to = m_book->toDocument(start + length);
    QTextCursor cursor(memText->document());
    cursor.setPosition(int(from));
    // The first call set both anchor and caret; this one moves the caret alone, which makes the
    // selection and leaves the caret at its end.
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    memText->setTextCursor(cursor);
    memText->ensureCursorVisible();
}

void TForm1::placeCaret(qsizetype position)
{
    QTextCursor caret = memText->textCursor();
    // A position outside the book goes to the nearest end: in a book of 100 characters -5 becomes
    // 0 and 250 becomes 100. Moving without KeepAnchor also drops any selection.
    caret.setPosition(int(m_book->toDocument(qBound(qsizetype(0), position, m_book->length()))));
    memText->setTextCursor(caret);
}

// Removes the reading marks and the selection in either case; the argument only decides whether
// the caret goes to the start or stays where it is.
void TForm1::clearBookMarks(bool caretToStart)
{
    m_readingMarks->clear();
    QTextCursor caret = memText->textCursor();
    if (caretToStart)
        caret.setPosition(0);
    else
        caret.clearSelection();
    // textCursor returns a copy, so nothing changes in the view until it is handed back.
    memText->setTextCursor(caret);
}

// Puts the reading position back to the beginning for a text just loaded. The two positions start
// from different numbers, 0 and 1, and are to be reset together.
void TForm1::startNewText()
{
    SentenceStart = 0;
    ScanPos = 1;
    m_positionHeld = true;
    // The marks belong to the former text. A stretch left behind that ended where the first new
    // sentence starts would be extended by it instead of a new one being begun.
    m_readingMarks->clear();
    // A cursor newly made for a document stands at its start with nothing selected.
    memText->setTextCursor(QTextCursor(memText->document()));
}

// A running recording is left alone and the answer is false; otherwise the voice is purged and its
// own answer is passed on. A false alone does not say which of the two happened.
bool TForm1::silenceVoice()
{
    if (recording())
        return false;
    return SpVoice1->Purge();
}

// When the user chooses to abort, the exception ends the command in progress on its way up to
// guarded; when the failure is ignored, the function returns and the voice goes on after it.
void TForm1::reportSpeechFailure(const QString &call, const QString &reason)
{
    // Both parts are filled in at once, so a percent sign with a digit in the first is not
    // replaced by the second.
    const QString text = QStringLiteral("%1: %2").arg(call, reason);
    if (messages().abortOrIgnore(this, text))
        throw AppError(text);
}
