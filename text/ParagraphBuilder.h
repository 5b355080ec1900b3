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

// The characters of an HTML named entity ("nbsp", "mdash"), or empty when the
// name is not one that books use.
QString htmlEntity(QStringView name);
