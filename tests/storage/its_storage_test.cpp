// The storage component as its callers see it: open, walk, read, fail.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "container/archive_registry.h"
#include "storage/its_storage.h"
#include "support/chm_writer.h"
#include "support/ole_check.h"
#include "support/temp_dir.h"

namespace tarvolin::test {
namespace {

namespace fs = std::filesystem;

// Each call initializes the runtime, creates the component and opens the file with
// kModeShareDenyWrite. The path's UTF-8 bytes are widened one by one into the u16string, so the
// name passed on equals the file's UTF-16 name only for ASCII paths.
std::unique_ptr<IStorage> OpenRoot(const fs::path& file) {
  CoInitialize(nullptr);
  auto component = CoCreateInstance(CLSID_ITStorage, nullptr, kInprocServer, IID_ITStorage);
  const std::u8string utf8 = file.u8string();
  return component->StgOpenStorage(std::u16string(utf8.begin(), utf8.end()), nullptr,
                                   kModeShareDenyWrite, nullptr, 0);
}

// Reads 64-byte chunks and stops at the first short read. For example, 150 bytes take reads of 64,
// 64 and 22; exactly 128 bytes take a third read that returns 0.
std::string ReadAll(IStream& stream) {
  std::string out;
  char buffer[64];
  std::uint32_t n = 0;
  do {
    stream.Read(buffer, sizeof buffer, &n);
    out.append(buffer, n);
  } while (n == sizeof buffer);
  return out;
}

// Lists the direct elements of one storage in the enumerator's own order; later tests index into
// the result by position.
std::vector<STATSTG> Elements(IStorage& storage) {
  std::vector<STATSTG> out;
  auto e = storage.EnumElements(0, nullptr, 0);
  STATSTG element;
  std::uint32_t fetched = 0;
  while (e->Next(1, &element, &fetched) == kOk) out.push_back(element);
  return out;
}

// Walks the tree as the help-file reader does: every stream by the
// backslash path, opened on the root.
void Walk(IStorage& root, IStorage& storage, const std::u16string& prefix,
          std::map<std::string, std::string>& out) {
  for (const STATSTG& element : Elements(storage)) {
    // With the empty prefix used by callers, top-level names gain a leading backslash, e.g.
    // "#SYSTEM" becomes "\#SYSTEM".
    const std::u16string path = prefix + u"\\" + element.pwcsName;
    if (element.type == kTypeStorage) {
      auto sub = storage.OpenStorage(element.pwcsName, nullptr, kModeShareDenyWrite, nullptr, 0);
      Walk(root, *sub, path, out);
    } else {
      auto stream = root.OpenStream(path, nullptr, kModeShareExclusive, 0);
      // Each char16_t is narrowed to one char.
      std::string key(path.begin(), path.end());  // ASCII names in these files
      out[key] = ReadAll(*stream);
      // The size the stream reports must equal the number of bytes actually read.
      EXPECT_EQ(stream->Size(), out[key].size());
    }
  }
}

// Every listed source file must appear under its backslash path with identical bytes, and no
// walked name may carry the "::" form.
TEST(Storage, RealHelpFileMatchesItsSources) {
  const fs::path chm = fs::path(TARVOLIN_TEST_DATA) / "chm" / "nested.chm";
  const fs::path src = fs::path(TARVOLIN_TEST_DATA) / "chm-src" / "nested";
  auto root = OpenRoot(chm);
  std::map<std::string, std::string> files;
  Walk(*root, *root, u"", files);
  EXPECT_TRUE(files.count("\\#SYSTEM"));
  for (const char* name :
       {"index.htm", "a/a1.htm", "a/b/notes.txt", "a/b/c/d/d2.htm", "contents.hhc"}) {
    std::string key = std::string("\\") + name;
    // Source names use "/" separators, but walked keys use "\", so "a/b/notes.txt" is looked up as
    // "\a\b\notes.txt".
    std::replace(key.begin(), key.end(), '/', '\\');
    ASSERT_TRUE(files.count(key)) << key;
    EXPECT_EQ(files[key], ReadFileBytes(src / name)) << key;
  }
  for (const auto& [name, bytes] : files) EXPECT_EQ(name.find("::"), std::string::npos) << name;
}

TEST(Storage, NamesLookUpLikeTheSystemComponent) {
  TempDir dir;
  ChmWriter w;
  w.AddFile("/#SYSTEM", SystemFile({{3, std::string("T\0", 2)}}), Section::Uncompressed);
  w.AddFile("/html/Intro.htm", "intro");
  w.AddFile("/html/intro.HTM", "other case");  // exact match wins over a case-folded one
  w.AddFile("/\xE4\xB8\xAD\xE6\x96\x87.htm", "cjk");
  // The byte 0xFF never occurs in UTF-8, so this name is invalid.
  w.AddFile("/bad\xFF.htm", "bad utf-8");
  ChmWriterOptions options;
  options.folder_entries = false;
  WriteFileBytes(dir / "t.chm", w.Build(options));
  auto root = OpenRoot(dir / "t.chm");

  struct Case {
    std::u16string name;
    const char* content;
  } cases[] = {
      {u"#SYSTEM", nullptr},
      {u"\\html\\Intro.htm", "intro"},
      {u"\\html\\intro.HTM", "other case"},
      {u"\\HTML\\INTRO.htm", "intro"},
      {u"\\\u4E2D\u6587.htm", "cjk"},
      {u"\u4E2D\u6587.htm", "cjk"},
      {u"bad\uFFFD.htm", nullptr},  // invalid UTF-8 shows as U+FFFD, and cannot be found back
  };
  // The cases expect the following: an exact name wins; a case-folded name falls back to
  // "Intro.htm"; and a name without a leading backslash resolves from the root.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    // The enumerated form of the invalid name must throw rather than open the file.
    if (c.name == u"bad\uFFFD.htm") {
      EXPECT_THROW(root->OpenStream(c.name, nullptr, kModeShareExclusive, 0), StorageError);
      continue;
    }
    auto stream = root->OpenStream(c.name, nullptr, kModeShareExclusive, 0);
    // A null content only checks that the open succeeds.
    if (c.content) {
      EXPECT_EQ(ReadAll(*stream), c.content);
    }
  }
  // "Html" reaches the "html" storage through case folding, and the stream is then opened relative
  // to that storage.
  auto html = root->OpenStorage(u"Html", nullptr, kModeShareDenyWrite, nullptr, 0);
  EXPECT_EQ(ReadAll(*html->OpenStream(u"intro.htm", nullptr, kModeShareExclusive, 0)), "intro");

  auto elements = Elements(*root);
  // The three files under html collapse into one storage element. The expected order is ascending
  // by the names' code units.
  ASSERT_EQ(elements.size(), 4u);
  EXPECT_EQ(elements[0].pwcsName, u"#SYSTEM");
  EXPECT_EQ(elements[1].pwcsName, u"bad\uFFFD.htm");
  EXPECT_EQ(elements[2].pwcsName, u"html");
  EXPECT_EQ(elements[2].type, kTypeStorage);
  EXPECT_EQ(elements[3].pwcsName, u"\u4E2D\u6587.htm");
  EXPECT_EQ(elements[3].type, kTypeStream);
  // Freeing a STATSTG is expected to empty its name.
  CoTaskMemFree(elements[0]);
  EXPECT_TRUE(elements[0].pwcsName.empty());
}

// Each case must throw a StorageError whose code fails and whose message contains the expected
// text, including the file name and, for lookups, the "/" path.
TEST(Storage, FailuresCarryACodeAndSayWhere) {
  TempDir dir;
  // The expected message quotes the first four bytes as the signature.
  WriteFileBytes(dir / "text.chm",
                 "just some text, not a help file at all, but long enough for a header...........");
  ChmWriter w;
  w.AddFile("/a.htm", "a");
  WriteFileBytes(dir / "ok.chm", w.Build());
  auto root = OpenRoot(dir / "ok.chm");

  struct Case {
    std::function<void()> call;
    HRESULT code;
    std::string text;
  } cases[] = {
      {[&] { OpenRoot(dir / "missing.chm"); }, kFileNotFound, "missing.chm: cannot open the file"},
      {[&] { OpenRoot(dir / "text.chm"); }, kInvalidHeader,
       "text.chm: not a help file (signature \"just\")"},
      {[&] { root->OpenStream(u"b.htm", nullptr, 0x10, 0); }, kFileNotFound,
       "ok.chm: /b.htm: no such stream"},
      {[&] { root->OpenStorage(u"a.htm", nullptr, 0x20, nullptr, 0); }, kPathNotFound,
       "ok.chm: /a.htm: no such storage"},
      {[&] { CoCreateInstance(IID_ITStorage, nullptr, 1, IID_ITStorage); }, kClassNotRegistered,
       "class not registered"},
      {[&] { OleCheck(kFail, "what failed"); }, kFail, "what failed"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const StorageError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code) << e.what();
      EXPECT_TRUE(Failed(e.ErrorCode()));
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
  // kFalse is a success code, so OleCheck must not throw.
  EXPECT_NO_THROW(OleCheck(kFalse, "not a failure"));
}

TEST(Storage, ReopenSharesTheParsedCopyAndNoticesChanges) {
  TempDir dir;
  ChmWriter w;
  w.AddFile("/a.htm", "first");
  const fs::path file = dir / "t.chm";
  WriteFileBytes(file, w.Build());
  ArchiveRegistry registry;
  auto first = registry.Open(file);
  // A second open of an unchanged file returns the same shared object.
  EXPECT_EQ(registry.Open(file), first);

  ChmWriter changed;
  changed.AddFile("/a.htm", "second, longer");
  WriteFileBytes(dir / "new.chm", changed.Build());
  // The rename replaces the file with a different size ("second, longer" is 14 bytes, "first" is
  // 5), so the test does not depend on which change the registry notices.
  fs::rename(dir / "new.chm", file);
  auto second = registry.Open(file);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->FindEntry("/a.htm", false)->length, 14u);

  // A copy nobody holds any more stays alive for the next re-open.
  const auto* address = second.get();
  // After every caller has released its copy, the registry must still hand back the object at the
  // same address.
  first.reset();
  second.reset();
  EXPECT_EQ(registry.Open(file).get(), address);
}

TEST(Storage, ReadsFromSeveralThreadsAtOnce) {
  const fs::path chm = fs::path(TARVOLIN_TEST_DATA) / "chm" / "many.chm";
  std::map<std::string, std::string> expected;
  {
    auto root = OpenRoot(chm);
    Walk(*root, *root, u"", expected);
  }
  ASSERT_GT(expected.size(), 10u);
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread opens anew for every file, as the readers do, in its own order.
      std::vector<std::pair<std::string, std::string>> order(expected.begin(), expected.end());
      // Odd-numbered threads walk the files in reverse, so the threads touch the same entries in
      // different orders.
      if (t % 2) std::reverse(order.begin(), order.end());
      for (const auto& [path, bytes] : order) {
        auto root = OpenRoot(chm);
        auto stream = root->OpenStream(std::u16string(path.begin(), path.end()), nullptr, 0x10, 0);
        // Mismatches are counted atomically rather than asserted, because the four threads run at
        // once.
        if (ReadAll(*stream) != bytes) ++mismatches;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace tarvolin::test
