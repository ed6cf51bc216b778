/*
 * Gives boost error codes a category whose messages are fixed English texts, looked up by Windows
 * error number. message() asks SystemText first and formats the bare number when that has no
 * entry. The texts are built in, so they do not vary with the locale, and win32_category() hands
 * out the one shared instance.
 */
#include "bramble/win32_category.h"

#include <cstdio>
#include <string>

#include "platform/error.h"

namespace bramble {
namespace {

// Returns a string literal, which the caller must not free, or null for a number without an entry.
// Each value may appear once only: a second case with the same number would not compile.
const char* SystemText(int code) {
  // The cast serves the lookup alone; message() prints the int as it came, so an unknown negative
  // code keeps its sign.
  switch (static_cast<DWORD>(code)) {
    // Success has a text too, so code 0 does not come out as an unknown error.
    case ERROR_SUCCESS:
      return "The operation completed successfully";
    case ERROR_INVALID_FUNCTION:
      return "Incorrect function";
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified";
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified";
    case ERROR_ACCESS_DENIED:
      return "Access is denied";
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "Not enough memory resources are available to process this command";
    case ERROR_INVALID_DATA:
      return "The data is invalid";
    case ERROR_OUTOFMEMORY:
      return "Not enough memory resources are available to complete this operation";
    case ERROR_NO_MORE_FILES:
      return "There are no more files";
    case ERROR_WRITE_FAULT:
      return "The system cannot write to the specified device";
    case ERROR_READ_FAULT:
      return "The system cannot read from the specified device";
    case ERROR_GEN_FAILURE:
      return "A device attached to the system is not functioning";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process";
    case ERROR_HANDLE_EOF:
      return "Reached the end of the file";
    case ERROR_NOT_SUPPORTED:
      return "The request is not supported";
    case ERROR_FILE_EXISTS:
      return "The file exists";
    case ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect";
    case ERROR_BROKEN_PIPE:
      return "The pipe has been ended";
    case ERROR_INSUFFICIENT_BUFFER:
      return "The data area passed to a system call is too small";
    case ERROR_INVALID_NAME:
      return "The filename, directory name, or volume label syntax is incorrect";
    case ERROR_MOD_NOT_FOUND:
      return "The specified module could not be found";
    case ERROR_PROC_NOT_FOUND:
      return "The specified procedure could not be found";
    case ERROR_BAD_PATHNAME:
      return "The specified path is invalid";
    case ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists";
    case ERROR_BAD_EXE_FORMAT:
      // "%1" is the system's placeholder for a file name. It stays unfilled because only the
      // number is known here, and the text must not be used as a printf format.
      return "%1 is not a valid Win32 application";
    case ERROR_MORE_DATA:
      return "More data is available";
    case ERROR_NO_MORE_ITEMS:
      return "No more data is available";
    case ERROR_DIRECTORY:
      return "The directory name is invalid";
    case ERROR_INVALID_FLAGS:
      return "Invalid flags";
    case ERROR_BADDB:
      return "The configuration registry database is corrupt";
    case ERROR_BADKEY:
      return "The configuration registry key is invalid";
    case ERROR_CANTOPEN:
      return "The configuration registry key could not be opened";
    case ERROR_CANTREAD:
      return "The configuration registry key could not be read";
    case ERROR_CANTWRITE:
      return "The configuration registry key could not be written";
    case ERROR_KEY_DELETED:
      return "Illegal operation attempted on a registry key that has been marked for deletion";
    case ERROR_NO_UNICODE_TRANSLATION:
      return "No mapping for the Unicode character exists in the target multi-byte code page";
    case ERROR_NO_ASSOCIATION:
      return "No application is associated with the specified file for this operation";
    case ERROR_CANCELLED:
      return "The operation was canceled by the user";
    case ERROR_TIMEOUT:
      return "This operation returned because the timeout period expired";
    case ERROR_UNKNOWN_PORT:
      return "The specified port is unknown";
    case ERROR_UNKNOWN_PRINTER_DRIVER:
      return "The printer driver is unknown";
    case ERROR_INVALID_PRINTER_NAME:
      return "The printer name is invalid";
    case ERROR_PRINTER_ALREADY_EXISTS:
      return "The printer already exists";
    case ERROR_INVALID_PRINTER_COMMAND:
      return "The printer command is invalid";
  }
  // Null rather than a general text lets message() put the number into its answer.
  return nullptr;
}

// Holds no state of its own, so one const instance can serve all threads.
class win32_error_category final : public boost::system::error_category {
 public:
  // Boost prints this before the number when a code is streamed, as in "win32:5".
  const char* name() const noexcept override { return "win32"; }
  std::string message(int code) const override {
    if (const char* text = SystemText(code)) return text;
    // The longest case, "Unknown error (-2147483648)", takes 27 characters and the terminator, so
    // nothing is cut.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "Unknown error (%d)", code);
    return buffer;
  }
};

}  // namespace

const boost::system::error_category& win32_category() noexcept {
  // Built on the first call, which is thread-safe and also works from other static initialisers.
  // There must be just one instance, because boost tells categories without an id apart by
  // address; codes made with a second one would compare unequal.
  static const win32_error_category category;
  return category;
}

}  // namespace bramble
