#pragma once
// Which HTML elements make paragraphs and headings and which hold nothing to
// read, and HTML's character references; shared by the HTML reader and the
// XHTML chapters of EPUB books.

#include "text/XmlParagraphReader.h"

#include <QStringList>

const QStringList &htmlBlockElements();
const QStringList &htmlSkippedElements();
// Parts of an SVG drawing that are not its text.
const QStringList &svgSkippedElements();

// A MathML formula's words, from the element the reader stands on: its
// alternative text, else its tokens; the reader ends on its end element.
QString formulaWords(QXmlStreamReader &xml);

// 1 to 6 for h1 to h6 (any case), else 0.
int htmlHeadingLevel(QStringView name);

// The text with its character references ("&amp;", "&#1041;", "&#x44F;")
// turned into their characters; an unknown or unterminated one stays as it is.
QString decodeCharacterReferences(QStringView text);

// Rules for XHTML read with the XML reader. Note references (epub:type
// "noteref") are left out along with the notes themselves.
XmlTextRules xhtmlRules();
