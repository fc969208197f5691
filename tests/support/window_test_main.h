#pragma once
// The window tests' main: the application is prepared exactly as the program prepares it (Korean Qt
// texts, style, fonts), then the test object runs as QTEST_MAIN would run it.

#include "desktop.h"

#include <QApplication>
#include <QTest>

#define QUIBRANT_WINDOW_TEST_MAIN(TestObject)                                                                          \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        ui::PrepareApplication(app);                                                                                   \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
