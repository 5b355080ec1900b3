#pragma once
// The program's one window. Every control is a member named as in the form
// description, with the same objectName; every command is a slot named after
// its control and event. The handlers are grouped by page in app/form_*.cpp
// (form_reader.cpp, form_voices.cpp, form_text.cpp, form_recorder.cpp,
// form_dictionary.cpp, form_rules.cpp...) over the core's folders; this
// class only builds the window and holds the state the commands share.
//
// Handlers are connected through guarded(): an exception that escapes one is
// shown once in the application's error box with its message, the handler's
// remaining steps do not run, and the program goes on. Throw AppError for a
// file that cannot be read or written, a failed speech call the user chose to
// abort, and the like.

#include "app/Dialogs.h"
#include "app/MessageBoxes.h"
#include "speech/SpeechEngine.h"
#include "text/DocumentInfo.h"

#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>


class AudioOutput;
class BookContents;
class ReadingMarks;
class ReadingPlaces;
class BookText;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QStatusBar;
class QShortcut;
class StatusMessage;
class QTabWidget;
class QTimer;
class QToolButton;
class SpVoice;
class VoiceDictionary;
namespace recorder { class EncoderProvider; }

// What the window needs from outside; tests pass fakes.
struct FormServices
{
    std::shared_ptr<SpeechEngine> engine;
    std::shared_ptr<AudioOutput> soundOutput;
    std::shared_ptr<FileDialogBackend> dialogs;
    std::shared_ptr<MessageBoxes> messages;
    std::shared_ptr<VoiceDictionary> dictionary; // none: the voice reads no exceptions
    std::shared_ptr<recorder::EncoderProvider> encoders;

    static FormServices real();
};

class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(FormServices services, QWidget *parent = nullptr);
    ~TForm1() override;

    // The help text the book view holds at start, 67 lines.
    static QString helpText();
    // The keys of the window, one a line, as the help on F1 lists them.
    static QString keysHelpText();

    // ---- state shared by the commands ----
    qint32 SentenceLength = 0;
    qint32 CharactersRead = 0;
    bool StopRequested = false;
    QByteArray EntryWord;          // cp1251 bytes of the last split dictionary line
    QByteArray EntryPronunciation;
    qint32 SentenceStart = 0;      // 0-based, line breaks count two
    qint32 ScanPos = 1;            // 1-based, line breaks count two
    qint32 ListeningMinutes = 0;
    qint32 PartMinutes = 0;
    // What the last opened or extracted book tells of itself, for the tags
    // of its recording.
    DocumentInfo BookInfo;

    // ---- voice group ----
    QGroupBox *GroupBox1;
    QComboBox *cbVoices;
    QLabel *lName;
    QLabel *Label3;
    QSlider *tbRate;
    QProgressBar *ProgressBar1;

    // ---- pages ----
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet3;
    QWidget *TabSheet4;

    // "Книга"
    QPlainTextEdit *memText;
    QFrame *Panel1;
    QPushButton *Button3;  // Открыть
    QPushButton *Button2;  // Извлечь
    QPushButton *Button4;  // Сохранить
    QLabel *Label1;
    QLabel *Label4;
    QLabel *Label8;
    QLabel *Label9;

    // "Словарь"
    QListWidget *ListBox1; // items: text shown, Qt::UserRole holds the line's cp1251 bytes
    QLineEdit *EditWord;
    QLineEdit *EditPrononce;
    QToolButton *Button10;   // find
    QToolButton *ButtonSUPD; // update
    QToolButton *ButtonSADD; // add
    QToolButton *ButtonSDEl; // delete
    QToolButton *Button6;    // load
    QToolButton *Button5;    // save
    QToolButton *Button12;   // merge
    QToolButton *Button11;   // remove repeated words
    QCheckBox *CheckBox1;    // keep sorted
    QLabel *Label2;
    QPushButton *Buttonss;   // Анализ текста
    QPlainTextEdit *Memo1;
    QLabel *Label6;
    QLabel *Label12;

    // "Обработка"
    QListWidget *CheckListBox1; // checkable items
    QLineEdit *EditReplace;
    QLabel *Label7;
    QLineEdit *Edit1;
    QToolButton *ButtonU;  // update rule
    QToolButton *ButtonP;  // add rule
    QToolButton *ButtonD;  // delete rule
    QToolButton *Button18; // open rules
    QToolButton *Button17; // save rules
    QToolButton *Button19; // append rules
    QToolButton *Button16; // apply rules

    // "Пакетная обработка"
    QListWidget *ListBox2;
    QFrame *Panel7;
    QToolButton *ButtonAdd;
    QToolButton *ButtonDel;
    QToolButton *ButtonGoGo;
    QCheckBox *CheckBox2;

    // ---- playback panel ----
    QFrame *Panel6;
    QToolButton *bbtnPlay;
    QToolButton *bbtnPause;
    QToolButton *bbtnStop;
    QLabel *Label10;
    QSpinBox *Edit2;       // with its arrows: the part length in minutes
    QCheckBox *CheckBoxChapters; // each chapter of the contents starts a part
    QCheckBox *CheckBoxReader;   // numbers, abbreviations and ё said as a reader says them
    QLabel *Label11;
    QComboBox *ComboBoxFF; // bit rate, only the listed values
    QLabel *Label5;
    QToolButton *SpeedButton1; // record

    // ---- status line: what the program does, spoken by screen readers ----
    QStatusBar *StatusBar1;
    StatusMessage *StatusText;

    // ---- components ----
    SpVoice *SpVoice1 = nullptr;
    AudioOutput *SpMMAudioOut1 = nullptr;   // the sound output
    TOpenDialog OpenDialog1;
    TSaveDialog SaveDialog1;
    QMenu *PopupMenu1;
    QAction *N1;
    QAction *N2;
    QAction *N3;
    QAction *N4;
    QAction *N7;
    QAction *N8; // Читать отсюда
    QAction *N9 = nullptr; // Справка (F1)
    QMenu *PopupMenu2;
    QAction *N5;
    QAction *N6;
    QTimer *Timer1;

    // The book with line breaks counted as CR LF; positions convert here.
    BookText *book() const { return m_book; }
    // The book's chapters, kept true while the text changes.
    BookContents *contents() const { return m_contents; }
    MessageBoxes &messages() const { return *m_services.messages; }
    recorder::EncoderProvider *encoders() const { return m_services.encoders.get(); }
    // Lets the window handle what is pending; rate-limited callers pass false.
    void processMessages();
    // Shows what the program does and has a screen reader say it.
    void sayStatus(const QString &text);
    // Sets a page's caption ("Книга", a file name...).
    void setTabCaption(QWidget *page, const QString &caption);
    QString tabCaption(QWidget *page) const;
    // Selection of memText in the book's CR LF positions.
    void selectBookRange(qsizetype start, qsizetype length);
    // The caret at a CR LF position, nothing selected.
    void placeCaret(qsizetype position);
    // The marks a reading shows in memText.
    ReadingMarks &readingMarks() const { return *m_readingMarks; }
    // Removes the underlines of the sentences read and leaves nothing
    // selected: the caret goes to the start of the text, or stays where it is.
    void clearBookMarks(bool caretToStart = false);
    // A new text in the view: reading begins at its first character, with no
    // marks left of the old one.
    void startNewText();
    // Cuts off what the voice says or has queued, unless a recording owns the
    // voice; true when something was cut off.
    bool silenceVoice();
    // True while a reader loop runs (reading or recording).
    bool readerRunning() const { return m_readerDepth > 0; }
    bool recording() const { return m_recording; }
    void setRecording(bool on);
    // Play asked for by a key or the media keys: reads aloud, or says why a
    // recording does not let it.
    void playAsked();
    // True once the window has been closed: a batch records no further book.
    bool closing() const { return m_closing; }
    // A text file as Open loads it, any other document as Extract does.
    void openFile(const QString &path);
    // The file named on the command line; one that cannot be read is
    // reported and leaves the book empty.
    void openStartFile(const QString &path);
    // The book read last, at its place; false when none is known or its
    // file is gone.
    bool continueLastBook();
    // app/form_place.cpp: the chapter, the sentence of the chapter and the
    // percent of the book where the reading stands, on the status line.
    void sayWhere();
    // app/form_help.cpp: the help and the keys, in a dialog of their own.
    void showHelp();
    // app/form_navigation.cpp: the reading position one sentence, paragraph
    // or chapter on (1) or back (-1), said aloud; a reading goes on there.
    void moveBySentence(int direction);
    void moveByParagraph(int direction);
    void moveByChapter(int direction);
    // The place found, or the end of the text said when there is none (-1).
    void moveOrSayEnd(qsizetype viewPosition, int direction, const QString &said);
    void goToChapter(qsizetype index);

public slots:
    // app/form_reader.cpp
    bool ReadSentences(qint32 budget);
    void bbtnPlayClick();
    void bbtnPauseClick();
    void bbtnStopClick();
    // app/form_voices.cpp
    void FormCreate();
    void cbVoicesChange();
    void tbRateChange();
    // app/form_textmenu.cpp
    void N2Click();
    void N4Click();
    void N6Click();
    void N7Click();
    // app/form_keyboard.cpp
    void N8Click();

    // app/form_text.cpp
    void Button3Click();   // open a book
    void Button4Click();   // save the book
    void Button2Click();   // extract a document's text
    void OpenTextFile(const QString &path);    // what Open does with the file chosen
    void ExtractDocument(const QString &path); // what Extract does with the file chosen
    void UpdateTextStatistics();

    // app/form_recorder.cpp
    void SpeedButton1Click();
    // chapters: the first and last (1-based, as the contents list them), or
    // {0, 0} for the whole book.
    bool RecordBook(const QString &target, std::pair<int, int> chapters = {0, 0});
    void Timer1Timer();
    void ButtonAddClick();
    void ButtonDelClick();
    void ButtonGoGoClick();

    // app/form_dictionary.cpp
    bool SplitDictionaryEntry(int index);
    void RemoveCommentLines();
    void Button6Click();
    void Button12Click();
    void Button5Click();
    void ListBox1Click();
    void ListBox1DblClick();
    void EditPrononceDblClick();
    void ButtonSADDClick();
    void ButtonSUPDClick();
    void ButtonSDElClick();
    void Button10Click();
    void Button11Click();
    void CheckBox1Click();
    void N1Click();
    void N5Click();
    void ButtonssClick();

    // app/form_rules.cpp
    void CheckListBox1Click();
    void ButtonPClick();
    void ButtonUClick();
    void ButtonDClick();
    void Button18Click();
    void Button17Click();
    void Button19Click();
    void Button16Click();
    void ApplyReplacementRules();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The buttons of a reading, then the reader loop unless one runs already.
    void runReadingLoop();
    // Enables and disables Play, Pause and Stop, the focus staying on one of them.
    void setPlaybackButtons(bool play, bool pause, bool stop);
    void buildVoiceGroup();
    void buildBookPage();
    void buildDictionaryPage();
    void buildRulesPage();
    void buildBatchPage();
    void buildPlaybackPanel();
    void buildMenus();
    void connectHandlers();
    void layOut();
    // app/form_keyboard.cpp
    void setUpKeyboard();
    // app/form_settings.cpp
    void loadSettings();
    void saveSettings();
    // app/form_place.cpp
    // Keeps where the listener is in the book shown; a place that Stop
    // rewound was kept by Stop itself.
    void rememberPlace();
    // A new text in the view: the place kept for it, if any, becomes the
    // reading position, and is said.
    void restorePlace(const QString &path);
    // How far into the book a position lies, in whole percents.
    int percentOfBook(qsizetype position) const;
    // app/form_help.cpp: F1 and the text menu's "Справка", F2 for sayWhere.
    void setUpHelp();
    // app/form_navigation.cpp
    void setUpNavigation();
    // Puts the reading position and the caret at a view position and says so.
    void moveReadingPosition(qsizetype viewPosition, const QString &said);
    void showChapterList();
    void changeRate(int step);
    void chainFocus();
    // The whole window's text, larger by steps of a tenth; 0 goes back to
    // the sizes it was built with.
    void zoom(int steps);
    bool dropFiles(QEvent *event);
    void reportSpeechFailure(const QString &call, const QString &reason);
    // Says text at once, cutting off whatever the voice said; the window stays live.
    void sayAloud(const QString &text);

    // The document the text was last extracted from: Save asks before
    // replacing it, as it does for any file the book did not come from.
    QString m_extractedFrom;

    // Runs a handler; an escaping error goes to the error box.
    template<typename F> void guarded(F &&handler);
    template<typename Signal, typename Sender>
    void bind(Sender *sender, Signal signal, void (TForm1::*handler)());

    FormServices m_services;
    BookText *m_book = nullptr;
    BookContents *m_contents = nullptr;
    std::unique_ptr<ReadingPlaces> m_places;
    std::unique_ptr<ReadingMarks> m_readingMarks;
    QString m_bookKey;          // the book shown, as the places know it
    QString m_bookPath;
    bool m_rewoundByStop = false;
    int m_readerDepth = 0;
    bool m_recording = false;
    // F5 while Play is disabled by a recording: says why nothing is read.
    QShortcut *m_playWhileRecording = nullptr;
    // Stop, a rewind, a new text or a Pause that cut a sentence off set the
    // position while a loop ran: the loop neither ends that sentence nor moves on.
    bool m_positionHeld = false;
    bool m_textMeasured = false; // the statistics were shown for a text
    // Where the reader is with its current sentence; Pause repeats one that
    // was not heard to its end.
    enum class SentenceStage { None, Marked, Speaking };
    SentenceStage m_sentenceStage = SentenceStage::None;
    bool m_closing = false;
    QStringList *m_batchProblems = nullptr; // a batch gathers its books' problems here
    int m_recordingPart = 0;       // the part being recorded, from 1
    std::pair<int, int> m_chaptersToRecord{0, 0}; // the record button's chapters, chosen in their list
    qint64 m_progressSaidAt = -1;  // ms since the recording began, when its progress was last said
    int m_progressSaidPercent = 0;
    QElapsedTimer m_recordingClock;
    int m_zoomSteps = 0;
    QHash<QWidget *, QFont> m_zoomFonts; // the fonts the window and its controls were built with

    friend class ReaderLoop;
};
