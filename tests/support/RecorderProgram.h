#pragma once
// vilmeru-record as built beside the tests, for tests that run it as a user
// does; the test is skipped where lame is not installed.

#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#define VILMERU_FIND_RECORDER(program)                                                  \
    do {                                                                                \
        program = QStringLiteral(VILMERU_BUILD_DIR "/vilmeru-record");                  \
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));               \
        if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())            \
            QSKIP("lame is not installed");                                             \
    } while (false)
