#pragma once
// Where the listener stopped in each book, kept between runs in
// $XDG_STATE_HOME/vilmeru/places.json (~/.local/state when unset). A book is
// known by its text: moved or renamed it is still known, changed it is not.

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

struct ReadingPlace
{
    qint64 position = 0; // the start of the sentence to read next, CR LF counted
    QString path;        // where the book was last opened from
};

class ReadingPlaces
{
public:
    // The folder holding the file: XDG_STATE_HOME/vilmeru.
    static QString folder();
    // A book's identity: a digest of its text.
    static QString bookKey(QStringView text);

    // Reads the file; a missing or damaged one gives no places.
    void load();
    // Writes the places kept since the file was last read or written into
    // it as it is now, leaving the rest as another window may have left
    // them: each book's latest place wins, and the last book read is the one
    // read last in any window. This object then holds the places merged.
    // False when the file cannot be written (the places are then kept for
    // this run only).
    bool save();

    bool find(const QString &key, ReadingPlace *place) const;
    // Keeps the place and makes the book the last one read.
    void keep(const QString &key, const ReadingPlace &place);
    // The last book read, or false when none is known.
    bool last(ReadingPlace *place) const;

private:
    struct Kept
    {
        ReadingPlace place;
        QDateTime when;
    };
    using Places = QHash<QString, Kept>;
    static Places parse(const QByteArray &bytes, QString *last);
    Places m_places;
    QString m_last;
    QSet<QString> m_changed; // kept here since the file was read or written
    bool m_lastChanged = false;
};
