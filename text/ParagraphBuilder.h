#pragma once
// Gathers the text of one paragraph from markup: runs of white space become
// one space, as a browser shows them, and the paragraph is trimmed.

#include <QString>
#include <QStringView>

class ParagraphBuilder
{
public:
    void append(QStringView text);
    void appendSpace() { m_pendingSpace = !m_text.isEmpty(); }
    bool isEmpty() const { return m_text.isEmpty(); }
    // The paragraph so far; the builder starts a new one.
    QString take();

private:
    QString m_text;
    bool m_pendingSpace = false;
};

// A picture's alternative text as a sentence of its own: simplified and
// ended with a full stop unless it ends a sentence already. Empty when it
// says nothing.
QString pictureSentence(const QString &words);

// Pictures' words kept for a document that may prove to have no other text;
// a picture book gives a great many, each short.
constexpr qsizetype kMaxPictureWords = 10000;

// The characters of an HTML named entity ("nbsp", "mdash"), or empty when the
// name is not one that books use.
QString htmlEntity(QStringView name);
