#pragma once
// An output format that is not MP3, for tests of the seam: its own suffix
// and bit rates, parts made by a FakeEncoder, and tags noted rather than
// written.

#include "FakeEncoder.h"

#include "recorder/OutputFormat.h"

struct FakeFormat : recorder::OutputFormat
{
    std::shared_ptr<FakeEncoder> fake = std::make_shared<FakeEncoder>();
    mutable QStringList tagged; // "file title number/total", in the order tagged

    QString name() const override { return QStringLiteral("fake"); }
    QString suffix() const override { return QStringLiteral(".fake"); }
    QString dialogFilter() const override { return QStringLiteral("fake files (*.fake)|*.fake"); }
    QStringList bitrates() const override { return {QStringLiteral("7"), QStringLiteral("9")}; }
    std::shared_ptr<recorder::Mp3Encoder> encoder(const QString &) const override { return fake; }
    bool joinsStretches() const override { return false; }
    bool validate(const QString &, QString *) const override { return true; }
    bool tag(const QString &path, const DocumentInfo &, const recorder::PartTags &part, int number, int total,
             int *seconds, QString *) const override
    {
        tagged << QStringLiteral("%1 %2 %3/%4").arg(path.section(QLatin1Char('/'), -1), part.title).arg(number).arg(total);
        *seconds = 1;
        return true;
    }
};
