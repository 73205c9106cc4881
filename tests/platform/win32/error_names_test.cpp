// The names the platform gives the Win32 errors that file and folder operations fail with, as
// Windows names them, and the errors that errno values become.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "dxerr/dxerr.h"
#include "win32/files.h"

namespace {

// Checks the two steps that turn a failed file operation into a readable name: HresultFromErrno
// maps an errno value to an HRESULT, and DXGetErrorString9W maps an HRESULT to the name of its
// constant. Each step has its own table and a test that makes one call per row. The steps are
// tested apart, so a code that the errno table yields needs its own row in the name table to have
// its name checked.
struct NameCase {
    const char* name;
    // The failure codes have the top bit set and would not fit a signed 32-bit HRESULT in a braced
    // initializer, so they are kept unsigned and cast in the test.
    uint32_t hr;
    const wchar_t* expected;
};

class Win32ErrorNames : public testing::TestWithParam<NameCase> {};

TEST_P(Win32ErrorNames, NamedAsWindowsNamesThem) {
    // Compares the characters; EXPECT_EQ would compare the two pointers.
    EXPECT_STREQ(DXGetErrorString9W(HRESULT(GetParam().hr)), GetParam().expected);
}

// A Win32 error becomes an HRESULT by putting 0x8007 above its 16-bit number: ERROR_DISK_FULL is
// 112, or 0x70, which gives 0x80070070. Some of these values are also COM constants, 0x80070005
// for example being both access denied and E_ACCESSDENIED, so one name has to win. A code without
// a name gives the text "Unknown", not null or an empty string.
INSTANTIATE_TEST_SUITE_P(
    Codes, Win32ErrorNames,
    testing::Values(NameCase{"file_not_found", 0x80070002u, L"ERROR_FILE_NOT_FOUND"},
                    NameCase{"path_not_found", 0x80070003u, L"ERROR_PATH_NOT_FOUND"},
                    NameCase{"too_many_open_files", 0x80070004u, L"ERROR_TOO_MANY_OPEN_FILES"},
                    // The codes with a COM name keep it.
                    NameCase{"access_denied", 0x80070005u, L"E_ACCESSDENIED"},
                    NameCase{"invalid_handle", 0x80070006u, L"E_HANDLE"},
                    NameCase{"not_enough_memory", 0x80070008u, L"ERROR_NOT_ENOUGH_MEMORY"},
                    NameCase{"outofmemory", 0x8007000Eu, L"E_OUTOFMEMORY"},
                    NameCase{"write_protect", 0x80070013u, L"ERROR_WRITE_PROTECT"},
                    NameCase{"bad_command", 0x80070016u, L"ERROR_BAD_COMMAND"},
                    NameCase{"write_fault", 0x8007001Du, L"ERROR_WRITE_FAULT"},
                    NameCase{"read_fault", 0x8007001Eu, L"ERROR_READ_FAULT"},
                    NameCase{"sharing_violation", 0x80070020u, L"ERROR_SHARING_VIOLATION"},
                    NameCase{"handle_disk_full", 0x80070027u, L"ERROR_HANDLE_DISK_FULL"},
                    NameCase{"file_exists", 0x80070050u, L"ERROR_FILE_EXISTS"},
                    NameCase{"invalid_parameter", 0x80070057u, L"E_INVALIDARG"},
                    NameCase{"disk_full", 0x80070070u, L"ERROR_DISK_FULL"},
                    NameCase{"invalid_name", 0x8007007Bu, L"ERROR_INVALID_NAME"},
                    NameCase{"dir_not_empty", 0x80070091u, L"ERROR_DIR_NOT_EMPTY"},
                    NameCase{"already_exists", 0x800700B7u, L"ERROR_ALREADY_EXISTS"},
                    NameCase{"filename_exced_range", 0x800700CEu, L"ERROR_FILENAME_EXCED_RANGE"},
                    NameCase{"directory", 0x8007010Bu, L"ERROR_DIRECTORY"},
                    NameCase{"operation_aborted", 0x800703E3u, L"ERROR_OPERATION_ABORTED"},
                    NameCase{"cancelled", 0x800704C7u, L"ERROR_CANCELLED"},
                    // A bare Win32 code is no HRESULT: 3 is a success code with no name.
                    NameCase{"bare_code", 3u, L"Unknown"},
                    NameCase{"other_win32_code", 0x80070999u, L"Unknown"}),
    [](const testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// The name is spelled out beside the value because the errno macros leave only a number, and the
// test names are made from it.
struct ErrnoCase {
    const char* name;
    int err;
    HRESULT expected;
};

class ErrnoToHresult : public testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoToHresult, TheMatchingWin32Error) {
    // The value goes in as an argument, so the test does not have to set the global errno.
    EXPECT_EQ(HresultFromErrno(GetParam().err), GetParam().expected);
}

// The mapping is not one to one: EACCES and EROFS both become E_ACCESSDENIED, so the errno value
// cannot be recovered from the result. ENOENT becomes the path error, not ERROR_FILE_NOT_FOUND,
// and ENOMEM becomes E_OUTOFMEMORY, not ERROR_NOT_ENOUGH_MEMORY. EIO counts as a write fault
// whatever operation failed, since the function sees just the number. EEXIST gives Win32 error 80,
// or 0x80070050, which the table above names ERROR_FILE_EXISTS.
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrnoToHresult,
    testing::Values(ErrnoCase{"ENOENT", ENOENT, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
                    ErrnoCase{"EACCES", EACCES, E_ACCESSDENIED}, ErrnoCase{"EROFS", EROFS, E_ACCESSDENIED},
                    ErrnoCase{"ENOSPC", ENOSPC, HRESULT_FROM_WIN32(ERROR_DISK_FULL)},
                    ErrnoCase{"ENOMEM", ENOMEM, E_OUTOFMEMORY},
                    // A file that is already there is not a write fault.
                    ErrnoCase{"EEXIST", EEXIST, HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)},
                    ErrnoCase{"EMFILE", EMFILE, HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES)},
                    ErrnoCase{"ETXTBSY", ETXTBSY, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)},
                    ErrnoCase{"EFBIG", EFBIG, HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE)},
                    ErrnoCase{"ENOTEMPTY", ENOTEMPTY, HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY)},
                    ErrnoCase{"EIO", EIO, HRESULT_FROM_WIN32(ERROR_WRITE_FAULT)}),
    [](const testing::TestParamInfo<ErrnoCase>& i) { return std::string(i.param.name); });

} // namespace
