/*
 * Puts ё back into words printed with е. load expands a list of stems and endings into a hash from
 * the е spelling to a bit mask of ё positions, and restore looks a word up there and changes just
 * the marked letters. installed loads one shared list on first use.
 */
#include "speech/YoWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void add(QHash<QString, quint64> &words, const QString &word)
{
    // The mask has 64 bits, one for each letter, so a longer word cannot be described; restore has
    // the same limit.
    if (word.size() > 64)
        return;
    QString key = word.toLower();
    quint64 yo = 0;
    for (qsizetype i = 0; i < key.size(); ++i)
        if (key[i] == u'ё') {
            key[i] = u'е';
            // For «шёлк» the key becomes «шелк» and bit 1 is set, giving the mask 2.
            yo |= quint64(1) << i;
        }
    if (yo)
        words.insert(key, yo);
}

} // namespace

bool YoWords::load(const QString &path)
{
    m_words.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    m_words.reserve(lines.size() * 6);
    for (QString line : lines) {
        line = line.trimmed();
        const qsizetype open = line.indexOf(u'(');
        if (open < 0) {
            add(m_words, line);
            continue;
        }
        // «шёлк(|а|ом)» gives the stem «шёлк» and the endings "", «а» and «ом». The empty ending
        // is kept by split and yields the bare stem. Without a closing bracket the endings run to
        // the end of the line.
        const QString stem = line.first(open);
        const qsizetype close = line.indexOf(u')', open);
        for (const QString &ending : line.sliced(open + 1, (close < 0 ? line.size() : close) - open - 1).split(u'|'))
            add(m_words, stem + ending);
    }
    return true;
}

QString YoWords::restore(QStringView word) const
{
    if (m_words.isEmpty() || word.size() > 64 || !word.contains(u'е', Qt::CaseInsensitive))
        return {};
    // Keys hold no ё at all, so a word that already has one is not found and comes back null.
    const auto it = m_words.constFind(word.toString().toLower());
    if (it == m_words.constEnd())
        return {};
    QString out = word.toString();
    for (qsizetype i = 0; i < out.size(); ++i)
        if (*it & (quint64(1) << i))
            out[i] = out[i] == u'Е' ? u'Ё' : u'ё';
    return out;
}

const YoWords &YoWords::installed()
{
    static const YoWords words = [] {
        YoWords w;
        // applicationDirPath() needs the application object, so the first call must come after it
        // is created; the result then stays for the life of the process.
        const QString beside = QDir(QCoreApplication::applicationDirPath())
                                   .absoluteFilePath(QStringLiteral("../share/vilmeru/yo-safe.txt"));
#ifdef VILMERU_YO_LIST
        if (!QFileInfo::exists(beside)) {
            w.load(QStringLiteral(VILMERU_YO_LIST));
            return w;
        }
#endif
        w.load(beside);
        return w;
    }();
    return words;
}
