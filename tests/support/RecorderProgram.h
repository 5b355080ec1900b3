#pragma once
// vilmeru-record as built beside the tests, for tests that run it as a user
// does; the test is skipped where lame is not installed.

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// These tests are about recording, not about a voice: they record with
// espeak-ng's Russian voice, many times faster than a natural voice, unless
// they ask for another.
inline QStringList espeakUnlessAsked(QStringList arguments)
{
    if (!arguments.contains(QStringLiteral("-v")) && !arguments.contains(QStringLiteral("--worker")))
        return QStringList{QStringLiteral("-v"), QStringLiteral("Russian")} + arguments;
    return arguments;
}

#define VILMERU_FIND_RECORDER(program)                                                  \
    do {                                                                                \
        program = QStringLiteral(VILMERU_BUILD_DIR "/vilmeru-record");                  \
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));               \
        if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())            \
            QSKIP("lame is not installed");                                             \
    } while (false)
