// The storage component's result codes and modes beside the macros that
// <windows.h> defines for the same things. Every header that uses them is
// included after the macros, so a name of ours that a macro would replace
// stops this file from compiling.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

// The values the Windows SDK documents (winerror.h, objbase.h), written once.
#define S_OK 0x00000000L
#define S_FALSE 0x00000001L
#define E_FAIL 0x80004005L
#define E_INVALIDARG 0x80070057L
#define E_OUTOFMEMORY 0x8007000EL
#define E_NOINTERFACE 0x80004002L
#define REGDB_E_CLASSNOTREG 0x80040154L
#define STG_E_FILENOTFOUND 0x80030002L
#define STG_E_PATHNOTFOUND 0x80030003L
#define STG_E_ACCESSDENIED 0x80030005L
#define STG_E_READFAULT 0x8003001EL
#define STG_E_FILEALREADYEXISTS 0x80030050L
#define STG_E_INVALIDHEADER 0x800300FBL
#define STG_E_INVALIDNAME 0x800300FCL
#define STG_E_DOCFILECORRUPT 0x80030109L
#define STGM_READ 0x00000000L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_SHARE_DENY_WRITE 0x00000020L
// winerror.h's tests, on the 32 bits of an HRESULT.
#define FAILED(hr) (static_cast<std::int32_t>(hr) < 0)
#define SUCCEEDED(hr) (static_cast<std::int32_t>(hr) >= 0)

#include "app/decode_job.h"
#include "container/container_error.h"
#include "storage/chm_reader.h"
#include "storage/contents_reader.h"
#include "storage/its_storage.h"
#include "storage/storage_access.h"
#include "storage/system_data.h"

namespace tarvolin {
namespace {

TEST(WindowsMacrosTest, ResultCodesAreTheDocumentedOnesAndFailOnlyWithTheTopBit) {
  struct Case {
    const char* name;
    HRESULT ours;
    std::uint32_t documented;
    bool failure;
  };
  const Case cases[] = {
      {"S_OK", kOk, S_OK, false},
      {"S_FALSE", kFalse, S_FALSE, false},
      {"E_FAIL", kFail, E_FAIL, true},
      {"E_INVALIDARG", kInvalidArgument, E_INVALIDARG, true},
      {"E_OUTOFMEMORY", kOutOfMemory, E_OUTOFMEMORY, true},
      {"E_NOINTERFACE", kNoInterface, E_NOINTERFACE, true},
      {"REGDB_E_CLASSNOTREG", kClassNotRegistered, REGDB_E_CLASSNOTREG, true},
      {"STG_E_FILENOTFOUND", kFileNotFound, STG_E_FILENOTFOUND, true},
      {"STG_E_PATHNOTFOUND", kPathNotFound, STG_E_PATHNOTFOUND, true},
      {"STG_E_ACCESSDENIED", kAccessDenied, STG_E_ACCESSDENIED, true},
      {"STG_E_READFAULT", kReadFault, STG_E_READFAULT, true},
      {"STG_E_FILEALREADYEXISTS", kFileAlreadyExists, STG_E_FILEALREADYEXISTS, true},
      {"STG_E_INVALIDHEADER", kInvalidHeader, STG_E_INVALIDHEADER, true},
      {"STG_E_INVALIDNAME", kInvalidName, STG_E_INVALIDNAME, true},
      {"STG_E_DOCFILECORRUPT", kFileCorrupt, STG_E_DOCFILECORRUPT, true},
  };
  std::set<HRESULT> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<std::uint32_t>(c.ours), c.documented);
    EXPECT_EQ((static_cast<std::uint32_t>(c.ours) >> 31) != 0, c.failure);
    EXPECT_EQ(Failed(c.ours), c.failure);
    EXPECT_EQ(FAILED(c.ours), c.failure);
    EXPECT_EQ(SUCCEEDED(c.ours), !c.failure);
    EXPECT_TRUE(seen.insert(c.ours).second) << "two codes share one value";
    if (c.failure) {
      EXPECT_EQ(StorageError(c.ours, c.name).ErrorCode(), c.ours);
    }
  }
}

TEST(WindowsMacrosTest, ModesAreTheDocumentedOnes) {
  EXPECT_EQ(kModeRead, STGM_READ);
  EXPECT_EQ(kModeShareExclusive, STGM_SHARE_EXCLUSIVE);
  EXPECT_EQ(kModeShareDenyWrite, STGM_SHARE_DENY_WRITE);
}

}  // namespace
}  // namespace tarvolin
