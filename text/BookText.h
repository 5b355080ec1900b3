#pragma once
// The book as the program counts it: every line break is the two characters
// CR LF, in every position, length and count that a person or a caller sees.
// The text view counts a line break as one character; this class is the one
// place that converts between the two. It keeps a copy of the view's text
// that follows the document's changes, so asking for a character or a length
// costs no copy of the book.

#include <QList>
#include <QObject>
#include <QString>

class QTextDocument;

class BookText : public QObject
{
public:
    explicit BookText(QTextDocument *document, QObject *parent = nullptr);

    // Length with line breaks counted as two characters.
    qsizetype length() const;
    // The character at a 0-based position; a line break reads as '\r' then '\n'.
    QChar at(qsizetype position) const;
    // Characters [start, start + count) with line breaks as CR LF.
    QString mid(qsizetype start, qsizetype count) const;
    // The whole text with line breaks as '\n' (the view's own form).
    const QString &plain() const;

    // The view's position of a CR LF position: the CR and the LF of a line
    // break both map to the view's line break, so a range that ends before
    // the CR still ends with its last character.
    qsizetype toDocument(qsizetype position) const;

    // For code that holds a plain string rather than a document.
    static qsizetype crlfLength(QStringView plain);

private:
    void onContentsChange(int from, int removed, int added);
    void refresh() const;
    // Index of the last line break at or before position, or -1.
    qsizetype breakAtOrBefore(qsizetype position) const;

    QTextDocument *m_document;
    mutable QString m_text;
    mutable QList<qsizetype> m_breaks; // view positions of the line breaks
    mutable bool m_dirty = true;
};
