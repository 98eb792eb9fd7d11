// The storage component's result codes and modes beside the macros that
// <windows.h> defines for the same things. Every header that uses them is
// included after the macros, so a name of ours that a macro would replace
// stops this file from compiling; the values must be the same as Windows'.

#include <gtest/gtest.h>

#include <cstdint>

// As the Windows SDK headers define them (winerror.h, objbase.h).
#define HRESULT_FROM_SDK(x) static_cast<std::int32_t>(x)
#define S_OK HRESULT_FROM_SDK(0x00000000L)
#define S_FALSE HRESULT_FROM_SDK(0x00000001L)
#define E_FAIL HRESULT_FROM_SDK(0x80004005L)
#define E_INVALIDARG HRESULT_FROM_SDK(0x80070057L)
#define E_OUTOFMEMORY HRESULT_FROM_SDK(0x8007000EL)
#define E_NOINTERFACE HRESULT_FROM_SDK(0x80004002L)
#define REGDB_E_CLASSNOTREG HRESULT_FROM_SDK(0x80040154L)
#define STG_E_FILENOTFOUND HRESULT_FROM_SDK(0x80030002L)
#define STG_E_PATHNOTFOUND HRESULT_FROM_SDK(0x80030003L)
#define STG_E_ACCESSDENIED HRESULT_FROM_SDK(0x80030005L)
#define STG_E_READFAULT HRESULT_FROM_SDK(0x8003001EL)
#define STG_E_FILEALREADYEXISTS HRESULT_FROM_SDK(0x80030050L)
#define STG_E_INVALIDHEADER HRESULT_FROM_SDK(0x800300FBL)
#define STG_E_INVALIDNAME HRESULT_FROM_SDK(0x800300FCL)
#define STG_E_DOCFILECORRUPT HRESULT_FROM_SDK(0x80030109L)
#define STGM_READ 0x00000000L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_SHARE_DENY_WRITE 0x00000020L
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

TEST(WindowsMacrosTest, ResultCodesAndModesHaveTheWindowsValues) {
  const std::pair<HRESULT, std::int32_t> codes[] = {
      {kOk, S_OK},
      {kFalse, S_FALSE},
      {kFail, E_FAIL},
      {kInvalidArgument, E_INVALIDARG},
      {kOutOfMemory, E_OUTOFMEMORY},
      {kNoInterface, E_NOINTERFACE},
      {kClassNotRegistered, REGDB_E_CLASSNOTREG},
      {kFileNotFound, STG_E_FILENOTFOUND},
      {kPathNotFound, STG_E_PATHNOTFOUND},
      {kAccessDenied, STG_E_ACCESSDENIED},
      {kReadFault, STG_E_READFAULT},
      {kFileAlreadyExists, STG_E_FILEALREADYEXISTS},
      {kInvalidHeader, STG_E_INVALIDHEADER},
      {kInvalidName, STG_E_INVALIDNAME},
      {kFileCorrupt, STG_E_DOCFILECORRUPT},
  };
  for (const auto& [ours, windows] : codes) {
    EXPECT_EQ(ours, windows);
    EXPECT_EQ(Failed(ours), FAILED(windows));
  }
  EXPECT_EQ(kModeRead, STGM_READ);
  EXPECT_EQ(kModeShareExclusive, STGM_SHARE_EXCLUSIVE);
  EXPECT_EQ(kModeShareDenyWrite, STGM_SHARE_DENY_WRITE);
}

}  // namespace
}  // namespace tarvolin
