#pragma once
// Which HTML elements make paragraphs and which hold nothing to read; shared
// by the HTML filter and the XHTML chapters of EPUB books.

#include "text/XmlParagraphReader.h"

#include <QStringList>

const QStringList &htmlBlockElements();
const QStringList &htmlSkippedElements();

// Rules for XHTML read with the XML reader. Note references (epub:type
// "noteref") are left out along with the notes themselves.
XmlTextRules xhtmlRules();
