/*
 * Tells plain-text books from other files by the MIME type Qt gives the path, and chains filebytes
 * with textcodec to load and save them; errors thrown by either pass through to the caller.
 */
#include "text/BookFile.h"

#include "text/DocumentFormats.h"
#include "text/FileBytes.h"
#include "text/TextCodec.h"

#include <QMimeDatabase>

namespace bookfile {

bool isPlainText(const QString &path)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    for (const DocumentFormat &format : documentFormats())
        if (format.plainText && format.mimeTypes.contains(type))
            return true;
    return false;
}

QString load(const QString &path)
{
    return textcodec::decodeBook(filebytes::read(path));
}

void save(const QString &path, QStringView text)
{
    filebytes::write(path, textcodec::encodeBook(text));
}

} // namespace bookfile
