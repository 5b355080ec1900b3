#include "rules/RuleFile.h"

#include "text/Cp1251.h"
#include "text/FileBytes.h"
#include "text/TextCodec.h"


namespace rules {

QStringList readRuleFile(const QString &path)
{
    const QByteArray bytes = filebytes::read(path);

    QByteArrayView content(bytes);
    if (const qsizetype nul = content.indexOf('\0'); nul >= 0)
        content = content.first(nul);
    // UTF-16 cannot get past the NUL rule, so only UTF-8 competes with cp1251.
    const textcodec::Encoding encoding = textcodec::detect(content);
    const bool utf8 = encoding == textcodec::Encoding::Utf8 || encoding == textcodec::Encoding::Utf8Bom;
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
    QByteArray bytes = cp1251::encode(text, &lossless);
    if (!lossless)
        bytes = text.toUtf8();
    filebytes::write(path, bytes);
}

} // namespace rules
