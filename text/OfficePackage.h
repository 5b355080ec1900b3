#pragma once
// Where the parts of an office package are. A Word document's main part is
// whatever its package relationships name, not necessarily
// word/document.xml; an OpenDocument's content is the one its manifest lists.

#include <QByteArray>
#include <QHash>
#include <QString>

class ZipReader;

namespace package {

// The member that a relationship target names, seen from the part source
// ("" for the package itself); empty when it points outside the package.
QString resolveTarget(const QString &source, const QString &target);

// The relationships part of a part: word/document.xml has them in
// word/_rels/document.xml.rels, the package in _rels/.rels.
QString relationshipsOf(const QString &part);

// The target of the first relationship of sourcePart whose type ends with
// typeSuffix ("/officeDocument", "/core-properties"), as a member name.
QString relatedPart(ZipReader &zip, const QString &sourcePart, QStringView typeSuffix);

// The members that sourcePart's relationships point to inside the package,
// by relationship id.
QHash<QString, QString> relationshipTargets(ZipReader &zip, const QString &sourcePart);

// The main part of a WordprocessingML package: from _rels/.rels, else from
// [Content_Types].xml, else word/document.xml. Empty when the archive holds
// none of them.
QString wordMainPart(ZipReader &zip);

// The content part of an OpenDocument: content.xml as the manifest (when
// there is one) spells it. Empty when the archive holds none.
QString odfContentPart(ZipReader &zip);

} // namespace package
