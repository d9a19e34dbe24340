// Micro-benchmarks of the trace and answer line formatting against snprintf
// with the same formats. Trace lines are written by push and pop to a
// stdout that is sent to the null device.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <random>
#include <vector>

#include "calc.h"

namespace {

// Values as batch runs show them: integers, short decimals, quotients.
std::vector<double> Values() {
  std::mt19937_64 rng(3);
  std::vector<double> v;
  for (int i = 0; i < 1024; ++i) {
    switch (i % 4) {
      case 0:
        v.push_back(static_cast<double>(rng() % 1000));
        break;
      case 1:
        v.push_back(static_cast<double>(rng() % 1000000) / 100);
        break;
      case 2:
        v.push_back(static_cast<double>(rng() % 1000) / (rng() % 97 + 3));
        break;
      default:
        v.push_back(static_cast<double>(rng() % 10000000000000));
        break;
    }
  }
  return v;
}

void BM_PutG(benchmark::State &state, int prec) {
  std::vector<double> v = Values();
  char buf[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calc::put_g(buf, v[i++ % v.size()], prec));
    benchmark::ClobberMemory();
  }
}

void BM_Snprintf(benchmark::State &state, int prec) {
  std::vector<double> v = Values();
  char buf[64];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::snprintf(buf, sizeof buf, "%.*g", prec, v[i++ % v.size()]));
    benchmark::ClobberMemory();
  }
}

// One pushed and popped value: two trace lines.
void BM_TraceLines(benchmark::State &state) {
  std::vector<double> v = Values();
  size_t i = 0;
  for (auto _ : state) {
    calc::push(v[i++ % v.size()]);
    benchmark::DoNotOptimize(calc::pop());
  }
}

void BM_TraceLinesPrintf(benchmark::State &state) {
  std::vector<double> v = Values();
  size_t i = 0;
  for (auto _ : state) {
    double f = v[i++ % v.size()];
    std::printf("push  sp:%d  val:%g\n", 0, f);
    std::printf("pop   sp:%d  val:%g\n", 0, f);
  }
}

void BM_AnswerLine(benchmark::State &state) {
  std::vector<double> v = Values();
  size_t i = 0;
  for (auto _ : state) {
    char line[64] = "answer : ";
    char *end = calc::put_g(line + 9, v[i++ % v.size()], calc::ANSWER_PREC);
    *end++ = '\n';
    std::fwrite(line, 1, static_cast<size_t>(end - line), stdout);
  }
}

void BM_AnswerLinePrintf(benchmark::State &state) {
  std::vector<double> v = Values();
  size_t i = 0;
  for (auto _ : state) std::printf("answer : %.8g\n", v[i++ % v.size()]);
}

BENCHMARK_CAPTURE(BM_PutG, g, calc::TRACE_PREC);
BENCHMARK_CAPTURE(BM_Snprintf, g, calc::TRACE_PREC);
BENCHMARK_CAPTURE(BM_PutG, g8, calc::ANSWER_PREC);
BENCHMARK_CAPTURE(BM_Snprintf, g8, calc::ANSWER_PREC);
BENCHMARK(BM_TraceLines);
BENCHMARK(BM_TraceLinesPrintf);
BENCHMARK(BM_AnswerLine);
BENCHMARK(BM_AnswerLinePrintf);

}  // namespace

// The line benchmarks write to stdout: it goes to the null device, and the
// report to stderr.
int main(int argc, char **argv) {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
  console.SetOutputStream(&std::cerr);
  console.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&console);
  benchmark::Shutdown();
  return 0;
}
