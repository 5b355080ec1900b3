#pragma once
// Words that are always written with ё, found where a book prints е: the
// "safe" list of the eyo-kernel package (MIT), one stem a line with its
// endings, «шёлк(|а|ом)». A word that may be either (все/всё) is not on it.

#include <QHash>
#include <QString>
#include <QStringView>

class YoWords
{
public:
    // False when the file cannot be read; the list is then empty.
    bool load(const QString &path);
    bool isEmpty() const { return m_words.isEmpty(); }
    qsizetype size() const { return m_words.size(); }

    // The word with its ё restored, keeping its letter case; null when the
    // list does not have it.
    QString restore(QStringView word) const;

    // The list installed with the program, or beside its build; loaded on
    // first use and shared.
    static const YoWords &installed();

private:
    // The word in lower case with е for ё, and where its ё go (bit i: letter i).
    QHash<QString, quint64> m_words;
};
