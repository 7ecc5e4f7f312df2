// Speed of the document codec on a large document; bench_pickle_py.py gives Python's figures.
//
//   bench_pickle [--doc=FILE] [benchmark flags]
//   python3 bench/bench_pickle_py.py FILE
//
// FILE (default bench_pickle_doc.sav in the current folder) is written by bench_pickle_py.py
// when it does not exist: 1,000 boxes, 1,000 lines and 200 memos as Python's pickle writes them.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/pickle_reader.h"
#include "files/pickle_writer.h"

// environ is passed to posix_spawnp so that python3 runs with this process's environment.
extern char** environ;

namespace {

// The document's bytes, read once in main before any benchmark runs; both benchmarks read them.
std::string g_doc;

bool write_document(const std::string& path) {
  const std::string script = std::string(VEMMO_SOURCE_DIR) + "/bench/bench_pickle_py.py";
  // The script writes the document when asked with --write. A failure to start, a signal or a
  // nonzero exit all give false.
  std::vector<std::string> args = {"python3", script, "--write", path};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // waitpid is retried when a signal interrupts it; any other error gives false.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Decode(benchmark::State& state) {
  const vemmo::ReaderPolicy policy = vemmo::ReaderPolicy::document();
  for (auto _ : state) {
    vemmo::Value v = vemmo::pickle_loads(g_doc, policy);
    benchmark::DoNotOptimize(v);
  }
  // This lets the library report decoding throughput: 100 iterations over a 2 MB file count 200
  // MB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_doc.size()));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
  // The document is decoded once, outside the loop, so only encoding is timed.
  const vemmo::Value v = vemmo::pickle_loads(g_doc, vemmo::ReaderPolicy::document());
  for (auto _ : state) {
    std::string s = vemmo::pickle_dumps(v);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string path = "bench_pickle_doc.sav";
  std::vector<char*> rest;
  // --doc= is taken out of argv. Every other argument, argv[0] included, goes on to the benchmark
  // library's own flag parsing.
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--doc=", 6) == 0)
      path = argv[i] + 6;
    else
      rest.push_back(argv[i]);
  }
  if (!std::filesystem::exists(path) && !write_document(path)) {
    std::fprintf(stderr, "cannot write the benchmark document %s\n", path.c_str());
    return 1;
  }
  std::ifstream in(path, std::ios::binary);
  g_doc.assign(std::istreambuf_iterator<char>(in), {});
  int rest_argc = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_argc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
