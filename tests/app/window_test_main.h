#pragma once
// The start of a program of window tests: the desktop process prepared as
// the program prepares it, then the tests of the class.
#include <QApplication>
#include <QtTest>

#include "app/halvern_app.h"

#define QUORVAN_WINDOW_TEST_MAIN(TestClass) \
  int main(int argc, char** argv) {         \
    quorvan::PrepareDesktopProcess();       \
    QApplication app(argc, argv);           \
    TestClass test;                         \
    return QTest::qExec(&test, argc, argv); \
  }
