#include "text/DocumentFilters.h"
#include "text/ParagraphFilter.h"
#include "text/TextCodec.h"

#include <QFile>

using namespace filter_result;

namespace {

constexpr qint64 kMaxTextBytes = qint64(128) << 20;

// A text file extracts as it opens: decoded the same way, one line of the
// file per line of the window, blank lines kept.
class PlainTextFilter : public ParagraphFilter
{
public:
    explicit PlainTextFilter(QString path) : m_path(std::move(path))
    {
        m_keepBlankParagraphs = true;
    }

protected:
    FilterResult open() override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextBytes)
            return FILTER_E_ACCESS;
        m_text = textcodec::decodeBook(file.readAll());
        // A final line break ends the last line; it does not start another.
        if (m_text.endsWith(QLatin1Char('\n')))
            m_text.chop(1);
        m_done = m_text.isEmpty();
        return S_OK;
    }

    FilterResult nextParagraph(QString *text) override
    {
        if (m_done)
            return FILTER_E_END_OF_CHUNKS;
        const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_position);
        const qsizetype stop = end < 0 ? m_text.size() : end;
        *text = m_text.sliced(m_position, stop - m_position);
        m_position = stop + 1;
        m_done = end < 0;
        return S_OK;
    }

private:
    QString m_path;
    QString m_text;
    qsizetype m_position = 0;
    bool m_done = false;
};

class ProtectedDocumentFilter : public ParagraphFilter
{
protected:
    FilterResult open() override { return S_OK; }
    FilterResult nextParagraph(QString *) override { return FILTER_E_PASSWORD; }
};

} // namespace

std::unique_ptr<DocumentFilter> makePlainTextFilter(const QString &path)
{
    return std::make_unique<PlainTextFilter>(path);
}

std::unique_ptr<DocumentFilter> makeProtectedDocumentFilter()
{
    return std::make_unique<ProtectedDocumentFilter>();
}
