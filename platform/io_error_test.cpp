/*
 * Checks how error numbers map to error kinds, and the two texts an IoError gives for each of its
 * sources. Those sources are the system, a kind alone, a kind with a fixed message, and a custom
 * text. The first test runs a table of numbers through error_kind_of_errno and error_kind_name.
 * The second compares detailed() and short_form() against exact strings.
 */
#include "platform/io_error.hpp"

#include <cerrno>
#include <suite/suite.hpp>

namespace io_error {
using namespace suite;
namespace {

SUITE_TEST(maps_every_listed_error_number_to_its_kind) {
  struct Case {
    int number;
    std::string_view kind;
  };
  // Some kinds appear for two numbers, and numbers absent from the mapping, 0 and 9999 among them,
  // must come out as Uncategorized.
  const Case cases[] = {
      {1, "PermissionDenied"},   {13, "PermissionDenied"},
      {2, "NotFound"},           {4, "Interrupted"},
      {7, "ArgumentListTooLong"}, {11, "WouldBlock"},
      {12, "OutOfMemory"},       {16, "ResourceBusy"},
      {17, "AlreadyExists"},     {18, "CrossesDevices"},
      {20, "NotADirectory"},     {21, "IsADirectory"},
      {22, "InvalidInput"},      {26, "ExecutableFileBusy"},
      {27, "FileTooLarge"},      {28, "StorageFull"},
      {29, "NotSeekable"},       {30, "ReadOnlyFilesystem"},
      {31, "TooManyLinks"},      {32, "BrokenPipe"},
      {35, "Deadlock"},          {36, "InvalidFilename"},
      {38, "Unsupported"},       {95, "Unsupported"},
      {39, "DirectoryNotEmpty"}, {40, "FilesystemLoop"},
      {98, "AddrInUse"},         {99, "AddrNotAvailable"},
      {100, "NetworkDown"},      {101, "NetworkUnreachable"},
      {103, "ConnectionAborted"}, {104, "ConnectionReset"},
      {107, "NotConnected"},     {110, "TimedOut"},
      {111, "ConnectionRefused"}, {113, "HostUnreachable"},
      {115, "InProgress"},       {116, "StaleNetworkFileHandle"},
      {122, "QuotaExceeded"},    {3, "Uncategorized"},
      {5, "Uncategorized"},      {9, "Uncategorized"},
      {0, "Uncategorized"},      {9999, "Uncategorized"},
  };
  for (const Case& c : cases) {
    const std::string_view kind = error_kind_name(error_kind_of_errno(c.number));
    // The message names the number and both kind names, so a failing row stands out among the
    // many.
    SUITE_CHECK(kind == c.kind, "errno ", c.number, " is ", kind, ", expected ", c.kind);
  }
}

SUITE_TEST(shows_each_source_in_its_detailed_and_short_form) {
  const IoError pipe = IoError::from_os(EPIPE);
  SUITE_CHECK_EQ(pipe.detailed(),
                 R"(Os { code: 32, kind: BrokenPipe, message: "Broken pipe" })");
  SUITE_CHECK_EQ(pipe.short_form(), "Broken pipe (os error 32)");

  const IoError full = IoError::from_os(ENOSPC);
  SUITE_CHECK_EQ(full.short_form(), "No space left on device (os error 28)");

  // A number the system has no text for still gives an Os error, with kind Uncategorized and a
  // message that holds the number.
  const IoError unknown = IoError::from_os(4242);
  SUITE_CHECK_EQ(unknown.detailed(),
                 R"(Os { code: 4242, kind: Uncategorized, message: "Unknown error 4242" })");

  SUITE_CHECK_EQ(write_zero_error().detailed(),
                 R"(Error { kind: WriteZero, message: "failed to write whole buffer" })");
  SUITE_CHECK_EQ(write_zero_error().short_form(), "failed to write whole buffer");

  // An error built from a kind alone carries no message, so its detailed form is only the kind's
  // name.
  SUITE_CHECK_EQ(IoError::from_kind(ErrorKind::InvalidData).detailed(), "Kind(InvalidData)");

  const IoError wrapped = IoError::custom(ErrorKind::InvalidData, "stack is empty");
  SUITE_CHECK_EQ(wrapped.detailed(),
                 R"(Custom { kind: InvalidData, error: "stack is empty" })");
  // The short form of a custom error is its text alone, with neither kind nor number.
  SUITE_CHECK_EQ(wrapped.short_form(), "stack is empty");
}

}  // namespace
}  // namespace io_error
