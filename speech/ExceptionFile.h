#pragma once
// The Russian voices' exception dictionary, exc_rus.txt in the program's
// voice data folder ($XDG_DATA_HOME/vilmeru, by default
// ~/.local/share/vilmeru). The file is looked at before every utterance and
// read again whenever it changed on disk, so a dictionary saved from the
// window, or edited by hand, is heard in the next sentence. A missing file is
// an empty dictionary; a file that cannot be read leaves the previous
// dictionary in force; a damaged line is skipped.

#include "speech/ExceptionTable.h"
#include "speech/VoiceDictionary.h"

#include <memory>
#include <mutex>

class ExceptionFile : public VoiceDictionary
{
public:
    explicit ExceptionFile(QString path = standardPath());

    static QString dataFolder();
    static QString standardPath();

    QString path() const { return m_path; }
    QString pronounce(const QString &text, const VoiceToken &voice) override;

    // The dictionary in force after looking at the file.
    std::shared_ptr<const dictionary::ExceptionTable> current();

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = -1;
        qint64 inode = -1;
        qint64 modifiedNs = -1;
        qint64 changedNs = -1;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);

    const QString m_path;
    std::mutex m_mutex;
    bool m_looked = false;
    Stamp m_stamp;
    std::shared_ptr<const dictionary::ExceptionTable> m_table;
};
