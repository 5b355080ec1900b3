/*
 * Text helpers for the markup readers: white space is collapsed while a paragraph is gathered,
 * picture descriptions are closed like sentences, and named entities are turned into characters.
 * The builder keeps its state between append() calls, so a paragraph may arrive in pieces cut
 * anywhere.
 */
#include "text/ParagraphBuilder.h"

#include "reader/Sentences.h"

#include <array>
#include <utility>

void ParagraphBuilder::append(QStringView text)
{
    for (const QChar c : text) {
        // The no-break space is kept: it binds initials and numbers that the
        // speech engine should not split.
        if (c.isSpace() && c != QChar(0xA0)) {
            // A space is only owed here and written before the next visible character. Leading and
            // trailing ones thus never reach the text: "  a \n b " gives "a b", also when split
            // over several calls.
            m_pendingSpace = !m_text.isEmpty();
            continue;
        }
        if (m_pendingSpace) {
            m_text += QLatin1Char(' ');
            m_pendingSpace = false;
        }
        m_text += c;
    }
}

QString ParagraphBuilder::take()
{
    // A space still owed belongs to the old paragraph; kept, it would open the next one.
    m_pendingSpace = false;
    return std::exchange(m_text, QString());
}

QString pictureSentence(const QString &words)
{
    QString sentence = words.simplified();
    // The test for empty comes first because back() needs a character.
    if (!sentence.isEmpty() && !sentences::isDelimiter(sentence.back()))
        sentence += QLatin1Char('.');
    return sentence;
}

QString htmlEntity(QStringView name)
{
    static constexpr std::array<std::pair<const char16_t *, char16_t>, 44> kEntities{{
        {u"amp", u'&'},     {u"lt", u'<'},       {u"gt", u'>'},      {u"quot", u'"'},
        {u"apos", u'\''},   {u"nbsp", 0x00A0},   {u"shy", 0x00AD},   {u"laquo", 0x00AB},
        {u"raquo", 0x00BB}, {u"ndash", 0x2013},  {u"mdash", 0x2014}, {u"hellip", 0x2026},
        {u"lsquo", 0x2018}, {u"rsquo", 0x2019},  {u"sbquo", 0x201A}, {u"ldquo", 0x201C},
        {u"rdquo", 0x201D}, {u"bdquo", 0x201E},  {u"copy", 0x00A9},  {u"reg", 0x00AE},
        {u"trade", 0x2122}, {u"deg", 0x00B0},    {u"plusmn", 0x00B1},{u"sect", 0x00A7},
        {u"para", 0x00B6},  {u"middot", 0x00B7}, {u"bull", 0x2022},  {u"numero", 0x2116},
        {u"euro", 0x20AC},  {u"times", 0x00D7},  {u"divide", 0x00F7},{u"minus", 0x2212},
        {u"thinsp", 0x2009},{u"ensp", 0x2002},   {u"emsp", 0x2003},  {u"zwnj", 0x200C},
        {u"zwj", 0x200D},   {u"prime", 0x2032},  {u"Prime", 0x2033}, {u"acute", 0x00B4},
        {u"iexcl", 0x00A1}, {u"iquest", 0x00BF}, {u"cent", 0x00A2},  {u"pound", 0x00A3},
    }};
    // Case counts: "prime" and "Prime" are different characters.
    for (const auto &[entity, ch] : kEntities)
        if (name == QStringView(entity))
            return QString(QChar(ch));
    return {};
}
