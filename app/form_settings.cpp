// What the program keeps between runs: the voice and its rate, the part
// length and bit rate of recordings, the text sizes and the folders the
// dialogs last showed. The file is $XDG_CONFIG_HOME/vilmeru/vilmeru.conf;
// a damaged or unreadable one is ignored and the defaults stand.

#include "app/TForm1.h"
#include "base/KeptFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryFile>

#include <optional>

namespace {

QString settingsFile()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/vilmeru/vilmeru.conf");
}

constexpr qint64 kMaxSettingsBytes = 64 * 1024;

// The settings file as kept, in a private copy QSettings reads and writes:
// QSettings itself would open a FIFO put at the name and wait for ever, read
// a link to a device without end, and write through a link.
class SettingsCopy
{
public:
    SettingsCopy() : m_copy(QDir::tempPath() + QStringLiteral("/vilmeru-settings-XXXXXX.conf"))
    {
        const std::optional<QByteArray> kept = keptfile::read(settingsFile(), kMaxSettingsBytes);
        m_valid = m_copy.open() && (!kept || m_copy.write(*kept) == kept->size()) && m_copy.flush();
        m_copy.close();
    }
    bool valid() const { return m_valid; }
    QString path() const { return m_copy.fileName(); }
    // The copy put in place of the settings file.
    void keep()
    {
        QFile copy(path());
        if (copy.size() <= kMaxSettingsBytes && copy.open(QIODevice::ReadOnly))
            keptfile::replace(settingsFile(), copy.readAll());
    }

private:
    QTemporaryFile m_copy;
    bool m_valid = false;
};

// A number as kept, or no value for anything else.
std::optional<int> number(const QSettings &s, const QString &key)
{
    bool ok = false;
    const int value = s.value(key).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

void TForm1::loadSettings()
{
    const SettingsCopy copy;
    if (!copy.valid())
        return;
    const QSettings s(copy.path(), QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return;
    // The voice is kept as engine and name; an older file has the name alone,
    // which was always espeak-ng's.
    const QString kept = s.value(u"voice"_qs).toString();
    int voice = cbVoices->findData(kept, Qt::UserRole + 1);
    if (voice < 0 && !kept.contains(u':'))
        voice = cbVoices->findData(u"eSpeak NG:"_qs + kept, Qt::UserRole + 1);
    if (voice >= 0 && voice != cbVoices->currentIndex())
        cbVoices->setCurrentIndex(voice);
    if (const auto rate = number(s, u"rate"_qs))
        tbRate->setValue(*rate);
    if (const auto minutes = number(s, u"partMinutes"_qs))
        Edit2->setValue(*minutes);
    const int bitrate = ComboBoxFF->findText(s.value(u"bitrate"_qs).toString());
    if (bitrate >= 0)
        ComboBoxFF->setCurrentIndex(bitrate);
    if (const auto perChapter = number(s, u"partPerChapter"_qs))
        CheckBoxChapters->setChecked(*perChapter != 0);
    if (const auto asReader = number(s, u"readAsReader"_qs))
        CheckBoxReader->setChecked(*asReader != 0);
    // One size for the whole window; a file of an older version kept the
    // book view's.
    if (const auto steps = number(s, u"textSize"_qs))
        zoom(*steps);
    else if (const auto bookSteps = number(s, u"bookTextSize"_qs))
        zoom(*bookSteps);
    for (auto [dialog, key] : {std::pair<TFileDialog *, QString>{&OpenDialog1, u"openFolder"_qs},
                               std::pair<TFileDialog *, QString>{&SaveDialog1, u"saveFolder"_qs}}) {
        const QString folder = s.value(key).toString();
        if (!folder.isEmpty() && QDir(folder).exists())
            dialog->InitialDir = folder;
    }
}

void TForm1::saveSettings()
{
    SettingsCopy copy;
    if (!copy.valid())
        return;
    const QString path = copy.path();
    // A damaged file is written anew rather than kept.
    if (QSettings(path, QSettings::IniFormat).status() == QSettings::FormatError)
        QFile::remove(path);
    QSettings s(path, QSettings::IniFormat);
    if (cbVoices->currentIndex() >= 0)
        s.setValue(u"voice"_qs, cbVoices->currentData(Qt::UserRole + 1));
    s.setValue(u"rate"_qs, tbRate->value());
    s.setValue(u"partMinutes"_qs, Edit2->value());
    s.setValue(u"bitrate"_qs, ComboBoxFF->currentText());
    s.setValue(u"partPerChapter"_qs, CheckBoxChapters->isChecked() ? 1 : 0);
    s.setValue(u"readAsReader"_qs, CheckBoxReader->isChecked() ? 1 : 0);
    s.setValue(u"textSize"_qs, m_zoomSteps);
    s.remove(u"bookTextSize"_qs);
    s.remove(u"wordsTextSize"_qs);
    s.setValue(u"openFolder"_qs, OpenDialog1.InitialDir);
    s.setValue(u"saveFolder"_qs, SaveDialog1.InitialDir);
    s.sync();
    // The format error of the damaged file read first stays told here.
    if (s.status() != QSettings::AccessError)
        copy.keep();
}
