/*
 * Remembers the reading position per book and the book read last, in a JSON file under the user's
 * state folder. Changes are made in memory and marked, and saving merges just the marked ones into
 * what the file holds at that moment, so places written there by another instance survive. After a
 * successful save, memory takes over the merged result. Loading replaces the memory, so unsaved
 * changes are lost by it.
 */
#include "reader/ReadingPlaces.h"

#include "base/KeptFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include <zlib.h>

namespace {

// Older places give way beyond this many books.
constexpr qsizetype kMaxBooks = 1000;
// 4 shifted by 20 bits is 4194304 bytes, or 4 MiB; the same limit goes to reading and updating.
constexpr qint64 kMaxFileBytes = qint64(4) << 20;

QString placesFile()
{
    return ReadingPlaces::folder() + QStringLiteral("/places.json");
}

} // namespace

QString ReadingPlaces::folder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is not to be trusted: fall back to the usual place.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    // With XDG_STATE_HOME set to "/var/s" the result is "/var/s/vilmeru"; with "s" it is
    // ".local/state/vilmeru" under the home folder.
    return state + QStringLiteral("/vilmeru");
}

QString ReadingPlaces::bookKey(QStringView text)
{
    // Two checksums and the length name a book among a listener's books
    // well enough, and they cost a fraction of a cryptographic digest,
    // which would add a tenth to opening a long book; the key protects
    // nothing.
    const auto *bytes = reinterpret_cast<const Bytef *>(text.data());
    // A QChar takes two bytes, while the length written into the key counts QChars. An empty text
    // gives "0-00000000-00000001", since CRC-32 starts at 0 and Adler-32 at 1.
    const z_size_t size = z_size_t(text.size()) * 2;
    const uLong crc = crc32_z(crc32_z(0, nullptr, 0), bytes, size);
    const uLong adler = adler32_z(adler32_z(0, nullptr, 0), bytes, size);
    return QStringLiteral("%1-%2-%3").arg(text.size()).arg(crc, 8, 16, QLatin1Char('0')).arg(adler, 8, 16, QLatin1Char('0'));
}

ReadingPlaces::Places ReadingPlaces::parse(const QByteArray &bytes, QString *last)
{
    Places places;
    // Bytes that are not a JSON object yield an empty root, hence no places and an empty last key.
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const QJsonObject books = root.value(u"books"_qs).toObject();
    for (auto it = books.begin(); it != books.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        // A missing or non-integer position reads as -1 and is dropped together with negative
        // ones.
        const qint64 position = o.value(u"position"_qs).toInteger(-1);
        if (position < 0)
            continue;
        places.insert(it.key(), {{position, o.value(u"path"_qs).toString()},
                                 QDateTime::fromString(o.value(u"when"_qs).toString(), Qt::ISODateWithMs)});
    }
    *last = root.value(u"last"_qs).toString();
    return places;
}

void ReadingPlaces::load()
{
    m_places.clear();
    m_last.clear();
    m_changed.clear();
    m_lastChanged = false;
    if (const std::optional<QByteArray> bytes = keptfile::read(placesFile(), kMaxFileBytes))
        m_places = parse(*bytes, &m_last);
}

bool ReadingPlaces::save()
{
    Places merged;
    QString last;
    const bool saved = keptfile::update(placesFile(), kMaxFileBytes, [&](const std::optional<QByteArray> &bytes) {
        if (bytes)
            merged = parse(*bytes, &last);
        // The newer time wins and a tie goes to ours: against our 10:05, a file entry of 10:00 is
        // replaced and one of 10:07 stays. A marked key may have no place any more, because keep
        // can push it out.
        for (const QString &key : std::as_const(m_changed)) {
            const auto ours = m_places.constFind(key);
            const auto theirs = merged.constFind(key);
            if (ours != m_places.constEnd() && (theirs == merged.constEnd() || theirs->when <= ours->when))
                merged.insert(key, *ours);
        }
        const auto latest = [&merged](const QString &key) {
            const auto it = merged.constFind(key);
            return it == merged.constEnd() ? QDateTime() : it->when;
        };
        // Our last book replaces the file's unless its merged time is earlier. A key without a
        // place counts as an invalid time, which sorts before valid ones.
        if (m_lastChanged && (last.isEmpty() || !(latest(m_last) < latest(last))))
            last = m_last;
        if (merged.size() > kMaxBooks) {
            // Older places give way, however many a file brought.
            QList<QDateTime> whens;
            for (const Kept &kept : std::as_const(merged))
                whens.append(kept.when);
            // With 1003 places the cut is index 3, so the fourth oldest time is the oldest kept
            // and the three before it go. If several share that time, fewer are removed here and
            // the loop below takes the rest.
            const auto cut = whens.begin() + (whens.size() - kMaxBooks);
            std::nth_element(whens.begin(), cut, whens.end());
            const QDateTime oldestKept = *cut;
            merged.removeIf([&oldestKept](const auto &it) { return it.value().when < oldestKept; });
            while (merged.size() > kMaxBooks) // places of one moment
                merged.erase(merged.begin());
        }
        QJsonObject books;
        for (auto it = merged.cbegin(); it != merged.cend(); ++it)
            books.insert(it.key(), QJsonObject{{u"position"_qs, it->place.position},
                                               {u"path"_qs, it->place.path},
                                               {u"when"_qs, it->when.toString(Qt::ISODateWithMs)}});
        return QJsonDocument(QJsonObject{{u"last"_qs, last}, {u"books"_qs, books}}).toJson(QJsonDocument::Compact);
    });
    // The marks stay set on failure, so a later save tries the same changes again.
    if (!saved)
        return false;
    m_places = std::move(merged);
    m_last = last;
    m_changed.clear();
    m_lastChanged = false;
    return true;
}

// `place` is written only when the key is found.
bool ReadingPlaces::find(const QString &key, ReadingPlace *place) const
{
    const auto it = m_places.find(key);
    if (it == m_places.end())
        return false;
    *place = it->place;
    return true;
}

void ReadingPlaces::keep(const QString &key, const ReadingPlace &place)
{
    m_places.insert(key, {place, QDateTime::currentDateTimeUtc()});
    m_changed.insert(key);
    m_last = key;
    m_lastChanged = true;
    if (m_places.size() <= kMaxBooks)
        return;
    // A call adds at most one place, so removing one makes up for it.
    auto oldest = std::min_element(m_places.begin(), m_places.end(),
                                   [](const Kept &a, const Kept &b) { return a.when < b.when; });
    m_places.erase(oldest);
}

bool ReadingPlaces::last(ReadingPlace *place) const
{
    // A last book without a path counts as none, although `place` has been filled by then.
    return !m_last.isEmpty() && find(m_last, place) && !place->path.isEmpty();
}
