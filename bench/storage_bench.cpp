// Speed of the storage component on a large help file (bench/make-large-chm):
//   - decoding throughput reading every stream in walk order the way the
//     help-file reader does (open the file again, open the stream by its
//     whole backslash path, read in 64-byte requests), and in big requests;
//   - opening the file and walking the whole tree;
//   - opening an already opened file again.
// Goals: >= 500 MB/s, walk <= 30 ms, re-open <= 10 us.
//
// Usage: storage_bench [--chm=PATH] [benchmark options]
//        (PATH defaults to build-bench/large.chm)

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "storage/its_storage.h"

namespace tarvolin {
namespace {

std::unique_ptr<IStorage> OpenRoot(const std::filesystem::path& chm) {
  auto its = CoCreateInstance(CLSID_ITStorage, nullptr, kInprocServer, IID_ITStorage);
  return its->StgOpenStorage(chm.u16string(), nullptr, kModeShareDenyWrite, nullptr, 0);
}

// Walks the tree and collects every stream's whole path ("\ch001\topic0002.htm").
void Walk(IStorage& storage, const std::u16string& prefix, std::vector<std::u16string>& streams) {
  auto elements = storage.EnumElements(0, nullptr, 0);
  STATSTG element;
  std::uint32_t fetched = 0;
  while (elements->Next(1, &element, &fetched) == kOk) {
    std::u16string path = prefix + u'\\' + element.pwcsName;
    if (element.type == kTypeStorage) {
      auto sub = storage.OpenStorage(element.pwcsName, nullptr, kModeShareDenyWrite, nullptr, 0);
      Walk(*sub, path, streams);
    } else {
      streams.push_back(std::move(path));
    }
    CoTaskMemFree(element);
  }
}

// Reads one stream as the help-file reader does: a fresh component and root
// for every file, then requests of the given size into a growing buffer.
std::size_t ReadOne(const std::filesystem::path& chm, const std::u16string& path,
                    std::uint32_t request, std::vector<char>& buffer) {
  auto root = OpenRoot(chm);
  auto stream = root->OpenStream(path, nullptr, kModeShareExclusive, 0);
  std::size_t total = 0;
  std::uint32_t got = 0;
  do {
    if (buffer.size() < total + request) buffer.resize(total + request);
    stream->Read(buffer.data() + total, request, &got);
    total += got;
  } while (got == request);
  return total;
}

// The help file and its streams in walk order, shared by the benchmarks.
struct Subject {
  std::filesystem::path chm;
  std::vector<std::u16string> streams;
};

void DecodeAllStreams(benchmark::State& state, const Subject& subject, std::uint32_t request) {
  std::vector<char> buffer;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& path : subject.streams) bytes += ReadOne(subject.chm, path, request, buffer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["streams"] = static_cast<double>(subject.streams.size());
}

void OpenAndWalk(benchmark::State& state, const Subject& subject) {
  std::size_t count = 0;
  for (auto _ : state) {
    std::vector<std::u16string> streams;
    Walk(*OpenRoot(subject.chm), u"", streams);
    count = streams.size();
    benchmark::DoNotOptimize(streams.data());
  }
  state.counters["streams"] = static_cast<double>(count);
}

void ReopenOpenedFile(benchmark::State& state, const Subject& subject) {
  auto kept = OpenRoot(subject.chm);  // the file stays open, as the window's reader keeps it
  for (auto _ : state) {
    auto root = OpenRoot(subject.chm);
    benchmark::DoNotOptimize(root.get());
  }
}

int Run(int argc, char** argv) {
  auto subject = std::make_shared<Subject>();
  subject->chm = "build-bench/large.chm";
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--chm=", 6) == 0) {
      subject->chm = argv[i] + 6;
    } else {
      args.push_back(argv[i]);
    }
  }
  if (!std::filesystem::exists(subject->chm)) {
    std::fprintf(stderr, "storage_bench: %s not found (make it with bench/make-large-chm)\n",
                 subject->chm.string().c_str());
    return 2;
  }
  try {
    // The first open parses the directory; every later open finds it parsed.
    const auto start = std::chrono::steady_clock::now();
    Walk(*OpenRoot(subject->chm), u"", subject->streams);
    const std::chrono::duration<double, std::milli> first =
        std::chrono::steady_clock::now() - start;
    std::printf("first open and walk of %s: %zu streams in %.1f ms\n",
                subject->chm.string().c_str(), subject->streams.size(), first.count());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "storage_bench: %s\n", e.what());
    return 1;
  }

  const Subject& s = *subject;
  benchmark::RegisterBenchmark("DecodeAllStreams/request:64", DecodeAllStreams, s, 64u)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("DecodeAllStreams/request:1MiB", DecodeAllStreams, s, 1u << 20)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("OpenAndWalk", OpenAndWalk, s)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("ReopenOpenedFile", ReopenOpenedFile, s)
      ->Unit(benchmark::kMicrosecond);

  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "storage_bench: %s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace tarvolin

int main(int argc, char** argv) { return tarvolin::Run(argc, argv); }
