#pragma once

// The application object of one test: QApplication for a program with widgets, QCoreApplication
// (or QGuiApplication) for one without. Qt keeps a reference to the argument count, which this
// holds for the application's life. Header-only: the test links the Qt module it names.
namespace platform_testing {

template <class Application>
struct TestApplication {
  int argc = 1;
  char name[10] = "suitetest";
  char* argv[2] = {name, nullptr};
  Application app{argc, argv};
};

}  // namespace platform_testing
