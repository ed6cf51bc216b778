/*
 * Checks that exceptions thrown through BOOST_THROW_EXCEPTION reach the handlers meant for them
 * and keep their type and place of throwing. One helper throws each type and reports which base
 * classes catch it. Another test carries an exception to a second thread, and the last compares
 * system error texts with those for their codes.
 */
#include "bramble/exception.h"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>
#include <boost/exception_ptr.hpp>
#include <string>
#include <thread>

#include "bramble/win32_category.h"
#include "platform/error.h"

namespace {

// Throws E through the library's throw pattern and reports which handlers took it.
template <class E>
std::pair<bool, bool> CaughtBy() {
  bool asBramble = false;
  bool asBoost = false;
  try {
    BOOST_THROW_EXCEPTION(E());
  } catch (const bramble::exception&) {
    asBramble = true;
  } catch (...) {
  }
  // Thrown a second time, because the first matching handler ends the search and one throw cannot
  // show both bases.
  try {
    BOOST_THROW_EXCEPTION(E());
  } catch (const boost::exception&) {
    asBoost = true;
  } catch (...) {
  }
  return {asBramble, asBoost};
}

// Gives the system error a default constructor, which CaughtBy needs for E().
struct Win32Error : bramble::system_error {
  Win32Error() : bramble::system_error(ERROR_ACCESS_DENIED, bramble::win32_category()) {}
};

TEST(BrambleException, HandlersCatchAtTheLevelTheyAskFor) {
  EXPECT_EQ(CaughtBy<bramble::sync_queue_disabled>(), std::make_pair(true, true));
  EXPECT_EQ(CaughtBy<bramble::defective_config>(), std::make_pair(true, true));
  EXPECT_EQ(CaughtBy<bramble::fatal_error>(), std::make_pair(true, true));
  EXPECT_EQ(CaughtBy<bramble::domain_error>(), std::make_pair(true, true));
  // A system error stands apart from the hierarchy but still carries boost's information.
  EXPECT_EQ(CaughtBy<Win32Error>(), std::make_pair(false, true));

  try {
    BOOST_THROW_EXCEPTION(bramble::fatal_error());
  } catch (const bramble::runtime_error& e) {
    // Compared with a plain std::exception because that text depends on the standard library.
    EXPECT_STREQ(e.what(), std::exception().what()) << "no class carries a message of its own";
  }
}

TEST(BrambleException, RethrownOnAnotherThreadWithTypeAndPlace) {
  boost::exception_ptr captured;
  int throwLine = 0;
  try {
    // Must stay directly above the throw, whose line it computes.
    throwLine = __LINE__ + 1;
    BOOST_THROW_EXCEPTION(bramble::defective_config());
  } catch (...) {
    // The throw macro makes the exception clonable, so the captured one keeps its type and
    // recorded place.
    captured = boost::current_exception();
  }
  ASSERT_TRUE(captured);

  bool caught = false;
  std::string function, file;
  int line = -1;
  // An exception leaving a thread's function would terminate the program, so all are caught here.
  // The results go into locals that are read after join().
  std::thread other([&] {
    try {
      boost::rethrow_exception(captured);
    } catch (const bramble::defective_config& e) {
      caught = true;
      function = *boost::get_error_info<boost::throw_function>(e);
      file = *boost::get_error_info<boost::throw_file>(e);
      line = *boost::get_error_info<boost::throw_line>(e);
    } catch (...) {
    }
  });
  other.join();
  EXPECT_TRUE(caught);
  EXPECT_NE(function.find("RethrownOnAnotherThreadWithTypeAndPlace"), std::string::npos) << function;
  EXPECT_NE(file.find("exception_test.cpp"), std::string::npos) << file;
  EXPECT_EQ(line, throwLine);
}

TEST(BrambleException, SystemErrorTextIsTheSystemsTextForTheCode) {
  EXPECT_STREQ(Win32Error().what(), "Access is denied");
  EXPECT_EQ(Win32Error().code().value(), 5);
  EXPECT_STREQ(bramble::system_error(ERROR_FILE_NOT_FOUND, bramble::win32_category()).what(),
               "The system cannot find the file specified");
  // A code without a text of its own still yields a message, with the number in it.
  EXPECT_STREQ(bramble::system_error(99999, bramble::win32_category()).what(), "Unknown error (99999)");
}

}  // namespace
