#pragma once
// A window built on fakes: a scripted speech engine, an in-memory sound
// output, an encoder that keeps the PCM it is given, file dialogs answered from a queue and message boxes that record
// what they were asked to show. Tests drive it through its controls.

#include "app/TForm1.h"
#include "support/FakeEncoder.h"
#include "support/FakeSpeech.h"
#include "support/MemoryVoiceDictionary.h"

#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class FakeFileDialogs : public FileDialogBackend
{
public:
    struct Shown
    {
        TFileDialog::Kind kind;
        QString filter;
        int filterIndex;
        QString title;
        QString defaultExt;
        QString fileName;
    };

    QQueue<QString> answers; // empty string: the user cancels
    QList<Shown> shown;
    std::function<void()> onExecute; // runs as the dialog is shown

    QString execute(const TFileDialog &d, QWidget *, int *filterIndex) override
    {
        shown.append({d.kind(), d.Filter, d.FilterIndex, d.Title, d.DefaultExt, d.FileName});
        if (onExecute)
            onExecute();
        *filterIndex = d.FilterIndex;
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
};

class FakeMessageBoxes : public MessageBoxes
{
public:
    QStringList errors;
    QStringList informations;
    QStringList failures;
    bool abortOnFailure = true;
    QStringList questions;
    QQueue<bool> yesNoAnswers; // none left: "Нет"
    std::function<void(const QString &)> onInformation; // runs when a message is shown

    void error(QWidget *, const QString &text) override { errors << text; }
    void information(QWidget *, const QString &text) override
    {
        informations << text;
        if (onInformation)
            onInformation(text);
    }
    bool abortOrIgnore(QWidget *, const QString &text) override
    {
        failures << text;
        return abortOnFailure;
    }
    bool yesNo(QWidget *, const QString &text) override
    {
        questions << text;
        return !yesNoAnswers.isEmpty() && yesNoAnswers.dequeue();
    }
};

struct FormFixture
{
    std::shared_ptr<FakeSpeechEngine> engine = std::make_shared<FakeSpeechEngine>();
    std::shared_ptr<MemoryAudioOutput> sound = std::make_shared<MemoryAudioOutput>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeMessageBoxes> messages = std::make_shared<FakeMessageBoxes>();
    // The voice's data folder ($XDG_DATA_HOME) of a window under test is a
    // fresh one, never the user's.
    std::shared_ptr<QTemporaryDir> dataHome = [] {
        auto dir = std::make_shared<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir->path()));
        return dir;
    }();
    // The places in books and the settings are kept in fresh folders too.
    std::shared_ptr<QTemporaryDir> stateHome = [] {
        auto dir = std::make_shared<QTemporaryDir>();
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path() + QStringLiteral("/config")));
        return dir;
    }();
    // An ExceptionFile here reads the voice's file in dataHome.
    std::shared_ptr<VoiceDictionary> dictionary = std::make_shared<MemoryVoiceDictionary>();
    std::shared_ptr<FakeEncoderProvider> encoders = std::make_shared<FakeEncoderProvider>();
    std::unique_ptr<TForm1> form;

    // voices: set engine->voices before calling when the test needs some.
    TForm1 &make()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome->path()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(stateHome->path() + QStringLiteral("/config")));
        FormServices s;
        s.engine = engine;
        s.soundOutput = sound;
        s.dialogs = dialogs;
        s.messages = messages;
        s.dictionary = dictionary;
        s.encoders = encoders;
        form = std::make_unique<TForm1>(s);
        return *form;
    }

    template<typename T>
    T *control(const char *name) const
    {
        return form->findChild<T *>(QLatin1String(name));
    }
};
