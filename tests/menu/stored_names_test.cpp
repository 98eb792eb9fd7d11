// Links whose letter case differs from the stored name of the one file they
// can mean are written with the stored name.
#include "menu/stored_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"

namespace tarvolin {
namespace {

struct LinkCase {
  const char* link;
  const char* written;
};

TEST(StoredNames, ResolvesOnlyAUniqueCaseMismatch) {
  const StoredNames names(
      {"\\html\\a.htm", "\\html\\Twin.htm", "\\html\\twin.htm", "\\Index.htm", "/pics/Logo.GIF"},
      codepage::kUtf8);
  const std::vector<LinkCase> cases = {
      {"html/a.htm", "html/a.htm"},                    // stored as written
      {"HTML/A.htm", "html/a.htm"},                    // one file differs only in case
      {"Html/a.HTM#part", "html/a.htm#part"},          // the fragment stays
      {"HTML/a.htm?x=Y", "html/a.htm?x=Y"},            // and the query
      {"index.htm", "Index.htm"},                      // a file at the top
      {"pics/logo.gif", "pics/Logo.GIF"},              // any file, not only pages
      {"html/TWIN.htm", "html/TWIN.htm"},              // two files could be meant
      {"html/b.htm", "html/b.htm"},                    // none could be
      {"/HTML/A.htm", "/HTML/A.htm"},                  // absolute paths are left alone
      {"http://x/HTML/A.htm", "http://x/HTML/A.htm"},  // as are other schemes
      {"#top", "#top"},
      {"", ""},
  };
  for (const LinkCase& c : cases) EXPECT_EQ(names.Resolve(c.link), c.written) << c.link;
}

TEST(StoredNames, DoubleByteTrailBackslashStaysPartOfTheName) {
  // 0x81 0x5C is one GBK character whose second byte is a backslash.
  const StoredNames names({"\\dir\\\x81\x5Cpage.htm"}, 936);
  EXPECT_EQ(names.Resolve("DIR/\x81\x5CPage.htm"), "dir/\x81\x5Cpage.htm");
}

}  // namespace
}  // namespace tarvolin
