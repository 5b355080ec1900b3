// Start-up, the voice list and the speaking rate.

#include "base/AppError.h"
#include "app/TForm1.h"
#include "speech/EngineSet.h"
#include "speech/SpVoice.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

void TForm1::FormCreate()
{
    QList<VoiceToken> voices;
    if (SpVoice1->GetVoices(&voices) && !voices.isEmpty()) {
        {
            // The first item must be applied once, below, not by the list's own signal.
            const QSignalBlocker block(cbVoices);
            for (const VoiceToken &voice : voices) {
                cbVoices->addItem(voice.description, QVariant::fromValue(voice));
                // Engine and voice, by which the settings know it.
                cbVoices->setItemData(cbVoices->count() - 1, voice.key(), Qt::UserRole + 1);
            }
            cbVoices->setCurrentIndex(0);
        }
        cbVoicesChange();
    }
    // Voices that could not be loaded are left out of the list; why is said once.
    if (const auto *engines = dynamic_cast<const EngineSet *>(m_services.engine.get()))
        if (!engines->problems().isEmpty())
            sayStatus(engines->problems().join(QLatin1Char(' ')));
    SentenceStart = 0;
    ScanPos = 1;
}

void TForm1::cbVoicesChange()
{
    const int index = cbVoices->currentIndex();
    if (index < 0 || index >= cbVoices->count())
        throw AppError(QStringLiteral("Индекс списка вне границ (%1)").arg(index));
    const VoiceToken voice = cbVoices->itemData(index).value<VoiceToken>();
    SpVoice1->setVoice(voice);

    static const char *const names[] = {"Name", "Vendor", "Age", "Gender", "Language"};
    QString line;
    for (const char *name : names) {
        QString value;
        if (voice.GetAttribute(QLatin1String(name), &value))
            line += QStringLiteral("| %1: %2").arg(QLatin1String(name), value);
    }
    tbRate->setValue(SpVoice1->Rate());
    lName->setText(line);
    // The listening time is the voice's own.
    if (m_textMeasured)
        UpdateTextStatistics();
}

void TForm1::tbRateChange()
{
    SpVoice1->setRate(tbRate->value());
    if (m_textMeasured)
        UpdateTextStatistics();
}
