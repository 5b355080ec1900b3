#include "speech/ExceptionFile.h"

#include "base/AppError.h"
#include "text/FileBytes.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

ExceptionFile::ExceptionFile(QString path)
    : m_path(std::move(path)), m_table(std::make_shared<dictionary::ExceptionTable>())
{
}

QString ExceptionFile::dataFolder()
{
    // The generic location is $XDG_DATA_HOME (or ~/.local/share) itself,
    // whatever the application's name.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vilmeru");
}

QString ExceptionFile::standardPath()
{
    return dataFolder() + QStringLiteral("/exc_rus.txt");
}

ExceptionFile::Stamp ExceptionFile::stampOf(const QString &path)
{
    // A save replaces the file (new inode) and a hand edit changes its time
    // or size; nanosecond times catch two saves within one second.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return Stamp{true, qint64(st.st_size), qint64(st.st_ino),
                 qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                 qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

std::shared_ptr<const dictionary::ExceptionTable> ExceptionFile::current()
{
    std::lock_guard lock(m_mutex);
    const Stamp stamp = stampOf(m_path);
    if (m_looked && stamp == m_stamp)
        return m_table;
    if (!stamp.exists) {
        m_table = std::make_shared<dictionary::ExceptionTable>();
    } else {
        try {
            m_table = std::make_shared<dictionary::ExceptionTable>(
                dictionary::ExceptionTable::fromFile(filebytes::read(m_path)));
        } catch (const AppError &) {
            // Unreadable now: keep what the voice knew and look again next time.
            return m_table;
        }
    }
    m_looked = true;
    m_stamp = stamp;
    return m_table;
}

QString ExceptionFile::pronounce(const QString &text, const VoiceToken &voice)
{
    if (!voice.isRussian())
        return text;
    return current()->apply(text, voice.capabilities.phonemes);
}
