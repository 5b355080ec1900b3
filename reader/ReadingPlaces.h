#pragma once
// Where the listener stopped in each book, kept between runs in
// $XDG_STATE_HOME/vilmeru/places.json (~/.local/state when unset). A book is
// known by its text: moved or renamed it is still known, changed it is not.

#include <QDateTime>
#include <QHash>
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
    // Writes the file; false when it cannot be written (the places are then
    // kept for this run only).
    bool save() const;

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
    QHash<QString, Kept> m_places;
    QString m_last;
};
