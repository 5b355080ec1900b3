/*
 * Loads a rule list from disk into strings and saves one back, handling whole files in memory as
 * bytes and passing QFile's own message on in AppError when opening, reading or writing fails.
 */
#include "rules/RuleFile.h"

#include "app/AppError.h"
#include "text/Cp1251.h"
#include "text/TextCodec.h"

#include <QFile>

namespace rules {

QStringList readRuleFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(file.errorString());
    // An empty or short array alone does not show a failed read, so the file's error state is
    // checked before the bytes are used.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(file.errorString());

    QByteArrayView content(bytes);
    if (const qsizetype nul = content.indexOf('\0'); nul >= 0)
        content = content.first(nul);
    // UTF-16 cannot get past the NUL rule, so only UTF-8 competes with cp1251.
    const textcodec::Encoding encoding = textcodec::detect(content);
    const bool utf8 = encoding == textcodec::Encoding::Utf8 || encoding == textcodec::Encoding::Utf8Bom;
    // The mark's three bytes are dropped, or they would become the first character of the first
    // rule's search text and keep it from matching.
    if (encoding == textcodec::Encoding::Utf8Bom)
        content = content.sliced(3);

    QStringList lines;
    for (const QByteArray &line : textcodec::splitListLines(content))
        lines.append(utf8 ? QString::fromUtf8(line) : cp1251::decode(line));
    return lines;
}

void writeRuleFile(const QString &path, const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += u"\r\n";
    }
    bool lossless = true;
    // The whole text is encoded at once, so a single character outside cp1251 turns the entire
    // file to UTF-8 and the two encodings are never mixed.
    QByteArray bytes = cp1251::encode(text, &lossless);
    if (!lossless)
        bytes = text.toUtf8();

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(file.errorString());
    if (file.write(bytes) != bytes.size())
        throw AppError(file.errorString());
    // QFile buffers its writes, so an error such as a full disk may only appear when closing
    // flushes them.
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw AppError(file.errorString());
}

} // namespace rules
