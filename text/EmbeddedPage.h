#pragma once
// A page that a document carries inside it to show in its place (a Word
// document's alternative-format chunk): HTML, MHT (a web page archived as
// MIME parts) or plain text.

#include "text/DocumentReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The paragraphs of the page named name (its extension tells the kind);
// none for a kind that is not read.
QList<Paragraph> embeddedPageParagraphs(const QString &name, const QByteArray &bytes);

// The HTML page of an MHT archive, as bytes that name their character set;
// empty when it holds none.
QByteArray mhtPage(const QByteArray &mht);
