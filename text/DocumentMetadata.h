#pragma once
// Reading the details a document keeps about itself, format by format. The
// texts come back as found; completedInfo tidies them.

#include "text/DocumentInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

class ZipReader;

namespace metadata {

// The first run of four or more digits cut to four ("D:20030101..." and
// "около 1833 г." alike), or empty.
QString yearOf(QStringView date);

// An EPUB package document. *coverMember receives the archive member of the
// cover picture (relative to opfPath's folder), empty when there is none.
DocumentInfo opfInfo(const QByteArray &opf, const QString &opfPath, QString *coverMember);

// A FictionBook: the title-info, and the cover picture's binary.
DocumentInfo fb2Info(const QByteArray &xml);

// The core properties of a Word document (docProps/core.xml or wherever the
// package's relationship puts them).
DocumentInfo ooxmlInfo(ZipReader &zip);

// The meta.xml of an OpenDocument.
DocumentInfo odfInfo(ZipReader &zip);

// An HTML page's <title> and <meta name="author">.
DocumentInfo htmlInfo(QStringView html);

// The bytes of the member of the archive at path, unless it is larger than a
// cover may be.
QByteArray coverBytes(const QString &path, const QString &member);

} // namespace metadata
