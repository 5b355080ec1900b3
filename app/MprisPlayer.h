#pragma once
// The window as a media player on the session bus (MPRIS,
// org.mpris.MediaPlayer2.vilmeru): the desktop's media keys, a headset's
// button and the desktop's player controls play, pause and stop the
// reading and step through the chapters.

#include <QObject>
#include <QVariantMap>

class TForm1;

class MprisPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MprisPlayer(TForm1 *form);
    ~MprisPlayer() override;

    // "Playing", "Paused" or "Stopped".
    QString playbackStatus() const;
    QVariantMap metadata() const;
    bool canGoNext() const;
    bool canGoPrevious() const;

    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void raise();

private:
    // Tells the bus what changed since it was last told.
    void announceChanges();

    TForm1 *m_form;
    QString m_service;
    QVariantMap m_announced;
};
