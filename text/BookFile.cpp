#include "text/BookFile.h"

#include "text/FileBytes.h"
#include "text/TextCodec.h"

namespace bookfile {

QString load(const QString &path)
{
    return textcodec::decodeBook(filebytes::read(path));
}

void save(const QString &path, QStringView text)
{
    filebytes::write(path, textcodec::encodeBook(text));
}

} // namespace bookfile
