// The window tests need one QApplication for the whole run, on the
// offscreen platform unless the caller chose another.
#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int Argc, char** Argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication App(Argc, Argv);
  ::testing::InitGoogleMock(&Argc, Argv);
  return RUN_ALL_TESTS();
}
