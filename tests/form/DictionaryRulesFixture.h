/*
 * Builds a TForm1 on services that the test holds too, through shared pointers. A test queues
 * dialog answers beforehand, works the form, then reads back what was shown or reported.
 */
#pragma once
// A window with fake speech, scripted file dialogs and recorded message
// boxes, for the dictionary and rules tab tests.

#include "app/Dialogs.h"
#include "app/MessageBoxes.h"
#include "app/TForm1.h"
#include "speech/FakeSpeech.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <memory>

// Answers each dialog with the next queued path ("" cancels) and records how
// the dialog was configured when shown.
class ScriptedDialogs : public FileDialogBackend
{
public:
    // A copy of the settings, since the dialog may change after the call. The values are given by
    // position, so the order of the members matters.
    struct Shown
    {
        QString title, filter, defaultExt;
        int filterIndex = 0;
        TFileDialog::Kind kind;
    };
    QStringList answers;
    QList<Shown> shown;

    QString execute(const TFileDialog &d, QWidget *, int *filterIndex) override
    {
        shown.append({d.Title, d.Filter, d.DefaultExt, d.FilterIndex, d.kind()});
        *filterIndex = d.FilterIndex;
        // With no answers left the dialog counts as cancelled.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

class RecordedMessages : public MessageBoxes
{
public:
    QStringList errors;
    void error(QWidget *, const QString &text) override { errors.append(text); }
    void information(QWidget *, const QString &) override {}
    bool abortOrIgnore(QWidget *, const QString &) override { return false; }
};

struct FormFixture
{
    std::shared_ptr<FakeSpeechEngine> engine = std::make_shared<FakeSpeechEngine>();
    std::shared_ptr<MemoryAudioOutput> sound = std::make_shared<MemoryAudioOutput>();
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<RecordedMessages> messages = std::make_shared<RecordedMessages>();
    std::unique_ptr<TForm1> form;

    FormFixture()
    {
        // The voice is there before the form is built, so its constructor can already find it.
        engine->voices = {VoiceToken{QStringLiteral("ru"), QStringLiteral("Russian"), {}}};
        form = std::make_unique<TForm1>(FormServices{engine, sound, dialogs, messages});
    }
};

// A file that cannot be opened gives the same empty array as an empty one.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held; the folder must exist.
inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
