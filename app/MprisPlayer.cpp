/*
 * Publishes the window's reading on the session bus through two adaptors attached to one
 * MprisPlayer. A command goes from adaptor to player and on as a queued call to the form or one of
 * its buttons, so the bus call returns before the command runs. State goes the other way: it is
 * read from the form when asked for, and a timer compares it with the last announced values and
 * signals the differences. The form stays the source of the state; the copy kept here serves that
 * comparison.
 */
#include "app/MprisPlayer.h"

#include "app/TForm1.h"
#include "text/BookContents.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

class RootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)

public:
    RootAdaptor(MprisPlayer *player, TForm1 *form) : QDBusAbstractAdaptor(player), m_player(player), m_form(form) {}
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Vilmeru"); }
    QString desktopEntry() const { return QStringLiteral("org.vilmeru.Vilmeru"); }
    QStringList none() const { return {}; }

public slots:
    void Raise() { m_player->raise(); }
    // Queued, so the caller has its reply before the window begins to close.
    void Quit() { QMetaObject::invokeMethod(m_form, &QWidget::close, Qt::QueuedConnection); }

private:
    MprisPlayer *m_player;
    TForm1 *m_form;
};

// Status, metadata and the two chapter flags are read afresh from the player at each request. The
// rest are constants: CanSeek is false to match the empty Seek and SetPosition, and the rate is
// fixed at 1.0 as both minimum and maximum.
class PlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanControl READ yes)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(qlonglong Position READ zero)

public:
    explicit PlayerAdaptor(MprisPlayer *player) : QDBusAbstractAdaptor(player), m_player(player) {}
    QString playbackStatus() const { return m_player->playbackStatus(); }
    QVariantMap metadata() const { return m_player->metadata(); }
    bool canGoNext() const { return m_player->canGoNext(); }
    bool canGoPrevious() const { return m_player->canGoPrevious(); }
    bool yes() const { return true; }
    bool no() const { return false; }
    double one() const { return 1.0; }
    qlonglong zero() const { return 0; }

public slots:
    void Play() { m_player->play(); }
    void Pause() { m_player->pause(); }
    void PlayPause() { m_player->playPause(); }
    void Stop() { m_player->stop(); }
    void Next() { m_player->next(); }
    void Previous() { m_player->previous(); }
    // Time positions mean nothing in a book read sentence by sentence.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath &, qlonglong) {}
    // Accepted without effect, in line with the empty lists of schemes and types that the root
    // interface gives.
    void OpenUri(const QString &) {}

private:
    MprisPlayer *m_player;
};

// The window's commands run from its event loop, not inside the bus call: a
// reading runs for as long as the book, and the caller waits for a reply.
template<typename F>
void later(QObject *context, F &&f)
{
    // The context object also guards the call: if it is destroyed before its turn comes, Qt drops
    // the call, so the pointer captured in the lambda is not used after that.
    QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::QueuedConnection);
}

} // namespace

MprisPlayer::MprisPlayer(TForm1 *form) : QObject(form), m_form(form)
{
    // Adaptors are found among the children of the registered object, so both must exist before
    // registerObject. The player, as their parent, deletes them.
    new RootAdaptor(this, form);
    new PlayerAdaptor(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus the object stays idle: no timer runs, and the empty m_service tells the
    // destructor that there is nothing to withdraw.
    if (!bus.isConnected())
        return;
    // A second window takes a name of its own, as the players' convention has it.
    m_service = QStringLiteral("org.mpris.MediaPlayer2.vilmeru");
    // For process 4321 the second name would end in "vilmeru.instance4321".
    if (bus.interface()->isServiceRegistered(m_service))
        m_service += QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    // The object comes before the name, so a client that reacts to the name appearing finds the
    // object already there.
    bus.registerObject(kPath, this);
    bus.registerService(m_service);
    auto *watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, &MprisPlayer::announceChanges);
    // The state is polled, so a change reaches the bus within about a quarter of a second while
    // the event loop is running.
    watch->start(250);
}

MprisPlayer::~MprisPlayer()
{
    // m_form is left untouched here: as its child, this object may be deleted while the form
    // itself is being destroyed.
    if (m_service.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kPath);
    bus.unregisterService(m_service);
}

QString MprisPlayer::playbackStatus() const
{
    // A recording does not count as playing, and neither does a reading already asked to stop,
    // even while the reader still runs. Both go on to the button test, so a recording with Pause
    // enabled reports "Stopped".
    if (m_form->readerRunning() && !m_form->recording() && !m_form->StopRequested)
        return QStringLiteral("Playing");
    // Paused leaves Stop enabled and Pause disabled; Stop disables both.
    if (!m_form->bbtnPause->isEnabled() && m_form->bbtnStop->isEnabled())
        return QStringLiteral("Paused");
    return QStringLiteral("Stopped");
}

QVariantMap MprisPlayer::metadata() const
{
    const DocumentInfo info = completedInfo(m_form->BookInfo, m_form->windowTitle());
    const BookContents *contents = m_form->contents();
    // A negative index means that no chapter covers the current sentence; the title is then the
    // book's own.
    const qsizetype chapter = contents->indexAt(m_form->SentenceStart);
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath("/org/vilmeru/book")));
    // As the recorded parts are tagged: the book is the album, the chapter
    // the track's title, so a player shows the same for both.
    map.insert(QStringLiteral("xesam:title"), chapter >= 0 ? contents->entries().at(chapter).title : info.title);
    map.insert(QStringLiteral("xesam:album"), info.title);
    if (!info.author.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), QStringList{info.author});
    return map;
}

bool MprisPlayer::canGoNext() const
{
    // Asked from the current sentence with the same lookup a player's Next button depends on, so
    // the flag changes as the reading moves through the chapters.
    return m_form->contents()->nextAfter(m_form->SentenceStart) >= 0;
}

bool MprisPlayer::canGoPrevious() const
{
    return m_form->contents()->previousBefore(m_form->SentenceStart) >= 0;
}

void MprisPlayer::play()
{
    later(m_form, [f = m_form] { f->playAsked(); });
}

void MprisPlayer::pause()
{
    // Going through the button gives the command the same conditions as a user's click: a disabled
    // button ignores click(), so pausing when there is nothing to pause does nothing.
    later(m_form->bbtnPause, [b = m_form->bbtnPause] { b->click(); });
}

void MprisPlayer::playPause()
{
    // The choice is made now, while the chosen command runs later from the event loop. "Paused"
    // and "Stopped" both lead to play().
    playbackStatus() == u"Playing" ? pause() : play();
}

void MprisPlayer::stop()
{
    later(m_form->bbtnStop, [b = m_form->bbtnStop] { b->click(); });
}

void MprisPlayer::next()
{
    later(m_form, [f = m_form] { f->moveByChapter(1); });
}

void MprisPlayer::previous()
{
    later(m_form, [f = m_form] { f->moveByChapter(-1); });
}

void MprisPlayer::raise()
{
    later(m_form, [f = m_form] {
        // showNormal comes first, since a minimized or hidden window has to be shown before it can
        // be raised and activated. It also ends a maximized state.
        f->showNormal();
        f->raise();
        f->activateWindow();
    });
}

// Qt's adaptors do not signal property changes by themselves, so this does it. m_announced starts
// empty, which makes the first round send all four values; later rounds send just those that
// differ, and nothing when none do.
void MprisPlayer::announceChanges()
{
    // A property added to the player interface that can change must be listed here too, or clients
    // hear of it only by asking.
    const QVariantMap now{{QStringLiteral("PlaybackStatus"), playbackStatus()},
                          {QStringLiteral("Metadata"), metadata()},
                          {QStringLiteral("CanGoNext"), canGoNext()},
                          {QStringLiteral("CanGoPrevious"), canGoPrevious()}};
    QVariantMap changed;
    for (auto it = now.begin(); it != now.end(); ++it)
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    if (changed.isEmpty())
        return;
    m_announced = now;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The three arguments are fixed by the D-Bus Properties interface: the interface name, the
    // changed values and the names of invalidated properties. The last is empty because new values
    // are sent along.
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

#include "MprisPlayer.moc"
